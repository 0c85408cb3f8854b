#include <juce_audio_devices/juce_audio_devices.h>
#include <gtest/gtest.h>

// The Standalone app offers the audio systems Linux musicians play through: ALSA, and JACK (which
// PipeWire also serves).
TEST (AudioDeviceTypes, TheStandaloneOffersAlsaAndJack)
{
    juce::AudioDeviceManager manager;
    juce::OwnedArray<juce::AudioIODeviceType> types;
    manager.createAudioDeviceTypes (types);

    juce::StringArray names;
    for (auto* type : types)
        names.add (type->getTypeName());

    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ");
}
