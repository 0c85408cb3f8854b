/*
 * Tests BarSync, which is given the host position for each block and returns an offset inside the
 * block where a counted bar line falls, or -1 when there is none. Host builds position info for a
 * steady tempo and meter, run feeds it block by block and collects absolute samples, and
 * reportedSampleFor predicts where each bar line should be reported. Parameterised cases vary the
 * bar count, meter and block size. Further tests cover jumps followed by resync, host start,
 * changing the bar count, missing or broken host information, and positions far from zero.
 */
#include "engine/BarSync.h"

#include <gtest/gtest.h>
#include <ostream>
#include <cmath>
#include <vector>

namespace
{
    // 32768 Hz at 60 or 120 bpm makes a quarter note a power of two in samples, so every position
    // below is exact in double precision and the expected samples need no tolerance.
    constexpr double sampleRate = 32768.0;

    // A fake host with a steady tempo and meter; positionAt derives every field from an absolute
    // sample.
    struct Host
    {
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
        bool playing = true;
        bool giveLastBarStart = true;

        double samplesPerQuarter() const        { return sampleRate * 60.0 / bpm; }
        // Bar length in quarter notes is numerator times four over denominator; 6/8 gives 6 * 4 /
        // 8 = 3 quarters.
        double barQuarters() const              { return numerator * 4.0 / denominator; }
        // At 120 bpm in 4/4: 32768 * 60 / 120 = 16384 samples per quarter, times 4 = 65536 samples
        // per bar.
        double barSamples() const               { return barQuarters() * samplesPerQuarter(); }

        juce::AudioPlayHead::PositionInfo positionAt (juce::int64 sample) const
        {
            juce::AudioPlayHead::PositionInfo info;
            const auto ppq = (double) sample / samplesPerQuarter();
            info.setIsPlaying (playing);
            info.setBpm (bpm);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
            info.setPpqPosition (ppq);
            if (giveLastBarStart)
                info.setPpqPositionOfLastBarStart (std::floor (ppq / barQuarters()) * barQuarters());
            return info;
        }
    };

    // Runs the host from a sample for a number of blocks; returns the absolute samples reported.
    std::vector<juce::int64> run (BarSync& sync, const Host& host, juce::int64 start, int blockSize, int blocks)
    {
        std::vector<juce::int64> reported;
        for (int b = 0; b < blocks; ++b)
        {
            const auto blockStart = start + (juce::int64) b * blockSize;
            const auto offset = sync.getStartOffset (host.positionAt (blockStart), blockSize);
            // A negative offset means there is no bar line to report in this block.
            if (offset >= 0)
                reported.push_back (blockStart + offset);
        }
        return reported;
    }

    // A bar line exactly at a block's end belongs to that block and is reported at its last sample.
    juce::int64 reportedSampleFor (juce::int64 barSample, int blockSize)
    {
        // Subtracting 1 puts a bar line that sits exactly on a block boundary into the earlier
        // block; bar 0 has no earlier block and stays in block 0. A bar at 512 with 512-sample
        // blocks gives block 0 and is reported at 0 + min (512, 511) = 511.
        const auto blockIndex = barSample == 0 ? 0 : (barSample - 1) / blockSize;
        const auto blockStart = blockIndex * blockSize;
        return blockStart + std::min<juce::int64> (barSample - blockStart, blockSize - 1);
    }

    struct CountdownCase
    {
        const char* name;
        int bars;
        double bpm;
        int numerator, denominator;
        int blockSize;
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const CountdownCase& c, std::ostream* os)   { *os << c.name; }

    // Block sizes 333, 480, 256 and 1000 leave bar lines at various places inside blocks, while
    // 512 divides 65536 and puts every 4/4 bar line on a block edge.
    const CountdownCase countdownCases[] = {
        { "EveryBarIn4_4",          1, 120.0, 4, 4, 480 },
        { "EveryTwoBarsIn4_4",      2, 120.0, 4, 4, 480 },
        { "EveryFourBarsIn4_4",     4, 120.0, 4, 4, 480 },
        { "EveryBarIn3_4At60",      1,  60.0, 3, 4, 333 },
        { "EveryTwoBarsIn6_8",      2, 120.0, 6, 8, 256 },
        { "EveryFourBarsIn7_8",     4, 120.0, 7, 8, 1000 },
        { "BarLinesOnBlockEdges",   1, 120.0, 4, 4, 512 },
        { "CountedOnceOnBlockEdges", 4, 120.0, 4, 4, 512 },
    };

    class BarSyncCountdown : public ::testing::TestWithParam<CountdownCase> {};
}

