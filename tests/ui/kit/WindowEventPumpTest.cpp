// The window system's own declarations are needed here, before the framework's header is read.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <gtest/gtest.h>
#include "ui/kit/WindowEventPump.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr int strandAttempts = 20;

    struct ClickCounter : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        void mouseUp (const juce::MouseEvent&) override { ++releases; }

        int presses = 0, releases = 0;
    };

    // True when a button press for that window waits in the connection's queue. Nothing is taken
    // out of the queue.
    bool isPressQueued (::Display* display, ::Window window)
    {
        struct Search
        {
            ::Window window;
            bool found = false;
        } search { window };

        XEvent unused;
        XCheckIfEvent (display, &unused, [] (::Display*, XEvent* event, XPointer argument) -> Bool
        {
            auto& s = *reinterpret_cast<Search*> (argument);
            s.found = s.found || (event->type == ButtonPress && event->xbutton.window == s.window);
            return False;
        }, reinterpret_cast<XPointer> (&search));

        return search.found;
    }

    // A click on that window, put into the connection's queue the way the drawing thread's round
    // trips put input there: sent through the server, then read back by a round trip, so that the
    // socket has nothing left to announce it. False when the round trip did not bring it in (the
    // server had not yet delivered it).
    bool strandClick (juce::Component& window, juce::Point<int> position)
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        auto& x11 = *juce::X11Symbols::getInstance();
        const auto handle = (::Window) (juce::pointer_sized_uint) window.getWindowHandle();
        const auto onScreen = window.localPointToGlobal (position);

        juce::XWindowSystemUtilities::ScopedXLock xLock;
        for (const auto type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = handle;
            event.xbutton.root = x11.xRootWindow (display, x11.xDefaultScreen (display));
            event.xbutton.x = position.x;
            event.xbutton.y = position.y;
            event.xbutton.x_root = onScreen.x;
            event.xbutton.y_root = onScreen.y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            x11.xSendEvent (display, handle, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }

        x11.xSync (display, False);
        return isPressQueued (display, handle);
    }

    // Runs the message loop until the condition holds; false when it did not within the time-out.
    template <typename Condition>
    bool runLoopUntil (Condition&& condition, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return condition();
    }
}

// Input that a round trip on the shared connection read into the queue stays there, unseen by the
// message loop, until something else arrives; while a pump lives, it reaches the window.
TEST (WindowEventPumpTest, InputReadIntoTheQueueReachesItsWindow)
{
    ClickCounter window;
    window.setBounds (120, 120, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (runLoopUntil ([&] { return window.isShowing(); }, 30000));
    runLoopUntil ([] { return false; }, 200);

    // On a busy machine the server may deliver the click later than the round trip, or another of
    // its events (a late notice about the window's own mapping) may wake the loop and take the
    // stranded click with it: then the click is stranded again.
    auto stranded = false;
    for (int attempt = 0; attempt < strandAttempts && ! stranded; ++attempt)
    {
        runLoopUntil ([&] { return window.presses == window.releases; }, 5000);
        window.presses = window.releases = 0;
        const auto queued = strandClick (window, { 20, 20 });
        runLoopUntil ([] { return false; }, 300);
        stranded = queued && window.presses == 0;
    }
    ASSERT_TRUE (stranded) << "the click was never left in the queue: this test no longer shows the stranded input";

    const WindowEventPump pump;
    EXPECT_TRUE (runLoopUntil ([&] { return window.presses >= 1 && window.releases >= 1; }, 60000))
        << window.presses << " presses and " << window.releases << " releases seen";
}
