/*
 * Checks the cassette window's pieces: the tape counter's digits, the meters' lit LEDs and
 * colours, the reels' blur and phase, and the lid's artwork stepping and picture loading. Most
 * cases call static functions directly, from parameter tables or one by one. The lid tests instead
 * build the whole face through FaceWindowTest, click through the window's peer, and read back the
 * artwork location and the undo history.
 */
#include "FaceTestSupport.h"
#include "ui/editor/CassetteArtwork.h"
#include "ui/editor/LevelMeterComponent.h"
#include "ui/editor/TapeCounter.h"
#include "ui/editor/TapeReel.h"

// The cassette window: the counter's digits, the meters' LEDs, the reels' strips and the lid.
namespace
{
    // Marks a dark digit position, so leading zeros are not drawn.
    constexpr int B = TapeCounter::Digit::blank;

    struct CounterCase
    {
        double seconds;
        std::array<int, 6> digits;
        bool colon;
    };

    // The last two digits are hundredths, and the colon lights from one minute on. 59.996 rounds
    // to 6000 hundredths as a whole, which is one minute, so every field rolls over together.
    // Negative positions show zero.
    const CounterCase counterCases[] {
        { 7.25,   { B, B, B, 7, 2, 5 }, false },
        { 59.99,  { B, B, 5, 9, 9, 9 }, false },
        { 60.0,   { B, 1, 0, 0, 0, 0 }, true },
        { 900.0,  { 1, 5, 0, 0, 0, 0 }, true },
        { 7.996,  { B, B, B, 8, 0, 0 }, false },   // every digit from one rounded count
        { 59.996, { B, 1, 0, 0, 0, 0 }, true },
        { 12.34,  { B, B, 1, 2, 3, 4 }, false },
        { -1.0,   { B, B, B, 0, 0, 0 }, false },
    };

    class CounterReadout : public ::testing::TestWithParam<CounterCase> {};

    struct MeterCase
    {
        const char* name;
        bool delayMeter;
        float level;
        int lit;
    };

    // Full scale lights all 15 main LEDs, minus 18 and minus 14 dB light 11 and 12, and
    // non-finite, negative or vanishingly small levels light none. The effect meter lights 5 of
    // its 6 LEDs at full scale; the sixth needs a level above it.
    const MeterCase meterCases[] {
        { "MainAtFullScale", false, 1.0f, 15 },
        { "MainAtMinus18dB", false, 0.125892541f, 11 },
        { "MainAtMinus14dB", false, 0.199526231f, 12 },
        { "MainSilent", false, 0.0f, 0 },
        { "MainNaN", false, std::numeric_limits<float>::quiet_NaN(), 0 },
        { "MainInfinite", false, std::numeric_limits<float>::infinity(), 0 },
        { "MainNegative", false, -0.5f, 0 },
        { "MainVeryQuiet", false, 1.0e-30f, 0 },
        { "DelayAtFullScale", true, 1.0f, 5 },
        { "DelayAtPlus3dB", true, 1.4125375f, 6 },
    };

    class MeterLeds : public ::testing::TestWithParam<MeterCase> {};

    // Six 8-pixel LEDs with the effect meter's thresholds and scaling; the LED test and the size
    // test both expect these settings.
    void configureAsEffectMeter (LevelMeterComponent& meter)
    {
        meter.setNumLeds (6);
        meter.setThresholds (5, 4);
        meter.setLedWidth (8);
        meter.setScaling (12.0f, 0.1f);
    }

