#include "DriveStage.h"

#include <cmath>

DriveStage::DriveStage (float initialDrive)
    : lastValue (initialDrive)
{
    ramp.setTarget (initialDrive);
}

void DriveStage::setDrive (float targetDrive)
{
    if (std::isfinite (targetDrive))
        ramp.setTarget (targetDrive);
}

void DriveStage::jumpToTarget()
{
    ramp.setCurrentToTarget();
    lastValue = ramp.getCurrent();
}

void DriveStage::process (float* first, float* second, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto k = getSmallSignalGain (next());
        first[i] = std::atan (k * first[i]);

        if (second != nullptr)
            second[i] = std::atan (k * second[i]);
    }
}

void applyTapeDrive (DriveStage& stage, juce::AudioBuffer<float>& buffer, bool firstChannelOnly)
{
    if (buffer.getNumChannels() < 1)
        return;

    const bool both = ! firstChannelOnly && buffer.getNumChannels() > 1;
    stage.process (buffer.getWritePointer (0), both ? buffer.getWritePointer (1) : nullptr, buffer.getNumSamples());
}
