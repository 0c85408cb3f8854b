/*
 * Checks PlateReverb at 48 kHz: the exact first sample of a diffused impulse, tail decay and
 * long-run stability, bounds under full-scale noise, and pre-delay timing and ring memory. It also
 * covers modulated tank reads, damping and tilt, reset, results that do not depend on call length,
 * non-finite input and settings, and allocation-free use after construction. Signals are float
 * vectors that run feeds to process in 32-sample steps, after prepareReverbOnly sets the rate,
 * spread 1 and an open damping filter. The helpers energy, peak and allFinite then judge the
 * output.
 */
#include "engine/PlateReverb.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr float sampleRate = 48000.0f;
    // run always feeds process this many samples per call; LongCallsMatchThirtyTwoSampleSteps
    // checks that a single long call gives the same result.
    constexpr std::size_t stepSamples = 32;
    // One second of samples at sampleRate, used to cut outputs into one-second windows.
    constexpr std::size_t oneSecond = 48000;

    // With spread 1 the dry signal still leaks in at cos (pi / 2) in single precision, about -4.4e-8.
    constexpr float dryLeak = 1.0e-6f;

    // The first output of a unit impulse on both channels with an open damping filter: the mono sum
    // times the input gain (0.4), through four diffusers (0.625 each) and two allpasses per half
    // (-0.625 squared), doubled.
    const float firstImpulseSample = -2.0f * std::pow (0.625f, 6.0f) * 0.4f;

    // Left and right signals of equal length; run pads both to the same size.
    struct Stereo
    {
        std::vector<float> left;
        std::vector<float> right;
    };

    // Runs a signal through the reverb in 32-sample steps, as the audio loop does.
    Stereo run (PlateReverb& reverb, Stereo signal)
    {
        // Rounds up to a whole number of steps, so 1000 samples become 1024, and pads both
        // channels with zeros so the last step stays inside the vectors.
        const auto length = (signal.left.size() + stepSamples - 1) / stepSamples * stepSamples;
        signal.left.resize (length, 0.0f);
        signal.right.resize (length, 0.0f);
        for (std::size_t start = 0; start < length; start += stepSamples)
            reverb.process (signal.left.data() + start, signal.right.data() + start, stepSamples);
        // Returns the padded, processed signal, which can be longer than the input.
        return signal;
    }

    Stereo both (const std::vector<float>& mono) { return { mono, mono }; }

    using TestSignals::impulse;
    using TestSignals::noise;

    // The phase is computed in double from the sample index, not accumulated, so rounding error
    // does not build up over long signals.
    std::vector<float> sine (float frequencyHz, std::size_t length)
    {
        std::vector<float> signal (length);
        for (std::size_t i = 0; i < length; ++i)
            signal[i] = static_cast<float> (std::sin (2.0 * std::numbers::pi * frequencyHz * static_cast<double> (i) / sampleRate));
        return signal;
    }

    // The reverb as the processor sets it up: reverb only, the damping filter open.
    void prepareReverbOnly (PlateReverb& reverb)
    {
        reverb.prepare (sampleRate);
        // With spread 1 only the tiny dryLeak of the input remains, so outputs here are
        // essentially the reverb's own.
        reverb.setSpread (1.0f);
        reverb.setCutoff (1.0f);
    }

    // Sum of squares over both channels in double, for i in [start, end).
    double energy (const Stereo& signal, std::size_t start, std::size_t end)
    {
        double sum = 0.0;
        for (auto i = start; i < end; ++i)
            sum += static_cast<double> (signal.left[i]) * signal.left[i] + static_cast<double> (signal.right[i]) * signal.right[i];
        return sum;
    }

    // Largest absolute sample over both channels; 0 for an empty signal.
    float peak (const Stereo& signal)
    {
        float largest = 0.0f;
        for (std::size_t i = 0; i < signal.left.size(); ++i)
            largest = std::max ({ largest, std::abs (signal.left[i]), std::abs (signal.right[i]) });
        return largest;
    }

    bool allFinite (const Stereo& signal)
    {
        auto finite = [] (float x) { return std::isfinite (x); };
        return std::all_of (signal.left.begin(), signal.left.end(), finite)
               && std::all_of (signal.right.begin(), signal.right.end(), finite);
    }
}

