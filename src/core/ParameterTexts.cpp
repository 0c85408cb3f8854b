/*
 * Converts parameter values to display texts and back. Most text functions have a value function
 * that cuts off the unit the text adds with dropLast, reads the rest with readNumber and undoes
 * any curve. Level and send positions pass through power curves (levelGain, sendGain) and show as
 * decibels, with zero as the shared minus-infinity text. Option parameters map an index to a fixed
 * name, and an unknown name reads as 0. The only stored value is the static minus-infinity text.
 */
#include "ParameterTexts.h"
#include "base/OutsideNumbers.h"
#include "base/SharedConstants.h"
#include <cmath>

namespace
{
    constexpr float unityLevel = 0.707945f;        // level position of 0 dB: gain (v / unityLevel)^2
    constexpr float unitySendLevel = 0.7943282f;   // send position of 0 dB: gain (v / unitySendLevel)^3
    constexpr double plusSignThresholdDb = 0.0095; // from here a level is shown with "+"
    constexpr float predelayMsAtFull = 250.0f;     // pre-delay milliseconds = v^2 x this
    constexpr float millisecondsPerSecond = 1000.0f;
    constexpr float shortTimeLimitMs = 100.0f;     // below this, times show a tenth of a millisecond
    constexpr int barCounts[] = { 4, 2, 1 };

    // The framework's number reading: leading spaces, sign, digits, point and exponent; the rest is
    // ignored and a text without a number reads as 0.
    double readNumber (const juce::String& text)      { return text.getDoubleValue(); }
    juce::String dropLast (const juce::String& text, int count) { return text.dropLastCharacters (count); }

    juce::String formatted (const char* format, double value)
    {
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), format, value);
        return buffer;
    }

    // Keeps "-0.00" from showing when rounding lands on zero from below.
    double withoutNegativeZero (double value, double resolution)
    {
        // With resolution 0.01, -0.004 has a magnitude below 0.005 and becomes 0, so it prints
        // "0.00" instead of "-0.00".
        return std::abs (value) < resolution * 0.5 ? 0.0 : value;
    }

    juce::String decibelText (double decibels)
    {
        decibels = withoutNegativeZero (decibels, 0.01);
        // Only values from the threshold up get "+": 0.01 dB shows "+0.01 dB", while zero and
        // negative values show no sign.
        return (decibels >= plusSignThresholdDb ? "+" : "") + formatted ("%.2f dB", decibels);
    }

    juce::String millisecondText (float milliseconds)
    {
        // The test runs before rounding, so 99.96 ms prints "100.0ms" with a decimal, and 100.4 ms
        // prints "100ms".
        if (milliseconds < shortTimeLimitMs)
            return formatted ("%.1fms", (double) milliseconds);

        return juce::String ((int) std::round (milliseconds)) + "ms";
    }

}

const juce::String& ParameterTexts::minusInfinityDb()
{
    // Built once and returned by reference, so levelValue and sendLevelValue compare against
    // exactly the text that levelText and sendLevelText produce.
    static const juce::String text (juce::CharPointer_UTF8 ("-\xe2\x88\x9e dB"));
    return text;
}

juce::String ParameterTexts::switchText (float value)          { return value < 0.5f ? "Off" : "On"; }
// Only the exact text "Off" reads as off; every other text, including an empty one, reads as on.
float ParameterTexts::switchValue (const juce::String& text)   { return text == "Off" ? 0.0f : 1.0f; }

juce::String ParameterTexts::plainText (float value)           { return juce::String (value, 0); }
float ParameterTexts::plainValue (const juce::String& text)    { return (float) readNumber (text); }

juce::String ParameterTexts::percentText (float value)
{
    return juce::String ((int) std::round (value * 100.0f)) + "%";
}

float ParameterTexts::percentValue (const juce::String& text)
{
    // "50%" loses its last character, reads as 50 and gives 0.5.
    return (float) (readNumber (dropLast (text, 1)) / 100.0);
}

juce::String ParameterTexts::signedPercentText (float value)
{
    const auto percent = (int) std::round (value * 100.0f);
    // The sign depends on the rounded percent, so 0.004 rounds to 0 and shows "0%" with no "+".
    return (percent > 0 ? "+" : "") + juce::String (percent) + "%";
}

