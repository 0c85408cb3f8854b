#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The instruments of the factory sounds, one note at a time. Each call renders a whole note,
    attack to the end of its release, so that a LoopCanvas can place it; notes are pitched in equal
    temperament at A4 = 440 Hz. Offline use only.
*/
class FactoryVoices
{
public:
    /** A warm, slowly opening pad of six detuned saws: stereo, held for the given seconds. */
    static juce::AudioBuffer<float> pad (double midiNote, double holdSeconds, juce::Random& random);

    /** A soft electric piano (two-operator frequency modulation with a quiet tine): mono. */
    static juce::AudioBuffer<float> electricPiano (double midiNote, double holdSeconds, float velocity);

    /** A glassy bell of slightly stretched partials: mono, rings out on its own. */
    static juce::AudioBuffer<float> bell (double midiNote, float velocity);

    /** A sung "ah": detuned saws through three vowel formants, with a late vibrato: stereo. */
    static juce::AudioBuffer<float> choir (double midiNote, double holdSeconds, juce::Random& random);

    /** A round bass: a sine with two soft harmonics, lightly saturated: mono. */
    static juce::AudioBuffer<float> bass (double midiNote, double holdSeconds);

    /** A soft, deep kick drum: mono. */
    static juce::AudioBuffer<float> kick (float velocity, juce::Random& random);

    /** A dusty snare: two body tones and a band of noise: mono. */
    static juce::AudioBuffer<float> snare (float velocity, juce::Random& random);

    /** A closed or open hi-hat: mono. */
    static juce::AudioBuffer<float> hat (float velocity, bool open, juce::Random& random);

    /** One crackle of worn tape or vinyl: a few milliseconds of filtered impulse: mono. */
    static juce::AudioBuffer<float> crackle (float velocity, juce::Random& random);

    /** A high, slowly blooming sine grain with a quiet octave: mono. */
    static juce::AudioBuffer<float> shimmerGrain (double midiNote);
};
