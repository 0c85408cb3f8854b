#include "FaceTestSupport.h"
#include "ui/editor/TapeTrackPanel.h"
#include "ui/editor/TransportKeys.h"
#include "ui/kit/THButton.h"
#include "ui/kit/THFader.h"
#include "ui/kit/TrackLevelFader.h"
#include <cstdlib>

// The window draws through an OpenGL context that keeps its rendered image and paints again only
// the areas asked to repaint, clipped to them. A neighbour's repaint may so paint part of a control
// after the control's look changed but before the control's own timer asked to repaint it: the
// control must still end up painted whole in its new look, never left in its old look around the
// part its neighbour drew.
namespace
{
    // The rows along the control's bottom edge that its neighbour's repaint takes in.
    constexpr int overlapRows = 2;

    // What the face does once when it opens is done after these ticks of a 30 Hz timer.
    constexpr int ticksToOpen = 10;

    // Ticks of a 30 Hz timer after which every widget timer has ticked at least once more.
    constexpr int ticksToSettle = 3;

    // A channel that differs by no more than this is the same colour drawn again.
    constexpr int roundingTolerance = 2;

    enum class Change
    {
        tap,    // a press and its release in one turn of the message loop (a quick click)
        value   // the parameter set as the host would, on the message thread
    };

    struct NeighbourCase
    {
        const char* name;
        Change change;
        const char* parameterID;  // the parameter a value change sets to newValue
        float newValue;
        juce::Component& (*control) (MainArea&);
        juce::Component& (*neighbour) (MainArea&);
        const char* snapshot;  // the window's snapshot that the case writes, or null
    };

    void PrintTo (const NeighbourCase& c, std::ostream* os) { *os << c.name; }

    // The picture button bound to the parameter of that ID, searched through the face's panels.
    THButton* findButton (juce::Component& parent, const juce::String& parameterID)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<THButton*> (child))
                if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (button->getParameter()); p != nullptr && p->getParameterID() == parameterID)
                    return button;

            if (auto* inner = findButton (*child, parameterID))
                return inner;
        }

        return nullptr;
    }

    // The delay's FX ON key; the face itself when it is missing, which the test refuses.
    juce::Component& fxOnButton (MainArea& face)
    {
        if (auto* button = findButton (face, "delay_on"))
            return *button;
        return face;
    }

    const NeighbourCase neighbourCases[] {
        { "Solo", Change::tap, nullptr, 0.0f,
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getSoloButton(); },
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getLevelMeter(); }, "neighbour-repaint-solo.png" },
        { "Mute", Change::tap, nullptr, 0.0f,
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getMuteButton(); },
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getLevelMeter(); }, nullptr },
        { "AutoFadeKey", Change::tap, nullptr, 0.0f,
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getAutoFadeButton(); },
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getLevelMeter(); }, nullptr },
        { "FxOn", Change::tap, nullptr, 0.0f,
          [] (MainArea& f) -> juce::Component& { return fxOnButton (f); },
          [] (MainArea& f) -> juce::Component& { return f.getDelayMeter(); }, nullptr },
        { "DriveKnob", Change::value, "drive_1", 0.8f,
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getDriveKnob(); },
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getDriveMeter(); }, nullptr },
        { "LevelFader", Change::value, "level_1", 0.3f,
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getLevelFader().getFader(); },
          [] (MainArea& f) -> juce::Component& { return f.getTrackPanel (1).getLevelMeter(); }, nullptr },
        { "ReverseKeyFromTheHost", Change::value, "reverse", 1.0f,
          [] (MainArea& f) -> juce::Component& { return f.getReverseButton(); },
          [] (MainArea& f) -> juce::Component& { return f.getRecordButton(); }, nullptr },
    };

    class NeighbourRepaintTest : public FaceWindowTest, public ::testing::WithParamInterface<NeighbourCase>
    {
    protected:
        /** The window as drawn now (through the face's kept image), at the control's place. */
        juce::Image drawnNow (juce::Component& control)
        {
            const auto window = wrapper.createComponentSnapshot (wrapper.getLocalBounds(), true, 1.0f);
            return window.getClippedImage (wrapper.getLocalArea (&control, control.getLocalBounds()));
        }

        /** The control's place drawn afresh, every part of the face painted whole. */
        juce::Image drawnAfresh (juce::Component& control)
        {
            return face->createComponentSnapshot (face->getLocalArea (&control, control.getLocalBounds()), true, 1.0f);
        }

        /** The pixels of two images of one size that differ by more than rounding. */
        static int countDifferences (const juce::Image& a, const juce::Image& b)
        {
            const auto apart = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) > roundingTolerance; };
            int differing = 0;

            for (int y = 0; y < a.getHeight(); ++y)
            {
                for (int x = 0; x < a.getWidth(); ++x)
                {
                    const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                    if (apart (p.getRed(), q.getRed()) || apart (p.getGreen(), q.getGreen()) || apart (p.getBlue(), q.getBlue())
                        || apart (p.getAlpha(), q.getAlpha()))
                        ++differing;
                }
            }

            return differing;
        }
    };
}

TEST_P (NeighbourRepaintTest, AChangeIsPaintedOverTheWholeControlEvenWhenANeighbourPaintedPartOfItFirst)
{
    const auto& c = GetParam();
    openFace();
    const UiTestSupport::RetainedImage screen (*face);
    UiTestSupport::TimerTicks ticks;

    auto& control = c.control (*face);
    auto& neighbour = c.neighbour (*face);
    ASSERT_NE (&control, face.get()) << "the control is missing";
    ASSERT_TRUE (control.isShowing());

    ASSERT_TRUE (ticks.waitFor (ticksToOpen));
    const auto before = drawnNow (control);

    // In one turn of the message loop: the change; the neighbour's repaint, which takes in the
    // control's bottom edge; and the window drawn, before any timer ticks.
    if (c.change == Change::tap)
        click (control);
    else
        set (c.parameterID, c.newValue);

    neighbour.repaint();
    const auto edge = face->getLocalArea (&control, control.getLocalBounds());
    face->repaint (edge.withTop (edge.getBottom() - overlapRows));
    (void) drawnNow (control);

    // Every widget timer ticks, and the window is drawn again, without a bubble over the control.
    ASSERT_TRUE (ticks.waitFor (ticksToSettle));
    if (auto* pressable = dynamic_cast<PressableWidget*> (&control))
        pressable->hidePopupDisplay();

    const auto after = drawnNow (control);
    const auto expected = drawnAfresh (control);
    ASSERT_EQ (after.getBounds(), expected.getBounds());
    EXPECT_GT (countDifferences (before, expected), 0) << "the change shows another look";
    EXPECT_EQ (countDifferences (after, expected), 0) << "pixels of the control still show the old look";

    if (c.snapshot != nullptr)
        writeSnapshot (c.snapshot);
}

INSTANTIATE_TEST_SUITE_P (Controls, NeighbourRepaintTest, ::testing::ValuesIn (neighbourCases),
                          [] (const auto& info) { return std::string (info.param.name); });
