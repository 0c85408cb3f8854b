/*
 * Synthesises the built-in pack's loops and encodes them as Ogg Vorbis files whose bytes repeat
 * from run to run. Each generator seeds its own juce::Random with a fixed number, places
 * FactoryVoices notes on a LoopCanvas four or two bars long at 80 beats per minute, and runs
 * FactoryEffects over it through processCircular. It then hands the canvas to finish, which
 * normalises the peak and renders it. renderAll calls every generator in a fixed order; encode
 * writes one sample through the framework's Ogg writer, then rewrites each page's serial number
 * and checksum so that identical audio gives identical files.
 */
#include "FactorySamples.h"
#include "FactoryEffects.h"
#include "FactoryVoices.h"
#include "LoopCanvas.h"
#include "SynthPrimitives.h"

using SynthPrimitives::toSamples;

namespace
{
    // At 80 beats per minute a beat is 0.75 s and a bar 3 s, so the long loops last 12 s and the
    // short ones 6 s.
    constexpr double beatSeconds = 60.0 / 80.0;
    constexpr double barSeconds = 4.0 * beatSeconds;
    constexpr int longBars = 4;
    constexpr int shortBars = 2;
    // Each finished loop is scaled to this peak, below full scale.
    constexpr float normalisedPeak = 0.8f;
    constexpr int oggQualityIndex = 4;
    // Fixed serial that setOggSerialNumber writes into every Ogg page.
    constexpr juce::uint32 oggSerialNumber = 0x53707773;

    // The long loops run Cmaj9 | Am11 | Fmaj9 | G6/9; the short ones Fmaj9 | Em7.
    using Chord = std::vector<int>;
    // Each chord is a list of MIDI notes, one chord per bar of the four-bar loops, picked by the
    // bar index.
    const std::vector<Chord> padChords { { 52, 55, 59, 62 }, { 52, 55, 60, 62 }, { 52, 55, 57, 60 }, { 50, 55, 57, 59 } };
    const std::vector<Chord> keyChords { { 67, 71, 74, 76 }, { 64, 67, 72, 74 }, { 69, 72, 76, 79 }, { 69, 71, 74, 79 } };
    const std::vector<Chord> choirChords { { 55, 59, 64 }, { 55, 60, 64 }, { 57, 60, 64 }, { 55, 59, 62 } };
    const std::vector<Chord> shimmerChords { { 79, 83, 86, 88 }, { 76, 79, 84, 86 }, { 81, 84, 88, 91 }, { 79, 81, 83, 86 } };
    const std::vector<int> bassRoots { 36, 33, 29, 31 };
    // One voicing per bar of the two-bar Dust Chords loop.
    const std::vector<Chord> dustVoicings { { 57, 60, 64, 67 }, { 55, 59, 62, 64 } };

    // Ogg page header layout: 27 fixed bytes with the segment count in the last one, then that
    // many segment sizes; the serial and the checksum are little-endian 32-bit fields.
    constexpr int oggPageHeaderBytes = 27;
    constexpr int oggSerialOffset = 14;
    constexpr int oggChecksumOffset = 22;
    constexpr int oggSegmentCountOffset = 26;
    constexpr juce::uint32 oggChecksumPolynomial = 0x04c11db7;

    // Beats to samples at the fixed tempo, e.g. 3.5 beats is 2.625 s.
    int beatsToSamples (double beats) { return toSamples (beats * beatSeconds); }

    // Bitwise CRC, most significant bit first, starting from zero with no final inversion, as Ogg
    // pages use; it must run over a page whose checksum field is already zeroed.
    juce::uint32 oggChecksum (const juce::uint8* data, size_t size)
    {
        juce::uint32 crc = 0;

        for (size_t i = 0; i < size; ++i)
        {
            crc ^= (juce::uint32) data[i] << 24;

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ oggChecksumPolynomial : crc << 1;
        }

        return crc;
    }

