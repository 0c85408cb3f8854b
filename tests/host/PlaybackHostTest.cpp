#include "HostedEditorWindow.h"
#include "PluginHost.h"
#include "support/ParameterTable.h"
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>
#include <optional>

// The built VST3 driven as a DAW drives it: MIDI in, audio out on its seven buses, and its state
// saved from one instance and restored into another.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double toneHz = 441.0;
    constexpr juce::uint32 settleMs = 2000;
    constexpr juce::uint32 waitTimeoutMs = 180000;
    const juce::String firstStartPatchName { "Humvale" };

    enum Bus { mainOut = 0, track1Out = 1, numBuses = 7 };
    using BusLevels = std::array<float, numBuses>;

    juce::File writeTone (const juce::File& folder, double hz = toneHz)
    {
        const auto file = folder.getChildFile ("Tone" + juce::String (juce::roundToInt (hz)) + ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 24, {}, 0));
        juce::AudioBuffer<float> tone (1, 44100 * 4);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        return file;
    }

    // A session as a host would store it: looped 4 s clips of tones on the first tracks (track 1
    // the first tone; an empty file leaves its track empty) and a clean tape (no wobble, noise,
    // dropouts or effects), so what comes out can be measured.
    juce::MemoryBlock cleanSession (std::initializer_list<juce::File> tones)
    {
        juce::String params;
        for (auto* id : { "wobble", "wow", "flutter", "drift", "noise_level", "dropouts", "delay_on", "reverb_on", "tape_lag" })
            params << "<PARAM id=\"" << id << "\" value=\"0\"/>";
        params << "<PARAM id=\"tape_length\" value=\"4\"/><PARAM id=\"tape_type\" value=\"0\"/>";

        // The other tracks are stated empty: whatever the instance held before goes.
        juce::String tracks;
        auto tone = tones.begin();
        for (int track = 1; track <= 4; ++track)
        {
            tracks << "<Track number=\"" << track << "\">";
            if (tone != tones.end() && *tone != juce::File())
                tracks << "<Sample location=\"file:/" << tone->getFullPathName()
                       << "\" start=\"0\" end=\"4\" offset=\"0\" sourceLoopStart=\"0\" sourceLoopEnd=\"4\" pitch=\"1\"/>";
            else
                tracks << "<Sample location=\"\"/>";

            if (tone != tones.end())
                ++tone;
            tracks << "</Track>";
        }

        const auto xml = juce::parseXML ("<Reelhouse stateFormatVersion=\"2\" tapeLengthMode=\"0\" Name=\"Tone\">" + params
                                         + "<Tracks>" + tracks + "</Tracks></Reelhouse>");
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return PluginHost::wrapComponentState (block);
    }

    class PlaybackHostTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("spoolwick-playback", {});
            folder.createDirectory();
            plugin = create();
            ASSERT_NE (plugin, nullptr);
        }

        void TearDown() override
        {
            plugin.reset();
            folder.deleteRecursively();
        }

        static std::unique_ptr<juce::AudioPluginInstance> create (bool prepared = true)
        {
            juce::String error;
            auto instance = PluginHost::createInstance (sampleRate, blockSize, error);
            if (instance != nullptr && prepared)
                instance->prepareToPlay (sampleRate, blockSize);
            return instance;
        }

        // A new instance that gets the state first and is prepared to play after, as a host
        // reopening a project does. (An instance prepared first loads its default patch on the
        // plug-in's own message thread and reports each parameter to the host from there; the
        // host's VST3 hosting queues such reports and may hand them back after a state that
        // arrives while the patch is still loading: see waitUntilStartedUp.)
        static std::unique_ptr<juce::AudioPluginInstance> createWithState (const juce::MemoryBlock& state)
        {
            auto instance = create (false);
            if (instance != nullptr)
                instance->setStateInformation (state.getData(), (int) state.getSize());
            return instance;
        }

        // Renders blocks with the host's message loop running, as a DAW's would; with inputTone set,
        // the first input bus (when enabled) carries a 441 Hz tone, one phase across calls.
        static juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, int numBlocks, juce::MidiBuffer midi = {},
                                                bool inputTone = false)
        {
            static juce::int64 inputPhase = 0;
            const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
            juce::AudioBuffer<float> all (channels, numBlocks * blockSize);
            for (int block = 0; block < numBlocks; ++block)
            {
                juce::AudioBuffer<float> buffer (channels, blockSize);
                buffer.clear();
                if (inputTone && instance.getBus (true, 0) != nullptr && instance.getBus (true, 0)->isEnabled())
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto sample = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * (double) (inputPhase + i) / sampleRate);
                        for (int channel = 0; channel < 2; ++channel)
                            buffer.setSample (instance.getChannelIndexInProcessBlockBuffer (true, 0, channel), i, sample);
                    }
                    inputPhase += blockSize;
                }
                instance.processBlock (buffer, midi);
                midi.clear();
                for (int channel = 0; channel < channels; ++channel)
                    all.copyFrom (channel, block * blockSize, buffer, channel, 0, blockSize);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
            return all;
        }

        static float busLevel (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& audio, int bus, int from = 0)
        {
            const auto first = instance.getChannelIndexInProcessBlockBuffer (false, bus, 0);
            return juce::jmax (audio.getRMSLevel (first, from, audio.getNumSamples() - from),
                               audio.getRMSLevel (first + 1, from, audio.getNumSamples() - from));
        }

        // The tone's frequency on the main bus, from the rising zero crossings of its left channel.
        static double measureFrequency (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& audio, int from)
        {
            const auto* left = audio.getReadPointer (instance.getChannelIndexInProcessBlockBuffer (false, mainOut, 0));
            int firstCrossing = -1, lastCrossing = -1, crossings = 0;
            for (int i = from + 1; i < audio.getNumSamples(); ++i)
                if (left[i - 1] < 0.0f && left[i] >= 0.0f)
                {
                    if (firstCrossing < 0) firstCrossing = i;
                    lastCrossing = i;
                    ++crossings;
                }
            return crossings > 1 ? (crossings - 1) * sampleRate / (lastCrossing - firstCrossing) : 0.0;
        }

        // Loads a session whose tracks 1 to tonedTracks hold tones into a fresh instance that plays,
        // once that instance has started; waits until each toned track sounds on its own bus, and
        // checks that the plug-in runs with the session.
        static void loadSession (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state, int tonedTracks)
        {
            EXPECT_TRUE (waitUntilStartedUp (instance)) << "the first-start patch did not come in; " << describeSession (instance);
            instance.setStateInformation (state.getData(), (int) state.getSize());
            settle (instance);
            std::vector<int> tracks;
            for (int track = 1; track <= tonedTracks; ++track)
                tracks.push_back (track);
            EXPECT_TRUE (waitUntilTracksSound (instance, tracks)) << "the session's samples did not load; " << describeSession (instance);
            expectInForce (instance, state);
        }

        // Waits until a fresh instance that plays has its first-start patch in force, which the
        // plug-in loads on its own message thread once its first pack scan has ended. A state must
        // not reach it while that patch loads: JUCE's VST3 hosting keeps each parameter change
        // that the plug-in reports from a thread other than the host's message thread, and hands
        // it to the plug-in's controller later, from the host's message loop. What it kept it hands
        // over at the start of its setStateInformation, but a change reported after that and
        // before the plug-in takes the state reaches the plug-in after the state, and the patch's
        // noise, tape length and wobble replace the session's (the host itself then reads the
        // session's values). So, as the program-list test does, a session goes into a playing
        // instance only once it has started; a host reopening a project sets the state before it
        // starts the audio (createWithState). False when the patch did not come in in time.
        static bool waitUntilStartedUp (juce::AudioPluginInstance& instance)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + waitTimeoutMs;
            for (;;)
            {
                if (const auto saved = PluginHost::getComponentState (instance))
                    if (saved->getStringAttribute ("Name") == firstStartPatchName)
                        return true;

                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;
                render (instance, 5);
            }
        }

        // What the session states (its name, every parameter value and each track's source) is
        // what the plug-in runs with, as it saves it for the host.
        static void expectInForce (juce::AudioPluginInstance& instance, const juce::MemoryBlock& session)
        {
            const auto stated = PluginHost::unwrapComponentState (session);
            const auto saved = PluginHost::getComponentState (instance);
            ASSERT_NE (stated, nullptr);
            ASSERT_NE (saved, nullptr) << "the instance saved no state";

            juce::StringArray differences;
            if (saved->getStringAttribute ("Name") != stated->getStringAttribute ("Name"))
                differences.add ("the name");

            for (auto* parameter : stated->getChildWithTagNameIterator ("PARAM"))
            {
                const auto id = parameter->getStringAttribute ("id");
                const auto value = parameter->getDoubleAttribute ("value");
                const auto* kept = saved->getChildByAttribute ("id", id);
                if (kept == nullptr || std::abs (kept->getDoubleAttribute ("value") - value) > 1.0e-4 * juce::jmax (1.0, std::abs (value)))
                    differences.add (id);
            }

            for (int track = 1; track <= 4; ++track)
                if (sampleLocation (*saved, track) != sampleLocation (*stated, track))
                    differences.add ("the source of track " + juce::String (track));

            EXPECT_TRUE (differences.isEmpty()) << "the plug-in does not run with the session it was given: "
                                                << differences.joinIntoString (", ") << " differ; " << describeSession (instance);
        }

        // What the plug-in runs with, for a failure to say: the session's name, its noise level and
        // tape length beside what the host reads for them (they differ when the host handed the
        // plug-in a change after a state), the tape's mode, each track's sample and clip, and, when
        // given, what each bus was heard to carry.
        static std::string describeSession (juce::AudioPluginInstance& instance, std::optional<BusLevels> heard = {})
        {
            const auto saved = PluginHost::getComponentState (instance);
            if (saved == nullptr)
                return "the instance saved no state";

            juce::String text;
            text << "in force: \"" << saved->getStringAttribute ("Name") << "\"";
            for (auto* id : { "noise_level", "tape_length" })
            {
                const auto* kept = saved->getChildByAttribute ("id", id);
                text << ", " << id << " " << (kept != nullptr ? juce::String (kept->getDoubleAttribute ("value"), 4) : juce::String ("missing"));
                if (auto* hosted = instance.getParameters()[parameterIndex (id)])
                    text << " (the host reads " << hosted->getText (hosted->getValue(), 32) << ")";
            }
            text << ", a " << (saved->getIntAttribute ("tapeLengthMode") == 1 ? "linear" : "looped") << " tape";

            for (int track = 1; track <= 4; ++track)
            {
                text << "; track " << track << ": ";
                const auto* sample = findSample (*saved, track);
                const auto location = sampleLocation (*saved, track);
                if (sample == nullptr || location.isEmpty())
                    text << "empty";
                else
                    text << location.fromLastOccurrenceOf ("/", false, false) << " from " << sample->getDoubleAttribute ("start")
                         << " to " << sample->getDoubleAttribute ("end") << " s";
            }

            if (heard.has_value())
            {
                text << "; heard: main " << (*heard)[mainOut];
                for (int bus = 1; bus < numBuses; ++bus)
                    text << ", bus " << bus << " " << (*heard)[(size_t) bus];
            }

            return text.toStdString();
        }

        // Plays the tape until the tracks sound, each on its own bus: a host's state is in force and
        // its samples loaded only after the plug-in's first pack scan, on its own threads, which a
        // busy machine makes slow. Then lets the stopped tape's sound die away, so the instance is as quiet as one
        // that was never played. False when a track stayed silent until the time-out.
        static bool waitUntilTracksSound (juce::AudioPluginInstance& instance, const std::vector<int>& tracks)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + waitTimeoutMs;
            for (;;)
            {
                const auto levels = play (instance);
                bool allSound = true;
                for (auto track : tracks)
                    allSound = allSound && levels[(size_t) track] > 0.01f;

                if (allSound)
                    break;
                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;
            }

            while (busLevel (instance, render (instance, 20), mainOut) > stillLevel)
                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;
            return true;
        }

        // Lets a state apply (after the plug-in's first pack scan) and the samples load on the
        // loader threads; measured in time rather than blocks, so a slow machine gets as long.
        static void settle (juce::AudioPluginInstance& instance)
        {
            const auto until = juce::Time::getMillisecondCounter() + settleMs;
            do
                render (instance, 20);
            while (juce::Time::getMillisecondCounter() < until);
        }

        static juce::MidiBuffer note (int number, bool on)
        {
            juce::MidiBuffer midi;
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, number, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, number), 0);
            return midi;
        }

        // What the instance plays from the start of its tape while a key is held: each bus's level.
        static BusLevels play (juce::AudioPluginInstance& instance)
        {
            render (instance, 1, note (37, true));   // return to zero
            render (instance, 1, note (37, false));
            const auto held = render (instance, 300, note (60, true));
            render (instance, 1, note (60, false));
            return busLevels (instance, held, 100 * blockSize);
        }

        static BusLevels busLevels (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& audio, int from)
        {
            BusLevels levels {};
            for (int bus = 0; bus < numBuses; ++bus)
                levels[(size_t) bus] = busLevel (instance, audio, bus, from);
            return levels;
        }

        static bool soundsAlike (const BusLevels& a, const BusLevels& b)
        {
            for (size_t bus = 0; bus < a.size(); ++bus)
                if (std::abs (a[bus] - b[bus]) > soundTolerance * juce::jmax (a[bus], b[bus]) + silenceLevel)
                    return false;
            return true;
        }

        // The restored instance loads its samples (after its pack scan) on its own threads: it is
        // played until it sounds like the reference, for as long as a slow machine needs.
        static void expectSoundsLike (juce::AudioPluginInstance& instance, const BusLevels& reference)
        {
            auto levels = play (instance);
            const auto deadline = juce::Time::getMillisecondCounter() + waitTimeoutMs;
            while (! soundsAlike (levels, reference) && juce::Time::getMillisecondCounter() < deadline)
                levels = play (instance);

            for (size_t bus = 0; bus < reference.size(); ++bus)
                EXPECT_NEAR (levels[bus], reference[bus], soundTolerance * reference[bus] + silenceLevel) << "bus " << bus;
        }

        // The plug-in's own parameters as the host reads them.
        static std::vector<float> parameterValues (juce::AudioPluginInstance& instance)
        {
            std::vector<float> values;
            for (size_t i = 0; i < ParameterTable::expected().size(); ++i)
                values.push_back (instance.getParameters()[(int) i]->getValue());
            return values;
        }

        // A session as a user leaves it: samples on two tracks, every parameter at a random value,
        // saved by the host. The momentary transport and record switches, which no session keeps,
        // stay at rest; stepped parameters get one of their steps, so that what the host sets is
        // exactly what the plug-in keeps. The values are drawn again until the tones sound above
        // the tape's noise: a session that silences them would make its sound prove little.
        struct SavedSession
        {
            std::vector<float> values;
            BusLevels sound {};
            juce::MemoryBlock state;
        };

        SavedSession saveRandomSession()
        {
            loadSession (*plugin, cleanSession ({ writeTone (folder), writeTone (folder, 662.0) }), 2);

            // Most draws leave the tones too quiet to tell from the tape's noise. The search starts
            // at the first draw found that sounds, so the test stays quick, and goes on from there
            // should the sound ever change.
            constexpr juce::int64 firstAudibleDraw = 41;
            SavedSession saved;
            const auto rows = ParameterTable::expected();
            for (auto seed = firstAudibleDraw; seed < firstAudibleDraw + 50 && ! isAudible (saved.sound); ++seed)
            {
                juce::Random random (seed);
                for (size_t i = 0; i < rows.size(); ++i)
                {
                    const auto& row = rows[i];
                    if (row.registration == ParameterTable::Class::direct)
                        continue;

                    const auto steps = row.step > 0.0f ? juce::roundToInt ((row.end - row.start) / row.step) : 0;
                    plugin->getParameters()[(int) i]->setValueNotifyingHost (steps > 0 ? (float) random.nextInt (steps + 1) / (float) steps
                                                                                        : random.nextFloat());
                }

                saved.sound = play (*plugin);
            }

            saved.values = parameterValues (*plugin);
            plugin->getStateInformation (saved.state);
            return saved;
        }

        // Clicks a transport key of the editor's face in the host's window, as a user would: the face
        // lies under the 29-pixel menu bar and each key is 33 x 34 pixels, the click 8 pixels in
        // from its top left corner. Input bus 1 carries the tone throughout when inputTone is set.
        // The plug-in reads the pointer on the host's message loop, which render keeps running, and
        // a busy machine may get to it much later than to the audio; the key's own look tells when
        // the plug-in has seen the press, and then the release. Fails, saying which of the two the
        // plug-in did not see, when it did not within the time-out.
        [[nodiscard]] static testing::AssertionResult clickFaceKey (juce::AudioPluginInstance& instance, HostedEditorWindow& window,
                                                                   FakePointer& pointer, juce::Point<int> keyTopLeft, bool inputTone = false)
        {
            pointer.moveTo (window.getScreenPosition() + juce::Point<int> (keyTopLeft.x + 8, 29 + keyTopLeft.y + 8));
            render (instance, 10, {}, inputTone);

            const auto released = symbolPixels (window, pointer, keyTopLeft);
            pointer.setButton (true);
            const auto pressed = renderUntil (instance, [&] { return symbolPixels (window, pointer, keyTopLeft) != released; }, inputTone);
            pointer.setButton (false);

            if (! pressed)
                return testing::AssertionFailure() << "the key did not go down under the press";

            if (! renderUntil (instance, [&] { return symbolPixels (window, pointer, keyTopLeft) == released; }, inputTone))
                return testing::AssertionFailure() << "the key did not come back up after the release";

            return testing::AssertionSuccess();
        }

        // A key's engraved symbol as the screen shows it. It sinks while the key is held and
        // changes with nothing else (the lamp above it lights on its own).
        static std::vector<unsigned long> symbolPixels (HostedEditorWindow& window, FakePointer& pointer, juce::Point<int> keyTopLeft)
        {
            return screenPixels (window, pointer, keyTopLeft, { 12, 11, 10, 10 });
        }

        // The lamp slit at the top of a key as the screen shows it.
        static std::vector<unsigned long> lampPixels (HostedEditorWindow& window, FakePointer& pointer, juce::Point<int> keyTopLeft)
        {
            return screenPixels (window, pointer, keyTopLeft, { 11, 4, 11, 4 });
        }

        static std::vector<unsigned long> screenPixels (HostedEditorWindow& window, FakePointer& pointer, juce::Point<int> keyTopLeft,
                                                        juce::Rectangle<int> area)
        {
            const auto key = window.getScreenPosition() + juce::Point<int> (keyTopLeft.x, 29 + keyTopLeft.y);
            std::vector<unsigned long> pixels;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    pixels.push_back (pointer.colourAt (key + juce::Point<int> (x, y)));
            return pixels;
        }

        // Renders short runs of blocks (input bus 1 carrying the tone when inputTone is set) until
        // the condition holds; false when it did not within the time-out, which is generous because
        // a sanitizer build on a busy machine runs many times slower than a release build.
        template <typename Condition>
        static bool renderUntil (juce::AudioPluginInstance& instance, Condition&& condition, bool inputTone = false)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + waitTimeoutMs;
            while (! condition())
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;
                render (instance, 5, {}, inputTone);
            }
            return true;
        }

        // Where the clip of a track comes from, in the state the instance saves for its host.
        static juce::String sampleLocation (juce::AudioPluginInstance& instance, int track)
        {
            if (const auto state = PluginHost::getComponentState (instance))
                return sampleLocation (*state, track);
            return {};
        }

        static juce::String sampleLocation (const juce::XmlElement& state, int track)
        {
            if (const auto* sample = findSample (state, track))
                return sample->getStringAttribute ("location");
            return {};
        }

        // A track's clip in a session's state; null when the state has none for it.
        static const juce::XmlElement* findSample (const juce::XmlElement& state, int track)
        {
            if (auto* tracks = state.getChildByName ("Tracks"))
                for (auto* node : tracks->getChildWithTagNameIterator ("Track"))
                    if (node->getIntAttribute ("number") == track)
                        return node->getChildByName ("Sample");
            return nullptr;
        }

        // Waits until the face has been drawn where a key lies (the window maps and paints on the
        // host's message loop, which render keeps running).
        static bool waitForFace (juce::AudioPluginInstance& instance, HostedEditorWindow& window, FakePointer& pointer,
                                 juce::Point<int> keyTopLeft)
        {
            const auto key = window.getScreenPosition() + juce::Point<int> (keyTopLeft.x + 8, 29 + keyTopLeft.y + 8);
            const auto deadline = juce::Time::getMillisecondCounter() + waitTimeoutMs;
            while (pointer.colourAt (key) == 0 && juce::Time::getMillisecondCounter() < deadline)
                render (instance, 20);
            render (instance, 20);
            return pointer.colourAt (key) != 0;
        }

        static int parameterIndex (const juce::String& id)
        {
            const auto rows = ParameterTable::expected();
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].id == id)
                    return (int) i;
            return -1;
        }

        static constexpr juce::Point<int> playKey { 666, 417 }, stopKey { 631, 417 }, recordKey { 806, 417 };

        static bool isAudible (const BusLevels& levels)
        {
            return *std::max_element (levels.begin(), levels.end()) > audibleLevel;
        }

        static void expectValues (juce::AudioPluginInstance& instance, const std::vector<float>& expected)
        {
            const auto rows = ParameterTable::expected();
            const auto values = parameterValues (instance);
            for (size_t i = 0; i < rows.size(); ++i)
                EXPECT_NEAR (values[i], expected[i], 1.0e-6f) << rows[i].id;
        }

        static constexpr float soundTolerance = 0.1f;
        static constexpr float audibleLevel = 0.05f;
        static constexpr float silenceLevel = 1.0e-4f;
        static constexpr float stillLevel = 1.0e-6f;

        juce::File folder;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
}

