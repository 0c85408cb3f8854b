#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ReelhouseAudioProcessor;

/*
    The record source of a tape track: one of the host's four stereo input buses in one of three
    modes (0 stereo, 1 mono left, 2 mono right), held in the track's "rec_input_" (1 to 4) and
    "rec_input_mode_" parameters. The texts and the one menu that the face's input selector, the
    record-arm selector and the tape editor's track controls share. Message thread unless a line
    says otherwise.
*/
namespace RecordingInput
{
    /** Menu item IDs: the buses are 1 to 4, the modes start here (stereo, mono left, mono right). */
    constexpr int firstModeItemId = 100;

    /** The mode names: "Stereo", "Mono Left", "Mono Right"; empty outside 0 to 2. Any thread. */
    juce::String getModeName (int mode);

    /** "IN " with the bus (1 to 4) and "L" for mode 1, "R" for mode 2: "IN 3", "IN 1R". Any thread. */
    juce::String getShortLabel (int bus, int mode);

    /** The bubble text: "Channel 2 Rec Source: Input Bus 4, Mono Right", followed by
        " (unavailable)" when the bus is not available. Any thread. */
    juce::String getDescription (int track, int bus, int mode, bool busAvailable);

    /** The font of the short label: "Arial", 9, plain. */
    juce::Font getLabelFont();

    /** Draws the short label in the current colour centred in the area less a 7-pixel strip at its
        right (and a 2-pixel margin), and a small downward arrow centred in that strip. */
    void drawLabelWithArrow (juce::Graphics& g, const juce::String& label, juce::Rectangle<int> area);

    /** The bus (1 to 4) that track 1 to 4 records from now. Any thread. */
    int getBus (const ReelhouseAudioProcessor& processor, int track);

    /** The menu of the track's sources: "Input Bus 1" to "Input Bus 4" (IDs 1 to 4, an unavailable
        bus marked " (unavailable)" but enabled), a separator, then "Stereo", "Mono Left" and
        "Mono Right" (IDs 100 to 102); the current bus and mode ticked. */
    juce::PopupMenu createMenu (ReelhouseAudioProcessor& processor, int track);

    /** Applies a result of that menu, opened while the track recorded from busAtOpen (1 to 4): a
        bus (1 to 99) or mode (100 and up) other than the current one becomes one undo step "Change "
        plus the parameter's name and the default of the same track of new instances. A dismissed
        menu (below 1), the choice in use or a missing parameter changes nothing. */
    void applyMenuResult (ReelhouseAudioProcessor& processor, int track, int busAtOpen, int result);
}

/** Shows the record-source menu of track 1 to 4 at the component, in the look, and applies the
    choice when it comes (RecordingInput::applyMenuResult); nothing happens when the component is
    gone by then. Returns at once. */
void showRecordingInputMenu (ReelhouseAudioProcessor& processor, int track, juce::Component& owner, juce::LookAndFeel& menuLook);