TEST_P (BarSyncCountdown, ReturnsEveryNthBarLine)
{
    const auto& c = GetParam();
    Host host;
    host.bpm = c.bpm;
    host.numerator = c.numerator;
    host.denominator = c.denominator;

    BarSync sync;
    sync.setSampleRate (sampleRate);
    sync.setEnabled (true);
    sync.setBars (c.bars);

    const auto barSamples = (juce::int64) host.barSamples();
    // Each case runs twelve bars' worth of samples, rounded down to whole blocks.
    const auto blocks = (int) (barSamples * 12 / c.blockSize);
    const auto reported = run (sync, host, 0, c.blockSize, blocks);

    std::vector<juce::int64> expected;
    // Expected reports start at bar 0 and step by the case's bar count, keeping only those inside
    // the blocks actually run; in 3/4 at 60 bpm a bar is 3 * 32768 = 98304 samples.
    for (juce::int64 bar = 0; reportedSampleFor (bar * barSamples, c.blockSize) < (juce::int64) blocks * c.blockSize; bar += c.bars)
        expected.push_back (reportedSampleFor (bar * barSamples, c.blockSize));

    EXPECT_EQ (reported, expected);
}

// The name generator makes each instantiation read as its case name in test output.
INSTANTIATE_TEST_SUITE_P (Meters, BarSyncCountdown, ::testing::ValuesIn (countdownCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BarSync, JumpInFirstHalfCountsTheBarItEnds)
{
    // Bars of 65536 samples, every fourth bar line. A jump at a quarter of bar 5 restarts the
    // count so that bar line 6 is the first: the return comes at bar line 9. A jump at three
    // quarters makes bar line 7 the first: the return comes at bar line 10.
    for (const auto [fraction, expectedBar] : { std::pair { 0.25, 9 }, std::pair { 0.75, 10 } })
    {
        Host host;
        BarSync sync;
        sync.setSampleRate (sampleRate);
        sync.setEnabled (true);
        sync.setBars (4);

        const int blockSize = 256;
        const auto bar = (juce::int64) host.barSamples();
        // For the 0.25 case, 5 * 65536 + 16384 = 344064, a multiple of 256, so the second run
        // starts exactly at the jump.
        const auto jumpSample = 5 * bar + (juce::int64) (fraction * (double) bar);

        // Runs up to the jump so the count is already under way before resync.
        run (sync, host, 0, blockSize, (int) (jumpSample / blockSize));
        // After resync the count starts again from the next position given, as after a host jump.
        sync.resync();
        const auto reported = run (sync, host, jumpSample, blockSize, (int) (6 * bar / blockSize));

        ASSERT_FALSE (reported.empty()) << fraction;
        EXPECT_EQ (reported.front(), reportedSampleFor (expectedBar * bar, blockSize)) << fraction;
    }
}

TEST (BarSync, HostStartCountsTheFirstBarLineItReaches)
{
    // The count is set up while the host stands (as at construction); the host then starts a
    // quarter into bar 2: the first bar line it reaches returns the tape, then every fourth.
    Host host;
    BarSync sync;
    sync.setSampleRate (sampleRate);
    sync.setEnabled (true);
    sync.setBars (4);

    const auto bar = (juce::int64) host.barSamples();
    // Blocks while the host stands set the count up without reporting anything.
    host.playing = false;
    run (sync, host, 0, 256, 64);
    host.playing = true;
    // The host starts at 65536 + 16384 = 81920, a quarter past the bar line at 65536; the first
    // line it reaches is at 131072, then one every four bars.
    const auto start = bar + bar / 4;
    const auto reported = run (sync, host, start, 256, (int) (9 * bar / 256));

    EXPECT_EQ (reported, (std::vector<juce::int64> { reportedSampleFor (2 * bar, 256), reportedSampleFor (6 * bar, 256),
                                                     reportedSampleFor (10 * bar, 256) }));
}

TEST (BarSync, ChangingBarsRestartsTheCount)
{
    Host host;
    BarSync sync;
    sync.setSampleRate (sampleRate);
    sync.setEnabled (true);
    sync.setBars (4);

    const auto bar = (juce::int64) host.barSamples();
    run (sync, host, 0, 256, (int) (bar / 2 / 256));   // fires at bar 0, counts to bar 4 next
    // The count must restart here, so the next report comes at bar 2 rather than at bar 4 as the
    // old count had it.
    sync.setBars (2);
    const auto reported = run (sync, host, bar / 2, 256, (int) (4 * bar / 256));

    ASSERT_FALSE (reported.empty());
    EXPECT_EQ (reported.front(), reportedSampleFor (2 * bar, 256));
}

namespace
{
    struct SilenceCase
    {
        const char* name;
        bool enabled;
        bool playing;
        bool tempo;
        bool timeSignature;
        bool ppq;
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const SilenceCase& c, std::ostream* os)   { *os << c.name; }

    // Each case removes one precondition: enabled, playing, or one of the tempo, time signature
    // and ppq fields.
    const SilenceCase silenceCases[] = {
        { "Disabled",           false, true,  true,  true,  true  },
        { "HostStopped",        true,  false, true,  true,  true  },
        { "NoTempo",            true,  true,  false, true,  true  },
        { "NoTimeSignature",    true,  true,  true,  false, true  },
        { "NoPpqPosition",      true,  true,  true,  true,  false },
    };

    class BarSyncSilence : public ::testing::TestWithParam<SilenceCase> {};
}

TEST_P (BarSyncSilence, ReportsNothing)
{
    const auto& c = GetParam();
    BarSync sync;
    sync.setSampleRate (sampleRate);
    sync.setEnabled (c.enabled);

    for (juce::int64 sample = 0; sample < 300000; sample += 512)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (c.playing);
        if (c.tempo)         info.setBpm (120.0);
        if (c.timeSignature) info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        // 16384 samples per quarter matches 120 bpm at this sample rate, so the fields agree
        // whenever all are present.
        if (c.ppq)           info.setPpqPosition ((double) sample / 16384.0);
        // ASSERT stops at the first block that reports anything and prints its sample.
        ASSERT_EQ (sync.getStartOffset (info, 512), -1) << sample;
    }
}