TEST_F (PlaybackHostTest, AFreshInstanceMakesSoundWhenAKeyIsHeld)
{
    // The pack registry scans and the default patch decodes its samples on the plug-in's threads;
    // a slow machine takes longer, so wait for the sound rather than for a fixed time.
    render (*plugin, 1, note (60, true));
    const auto deadline = juce::Time::getMillisecondCounter() + waitTimeoutMs;
    while (busLevel (*plugin, render (*plugin, 20), mainOut) < 0.01f && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    const auto held = render (*plugin, 800);
    EXPECT_GT (busLevel (*plugin, held, mainOut, 100 * blockSize), 0.01f);

    // Kept as a build artefact, so a person can listen to what a fresh instance plays.
    const auto first = plugin->getChannelIndexInProcessBlockBuffer (false, mainOut, 0);
    juce::AudioBuffer<float> stereo (2, held.getNumSamples());
    stereo.copyFrom (0, 0, held, first, 0, held.getNumSamples());
    stereo.copyFrom (1, 0, held, first + 1, 0, held.getNumSamples());
    const auto file = juce::File (SPOOLWICK_SNAPSHOT_FOLDER).getChildFile ("fresh-instance.wav");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    if (std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 24, {}, 0) })
        writer->writeFromAudioSampleBuffer (stereo, 0, stereo.getNumSamples());
    EXPECT_LE (stereo.getMagnitude (0, stereo.getNumSamples()), 1.0f);
}

