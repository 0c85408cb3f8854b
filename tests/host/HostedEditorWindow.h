#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

/** The host's window around a plug-in's editor, on the desktop at a fixed place. Message thread. */
class HostedEditorWindow : public juce::Component
{
public:
    static constexpr int left = 40, top = 40;

    explicit HostedEditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow)
        : editor (std::move (editorToShow))
    {
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        setTopLeftPosition (left, top);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostedEditorWindow() override
    {
        keepOpenGLDriverLoaded();
        removeChildComponent (editor.get());
        editor.reset();
    }

    /** The Mesa driver keeps memory in its own globals and never frees it; unloaded when the last
        context goes, its memory would look lost to the leak checker of a sanitizer build. Kept
        mapped until the process ends (when an editor has loaded it), it is seen for what it is. */
    static void keepOpenGLDriverLoaded();

    void resized() override { editor->setBounds (getLocalBounds()); }

    juce::AudioProcessorEditor& getEditor() { return *editor; }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** The X server's pointer, moved and clicked as a user would (through the XTEST extension), so
    that the click reaches whichever window lies under it, the plug-in's own included. */
class FakePointer
{
public:
    FakePointer();
    ~FakePointer();

    /** True when the X server and its XTEST extension could be reached. */
    bool isAvailable() const noexcept { return display != nullptr; }

    /** Moves the pointer to a screen point. */
    void moveTo (juce::Point<int> screenPosition);

    /** Presses or releases the left button where the pointer is. */
    void setButton (bool pressed);

    /** The colour of one screen pixel as 0xRRGGBB; 0 when it cannot be read. */
    unsigned long colourAt (juce::Point<int> screenPosition) const;

private:
    void* x11 = nullptr;
    void* xtest = nullptr;
    void* display = nullptr;
    void* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    int (*flush) (void*) = nullptr;
    int (*fakeMotion) (void*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (void*, unsigned int, int, unsigned long) = nullptr;
    unsigned long (*defaultRootWindow) (void*) = nullptr;
    void* (*getImage) (void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    unsigned long (*getPixel) (void*, int, int) = nullptr;
    int (*destroyImage) (void*) = nullptr;
};
