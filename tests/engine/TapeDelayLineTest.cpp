/*
 * Tests a stereo delay line that is prepared for a sample rate, given feedback, tilt, spread and a
 * delay time, and run through process in place on two channels. The time glides toward each new
 * setting, driven by process or by advanceDelayTime alone. Below about 2 ms the input passes
 * straight through, and echoes fade in over 10 ms from a silenced line. Most tests settle on
 * silence at the wanted time, then feed a mono signal in 32-sample blocks and check echo times and
 * gains, the balance between dry signal and echo, tilt, non-finite values and allocation.
 */
#include "engine/TapeDelayLine.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr float sampleRate = 44100.0f;
    constexpr std::size_t stepSamples = 32;
    // This is 88.2 samples at 44.1 kHz, so a time of 88 is still below it and 89 just above, which
    // the short-time and exact-delay cases rely on.
    constexpr float activeThresholdSamples = 0.002f * sampleRate;
    // This is 441 samples at 44.1 kHz, the length over which the echo rises after starting from
    // silence.
    constexpr float fadeSamples = 0.01f * sampleRate;

    // With spread 1 the dry signal still leaks in at cos (pi / 2) in single precision, about -4.4e-8.
    constexpr float dryLeak = 1.0e-6f;

    // Runs a mono signal (the same on both channels) through the delay in 32-sample steps and returns
    // the left output; the right output must match it.
    std::vector<float> run (TapeDelayLine& delay, std::vector<float> signal)
    {
        // Rounds the length up to a whole number of blocks, padding with zeros, so that each
        // process call gets exactly 32 samples; for example, 1400 becomes 1408.
        signal.resize ((signal.size() + stepSamples - 1) / stepSamples * stepSamples, 0.0f);
        std::vector<float> right = signal;
        for (std::size_t start = 0; start < signal.size(); start += stepSamples)
            delay.process (signal.data() + start, right.data() + start, stepSamples);

        EXPECT_EQ (signal, right);
        return signal;
    }

    using TestSignals::impulse;
    using TestSignals::noise;

    // A delay echoing only (spread 1), as the processor sets it up.
    void prepareEchoOnly (TapeDelayLine& delay, float rate = sampleRate)
    {
        delay.prepare (rate);
        delay.setSpread (1.0f);
    }

    // Echoes silence until the glide has arrived at the target and the line input has faded in.
    ::testing::AssertionResult settle (TapeDelayLine& delay, float targetSamples)
    {
        delay.setDelayTime (targetSamples);
        std::vector<float> left (stepSamples), right (stepSamples);
        for (std::size_t step = 0; step < 20000; ++step)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            delay.process (left.data(), right.data(), stepSamples);
            // Both conditions are needed. The glide must sit exactly on the target, and more than
            // 441 samples, that is at least 14 blocks, must have passed so that the line's input
            // has faded in.
            if (delay.getDelayTime() == targetSamples && static_cast<float> (step * stepSamples) > fadeSamples)
                return ::testing::AssertionSuccess();
        }
        // Gives up after 20000 blocks, about 14.5 s at 44.1 kHz, and reports where the glide
        // stopped.
        return ::testing::AssertionFailure() << "the delay time stopped at " << delay.getDelayTime();
    }

    double energy (const std::vector<float>& signal, std::size_t start, std::size_t end)
    {
        // Summed in double over [start, end), because the long feedback test adds millions of
        // small squares.
        double sum = 0.0;
        for (auto i = start; i < end; ++i)
            sum += static_cast<double> (signal[i]) * signal[i];
        return sum;
    }
}

struct DelayCase
{
    const char* name;
    float delaySamples;
};

class TapeDelayLineExactDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P (TapeDelayLineExactDelay, ImpulseComesOutExactlyOneDelayLater)
{
    TapeDelayLine delay;
    prepareEchoOnly (delay);
    ASSERT_TRUE (settle (delay, GetParam().delaySamples));

