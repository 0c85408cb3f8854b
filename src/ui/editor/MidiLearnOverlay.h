#pragma once

#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/NonFocusableTextButton.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/**
    The layer over the instrument face while MIDI learn mode is on. It darkens the face, frames every
    control that a controller can drive, writes each control's mapping in a badge beside it, and
    opens a popup for the clicked control in which the user moves a controller and then assigns,
    cancels or clears the mapping. Taking a controller away from another control is confirmed in a
    "MIDI Learn Conflict" question first.

    The overlay decides nothing itself: every step goes through the processor's MidiLearnEngine. The
    engine captures a controller on the audio thread without telling anyone, so while the popup is
    open a 30 ms timer reads the capture. Message thread.
*/
class MidiLearnOverlay : public juce::Component,
                         public MidiLearnEngine::Listener,
                         private juce::Timer
{
public:
    /** One learnable control of the face. */
    struct Target
    {
        /** A parameter ID or a command-target ID, as the engine knows it. */
        juce::String targetID;
        /** The control on the face; not owned; may be null. */
        juce::Component* component = nullptr;
        /** Pixels by which the frame is narrower and shorter than the control (negative: larger). */
        int widthReduction = 0;
        int heightReduction = 0;
    };

    /** The clickable frame over one control, with its mapping's short text. */
    class MidiLearnTargetComponent : public juce::Component
    {
    public:
        MidiLearnTargetComponent (MidiLearnOverlay& owner, const Target& target);

        /** Follows the control: hidden when it or a parent is hidden, else over it, reduced. */
        void updateBounds();

        /** Reads the target's mapping and whether the engine has it selected; repaints. */
        void refreshMapping();

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;

        const juce::String& getTargetID() const noexcept      { return targetID; }
        bool isHovered() const noexcept                        { return hovered; }
        bool hasMappingShown() const noexcept                  { return hasMapping; }
        bool isSelected() const noexcept                       { return selected; }
        const juce::String& getMappingText() const noexcept    { return mappingText; }

    private:
        friend class MidiLearnOverlay;

        MidiLearnOverlay* owner;
        juce::String targetID;
        juce::Component* component;
        int widthReduction, heightReduction;
        bool hovered = false, hasMapping = false, selected = false;
        juce::String mappingText;

        JUCE_DECLARE_NON_COPYABLE (MidiLearnTargetComponent)
    };

    /** The 190 x 92 popup of the clicked control: its name, what is captured or stored, how far the
        controller stands, and the close, "Assign", "Cancel" and "Clear" buttons. */
    class MidiLearnPopup : public juce::Component,
                           public juce::Button::Listener
    {
    public:
        static constexpr int width = 190;
        static constexpr int height = 92;

        /** What the popup shows. */
        struct State
        {
            juce::String targetID, targetName, mappingText;
            bool canAssign = false, hasAssigned = false;
            float pendingValue = 0.0f;   ///< 0 to 1
        };

        MidiLearnPopup();
        ~MidiLearnPopup() override;

        std::function<void()> onClose, onAssign, onCancel, onClear;

        /** Shows the state: "Assign" follows canAssign, "Clear" hasAssigned. */
        void setState (const State& newState);
        const State& getState() const noexcept { return state; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void buttonClicked (juce::Button* button) override;

        juce::TextButton& getCloseButton() noexcept   { return closeButton; }
        juce::TextButton& getAssignButton() noexcept  { return assignButton; }
        juce::TextButton& getCancelButton() noexcept  { return cancelButton; }
        juce::TextButton& getClearButton() noexcept   { return clearButton; }

        /** The popup's own buttons: black text, "Arial" 11 bold, a thin dark outline. */
        class ButtonLookAndFeel : public juce::LookAndFeel_V4
        {
        public:
            ButtonLookAndFeel();
            juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
            void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&,
                                       bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        };

        /** The close button: an outlined square with a cross. */
        class PopupCloseButtonLookAndFeel : public juce::LookAndFeel_V4
        {
        public:
            void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&,
                                       bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
            void drawButtonText (juce::Graphics&, juce::TextButton&,
                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        };

    private:
        State state;
        ButtonLookAndFeel buttonLookAndFeel;
        PopupCloseButtonLookAndFeel closeLookAndFeel;
        juce::DropShadower shadower;
        NonFocusableTextButton closeButton { juce::String() }, assignButton { "Assign" }, cancelButton { "Cancel" }, clearButton { "Clear" };

        JUCE_DECLARE_NON_COPYABLE (MidiLearnPopup)
    };

    /** The clicked control and its frame's bounds (overlay coordinates) at the click. */
    struct PopupTarget
    {
        juce::String targetID;
        juce::Rectangle<int> bounds;
    };

    /** Shows the conflict question and later answers with the chosen button's result (1 for
        "Overwrite"). Tests replace it to answer at once. */
    using AlertLauncher = std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)>;

    MidiLearnOverlay (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState);
    ~MidiLearnOverlay() override;

    /** Replaces the learnable controls; one frame each, in list order. */
    void setTargets (std::vector<Target> targets);

    /** The three steps of the refresh that the face posts while the overlay shows. */
    void updateTargetBounds();
    void refreshTargetMappings();
    /** Clears the engine's selection when no visible frame carries it. */
    void cancelTargetIfHidden();

    /** Escape in learn mode: true when it cancelled a selection or closed the popup here. */
    bool handleEscapeKey();

    /** Where the popup goes for a frame's bounds in an overlay of that size. */
    static juce::Rectangle<int> getPopupBounds (juce::Rectangle<int> frame, int overlayWidth, int overlayHeight);

    /** Where a badge of that text width goes below (or above) a frame in an overlay of that size. */
    static juce::Rectangle<int> getBadgeBounds (juce::Rectangle<int> frame, int textWidth, int overlayWidth, int overlayHeight);

    /** The badge font: "Arial", 11, plain. */
    static juce::Font getBadgeFont();

    /** How the conflict question is shown; juce::AlertWindow::showAsync by default. */
    AlertLauncher alertLauncher;

    // For the face and its tests -----------------------------------------------------------------
    const std::vector<std::unique_ptr<MidiLearnTargetComponent>>& getTargetComponents() const noexcept { return targetComponents; }
    MidiLearnTargetComponent* findTargetComponent (const juce::String& targetID) const;
    MidiLearnPopup& getPopup() noexcept { return popup; }
    const std::optional<PopupTarget>& getPopupTarget() const noexcept { return popupTarget; }

    /** A frame was clicked: opens its popup and selects its target in the engine. */
    void targetClicked (MidiLearnTargetComponent& frame);

    // Component ----------------------------------------------------------------------------------
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool hitTest (int x, int y) override;

    // MidiLearnEngine::Listener ------------------------------------------------------------------
    void learnModeChanged (bool isActive) override;
    void targetSelected (const juce::String& targetID) override;
    void targetCleared() override;
    void mappingAssigned (const MidiMapping& mapping) override;
    void allMappingsCleared() override;

private:
    void timerCallback() override;
    void closePopup();
    void updatePopup();
    void cancelAction();
    void assignAction();
    void clearAction();
    void conflictAnswered (int result);
    void refreshAllMappings();
    void drawMappingBadge (juce::Graphics& g, juce::Rectangle<int> frame, const juce::String& text);

    ReelhouseAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    std::vector<Target> targets;
    std::vector<std::unique_ptr<MidiLearnTargetComponent>> targetComponents;
    std::optional<PopupTarget> popupTarget;
    MidiLearnPopup popup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnOverlay)
};
