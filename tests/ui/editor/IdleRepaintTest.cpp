#include "FakeEditorServices.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/editor/DriveMeterComponent.h"
#include "ui/editor/LevelMeterComponent.h"
#include "ui/editor/ReelhouseAudioProcessorEditor.h"
#include "ui/editor/TapeCounter.h"
#include "ui/editor/TapeReel.h"
#include "ui/kit/GUIAssets.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Every repaint renders the whole window again through the OpenGL context, so the widgets that
// poll on timers ask for one only when what they draw changes: an idle window costs nothing.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int generousTimeoutMs = 10000;

    class IdleRepaintTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            UiTestSupport::useBuiltArtwork (resources);
        }

        /** Paints the component as its window would. */
        static void paintOnce (juce::Component& c)
        {
            (void) c.createComponentSnapshot (c.getLocalBounds());
        }

        /** Paints only the component's two bottom rows, as a neighbour's repaint that takes them in
            does: that is no paint of the whole component. */
        static void paintBottomEdge (juce::Component& c)
        {
            juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
            juce::Graphics g (image);
            g.reduceClipRegion (c.getLocalBounds().removeFromBottom (2));
            c.paintEntireComponent (g, false);
        }

        /** The union of the areas the probe recorded. */
        static juce::Rectangle<int> unionOf (const UiTestSupport::RepaintProbe& probe)
        {
            juce::Rectangle<int> all;
            for (const auto& area : probe.getAreas())
                all = all.getUnion (area);
            return all;
        }

        std::optional<UiTestSupport::ScopedResourceFolder> resources;
        const std::shared_ptr<GUIAssets> assets = GUIAssets::getInstance();
    };

    struct MeterCase
    {
        const char* name;
        bool mono;
        float fromLeft, fromRight, toLeft, toRight;
        bool repaints;
    };

    void PrintTo (const MeterCase& c, std::ostream* os) { *os << c.name; }

    const MeterCase meterCases[] {
        { "SilenceStaysDark",          true,  0.0f, 0.0f,  0.0f,  0.0f,  false },
        { "SilenceLightsUp",           true,  0.0f, 0.0f,  1.0f,  1.0f,  true },
        { "SmallChangeOnTheSameLeds",  true,  1.0f, 1.0f,  0.99f, 0.99f, false },
        { "LoudGoesDark",              true,  1.0f, 1.0f,  0.0f,  0.0f,  true },
        { "MonoMeanUnchanged",         true,  0.5f, 1.0f,  1.0f,  0.5f,  false },
        { "StereoRightColumnOnly",     false, 0.5f, 0.5f,  0.5f,  1.0f,  true },
        { "StereoSwappedColumns",      false, 0.5f, 1.0f,  1.0f,  0.5f,  true },
        { "StereoInaudibleChange",     false, 1.0e-9f, 0.0f, 1.0e-8f, 0.0f, false },
    };

    class MeterRepaintTest : public IdleRepaintTest, public ::testing::WithParamInterface<MeterCase> {};
}

//==================================================================================================
TEST_F (IdleRepaintTest, StandingReelsAreNotPaintedAgainTurningOnesAre)
{
    TapeTransport transport (1);
    transport.prepareToPlay (sampleRate);
    TapeReel reel (transport);
    ASSERT_GT (reel.getHeight(), 0) << "the reels' artwork is missing";
    UiTestSupport::RepaintProbe probe (reel);

    // The tape stands: however much time passes between the ticks, the reels show the same frame.
    for (int i = 0; i < 5; ++i)
    {
        reel.update();
        juce::Thread::sleep (10);
    }
    EXPECT_TRUE (probe.getAreas().empty());

    transport.play (true);
    for (int i = 0; i < 100000 && transport.getCurrentSpeed() < 0.5; ++i)
        transport.process();
    ASSERT_GE (transport.getCurrentSpeed(), 0.5);

    // At play speed a reel turns more than a frame in ten milliseconds, so a repaint comes soon.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&]
    {
        reel.update();
        return ! probe.getAreas().empty();
    }, generousTimeoutMs));

    EXPECT_TRUE (reel.getLocalBounds().contains (unionOf (probe)));
}

