#pragma once

#include <juce_core/juce_core.h>

/**
    The value texts of the parameters, both ways, in the parameters' own range units. Hosts ask for
    them from any thread; none keeps state. Text to value never gives NaN or infinity by itself
    failing to parse, but a text such as "nan" or "inf" reads as such: the parameter set replaces a
    non-finite result by the parameter's default.
*/
namespace ParameterTexts
{
    /** The shared text of a level of zero. */
    const juce::String& minusInfinityDb();

    juce::String switchText (float value);          ///< "Off" below 0.5, else "On"
    float switchValue (const juce::String& text);   ///< "Off" gives 0, anything else 1

    juce::String plainText (float value);           ///< the number without decimals
    float plainValue (const juce::String& text);

    juce::String percentText (float value);         ///< 0.5 gives "50%"
    float percentValue (const juce::String& text);  ///< drops the last character, then / 100

    juce::String signedPercentText (float value);   ///< 0.25 gives "+25%", 0 gives "0%"

    juce::String levelText (float value);           ///< 0.707945 gives "0.00 dB"
    float levelValue (const juce::String& text);

    juce::String sendLevelText (float value);       ///< 0.7943282 gives "0.00 dB"
    float sendLevelValue (const juce::String& text);

    juce::String frequencyText (float value);       ///< 3 gives "3.0Hz"
    float frequencyValue (const juce::String& text);

    juce::String eqGainText (float value);          ///< 3.5 gives "+3.5dB", -12 gives "-12dB"
    float eqGainValue (const juce::String& text);

    juce::String tapeSpeedText (float value);       ///< 0.75 gives "125%"
    float tapeSpeedValue (const juce::String& text);

    juce::String timeText (float seconds);          ///< 75.5 gives "1:15.50"
    float timeValue (const juce::String& text);     ///< "1:30" gives 90, "2" gives 120

    juce::String delayTimeText (float seconds);     ///< 0.0452 gives "45.2ms", 0.5 gives "500ms"
    float delayTimeValue (const juce::String& text);

    juce::String predelayText (float value);        ///< 0.283 gives "20.0ms"
    float predelayValue (const juce::String& text); ///< negative times read as 0

    juce::String syncedDelayText (float value);     ///< 2 gives "1/8T"
    float syncedDelayValue (const juce::String& text);

    juce::String barsText (float value);            ///< 0 gives "4", 1 "2", 2 "1"
    float barsValue (const juce::String& text);

    juce::String tapeTypeText (float value);        ///< "Chrome" below 0.5, else "Normal"
    float tapeTypeValue (const juce::String& text);

    juce::String inputBusText (float value);        ///< "Input Bus 1"
    float inputBusValue (const juce::String& text);

    juce::String inputModeText (float value);       ///< 0 "Stereo", 1 "Mono Left", 2 "Mono Right"
    float inputModeValue (const juce::String& text);

    juce::String outputBusText (float value);       ///< "Output 3"
    float outputBusValue (const juce::String& text);

    juce::String outputModeText (float value);      ///< 0 "None", 1 "Stereo", 2 "Mono Left", 3 "Mono Right"
    float outputModeValue (const juce::String& text);

    /** The gain of a level position, as the texts show it and the engine applies it: (v / 0.707945)^2,
        so 0.707945 is unity and 1 is about +6 dB. */
    float levelGain (float value);

    /** The gain of a send or effect-level position: (v / 0.7943282)^3, so 0.7943282 is unity. */
    float sendGain (float value);

    /** The tape speed factor that both the text and the transport use: 0 gives 0, 0.5 gives 1, 1 gives 2. */
    float tapeSpeedFactor (float value);
}
