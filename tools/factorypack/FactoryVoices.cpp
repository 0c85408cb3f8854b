/*
 * Synthesises the single notes and hits that FactorySamples places on its loops, each returned as
 * a fresh AudioBuffer at sampleRate. Every voice runs one loop over its samples, working out the
 * time t from the index and then an envelope and an oscillator or filtered noise for that sample;
 * the pad and the choir write two channels, all the others one. Voices that take a juce::Random
 * draw from it for phases, noise and colour, so the caller's seed and its order of calls fix the
 * result. swell supplies the raised-cosine attack and release used by the pad, the choir and the
 * bass.
 */
#include "FactoryVoices.h"
#include "SynthPrimitives.h"

using namespace SynthPrimitives;

namespace
{
    // Pad
    constexpr double padAttackSeconds = 1.1;
    constexpr double padReleaseSeconds = 2.2;
    // Six saws, one per detune, spread unevenly around zero.
    constexpr double padDetuneCents[] = { -14.0, -7.5, -2.0, 3.0, 8.0, 13.5 };
    constexpr double padClosedCutoffHz = 450.0;
    constexpr double padOpenCutoffHz = 2000.0;
    // The pad's filter opens from the closed to the open cutoff during the attack, then settles
    // toward the settled cutoff.
    constexpr double padSettledCutoffHz = 1500.0;

    // Electric piano
    constexpr double pianoReleaseSeconds = 0.35;
    constexpr double pianoIndexStart = 1.7;
    constexpr double pianoIndexEnd = 0.22;
    constexpr double pianoIndexDecaySeconds = 0.32;
    // The tine partial sits at seven times the note frequency.
    constexpr double pianoTineRatio = 7.0;
    constexpr double pianoTineDecaySeconds = 0.045;
    constexpr double pianoWarmthHz = 5200.0;
    constexpr double pianoChorusHz = 1.3;

    // Bell
    constexpr double bellPartials[] = { 1.0, 2.0, 3.01, 4.18, 5.43 };
    constexpr double bellLevels[] = { 1.0, 0.32, 0.12, 0.1, 0.05 };
    constexpr double bellDecaySeconds[] = { 2.4, 1.3, 0.8, 0.5, 0.3 };
    constexpr double bellLengthSeconds = 3.6;

    // Choir
    constexpr double choirAttackSeconds = 0.75;
    constexpr double choirReleaseSeconds = 1.6;
    // Three formant bands, each with its own Q and level at the same index.
    constexpr double formantHz[] = { 800.0, 1150.0, 2900.0 };
    constexpr double formantQ[] = { 6.0, 8.0, 10.0 };
    constexpr double formantLevels[] = { 1.0, 0.55, 0.22 };
    constexpr double vibratoHz = 5.1;
    constexpr double vibratoCents = 11.0;
    constexpr double vibratoDelaySeconds = 0.5;

    // Bass
    constexpr double bassAttackSeconds = 0.012;
    constexpr double bassReleaseSeconds = 0.3;
    constexpr double bassDrive = 1.6;
    constexpr double bassToneHz = 900.0;

    // Drums
    constexpr double kickLengthSeconds = 0.6;
    constexpr double snareLengthSeconds = 0.35;
    constexpr double closedHatSeconds = 0.09;
    constexpr double openHatSeconds = 0.45;

    // Grain
    constexpr double grainAttackSeconds = 0.35;
    constexpr double grainDecaySeconds = 1.2;
    constexpr double grainLengthSeconds = 3.5;

    // e.g. 1200 cents gives 2.0, and -14 cents about 0.992.
    double centsToRatio (double cents) { return std::pow (2.0, cents / 1200.0); }

    // A smooth rise from 0 to 1 over the attack, then 1; a smooth fall over the release after the hold.
    double swell (double t, double attack, double hold, double release)
    {
        // Raised cosine: 0 at t = 0, 0.5 halfway through the attack and 1 at its end. The release
        // starts at hold, not at attack + hold, and x is clamped so that any t past hold + release
        // stays at 0.
        if (t < attack)
            return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / attack);

        if (t < hold)
            return 1.0;

        const auto x = juce::jlimit (0.0, 1.0, (t - hold) / release);
        return 0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * x);
    }

    float noise (juce::Random& random) { return random.nextFloat() * 2.0f - 1.0f; }
}

