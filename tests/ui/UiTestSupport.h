#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

/** Helpers of the interface tests. Message thread. */
namespace UiTestSupport
{
    /** A small opaque PNG of one colour, as the resource archive holds them. */
    juce::MemoryBlock makePng (juce::Colour colour, int width = 4, int height = 4);

    /** Writes a zip archive with these entries (name, bytes), replacing the file. */
    void writeZip (const juce::File& file, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries);

    /** Points SPOOLWICK_RESOURCES at a folder for as long as it lives, then restores the old value. */
    class ScopedResourceFolder
    {
    public:
        explicit ScopedResourceFolder (const juce::File& folder);
        ~ScopedResourceFolder();

    private:
        juce::String previous;
        bool hadPrevious;
    };

    /** Points the resource folder at the build's own drawn artwork, for as long as the holder
        keeps it, when the artwork has been drawn; otherwise leaves it alone. */
    void useBuiltArtwork (std::optional<ScopedResourceFolder>& holder);

    /** A click on the target's centre as the window system delivers it to the window holding it:
        a move there, a press and a release through the window's peer, each 50 ms after the one
        before from the given event time, which it advances. The window must be on screen. */
    void clickThroughPeer (juce::Component& window, juce::Component& target, juce::int64& eventTime);

    /** The direct children of the component that are of that type. */
    template <typename Type>
    std::vector<Type*> childrenOfType (const juce::Component& parent)
    {
        std::vector<Type*> found;
        for (auto* child : parent.getChildren())
            if (auto* typed = dynamic_cast<Type*> (child))
                found.push_back (typed);
        return found;
    }

    /** Draws into a transparent ARGB image of that size and returns it. */
    juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw);

    /** Writes the image as a PNG of that name into the build's snapshot folder, for people to look
        at; false when it cannot be written. */
    bool writeSnapshot (const juce::Image& image, const juce::String& fileName);

    /** Ends every modal component and lets the framework delete the ones it owns. */
    void dismissModalComponents();

    /** Holds a component at its origin and records every area it (or a child) asks to repaint,
        in the order asked and at once, as the OpenGL context attached to a window hears them. No
        window is needed: the probe stands in for the window. */
    class RepaintProbe : public juce::Component
    {
    public:
        /** Takes the component as its only child, at 0,0, and takes its size. */
        explicit RepaintProbe (juce::Component& content);
        ~RepaintProbe() override;

        /** The areas asked for since the probe was made or last cleared. */
        const std::vector<juce::Rectangle<int>>& getAreas() const noexcept { return areas; }

        /** Forgets the areas asked for so far. */
        void clear() { areas.clear(); }

    private:
        juce::Component& content;
        std::vector<juce::Rectangle<int>> areas;
    };

    /** Stands in for the OpenGL context attached to a window, for the component it is made on: it
        keeps a rendered image of the component, and whenever the component is drawn inside its
        window (a snapshot of the window, or the window's own paint) it first paints again only the
        areas asked to repaint since, clipped to them, over the image kept. What no repaint asked
        for stays as it was drawn, as it does on the screen. */
    class RetainedImage
    {
    public:
        /** Takes the component's cached image until destroyed; the first draw paints it whole. */
        explicit RetainedImage (juce::Component& component);
        ~RetainedImage();

    private:
        juce::Component::SafePointer<juce::Component> component;
    };

    /** Counts the ticks of a 30 Hz timer of its own: once it has ticked a few times after
        something happened, every widget timer of the message thread has ticked since too. */
    class TimerTicks : private juce::Timer
    {
    public:
        TimerTicks() { startTimerHz (30); }
        ~TimerTicks() override { stopTimer(); }

        /** Runs the message loop until this many more ticks have come; false on a time-out. */
        bool waitFor (int count);

    private:
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    };
}
