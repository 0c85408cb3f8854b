// The window system's own declarations are needed here, before the framework's header is read.
#if defined (__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "WindowEventPump.h"
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

WindowEventPump::WindowEventPump()
{
   #if JUCE_LINUX
    startTimerHz (pollHz);
   #endif
}

WindowEventPump::~WindowEventPump()
{
    stopTimer();
}

void WindowEventPump::timerCallback()
{
   #if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        // Only what is already in the queue: this reads nothing from the socket.
        if (x11.xEventsQueued (display, QueuedAlready) <= 0)
            return;

        connection = x11.xConnectionNumber (display);
    }

    // The same handler the loop calls when the socket is readable: it drains the whole queue.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
   #endif
}