    // The framework's Ogg writer takes a random stream serial number; this sets a fixed one in
    // every page and mends the page checksums, so that the pack is the same from build to build.
    bool setOggSerialNumber (juce::MemoryBlock& file, juce::uint32 serial)
    {
        auto* bytes = static_cast<juce::uint8*> (file.getData());
        size_t position = 0;

        while (position < file.getSize())
        {
            // Returns false when fewer than a header's bytes remain or the "OggS" capture pattern
            // is missing, so a truncated or malformed stream is reported instead of patched.
            if (position + oggPageHeaderBytes > file.getSize() || std::memcmp (bytes + position, "OggS", 4) != 0)
                return false;

            auto* page = bytes + position;
            const auto segments = (size_t) page[oggSegmentCountOffset];
            // Header plus segment table come first and are bounds-checked before the table is
            // read; each table byte then adds to the body size, e.g. segments of 255 and 10 give a
            // page of 27 + 2 + 265 bytes.
            auto pageSize = (size_t) oggPageHeaderBytes + segments;

            if (position + pageSize > file.getSize())
                return false;

            for (size_t i = 0; i < segments; ++i)
                pageSize += page[oggPageHeaderBytes + i];

            if (position + pageSize > file.getSize())
                return false;

            // The serial goes in first because the checksum covers it, and the checksum field must
            // be zero while the checksum is computed.
            for (int i = 0; i < 4; ++i)
            {
                page[oggSerialOffset + i] = (juce::uint8) ((serial >> (8 * i)) & 0xff);
                page[oggChecksumOffset + i] = 0;
            }

            const auto crc = oggChecksum (page, pageSize);

            for (int i = 0; i < 4; ++i)
                page[oggChecksumOffset + i] = (juce::uint8) ((crc >> (8 * i)) & 0xff);

            // Pages follow one another without gaps, so the next starts right after this page's
            // last body byte; the loop returns true only when the last page ends exactly at the
            // block's end.
            position += pageSize;
        }

        return true;
    }

    // A few milliseconds of looseness, as a player would leave.
    int humanise (juce::Random& random, double milliseconds)
    {
        // A uniform offset within plus or minus the given milliseconds, e.g. 6.0 gives between
        // -0.006 s and +0.006 s; each call takes one random number, so the order of calls fixes
        // the result.
        return toSamples ((random.nextDouble() * 2.0 - 1.0) * milliseconds * 0.001);
    }

    FactorySample finish (const juce::String& path, LoopCanvas& canvas, int bars, bool mono)
    {
        // Normalises before rendering, and mono is chosen only for the basses. The length comes
        // from the bar count rather than the canvas, e.g. 4 bars give 12 s.
        canvas.normalise (normalisedPeak);
        return { path, canvas.render (mono), bars * barSeconds };
    }

    FactorySample humvalePad()
    {
        // Each generator has its own fixed seed, so its output does not depend on which generators
        // ran before it.
        juce::Random random (101);
        LoopCanvas canvas (toSamples (longBars * barSeconds));

        for (int bar = 0; bar < longBars; ++bar)
        {
            const auto& chord = padChords[(size_t) bar];

            for (auto note : chord)
                canvas.add (FactoryVoices::pad (note, barSeconds, random), toSamples (bar * barSeconds) + std::abs (humanise (random, 25.0)),
                            0.22f, random.nextFloat() * 0.6f - 0.3f);

            // The top voice an octave up, quietly, for air.
            canvas.add (FactoryVoices::pad (chord.back() + 12, barSeconds, random), toSamples (bar * barSeconds + 0.15), 0.07f, 0.0f);
        }

        // The effects run in the order chorus, reverb, band, and each goes through
        // processCircular; changing the order changes the sound.
        canvas.processCircular (FactoryEffects::chorus (canvas.getLength(), 3.5, 3, 0.6f));
        canvas.processCircular (FactoryEffects::reverb (3.5, 5000.0, 0.55f), 2);
        canvas.processCircular (FactoryEffects::band (60.0, 9000.0));
        return finish ("Pads/Humvale Pad", canvas, longBars, false);
    }

    FactorySample humvaleKeys()
    {
        juce::Random random (202);
        LoopCanvas canvas (toSamples (longBars * barSeconds));
        // beat within the bar, chord tone, velocity
        const std::vector<std::tuple<double, int, float>> figure {
            { 0.0, 3, 0.7f }, { 0.5, 1, 0.45f }, { 1.5, 2, 0.5f }, { 2.0, 0, 0.55f }, { 3.0, 2, 0.45f }, { 3.5, 1, 0.35f }
        };

        for (int bar = 0; bar < longBars; ++bar)
        {
            for (auto [beat, tone, velocity] : figure)
            {
                // tone indexes the bar's four-note chord from 0 (lowest) to 3 (highest), so tone 3
                // on beat 0 of bar 0 is note 76.
                const auto note = keyChords[(size_t) bar][(size_t) tone];
                const auto start = toSamples (bar * barSeconds) + beatsToSamples (beat) + humanise (random, 6.0);
                // Pans by pitch around note 72: note 79 sits at +0.25 and note 64 at about -0.29.
                const auto pan = 0.25f * (float) (note - 72) / 7.0f;
                // Each note is held for 1.1 beats, with up to 0.05 of random extra velocity.
                canvas.add (FactoryVoices::electricPiano (note, beatSeconds * 1.1, velocity + 0.05f * random.nextFloat()), start, 0.5f, pan);
            }
        }

        canvas.processCircular (FactoryEffects::chorus (canvas.getLength(), 2.0, 4, 0.35f));
        canvas.processCircular (FactoryEffects::reverb (2.2, 6000.0, 0.25f));
        return finish ("Keys/Humvale Keys", canvas, longBars, false);
    }

