/*
 * Implements the deck's keys on top of TransportButton: each one supplies press, release and
 * getCurrentFrame, which turns the held state and the transport's or a parameter's state into a
 * frame through frameFor. Parameter changes are wrapped in change gestures, and where a history is
 * given an edit is opened first. Each release undoes only what its press engaged, using flags
 * saved at press time, so the two stay paired even when the host started or stopped in between.
 * The locator and Stop keys stay lit for holdMs after a short click through a one-shot hold timer.
 */
#include "TransportKeys.h"

namespace
{
    constexpr int idleFrame = 0;
    constexpr int pressedFrame = 1;
    constexpr int litFrame = 2;

    // On above half the normalised range, so a toggle reads on at 1 and off at 0.
    bool isOn (const juce::AudioProcessorParameter& parameter) { return parameter.getValue() > 0.5f; }

    // Pressed wins over lit: a held key that is also lit shows frame 1.
    int frameFor (bool pressed, bool lit) { return pressed ? pressedFrame : lit ? litFrame : idleFrame; }

    // With no history the change is still made, it just records no undo step.
    void beginEdit (EditHistory* history, const juce::AudioProcessorParameter& parameter)
    {
        if (history != nullptr)
            history->beginParameterEdit (parameter);
    }

    // One change of a parameter as a gesture of its own.
    void setInGesture (juce::AudioProcessorParameter& parameter, float value)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (value);
        parameter.endChangeGesture();
    }
}

//==================================================================================================
LocatorButton::LocatorButton (Locator& locatorToUse, const juce::String& imageName, juce::AudioProcessorParameter* parameterToUse,
                              const juce::String& tooltip)
    : TransportButton (imageName, tooltip),
      locator (locatorToUse),
      parameter (parameterToUse)
{
    // Fires once: it stops itself, ends the hold light and asks for a repaint.
    holdTimer.setCallback ([this]
    {
        holdTimer.stopTimer();
        held = false;
        markForRepaint();
    });
}

LocatorButton::~LocatorButton()
{
    holdTimer.stopTimer();
    resetInteraction();
}

void LocatorButton::press()
{
    // A set locator with a parameter acts through a gesture the host sees; otherwise the locator
    // is pressed directly, and gestureActive records which path release must undo.
    if (locator.isSet() && parameter != nullptr)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (1.0f);
        gestureActive = true;
    }
    else
    {
        locator.setPressed (true);
    }

    // Keeps the key lit for holdMs even when the mouse comes up at once.
    held = true;
    holdTimer.startTimer (holdMs);
}

void LocatorButton::release()
{
    // The release undoes what the press did, even when the host started or stopped in between:
    // otherwise a locator pressed directly would stay pressed.
    if (gestureActive)
    {
        parameter->setValueNotifyingHost (0.0f);
        parameter->endChangeGesture();
        gestureActive = false;
    }
    else
    {
        locator.setPressed (false);
    }
}

void LocatorButton::resetInteraction()
{
    // Stops the hold first so a cancelled press does not stay lit; the base releases a press under
    // way.
    holdTimer.stopTimer();
    held = false;
    TransportButton::resetInteraction();
}

int LocatorButton::getCurrentFrame() const
{
    return frameFor (isHeld(), held || locator.isPressed());
}

//==================================================================================================
ReverseButton::ReverseButton (juce::AudioProcessorParameter& reverse, TapeTransport& transportToUse, EditHistory* historyToUse)
    : TransportButton ("TransportRev.png", "Reverse (G1)"),
      parameter (reverse),
      transport (transportToUse),
      history (historyToUse)
{
}

void ReverseButton::press()
{
    // Toggles across a click: off turns on at the press, and on turns off only at the release,
    // going by the state saved here.
    wasOn = isOn (parameter);
    beginEdit (history, parameter);

    if (! wasOn)
        setInGesture (parameter, 1.0f);
}

void ReverseButton::release()
{
    if (wasOn)
        setInGesture (parameter, 0.0f);
}

