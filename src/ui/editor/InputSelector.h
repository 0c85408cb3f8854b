#pragma once

#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/NonFocusableTextButton.h"
#include "ui/kit/Tooltip.h"
#include "ui/kit/TooltipOwner.h"
#include <memory>

/**
    A track's record source as a small field: the short label ("IN 2L") and a downward arrow; a
    press opens the source menu (showRecordingInputMenu), and hovering shows a bubble that says the
    whole source ("Channel 2 Rec Source: Input Bus 4, Mono Right"). An input bus the host has not
    enabled stays selectable; it is marked " (unavailable)" and the label is drawn dimmed.

    Two styles: the compact one of the face's track strips (label under the arrow) and the button
    one of the tape editor's track controls (label and arrow side by side on a button background).

    Parameter and bus-layout callbacks may come from any thread, the host's audio thread included:
    they post their work to the message thread behind a weak reference. Everything else runs on the
    message thread.
*/
class InputSelector : public TooltipOwner,
                      public juce::AudioProcessorParameter::Listener,
                      public ReelhouseAudioProcessor::UIListener
{
public:
    /** The two looks. */
    enum Style
    {
        buttonStyle = 0,   ///< the tape editor's track controls
        compactStyle = 1   ///< the face's track strips
    };

    /** A selector of track 1 to 4 drawn in look (which also draws the button style's background),
        taking its label colours and its menu's look from menuLook; both looks must outlive it.
        A style outside the two draws nothing; without showTooltipOnHover it never shows a bubble. */
    InputSelector (ReelhouseAudioProcessor& processor, juce::LookAndFeel& look, juce::LookAndFeel& menuLook,
                   int style, int trackNumber, bool showTooltipOnHover);
    ~InputSelector() override;

    /** The label of the track's current source, read from the processor now: "IN 3", "IN 1R". */
    juce::String getShortLabel() const;

    /** Rebuilds the bubble text from the processor, gives it to a shown bubble and repaints. */
    void updateTooltipText();

    /** The bubble text. */
    const juce::String& getTooltipText() const noexcept { return tooltipText; }

    /** Asks for the bubble: when the selector offers one, none is shown and tooltips are on, it is
        created by a posted call if the mouse is then still over the selector. */
    void showPopupDisplay();

    /** The bubble while it is shown, else null. */
    Tooltip* getPopupDisplay() const noexcept { return tooltip.get(); }

    /** True while the mouse button is down on the selector. */
    bool isDown() const noexcept { return isPressed; }

    /** The bubble goes this long after the mouse last moved. */
    int hideDelay = 2000;

    // Component -------------------------------------------------------------------------------
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    /** Opens the source menu (while enabled). */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // TooltipOwner ----------------------------------------------------------------------------
    void hidePopupDisplay() override;

    // Parameter and processor callbacks (any thread) ---------------------------------------------
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void audioIOConfigurationChanged() override;

private:
    void postTextUpdate();
    int getBus() const;
    int getMode() const;

    ReelhouseAudioProcessor& processor;
    juce::LookAndFeel& look;
    juce::LookAndFeel& menuLook;
    const int style;
    const int trackNumber;
    bool isPressed = false;
    // The mouse is over the selector, as its own enter and exit events say; the pointer position
    // of the window system is not asked, so a posted bubble creation sees what the events said.
    bool isHovered = false;
    juce::String tooltipText;
    juce::CriticalSection lock;   // held while a posted bubble creation runs
    std::unique_ptr<Tooltip> tooltip;
    const bool showTooltipOnHover;
    NonFocusableTextButton drawingButton { {} };   // never shown: lends the look a button to draw
    juce::AudioProcessorParameter* const inputParameter;
    juce::AudioProcessorParameter* const modeParameter;
    // Made here, on the message thread, so callbacks on other threads only copy it.
    const juce::Component::SafePointer<InputSelector> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputSelector)
};