    FactorySample shimmer()
    {
        juce::Random random (303);
        LoopCanvas canvas (toSamples (longBars * barSeconds));
        // The air layer gets its own canvas so it can be filtered and normalised to a 0.07 peak
        // before the grains join it.
        LoopCanvas air (canvas.getLength());
        juce::AudioBuffer<float> noise (2, canvas.getLength());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

        air.add (noise, 0, 1.0f);
        air.processCircular (FactoryEffects::breathingNoiseFilter (air.getLength(), 2500.0, 6500.0));
        air.normalise (0.07f);
        // Mixed in before the grains are added, so the chorus, reverb and band below shape both.
        canvas.mix (air, 1.0f);

        for (int bar = 0; bar < longBars; ++bar)
        {
            for (int grain = 0; grain < 4; ++grain)
            {
                // Four grains per bar, each on a random note of the bar's chord at a random time
                // within the bar.
                const auto note = shimmerChords[(size_t) bar][(size_t) random.nextInt (4)];
                const auto start = toSamples (bar * barSeconds + random.nextDouble() * barSeconds);
                canvas.add (FactoryVoices::shimmerGrain (note), start, 0.12f, random.nextFloat() * 1.6f - 0.8f);
            }
        }

        canvas.processCircular (FactoryEffects::chorus (canvas.getLength(), 4.0, 2, 0.5f));
        canvas.processCircular (FactoryEffects::reverb (5.0, 7000.0, 0.8f), 2);
        canvas.processCircular (FactoryEffects::band (250.0, 12000.0));
        return finish ("Textures/Shimmer", canvas, longBars, false);
    }

    FactorySample humvaleBass()
    {
        LoopCanvas canvas (toSamples (longBars * barSeconds));

        for (int bar = 0; bar < longBars; ++bar)
        {
            const auto root = bassRoots[(size_t) bar];
            // Each root is held for 2.65 s, almost a full bar, plus the bass release.
            canvas.add (FactoryVoices::bass (root, barSeconds - 0.35), toSamples (bar * barSeconds), 0.8f);
            // A soft octave on the last beat leads into the next bar.
            canvas.add (FactoryVoices::bass (root + 12, beatSeconds * 0.6), toSamples (bar * barSeconds) + beatsToSamples (3.5), 0.3f);
        }

        // Rendered mono, like Dust Bass.
        return finish ("Bass/Humvale Bass", canvas, longBars, true);
    }

    FactorySample glassBells()
    {
        juce::Random random (404);
        LoopCanvas canvas (toSamples (longBars * barSeconds));
        // bar, beat, note, velocity
        const std::vector<std::tuple<int, double, int, float>> melody {
            { 0, 0.0, 88, 0.8f }, { 0, 1.5, 79, 0.55f }, { 0, 2.0, 86, 0.7f }, { 0, 3.0, 84, 0.6f },
            { 1, 0.0, 84, 0.75f }, { 1, 1.0, 88, 0.6f }, { 1, 2.5, 83, 0.55f }, { 1, 3.0, 81, 0.6f },
            { 2, 0.0, 81, 0.75f }, { 2, 1.0, 84, 0.6f }, { 2, 1.5, 88, 0.55f }, { 2, 3.0, 91, 0.65f },
            { 3, 0.0, 86, 0.75f }, { 3, 1.5, 83, 0.55f }, { 3, 2.0, 79, 0.6f }, { 3, 3.0, 81, 0.55f },
        };

        // Bells pan by pitch around note 85: note 91 sits at +0.3 and note 79 at -0.3.
        for (auto [bar, beat, note, velocity] : melody)
            canvas.add (FactoryVoices::bell (note, velocity), toSamples (bar * barSeconds) + beatsToSamples (beat) + humanise (random, 4.0),
                        0.5f, 0.3f * (float) (note - 85) / 6.0f);

        canvas.processCircular (FactoryEffects::reverb (3.0, 8000.0, 0.45f), 2);
        return finish ("Keys/Glass Bells", canvas, longBars, false);
    }