juce::String ParameterTexts::levelText (float value)
{
    if (value == 0.0f)
        return minusInfinityDb();

    // Decibels are 20 log10 of (v / 0.707945)^2, which is 40 log10 (v / 0.707945). For v = 1 that
    // is about 40 x 0.15 = 6.00, shown as "+6.00 dB".
    return decibelText (20.0 * std::log10 ((double) levelGain (value)));
}

float ParameterTexts::levelValue (const juce::String& text)
{
    if (text == minusInfinityDb())
        return 0.0f;

    // Inverts the curve with v = 0.707945 x 10^(dB / 40). Dropping "dB" leaves "6.00 ", which
    // reads as 6 and gives about 1.0.
    return (float) (unityLevel * std::pow (10.0, readNumber (dropLast (text, 2)) / 40.0));
}

juce::String ParameterTexts::sendLevelText (float value)
{
    if (value == 0.0f)
        return minusInfinityDb();

    // The cube makes decibels 60 log10 (v / 0.7943282). For v = 1 that is about 60 x 0.1 = 6.00
    // dB.
    return decibelText (20.0 * std::log10 ((double) sendGain (value)));
}

float ParameterTexts::sendLevelValue (const juce::String& text)
{
    if (text == minusInfinityDb())
        return 0.0f;

    // Inverts the cube with v = 0.7943282 x 10^(dB / 60).
    return (float) (unitySendLevel * std::pow (10.0, readNumber (dropLast (text, 2)) / 60.0));
}

juce::String ParameterTexts::frequencyText (float value)           { return formatted ("%.1fHz", (double) value); }
float ParameterTexts::frequencyValue (const juce::String& text)    { return (float) readNumber (dropLast (text, 2)); }

juce::String ParameterTexts::eqGainText (float value)
{
    // Rounds to hundredths before formatting, so "%.6g" drops trailing zeros: 3.5 shows "+3.5dB",
    // and -0.004 rounds to zero and shows "0dB".
    const auto rounded = withoutNegativeZero (std::round ((double) value * 100.0) / 100.0, 0.01);
    return (rounded > 0.0 ? "+" : "") + formatted ("%.6g", rounded) + "dB";
}

float ParameterTexts::eqGainValue (const juce::String& text)       { return (float) readNumber (dropLast (text, 2)); }

float ParameterTexts::levelGain (float value)
{
    const auto ratio = value / unityLevel;
    return ratio * ratio;
}

float ParameterTexts::sendGain (float value)
{
    const auto ratio = value / unitySendLevel;
    return ratio * ratio * ratio;
}

float ParameterTexts::tapeSpeedFactor (float value)
{
    const auto bend = 2.0f * value - 1.0f;
    // bend runs from -1 to 1. Squaring it loses its sign, so the branch restores the sign. v =
    // 0.25 gives -0.25 + 1 = 0.75, and v = 0.75 gives 1.25.
    return bend * bend * (value > 0.5f ? 1.0f : -1.0f) + 1.0f;
}

juce::String ParameterTexts::tapeSpeedText (float value)
{
    return juce::String ((int) std::round (tapeSpeedFactor (value) * 100.0f)) + "%";
}

float ParameterTexts::tapeSpeedValue (const juce::String& text)
{
    const auto factor = readNumber (dropLast (text, 1)) / 100.0;
    // Inverts tapeSpeedFactor on each side of 1. A factor of 1.25 gives (1 + 0.5) / 2 = 0.75, and
    // 0.75 gives (1 - 0.5) / 2 = 0.25.
    return (float) (factor > 1.0 ? (1.0 + std::sqrt (factor - 1.0)) / 2.0
                                 : (1.0 - std::sqrt (1.0 - factor)) / 2.0);
}

juce::String ParameterTexts::timeText (float seconds)
{
    // Rounding to hundredths before splitting into minutes stops carries from showing as 60
    // seconds. 59.999 becomes 6000 hundredths, which prints as "1:00.00".
    const auto hundredths = (juce::int64) std::llround ((double) seconds * 100.0);
    const auto minutes = hundredths / 6000;
    const auto remainder = (double) (hundredths - minutes * 6000) / 100.0;
    return juce::String (minutes) + ":" + (remainder < 10.0 ? "0" : "") + formatted ("%.2f", remainder);
}

