/*
 * Shows the transport's tape position as minutes, seconds and hundredths on six image-strip
 * digits. The constructor runs update once and starts a 25 Hz timer. update turns the position
 * into digit frames and a colon flag through readoutFor, and each digit repaints only when its
 * frame changes. getReadout reads the shown frames back from the components.
 */
#include "TapeCounter.h"
#include "FaceWidgets.h"
#include "ui/kit/GUIAssets.h"
#include <cmath>

namespace
{
    constexpr int updateHz = 25;
    constexpr int counterWidth = 150;
    // Left edges of the six digits: two for minutes, two for seconds, then the two small
    // hundredths from index 4.
    constexpr int digitX[] { 0, 22, 54, 76, 110, 132 };
    constexpr int firstSmallDigit = 4;
    const juce::Point<int> colonPosition { 43, 8 };
    const juce::Point<int> pointPosition { 100, 22 };
}

TapeCounter::Digit::Digit (const juce::String& stripName)
    : strip { GUIAssets::getImage (stripName), numFrames }
{
    setInterceptsMouseClicks (false, false);
    setSize (strip.getDisplayBounds().getWidth(), strip.getDisplayBounds().getHeight());
}

void TapeCounter::Digit::setValue (int newValue)
{
    // Values outside 0 to blank are clamped into that range, and a repaint happens only on a
    // change.
    newValue = juce::jlimit (0, blank, newValue);
    if (newValue != value)
    {
        value = newValue;
        repaint();
    }
}

void TapeCounter::Digit::paint (juce::Graphics& g)
{
    strip.drawFrame (g, value, getLocalBounds().toFloat());
}

TapeCounter::Readout TapeCounter::readoutFor (double seconds)
{
    // NaN, infinite and negative positions show as zero.
    if (! std::isfinite (seconds) || seconds < 0.0)
        seconds = 0.0;

    // Rounding to whole hundredths first keeps all digits consistent: 59.996 s becomes 6000
    // hundredths and reads 1:00.00.
    const auto hundredths = (juce::int64) std::llround (seconds * 100.0);
    const auto s = hundredths / 100;
    const auto m = s / 60;
    const auto sec = s % 60;
    constexpr int blank = Digit::blank;

    Readout r;
    // Leading digits blank out. 75.3 s gives blank, 1, 1, 5, 3, 0 with the colon; 7.25 s gives
    // blank, blank, blank, 7, 2, 5 without it. Minutes past 99 wrap, since only two minute digits
    // exist.
    r.digits[0] = s < 600 ? blank : (int) ((m / 10) % 10);
    r.digits[1] = s < 60 ? blank : (int) (m % 10);
    r.digits[2] = (s < 60 && sec < 10) ? blank : (int) (sec / 10);
    r.digits[3] = (int) (sec % 10);
    r.digits[4] = (int) ((hundredths / 10) % 10);
    r.digits[5] = (int) (hundredths % 10);
    r.colon = s >= 60;
    return r;
}

TapeCounter::TapeCounter (TapeTransport& transportToUse) : transport (transportToUse)
{
    setInterceptsMouseClicks (false, false);

    for (size_t i = 0; i < std::size (digitX); ++i)
    {
        // Digits from index 4 on use the smaller strip.
        auto& digit = *digits.emplace_back (std::make_unique<Digit> ((int) i >= firstSmallDigit ? "SmallDisplay_Numbers.png"
                                                                                                 : "Display_Numbers.png"));
        digit.setTopLeftPosition (digitX[i], 0);
        addAndMakeVisible (digit);
    }

    FaceWidgets::placeImage (colon, "DisplayDots.png", colonPosition);
    FaceWidgets::placeImage (point, "DisplayDot.png", pointPosition);
    addAndMakeVisible (colon);
    addAndMakeVisible (point);

    // The width is fixed; the height comes from the first digit's strip.
    setSize (counterWidth, digits.front()->getHeight());
    update();
    startTimerHz (updateHz);
}

TapeCounter::~TapeCounter()
{
    stopTimer();
}

void TapeCounter::update()
{
    const auto readout = readoutFor (transport.getTapePosition());

    for (size_t i = 0; i < digits.size(); ++i)
        digits[i]->setValue (readout.digits[i]);

    colon.setVisible (readout.colon);
}

TapeCounter::Readout TapeCounter::getReadout() const
{
    Readout r;
    for (size_t i = 0; i < digits.size(); ++i)
        r.digits[i] = digits[i]->getValue();
    // The colon is read from its visibility, so the readout reports what is shown, not a fresh
    // computation.
    r.colon = colon.isVisible();
    return r;
}