TEST_F (PlaybackHostTest, NotesPlayTheTapeAtPitch)
{
    loadSession (*plugin, cleanSession ({ writeTone (folder) }), 1);

    const auto atPitch = render (*plugin, 200, note (60, true));
    EXPECT_NEAR (measureFrequency (*plugin, atPitch, 100 * blockSize), toneHz, 3.0);
    render (*plugin, 1, note (60, false));

    const auto octaveUp = render (*plugin, 200, note (72, true));
    EXPECT_NEAR (measureFrequency (*plugin, octaveUp, 100 * blockSize), 2.0 * toneHz, 6.0);
}

TEST_F (PlaybackHostTest, TransportKeysStartAndStopTheTapeAndRoutingReachesTheBuses)
{
    loadSession (*plugin, cleanSession ({ writeTone (folder) }), 1);
    EXPECT_LT (busLevel (*plugin, render (*plugin, 20), mainOut), 1.0e-4f) << describeSession (*plugin);

    const auto playing = render (*plugin, 200, note (38, true));   // the play key
    const auto heard = busLevels (*plugin, playing, 100 * blockSize);
    EXPECT_GT (heard[mainOut], 0.05f) << describeSession (*plugin, heard);
    EXPECT_GT (heard[track1Out], 0.01f) << describeSession (*plugin, heard);
    for (int bus = 2; bus <= 4; ++bus)
        EXPECT_LT (heard[(size_t) bus], 1.0e-4f) << bus << "; " << describeSession (*plugin, heard);

    render (*plugin, 1, note (38, false));
    const auto stopped = render (*plugin, 300, note (36, true));   // the stop key
    EXPECT_LT (busLevel (*plugin, stopped, mainOut, 250 * blockSize), 1.0e-3f);
}

