#include "base/SharedConstants.h"
#include "library/CrateKit.h"
#include "library/SampleScrambler.h"
#include "core/ParamIDs.h"
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <map>
#include <numeric>
#include <set>

// The built-in pack as the build wrote it: the same file the plug-in installs.
namespace
{
    const juce::File factoryPack { SPOOLWICK_FACTORY_PACK_FILE };
    constexpr int patchParameterCount = 75;
    constexpr double barSeconds = 3.0;

    juce::MemoryBlock readAll (juce::InputStream& stream)
    {
        juce::MemoryBlock block;
        stream.readIntoMemoryBlock (block);
        return block;
    }

    std::vector<juce::ValueTree> nodesOfType (const juce::ValueTree& tree, const juce::Identifier& type)
    {
        std::vector<juce::ValueTree> nodes;

        for (const auto& child : tree)
        {
            if (child.hasType (type))
                nodes.push_back (child);

            const auto below = nodesOfType (child, type);
            nodes.insert (nodes.end(), below.begin(), below.end());
        }

        return nodes;
    }

    // The decoded audio of a pack sample, as the track loader will see it.
    std::unique_ptr<juce::AudioBuffer<float>> decodeSample (const CrateKit& kit, const juce::String& path, double& sampleRate)
    {
        auto stream = kit.createSampleStream (path);

        if (stream == nullptr)
            return nullptr;

        auto bytes = readAll (*stream);

        if (! SampleScrambler::unscrambleInPlace (bytes))
            return nullptr;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (bytes, false)));

        if (reader == nullptr)
            return nullptr;

        sampleRate = reader->sampleRate;
        auto audio = std::make_unique<juce::AudioBuffer<float>> ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (audio.get(), 0, (int) reader->lengthInSamples, 0, true, true);
        return audio;
    }

    class FactoryPackTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (factoryPack.existsAsFile()) << factoryPack.getFullPathName();
            kit = std::make_unique<CrateKit> (factoryPack, false, true);
        }

        std::vector<juce::ValueTree> samples() const { return nodesOfType (kit->getSampleTree(), IDs::Sample); }

        std::unique_ptr<CrateKit> kit;
    };
}

TEST_F (FactoryPackTest, DescribesItself)
{
    const auto& info = kit->getInfo();

    EXPECT_EQ (info.packID, SharedConstants::builtInPackName);
    EXPECT_EQ (info.name, "Spoolwick Presets");
    EXPECT_EQ (info.version, juce::String ("1.0.0"));
    EXPECT_EQ (info.developer, juce::String ("Tin Heron"));
    EXPECT_FALSE (info.url.has_value());
    EXPECT_EQ (info.formatVersion, 2);
    EXPECT_TRUE (info.isFormatSupported);
    EXPECT_TRUE (info.isValid);
    EXPECT_LT (*info.size, 5 * 1024 * 1024);
}

TEST_F (FactoryPackTest, HoldsTheDefaultPatchHumvale)
{
    auto stream = kit->createPatchStream (SharedConstants::defaultPatchName);
    ASSERT_NE (stream, nullptr);

    const auto xml = juce::parseXML (stream->readEntireStreamAsString());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Reelhouse"));
    EXPECT_EQ (xml->getStringAttribute ("Name"), "Humvale");
    EXPECT_EQ (xml->getIntAttribute ("stateFormatVersion"), 2);
    EXPECT_GE (nodesOfType (kit->getPatchTree(), IDs::Patch).size(), 5u);
}

TEST_F (FactoryPackTest, EveryPatchIsACompleteSessionOnFourPackSamples)
{
    const std::vector<juce::String> excludedPrefixes { ParamIDs::recInput, ParamIDs::recInputMode, ParamIDs::outputBus,
                                                       ParamIDs::outputMode, ParamIDs::locatorState, ParamIDs::recEnabled };
    const auto locationPrefix = "pack://" + SharedConstants::builtInPackName + "/";

    for (const auto& patchNode : nodesOfType (kit->getPatchTree(), IDs::Patch))
    {
        const auto name = patchNode[IDs::name].toString();
        SCOPED_TRACE (name.toStdString());
        auto stream = kit->createPatchStream (patchNode[IDs::path].toString());
        ASSERT_NE (stream, nullptr);
        const auto state = juce::ValueTree::fromXml (stream->readEntireStreamAsString());

        ASSERT_TRUE (state.hasType ("Reelhouse"));
        EXPECT_EQ (state["Name"].toString(), name);
        EXPECT_EQ ((int) state["stateFormatVersion"], 2);
        EXPECT_EQ ((int) state["tapeLengthMode"], 0);

        std::set<juce::String> ids;
        double tapeLength = 0.0;

        for (const auto& parameter : state)
        {
            if (! parameter.hasType ("PARAM"))
                continue;

            const auto id = parameter["id"].toString();
            const auto value = (double) parameter["value"];
            EXPECT_TRUE (ids.insert (id).second) << id;
            EXPECT_TRUE (std::isfinite (value)) << id;

            for (auto& prefix : excludedPrefixes)
                EXPECT_FALSE (ParamIDs::hasPrefix (id, prefix)) << id;

            for (auto* direct : { &ParamIDs::returnToZero, &ParamIDs::fastForward, &ParamIDs::rewind })
                EXPECT_NE (id, *direct);

            if (id == ParamIDs::tapeLength)
                tapeLength = value;
        }

        EXPECT_EQ ((int) ids.size(), patchParameterCount);

        const auto tracks = state.getChildWithName ("Tracks");
        ASSERT_EQ (tracks.getNumChildren(), 4);

        for (int number = 1; number <= 4; ++number)
        {
            const auto sample = tracks.getChildWithProperty ("number", number).getChildWithName ("Sample");
            const auto location = sample["location"].toString();
            ASSERT_TRUE (location.startsWith (locationPrefix)) << location;

            const auto samplePath = location.fromFirstOccurrenceOf (locationPrefix, false, false);
            EXPECT_TRUE (kit->findSampleNode (samplePath).isValid()) << samplePath;
            EXPECT_DOUBLE_EQ ((double) sample["end"], tapeLength);
            EXPECT_GT ((double) sample["sourceLoopEnd"], 0.0);
            EXPECT_GT ((double) sample["pitch"], 0.0);
        }
    }
}