TEST (PlateReverb, FirstSampleOfAnImpulseIsTheDiffusedImpulse)
{
    struct Case
    {
        const char* name;
        float left;
        float right;
        float cutoff;
        float expected;
    };
    // Left-only input gives half the value, since the reverb takes the mono sum. Cutoff 0.5 also
    // halves it by letting half into the tank.
    const Case cases[] = {
        { "bothChannels", 1.0f, 1.0f, 1.0f, firstImpulseSample },
        { "leftOnlyFeedsBothHalves", 1.0f, 0.0f, 1.0f, firstImpulseSample / 2.0f },
        { "halfDampingLetsHalfIn", 1.0f, 1.0f, 0.5f, firstImpulseSample / 2.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh reverb for each case, so no state carries from one case to the next.
        PlateReverb reverb;
        prepareReverbOnly (reverb);
        reverb.setCutoff (c.cutoff);
        float left = c.left, right = c.right;
        // One sample processed in place; the very first output already carries the diffused
        // impulse.
        reverb.process (&left, &right, 1);
        EXPECT_NEAR (left, c.expected, dryLeak) << c.name;
        EXPECT_NEAR (right, c.expected, dryLeak) << c.name;
    }
}

TEST (PlateReverb, TailFallsOnceTheInputStops)
{
    const juce::ScopedNoDenormals noDenormals; // as in the audio loop
    // For each decay, one second of noise is followed by twelve of silence. Each later second must
    // hold no more energy than the one before, and the last must fall below 1e-4 of the fed
    // second.
    for (const float decay : { 0.0f, 0.5f, 0.9f })
    {
        PlateReverb reverb;
        prepareReverbOnly (reverb);
        reverb.setDecay (decay);

        auto input = both (noise (oneSecond, 1));
        // Padding to 13 seconds leaves 12 seconds of silence after the noise.
        input.left.resize (13 * oneSecond, 0.0f);
        input.right.resize (13 * oneSecond, 0.0f);
        const auto output = run (reverb, input);

        const double whileFed = energy (output, 0, oneSecond);
        double previous = whileFed;
        for (std::size_t second = 1; second < 13; ++second)
        {
            const double now = energy (output, second * oneSecond, (second + 1) * oneSecond);
            EXPECT_LE (now, previous) << "decay " << decay << ", second " << second;
            previous = now;
        }
        EXPECT_LT (previous, 1.0e-4 * whileFed) << "decay " << decay;
    }
}

TEST (PlateReverb, TailHoldsWithoutGrowingForAMinuteAtFullDecay)
{
    const juce::ScopedNoDenormals noDenormals;
    // Runs once with the damping filter open and once half closed.
    for (const float cutoff : { 1.0f, 0.5f })
    {
        PlateReverb reverb;
        prepareReverbOnly (reverb);
        reverb.setDecay (1.0f);
        reverb.setCutoff (cutoff);

        // 61 seconds, so the window from 60 to 61 s ends the minute.
        const auto output = run (reverb, both (impulse (61 * oneSecond)));
        ASSERT_TRUE (allFinite (output));
        // Full decay holds the impulse without building it up: no sample may reach 0.1.
        EXPECT_LT (peak (output), 0.1f) << "cutoff " << cutoff;

        // Nothing leaves a lossless tank but what the interpolation and the damping take from the
        // highs, so the last second still holds a good part of the first.
        const double first = energy (output, 0, oneSecond);
        const double last = energy (output, 60 * oneSecond, 61 * oneSecond);
        EXPECT_LE (last, first) << "cutoff " << cutoff;
        // The last second must still keep more than 1% of the first second's energy.
        EXPECT_GT (last, 0.01 * first) << "cutoff " << cutoff;
    }
}

TEST (PlateReverb, FullScaleNoiseGivesFiniteBoundedOutput)
{
    const juce::ScopedNoDenormals noDenormals;
    struct Case
    {
        float decay;
        float tilt;
        float bound;
    };
    // Each row sets decay, tilt and the peak bound. Full decay is allowed 40, against 4 for the
    // other rows.
    const Case cases[] = { { 0.5f, 0.0f, 4.0f }, { 0.9f, -1.0f, 4.0f }, { 0.9f, 1.0f, 4.0f }, { 1.0f, 0.0f, 40.0f } };

    for (const auto& c : cases)
    {
        PlateReverb reverb;
        prepareReverbOnly (reverb);
        reverb.setDecay (c.decay);
        reverb.setTilt (c.tilt);
        // A quarter-second pre-delay is 12000 samples at 48 kHz.
        reverb.setPreDelay (0.25f * sampleRate);

        const auto output = run (reverb, { noise (10 * oneSecond, 21), noise (10 * oneSecond, 22) });
        ASSERT_TRUE (allFinite (output)) << "decay " << c.decay;
        EXPECT_LT (peak (output), c.bound) << "decay " << c.decay << ", tilt " << c.tilt;
    }
}

TEST (PlateReverb, PreDelayPostponesTheReverbByOneSampleLessThanSet)
{
    struct Case
    {
        float preDelay;
        std::size_t delaySamples;
    };
    // Below 1 nothing is delayed; 1 is the input's own sample.
    const Case cases[] = { { 0.5f, 0 }, { 1.0f, 0 }, { 2.0f, 1 }, { 11025.0f, 11024 } };

    for (const auto& c : cases)
    {
        PlateReverb reverb;
        prepareReverbOnly (reverb);
        reverb.setPreDelay (c.preDelay);

        // 64 samples beyond the expected delay are enough to include the first reverb output.
        const auto output = run (reverb, both (impulse (c.delaySamples + 64)));
        for (std::size_t i = 0; i < c.delaySamples; ++i)
            ASSERT_NEAR (output.left[i], 0.0f, dryLeak) << "pre-delay " << c.preDelay << ", sample " << i;
        // With pre-delay 11025 the first reverb sample lands at index 11024, and every sample
        // before it stays within dryLeak of zero.
        EXPECT_NEAR (output.left[c.delaySamples], firstImpulseSample, dryLeak) << "pre-delay " << c.preDelay;
    }
}

TEST (PlateReverb, PreDelayRisingFromZeroReadsTheInputThatJustPassed)
{
    // Without recirculation the tank forgets within a few seconds, so only the pre-delay ring can
    // still hold the loud passage when the pre-delay comes back. The quiet passage is one trip round
    // the ring, which brings the read point back to the loud samples whether or not the ring moved.
    const juce::ScopedNoDenormals noDenormals;
    PlateReverb reverb;
    prepareReverbOnly (reverb);
    reverb.setDecay (0.0f);

    // A second of constant 1 passes while the pre-delay is 11025, so loud samples sit in the
    // pre-delay ring.
    reverb.setPreDelay (11025.0f);
    run (reverb, both (std::vector<float> (oneSecond, 1.0f)));

    reverb.setPreDelay (0.0f);
    const auto quiet = run (reverb, both (std::vector<float> (PlateReverb::preDelayRingSamples, 0.0f)));
    // The last 1000 samples of the quiet passage must be near silent, showing the tank has
    // forgotten the loud input before the pre-delay returns.
    ASSERT_LT (peak ({ std::vector<float> (quiet.left.end() - 1000, quiet.left.end()),
                       std::vector<float> (quiet.right.end() - 1000, quiet.right.end()) }),
               1.0e-7f);

    reverb.setPreDelay (11025.0f);
    const auto output = run (reverb, both (std::vector<float> (oneSecond, 0.0f)));
    // If the ring still held the loud second, raising the pre-delay back to 11025 would replay it;
    // instead the output must stay below 1e-7.
    EXPECT_LT (peak (output), 1.0e-7f);
}

TEST (PlateReverb, TankReadsAreModulatedSoItsAnswerChangesWithTime)
{
    // The same impulse a second later meets the modulations at another phase. The two answers agree
    // until the first modulated read reaches each channel (the right half reads the left half's
    // output 4460 to 4500 samples late, the left half the right half's 6261 to 6311 samples late)
    // and differ after it. A second is a whole number of modulation steps, so the steps line up.
    PlateReverb early;
    prepareReverbOnly (early);
    const auto first = run (early, both (impulse (12000)));

    PlateReverb late;
    prepareReverbOnly (late);
    run (late, both (std::vector<float> (oneSecond, 0.0f)));
    const auto second = run (late, both (impulse (12000)));

    // Requires bit-exact equality, since before any modulated read the two runs do the same
    // arithmetic.
    auto sameUpTo = [] (const std::vector<float>& a, const std::vector<float>& b, std::size_t end)
    { return std::equal (a.begin(), a.begin() + static_cast<std::ptrdiff_t> (end), b.begin()); };
    // True if any sample in [start, end) differs by more than 1e-6.
    auto differBetween = [] (const std::vector<float>& a, const std::vector<float>& b, std::size_t start, std::size_t end)
    {
        for (auto i = start; i < end; ++i)
            if (std::abs (a[i] - b[i]) > 1.0e-6f)
                return true;
        return false;
    };

    EXPECT_TRUE (sameUpTo (first.right, second.right, 4460));
    EXPECT_TRUE (differBetween (first.right, second.right, 4460, 6261 + 4460));
    EXPECT_TRUE (sameUpTo (first.left, second.left, 6261));
    EXPECT_TRUE (differBetween (first.left, second.left, 6261, 6261 + 4460));
}

TEST (PlateReverb, ClosedDampingKeepsTheTankSilent)
{
    PlateReverb reverb;
    prepareReverbOnly (reverb);
    // Cutoff 0 lets nothing into the tank, so a second of noise gives output no larger than
    // dryLeak.
    reverb.setCutoff (0.0f);

    const auto output = run (reverb, both (noise (oneSecond, 4)));
    EXPECT_LT (peak (output), dryLeak);
}

TEST (PlateReverb, TiltShapesTheTankOutput)
{
    struct Case
    {
        const char* name;
        float tilt;
        float frequencyHz;
        float minimumRatio;
        float maximumRatio;
    };
    // Each row bounds the RMS ratio of tilted output to tilt 0 output at one frequency. Tilt 0.001
    // must leave a 5 kHz tone exactly unchanged, -1 darkens, +1 brightens, and 0.1 already mixes
    // in about half.
    const Case cases[] = {
        { "withinOneThousandthUntouched", 0.001f, 5000.0f, 1.0f, 1.0f },
        { "darkRemovesHighs", -1.0f, 5000.0f, 0.0f, 0.02f },
        { "darkKeepsLows", -1.0f, 50.0f, 0.97f, 1.03f },
        { "brightRemovesLows", 1.0f, 50.0f, 0.0f, 0.01f },
        { "oneTenthMixesInHalf", 0.1f, 50.0f, 0.47f, 0.51f },
    };

    // RMS of the tank's steady answer to a sine, over the second of two seconds.
    auto rms = [] (float tilt, float frequencyHz)
    {
        PlateReverb reverb;
        prepareReverbOnly (reverb);
        reverb.setTilt (tilt);
        const auto output = run (reverb, both (sine (frequencyHz, 2 * oneSecond)));
        // Skipping the first second keeps the tank's start-up out of the measurement.
        return std::sqrt (energy (output, oneSecond, 2 * oneSecond));
    };

    for (const auto& c : cases)
    {
        // Both runs use a fresh reverb, so the ratio differs only by the tilt.
        const double ratio = rms (c.tilt, c.frequencyHz) / rms (0.0f, c.frequencyHz);
        EXPECT_GE (ratio, c.minimumRatio) << c.name;
        EXPECT_LE (ratio, c.maximumRatio) << c.name;
    }
}

TEST (PlateReverb, ResetSilencesTheOutputUntilNewInputArrives)
{
    PlateReverb reverb;
    prepareReverbOnly (reverb);
    reverb.setDecay (0.9f);
    reverb.setTilt (-0.5f);
    reverb.setPreDelay (1000.0f);
    run (reverb, both (noise (oneSecond, 8)));

    // After reset, two seconds of silence must give exactly zero, so nothing from the noise
    // survives.
    reverb.reset();
    const auto silence = run (reverb, both (std::vector<float> (2 * oneSecond, 0.0f)));
    EXPECT_EQ (peak (silence), 0.0f);

    // Tilt 0 and pre-delay 0 return to the settings firstImpulseSample assumes, so one impulse
    // sample must again give that value.
    reverb.setTilt (0.0f);
    reverb.setPreDelay (0.0f);
    float left = 1.0f, right = 1.0f;
    reverb.process (&left, &right, 1);
    EXPECT_NEAR (left, firstImpulseSample, dryLeak);
}

TEST (PlateReverb, LongCallsMatchThirtyTwoSampleSteps)
{
    const auto input = Stereo { noise (1000, 12), noise (1000, 13) };
    auto setUp = [] (PlateReverb& reverb)
    {
        prepareReverbOnly (reverb);
        reverb.setTilt (-0.5f);
        reverb.setPreDelay (300.5f);
    };

    PlateReverb stepped;
    setUp (stepped);
    const auto expected = run (stepped, input);

    PlateReverb whole;
    setUp (whole);
    auto output = input;
    // Padded to the same 1024 samples that run gives the stepped version.
    output.left.resize (expected.left.size(), 0.0f);
    output.right.resize (expected.right.size(), 0.0f);
    // A single call over all 1024 samples must match the 32-sample steps bit for bit.
    whole.process (output.left.data(), output.right.data(), output.left.size());
    EXPECT_EQ (output.left, expected.left);
    EXPECT_EQ (output.right, expected.right);
}

TEST (PlateReverb, NonFiniteInputIsTakenAsSilence)
{
    const auto input = both (noise (oneSecond / 2, 14));
    PlateReverb reference;
    prepareReverbOnly (reference);
    auto silenced = input;
    // The reference zeroes exactly the samples the loop below spoils, so each spoiled run must
    // match it exactly.
    silenced.left[300] = 0.0f;
    silenced.right[301] = 0.0f;
    const auto expected = run (reference, silenced);

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        PlateReverb reverb;
        prepareReverbOnly (reverb);
        auto spoiled = input;
        spoiled.left[300] = bad;
        spoiled.right[301] = bad;
        const auto output = run (reverb, spoiled);
        EXPECT_EQ (output.left, expected.left) << bad;
        EXPECT_EQ (output.right, expected.right) << bad;
    }
}

