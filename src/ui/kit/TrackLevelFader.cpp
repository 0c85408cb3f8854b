/*
 * Wraps a parameter-bound fader and relays its touches, releases and modifier changes to the
 * handler, each tagged with this fader's track number. The constructor hands the controller to the
 * inner fader and registers as a listener on it. The destructor cancels any press before
 * unregistering, so a press under way still reaches the handler as a release. Double-clicks reach
 * the handler as ordinary touches and releases.
 */
#include "TrackLevelFader.h"

TrackLevelFader::TrackLevelFader (int trackNumber, THFader::Cap cap, juce::AudioProcessorParameter& parameter, int travel,
                                  EditHistory* history, TrackLevelFaderHandler* handlerToUse,
                                  ParameterInteractionController* controller)
    : track (trackNumber),
      handler (handlerToUse),
      fader (std::move (cap), parameter, travel, history)
{
    fader.setInteractionController (controller);
    // The wrapper listens on the inner widget, not on the parameter-bound wrapper, because touch
    // events come from that widget.
    fader.getFader().addListener (this);
    addAndMakeVisible (fader);
    // The wrapper copies the inner fader's current size, so an inner fader that has no size yet
    // leaves the wrapper at zero size too.
    setSize (fader.getWidth(), fader.getHeight());
}

TrackLevelFader::~TrackLevelFader()
{
    // While every part still lives: the handler hears the release and stops its crossfade.
    fader.getFader().cancelPress();
    fader.getFader().removeListener (this);
}

void TrackLevelFader::addSnapValue (double snapValue)
{
    fader.getFader().addSnapValue (snapValue);
}

void TrackLevelFader::setPopupOptions (bool showOnClick, bool showOnHover, int timeoutMs)
{
    auto& inner = fader.getFader();
    inner.showPopupOnClick = showOnClick;
    inner.showPopupOnHover = showOnHover;
    inner.popupTimeoutMs = timeoutMs;
}

void TrackLevelFader::setFaderLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    fader.getFader().setLookAndFeel (lookAndFeel);
}

void TrackLevelFader::resized()
{
    fader.setBounds (getLocalBounds());
}

void TrackLevelFader::faderTouchStarted (THFader*, juce::ModifierKeys modifiers)
{
    // With no handler, the event is simply dropped.
    if (handler != nullptr)
        handler->trackLevelFaderTouched (track, modifiers);
}

void TrackLevelFader::faderTouchEnded (THFader*)
{
    if (handler != nullptr)
        handler->trackLevelFaderReleased (track);
}

void TrackLevelFader::faderTouchModifiersChanged (THFader*, juce::ModifierKeys modifiers)
{
    if (handler != nullptr)
        handler->trackLevelFaderModifiersChanged (track, modifiers);
}

// A double-click counts as a touch and its end as a release, so the handler sees the same start
// and end pair for both gestures.
void TrackLevelFader::faderDoubleClickStarted (THFader* f, juce::ModifierKeys modifiers) { faderTouchStarted (f, modifiers); }
void TrackLevelFader::faderDoubleClickEnded (THFader* f)                               { faderTouchEnded (f); }