TEST_F (PlaybackHostTest, ASavedSessionRestoresIntoAnotherInstanceAndSoundsTheSame)
{
    loadSession (*plugin, cleanSession ({ writeTone (folder) }), 1);
    auto* level = plugin->getParameters()[21];   // track 1 level
    level->setValueNotifyingHost (0.6f);
    render (*plugin, 20);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto second = createWithState (saved);
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (sampleRate, blockSize);
    settle (*second);
    ASSERT_TRUE (waitUntilTracksSound (*second, { 1 })) << "the restored session's sample did not load";
    EXPECT_NEAR (second->getParameters()[21]->getValue(), 0.6f, 1.0e-4f);

    // From a fresh start on both, the same key gives the same sound.
    for (auto* instance : { plugin.get(), second.get() })
        render (*instance, 1, note (37, true));   // return to zero
    const auto first = render (*plugin, 100, note (60, true));
    const auto other = render (*second, 100, note (60, true));
    const auto firstLevel = busLevel (*plugin, first, mainOut, 50 * blockSize);
    EXPECT_GT (firstLevel, 0.01f);
    EXPECT_NEAR (busLevel (*second, other, mainOut, 50 * blockSize), firstLevel, firstLevel * 0.02f);
}

TEST_F (PlaybackHostTest, ARestoredSessionIsInForceAsSoonAsTheHostHandsItOver)
{
    const auto saved = saveRandomSession();
    ASSERT_TRUE (isAudible (saved.sound));

    // The content library is ready, as the first instance keeps it. The host's thread is not the
    // plug-in's message thread, which runs on a thread of its own.
    auto restored = createWithState (saved.state);
    ASSERT_NE (restored, nullptr);
    expectValues (*restored, saved.values);
    EXPECT_EQ (PluginHost::getProgramNames (*restored), juce::StringArray { "Tone" });

    restored->prepareToPlay (sampleRate, blockSize);
    expectSoundsLike (*restored, saved.sound);
}