void ReverseButton::resetInteraction()
{
    // Forgets the press first, so the base sees no held key and skips release: a cancelled press
    // never turns Reverse off.
    forgetPress();
    TransportButton::resetInteraction();
}

int ReverseButton::getCurrentFrame() const
{
    // Shows the parameter flipped while the transport reports the reverse key down: on with the
    // key down reads unlit.
    return frameFor (isHeld(), isOn (parameter) != transport.isReverseKeyDown());
}

//==================================================================================================
PlayButton::PlayButton (juce::AudioProcessorParameter& synchroStartToUse, TapeTransport& transportToUse, EditHistory* historyToUse,
                        RecordingWarningBlinker& blinkerToUse)
    : TransportButton ("TransportPlay.png", "Play (D1)"),
      synchroStart (synchroStartToUse),
      transport (transportToUse),
      history (historyToUse),
      blinker (blinkerToUse)
{
    blinker.addListener (this);
}

PlayButton::~PlayButton()
{
    resetInteraction();
    blinker.removeListener (this);
}

void PlayButton::press()
{
    // A gesture opens on every press and release closes it, whether or not the value changed in
    // between.
    synchroStart.beginChangeGesture();
    transport.play (true);

    // Play pressed while the host plays: the tape is to follow the host from now on.
    if (transport.isHostPlaying() && ! isOn (synchroStart))
    {
        beginEdit (history, synchroStart);
        synchroStart.setValueNotifyingHost (1.0f);
    }
}

void PlayButton::release()
{
    transport.play (false);
    synchroStart.endChangeGesture();
}

int PlayButton::getCurrentFrame() const
{
    // Lit while the motor plays, or blinking in the blinker's lit phase while a recording is
    // pending.
    return frameFor (isHeld(), transport.isMotorPlaying() || (blinker.isRecordPendingBlink() && blinker.isLitPhase()));
}

//==================================================================================================
StopButton::StopButton (juce::AudioProcessorParameter& synchroStartToUse, juce::AudioProcessorParameter* returnToZeroToUse,
                        TapeTransport& transportToUse, EditHistory* historyToUse)
    : TransportButton ("TransportStop.png", "Stop (C1)"),
      synchroStart (synchroStartToUse),
      returnToZero (returnToZeroToUse),
      transport (transportToUse),
      history (historyToUse)
{
    // The running timer is itself the hold light that getCurrentFrame reads, so stopping it is
    // enough.
    holdTimer.setCallback ([this]
    {
        holdTimer.stopTimer();
        markForRepaint();
    });
}

StopButton::~StopButton()
{
    holdTimer.stopTimer();
    resetInteraction();
}

void StopButton::press()
{
    // A press on a tape that is not running also returns to zero; a press that stops a running
    // tape does not.
    returnToZeroEngaged = ! transport.isTapeRunning();
    transport.setStopPressed (true);
    synchroStart.beginChangeGesture();

    // While the host plays, Stop turns synchro start off so the tape no longer follows the host.
    const auto hostPlays = transport.isHostPlaying();
    if (hostPlays)
    {
        beginEdit (history, synchroStart);
        synchroStart.setValueNotifyingHost (0.0f);
    }

    if (returnToZeroEngaged)
    {
        // While the host plays the locator acts only through its parameter.
        returnToZeroByParameter = hostPlays && returnToZero != nullptr;

        if (returnToZeroByParameter)
        {
            beginEdit (history, *returnToZero);
            returnToZero->setValueNotifyingHost (1.0f);
        }
        else
        {
            transport.getReturnToZeroLocator().setPressed (true);
        }
    }

    holdTimer.startTimer (holdMs);
}

void StopButton::release()
{
    transport.setStopPressed (false);

    if (returnToZeroEngaged)
    {
        if (returnToZeroByParameter)
            returnToZero->setValueNotifyingHost (0.0f);
        else
            transport.getReturnToZeroLocator().setPressed (false);
    }

    // Cleared so the next press starts without a stale return-to-zero choice.
    returnToZeroEngaged = false;
    returnToZeroByParameter = false;
    synchroStart.endChangeGesture();
}