TEST_F (IdleRepaintTest, TheCounterRepaintsOnlyTheDigitsThatChange)
{
    TapeTransport transport (1);
    transport.prepareToPlay (sampleRate);
    transport.setTapeLengthMode (1);  // the linear tape, where any position up to 900 s is on it
    TapeCounter counter (transport);
    UiTestSupport::RepaintProbe probe (counter);
    paintOnce (counter);

    counter.update();
    counter.update();
    EXPECT_TRUE (probe.getAreas().empty());

    // 0.00 becomes 12.34: the two minute digits stay blank.
    transport.locatorTriggered (12.34f);
    transport.process();
    ASSERT_EQ (counter.readoutFor (transport.getTapePosition()).digits[2], 1);

    counter.update();
    ASSERT_FALSE (probe.getAreas().empty());
    const auto repainted = unionOf (probe);
    EXPECT_TRUE (counter.getLocalBounds().contains (repainted));

    const auto minuteDigits = counter.getChildComponent (0)->getBounds().getUnion (counter.getChildComponent (1)->getBounds());
    EXPECT_FALSE (repainted.intersects (minuteDigits));

    paintOnce (counter);
    probe.clear();
    counter.update();
    EXPECT_TRUE (probe.getAreas().empty());
}

TEST_P (MeterRepaintTest, RepaintsOnlyWhenTheLitLedsChange)
{
    const auto& c = GetParam();
    LevelMeterSource source;
    LevelMeterComponent meter (source);
    meter.setMono (c.mono);
    if (! c.mono)
        meter.setRightColumnX (14);

    UiTestSupport::RepaintProbe probe (meter);
    source.leftLevel = c.fromLeft;
    source.rightLevel = c.fromRight;
    meter.update();
    probe.clear();

    meter.update();
    EXPECT_TRUE (probe.getAreas().empty()) << "what was asked for is still current";

    // A neighbour's repaint that paints part of the meter in between does not stand for its own.
    source.leftLevel = c.toLeft;
    source.rightLevel = c.toRight;
    paintBottomEdge (meter);
    meter.update();
    EXPECT_EQ (! probe.getAreas().empty(), c.repaints);
    EXPECT_TRUE (meter.getLocalBounds().contains (unionOf (probe)));

    paintOnce (meter);
    probe.clear();
    meter.update();
    EXPECT_TRUE (probe.getAreas().empty());
}

INSTANTIATE_TEST_SUITE_P (Levels, MeterRepaintTest, ::testing::ValuesIn (meterCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (IdleRepaintTest, TheDriveLampRepaintsOnlyWhenItsGlowChanges)
{
    struct Step
    {
        float level;
        bool repaints;
    };

    // Dark up to half scale, so quiet changes repaint nothing; a glow of the same shade neither.
    const Step steps[] { { 0.0f, false }, { 0.3f, false }, { 0.75f, true }, { 0.75f, false }, { 1.0f, true },
                         { 2.0f, false }, { 0.1f, true }, { 0.4f, false } };

    LevelMeterSource source;
    DriveMeterComponent lamp (source);
    UiTestSupport::RepaintProbe probe (lamp);
    paintOnce (lamp);
    probe.clear();

    // A neighbour's repaint that paints part of the lamp in between does not stand for its own.
    for (const auto& step : steps)
    {
        source.leftLevel = source.rightLevel = step.level;
        paintBottomEdge (lamp);
        lamp.update();
        EXPECT_EQ (! probe.getAreas().empty(), step.repaints) << step.level;
        paintOnce (lamp);
        probe.clear();
    }
}

TEST_F (IdleRepaintTest, AnIdleEditorAsksForNoRepaint)
{
    Preferences::getInstance()->setScale (1.0f);
    ReelhouseAudioProcessor processor;
    auto editor = std::make_unique<ReelhouseAudioProcessorEditor> (processor, processor.getParameterState(),
                                                                   std::make_unique<FakeEditorServices> (processor));
    UiTestSupport::RepaintProbe probe (*editor);
    UiTestSupport::TimerTicks ticks;

    // What the editor does once when it opens is done, and the window has been painted.
    ASSERT_TRUE (ticks.waitFor (10));
    paintOnce (*editor);
    probe.clear();

    // The tape stands, nothing sounds and nothing is touched: every widget timer ticks a few
    // times and none of them asks for a repaint.
    ASSERT_TRUE (ticks.waitFor (15));

    for (const auto& area : probe.getAreas())
        ADD_FAILURE() << "repaint asked for " << area.toString();

    editor.reset();
}