TEST_F (PlaybackHostTest, AnEarlySessionShowsItsParametersAtOnceAndSoundsTheSameOnceTheLibraryIsReady)
{
    const auto saved = saveRandomSession();
    ASSERT_TRUE (isAudible (saved.sound));

    // With the last instance gone, the next one starts its own pack scan and gets the state
    // before its content library is ready.
    plugin.reset();
    plugin = createWithState (saved.state);
    ASSERT_NE (plugin, nullptr);
    expectValues (*plugin, saved.values);

    plugin->prepareToPlay (sampleRate, blockSize);
    expectSoundsLike (*plugin, saved.sound);
}

TEST_F (PlaybackHostTest, ThePlayKeyOnTheFaceRunsTheTape)
{
    FakePointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "the test needs an X display with XTEST: run it under xvfb-run";

    loadSession (*plugin, cleanSession ({ writeTone (folder) }), 1);
    EXPECT_LT (busLevel (*plugin, render (*plugin, 20), mainOut), silenceLevel);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto window = std::make_unique<HostedEditorWindow> (std::move (editor));
    ASSERT_TRUE (waitForFace (*plugin, *window, pointer, playKey)) << "the face was not drawn";

    ASSERT_TRUE (clickFaceKey (*plugin, *window, pointer, playKey)) << "the Play key";

    // The click reaches the plug-in through the host's message loop, which render keeps running.
    const auto deadline = juce::Time::getMillisecondCounter() + waitTimeoutMs;
    while (busLevel (*plugin, render (*plugin, 20), mainOut) < audibleLevel && juce::Time::getMillisecondCounter() < deadline) {}

    const auto playing = render (*plugin, 100);
    EXPECT_GT (busLevel (*plugin, playing, mainOut), audibleLevel);
    EXPECT_GT (busLevel (*plugin, playing, track1Out), 0.01f);

    window.reset();
    render (*plugin, 10);
}

