#pragma once

#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/THButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>
#include <vector>

/**
    The missing samples page: one row per track with the sample's name and where the track expects
    it, and for each track whose sample could not be loaded a Find button (an audio file, a cassette
    that holds the sample, or a pack) and a Remove button. Relinking points the tracks at the
    sample's new home; every track that misses the same sample is relinked at once. Message thread.
*/
class MissingSamplesComponent : public juce::Component,
                                public THButton::Listener,
                                public TapeTrack::Listener,
                                public ReelhouseAudioProcessor::UIListener
{
public:
    /** One row's texts and whether the track's sample is missing. The reason says why a sample
        that is at its location could not be loaded; the row shows it in place of the location
        (which becomes the label's tooltip), so a file that is there is never taken for lost. */
    struct RowTexts
    {
        juce::String name, location;
        bool missing = false;
        juce::String reason;
    };

    /** The row of a track whose location is given, whose last load failed or not, and whose
        failure reason (TapeTrack::getLoadFailureReason) is given. */
    static RowTexts describeRow (const SampleLocation& location, bool loadFailed, const juce::String& failureReason = {});

    explicit MissingSamplesComponent (ReelhouseAudioProcessor& processor);
    ~MissingSamplesComponent() override;

    /** Rebuilds the four rows from the tracks. */
    void refreshRows();

    /** Repaints later, when the page still exists. */
    void repaintAsync();

    /** What the file dialog of a row's Find does with its answer: a cassette relinks every track
        that misses one of its samples; a pack adds its folder to the search folders and relinks the
        pack's tracks once the registry lists it; an audio file relinks the row's track. A file that
        does not exist (a cancelled dialog) changes nothing. */
    void fileChosen (const juce::String& buttonName, const juce::File& file);

    /** Where a track's Find dialog starts: the folder where the track expects its sample (the
        audio file's folder, or the cassette's) when that folder exists, else the folder of the
        last chosen file, at first the user's home folder. */
    juce::File getFindStartFolder (int track) const;

    /** Opens the file dialog for a Find button at the start folder; by default the native one,
        which hands its answer to fileChosen. Tests put their own in place. */
    std::function<void (const juce::String& buttonName, const juce::File& startFolder)> chooseFile;

    /** The parts (tests). */
    THButton& getFindButton (int track) { return *findButtons[(size_t) track - 1]; }
    THButton& getRemoveButton (int track) { return *removeButtons[(size_t) track - 1]; }
    THButton& getCloseButton() { return *closeButton; }
    juce::Label& getNameLabel (int track) { return nameLabels[(size_t) track - 1]; }
    juce::Label& getLocationLabel (int track) { return locationLabels[(size_t) track - 1]; }

    bool hitTest (int x, int y) override;
    void resized() override;

    void buttonReleased (THButton* button) override;

    void sampleLoadingStarted (TapeTrack& track, const juce::String& name) override;
    void clipLoaded (TapeTrack& track, bool initiatedByUser, bool sampleInstalled) override;
    void sampleLoadingFailed (TapeTrack& track, const juce::String& name) override;

    void crateKitsChanged() override;

private:
    void openChooser (const juce::String& buttonName, const juce::File& startFolder);
    void relinkFromCassette (const juce::File& cassette);
    void relinkFromPack (const juce::File& pack);
    void relinkFile (int trackNumber, const juce::File& file);
    std::vector<int> getFailedTracks (int kind) const;

    ReelhouseAudioProcessor& processor;
    juce::ImageComponent background, panel;
    std::vector<std::unique_ptr<THButton>> findButtons, removeButtons;
    std::vector<juce::Label> trackLabels, nameLabels, locationLabels;
    std::unique_ptr<THButton> closeButton;
    juce::File lastFolder;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::optional<juce::String> pendingPackID;
    DisplayLookAndFeel displayLookAndFeel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MissingSamplesComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSamplesComponent)
};
