#pragma once

#include "base/RealtimeListenerSet.h"
#include "base/RelaxedAtomic.h"

/**
    A remembered tape position that sends the tape there when pressed.

    A locator is pressed directly (a button, a transport MIDI note, a MIDI-learn command target),
    through its parameter (which acts only while the host transport plays), or by the host starting
    while its parameter is on. Only the transition to pressed fires; holding does nothing more.

    Flags are written from the message thread, the parameter thread and the audio thread without
    locks; listeners are called on the thread that made the change and may be added and removed
    while another thread calls them (see RealtimeListenerSet).
*/
class Locator
{
public:
    /** Told about presses and state changes; every callback does nothing by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The locator fired: the tape should go to this position in seconds. Caller's thread. */
        virtual void locatorTriggered (float seconds) {}

        /** A pressed flag or the host state of the locator changed. Caller's thread. */
        virtual void locatorStateChanged() {}
    };

    /** Position 0, nothing pressed, host stopped. */
    Locator();

    /** Stores the position in seconds; nobody is told and the tape does not move. Any thread. */
    void setPosition (float seconds);

    /** The position in seconds. Any thread. */
    float getPosition() const                       { return position; }

    /** A direct press (true) or release (false). A change tells listeners: a press fires first,
        then the state change. Any thread. */
    void setPressed (bool isPressed);

    /** The locator's parameter turned on or off. Turning on while the host plays fires; every
        change tells listeners the state change. Any thread. */
    void setParameterPressed (bool isPressed);

    /** The host transport started or stopped. A start while the parameter is on fires; every
        change tells listeners the state change. Audio thread. */
    void setHostPlaying (bool isPlaying);

    /** True while held directly, or while the parameter is on and the host plays. Any thread. */
    bool isPressed() const;

    /** True while the host plays. Any thread. */
    bool isSet() const                              { return hostPlaying; }

    /** Tells every listener locatorTriggered with the position. Caller's thread. */
    void notifyTriggered();

    /** Tells every listener locatorStateChanged. Caller's thread. */
    void notifyStateChanged();

    /** Adds a listener; message thread (or any thread but the audio thread). */
    void addListener (Listener* listener);

    /** Removes a listener; once this returns it is never called again. Message thread (or any
        thread but the audio thread). */
    void removeListener (Listener* listener);

private:
    RelaxedAtomic<float> position { 0.0f };
    RelaxedAtomic<bool> pressed { false };
    RelaxedAtomic<bool> parameterPressed { false };
    RelaxedAtomic<bool> hostPlaying { false };
    RealtimeListenerSet<Listener, 32> listeners;

    JUCE_DECLARE_NON_COPYABLE (Locator)
};