TEST_F (PlaybackHostTest, RecordAndPlayOnTheFaceRecordTheInputOntoAnArmedTrack)
{
    FakePointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "the test needs an X display with XTEST: run it under xvfb-run";

    // A project with an empty track 1 and a tone on track 2, reopened by a host that enables the
    // first input bus before it starts the audio. The session is in force once track 2 sounds (it
    // waits for the plug-in's first pack scan; coming in later, it would empty track 1 again).
    plugin.reset();
    plugin = create (false);
    ASSERT_NE (plugin, nullptr);
    auto layout = plugin->getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    const auto session = cleanSession ({ juce::File(), writeTone (folder, 662.0) });
    plugin->setStateInformation (session.getData(), (int) session.getSize());
    plugin->prepareToPlay (sampleRate, blockSize);
    ASSERT_TRUE (waitUntilTracksSound (*plugin, { 2 })) << "the session did not come into force";

    // Track 1 records from input 1 (its default source), armed as a host's automation would.
    const auto armIndex = parameterIndex ("rec_enabled_1");
    ASSERT_GE (armIndex, 0);
    plugin->getParameters()[armIndex]->setValueNotifyingHost (1.0f);
    render (*plugin, 10);
    EXPECT_LT (play (*plugin)[(size_t) track1Out], silenceLevel) << "track 1 holds nothing before the take";
    ASSERT_TRUE (sampleLocation (*plugin, 1).isEmpty());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto window = std::make_unique<HostedEditorWindow> (std::move (editor));
    ASSERT_TRUE (waitForFace (*plugin, *window, pointer, recordKey)) << "the face was not drawn";
    const auto recordLampOff = lampPixels (*window, pointer, recordKey);

    // Record, then Play, about two seconds of the tone, then Stop: one pass onto the tape. Each
    // key is seen by the plug-in before the audio goes on, as it would be in a host's real time.
    ASSERT_TRUE (clickFaceKey (*plugin, *window, pointer, recordKey, true)) << "the Record key";
    ASSERT_TRUE (clickFaceKey (*plugin, *window, pointer, playKey, true)) << "the Play key";
    render (*plugin, (int) (2.0 * sampleRate / blockSize), {}, true);
    ASSERT_TRUE (clickFaceKey (*plugin, *window, pointer, stopKey, true)) << "the Stop key";

    // The pass ends when the tape stands, and the Record key goes dark.
    ASSERT_TRUE (renderUntil (*plugin, [&] { return lampPixels (*window, pointer, recordKey) == recordLampOff; }, true))
        << "the recording pass did not end";
    ASSERT_TRUE (clickFaceKey (*plugin, *window, pointer, stopKey)) << "the Stop key";

    // The take is rendered and written on the plug-in's threads and then becomes track 1's clip,
    // which the host sees in the state it saves.
    ASSERT_TRUE (renderUntil (*plugin, [&] { return sampleLocation (*plugin, 1).isNotEmpty(); })) << "no take reached track 1";

    // With the input silent and track 2 muted, track 1 plays it back from the start of the tape,
    // at the tone's own pitch when the key is middle C.
    const auto muteIndex = parameterIndex ("mute_2");
    ASSERT_GE (muteIndex, 0);
    plugin->getParameters()[muteIndex]->setValueNotifyingHost (1.0f);
    auto levels = play (*plugin);
    const auto deadline = juce::Time::getMillisecondCounter() + waitTimeoutMs;
    while (levels[(size_t) track1Out] < 0.01f && juce::Time::getMillisecondCounter() < deadline)
        levels = play (*plugin);
    EXPECT_GT (levels[(size_t) track1Out], 0.01f);
    EXPECT_GT (levels[(size_t) mainOut], 0.01f);

    render (*plugin, 1, note (37, true));   // return to zero
    render (*plugin, 1, note (37, false));
    const auto heard = render (*plugin, 150, note (60, true));
    render (*plugin, 1, note (60, false));
    EXPECT_NEAR (measureFrequency (*plugin, heard, 50 * blockSize), toneHz, 5.0);

    window.reset();
    render (*plugin, 10);
}