    const auto delaySamples = static_cast<std::size_t> (GetParam().delaySamples);
    // The settled line has seen only silence, and spread 1 removes the dry path. The only non-zero
    // output expected is therefore the echo, exactly delaySamples later.
    const auto output = run (delay, impulse (delaySamples + 100));
    for (std::size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR (output[i], i == delaySamples ? 1.0f : 0.0f, dryLeak) << "at sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Cases, TapeDelayLineExactDelay,
                          ::testing::Values (DelayCase { "justOverTwoMilliseconds", 89.0f },
                                             DelayCase { "tenMilliseconds", 441.0f },
                                             DelayCase { "oneSecond", 44100.0f },
                                             DelayCase { "longest", TapeDelayLine::maxDelaySamples }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

class TapeDelayLineFractionalDelay : public ::testing::TestWithParam<float> {};

TEST_P (TapeDelayLineFractionalDelay, ShiftsASineByTheFractionalTime)
{
    const float delaySamples = 441.0f + GetParam();
    constexpr double frequencyHz = 500.0;
    auto sineAt = [] (double sample)
    { return static_cast<float> (std::sin (2.0 * std::numbers::pi * frequencyHz * sample / sampleRate)); };

    TapeDelayLine delay;
    prepareEchoOnly (delay);
    ASSERT_TRUE (settle (delay, delaySamples));

    std::vector<float> input (4000);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = sineAt (static_cast<double> (i));
    const auto output = run (delay, input);

    // The first 441 or so output samples are the silence the line was settled on, not the delayed
    // sine, so the comparison starts at 500. The 2e-4 tolerance bounds how far the fractional
    // reads may stray from the exact shifted sine.
    for (std::size_t i = 500; i < input.size(); ++i)
        ASSERT_NEAR (output[i], sineAt (static_cast<double> (i) - delaySamples), 2.0e-4f) << "at sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Fractions, TapeDelayLineFractionalDelay, ::testing::Values (0.25f, 0.5f, 0.75f));

class TapeDelayLineFeedback : public ::testing::TestWithParam<float> {};

TEST_P (TapeDelayLineFeedback, EachEchoIsTheLastTimesTheFeedback)
{
    const float feedback = GetParam();
    constexpr std::size_t delaySamples = 441;
    constexpr int echoes = 12;

    TapeDelayLine delay;
    prepareEchoOnly (delay);
    delay.setFeedback (feedback);
    ASSERT_TRUE (settle (delay, static_cast<float> (delaySamples)));

    const auto output = run (delay, impulse (delaySamples * echoes + 10));
    for (int k = 1; k <= echoes; ++k)
        EXPECT_NEAR (output[delaySamples * static_cast<std::size_t> (k)], std::pow (feedback, k - 1), 1.0e-5f) << "echo " << k;

    for (std::size_t i = 0; i < output.size(); ++i)
    {
        // Every sample between echoes must stay silent within the dry leak.
        if (i % delaySamples != 0)
        {
            ASSERT_NEAR (output[i], 0.0f, dryLeak) << "at sample " << i;
        }
    }
}

// A feedback of 1 repeats forever without growing or fading.
INSTANTIATE_TEST_SUITE_P (Gains, TapeDelayLineFeedback, ::testing::Values (0.5f, 0.9f, 1.0f));

class TapeDelayLineShortTime : public ::testing::TestWithParam<float> {};

TEST_P (TapeDelayLineShortTime, PassesTheInputThroughAndIgnoresFeedback)
{
    TapeDelayLine delay;
    prepareEchoOnly (delay);
    delay.setFeedback (1.0f);
    // There is no settle, and the time never rises past the 88.2-sample threshold. With spread 1
    // and feedback 1, the noise must therefore still come out unchanged and with no echo.
    delay.setDelayTime (GetParam());

    const auto input = noise (44100, 7);
    const auto output = run (delay, input);
    ASSERT_LT (delay.getDelayTime(), activeThresholdSamples);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output[i], input[i], dryLeak) << "at sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Samples, TapeDelayLineShortTime, ::testing::Values (0.0f, 50.0f, 88.0f));

TEST (TapeDelayLine, SpreadBalancesDryAndEchoOnAnEqualPowerCurve)
{
    struct Case
    {
        float spread;
        float dryGain;
        float echoGain;
    };
    // On the equal-power curve, spread 0.5 gives both gains as sqrt(0.5), about 0.707, so their
    // squares still sum to 1.
    const Case cases[] = { { 0.0f, 1.0f, 0.0f }, { 0.5f, std::sqrt (0.5f), std::sqrt (0.5f) }, { 1.0f, 0.0f, 1.0f } };

    for (const auto& c : cases)
    {
        TapeDelayLine delay;
        delay.prepare (sampleRate);
        delay.setSpread (c.spread);
        ASSERT_TRUE (settle (delay, 441.0f));

        const auto output = run (delay, impulse (500));
        // Spread is not echo-only here, so sample 0 carries the dry impulse at the dry gain and
        // sample 441 carries its echo.
        EXPECT_NEAR (output[0], c.dryGain, dryLeak) << "spread " << c.spread;
        EXPECT_NEAR (output[441], c.echoGain, dryLeak) << "spread " << c.spread;
    }
}

class TapeDelayLineBadTime : public ::testing::TestWithParam<float> {};

TEST_P (TapeDelayLineBadTime, KeepsTheLastGoodTime)
{
    TapeDelayLine delay;
    prepareEchoOnly (delay);
    ASSERT_TRUE (settle (delay, 441.0f));

    // An infinite or NaN time must be dropped, leaving the settled 441 and the echo where it was.
    delay.setDelayTime (GetParam());
    const auto output = run (delay, impulse (600));
    EXPECT_EQ (delay.getDelayTime(), 441.0f);
    EXPECT_NEAR (output[441], 1.0f, dryLeak);
}

INSTANTIATE_TEST_SUITE_P (Values, TapeDelayLineBadTime,
                          ::testing::Values (std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::quiet_NaN()));

TEST (TapeDelayLine, GlideTakesTheSameTimeAtEverySampleRate)
{
    // The time constant of the glide is about 64 ms whatever the rate: after it, about 1/e of a
    // change is left.
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        TapeDelayLine delay;
        prepareEchoOnly (delay, rate);
        const float from = 0.1f * rate;
        const float to = 0.3f * rate;
        delay.setDelayTime (from);
        // advanceDelayTime moves the glide without processing audio, and 20000 calls are enough
        // for it to land exactly on the start time.
        for (int step = 0; step < 20000; ++step)
            delay.advanceDelayTime();
        ASSERT_EQ (delay.getDelayTime(), from);

        delay.setDelayTime (to);
        // These blocks span 64 ms. At 44.1 kHz, 0.064 × 44100 / 32 = 88.2, rounded to 88 blocks,
        // after which about e^−1 ≈ 0.368 of the change should remain.
        const auto steps = std::lround (0.064f * rate / stepSamples);
        std::vector<float> left (stepSamples), right (stepSamples);
        for (long step = 0; step < steps; ++step)
            delay.process (left.data(), right.data(), stepSamples);

        const float remaining = (to - delay.getDelayTime()) / (to - from);
        EXPECT_NEAR (remaining, std::exp (-1.0f), 0.01f) << "at " << rate << " Hz";
    }
}

TEST (TapeDelayLine, EchoFadesInFromSilenceAfterConstructionAndAfterReset)
{
    for (const bool afterReset : { false, true })
    {
        TapeDelayLine delay;
        prepareEchoOnly (delay);
        delay.setDelayTime (441.0f);
        if (afterReset)
        {
            ASSERT_TRUE (settle (delay, 441.0f));
            // Fills the line with ones so that the reset has real echoes to clear.
            run (delay, std::vector<float> (2000, 1.0f));
            delay.reset();
        }
        else
        {
            // The processor glides the time while the effect rests.
            for (int step = 0; step < 20000; ++step)
                delay.advanceDelayTime();
        }
        ASSERT_EQ (delay.getDelayTime(), 441.0f);

        // A constant input comes back 441 samples later, rising over the 10 ms fade.
        const auto output = run (delay, std::vector<float> (1400, 1.0f));
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            // Sample 441 carries the first echoed sample at gain 1/441. The gain then rises by
            // 1/441 per sample until it reaches 1 at sample 881.
            const float expected = i < 441 ? 0.0f : std::min (static_cast<float> (i - 440) / fadeSamples, 1.0f);
            ASSERT_NEAR (output[i], expected, 1.0e-4f) << "at sample " << i << (afterReset ? " after reset" : "");
        }
    }
}

TEST (TapeDelayLine, EchoComingBackAfterAShortTimeStartsFromSilence)
{
    TapeDelayLine delay;
    prepareEchoOnly (delay);
    ASSERT_TRUE (settle (delay, 441.0f));
    run (delay, std::vector<float> (2000, 1.0f));

    // Under 2 ms the input passes straight through, while the lines fade out.
    delay.setDelayTime (0.0f);
    std::vector<float> left (stepSamples), right (stepSamples);
    int quietSteps = 0;
    // Counts only the blocks processed once the glide has fallen below the threshold; earlier
    // blocks still echo and are not checked.
    while (quietSteps < 40)
    {
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        delay.process (left.data(), right.data(), stepSamples);
        if (delay.getDelayTime() < activeThresholdSamples)
        {
            ++quietSteps;
            ASSERT_NEAR (left[0], 1.0f, dryLeak);
        }
    }

    // The first echoing block after the time rises again reads the silenced line, not the old
    // echoes or the input.
    delay.setDelayTime (100.0f);
    // Processes blocks of ones until the glide climbs back to the threshold, for at most 1000
    // blocks. The block just processed is the first that echoes.
    for (int step = 0; step < 1000 && delay.getDelayTime() < activeThresholdSamples; ++step)
    {
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        delay.process (left.data(), right.data(), stepSamples);
    }
    ASSERT_GE (delay.getDelayTime(), activeThresholdSamples);
    // The whole first echoing block must be silent. It reads the line that was silenced while the
    // time was short, not the earlier echoes of ones, nor the ones fed in during the short time.
    for (std::size_t i = 0; i < stepSamples; ++i)
        ASSERT_NEAR (left[i], 0.0f, dryLeak) << "at sample " << i;
}

TEST (TapeDelayLine, TiltFiltersEveryRepeatOnceMore)
{
    struct Case
    {
        float tilt;
        float firstEchoSum; // the filter's gain at 0 Hz: 1 for the dark low-pass, 0 for the high-pass
    };
    constexpr std::size_t delaySamples = 441;

    for (const auto& c : { Case { -1.0f, 1.0f }, Case { 1.0f, 0.0f } })
    {
        TapeDelayLine delay;
        prepareEchoOnly (delay);
        delay.setFeedback (1.0f);
        delay.setTilt (c.tilt);
        ASSERT_TRUE (settle (delay, static_cast<float> (delaySamples)));

        // Sums the first echo's samples, which for an impulse gives the filter's response at 0 Hz.
        const auto output = run (delay, impulse (delaySamples * 4));
        double firstEchoSum = 0.0;
        for (auto i = delaySamples; i < 2 * delaySamples; ++i)
            firstEchoSum += output[i];
        EXPECT_NEAR (firstEchoSum, c.firstEchoSum, 0.01) << "tilt " << c.tilt;

        // Untilted, a feedback of 1 repeats the impulse unchanged; tilted, each repeat loses more.
        const double first = energy (output, delaySamples, 2 * delaySamples);
        const double second = energy (output, 2 * delaySamples, 3 * delaySamples);
        const double third = energy (output, 3 * delaySamples, 4 * delaySamples);
        // Untilted, the first echo would carry energy 1. Both the low-pass and the high-pass must
        // take off more than a tenth, and each later repeat, passing the filter once more, must
        // lose at least a further 5%.
        EXPECT_LT (first, 0.9);
        EXPECT_LT (second, 0.95 * first) << "tilt " << c.tilt;
        EXPECT_LT (third, 0.95 * second) << "tilt " << c.tilt;
    }
}

TEST (TapeDelayLine, FullFeedbackWithTiltNeverGrows)
{
    // The tilt's filters peak a little above 1 near their corner; in the loop at full feedback that
    // peak used to make every repeat louder than the last until the numbers overflowed.
    constexpr std::size_t delaySamples = 441;
    // 6000 repeats of 441 samples make 2,646,000 samples, 60 s at 44.1 kHz.
    constexpr std::size_t repeats = 6000; // a minute

    for (const float tilt : { -1.0f, -0.3f, 0.2f, 1.0f })
    {
        TapeDelayLine delay;
        prepareEchoOnly (delay);
        delay.setFeedback (1.0f);
        delay.setTilt (tilt);
        ASSERT_TRUE (settle (delay, static_cast<float> (delaySamples)));

        auto input = noise (delaySamples, 9);
        // One delay's worth of noise is the only input and the rest is zeros, so all later output
        // consists of repeats.
        input.resize (delaySamples * repeats, 0.0f);
        const auto output = run (delay, input);

        // A hundred repeats to a window, so that the few samples by which each pass through the
        // filter delays a repeat do not move energy between windows.
        constexpr std::size_t window = 100 * delaySamples;
        const double firstSecond = energy (output, 0, window);
        for (std::size_t start = window; start < output.size(); start += window)
            ASSERT_LE (energy (output, start, start + window), firstSecond) << "tilt " << tilt << ", sample " << start;
    }
}

TEST (TapeDelayLine, TiltWithinOneHundredthLeavesTheSignalAlone)
{
    const auto input = noise (8000, 3);
    auto outputWithTilt = [&input] (float tilt)
    {
        TapeDelayLine delay;
        prepareEchoOnly (delay);
        delay.setFeedback (0.7f);
        delay.setTilt (tilt);
        // Set without settling and identically for each tilt, so that the outputs differ only
        // through the tilt and can be compared sample for sample.
        delay.setDelayTime (441.0f);
        return run (delay, input);
    };

    const auto untilted = outputWithTilt (0.0f);
    // A tilt of ±0.01 must give exactly the untilted samples, not merely close ones.
    EXPECT_EQ (outputWithTilt (0.01f), untilted);
    EXPECT_EQ (outputWithTilt (-0.01f), untilted);
    // Filtered, but mixed in at nothing below 0.05.
    EXPECT_EQ (outputWithTilt (0.04f), untilted);
    // At 0.2 the filtered signal is mixed in, and the output must change.
    EXPECT_NE (outputWithTilt (0.2f), untilted);
}

TEST (TapeDelayLine, NonFiniteInputIsTakenAsSilence)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        TapeDelayLine delay;
        prepareEchoOnly (delay);
        delay.setFeedback (1.0f);
        ASSERT_TRUE (settle (delay, 441.0f));

        auto input = impulse (2000);
        // Sample 100 lies between the impulse at 0 and its first echo at 441.
        input[100] = bad;
        const auto output = run (delay, input);
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (output[i])) << "at sample " << i;
            // The impulse keeps repeating; the bad sample left no trace.
            ASSERT_NEAR (output[i], i % 441 == 0 && i > 0 ? 1.0f : 0.0f, dryLeak) << "at sample " << i;
        }
    }
}