    FactorySample choir()
    {
        juce::Random random (505);
        LoopCanvas canvas (toSamples (longBars * barSeconds));

        // Chord notes start up to 40 ms late, each with a random pan within plus or minus 0.4.
        for (int bar = 0; bar < longBars; ++bar)
            for (auto note : choirChords[(size_t) bar])
                canvas.add (FactoryVoices::choir (note, barSeconds, random), toSamples (bar * barSeconds) + std::abs (humanise (random, 40.0)),
                            0.35f, random.nextFloat() * 0.8f - 0.4f);

        canvas.processCircular (FactoryEffects::chorus (canvas.getLength(), 3.0, 2, 0.4f));
        canvas.processCircular (FactoryEffects::reverb (4.0, 5000.0, 0.6f), 2);
        canvas.processCircular (FactoryEffects::band (120.0, 8000.0));
        return finish ("Pads/Choir", canvas, longBars, false);
    }

    FactorySample air()
    {
        juce::Random random (606);
        LoopCanvas canvas (toSamples (longBars * barSeconds));
        juce::AudioBuffer<float> noise (2, canvas.getLength());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

        // The whole loop is noise at full gain, shaped only by the effects below.
        canvas.add (noise, 0, 1.0f);
        canvas.processCircular (FactoryEffects::breathingNoiseFilter (canvas.getLength(), 900.0, 5000.0));
        canvas.processCircular (FactoryEffects::reverb (2.5, 6000.0, 0.5f), 2);
        return finish ("Textures/Air", canvas, longBars, false);
    }

    FactorySample dustChords()
    {
        juce::Random random (707);
        LoopCanvas canvas (toSamples (shortBars * barSeconds));
        // beat, length in beats, velocity
        const std::vector<std::tuple<double, double, float>> comp { { 0.0, 1.4, 0.6f }, { 1.75, 0.6, 0.42f }, { 2.5, 1.3, 0.5f } };

        for (int bar = 0; bar < shortBars; ++bar)
        {
            for (auto [beat, length, velocity] : comp)
            {
                // One start per hit, up to 8 ms early or late; the roll below moves on from it.
                auto start = toSamples (bar * barSeconds) + beatsToSamples (beat) + humanise (random, 8.0);

                // Rolled up from the lowest note, as fingers land.
                for (auto note : dustVoicings[(size_t) bar])
                {
                    // Pans by pitch around note 60 by a tenth per seven semitones, e.g. note 67 at
                    // +0.1.
                    canvas.add (FactoryVoices::electricPiano (note, length * beatSeconds, velocity), start, 0.4f, 0.1f * (float) (note - 60) / 7.0f);
                    // Each higher note lands 12 ms after the one below, so a four-note roll
                    // spreads over 36 ms.
                    start += toSamples (0.012);
                }
            }
        }

        canvas.processCircular (FactoryEffects::chorus (canvas.getLength(), 2.5, 3, 0.4f));
        canvas.processCircular (FactoryEffects::band (90.0, 4200.0));
        canvas.processCircular (FactoryEffects::reverb (1.8, 4000.0, 0.25f));
        return finish ("Keys/Dust Chords", canvas, shortBars, false);
    }

    FactorySample dustBass()
    {
        LoopCanvas canvas (toSamples (shortBars * barSeconds));
        // bar, beat, length in beats, note
        const std::vector<std::tuple<int, double, double, int>> line {
            { 0, 0.0, 1.5, 41 }, { 0, 1.75, 0.5, 48 }, { 0, 2.5, 1.2, 41 },
            { 1, 0.0, 1.5, 40 }, { 1, 1.75, 0.5, 47 }, { 1, 2.5, 1.2, 40 },
        };

        // Each note lasts its length in beats, e.g. the first F lasts 1.5 beats (1.125 s) plus the
        // bass release.
        for (auto [bar, beat, length, note] : line)
            canvas.add (FactoryVoices::bass (note, length * beatSeconds), toSamples (bar * barSeconds) + beatsToSamples (beat), 0.8f);

        return finish ("Bass/Dust Bass", canvas, shortBars, true);
    }

