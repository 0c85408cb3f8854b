// The parameter table (ranges, defaults, texts, registration), the initial state tree and the kept parameters.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"
#include "ParamIDs.h"
#include "ParameterTexts.h"

using namespace ReelhouseAudioProcessorInternals;

namespace
{
    // Written into the root of every new state as stateFormatVersion.
    constexpr int stateFormatVersion = 2;

    const juce::Identifier stateType { "Reelhouse" };

    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;
    using ToText = juce::String (*) (float);
    using FromText = float (*) (const juce::String&);

    /** How a parameter is registered: in the state tree, directly on the processor (never saved),
        or in the state tree but left out of patches. */
    enum class Registration { tree, direct, nonPatch };

    // The range of a parameter: start, end and step feed its NormalisableRange, where a step of 0
    // means continuous; discrete and boolean become attributes.
    struct Kind
    {
        float start, end, step;
        bool discrete, boolean;
    };

    const Kind continuous01 { 0.0f, 1.0f, 0.0f, false, false };
    const Kind bipolar { -1.0f, 1.0f, 0.0f, false, false };
    const Kind switchKind { 0.0f, 1.0f, 1.0f, true, true };

    // A whole-number range: stepped (1, 4) allows 1, 2, 3 and 4.
    Kind stepped (float start, float end) { return { start, end, 1.0f, true, false }; }
    Kind continuous (float start, float end) { return { start, end, 0.0f, false, false }; }

    /** The text pair of a parameter; no functions means the framework's own texts. */
    struct Texts
    {
        // A null function keeps the framework's default for that direction; the two directions are
        // set independently.
        ToText toText = nullptr;
        FromText fromText = nullptr;
    };

    namespace T = ParameterTexts;
    const Texts switchTexts { T::switchText, T::switchValue };
    const Texts plainTexts { T::plainText, T::plainValue };
    const Texts percentTexts { T::percentText, T::percentValue };
    const Texts signedPercentTexts { T::signedPercentText, T::percentValue };
    const Texts levelTexts { T::levelText, T::levelValue };
    const Texts sendLevelTexts { T::sendLevelText, T::sendLevelValue };
    const Texts frequencyTexts { T::frequencyText, T::frequencyValue };
    const Texts eqGainTexts { T::eqGainText, T::eqGainValue };
    const Texts timeTexts { T::timeText, T::timeValue };

    // One row of the table; versionHint becomes the parameter ID's version, 1 unless given, 2 for
    // the recording and routing rows.
    struct ParameterDefinition
    {
        juce::String id, name;
        Kind kind;
        float defaultValue;
        Texts texts;
        Registration registration = Registration::tree;
        bool automatable = true;
        int versionHint = 1;
    };

    std::unique_ptr<Parameter> makeParameter (const ParameterDefinition& definition)
    {
        // The discrete, boolean and automatable flags go straight into the attributes.
        auto attributes = Attributes().withDiscrete (definition.kind.discrete)
                                      .withBoolean (definition.kind.boolean)
                                      .withAutomatable (definition.automatable);

        // Without a text function the framework's own text is used; the table's functions ignore
        // the maximum length argument.
        if (definition.texts.toText != nullptr)
        {
            const auto toText = definition.texts.toText;
            attributes = attributes.withStringFromValueFunction ([toText] (float value, int) { return toText (value); });
        }

        if (definition.texts.fromText != nullptr)
        {
            // Typed text such as "nan" or "inf" parses as such, and the framework's clamp keeps NaN:
            // anything not finite falls back to the default.
            const auto fromText = definition.texts.fromText;
            // For example, typing inf into the tape length field sets its default of 10.
            const auto fallback = definition.defaultValue;
            attributes = attributes.withValueFromStringFunction ([fromText, fallback] (const juce::String& text)
            {
                const auto value = fromText (text);
                return std::isfinite (value) ? value : fallback;
            });
        }

        // The range is built from the kind's start, end and step; the default is a plain value
        // inside that range.
        return std::make_unique<Parameter> (juce::ParameterID { definition.id, definition.versionHint }, definition.name,
                                            juce::NormalisableRange<float> (definition.kind.start, definition.kind.end, definition.kind.step),
                                            definition.defaultValue, attributes);
    }

