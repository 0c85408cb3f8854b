#pragma once

#include "ModalMenuAreaBlocker.h"
#include "PresetBrowser.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/DirtyFlag.h"
#include "ui/kit/MenuLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include "ui/kit/THButton.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

/**
    The 950 x 29 menu bar at the top of the window: the settings menu, undo and redo, the pack
    library's patch menu, the patch field with its previous and next buttons, loading and saving
    cassettes, input monitoring and the tape editor. While MIDI learn is on a banner with "Exit"
    replaces it; while the cassette save page is open a dark cover blocks it. Every button's state
    follows the processor through updateWidgetStates, and the controls that could lose a recording
    are disabled while one is under way.

    Message thread, except updateWidgetStatesAsync, inputMonitoringChanged and
    unsupportedPatchVersionEncountered, which any thread may call.
*/
class MenuArea : public juce::Component,
                 public THButton::Listener,
                 public juce::Button::Listener,
                 public ReelhouseAudioProcessor::UIListener,
                 public TapeTransport::Listener,
                 public juce::ChangeListener,
                 private juce::Timer
{
public:
    /** The bar's size in the window's base frame. */
    static constexpr int width = 950;
    static constexpr int height = 29;

    /** The bar's picture buttons. */
    enum class ButtonID { monitor, tapeEditor, load, save, library, undo, redo, hamburger, navPrev, navNext };

    /** How the bar shows its menus and its file chooser. The bar's own shows them on screen; tests
        put in one that keeps them, so that no menu or dialog opens. Message thread. */
    class Presenter
    {
    public:
        virtual ~Presenter() = default;

        /** Shows the menu at the target; onClose hears the chosen item's ID, 0 when dismissed. */
        virtual void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onClose);

        /** Runs the chooser for one file to open; onChosen hears the file, a default one when
            cancelled. */
        virtual void chooseFile (juce::FileChooser& chooser, std::function<void (const juce::File&)> onChosen);
    };

    /** A bar over the processor's session; recording, learn mode and cassettes go through the
        services. */
    MenuArea (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState,
              EditorServices& services);
    ~MenuArea() override;

    /** Recomputes the banner, the cover and every button's light, visibility, enablement and
        tooltip from the processor. */
    void updateWidgetStates();

    /** updateWidgetStates at once on the message thread; from any other thread it runs later on
        the message thread, without blocking or allocating here. Any thread. */
    void updateWidgetStatesAsync();

    /** The settings menu as it stands now: session commands, preferences and the window size. */
    juce::PopupMenu createSettingsMenu();

    /** What the Load chooser does with the file it returns: an existing file is opened as a
        cassette through the patch field; then the Load button goes dark and the chooser goes. */
    void cassetteFileChosen (const juce::File& file);

    /** Replaces how menus and the file chooser are shown (never null). */
    void setPresenter (std::unique_ptr<Presenter> presenter);

    // The bar's parts, for the window and for tests.
    PresetBrowser& getPresetBrowser() noexcept { return presetBrowser; }
    THButton& getButton (ButtonID id) noexcept;
    ModalMenuAreaBlocker& getBlocker() noexcept { return blocker; }
    juce::ImageComponent& getLearnBanner() noexcept { return learnBanner; }
    juce::Button& getExitButton() noexcept { return exitButton; }
    juce::Label& getLearnLabel() noexcept { return learnLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    // ReelhouseAudioProcessor::UIListener
    void viewStateChanged() override;
    void trackRecordingStateChanged() override;
    /** Also TapeTransport::Listener's: the transport may call it from the audio thread. */
    void inputMonitoringChanged() override;
    void recordEnabledChanged() override;
    /** Shows "Newer Spoolwick version required" in the window, later on the message thread. Any thread. */
    void unsupportedPatchVersionEncountered (int formatVersion) override;

    // THButton::Listener
    void buttonClicked (THButton* button) override;
    void buttonReleased (THButton* button) override;

    // juce::Button::Listener: the banner's "Exit" leaves MIDI learn.
    void buttonClicked (juce::Button* button) override;

    // juce::ChangeListener: the undo history changed.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void timerCallback() override;
    void showLibraryMenu();
    void showSettingsMenu();
    void stepPreset (int direction);
    void browseForCassette();
    void undoOrRedo (bool isRedo);
    bool isBusy() const;

    ReelhouseAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    EditorServices& services;
    MenuLookAndFeel menuLookAndFeel;
    juce::ImageComponent background;
    THButton monitorButton, tapeEditorButton;
    PresetBrowser presetBrowser;
    THButton loadButton, saveButton, libraryButton, undoButton, redoButton, hamburgerButton, navPrevButton, navNextButton;
    ModalMenuAreaBlocker blocker;
    juce::ImageComponent learnBanner;
    NonFocusableTextButton exitButton;
    juce::Label learnLabel;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<Presenter> presenter;

    // Set by callers off the message thread, taken by the timer on it.
    DirtyFlag updateRequested;

    // Made on the message thread in the constructor, so other threads only ever copy it.
    const juce::Component::SafePointer<MenuArea> weakThis { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuArea)
};