void StopButton::resetInteraction()
{
    holdTimer.stopTimer();
    TransportButton::resetInteraction();
}

int StopButton::getCurrentFrame() const
{
    // Lit while the transport holds Stop down or for holdMs after a short click.
    return frameFor (isHeld(), transport.isStopPressed() || holdTimer.isTimerRunning());
}

//==================================================================================================
CueButton::CueButton (juce::AudioProcessorParameter& synchroStartToUse, TapeTransport& transportToUse, EditHistory* historyToUse)
    : TransportButton ("TransportAuto.png", "Auto Play/Stop"),
      synchroStart (synchroStartToUse),
      transport (transportToUse),
      history (historyToUse)
{
}

void CueButton::press()
{
    // Same toggle across a click as Reverse: on at the press if it was off, off at the release if
    // it was on.
    synchroStart.beginChangeGesture();
    beginEdit (history, synchroStart);
    transport.toggleSynchroStart (true);
    wasOn = isOn (synchroStart);

    if (! wasOn)
        synchroStart.setValueNotifyingHost (1.0f);
}

void CueButton::release()
{
    transport.toggleSynchroStart (false);

    if (wasOn)
        synchroStart.setValueNotifyingHost (0.0f);

    synchroStart.endChangeGesture();
}

int CueButton::getCurrentFrame() const
{
    return frameFor (isHeld(), isOn (synchroStart));
}

//==================================================================================================
WindButton::WindButton (bool rewind, TapeTransport& transportToUse, juce::AudioProcessorParameter& parameterToUse)
    : TransportButton (rewind ? "TransportRW.png" : "TransportFFW.png", rewind ? "Rewind (E1)" : "Fast Forward (F1)"),
      isRewind (rewind),
      transport (transportToUse),
      parameter (parameterToUse)
{
}

void WindButton::setKey (bool pressed)
{
    // Only one of the two wind keys of the transport is driven, chosen at construction.
    if (isRewind)
        transport.setRewindPressed (pressed);
    else
        transport.setFastForwardPressed (pressed);
}

void WindButton::press()
{
    // Reset on every press so release undoes the parameter only when this press turned it on.
    parameterEngaged = false;
    setKey (true);

    // While the host plays the transport winds only through the parameter.
    if (transport.isHostPlaying() && ! isOn (parameter))
    {
        parameter.beginChangeGesture();
        parameterEngaged = true;
        parameter.setValueNotifyingHost (1.0f);
    }
}

void WindButton::release()
{
    setKey (false);

    if (parameterEngaged)
    {
        parameter.setValueNotifyingHost (0.0f);
        parameter.endChangeGesture();
        parameterEngaged = false;
    }
}

int WindButton::getCurrentFrame() const
{
    // Lit from the transport's own winding state, whatever started it.
    return frameFor (isHeld(), isRewind ? transport.isRewinding() : transport.isFastForwarding());
}

//==================================================================================================
RecordButton::RecordButton (TapeTransport& transportToUse)
    : TransportButton ("TransportRec.png", "Record"),
      transport (transportToUse)
{
}

void RecordButton::press()   { transport.toggleRecord (true); }
void RecordButton::release() { transport.toggleRecord (false); }

int RecordButton::getCurrentFrame() const
{
    // Lit while recording and while a recording waits to begin.
    return frameFor (isHeld(), transport.isRecording() || transport.isRecordPending());
}

//==================================================================================================
HiddenToggleButton::HiddenToggleButton() : TransportButton ({}, {}) {}

// Replaces the base's press handling: each click flips the parameter at once, with no gesture or
// history step, and the base's mouseUp ignores it because no press was taken.
void HiddenToggleButton::mouseDown (const juce::MouseEvent&)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (isOn (*parameter) ? 0.0f : 1.0f);
}