// The output page routes a logical output by writing its two host-visible parameters in one gesture
// each; the host sees them as "Track 1 Destination" and "Track 1 Destination Mode". Written so, the
// track's sound leaves the plug-in on the named bus, and on no bus at all while routed to none.
TEST_F (PlaybackHostTest, TrackOneRoutedToTrackOneOutIsHeardThere)
{
    ASSERT_EQ (plugin->getBus (false, track1Out)->getName(), "Track 1 Out");

    const auto find = [this] (const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (64) == name)
                return parameter;
        return nullptr;
    };
    auto* destination = find ("Track 1 Destination");
    auto* mode = find ("Track 1 Destination Mode");
    ASSERT_NE (destination, nullptr);
    ASSERT_NE (mode, nullptr);

    // As the page writes them: bus numbers 1 to 7, modes none, pair, left and right.
    const auto route = [] (juce::AudioProcessorParameter& parameter, float value, float steps)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (value / steps);
        parameter.endChangeGesture();
    };

    loadSession (*plugin, cleanSession ({ writeTone (folder) }), 1);

    route (*mode, 0.0f, 3.0f);
    render (*plugin, 4);
    auto levels = play (*plugin);
    EXPECT_GT (levels[mainOut], audibleLevel);
    EXPECT_LT (levels[track1Out], silenceLevel);

    route (*destination, 1.0f, 6.0f);   // "Output 2", the bus named "Track 1 Out"
    route (*mode, 1.0f, 3.0f);          // as a stereo pair
    render (*plugin, 4);
    levels = play (*plugin);
    EXPECT_GT (levels[track1Out], 0.01f);
    for (int bus = 2; bus < numBuses; ++bus)
        EXPECT_LT (levels[(size_t) bus], silenceLevel) << bus;
}