    FactorySample dustBeat()
    {
        juce::Random random (808);
        LoopCanvas canvas (toSamples (shortBars * barSeconds));
        // Maps a sixteenth step to a sample offset: step 5 is 1.25 beats plus 35 ms because it is
        // odd, and 32 steps fill the two bars.
        const auto stepSamples = [] (int step)
        {
            // Sixteenths, the off ones late: a lazy swing.
            return beatsToSamples (step * 0.25) + (step % 2 == 1 ? toSamples (0.035) : 0);
        };

        // Step and velocity pairs on the 32-step grid.
        const std::vector<std::pair<int, float>> kicks { { 0, 1.0f }, { 7, 0.55f }, { 10, 0.9f }, { 16, 1.0f }, { 22, 0.8f }, { 26, 0.9f } };
        const std::vector<std::pair<int, float>> snares { { 4, 0.9f }, { 12, 0.95f }, { 20, 0.9f }, { 28, 0.95f }, { 31, 0.25f } };

        for (auto [step, velocity] : kicks)
            canvas.add (FactoryVoices::kick (velocity, random), stepSamples (step), 0.9f);

        for (auto [step, velocity] : snares)
            canvas.add (FactoryVoices::snare (velocity, random), stepSamples (step), 0.7f, 0.05f);

        // A hat on every eighth (each even step); those on the beat, where the step divides by 4,
        // are louder, and step 30 is the one open hat.
        for (int step = 0; step < 32; step += 2)
        {
            const auto open = step == 30;
            const auto velocity = (step % 4 == 0 ? 0.55f : 0.38f) + 0.08f * random.nextFloat();
            canvas.add (FactoryVoices::hat (velocity, open, random), stepSamples (step), 0.5f, 0.25f);
        }

        // One quiet extra closed hat on the swung odd step 15.
        canvas.add (FactoryVoices::hat (0.25f, false, random), stepSamples (15), 0.5f, 0.25f);
        canvas.processCircular (FactoryEffects::saturate (1.5f));
        canvas.processCircular (FactoryEffects::band (35.0, 8500.0));
        canvas.processCircular (FactoryEffects::reverb (0.8, 5000.0, 0.15f));
        return finish ("Drums/Dust Beat", canvas, shortBars, false);
    }

    FactorySample tapeCrackle()
    {
        juce::Random random (909);
        LoopCanvas canvas (toSamples (shortBars * barSeconds));
        juce::AudioBuffer<float> bed (2, canvas.getLength());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < bed.getNumSamples(); ++i)
                bed.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * 0.05f);

        canvas.add (bed, 0, 1.0f);
        // Fourteen crackles per second of loop: 14 × 6 s gives 84.
        const auto crackles = (int) (14 * shortBars * barSeconds);

        for (int i = 0; i < crackles; ++i)
        {
            // Mostly faint ticks, now and then a pop.
            const auto size = std::pow (random.nextFloat(), 3.0f);
            // Cubing a uniform number keeps most sizes small, so velocities cluster near 0.15 and
            // seldom reach 1.0; positions fall anywhere in the loop.
            canvas.add (FactoryVoices::crackle (0.15f + 0.85f * size, random), random.nextInt (canvas.getLength()), 0.8f,
                        random.nextFloat() * 1.4f - 0.7f);
        }

        canvas.processCircular (FactoryEffects::band (400.0, 3500.0));
        return finish ("Textures/Tape Crackle", canvas, shortBars, false);
    }
}

const juce::String FactorySamples::fileExtension { ".ogg" };

// The push order is the fixed order renderAll promises, and each generator seeds its own random.
std::vector<FactorySample> FactorySamples::renderAll()
{
    std::vector<FactorySample> samples;
    samples.push_back (humvalePad());
    samples.push_back (humvaleKeys());
    samples.push_back (shimmer());
    samples.push_back (humvaleBass());
    samples.push_back (glassBells());
    samples.push_back (choir());
    samples.push_back (air());
    samples.push_back (dustChords());
    samples.push_back (dustBass());
    samples.push_back (dustBeat());
    samples.push_back (tapeCrackle());
    return samples;
}

juce::MemoryBlock FactorySamples::encode (const FactorySample& sample)
{
    juce::MemoryBlock block;
    juce::OggVorbisAudioFormat format;

    {
        // The writer writes into block from its start, with the sample's channel count, 16 bits,
        // no metadata and quality option oggQualityIndex.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (block, false), sampleRate,
                                                                                 (unsigned int) sample.audio.getNumChannels(), 16, {},
                                                                                 oggQualityIndex));
        // Any writer failure gives an empty block. The writer lives only inside these braces, so
        // it has finished writing into block before the pages are patched below.
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (sample.audio, 0, sample.audio.getNumSamples()))
            return {};
    }

    // An empty block is also returned when the pages cannot be parsed.
    if (! setOggSerialNumber (block, oggSerialNumber))
        return {};

    return block;
}