INSTANTIATE_TEST_SUITE_P (MissingInformation, BarSyncSilence, ::testing::ValuesIn (silenceCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BarSync, BrokenTempoKeepsTheLastGoodOne)
{
    Host host;
    // The reference always gets good info; the tested instance gets the same positions with a
    // broken tempo in two of every three blocks.
    BarSync reference, tested;
    for (auto* sync : { &reference, &tested })
    {
        sync->setSampleRate (sampleRate);
        sync->setEnabled (true);
    }

    const int blockSize = 480;
    std::vector<juce::int64> expected, reported;
    for (int b = 0; b < 2000; ++b)
    {
        const auto start = (juce::int64) b * blockSize;
        auto info = host.positionAt (start);
        if (const auto offset = reference.getStartOffset (info, blockSize); offset >= 0)
            expected.push_back (start + offset);

        // Block 0 and every third block keep the tempo, the others alternately get zero and NaN;
        // since the reports must match, each bad tempo falls back to the last good one.
        if (b > 0 && b % 3 != 0)
            info.setBpm (b % 3 == 1 ? 0.0 : std::numeric_limits<double>::quiet_NaN());
        if (const auto offset = tested.getStartOffset (info, blockSize); offset >= 0)
            reported.push_back (start + offset);
    }

    EXPECT_GT (expected.size(), 5u);
    EXPECT_EQ (reported, expected);
}

TEST (BarSync, NothingBeforeAGoodTempoOrWithAnEmptyMeter)
{
    BarSync sync;
    sync.setSampleRate (sampleRate);
    sync.setEnabled (true);

    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setPpqPosition (0.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });

    // No good tempo has been seen yet, so zero, negative, infinite and NaN tempos must each report
    // nothing.
    for (const auto bpm : { 0.0, -120.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        info.setBpm (bpm);
        EXPECT_EQ (sync.getStartOffset (info, 512), -1) << bpm;
    }

    info.setBpm (120.0);
    // A zero numerator or a zero denominator gives no bar length to count.
    for (const auto meter : { juce::AudioPlayHead::TimeSignature { 0, 4 }, juce::AudioPlayHead::TimeSignature { 4, 0 } })
    {
        info.setTimeSignature (meter);
        EXPECT_EQ (sync.getStartOffset (info, 512), -1);
    }

    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setPpqPosition (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (sync.getStartOffset (info, 512), -1);

    info.setPpqPosition (0.0);
    // With every field valid again, position 0 is itself a bar line and is reported at offset 0 of
    // the block.
    EXPECT_EQ (sync.getStartOffset (info, 512), 0);
}

TEST (BarSync, FarPositionWithoutBarStartStillFindsTheBarLine)
{
    Host host;
    host.giveLastBarStart = false;
    BarSync sync;
    sync.setSampleRate (sampleRate);
    sync.setEnabled (true);

    // A billion quarter notes in: the search must jump there, not walk.
    const auto bar = (juce::int64) host.barSamples();
    // The product is a whole number of 65536-sample bars; stepping back 1000 samples leaves the
    // next bar line inside the 4096-sample block.
    const auto start = (juce::int64) 1000000000 * 16384 / 4 * 4 * 4 - 1000;   // 1000 samples before a bar line
    const auto offset = sync.getStartOffset (host.positionAt (start), 4096);

    EXPECT_EQ (offset, 1000);
    EXPECT_EQ ((start + offset) % bar, 0);
}
