#pragma once

#include "EditorServices.h"
#include "MainArea.h"
#include "MenuArea.h"
#include "PluginContentWrapper.h"
#include "SampleDropOverlay.h"
#include "UnsupportedStateOverlay.h"
#include "WindowPlacer.h"
#include "WindowSizeSource.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/WindowEventPump.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>
#include <functional>
#include <memory>

class DefaultLookAndFeel;

/**
    The plug-in window. It builds the whole interface once (the instrument face under the menu bar)
    in one content component laid out in a base frame of 950 x 679, scales that content as one
    transform by the "scale" preference, draws through an OpenGL context, turns inert while the
    host has handed over a session in a newer state format, opens a dropped cassette and answers the
    global keys (undo, redo, leaving MIDI learn). In the Standalone app it also keeps its own window,
    title bar included, on the screen.

    Message thread, except unsupportedPluginStateChanged, which any thread may call.
*/
class ReelhouseAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::FileDragAndDropTarget,
                                      public ReelhouseAudioProcessor::UIListener,
                                      public Preferences::Listener,
                                      public WindowSizeSource
{
public:
    /** The window's size at scale 1, the content's base frame. */
    static constexpr int baseWidth = 950;
    static constexpr int baseHeight = 679;

    /** A window on the processor and its parameter state. */
    ReelhouseAudioProcessorEditor (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState);

    /** The same, with the processor's own parameter state. */
    explicit ReelhouseAudioProcessorEditor (ReelhouseAudioProcessor& processor);

    /** A window that asks the given services (never null) instead of the processor about
        recording, MIDI learn, the state format and cassette loading; tests put the window into
        their states this way. */
    ReelhouseAudioProcessorEditor (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState,
                                   std::unique_ptr<EditorServices> services);

    ~ReelhouseAudioProcessorEditor() override;

    /** Opaque black; the content covers it. */
    void paint (juce::Graphics& g) override;

    /** The global keys: every key is swallowed while the state is unsupported; none is taken while
        a track records; Escape leaves MIDI learn (after the learn overlay had nothing to close);
        Command+Z undoes and Shift+Command+Z redoes. True when the key was taken. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Lays the content out in its base frame. */
    void resized() override;

    /** True for exactly one ".cassette" file (any letter case), unless the state is unsupported or
        a track records. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    /** Opens the dropped cassette through the menu bar's patch field, unless the state became
        unsupported or a track started recording meanwhile. The highlight always goes. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Highlights the whole window while a cassette is dragged over it. */
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;

    /** Ends the highlight. */
    void fileDragExit (const juce::StringArray& files) override;

    /** A newer-format state started or stopped being kept: brings the window in line, at once on
        the message thread, else through a posted call that does nothing once the window is gone.
        Any thread. */
    void unsupportedPluginStateChanged() override;

    /** A recording pass could not be kept: the reason is shown in the window. */
    void recordingFailed (const juce::String& message) override;

    /** Applies the "scale" preference through updateScale. */
    void preferencesChanged (Preferences& preferences) override;

    /** Shows the content at the "scale" preference, kept within the offered 0.5 to 2, or, when a
        window of that scale would not fit the available area with the window's decoration, at the
        largest offered scale that does (the smallest when none does). The preference itself stays
        as it is, so a larger screen shows the stored size again. Nothing changes when the scale to
        show differs from the current one by no more than 0.01. In the Standalone app a change of
        size then moves the app's window back onto the screen where it would stick out. */
    void updateScale();

    /** The scale to show for a stored scale in an area of that size: the stored one when a window
        of that scale fits, else the largest offered scale that fits, else the smallest offered
        one. An empty area fits every window. Any thread. */
    static float getScaleThatFits (float storedScale, juce::Rectangle<int> availableArea);

    /** The screen area that the whole window, its title bar and frame included, may take: the
        user area (the display without its panels) of the display the window is on, or of the main
        display before it is on screen. Empty when there is no display. Tests put their own in
        place, then call updateScale. */
    std::function<juce::Rectangle<int>()> getAvailableArea;

    /** True when a window of that scale factor, with its decoration, fits the available area, so
        that choosing that size shows it. The size the window shows always qualifies. */
    bool canShowScale (float scale) const override;

    /** Follows the window around the editor, and checks the scale again once the window is on
        screen, where its display is known. */
    void parentHierarchyChanged() override;

    /** Enables or disables the face and the menu bar and shows or hides the cover, by whether a
        newer-format state is kept. */
    void updateUnsupportedState();

    /** The content's current scale factor. */
    float getContentScale() const override;

    // The window's parts, for the window's own pieces and for tests.
    PluginContentWrapper& getContentWrapper() noexcept { return contentWrapper; }
    MainArea& getMainArea() noexcept { return mainArea; }
    MenuArea& getMenuArea() noexcept { return menuArea; }
    SampleDropOverlay& getSampleDropOverlay() noexcept { return sampleDropOverlay; }
    UnsupportedStateOverlay& getUnsupportedStateOverlay() noexcept { return unsupportedStateOverlay; }
    juce::OpenGLContext& getOpenGLContext() noexcept { return openGLContext; }

private:
    void sizeToContent();
    bool acceptsDrops() const;
    void fitToScreen (bool placeWindow);
    juce::Rectangle<int> findAvailableArea() const;  // empty without a display or a seam
    juce::Rectangle<int> getRoomForContent (juce::Rectangle<int> availableArea) const;

    // Installed before any component exists, so every font of the window maps to our typefaces.
    std::shared_ptr<DefaultLookAndFeel> defaultLookAndFeel;
    std::shared_ptr<Preferences> preferences;
    ReelhouseAudioProcessor& reelhouseProcessor;
    juce::AudioProcessorValueTreeState& parameterState;
    std::unique_ptr<EditorServices> services;

    MainArea mainArea;
    MenuArea menuArea;
    SampleDropOverlay sampleDropOverlay;
    UnsupportedStateOverlay unsupportedStateOverlay;
    juce::OpenGLContext openGLContext;
    // The context's thread reads input off the shared connection; this sees that it gets handled.
    WindowEventPump windowEventPump;
    PluginContentWrapper contentWrapper;
    // The Standalone app's window is ours to keep on screen; a host's never is.
    const bool isStandalone;
    WindowPlacer windowPlacer { *this };

    // Made on the message thread in the constructor, so other threads only ever copy it.
    const juce::Component::SafePointer<ReelhouseAudioProcessorEditor> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReelhouseAudioProcessorEditor)
};
