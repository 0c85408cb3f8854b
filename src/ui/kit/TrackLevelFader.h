#pragma once

#include "ParameterTHFader.h"
#include "TrackLevelFaderHandler.h"

/**
    A track's level fader on its track panel: a ParameterTHFader whose gestures go through the
    track's interaction controller, and whose touches, releases and modifier changes it forwards
    with the track number to the handler, which runs the automatic crossfade. Message thread.
*/
class TrackLevelFader : public juce::Component,
                        public THFader::Listener
{
public:
    /** The level fader of track 1 to 4, with that cap over travel pixels, driving the parameter
        through the controller (may be null), recording presses in the history (may be null) and
        reporting to the handler (may be null). It takes the inner fader's size. */
    TrackLevelFader (int track, THFader::Cap cap, juce::AudioProcessorParameter& parameter, int travel,
                     EditHistory* history, TrackLevelFaderHandler* handler, ParameterInteractionController* controller);

    /** Ends a press under way first, so the handler hears the release. */
    ~TrackLevelFader() override;

    /** Adds a snap value to the inner fader. */
    void addSnapValue (double snapValue);

    /** The inner fader's bubble settings; the track panel passes (true, true, 2000). */
    void setPopupOptions (bool showOnClick, bool showOnHover, int timeoutMs);

    /** The inner fader's look. */
    void setFaderLookAndFeel (juce::LookAndFeel* lookAndFeel);

    /** The track number, 1 to 4. */
    int getTrack() const noexcept { return track; }

    /** The bound fader and its inner widget. */
    ParameterTHFader& getParameterFader() noexcept { return fader; }
    THFader& getFader() noexcept { return fader.getFader(); }

    void resized() override;

    // THFader::Listener -----------------------------------------------------------------------

    void faderTouchStarted (THFader*, juce::ModifierKeys) override;
    void faderTouchEnded (THFader*) override;
    void faderTouchModifiersChanged (THFader*, juce::ModifierKeys) override;
    void faderDoubleClickStarted (THFader*, juce::ModifierKeys) override;
    void faderDoubleClickEnded (THFader*) override;

private:
    const int track;
    TrackLevelFaderHandler* const handler;
    ParameterTHFader fader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackLevelFader)
};
