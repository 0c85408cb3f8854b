#pragma once

#include "engine/TapeTransport.h"
#include "ui/kit/Filmstrip.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>
#include <vector>

/**
    The tape counter above the cassette: minutes and seconds in large digits, a colon from the first
    minute on, a decimal point and tenths and hundredths in small digits. It polls the transport's
    position at 25 Hz. Message thread; the position is read without a lock.
*/
class TapeCounter : public juce::Component,
                    private juce::Timer
{
public:
    /** One digit: frame 0 to 9 of its strip, or the blank frame 10. */
    class Digit : public juce::Component
    {
    public:
        static constexpr int blank = 10;
        static constexpr int numFrames = 11;

        /** A digit drawn from that strip, sized to half a frame, showing blank. */
        explicit Digit (const juce::String& stripName = "Display_Numbers.png");

        void setValue (int newValue);
        int getValue() const noexcept { return value; }

        void paint (juce::Graphics& g) override;

    private:
        Filmstrip strip;
        int value = blank;
    };

    /** What the counter shows for a position: six digits (tens of minutes, minutes, tens of
        seconds, seconds, tenths, hundredths; Digit::blank for a blank one) and the colon. */
    struct Readout
    {
        std::array<int, 6> digits {};
        bool colon = false;

        bool operator== (const Readout&) const = default;
    };

    /** The readout of a position in seconds. Every digit comes from one count of hundredths,
        rounded, so the digits always agree (7.996 s reads 8.00). Negative or non-finite positions
        read 0. Any thread. */
    static Readout readoutFor (double seconds);

    explicit TapeCounter (TapeTransport& transport);
    ~TapeCounter() override;

    /** Reads the position now and shows it. */
    void update();

    /** What is shown. */
    Readout getReadout() const;

private:
    void timerCallback() override { update(); }

    TapeTransport& transport;
    std::vector<std::unique_ptr<Digit>> digits;
    juce::ImageComponent colon, point;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeCounter)
};
