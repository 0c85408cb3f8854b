#pragma once

#include <juce_events/juce_events.h>

/**
    Dispatches window-system input that has been read but never announced.

    The editor draws through OpenGL on a thread of its own that shares the window-system
    connection. Each frame it sends waits for the server's answers, and whatever input arrived
    meanwhile (a button press, its release) is read into the connection's queue on the way. The
    message loop, ours in the app and the host's in a plug-in, only turns to the connection when its
    socket has something to read, so input read that way would sit unseen until some later event
    came: a key that stays down, or a click that is not taken, until the pointer moves again.

    While one of these lives, a light poll on the message thread hands such input to the
    framework's own handler. Elsewhere than Linux, it does nothing. Message thread.
*/
class WindowEventPump : private juce::Timer
{
public:
    WindowEventPump();
    ~WindowEventPump() override;

private:
    /** Dispatches the input waiting in the connection's queue now, if any. */
    void timerCallback() override;

    /** How often the queue is looked at. */
    static constexpr int pollHz = 60;

    JUCE_DECLARE_NON_COPYABLE (WindowEventPump)
};
