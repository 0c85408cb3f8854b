#pragma once

#include "EditorView.h"
#include "FixedBlockAdapter.h"
#include "MidiLearnEngine.h"
#include "MidiMappingStore.h"
#include "OutputLimiter.h"
#include "OutputAssignment.h"
#include "StateFormatResult.h"
#include "ClipState.h"
#include "SmoothedParameter.h"
#include "base/LevelMeterSource.h"
#include "base/Preferences.h"
#include "base/RequestFlags.h"
#include "base/TimedCallback.h"
#include "library/CrateKitDownloadManager.h"
#include "library/CrateKitRegistry.h"
#include "engine/ClipData.h"
#include "engine/DriveStage.h"
#include "engine/PlateReverb.h"
#include "engine/TapeDelayLine.h"
#include "engine/TapeTrack.h"
#include "engine/TapeTransport.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <map>
#include <atomic>
#include <memory>
#include <optional>
#include <unordered_set>

class GUIAssets;
class RecordingTakeFileAllocator;

/**
    The audio processor that the host creates: Spoolwick's centre.

    It owns the tape engine, the session's state and its undo history, and hands the windows what
    they need through its getters and listener interfaces. Construction and destruction happen on the
    message thread; prepareToPlay and releaseResources on the host's activation thread; processBlock
    on the host's audio thread.

    The class is one, its definitions are several files by concern (ReelhouseAudioProcessor*.cpp);
    the sections below follow them in order and name each file.
*/
class ReelhouseAudioProcessor : public juce::AudioProcessor,
                                public juce::AudioProcessorValueTreeState::Listener,
                                public juce::AudioProcessorParameter::Listener,
                                public TapeTrack::Listener,
                                public TapeTransport::Listener,
                                public CrateKitDownloadHandler,
                                public CrateKitRegistry::Listener,
                                public Preferences::Listener,
                                public juce::ValueTree::Listener,
                                public MidiLearnEngineHost,
                                private juce::AsyncUpdater
{
public:
    /** The processor's notifications to editor components; every callback is empty by default and
        comes on the message thread unless its line says otherwise. */
    class UIListener
    {
    public:
        virtual ~UIListener() = default;

        /** The shown view, the overlay or the MIDI-learn mode changed. */
        virtual void viewStateChanged() {}
        /** The state's "Artwork" location changed. */
        virtual void cassetteArtworkChanged() {}
        /** A track's recording pass began, its take was installed, or "Record Audio" was committed. */
        virtual void trackRecordingStateChanged() {}
        /** The host changed the number of buses or the bus layout. */
        virtual void audioIOConfigurationChanged() {}
        /** Input monitoring was switched. */
        virtual void inputMonitoringChanged() {}
        /** A track's record arm changed through the processor. */
        virtual void recordEnabledChanged() {}
        /** The pack registry published a new snapshot. */
        virtual void crateKitsChanged() {}
        /** The on-screen keyboard was shown or hidden. */
        virtual void virtualKeyboardVisibilityChanged() {}
        /** A user's patch load refused a newer state format (the refused version). */
        virtual void unsupportedPatchVersionEncountered (int formatVersion) {}
        /** A newer-format host state is now kept unchanged, or no longer. */
        virtual void unsupportedPluginStateChanged() {}
        /** The tape length in effect changed after a recording pass. */
        virtual void effectiveTapeLengthChanged() {}
        /** The state property "tapeLengthMode" changed. */
        virtual void tapeLengthModeChanged() {}
        /** A recording pass ended without a take because it could not be kept; the message says
            why, for the user. */
        virtual void recordingFailed (const juce::String& message) {}
    };

    /** Told around patch loads; the tape editor is its only implementer. Message thread. */
    class PatchLoadingListener
    {
    public:
        virtual ~PatchLoadingListener() = default;

        /** Before the session is replaced by a patch. */
        virtual void patchLoadingStarted() {}
        /** After the session was replaced, and whenever the patch name or location changes. */
        virtual void patchLoadingFinished() {}
        /** A user sample load into an empty linear-tape session set the tape length. */
        virtual void tapeLengthFittedToSample() {}
    };

    //==============================================================================================
    // Lifecycle (ReelhouseAudioProcessor.cpp)

    ReelhouseAudioProcessor();
    ~ReelhouseAudioProcessor() override;

    // juce::AudioProcessor ---------------------------------------------------------------------
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    void numBusesChanged() override;
    void processorLayoutsChanged() override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    // CrateKitDownloadHandler: the user pack folder (download worker thread), and a rescan after
    // each installation (message thread).
    std::optional<juce::File> getCrateKitInstallFolder() override;
    void crateKitDownloadInstalled (const juce::File& installedFile) override;

    // CrateKitRegistry::Listener: a new snapshot; the windows hear of it once the start-up is done.
    void crateKitRegistryChanged() override;

    // Preferences::Listener --------------------------------------------------------------------
    void preferencesChanged (Preferences& preferences) override;

    // Shared services and the windows' getters (message thread) --------------------------------

    /** The session's undo history. */
    juce::UndoManager& getUndoManager() { return undoManager; }

    /** The tape machine. */
    TapeTransport& getTapeTransport() { return transport; }

    /** The process-wide pack registry this instance shares; lives as long as the processor. */
    CrateKitRegistry* getCrateKitRegistry() const { return registry.get(); }

    /** This instance's catalogue and downloads. */
    CrateKitDownloadManager& getCrateKitDownloadManager() { return downloadManager; }

    /** Asks the pack registry to scan its folders again. */
    void rescanCrateKits() { registry->rescan(); }

    /** The process-wide preferences this instance shares. */
    Preferences& getPreferences() { return *preferences; }

    /** Folder of the last file-based sample load. */
    juce::File getLastSampleFolder() const { return lastSampleFolder; }

    /** Folder of the last cassette opened or saved. */
    juce::File getLastCassetteFolder() const { return lastCassetteFolder; }

    /** Folder of the last custom cassette artwork, and its setter. */
    juce::File getLastArtworkFolder() const { return lastArtworkFolder; }
    void setLastArtworkFolder (const juce::File& folder) { lastArtworkFolder = folder; }

    // Start-up ---------------------------------------------------------------------------------

    /** True once prepareToPlay has run; never false again. Any thread. */
    bool isPrepared() const noexcept { return prepared.load(); }

    /** True while the one-shot timer that clears the undo history after the first-start patch runs. */
    bool isUndoClearPending() const { return undoClearTimer.isTimerRunning(); }

    /** The delay after the first-start patch until the undo history is cleared. */
    static constexpr int undoClearDelayMs = 150;

    //==============================================================================================
    // Parameters (ReelhouseAudioProcessorParameters.cpp): message thread

    /** The parameter state: the 97 saved parameters and the session state tree. */
    juce::AudioProcessorValueTreeState& getParameterState() { return parameterState; }

    /** The IDs of the parameters that patches and cassettes leave out (record inputs, routing). */
    const std::unordered_set<juce::String>& getNonPatchParameterIDs() const { return nonPatchParameterIDs; }

    /** The kept direct parameters; null outside their ranges. */
    juce::RangedAudioParameter* getReturnToZeroParameter() const { return returnToZeroParameter; }
    juce::RangedAudioParameter* getGoToLocatorParameter (int index) const;      ///< index 0 to 2
    juce::RangedAudioParameter* getRecordEnabledParameter (int track) const;    ///< track 1 to 4
    juce::RangedAudioParameter* getFastForwardParameter() const { return fastForwardParameter; }
    juce::RangedAudioParameter* getRewindParameter() const { return rewindParameter; }
    juce::RangedAudioParameter* getAutoFadeParameter (int track) const;         ///< track 1 to 4

    //==============================================================================================
    // The audio loop (ReelhouseAudioProcessorAudio.cpp)

    // The host's blocks (audio thread) ---------------------------------------------------------
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // Parameter callbacks: the thread that changed the parameter ------------------------------
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // On-screen keyboard (message thread) and meters -------------------------------------------

    /** Hands a key of the on-screen keyboard to the audio thread; notes above 127 are ignored. */
    void virtualKeyboardNoteOn (int note, float velocity);
    void virtualKeyboardNoteOff (int note);
    void virtualKeyboardAllNotesOff();

    /** The levels of the main mix, the delay send and the reverb send, for the windows' meters. */
    const LevelMeterSource& getMainLevelMeter() const noexcept { return mainMeter; }
    const LevelMeterSource& getDelayLevelMeter() const noexcept { return delayMeter; }
    const LevelMeterSource& getReverbLevelMeter() const noexcept { return reverbMeter; }

    //==============================================================================================
    // Routing (ReelhouseAudioProcessorRouting.cpp)

    // Output routing and record inputs ----------------------------------------------------------

    /** The number of logical outputs: main, tracks 1 to 4, delay, reverb. */
    static constexpr int numLogicalOutputs = 7;

    /** The name of logical output 0 to 6: "Main Output", "Track 1" to "Track 4", "Delay", "Reverb". */
    static juce::String getLogicalOutputName (int output);

    /** The parameters that mirror the routing of logical output 0 to 6; null above 6. */
    juce::RangedAudioParameter* getOutputBusParameter (int output) const;
    juce::RangedAudioParameter* getOutputModeParameter (int output) const;

    /** The routing of logical output 0 to 6, packed (bus in the low, type in the high 32 bits); 0
        above 6. Any thread. */
    juce::uint64 getOutputAssignment (int output) const;

    /** "Output 3 L/R", "Output 5 Right", "None"... for logical output 0 to 6. */
    juce::String getOutputAssignmentText (int output) const;

    /** Stores the current routing of all seven logical outputs as the defaults of new instances. */
    void storeOutputAssignmentsAsDefaults();

    /** True when host output bus 0 to 6 exists, is enabled and is stereo. */
    bool isOutputBusAvailable (int busIndex) const;

    /** Sets a routing parameter ("output_bus_", "output_mode_") to a plain value as one host gesture
        and writes it into the state at once, outside the undo history: routing is the instance's
        set-up (patches never carry it), so no undo step of the user's edits may take it along.
        Message thread. */
    void setRoutingParameter (juce::RangedAudioParameter& parameter, float plainValue);

    /** True when host input bus number 1 to 4 exists, is enabled and is stereo. */
    bool isInputBusAvailable (int busNumber) const;

    /** The record-input parameters of track 1 to 4, null when absent. */
    juce::RangedAudioParameter* getRecordInputParameter (int track) const;
    juce::RangedAudioParameter* getRecordInputModeParameter (int track) const;

    /** The input bus index (0 to 3) a track records from; not limited, 0 when absent. Any thread. */
    int getRecordInputBus (int track) const;

    /** The input mode of a track: 0 stereo, 1 mono left, 2 mono right. Any thread. */
    int getRecordInputMode (int track) const;

    /** Rebuilds the routing table from the fourteen routing parameters. Any thread. */
    void updateOutputAssignment();

    /** Adds a logical output's stereo source into its host bus of the destination. Audio thread. */
    void routeLogicalOutput (juce::AudioBuffer<float>& destination, int output,
                             const juce::AudioBuffer<float>& source, int numSamples) const;

    /** Fills a track's two-channel record input from host input bus 0 to 3 of the host buffer;
        a missing, disabled or mono bus gives silence. Audio thread. */
    void copyRecordInput (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& hostBuffer,
                          int inputBus, int inputMode, int startSample, int numSamples) const;

    //==============================================================================================
    // Session state (ReelhouseAudioProcessorState.cpp)

    // Programs and the host's state ------------------------------------------------------------
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Applies a host state before it returns, holding the message thread still meanwhile; the
        clips of a state that arrives before the content library is ready wait for it (the
        parameters do not). From the audio thread, or when the message thread does not answer in
        time, the whole state waits for the next asynchronous update. Any thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Patches, cassettes and the state tree ----------------------------------------------------

    /** The state format this system writes and applies. */
    static constexpr int currentStateFormatVersion = 2;

    /** Classifies a parsed state: no XML or another root type is invalid, no "stateFormatVersion"
        counts as 1, 1 and 2 apply, 3 and above are a newer format. Any thread. */
    static StateFormatResult checkStateFormat (const juce::XmlElement* xml, const juce::Identifier& rootType);

    /** Applies a parsed state tree: mode 0 for a host state (which keeps or sets the routing), 1 for
        a patch (which never touches the routing). Undoable only when asked. Message thread. */
    StateFormatResult loadStateFromXml (const juce::XmlElement* xml, int mode, bool undoable,
                                        const juce::String& locationBase, const juce::String& name);

    /** Loads a patch (a state tree as XML) from a stream: the session takes its content, keeps its
        routing and record inputs, and records where the patch came from (location type 1 a
        cassette, 2 a pack's patch). Refused while a newer-format host state is kept. Message thread. */
    StateFormatResult loadPatch (juce::InputStream& stream, const juce::String& name, const juce::String& locationBase,
                                 int locationType, bool undoable, const juce::String& locationPath);

    /** Opens a cassette: the one patch inside (the entry whose name ends in ".spool") is loaded as
        one undoable step, named patchName or else after the file; its samples and artwork are read
        from the archive later. Invalid when the file is missing, not an archive, or holds no or
        several patches. Message thread. */
    StateFormatResult loadCassette (const juce::File& cassette, std::optional<juce::String> patchName = std::nullopt);

    /** Loads the default patch "Humvale" of the built-in pack once, when no host state and no
        patch came first; the undo history is cleared shortly after, so it cannot be undone.
        Message thread. */
    void loadDefaultPatchIfNoState();

    /** Applies a host state that was parked (it arrived early, or could not be applied at once),
        once the content library is ready. Message thread. */
    void applyParkedHostState();

    /** True while a host state of a newer format is kept unchanged instead of being applied. Any thread. */
    bool isPluginStateUnsupported() const noexcept { return preservedStateVersion.load() >= 3; }

    /** The format version of the kept newer state, 0 when none. Any thread. */
    int getUnsupportedStateFormatVersion() const noexcept { return preservedStateVersion.load(); }

    /** Where the session's content came from: 0 none, 1 a cassette file, 2 a pack's patch. */
    int getPatchLocationType() const;
    /** The cassette's full path (type 1) or the packID (type 2). */
    juce::String getPatchLocationBase() const;
    /** The patch's path inside its pack (type 2). */
    juce::String getPatchLocationPath() const;

    /** True when the state says linear tape ("tapeLengthMode" 1; missing reads as looped). */
    bool isLinearTapeMode() const;

    /** Writes "tapeLengthMode", through the undo manager when asked (inside the caller's transaction). */
    void setTapeLengthMode (int mode, bool undoable);

    // juce::ValueTree::Listener on the state tree (message thread)
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    /** The "Sample" node of track 1 to 4 in the state tree; invalid when missing. */
    juce::ValueTree getClipNode (int track) const;

    /** Adds or removes a patch-loading listener; adding twice or removing an absent one changes nothing. */
    void addPatchLoadingListener (PatchLoadingListener* listener);
    void removePatchLoadingListener (PatchLoadingListener* listener);

    //==============================================================================================
    // Cassettes (ReelhouseAudioProcessorCassettes.cpp)

    // Saving, starting anew, the artwork ------------------------------------------------------

    /** Saves the session as a cassette named after the file (see the two-argument form). */
    bool saveCassette (const juce::File& cassette);

    /** Saves the session, its samples and its artwork as a cassette; the session then takes the
        cassette as its origin (its name made a legal file name, its samples pointing into the
        cassette), which is not undoable. False, and nothing written or changed, when the name is
        empty once made legal, a sample or the artwork cannot be read, a newer-format host state is
        kept, or writing fails. Message thread. */
    bool saveCassette (const juce::File& cassette, const juce::String& name);

    /** Writes the cassette archive of the session without changing the session; see saveCassette.
        Message thread. */
    bool writeCassetteArchive (const juce::File& cassette);

    /** Starts an empty cassette as one undoable step "New Cassette": recording cancelled, the
        parameters at their defaults (the routing and record inputs kept), the clips empty, no name
        or origin, the linear tape and the first built-in artwork. The MIDI mappings stay. Message
        thread. */
    void newCassette();

    /** The cassette artwork's address ("preset://1" when the state has none). Message thread. */
    juce::String getCassetteArtworkLocation() const;

    /** Sets the cassette artwork's address: undoable as the step "Change Cassette Artwork"; not
        undoable, without undo and without telling the processor's own tree listener. Nothing
        happens when the state has no "Artwork" child. Message thread. */
    void setCassetteArtworkLocation (const juce::String& location, bool undoable);

    //==============================================================================================
    // Clip edits (ReelhouseAudioProcessorClips.cpp)

    // Undo transactions (message thread) -------------------------------------------------------

    /** Opens the undo transaction of one user edit. Pending parameter changes are first written
        into the state tree, so they stay with the edit that made them and the new transaction holds
        exactly this edit. Message thread. */
    void beginUndoableEdit (const juce::String& transactionName);

    /** beginUndoableEdit with "Change " and the parameter's name, for an edit of one parameter. */
    void beginParameterEdit (const juce::String& parameterID);

    // Tracks and their clip binders (message thread) -------------------------------------------

    /** Track 1 to 4; null for any other number. */
    TapeTrack* getTrack (int track) const;

    /** The clip binder of track 1 to 4; null for any other number. */
    ClipData* getClipData (int track);

    // Clip edits: each one undoable step named after the action (message thread) ----------------

    /** Writes a whole clip as one step; false, and no step, when nothing would change. */
    bool setClipState (int track, const ClipState& newState, const juce::String& actionName);

    /** Starts loading a sample the user chose; "Load Sample" is committed once it is installed. */
    void loadSample (int track, const SampleLocation& location, std::optional<juce::String> displayNameOverride = std::nullopt);

    /** Empties the track ("Remove Sample"). */
    void removeSample (int track);

    /** Places the whole sample at the start of the tape with no fades ("Reset Sample Settings"). */
    void resetSampleSettings (int track);

    /** Plays the clip the other way round over the same stretch of tape ("Reverse Clip"). */
    void reverseClip (int track);

    /** Changes the clip's pitch and offset ("Repitch Track"). */
    void repitchTrack (int track, float pitch, float offset);

    /** Commits the tape editor's clip settings under the editor's own step name. */
    void setClipSettings (int track, const juce::String& actionName, float start, float end, float offset, float pitch,
                          float sourceLoopStart, float sourceLoopEnd, float fadeIn, float fadeOut,
                          float fadeInCurve, float fadeOutCurve);

    /** Relinks a missing sample; through the undo manager when asked. */
    void setSampleLocation (int track, const SampleLocation& location, bool undoable);

    /** Points tracks at where their missing samples are now, as one undo step "Relink Sample" (none
        when the list is empty). A track whose location does not change (its sample came back) is
        loaded again, which an unchanged location alone would not do. */
    void relinkSamples (const std::vector<std::pair<int, SampleLocation>>& relinks);

    /** The clip node's "path", empty when absent. */
    juce::String getSamplePath (int track) const;

    /** The location of the sample the user loaded last, and the folder it came from. */
    const SampleLocation& getLastLoadedSampleLocation() const noexcept { return lastLoadedSampleLocation; }

    // TapeTrack::Listener (message thread unless noted)
    void clipLoaded (TapeTrack& track, bool initiatedByUser, bool sampleInstalled) override;
    void sampleLoadingFailed (TapeTrack& track, const juce::String& name) override;

    //==============================================================================================
    // Recording (ReelhouseAudioProcessorRecording.cpp)

    // Record arms, passes and monitoring -------------------------------------------------------

    /** Whether track 1 to 4 is armed for recording. */
    bool isRecordEnabled (int track) const;

    /** Arms or disarms track 1 to 4 through its parameter, without undo. */
    void setRecordEnabled (int track, bool shouldBeEnabled);
    void toggleRecordEnabled (int track);

    /** Whether track 1 to 4 records, or its pass still waits for its take. */
    bool isTrackRecording (int track) const;
    bool isAnyTrackRecording() const;
    bool isAnyTrackRecordEnabled() const;

    /** Switches input monitoring and tells the windows. */
    void setInputMonitoring (bool shouldMonitor);
    bool isInputMonitoring() const { return transport.isInputMonitoring(); }

    // TapeTrack::Listener (message thread unless noted)
    void recordedTakeInstalled (TapeTrack& track) override;
    void recordingStarted (TapeTrack& track) override;
    void recordingRenderFinished (TapeTrack& track) override;
    void recordingFailed (TapeTrack& track, const juce::String& message) override;

    // TapeTransport::Listener
    void recordingStateChanged (bool isRecording) override;

    //==============================================================================================
    // What the editor shows (ReelhouseAudioProcessorViews.cpp)

    // Editor notifications ---------------------------------------------------------------------

    /** Adds or removes a UI listener; adding twice or removing an absent one changes nothing. */
    void addUIListener (UIListener* listener);
    void removeUIListener (UIListener* listener);

    // View state (message thread) ---------------------------------------------------------------

    /** Shows a main view (an EditorView number); tells viewStateChanged when it changed. */
    void showView (int view);
    /** Closes the main view when it is the one shown. */
    void closeView (int view);
    /** Opens an overlay (saveCassette or missingSamples) unless it is open already. */
    void showOverlay (int view);
    /** Closes the overlay when it is the one open. */
    void closeOverlay (int view);

    int getShownView() const noexcept { return shownView; }
    /** The open overlay, 0 when none. */
    int getOverlayView() const noexcept { return overlayView.value_or (EditorView::none); }
    /** What the editor displays: an open overlay wins over the main view. */
    int getCurrentView() const noexcept;
    bool isViewDisplayed (int view) const noexcept { return view == getCurrentView(); }

    void setTapeEditorVisible (bool shouldBeVisible);
    bool isTapeEditorVisible() const noexcept { return shownView == EditorView::tapeEditor; }
    /** The tape editor is shown and no overlay covers it. */
    bool isTapeEditorDisplayed() const noexcept { return isTapeEditorVisible() && ! overlayView.has_value(); }

    /** Closes the topmost thing: the cassette-save overlay, else the missing-samples overlay, else
        the main view. */
    void dismissCurrentView();

    void setVirtualKeyboardVisible (bool shouldBeVisible);
    bool isVirtualKeyboardVisible() const noexcept { return virtualKeyboardVisible; }

    /** True when any track's auto-fade switch is on. */
    bool isAnyAutoFadeOn() const;

    //==============================================================================================
    // MIDI learn (ReelhouseAudioProcessorMidiLearn.cpp): message thread unless noted

    /** The engine that learns controllers and drives their targets. */
    MidiLearnEngine& getMidiLearnEngine() noexcept { return midiLearnEngine; }

    /** Switches learn mode; switching on clears the views and hides the keyboard, and is refused
        while the cassette-save overlay is open. */
    void setMidiLearnMode (bool shouldBeOn);
    bool isMidiLearnModeActive() const noexcept { return midiLearnEngine.isLearnModeActive(); }

    /** The name of a learnable target: a command's name, a parameter's name, or the ID itself. */
    juce::String getMidiLearnTargetName (const juce::String& targetID) const;

    /** Stores the tape position as locator 0 to 2's position, as one undo step "Set Locator n". */
    void setLocatorFromTapePosition (size_t index);

    // MidiLearnEngineHost
    bool isMidiLearnTarget (const juce::String& targetID) override;
    void applyMidiLearnValue (const juce::String& targetID, float value) override;   // audio thread
    void midiMappingsChanged() override;

private:
    /** One key of the on-screen keyboard on its way to the audio thread. */
    struct KeyboardEvent
    {
        enum Type { noteOn, noteOff, allNotesOff };
        int type = noteOn;
        int note = 0;
        float velocity = 0.0f;
    };

    // Lifecycle
    static BusesProperties createBuses();
    void handleAsyncUpdate() override;
    void startUndoClearTimer();

    // Parameters
    void createParameters();
    void createTracksTree();
    float getParameterValue (const juce::String& parameterID, float fallback) const;

    // The audio loop
    void pushKeyboardEvent (const KeyboardEvent& event);
    template <typename Handler> void readKeyboardEvents (Handler&& handler);
    void processStep (int stepIndex, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& work,
                      const juce::MidiBuffer& midi, bool barJumpDue);
    void handleMidiMessage (const juce::MidiMessage& message);
    void updateDelayTimeTarget();
    void processSendEffect (bool isOn, float returnGain, std::atomic<bool>& cleared, juce::AudioBuffer<float>& buffer,
                            bool isReverb);
    void switchEffect (bool isReverb, bool shouldBeOn);
    void setEffectLevel (bool isReverb, float parameterValue);

    // Session state
    bool isAudioThread() const;
    void applyHostState (const void* data, int sizeInBytes);
    void parkHostState (const void* data, int sizeInBytes);
    juce::ValueTree makeIncomingTree (const juce::XmlElement& xml, int mode, const juce::String& locationBase,
                                      const juce::String& name) const;
    void loadParameterValuesFromXml (const juce::XmlElement& xml);
    void setPreservedState (const juce::MemoryBlock& bytes, int version);
    void callPatchLoadingListeners (void (PatchLoadingListener::*callback)());
    bool isContentLibraryReady() const;
    int updateTransportTapeLengthMode();
    void handTreeValuesToTracks (bool undoable);

    // Cassettes: each track's sample name in a written cassette, empty for a track not stored
    using StoredSampleNames = std::array<juce::String, 4>;
    std::optional<StoredSampleNames> writeCassette (const juce::File& cassette);
    void adoptSavedCassette (const juce::File& cassette, const juce::String& legalName, const StoredSampleNames& stored);

    // Clip edits
    ClipState getTrackClipState (const TapeTrack& track) const;

    // Recording
    void updateAnyTrackArmed();
    void commitRecordedTakes();
    void commitRecordedTakesWhenDue();

    // What the editor shows
    void callUIListeners (void (UIListener::*callback)());

    // MIDI learn
    void setupMidiLearnCommandTargets();
    void handleLocatorSetMidiValue (size_t index, float value);
    juce::RangedAudioParameter* getParameterForID (const juce::String& parameterID) const;

    //==============================================================================================
    // Members in construction order; destruction runs the other way (see the destructor for the
    // threads that must stop before shared objects go).

    // The on-screen keyboard's hand-over: the message thread writes, the audio thread reads. When
    // the FIFO is full the writer sets the flag instead, which the reader turns into all notes
    // off, so no note can hang because its release was lost.
    std::array<KeyboardEvent, 512> keyboardEvents {};
    juce::AbstractFifo keyboardFifo { 512 };
    std::atomic<bool> keyboardAllNotesOff { false };

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameterState { *this, &undoManager };
    std::unordered_set<juce::String> nonPatchParameterIDs;

    // The audio thread's copy of the routing parameters: written by parameter callbacks on any
    // thread, read by the audio loop; each entry is one packed atomic value.
    std::array<std::atomic<juce::uint64>, numLogicalOutputs> outputAssignments {};

    FixedBlockAdapter blockAdapter;
    juce::AudioBuffer<float> trackIOBuffer { 4, FixedBlockAdapter::blockSize };
    juce::AudioBuffer<float> mainMixBuffer { 2, FixedBlockAdapter::blockSize };
    std::array<juce::AudioBuffer<float>, 4> trackBuffers;
    juce::AudioBuffer<float> reverbBuffer { 2, FixedBlockAdapter::blockSize };
    juce::AudioBuffer<float> delayBuffer { 2, FixedBlockAdapter::blockSize };

    juce::File lastSampleFolder, lastCassetteFolder, lastArtworkFolder;

    TapeTransport transport;
    std::array<std::unique_ptr<TapeTrack>, 4> tracks;
    std::array<ClipData, 4> clipData;

    /** A learnable action that is not a parameter: its name and what a controller value does. */
    struct MidiLearnCommandTarget
    {
        juce::String name;
        std::function<void (float)> action;   // audio thread
    };

    // Written once in the constructor, read-only afterwards (the audio thread looks targets up).
    std::map<juce::String, MidiLearnCommandTarget> midiLearnCommandTargets;
    std::array<bool, 3> locatorSetLatch {};   // audio thread only
    // A controller's press of a Set key reaches the message thread through a flag that this often
    // polled: the undo step and the gesture belong there, and the audio thread posts nothing.
    static constexpr int locatorSetPollMs = 20;
    RequestFlags locatorSetRequests { [this] (int index) { setLocatorFromTapePosition ((size_t) index); }, locatorSetPollMs };
    MidiMappingStore midiMappingStore { &undoManager, [this] (const juce::String& name) { beginUndoableEdit (name); } };
    MidiLearnEngine midiLearnEngine { *this, midiMappingStore };

    // What a user's clip edits still wait for, per track: a sample load that has not arrived, a
    // recording pass whose take is not installed, a take not yet committed.
    struct PendingSampleLoad
    {
        ClipState before;
        SampleLocation location;
        bool fitTapeLength = false;
        std::optional<juce::String> displayNameOverride;

        /** The clip with this load's location and name in it. */
        ClipState withLoadedLocation (ClipState clip) const;
    };

    struct RecordingPass
    {
        ClipState before;
        bool pending = false;
    };

    struct RecordedTake
    {
        ClipState before, after;
        bool ready = false;
    };

    std::array<std::optional<PendingSampleLoad>, 4> pendingSampleLoads;
    std::array<RecordingPass, 4> recordingPasses;
    std::array<RecordedTake, 4> recordedTakes;
    bool recordStepDue = false;
    SampleLocation lastLoadedSampleLocation { SampleLocation::file, {}, {}, 0 };

    PlateReverb reverb;
    TapeDelayLine delay;
    OutputLimiter limiter;
    DriveStage delayDrive { 0.0f }, reverbDrive { 0.0f };   // the effects' saturation, held at 0
    LevelMeterSource mainMeter, delayMeter, reverbMeter;

    // Effect switches and return levels: written by parameter callbacks on any thread, read by the
    // audio loop. The cleared flags go false when an effect is switched off and true once the
    // audio loop has reset the faded-out effect.
    std::atomic<bool> reverbOn { true }, delayOn { true };
    std::atomic<float> reverbReturnTarget { 1.0f }, delayReturnTarget { 1.0f };
    std::atomic<bool> reverbCleared { true }, delayCleared { true };
    float reverbReturnGain = 0.0f, delayReturnGain = 0.0f;

    // The last good host tempo in beats per minute; the synced delay time divides by it.
    float tempo = 120.0f;
    // A bar line that fell into the trailing partial step of a host block, to be honoured by the
    // first step of the next block. Audio thread.
    bool barJumpCarried = false;

    SmoothedParameter reverbPredelaySmoothed { 0.283f }, reverbDecaySmoothed { 0.5f }, reverbCutoffSmoothed { 1.0f },
                      reverbTiltSmoothed { 0.0f }, reverbReturnSmoothed { 1.0f }, delayTimeSmoothed { 0.5f },
                      delayTiltSmoothed { 0.0f }, delayFeedbackSmoothed { 0.15f }, delayReturnSmoothed { 1.0f },
                      masterSmoothed { 1.0f };

    float sampleRate = 44100.0f;

    int shownView = EditorView::none;
    std::optional<int> overlayView;
    bool virtualKeyboardVisible = false;

    std::atomic<bool> stateWasSet { false };
    std::atomic<bool> prepared { false };
    std::atomic<bool> registryChanged { false };

    // The thread of the last processBlock, none after releaseResources: written by the audio
    // thread, read by setStateInformation, which must never make it wait.
    std::atomic<juce::Thread::ThreadID> audioThreadID { nullptr };

    juce::CriticalSection stateLock;
    std::optional<juce::MemoryBlock> parkedHostState;
    juce::MemoryBlock lastGivenState;   // the last state getStateInformation copied, under stateLock
    TimedCallback undoClearTimer;
    juce::CriticalSection preservedStateLock;
    juce::MemoryBlock preservedState;
    // The format version of the kept newer-format host state, 0 while none is kept: written under
    // the preserved-state lock by the host's state calls, read without a lock by the editor.
    std::atomic<int> preservedStateVersion { 0 };

    // Kept parameter objects, filled by createParameters.
    juce::RangedAudioParameter* returnToZeroParameter = nullptr;
    juce::RangedAudioParameter* fastForwardParameter = nullptr;
    juce::RangedAudioParameter* rewindParameter = nullptr;
    std::array<juce::RangedAudioParameter*, 3> goToLocatorParameters {};
    std::array<juce::RangedAudioParameter*, 4> recordEnabledParameters {};
    std::array<juce::RangedAudioParameter*, 4> autoFadeParameters {};
    std::array<std::atomic<float>*, 4> recordInputValues {}, recordInputModeValues {};
    std::atomic<float>* delaySyncValue = nullptr;
    std::atomic<float>* delayTimeValue = nullptr;
    std::atomic<float>* delayTimeSyncedValue = nullptr;

    CrateKitDownloadManager downloadManager { *this };
    std::shared_ptr<CrateKitRegistry> registry;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<GUIAssets> guiAssets;
    std::shared_ptr<RecordingTakeFileAllocator> takeFileAllocator;

    std::unordered_set<PatchLoadingListener*> patchLoadingListeners;
    std::unordered_set<UIListener*> uiListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ReelhouseAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReelhouseAudioProcessor)
};

template <typename Handler>
void ReelhouseAudioProcessor::readKeyboardEvents (Handler&& handler)
{
    if (keyboardAllNotesOff.exchange (false))
        handler (KeyboardEvent { KeyboardEvent::allNotesOff, 0, 0.0f });

    const auto scope = keyboardFifo.read (keyboardFifo.getNumReady());
    for (int i = 0; i < scope.blockSize1; ++i)
        handler (keyboardEvents[(size_t) (scope.startIndex1 + i)]);
    for (int i = 0; i < scope.blockSize2; ++i)
        handler (keyboardEvents[(size_t) (scope.startIndex2 + i)]);
}