juce::AudioBuffer<float> FactoryVoices::pad (double midiNote, double holdSeconds, juce::Random& random)
{
    // The buffer spans the hold plus the full release, so the swell has reached zero by the last
    // sample.
    const auto length = toSamples (holdSeconds + padReleaseSeconds);
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    const auto hz = noteHz (midiNote);
    BlepSaw saws[std::size (padDetuneCents)];

    // Random start phases so the six saws do not all begin at the same point of their cycle.
    for (auto& saw : saws)
        saw.phase = random.nextDouble();

    Svf filters[2];

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        double sides[2] = {};

        for (size_t v = 0; v < std::size (saws); ++v)
        {
            // Even voices go three quarters to channel 0 and odd voices three quarters to channel
            // 1, each with a quarter on the other side.
            const auto value = saws[v].next (hz * centsToRatio (padDetuneCents[v]));
            // Alternate voices lean left and right for width that stays mono-compatible.
            sides[v % 2] += value * 0.75;
            sides[(v + 1) % 2] += value * 0.25;
        }

        // The cutoff rises linearly from 450 to 2000 Hz over 1.6 attacks (1.76 s), then falls back
        // toward 1500 Hz with a 1.5 s time constant, e.g. about 1684 Hz at 3.26 s.
        const auto opening = juce::jlimit (0.0, 1.0, t / (padAttackSeconds * 1.6));
        const auto cutoff = t < padAttackSeconds * 1.6
                                ? padClosedCutoffHz + (padOpenCutoffHz - padClosedCutoffHz) * opening
                                : padSettledCutoffHz + (padOpenCutoffHz - padSettledCutoffHz) * std::exp (-(t - padAttackSeconds * 1.6) / 1.5);
        // Dividing by the six voices keeps the summed saws near the level of a single saw.
        const auto gain = swell (t, padAttackSeconds, holdSeconds, padReleaseSeconds) / std::size (saws);

        for (int channel = 0; channel < 2; ++channel)
        {
            // One filter per channel keeps each side's state apart.
            filters[channel].process (sides[channel], cutoff, 0.75);
            out.setSample (channel, i, (float) (filters[channel].low * gain));
        }
    }

    return out;
}

juce::AudioBuffer<float> FactoryVoices::electricPiano (double midiNote, double holdSeconds, float velocity)
{
    const auto hz = noteHz (midiNote);
    // Lower notes ring longer, as on the instrument.
    const auto decaySeconds = 1.9 * std::pow (261.6 / hz, 0.35);
    // With the decay above, middle C (261.6 Hz) decays with a 1.9 s time constant and an octave up
    // with about 1.49 s.
    const auto length = toSamples (holdSeconds + pianoReleaseSeconds);
    juce::AudioBuffer<float> out (1, length);
    OnePole warmth;
    double carrier = 0.0, second = 0.0, modulator = 0.0, tine = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        // The modulation index falls from 1.7 to 0.22, times the velocity, with a 0.32 s time
        // constant, so harder notes start brighter.
        const auto index = velocity * (pianoIndexEnd + (pianoIndexStart - pianoIndexEnd) * std::exp (-t / pianoIndexDecaySeconds));
        const auto modulation = index * std::sin (modulator);
        // Both carriers share one modulator at the note frequency; the second carrier runs 1.3 Hz
        // sharp and beats against the first.
        auto value = std::sin (carrier + modulation) * 0.7 + std::sin (second + modulation) * 0.3;

        // The tine is added only while seven times the note stays below 40% of the sample rate
        // (17640 Hz), that is for notes below about 2520 Hz.
        if (hz * pianoTineRatio < 0.4 * sampleRate)
            value += 0.12 * velocity * std::sin (tine) * std::exp (-t / pianoTineDecaySeconds);

        const auto attack = juce::jmin (1.0, t / 0.002);
        // After the hold, the note dies with a 0.105 s time constant.
        const auto release = t < holdSeconds ? 1.0 : std::exp (-(t - holdSeconds) / (pianoReleaseSeconds * 0.3));
        const auto envelope = attack * std::exp (-t / decaySeconds) * release;
        // Velocity scales the output here on top of the velocity-scaled index and tine.
        out.setSample (0, i, (float) (warmth.lowPass (value, pianoWarmthHz) * envelope * velocity));

        carrier += twoPi * hz / sampleRate;
        second += twoPi * (hz + pianoChorusHz) / sampleRate;
        modulator += twoPi * hz / sampleRate;
        tine += twoPi * hz * pianoTineRatio / sampleRate;
    }

    // A final 50 ms linear ramp to zero, so the buffer ends silent.
    out.applyGainRamp (0, length - toSamples (0.05), toSamples (0.05), 1.0f, 0.0f);
    return out;
}