TEST (TapeDelayLine, NonFiniteSettingsAreIgnored)
{
    // Each setter, prepare included, is given NaN and then infinity after the delay has settled.
    // The output must then equal, sample for sample, that of a reference that never saw the bad
    // value.
    const std::function<void (TapeDelayLine&, float)> setters[] = {
        [] (TapeDelayLine& d, float v) { d.setFeedback (v); },
        [] (TapeDelayLine& d, float v) { d.setTilt (v); },
        [] (TapeDelayLine& d, float v) { d.setSpread (v); },
        [] (TapeDelayLine& d, float v) { d.setDelayTime (v); },
        [] (TapeDelayLine& d, float v) { d.prepare (v); },
    };
    const auto input = noise (4000, 11);

    TapeDelayLine reference;
    prepareEchoOnly (reference);
    reference.setFeedback (0.5f);
    ASSERT_TRUE (settle (reference, 441.0f));
    const auto expected = run (reference, input);

    for (std::size_t s = 0; s < std::size (setters); ++s)
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            TapeDelayLine delay;
            prepareEchoOnly (delay);
            delay.setFeedback (0.5f);
            ASSERT_TRUE (settle (delay, 441.0f));
            setters[s] (delay, bad);
            EXPECT_EQ (run (delay, input), expected) << "setter " << s << " given " << bad;
        }
}

TEST (TapeDelayLine, NothingAllocatesAfterConstruction)
{
    TapeDelayLine delay;
    const auto input = noise (stepSamples, 5);
    std::vector<float> left (stepSamples), right (stepSamples);

    // The counter is created after the delay is constructed, so that preparing, every setter,
    // processing at times of 300, 14400 and 0 samples, reset and advanceDelayTime must together
    // show zero allocations.
    const AllocationCounter allocations;
    delay.prepare (48000.0f);
    delay.setSpread (1.0f);
    delay.setFeedback (0.8f);
    delay.setTilt (-0.6f);
    for (const float time : { 300.0f, 14400.0f, 0.0f })
    {
        delay.setDelayTime (time);
        for (int step = 0; step < 200; ++step)
        {
            left = input;
            right = input;
            delay.process (left.data(), right.data(), stepSamples);
        }
    }
    delay.reset();
    delay.advanceDelayTime();
    EXPECT_EQ (allocations.getCount(), 0u);
}