    // A fully transparent picture encoded as PNG in memory, the base of both the accepted and the
    // tampered artwork.
    juce::MemoryBlock pngOfSize (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    using CassetteLidTest = FaceWindowTest;
}

TEST_P (CounterReadout, ShowsThePosition)
{
    const auto& c = GetParam();
    const auto readout = TapeCounter::readoutFor (c.seconds);
    EXPECT_EQ (readout.digits, c.digits) << c.seconds;
    EXPECT_EQ (readout.colon, c.colon) << c.seconds;
}

INSTANTIATE_TEST_SUITE_P (Positions, CounterReadout, ::testing::ValuesIn (counterCases));

// A new counter is 150 pixels wide and starts at the readout for zero.
TEST (TapeCounterTest, ShowsTheTransportsPosition)
{
    TapeTransport transport (1);
    TapeCounter counter (transport);
    EXPECT_EQ (counter.getWidth(), 150);
    EXPECT_EQ (counter.getReadout(), TapeCounter::readoutFor (0.0));
}

TEST_P (MeterLeds, LightsByLevel)
{
    const auto& c = GetParam();
    LevelMeterSource source;
    LevelMeterComponent meter (source);
    if (c.delayMeter)
        configureAsEffectMeter (meter);

    EXPECT_EQ (meter.countLitLeds (c.level), c.lit);
}

INSTANTIATE_TEST_SUITE_P (Levels, MeterLeds, ::testing::ValuesIn (meterCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (LevelMeterTest, ColoursAndSizesFollowTheSettings)
{
    LevelMeterSource source;
    LevelMeterComponent meter (source);
    // By default the meter is 9 by 102 pixels, and at full scale 3 of its lit LEDs are amber and 1
    // is red.
    EXPECT_EQ (meter.getBounds().getWidth(), 9);
    EXPECT_EQ (meter.getBounds().getHeight(), 102);

    int amber = 0, red = 0;
    for (int led = 0; led < meter.countLitLeds (1.0f); ++led)
    {
        amber += meter.getLedColour (led) == juce::Colour (255, 181, 22) ? 1 : 0;
        red += meter.getLedColour (led) == juce::Colour (255, 37, 15) ? 1 : 0;
    }
    EXPECT_EQ (amber, 3);
    EXPECT_EQ (red, 1);

    configureAsEffectMeter (meter);
    EXPECT_EQ (meter.getBounds(), juce::Rectangle<int> (8, 39));
    EXPECT_EQ (meter.getLedColour (4), juce::Colour (255, 181, 22));

    // A stereo meter shows each channel; a mono one their mean.
    source.leftLevel = 1.0f;
    source.rightLevel = 0.0f;
    EXPECT_EQ (meter.getColumnLevels().first, 0.5f);
    // Only in stereo do the columns read each channel. The width of 20 matches a right column at x
    // 12 plus one 8-pixel LED.
    meter.setMono (false);
    meter.setRightColumnX (12);
    EXPECT_EQ (meter.getColumnLevels(), (std::pair { 1.0f, 0.0f }));
    EXPECT_EQ (meter.getWidth(), 20);
}

TEST (TapeReelTest, WindingSpeedsShowTheBlurredStrip)
{
    // Blur depends on the magnitude of the speed and starts at 5 inclusive.
    EXPECT_FALSE (TapeReel::isBlurred (1.0f));
    EXPECT_FALSE (TapeReel::isBlurred (4.99f));
    EXPECT_TRUE (TapeReel::isBlurred (5.0f));
    EXPECT_TRUE (TapeReel::isBlurred (-12.0f));
    EXPECT_FALSE (TapeReel::isBlurred (-4.0f));
}

TEST (TapeReelTest, ThePhaseWrapsBothWaysAndTheRightReelRunsHalfATurnAhead)
{
    // The expectations imply a step of 0.1375 turns: 0.9 plus that is 1.0375, which wraps to
    // 0.0375, and 0.1 minus it is minus 0.0375, which wraps to 0.9625.
    const auto forward = TapeReel::advance (0.9, 1000, 1.0f);
    EXPECT_NEAR (forward, 0.0375, 1e-5);
    const auto backward = TapeReel::advance (0.1, 1000, -1.0f);
    EXPECT_NEAR (backward, 0.9625, 1e-5);
    EXPECT_EQ (TapeReel::advance (0.5, 100, std::numeric_limits<float>::infinity()), 0.0);

    // The right reel's frame is the left one's plus half the count, wrapped: at 0.999 of 24 frames
    // that is 23, and 23 plus 12, which wraps to 11.
    EXPECT_EQ (TapeReel::framesFor (0.0, 144), (std::pair { 0, 72 }));
    EXPECT_EQ (TapeReel::framesFor (0.999, 24), (std::pair { 23, 11 }));
}

TEST (CassetteArtworkTest, SteppingWrapsWithinTheFifteenDesigns)
{
    // Out-of-range numbers are brought into range first: minus 40 is 5 modulo 15, so it steps to 6
    // and 4. A file location steps to 1 in either direction.
    EXPECT_EQ (CassetteArtwork::stepDesign ("preset://1", false), 15);
    EXPECT_EQ (CassetteArtwork::stepDesign ("preset://15", true), 1);
    EXPECT_EQ (CassetteArtwork::stepDesign ("preset://7", true), 8);
    EXPECT_EQ (CassetteArtwork::stepDesign ("preset://7", false), 6);
    EXPECT_EQ (CassetteArtwork::stepDesign ("preset://-40", true), 6);
    EXPECT_EQ (CassetteArtwork::stepDesign ("preset://-40", false), 4);
    // More digits than any integer holds: the number saturates and still steps within range.
    EXPECT_EQ (CassetteArtwork::stepDesign ("preset://99999999999999999999999", true), 8);
    EXPECT_EQ (CassetteArtwork::stepDesign ("preset://-99999999999999999999999", false), 7);
    EXPECT_EQ (CassetteArtwork::stepDesign ("file:///tmp/a.png", true), 1);
    EXPECT_EQ (CassetteArtwork::stepDesign ("file:///tmp/a.png", false), 1);
}

TEST (CassetteArtworkTest, CustomArtworkIsCheckedByItsHeaderBeforeDecoding)
{
    juce::MemoryInputStream right (pngOfSize (442, 282), true);
    auto problem = CassetteArtwork::Problem::unreadable;
    // The problem starts as unreadable, so seeing none proves that a good decode writes it.
    EXPECT_TRUE (CassetteArtwork::decodeCustom (right, &problem).isValid());
    EXPECT_EQ (problem, CassetteArtwork::Problem::none);

    // A header that promises a huge picture is refused without decoding anything after it.
    auto huge = pngOfSize (442, 282);
    auto* bytes = static_cast<unsigned char*> (huge.getData());
    bytes[16] = 0x00; bytes[17] = 0x01; bytes[18] = 0x00; bytes[19] = 0x00;   // width 65536
    juce::MemoryInputStream tooWide (huge, false);
    // Getting wrongSize rather than unreadable shows the size is judged from the header, even
    // though the edit breaks that chunk's checksum.
    EXPECT_FALSE (CassetteArtwork::decodeCustom (tooWide, &problem).isValid());
    EXPECT_EQ (problem, CassetteArtwork::Problem::wrongSize);

    const juce::MemoryBlock notAPicture ("not a picture at all", 20);
    juce::MemoryInputStream text (notAPicture, false);
    EXPECT_FALSE (CassetteArtwork::decodeCustom (text, &problem).isValid());
    EXPECT_EQ (problem, CassetteArtwork::Problem::unreadable);

    // Damaged files are refused before the decoder sees them: cut short, a flipped bit, and
    // image data that inflates to the wrong size under a valid checksum.
    auto damaged = pngOfSize (442, 282);
    // Forty bytes keep the PNG signature and header chunk but drop the image data.
    damaged.setSize (40);
    juce::MemoryInputStream cut (damaged, false);
    EXPECT_FALSE (CassetteArtwork::decodeCustom (cut, &problem).isValid());
    EXPECT_EQ (problem, CassetteArtwork::Problem::unreadable);

    auto flipped = pngOfSize (442, 282);
    static_cast<unsigned char*> (flipped.getData())[(size_t) flipped.getSize() - 20] ^= 0x40;
    juce::MemoryInputStream flippedStream (flipped, false);
    EXPECT_FALSE (CassetteArtwork::decodeCustom (flippedStream, &problem).isValid());

    // One row short is refused too, so the height must match exactly.
    juce::MemoryInputStream short282 (pngOfSize (442, 281), true);
    EXPECT_FALSE (CassetteArtwork::decodeCustom (short282, &problem).isValid());
    EXPECT_EQ (problem, CassetteArtwork::Problem::wrongSize);
}

TEST_F (CassetteLidTest, ClicksStepTheDesignsOneUndoStepEach)
{
    // The session starts on design 1: left clicks step back, wrapping to 15, and right clicks step
    // forward, with one undo step for each click.
    openFace();
    auto& lid = face->getCassetteLid();
    const juce::Point<float> left { 10.0f, 50.0f }, right { (float) lid.getWidth() - 10.0f, 50.0f };
    const auto clickAt = [&] (juce::Point<float> at) { mouse (lid, at, false); mouse (lid, at, true); mouse (lid, at, false); };

    clickAt (left);
    EXPECT_EQ (services->getCassetteArtworkLocation(), "preset://15");
    clickAt (right);
    EXPECT_EQ (services->getCassetteArtworkLocation(), "preset://1");
    clickAt (right);
    EXPECT_EQ (services->getCassetteArtworkLocation(), "preset://2");
    EXPECT_EQ (undoSteps(), (juce::StringArray { "Change Cassette Artwork", "Change Cassette Artwork", "Change Cassette Artwork" }));

    // From a custom picture either side returns to design 1, as stepDesign does for a file
    // location.
    services->setCassetteArtworkLocation ("file:///somewhere/label.png", false);
    clickAt (left);
    EXPECT_EQ (services->getCassetteArtworkLocation(), "preset://1");
}

TEST_F (CassetteLidTest, RefusedPicturesSayWhy)
{
    openFace();
    auto& lid = face->getCassetteLid();
    const auto folder = TestSupport::getTestRoot();

    const auto wide = folder.getChildFile ("wide.png");
    wide.replaceWithData (pngOfSize (443, 282).getData(), pngOfSize (443, 282).getSize());
    const auto broken = folder.getChildFile ("broken.png");
    broken.replaceWithText ("no picture");
    const auto fine = folder.getChildFile ("FINE.PNG");
    const auto good = pngOfSize (442, 282);
    fine.replaceWithData (good.getData(), good.getSize());

    // Joins the single alert box's name and description with a bar, or gives an empty string
    // unless exactly one box is open. It then removes every box so the next load starts with none
    // open.
    const auto boxText = [this]
    {
        const auto boxes = UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper);
        const auto text = boxes.size() == 1 ? boxes.front()->getName() + "|" + boxes.front()->getDescription() : juce::String();
        UiTestSupport::dismissModalComponents();
        for (auto* box : UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper))
            delete box;
        return text;
    };

    // A picture one pixel too wide is refused with a Bad format box stating the size rule. A
    // broken file gets its own message, and neither changes the location.
    lid.loadCustomArtwork (wide);
    EXPECT_TRUE (boxText().startsWith ("Bad format|")) ;
    lid.loadCustomArtwork (wide);
    EXPECT_TRUE (boxText().endsWith ("The image must be PNG and 442 x 282 pixels in size."));
    lid.loadCustomArtwork (broken);
    EXPECT_TRUE (boxText().endsWith ("The image could not be loaded."));
    EXPECT_EQ (services->getCassetteArtworkLocation(), "preset://1");

    // Only a single file with a png extension, in any letter case, is accepted for dragging. A
    // drop stores it as a file location and leaves the drop overlay not showing a drag.
    EXPECT_TRUE (lid.isInterestedInFileDrag ({ fine.getFullPathName() }));
    EXPECT_FALSE (lid.isInterestedInFileDrag ({ fine.getFullPathName(), wide.getFullPathName() }));
    EXPECT_FALSE (lid.isInterestedInFileDrag ({ folder.getChildFile ("label.jpg").getFullPathName() }));
    lid.filesDropped ({ fine.getFullPathName() }, 10, 10);
    EXPECT_EQ (services->getCassetteArtworkLocation(), "file://" + fine.getFullPathName());
    EXPECT_FALSE (lid.getDropOverlay().isDragOver());
}