juce::AudioBuffer<float> FactoryVoices::bell (double midiNote, float velocity)
{
    const auto hz = noteHz (midiNote);
    const auto length = toSamples (bellLengthSeconds);
    juce::AudioBuffer<float> out (1, length);
    out.clear();

    for (size_t p = 0; p < std::size (bellPartials); ++p)
    {
        const auto partialHz = hz * bellPartials[p];

        // Partials above 40% of the sample rate are skipped; at note 91 (about 1568 Hz) the top
        // partial is about 8514 Hz and is kept.
        if (partialHz > 0.4 * sampleRate)
            continue;

        for (int i = 0; i < length; ++i)
        {
            const auto t = i / sampleRate;
            // A 1.5 ms linear attack on each partial.
            const auto attack = juce::jmin (1.0, t / 0.0015);
            const auto value = bellLevels[p] * std::sin (twoPi * partialHz * t) * std::exp (-t / bellDecaySeconds[p]) * attack;
            out.addSample (0, i, (float) (value * velocity * 0.5));
        }
    }

    // Let the last milliseconds fade to nothing, so no note ends on a step.
    out.applyGainRamp (0, length - toSamples (0.2), toSamples (0.2), 1.0f, 0.0f);
    return out;
}

juce::AudioBuffer<float> FactoryVoices::choir (double midiNote, double holdSeconds, juce::Random& random)
{
    const auto hz = noteHz (midiNote);
    const auto length = toSamples (holdSeconds + choirReleaseSeconds);
    juce::AudioBuffer<float> out (2, length);
    // Each channel has its own pair of detunes, so the two sides differ.
    const double detunes[2][2] = { { -7.0, 4.0 }, { -3.0, 8.0 } };
    BlepSaw saws[2][2];
    Svf formants[2][std::size (formantHz)];
    // A random vibrato phase per note keeps the voices of a chord from wavering in step.
    const auto vibratoPhase = random.nextDouble() * twoPi;

    for (auto& side : saws)
        for (auto& saw : side)
            saw.phase = random.nextDouble();

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        // Vibrato depth is zero for the first 0.5 s, then grows linearly to 11 cents by 1.3 s.
        const auto vibratoDepth = vibratoCents * juce::jlimit (0.0, 1.0, (t - vibratoDelaySeconds) / 0.8);
        const auto vibrato = vibratoDepth * std::sin (twoPi * vibratoHz * t + vibratoPhase);
        const auto gain = swell (t, choirAttackSeconds, holdSeconds, choirReleaseSeconds);

        for (int channel = 0; channel < 2; ++channel)
        {
            auto source = 0.0;

            for (int v = 0; v < 2; ++v)
                source += saws[channel][v].next (hz * centsToRatio (detunes[channel][v] + vibrato));

            // noise draws from random on every sample of each channel, so a longer hold takes more
            // of the caller's sequence.
            source += 0.08 * noise (random);

            auto voiced = 0.0;

            // The source feeds three filters in parallel at 800, 1150 and 2900 Hz, and their band
            // outputs are summed with falling levels.
            for (size_t f = 0; f < std::size (formantHz); ++f)
            {
                formants[channel][f].process (source, formantHz[f], formantQ[f]);
                voiced += formants[channel][f].band * formantLevels[f];
            }

            out.setSample (channel, i, (float) (voiced * gain * 0.5));
        }
    }

    return out;
}

juce::AudioBuffer<float> FactoryVoices::bass (double midiNote, double holdSeconds)
{
    const auto hz = noteHz (midiNote);
    const auto length = toSamples (holdSeconds + bassReleaseSeconds);
    juce::AudioBuffer<float> out (1, length);
    OnePole tone;
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto raw = std::sin (phase) + 0.3 * std::sin (2.0 * phase) + 0.12 * std::sin (3.0 * phase);
        // Dividing by tanh(drive) maps a raw value of 1 back to 1, so the drive changes the
        // waveform's shape more than its level.
        const auto shaped = std::tanh (bassDrive * raw) / std::tanh (bassDrive);
        // Starts at 1 and settles to 0.75 with a 0.25 s time constant.
        const auto sustain = 0.75 + 0.25 * std::exp (-t / 0.25);
        const auto gain = swell (t, bassAttackSeconds, holdSeconds, bassReleaseSeconds) * sustain;
        out.setSample (0, i, (float) (tone.lowPass (shaped, bassToneHz) * gain));
        phase += twoPi * hz / sampleRate;
    }

    return out;
}