TEST (PlateReverb, NonFiniteSettingsAreIgnored)
{
    // prepare counts as a setter here too. Given NaN or infinity, each must leave the output
    // identical to a reverb that never received the call.
    const std::function<void (PlateReverb&, float)> setters[] = {
        [] (PlateReverb& r, float v) { r.setPreDelay (v); },
        [] (PlateReverb& r, float v) { r.setDecay (v); },
        [] (PlateReverb& r, float v) { r.setCutoff (v); },
        [] (PlateReverb& r, float v) { r.setTilt (v); },
        [] (PlateReverb& r, float v) { r.setSpread (v); },
        [] (PlateReverb& r, float v) { r.prepare (v); },
    };
    const auto input = both (noise (oneSecond / 4, 15));

    PlateReverb reference;
    prepareReverbOnly (reference);
    reference.setPreDelay (500.0f);
    reference.setTilt (0.5f);
    const auto expected = run (reference, input);

    for (std::size_t s = 0; s < std::size (setters); ++s)
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            PlateReverb reverb;
            prepareReverbOnly (reverb);
            reverb.setPreDelay (500.0f);
            reverb.setTilt (0.5f);
            // The bad value comes last, so an ignored call leaves the earlier pre-delay 500 and
            // tilt 0.5 in force.
            setters[s] (reverb, bad);
            EXPECT_EQ (run (reverb, input).left, expected.left) << "setter " << s << " given " << bad;
        }
}

TEST (PlateReverb, NothingAllocatesAfterConstruction)
{
    PlateReverb reverb;
    const auto input = noise (stepSamples, 16);
    std::vector<float> left (stepSamples), right (stepSamples);

    // Counting starts after construction, so prepare, the setters, process, reset and processTank
    // must all run without allocating.
    const AllocationCounter allocations;
    reverb.prepare (sampleRate);
    reverb.setSpread (1.0f);
    reverb.setDecay (0.8f);
    reverb.setCutoff (0.7f);
    for (const float tilt : { -0.7f, 0.0f, 0.4f })
    {
        reverb.setTilt (tilt);
        // Pre-delay switches between 0 and 2400.5 as the tilt changes.
        reverb.setPreDelay (tilt < 0.0f ? 0.0f : 2400.5f);
        for (int step = 0; step < 200; ++step)
        {
            left = input;
            right = input;
            reverb.process (left.data(), right.data(), stepSamples);
        }
    }
    reverb.reset();
    reverb.processTank (left.data(), right.data(), stepSamples);
    EXPECT_EQ (allocations.getCount(), 0u);
}