float ParameterTexts::timeValue (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ":", "\"");

    // The first part always counts as minutes, so a text with no colon is read as a number of
    // minutes.
    const auto minutes = parts.size() > 0 ? readNumber (parts[0]) : 0.0;
    const auto seconds = parts.size() > 1 ? readNumber (parts[1]) : 0.0;
    return (float) (minutes * 60.0 + seconds);
}

juce::String ParameterTexts::delayTimeText (float seconds)      { return millisecondText (seconds * millisecondsPerSecond); }
// "500ms" loses "ms", reads as 500 and gives 0.5 seconds.
float ParameterTexts::delayTimeValue (const juce::String& text) { return (float) (readNumber (dropLast (text, 2)) / 1000.0); }

// The square makes small settings finer: v = 0.5 gives 62.5 ms, and v = 1 gives 250 ms.
juce::String ParameterTexts::predelayText (float value)         { return millisecondText (value * value * predelayMsAtFull); }

float ParameterTexts::predelayValue (const juce::String& text)
{
    // A negative time has no square root: it reads as no pre-delay.
    const auto milliseconds = juce::jmax (0.0, readNumber (dropLast (text, 2)));
    // Undoes the square: 250 ms gives 1, and 62.5 ms gives 0.5.
    return (float) std::sqrt (milliseconds / predelayMsAtFull);
}

juce::String ParameterTexts::syncedDelayText (float value)
{
    // Rounds to the nearest index, then clamps it to the name table, so a value past either end
    // shows the first or the last name.
    const auto index = juce::jlimit (0, (int) SharedConstants::delaySyncNoteNames.size() - 1, (int) std::round (value));
    return SharedConstants::delaySyncNoteNames[(size_t) index];
}

float ParameterTexts::syncedDelayValue (const juce::String& text)
{
    for (size_t i = 0; i < SharedConstants::delaySyncNoteNames.size(); ++i)
        if (SharedConstants::delaySyncNoteNames[i] == text)
            return (float) i;

    // A text that matches no name reads as index 0.
    return 0.0f;
}

juce::String ParameterTexts::barsText (float value)
{
    // The cast truncates, so 1.9 picks index 1 and shows "2". The clamp keeps the index between 0
    // and 2.
    return juce::String (barCounts[juce::jlimit (0, 2, (int) value)]);
}

float ParameterTexts::barsValue (const juce::String& text)
{
    // Reverses barCounts: "2" gives index 1 and "1" gives index 2. Both "4" and any other number
    // give index 0.
    switch (OutsideNumbers::readLeadingInteger (text))
    {
        case 2:  return 1.0f;
        case 1:  return 2.0f;
        default: return 0.0f;
    }
}

juce::String ParameterTexts::tapeTypeText (float value)         { return value < 0.5f ? "Chrome" : "Normal"; }
float ParameterTexts::tapeTypeValue (const juce::String& text)  { return text == "Chrome" ? 0.0f : 1.0f; }

juce::String ParameterTexts::inputBusText (float value)         { return "Input Bus " + juce::String ((int) value); }
float ParameterTexts::inputBusValue (const juce::String& text)  { return (float) OutsideNumbers::readTrailingInteger (text); }

juce::String ParameterTexts::inputModeText (float value)
{
    // The cast truncates, and any index other than 1 or 2 shows "Stereo".
    switch ((int) value)
    {
        case 1:  return "Mono Left";
        case 2:  return "Mono Right";
        default: return "Stereo";
    }
}

float ParameterTexts::inputModeValue (const juce::String& text)
{
    if (text == "Mono Left")  return 1.0f;
    if (text == "Mono Right") return 2.0f;
    return 0.0f;
}

juce::String ParameterTexts::outputBusText (float value)        { return "Output " + juce::String ((int) value); }
float ParameterTexts::outputBusValue (const juce::String& text) { return (float) OutsideNumbers::readTrailingInteger (text); }

juce::String ParameterTexts::outputModeText (float value)
{
    // The cast truncates, and any index outside 1 to 3 shows "None".
    switch ((int) value)
    {
        case 1:  return "Stereo";
        case 2:  return "Mono Left";
        case 3:  return "Mono Right";
        default: return "None";
    }
}

float ParameterTexts::outputModeValue (const juce::String& text)
{
    if (text == "Stereo")     return 1.0f;
    if (text == "Mono Left")  return 2.0f;
    if (text == "Mono Right") return 3.0f;
    return 0.0f;
}