juce::AudioBuffer<float> FactoryVoices::kick (float velocity, juce::Random& random)
{
    const auto length = toSamples (kickLengthSeconds);
    juce::AudioBuffer<float> out (1, length);
    Svf click;
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        // Pitch falls from 142 Hz at the start toward 47 Hz with a 40 ms time constant.
        const auto hz = 47.0 + 95.0 * std::exp (-t / 0.04);
        auto value = std::sin (phase) * std::exp (-t / 0.3);
        click.process (noise (random), 3000.0, 0.7);
        // A 4 ms burst of noise through a 3 kHz band filter gives the click.
        value += 0.25 * click.band * std::exp (-t / 0.004);
        // A linear fade over the last 50 ms, so the hit ends at zero.
        const auto fadeOut = juce::jmin (1.0, (kickLengthSeconds - t) / 0.05);
        // tanh softly limits the summed body and click before velocity scales them.
        out.setSample (0, i, (float) (std::tanh (1.4 * value) * velocity * fadeOut));
        phase += twoPi * hz / sampleRate;
    }

    return out;
}

juce::AudioBuffer<float> FactoryVoices::snare (float velocity, juce::Random& random)
{
    const auto length = toSamples (snareLengthSeconds);
    juce::AudioBuffer<float> out (1, length);
    Svf band, dust;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        // Two sine tones at 185 and 330 Hz decaying with a 70 ms time constant.
        const auto body = (0.6 * std::sin (twoPi * 185.0 * t) + 0.3 * std::sin (twoPi * 330.0 * t)) * std::exp (-t / 0.07);
        band.process (noise (random), 2600.0, 0.8);
        const auto rattle = band.band * std::exp (-t / 0.15);
        // Body and rattle go through one filter at 7 kHz, and its low output is written.
        dust.process (body + 0.9 * rattle, 7000.0, 0.7);
        const auto fadeOut = juce::jmin (1.0, (snareLengthSeconds - t) / 0.04);
        out.setSample (0, i, (float) (dust.low * velocity * fadeOut));
    }

    return out;
}

juce::AudioBuffer<float> FactoryVoices::hat (float velocity, bool open, juce::Random& random)
{
    const auto seconds = open ? openHatSeconds : closedHatSeconds;
    const auto decay = open ? 0.16 : 0.028;
    const auto length = toSamples (seconds);
    juce::AudioBuffer<float> out (1, length);
    Svf air;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        air.process (noise (random), 8000.0, 0.9);
        const auto fadeOut = juce::jmin (1.0, (seconds - t) / 0.02);
        // The filter's high output at 8 kHz; the open hat lasts 0.45 s with a 0.16 s decay, the
        // closed one 0.09 s with a 0.028 s decay.
        out.setSample (0, i, (float) (air.high * std::exp (-t / decay) * velocity * 0.5 * fadeOut));
    }

    return out;
}

juce::AudioBuffer<float> FactoryVoices::crackle (float velocity, juce::Random& random)
{
    const auto length = toSamples (0.006);
    juce::AudioBuffer<float> out (1, length);
    Svf colour;
    // Each crackle gets its own centre frequency between 1200 and 4700 Hz.
    const auto centreHz = 1200.0 + 3500.0 * random.nextDouble();

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        // A unit impulse on the first sample plus noise that fades with a 0.8 ms time constant.
        const auto impulse = (i == 0 ? 1.0 : 0.0) + 0.3 * noise (random) * std::exp (-t / 0.0008);
        colour.process (impulse, centreHz, 1.2);
        // A linear fade across the 6 ms buffer, reaching near zero at the last sample.
        out.setSample (0, i, (float) (colour.band * velocity * (1.0 - (double) i / length)));
    }

    return out;
}

juce::AudioBuffer<float> FactoryVoices::shimmerGrain (double midiNote)
{
    const auto hz = noteHz (midiNote);
    const auto length = toSamples (grainLengthSeconds);
    juce::AudioBuffer<float> out (1, length);

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        // A sine-squared rise over 0.35 s, then an exponential fall with a 1.2 s time constant and
        // a linear fade over the last 0.3 s of the 3.5 s grain.
        const auto rise = t < grainAttackSeconds ? std::pow (std::sin (0.5 * juce::MathConstants<double>::pi * t / grainAttackSeconds), 2.0) : 1.0;
        const auto fall = t < grainAttackSeconds ? 1.0 : std::exp (-(t - grainAttackSeconds) / grainDecaySeconds);
        const auto end = juce::jmin (1.0, (grainLengthSeconds - t) / 0.3);
        // The fundamental plus its octave at a fifth of the level.
        const auto value = std::sin (twoPi * hz * t) + 0.2 * std::sin (twoPi * 2.0 * hz * t);
        out.setSample (0, i, (float) (value * rise * fall * end * 0.5));
    }

    return out;
}
