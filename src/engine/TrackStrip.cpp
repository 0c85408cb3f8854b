#include "TrackStrip.h"

#include <algorithm>

#include <cmath>

namespace
{
    constexpr double defaultSampleRate = 44100.0;

    constexpr float highShelfHz = 7500.0f;
    constexpr float lowShelfHz = 150.0f;
    constexpr float shelfBandwidthOctaves = 1.0f;

    // Ramp lengths per Hz of sample rate, in single precision as the strip has always used them:
    // level in samples, pan and shelf gains in 32-sample steps.
    constexpr float levelRampSeconds = 0.1f;
    constexpr float panRampStepsPerHz = 0.003125f;
    constexpr float eqRampStepsPerHz = 0.0003125f;

    // The parabolic sine of the pan law. Its own pi and the constants 4 / pi and 4 / pi^2 that go
    // with it put its zeros at 0 and -pi.
    constexpr float panPi = 3.1459f;
    constexpr float panLinear = 1.2714962f;
    constexpr float panQuadratic = 0.40417567f;
    constexpr float panExponent = 1.5f;

    int rampLength (double sampleRate, float perHz)
    {
        return (int) std::floor (sampleRate * (double) perHz);
    }
}

TrackStrip::TrackStrip()
{
    highShelfLeft.setAll (Biquad::highShelf, 0.0f, highShelfHz, (float) defaultSampleRate, shelfBandwidthOctaves);
    lowShelfLeft.setAll (Biquad::lowShelf, 0.0f, lowShelfHz, (float) defaultSampleRate, shelfBandwidthOctaves);
    highShelfRight.copyFrom (highShelfLeft);
    lowShelfRight.copyFrom (lowShelfLeft);

    level.setTarget (1.0f);
    prepare (defaultSampleRate);
}

void TrackStrip::prepare (double sampleRate)
{
    if (! (sampleRate > 0.0))
        return;

    highShelfLeft.setSampleRate ((float) sampleRate);
    lowShelfLeft.setSampleRate ((float) sampleRate);
    highShelfRight.copyFrom (highShelfLeft);
    lowShelfRight.copyFrom (lowShelfLeft);

    const auto g = OnePoleLowPass::approximateTanPrecise ((float) (lowCutHz / sampleRate));
    lowCutLeft.setCoefficient (g);
    lowCutRight.setCoefficient (g);

    level.setLength (rampLength (sampleRate, levelRampSeconds));
    pan.setLength (rampLength (sampleRate, panRampStepsPerHz));
    highEq.setLength (rampLength (sampleRate, eqRampStepsPerHz));
    lowEq.setLength (rampLength (sampleRate, eqRampStepsPerHz));

    for (auto* ramp : { &level, &pan, &highEq, &lowEq })
        ramp->setCurrentToTarget();
}

void TrackStrip::reset()
{
    for (auto* shelf : { &highShelfLeft, &highShelfRight, &lowShelfLeft, &lowShelfRight })
        shelf->reset();

    lowCutLeft.reset();
    lowCutRight.reset();
}

void TrackStrip::setLevel (float gain)          { if (std::isfinite (gain)) level.setTarget (gain); }
void TrackStrip::setPan (float newPan)          { if (std::isfinite (newPan)) pan.setTarget (newPan); }
void TrackStrip::setHighEq (float decibels)     { if (std::isfinite (decibels)) highEq.setTarget (decibels); }
void TrackStrip::setLowEq (float decibels)      { if (std::isfinite (decibels)) lowEq.setTarget (decibels); }

float TrackStrip::getMuteTarget (bool muted, bool soloed, bool anySoloActive)
{
    if (muted && ! soloed)
        return 0.0f;

    return (! anySoloActive || soloed) ? 1.0f : 0.0f;
}

std::pair<float, float> TrackStrip::getPanGains (float panPosition)
{
    const auto gainAt = [] (float w)
    {
        const auto theta = (0.5f * w - 1.0f) * panPi;
        const auto s = panLinear * theta - panQuadratic * theta * std::abs (theta);
        return s < 0.0f ? std::pow (-s, panExponent) : 0.0f;
    };

    const auto u = 0.5f * panPosition + 0.5f;
    return { gainAt (1.0f - u), gainAt (u) };
}

void TrackStrip::process (float* left, float* right, int numSamples, bool mono, bool anySoloActive, bool saturateEnd)
{
    if (numSamples < 1)
        return;

    // Mute and solo ramp across the step, so the next step starts exactly at the new gain.
    const auto muteTarget = getMuteTarget (isMuted, isSoloed, anySoloActive);
    const auto muteStep = (muteTarget - muteGain) / (float) numSamples;

    // A steady unit gain changes nothing, so an unmuted strip skips the multiply.
    if (muteStep != 0.0f || muteGain != 1.0f)
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] *= muteGain + (float) i * muteStep;

        if (! mono)
            for (int i = 0; i < numSamples; ++i)
                right[i] *= muteGain + (float) i * muteStep;
    }

    muteGain = muteTarget;

    // The shelves follow their gains once per step; recomputing only on a change keeps a steady
    // strip cheap.
    const auto lowDb = lowEq.next();
    const auto highDb = highEq.next();
    if (lowDb != lowShelfLeft.getGainDb())
        lowShelfLeft.setGainDb (lowDb);
    if (highDb != highShelfLeft.getGainDb())
        highShelfLeft.setGainDb (highDb);

    if (! mono)
    {
        lowShelfRight.copyFrom (lowShelfLeft);
        highShelfRight.copyFrom (highShelfLeft);
    }

    const auto [leftGain, rightGain] = getPanGains (pan.next());

    // The level ramps per sample; its gains are worked out first, for the whole step. Each filter
    // then runs over the step on its own, both channels side by side (each is a recursion, and two
    // of them keep the processor busy while each waits for its last result).
    constexpr int blockSamples = 32;
    for (int start = 0; start < numSamples; start += blockSamples)
    {
        const auto count = std::min (blockSamples, numSamples - start);
        float gains[blockSamples];
        level.fill (gains, count);

        auto* l = left + start;
        auto* r = right + start;
        float lowLeft[blockSamples], lowRight[blockSamples];

        if (mono)
        {
            lowShelfLeft.process (l, count);
            highShelfLeft.process (l, count);
            std::copy (l, l + count, lowLeft);
            lowCutLeft.process (lowLeft, count);

            for (int i = 0; i < count; ++i)
            {
                const auto out = gains[i] * (l[i] - lowLeft[i]);
                l[i] = out * leftGain;
                r[i] = out * rightGain;
            }
            continue;
        }

        Biquad::processPair (lowShelfLeft, l, lowShelfRight, r, count);
        Biquad::processPair (highShelfLeft, l, highShelfRight, r, count);
        std::copy (l, l + count, lowLeft);
        std::copy (r, r + count, lowRight);
        OnePoleLowPass::processPair (lowCutLeft, lowLeft, &lowCutRight, lowRight, count);

        for (int i = 0; i < count; ++i)
        {
            l[i] = gains[i] * (l[i] - lowLeft[i]) * leftGain;
            r[i] = gains[i] * (r[i] - lowRight[i]) * rightGain;
        }
    }

    if (saturateEnd)
        stripEnd.process (left, right, numSamples);
}