TEST_F (FactoryPackTest, SamplesAreScrambledLoopsThatDecode)
{
    const auto nodes = samples();
    ASSERT_GE (nodes.size(), 8u);

    for (const auto& node : nodes)
    {
        const auto path = node[IDs::path].toString();
        SCOPED_TRACE (path.toStdString());

        auto raw = kit->createSampleStream (path);
        ASSERT_NE (raw, nullptr);
        const auto stored = readAll (*raw);
        EXPECT_TRUE (SampleScrambler::isScrambled (stored.getData(), stored.getSize()));

        double sampleRate = 0.0;
        const auto audio = decodeSample (*kit, path, sampleRate);
        ASSERT_NE (audio, nullptr);
        EXPECT_TRUE (sampleRate == 44100.0 || sampleRate == 48000.0);
        EXPECT_GE (audio->getNumChannels(), 1);
        EXPECT_LE (audio->getNumChannels(), 2);

        // A whole number of bars at 80 beats per minute, a few seconds long.
        const auto length = audio->getNumSamples();
        const auto bars = length / (barSeconds * sampleRate);
        EXPECT_NEAR (bars, std::round (bars), 1.0e-9);
        EXPECT_GE (bars, 2.0);
        EXPECT_LE (bars, 8.0);

        const auto peak = audio->getMagnitude (0, length);
        EXPECT_GT (peak, 0.1f);
        EXPECT_LE (peak, 1.0f);

        for (int channel = 0; channel < audio->getNumChannels(); ++channel)
        {
            // A click is a step across the loop point that stands out from the steps around it; a
            // note that happens to begin there does not.
            const auto* x = audio->getReadPointer (channel);
            const auto around = (int) (0.005 * sampleRate);
            auto largestNearby = 0.0f;

            for (int i = 1; i < around; ++i)
                largestNearby = juce::jmax (largestNearby, std::abs (x[i] - x[i - 1]),
                                            std::abs (x[length - i] - x[length - i - 1]));

            EXPECT_LE (std::abs (x[0] - x[length - 1]), 1.5f * largestNearby + 1.0e-3f) << "channel " << channel;
        }
    }
}

TEST_F (FactoryPackTest, TonalSamplesStayInCMajor)
{
    constexpr int fftOrder = 14;
    constexpr int fftSize = 1 << fftOrder;
    const std::set<int> cMajor { 0, 2, 4, 5, 7, 9, 11 };
    constexpr double lowestHz = 80.0;
    constexpr double highestHz = 2000.0;

    for (const auto& node : samples())
    {
        const auto path = node[IDs::path].toString();

        if (path.startsWith ("Drums/") || path.startsWith ("Textures/"))
            continue;

        SCOPED_TRACE (path.toStdString());
        double sampleRate = 0.0;
        const auto audio = decodeSample (*kit, path, sampleRate);
        ASSERT_NE (audio, nullptr);

        juce::dsp::FFT fft (fftOrder);
        juce::dsp::WindowingFunction<float> window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::hann);
        std::vector<float> frame ((size_t) fftSize * 2);
        std::array<double, 12> chroma {};

        for (int start = 0; start + fftSize <= audio->getNumSamples(); start += fftSize / 2)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);

            for (int channel = 0; channel < audio->getNumChannels(); ++channel)
                for (int i = 0; i < fftSize; ++i)
                    frame[(size_t) i] += audio->getSample (channel, start + i);

            window.multiplyWithWindowingTable (frame.data(), (size_t) fftSize);
            fft.performFrequencyOnlyForwardTransform (frame.data());

            for (int bin = 1; bin < fftSize / 2; ++bin)
            {
                const auto hz = bin * sampleRate / fftSize;

                if (hz >= lowestHz && hz <= highestHz)
                {
                    const auto pitchClass = ((int) std::lround (12.0 * std::log2 (hz / 440.0)) % 12 + 12 + 9) % 12;
                    chroma[(size_t) pitchClass] += (double) frame[(size_t) bin] * frame[(size_t) bin];
                }
            }
        }

        // The share of the energy that falls outside the major scale on each of the twelve keys.
        std::array<double, 12> outside {};
        const auto total = std::accumulate (chroma.begin(), chroma.end(), 0.0);

        for (int key = 0; key < 12; ++key)
            for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
                if (cMajor.count ((pitchClass - key + 12) % 12) == 0)
                    outside[(size_t) key] += chroma[(size_t) pitchClass] / total;

        // In C (or a key that shares its notes) and clearly not a semitone off either way.
        EXPECT_LT (outside[0], 0.2);
        EXPECT_GT (outside[1], 0.4);
        EXPECT_GT (outside[11], 0.4);
    }
}