    // For example, track 2 and "Pan" give "Channel 2 Pan".
    juce::String channelName (int track, const char* what) { return "Channel " + juce::String (track) + " " + what; }
}

//==================================================================================================
void ReelhouseAudioProcessor::createParameters()
{
    // Rows are collected first and registered afterwards in the same order.
    std::vector<ParameterDefinition> definitions;
    const auto add = [&definitions] (ParameterDefinition definition) { definitions.push_back (std::move (definition)); };
    // Adds a row for each track, with its ID numbered 1 to numTracks and named after that channel.
    const auto perTrack = [&add] (const juce::String& prefix, const char* what, Kind kind, float def, Texts texts)
    {
        for (int track = 1; track <= numTracks; ++track)
            add ({ ParamIDs::numbered (prefix, track), channelName (track, what), kind, def, texts });
    };

    // The tape speed has its own text pair; its value is stored from 0 to 1, with 0.5 as the
    // default.
    add ({ ParamIDs::tapeSpeed, "Tape Speed", continuous01, 0.5f, { T::tapeSpeedText, T::tapeSpeedValue } });
    add ({ ParamIDs::tapeLag, "Transport Lag", continuous01, 0.5f, percentTexts });
    add ({ ParamIDs::synchroStart, "Auto Play", switchKind, 0.0f, switchTexts });
    // The transport buttons are registered directly on the processor, so the state tree never
    // saves them.
    add ({ ParamIDs::returnToZero, "Return to Zero", switchKind, 0.0f, plainTexts, Registration::direct });
    add ({ ParamIDs::fastForward, "Fast Forward", switchKind, 0.0f, plainTexts, Registration::direct });
    add ({ ParamIDs::rewind, "Rewind", switchKind, 0.0f, plainTexts, Registration::direct });
    // Locator positions are times from 0 to 900 s.
    for (int locator = 1; locator <= numLocators; ++locator)
        add ({ ParamIDs::numbered (ParamIDs::locatorPos, locator), "Locator " + juce::String (locator) + " Position",
               continuous (0.0f, 900.0f), 0.0f, timeTexts });
    for (int locator = 1; locator <= numLocators; ++locator)
        add ({ ParamIDs::numbered (ParamIDs::locatorState, locator), "Go To Locator " + juce::String (locator),
               switchKind, 0.0f, plainTexts, Registration::direct });
    add ({ ParamIDs::reverse, "Reverse", switchKind, 0.0f, switchTexts });
    add ({ ParamIDs::wobble, "Wobble Amount", continuous01, 0.5f, percentTexts });
    add ({ ParamIDs::wow, "Wow Amount", continuous01, 0.5f, percentTexts });
    add ({ ParamIDs::flutter, "Flutter Amount", continuous01, 0.4f, percentTexts });
    add ({ ParamIDs::drift, "Drift Amount", continuous01, 0.5f, percentTexts });
    // The wow frequency ranges from 0.5 to 6 and the flutter frequency from 6 to 100, meeting at
    // 6.
    add ({ ParamIDs::wowFrequency, "Wow Frequency", continuous (0.5f, 6.0f), 3.0f, frequencyTexts });
    add ({ ParamIDs::flutterFrequency, "Flutter Frequency", continuous (6.0f, 100.0f), 30.0f, frequencyTexts });
    add ({ ParamIDs::noiseLevel, "Noise Level", continuous01, 0.2f, percentTexts });
    // The tape length range, 0.1 to 900, is the one clipLoaded clamps a fitted length to.
    add ({ ParamIDs::tapeLength, "Tape Length", continuous (0.1f, 900.0f), 10.0f, timeTexts });
    perTrack (ParamIDs::level, "Level", continuous01, 0.707945f, levelTexts);
    perTrack (ParamIDs::pan, "Pan", bipolar, 0.0f, signedPercentTexts);
    perTrack (ParamIDs::drive, "Drive", continuous01, 0.25f, percentTexts);
    perTrack (ParamIDs::highEq, "High EQ", continuous (-24.0f, 24.0f), 0.0f, eqGainTexts);
    perTrack (ParamIDs::lowEq, "Low EQ", continuous (-24.0f, 24.0f), 0.0f, eqGainTexts);
    perTrack (ParamIDs::delayAmount, "Delay Amount", continuous01, 0.0f, sendLevelTexts);
    perTrack (ParamIDs::reverbAmount, "Reverb Amount", continuous01, 0.0f, sendLevelTexts);
    perTrack (ParamIDs::mute, "Mute", switchKind, 0.0f, switchTexts);
    perTrack (ParamIDs::solo, "Solo", switchKind, 0.0f, switchTexts);

    // Record-enable is direct like the transport buttons, with ID version 2.
    for (int track = 1; track <= numTracks; ++track)
        add ({ ParamIDs::numbered (ParamIDs::recEnabled, track), channelName (track, "Enable Recording"),
               switchKind, 0.0f, plainTexts, Registration::direct, true, 2 });
    // Record source and input mode stay in the tree but out of patches, are not automatable, and
    // default to the preferences' choice for each track.
    for (int track = 1; track <= numTracks; ++track)
        add ({ ParamIDs::numbered (ParamIDs::recInput, track), channelName (track, "Source"), stepped (1.0f, 4.0f),
               (float) preferences->getDefaultInput (track), { T::inputBusText, T::inputBusValue },
               Registration::nonPatch, false, 2 });
    for (int track = 1; track <= numTracks; ++track)
        add ({ ParamIDs::numbered (ParamIDs::recInputMode, track), channelName (track, "Input Mode"), stepped (0.0f, 2.0f),
               (float) preferences->getDefaultInputMode (track), { T::inputModeText, T::inputModeValue },
               Registration::nonPatch, false, 2 });

    // Without a stored assignment every logical output goes to its own bus as a stereo pair.
    const auto defaultRouting = [this] (int output)
    {
        // A stored assignment is clamped to bus 1 to 7 and mode 0 to 3, so stored (9, 5) gives (7,
        // 3); without one, output 3 gets bus 3 and mode 1.
        if (const auto stored = preferences->getDefaultOutputAssignment (output - 1))
            return std::make_pair (juce::jmax (1, juce::jmin (numOutputBuses, stored->first)),
                                   juce::jmax (0, juce::jmin (3, stored->second)));
        return std::make_pair (output, 1);
    };
    // Destination bus and mode rows are kept out of patches, like the record inputs.
    for (int output = 1; output <= numLogicalOutputs; ++output)
        add ({ ParamIDs::numbered (ParamIDs::outputBus, output), getLogicalOutputName (output - 1) + " Destination",
               stepped (1.0f, 7.0f), (float) defaultRouting (output).first, { T::outputBusText, T::outputBusValue },
               Registration::nonPatch, false, 2 });
    for (int output = 1; output <= numLogicalOutputs; ++output)
        add ({ ParamIDs::numbered (ParamIDs::outputMode, output), getLogicalOutputName (output - 1) + " Destination Mode",
               stepped (0.0f, 3.0f), (float) defaultRouting (output).second, { T::outputModeText, T::outputModeValue },
               Registration::nonPatch, false, 2 });

    add ({ ParamIDs::delayTime, "Delay Time", continuous01, 0.5f, { T::delayTimeText, T::delayTimeValue } });
    add ({ ParamIDs::delaySync, "Delay Tempo Sync", switchKind, 1.0f, switchTexts });
    // Ten synced delay steps, 0 to 9, starting on step 4.
    add ({ ParamIDs::delayTimeSynced, "Synced Delay Time", stepped (0.0f, 9.0f), 4.0f, { T::syncedDelayText, T::syncedDelayValue } });
    add ({ ParamIDs::delayTilt, "Delay Tilt", bipolar, 0.0f, signedPercentTexts });
    add ({ ParamIDs::delayFeedback, "Delay Feedback", continuous01, 0.15f, percentTexts });
    add ({ ParamIDs::delayLevel, "Delay Level", continuous01, 0.7943282f, sendLevelTexts });
    add ({ ParamIDs::reverbPredelay, "Reverb Predelay Time", continuous01, 0.283f, { T::predelayText, T::predelayValue } });
    add ({ ParamIDs::reverbDecay, "Reverb Decay", continuous01, 0.5f, percentTexts });
    add ({ ParamIDs::reverbCutoff, "Reverb Lowpass Cutoff", continuous01, 1.0f, percentTexts });
    add ({ ParamIDs::reverbTilt, "Reverb Tilt", bipolar, 0.0f, signedPercentTexts });
    add ({ ParamIDs::reverbLevel, "Reverb Level", continuous01, 0.7943282f, sendLevelTexts });
    // Return-to-zero on key and the trimmer panel switch are saved but not automatable.
    add ({ ParamIDs::retrig, "Return To Zero On Key", switchKind, 0.0f, switchTexts, Registration::tree, false });
    add ({ ParamIDs::trimmers, "Open Trimmer Panel", switchKind, 0.0f, switchTexts, Registration::tree, false });
    add ({ ParamIDs::delayOn, "Delay On", switchKind, 1.0f, switchTexts });
    add ({ ParamIDs::reverbOn, "Reverb On", switchKind, 1.0f, switchTexts });
    add ({ ParamIDs::masterLevel, "Master Level", continuous01, 0.707945f, levelTexts });
    add ({ ParamIDs::onBar, "Return To Zero On Bar", switchKind, 0.0f, switchTexts });
    add ({ ParamIDs::bars, "Bars", stepped (0.0f, 2.0f), 2.0f, { T::barsText, T::barsValue } });
    add ({ ParamIDs::tapeType, "Tape Type", stepped (0.0f, 1.0f), 1.0f, { T::tapeTypeText, T::tapeTypeValue } });
    add ({ ParamIDs::dropouts, "Dropouts Amount", continuous01, 0.2f, percentTexts });
    // Auto-fade switches are tree parameters that hosts cannot automate; their pointers are kept
    // per track below.
    for (int track = 1; track <= numTracks; ++track)
        add ({ ParamIDs::numbered (ParamIDs::autoFader, track), channelName (track, "Auto Fade On"),
               switchKind, 0.0f, switchTexts, Registration::tree, false });

    // Each parameter is registered as soon as it is made, so its host index is its place above.
    for (const auto& definition : definitions)
    {
        if (definition.registration == Registration::direct)
        {
            // Once added, a direct parameter is owned by the processor; raw pointers are kept for
            // the buttons, the go-to-locator switches and record-enable.
            auto* parameter = makeParameter (definition).release();
            addParameter (parameter);
            // The processor listens to each direct parameter itself, since it registers tree
            // listeners only by tree ID.
            parameter->addListener (this);

            if (definition.id == ParamIDs::returnToZero)      returnToZeroParameter = parameter;
            else if (definition.id == ParamIDs::fastForward)  fastForwardParameter = parameter;
            else if (definition.id == ParamIDs::rewind)       rewindParameter = parameter;
            else if (ParamIDs::hasPrefix (definition.id, ParamIDs::locatorState))
                goToLocatorParameters[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameter;
            else if (ParamIDs::hasPrefix (definition.id, ParamIDs::recEnabled))
                recordEnabledParameters[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameter;
            continue;
        }

        // Non-patch IDs are the ones writeCassette strips from a saved patch and newCassette
        // leaves alone.
        if (definition.registration == Registration::nonPatch)
            nonPatchParameterIDs.insert (definition.id);

        // Tree parameters are made, handed to the tree and listened to by ID.
        auto* parameter = parameterState.createAndAddParameter (makeParameter (definition));
        parameterState.addParameterListener (definition.id, this);

        // Auto-fade keeps the parameter itself; the record inputs and delay settings keep pointers
        // to the tree's atomic raw values.
        if (ParamIDs::hasPrefix (definition.id, ParamIDs::autoFader))
            autoFadeParameters[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameter;
        else if (ParamIDs::hasPrefix (definition.id, ParamIDs::recInput))
            recordInputValues[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameterState.getRawParameterValue (definition.id);
        else if (ParamIDs::hasPrefix (definition.id, ParamIDs::recInputMode))
            recordInputModeValues[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameterState.getRawParameterValue (definition.id);
        else if (definition.id == ParamIDs::delaySync)
            delaySyncValue = parameterState.getRawParameterValue (definition.id);
        else if (definition.id == ParamIDs::delayTime)
            delayTimeValue = parameterState.getRawParameterValue (definition.id);
        else if (definition.id == ParamIDs::delayTimeSynced)
            delayTimeSyncedValue = parameterState.getRawParameterValue (definition.id);
    }

    // The initial session: no patch, a linear tape, four empty clips and the first tape artwork.
    juce::ValueTree root (stateType);
    // The root's name and location properties start empty with location type 0, as newCassette
    // sets them again.
    root.setProperty ("Name", juce::String(), nullptr);
    root.setProperty ("PatchLocationType", 0, nullptr);
    root.setProperty ("PatchLocationBase", juce::String(), nullptr);
    root.setProperty ("PatchLocationPath", juce::String(), nullptr);
    root.setProperty ("stateFormatVersion", stateFormatVersion, nullptr);
    root.setProperty ("tapeLengthMode", 1, nullptr);
    // The new root replaces the tree's state before the tracks and artwork are added to it.
    parameterState.state = root;

    // Builds the four track nodes and hands every clip binder this root.
    createTracksTree();

    juce::ValueTree artwork ("Artwork");
    // The artwork starts at the same preset location that newCassette restores.
    artwork.setProperty ("location", "preset://1", nullptr);
    parameterState.state.appendChild (artwork, nullptr);

    updateOutputAssignment();
    // The processor listens to the tree only once the tree is complete.
    parameterState.state.addListener (this);
    // Building the state leaves no undo history behind.
    undoManager.clearUndoHistory();
}

void ReelhouseAudioProcessor::createTracksTree()
{
    juce::ValueTree tracksNode ("Tracks");

    // Track nodes carry the numbers 1 to numTracks, each with one Sample child.
    for (int index = 0; index < numTracks; ++index)
    {
        juce::ValueTree sample ("Sample");
        sample.setProperty ("location", juce::String(), nullptr);
        // An empty clip: no location, with range, offset and fades at 0, curves at 0.5, not
        // reversed and pitch 1.
        for (auto* name : { "start", "end", "offset", "fadeIn", "fadeOut" })
            sample.setProperty (name, 0.0, nullptr);
        sample.setProperty ("fadeInCurve", 0.5, nullptr);
        sample.setProperty ("fadeOutCurve", 0.5, nullptr);
        sample.setProperty ("reversed", false, nullptr);
        sample.setProperty ("pitch", 1.0, nullptr);

        juce::ValueTree track ("Track");
        track.setProperty ("number", index + 1, nullptr);
        track.appendChild (sample, nullptr);
        // Inserted at its index, so the children stay in track order.
        tracksNode.addChild (track, index, nullptr);
    }

    parameterState.state.appendChild (tracksNode, nullptr);

    // Each binder is given the root that now holds the tracks.
    for (auto& binder : clipData)
        binder.setTree (parameterState.state);
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getGoToLocatorParameter (int index) const
{
    // Locators here are indexed from 0, unlike tracks: index 3 or -1 gives null.
    return juce::isPositiveAndBelow (index, numLocators) ? goToLocatorParameters[(size_t) index] : nullptr;
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getRecordEnabledParameter (int track) const
{
    // Tracks run from 1 to numTracks; anything else gives null.
    return track >= 1 && track <= numTracks ? recordEnabledParameters[(size_t) track - 1] : nullptr;
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getAutoFadeParameter (int track) const
{
    return track >= 1 && track <= numTracks ? autoFadeParameters[(size_t) track - 1] : nullptr;
}

//==================================================================================================
float ReelhouseAudioProcessor::getParameterValue (const juce::String& parameterID, float fallback) const
{
    // Unknown IDs, directly registered parameters among them, return the fallback.
    if (const auto* value = parameterState.getRawParameterValue (parameterID))
        return value->load();
    return fallback;
}
