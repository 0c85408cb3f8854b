#pragma once

#include "RecordingWarningBlinker.h"
#include "TransportButton.h"
#include "base/TimedCallback.h"
#include "engine/Locator.h"
#include "engine/TapeTransport.h"
#include "ui/kit/EditHistory.h"
#include <juce_audio_processors/juce_audio_processors.h>

/*
    The keys of the cassette deck: the locator keys above the counter, the seven transport keys and
    the invisible toggles over the trimmer panel's corners. Each is a TransportButton that drives
    the TapeTransport and, where the key has a host-automatable counterpart, a parameter, so that a
    press made while the host plays is seen by the host. A parameter change that is an edit of the
    session opens the undo step "Change " and the parameter's name first (through the edit history,
    which may be null: no step). Message thread.
*/

/** Return To Zero and Go To Locator 1 to 3. While the locator is set (the host plays) a press goes
    through the parameter inside a change gesture; otherwise it presses the locator directly. A
    short click stays lit for 200 ms. */
class LocatorButton : public TransportButton
{
public:
    /** The key of that locator with that image, its parameter (may be null) and bubble text. */
    LocatorButton (Locator& locator, const juce::String& imageName, juce::AudioProcessorParameter* parameter,
                   const juce::String& tooltip);
    ~LocatorButton() override;

    int getCurrentFrame() const override;
    void resetInteraction() override;

private:
    void press() override;
    void release() override;

    Locator& locator;
    juce::AudioProcessorParameter* const parameter;
    TimedCallback holdTimer;
    bool held = false;
    bool gestureActive = false;
};

/** Reverse: switches "reverse" on at the press when it was off, off at the release when it was
    on. Lit when exactly one of the parameter and the MIDI key G1 says reverse. */
class ReverseButton : public TransportButton
{
public:
    ReverseButton (juce::AudioProcessorParameter& reverse, TapeTransport& transport, EditHistory* history);

    int getCurrentFrame() const override;
    /** Only lets go of the key: the parameter stays as the press left it. */
    void resetInteraction() override;

private:
    void press() override;
    void release() override;

    juce::AudioProcessorParameter& parameter;
    TapeTransport& transport;
    EditHistory* const history;
    bool wasOn = false;
};

/** Play: starts the tape; pressed while the host plays it also switches Auto Play on. Lit while
    the tape plays, and blinking with the recording warning while record is pending. */
class PlayButton : public TransportButton,
                   private RecordingWarningBlinker::Listener
{
public:
    PlayButton (juce::AudioProcessorParameter& synchroStart, TapeTransport& transport, EditHistory* history,
                RecordingWarningBlinker& blinker);
    ~PlayButton() override;

    int getCurrentFrame() const override;

private:
    void press() override;
    void release() override;
    void blinkStateChanged() override { markForRepaint(); }

    juce::AudioProcessorParameter& synchroStart;
    TapeTransport& transport;
    EditHistory* const history;
    RecordingWarningBlinker& blinker;
};

/** Stop: stops a running tape; on a standing tape it returns to zero (through "return_to_zero"
    while the host plays). While the host plays it also switches Auto Play off. A short click stays
    lit for 200 ms. */
class StopButton : public TransportButton
{
public:
    StopButton (juce::AudioProcessorParameter& synchroStart, juce::AudioProcessorParameter* returnToZero,
                TapeTransport& transport, EditHistory* history);
    ~StopButton() override;

    int getCurrentFrame() const override;
    void resetInteraction() override;

private:
    void press() override;
    void release() override;

    juce::AudioProcessorParameter& synchroStart;
    juce::AudioProcessorParameter* const returnToZero;
    TapeTransport& transport;
    EditHistory* const history;
    TimedCallback holdTimer;
    bool returnToZeroEngaged = false;
    bool returnToZeroByParameter = false;
};

/** Auto Play/Stop: flips "synchro_start" (the tape follows the host's transport). */
class CueButton : public TransportButton
{
public:
    CueButton (juce::AudioProcessorParameter& synchroStart, TapeTransport& transport, EditHistory* history);
    ~CueButton() override { resetInteraction(); }

    int getCurrentFrame() const override;

private:
    void press() override;
    void release() override;

    juce::AudioProcessorParameter& synchroStart;
    TapeTransport& transport;
    EditHistory* const history;
    bool wasOn = false;
};

/** Rewind and Fast Forward: wind while held; while the host plays the winding goes through the
    key's parameter ("rewind" or "fast_forward") inside a change gesture. */
class WindButton : public TransportButton
{
public:
    WindButton (bool isRewind, TapeTransport& transport, juce::AudioProcessorParameter& parameter);
    ~WindButton() override { resetInteraction(); }

    int getCurrentFrame() const override;

private:
    void press() override;
    void release() override;
    void setKey (bool pressed);

    const bool isRewind;
    TapeTransport& transport;
    juce::AudioProcessorParameter& parameter;
    bool parameterEngaged = false;
};

/** Rewind (E1). */
class RewindButton : public WindButton
{
public:
    RewindButton (TapeTransport& transport, juce::AudioProcessorParameter& rewind) : WindButton (true, transport, rewind) {}
};

/** Fast Forward (F1). */
class FFButton : public WindButton
{
public:
    FFButton (TapeTransport& transport, juce::AudioProcessorParameter& fastForward) : WindButton (false, transport, fastForward) {}
};

/** Record: toggles record pending, or ends a recording. Lit while recording or pending; it does not
    blink (the Play key does). */
class RecordButton : public TransportButton
{
public:
    explicit RecordButton (TapeTransport& transport);
    ~RecordButton() override { resetInteraction(); }

    int getCurrentFrame() const override;

private:
    void press() override;
    void release() override;

    TapeTransport& transport;
};

/** An invisible key that flips its parameter on any click, without gesture or undo step. */
class HiddenToggleButton : public TransportButton
{
public:
    HiddenToggleButton();

    /** The parameter it flips; null does nothing. */
    juce::AudioProcessorParameter* parameter = nullptr;

    int getCurrentFrame() const override { return 0; }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}

private:
    void press() override {}
    void release() override {}
};
