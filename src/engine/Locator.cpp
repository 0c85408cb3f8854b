/*
 * A remembered tape position and three press flags. Each setter acts only on a real change of its
 * flag. A press, or a host start while the parameter is on, sends the position to listeners, and
 * every change then sends a state change.
 */
#include "Locator.h"

#include <cmath>

Locator::Locator() = default;

void Locator::setPosition (float seconds)
{
    // A position from outside that is not a number would send the tape nowhere; keep the last one.
    if (std::isfinite (seconds))
        position = seconds;
}

void Locator::setPressed (bool isPressedNow)
{
    // The exchange yields the flag's earlier value, so setting the same value again returns
    // without telling anyone.
    if (pressed.exchange (isPressedNow) == isPressedNow)
        return;

    if (isPressedNow)
        notifyTriggered();

    notifyStateChanged();
}

void Locator::setParameterPressed (bool isPressedNow)
{
    if (parameterPressed.exchange (isPressedNow) == isPressedNow)
        return;

    // The parameter alone fires nothing while the host is stopped; setHostPlaying fires it later,
    // when the host starts.
    if (isPressedNow && hostPlaying)
        notifyTriggered();

    notifyStateChanged();
}

void Locator::setHostPlaying (bool isPlaying)
{
    if (hostPlaying.exchange (isPlaying) == isPlaying)
        return;

    if (isPlaying && parameterPressed)
        notifyTriggered();

    notifyStateChanged();
}

bool Locator::isPressed() const
{
    // Both routes count: a direct hold, or the parameter while the host plays.
    return pressed || (parameterPressed && hostPlaying);
}

void Locator::notifyTriggered()
{
    const auto seconds = position.get();
    listeners.call ([seconds] (Listener& listener) { listener.locatorTriggered (seconds); });
}

void Locator::notifyStateChanged()
{
    listeners.call ([] (Listener& listener) { listener.locatorStateChanged(); });
}

void Locator::addListener (Listener* listener)      { listeners.add (listener); }
void Locator::removeListener (Listener* listener)   { listeners.remove (listener); }
