#pragma once

#include "engine/SampleLocation.h"
#include "engine/TapeTrack.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

class ReelhouseAudioProcessor;

/**
    The field that names the sample on one tape track and is the user's main door for putting a
    sample there. It shows the track's display name ("LOAD SAMPLE . . ." on an empty track,
    "*** MISSING ***" after a failed load) and a busy bar while the track loads. A click offers a
    menu: "Browse..." (a file or a cassette), "Remove Sample", the installed packs' "Library", and a
    quick list of the samples beside the current one (same folder, cassette or pack folder). With
    showArrows the two end zones step through that list instead.

    A click does nothing while the track records or its finished pass still waits for its undo step,
    and neither does a load or removal that a menu or the chooser answers meanwhile; Command-click
    removes the sample; after a failed load a click opens the missing-samples page.
    Every change goes through the processor, which records the undo steps "Load Sample" and
    "Remove Sample".

    Message thread, except markForRepaint and setProgressBarVisible (any thread), through which the
    track's callbacks reach the field.
*/
class AudioFileNameDisplay : public juce::Component,
                             public TapeTrack::Listener
{
public:
    /** One sample of the quick list. */
    struct SampleListEntry
    {
        juce::String name;            ///< the text shown
        std::function<void()> load;   ///< loads it onto the track; empty for the current entry
        bool isCurrent = false;       ///< it is the sample now on the track
    };

    /** The quick list: where its samples come from, and the samples in order. */
    struct SampleList
    {
        juce::String title;
        std::vector<SampleListEntry> entries;
    };

    /** The samples of a cassette that its menu offers: the menu (item IDs 1 and up) and the
        location of each ID, at index ID - 1. */
    struct CassetteMenu
    {
        juce::PopupMenu menu;
        std::vector<SampleLocation> locations;
    };

    /** The files a track takes as its sample: ".wav", ".aif", ".aiff", ".ogg", ".mp3", ".flac". */
    static constexpr const char* sampleFilePatterns = "*.wav;*.aif;*.aiff;*.ogg;*.mp3;*.flac";

    /** True when the path ends in one of the sample file endings, letter case ignored. Any thread. */
    static bool isSampleFile (const juce::String& path);

    /** The field of track 1 to 4; it registers with the track at once. */
    AudioFileNameDisplay (ReelhouseAudioProcessor& processor, int trackNumber);
    ~AudioFileNameDisplay() override;

    // Owner's settings, written once after construction ----------------------------------------

    /** The colour of the text and the arrows. */
    juce::Colour textColour { 0xcc000000 };

    /** Draws the step arrows and makes the two 12-pixel end zones step through the quick list. */
    bool showArrows = false;

    // -----------------------------------------------------------------------------------------

    /** Opens the sample chooser: files of the sample formats and cassettes, starting beside the
        track's current file or else in the last sample folder. Its answer goes to
        loadChosenFile. */
    void browseSample();

    /** Where browseSample starts. */
    juce::File getBrowseStartLocation() const;

    /** Takes a file the user chose: a cassette opens its sample menu; any other existing file is
        loaded onto the track. Anything else (a cancelled chooser) does nothing. */
    void loadChosenFile (const juce::File& file);

    /** The menu of a cassette's samples: a header with its file name, then every archive entry
        under "Samples/" in archive order, named by the part after its last separator. An
        unreadable cassette gives the header alone. Any thread. */
    static CassetteMenu createCassetteMenu (const juce::File& cassette);

    /** Loads the cassette menu's result onto the track: nothing for a dismissed menu or an ID the
        menu does not have. */
    void loadCassetteMenuResult (const std::vector<SampleLocation>& locations, int result);

    /** The menu a click opens. */
    juce::PopupMenu createMenu();

    /** The quick list, built afresh from the track's current sample (or, on an empty track, from
        the sample loaded last). */
    SampleList getSampleList() const;

    /** The "Library" menu of a sample tree of the pack registry, its items loading onto the track;
        the track's current pack sample and every submenu on the way to it ticked. */
    static juce::PopupMenu createSampleMenu (juce::ValueTree tree, ReelhouseAudioProcessor& processor, int trackNumber);

    /** Load the entry after or before the current one of the quick list, wrapping at the ends. */
    void loadNextSample();
    void loadPreviousSample();

    /** The busy bar. */
    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }

    /** True while the left or right arrow is held. */
    bool isLeftArrowDown() const noexcept  { return leftArrowDown; }
    bool isRightArrowDown() const noexcept { return rightArrowDown; }

    /** Posts a repaint. Any thread. */
    void markForRepaint();

    /** Posts showing or hiding the busy bar. Any thread. */
    void setProgressBarVisible (bool shouldBeVisible);

    // Component -------------------------------------------------------------------------------
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // TapeTrack::Listener ---------------------------------------------------------------------
    void sampleLoadingStarted (TapeTrack&, const juce::String&) override;
    void clipLoaded (TapeTrack&, bool, bool) override;
    void sampleLoadingFailed (TapeTrack&, const juce::String&) override;
    void displayNameChanged (TapeTrack&) override;

private:
    SampleList listFolder (const juce::File& folder) const;
    SampleList listCassette (const juce::File& cassette) const;
    SampleList listPackFolder (const SampleLocation& location) const;
    void step (int direction);
    SampleListEntry makeEntry (const juce::String& name, const SampleLocation& location, bool isCurrent) const;

    ReelhouseAudioProcessor& processor;
    const int trackNumber;
    TapeTrack& track;
    double progress = -1.0;   // negative: the framework's busy bar
    juce::ProgressBar progressBar { progress };
    bool leftArrowDown = false;
    bool rightArrowDown = false;
    std::unique_ptr<juce::FileChooser> fileChooser;
    // Made here, on the message thread, so callbacks on other threads only copy it.
    const juce::Component::SafePointer<AudioFileNameDisplay> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileNameDisplay)
};
