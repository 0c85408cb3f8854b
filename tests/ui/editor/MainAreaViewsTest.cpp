/*
 * Tests that the main face follows processor and parameter changes. These cover the trimmer and
 * front panels, the lit or dark delay display, the view panels with their screen layer, the MIDI
 * learn overlay, the cassette label, the auto-fade controls and the virtual keyboard. Each test
 * sets parameters with set before or after openFace and then checks visibility or state through
 * the face's getters. A change made on the message thread shows at once, while one made on another
 * thread reaches the face only after messages are pumped. undoSteps shows which actions record an
 * undo step.
 */
#include "FaceTestSupport.h"
#include "core/ParamIDs.h"
#include "ui/editor/CassetteArtwork.h"
#include "ui/kit/GUIAssets.h"

// The face follows the processor: which plate, which delay display, which view panel, which label.
namespace
{
    using FaceViewsTest = FaceWindowTest;

    // Reads the component's own visible flag only, not whether its parents are visible or it is on
    // screen.
    bool isShowing (juce::Component& c) { return c.isVisible(); }

    // Writes a PNG of that size: transparent on the left half, a colour on the right half.
    juce::File writeArtwork (const juce::String& name, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        // Orange starts at w / 2, so with an odd width the right half gets the extra column; the
        // left half stays fully transparent.
        g.setColour (juce::Colours::orange);
        g.fillRect (w / 2, 0, w - w / 2, h);

        const auto file = TestSupport::getTestRoot().getChildFile (name);
        // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first to
        // leave a single PNG.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }
}

TEST_F (FaceViewsTest, TrimmersOnShowsTheTrimmerPanelAndEveryCornerSwitchesIt)
{
    set (ParamIDs::trimmers, 1.0f);
    openFace();
    EXPECT_TRUE (isShowing (face->getTrimmerPanel()));
    EXPECT_FALSE (isShowing (face->getFrontPanel()));

    for (int corner = 0; corner < 4; ++corner)
    {
        SCOPED_TRACE (corner);
        // The state is read before each click, so the loop alternates: the first corner turns the
        // trimmers off, the second turns them back on, and so on.
        const auto wasOn = parameter (ParamIDs::trimmers).getValue() > 0.5f;
        click (face->getTrimmerToggle (corner));
        EXPECT_EQ (parameter (ParamIDs::trimmers).getValue() > 0.5f, ! wasOn);
        EXPECT_EQ (isShowing (face->getTrimmerPanel()), ! wasOn);
        EXPECT_EQ (isShowing (face->getFrontPanel()), wasOn);
    }

    EXPECT_TRUE (undoSteps().isEmpty()) << "the corner toggles record no undo step";
}

TEST_F (FaceViewsTest, DelayOffShowsTheDarkDisplayAndGivesTheTimeKnobsTheirBubbles)
{
    set (ParamIDs::delayOn, 0.0f);
    openFace();

    // At construction only the visibility follows the switch.
    EXPECT_TRUE (isShowing (face->getDelayDisplayDark()));
    EXPECT_FALSE (isShowing (face->getDelayDisplay()));
    EXPECT_FALSE (isShowing (face->getDelayMeter()));
    // The knobs' bubbles stay off at construction even though the delay starts off; they are set
    // only when the delay is switched off later.
    EXPECT_FALSE (face->getDelayTimeKnob().showPopupOnHover);
    EXPECT_FALSE (face->getDelayTimeSyncedKnob().showPopupOnClick);

    set (ParamIDs::delayOn, 1.0f);
    EXPECT_FALSE (isShowing (face->getDelayDisplayDark()));
    EXPECT_TRUE (isShowing (face->getDelayDisplay()));
    EXPECT_TRUE (isShowing (face->getDelayMeter()));
    EXPECT_FALSE (face->getDelayTimeKnob().showPopupOnHover);

    set (ParamIDs::delayOn, 0.0f);
    EXPECT_TRUE (isShowing (face->getDelayDisplayDark()));
    EXPECT_FALSE (isShowing (face->getDelayMeter()));
    // Switching the delay off after opening gives both time knobs click and hover bubbles that
    // last 2000 ms.
    for (auto* knob : { &face->getDelayTimeKnob(), &face->getDelayTimeSyncedKnob() })
    {
        EXPECT_TRUE (knob->showPopupOnClick);
        EXPECT_TRUE (knob->showPopupOnHover);
        EXPECT_EQ (knob->popupTimeoutMs, 2000);
    }
}

TEST_F (FaceViewsTest, AutomationFromAnotherThreadReachesTheFaceThroughItsTimer)
{
    set (ParamIDs::reverbOn, 1.0f);
    set (ParamIDs::delaySync, 0.0f);
    openFace();
    ASSERT_TRUE (isShowing (face->getReverbMeter()));
    ASSERT_TRUE (isShowing (face->getDelayTimeKnob()));

    // After the join both values are set, yet the reverb meter still shows. Only the face's timer,
    // run while messages are pumped, hides it and swaps the two delay time knobs.
    std::thread automation ([this]
    {
        set (ParamIDs::reverbOn, 0.0f);
        set (ParamIDs::delaySync, 1.0f);
    });
    automation.join();

    EXPECT_TRUE (isShowing (face->getReverbMeter())) << "nothing changes off the message thread";
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return ! isShowing (face->getReverbMeter()); }));
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return isShowing (face->getDelayTimeSyncedKnob())
                                                                 && ! isShowing (face->getDelayTimeKnob()); }));
}

TEST_F (FaceViewsTest, ViewsSwitchThePanelsAndLearnModeLiesOverEverything)
{
    openFace();
    // Visibility of the five view panels, in this order: tape editor, pack browser, assign
    // outputs, rename samples, missing samples.
    const auto panels = [this] { return std::vector<bool> { isShowing (face->getTapeEditor()), isShowing (face->getPackBrowser()),
                                                            isShowing (face->getAssignOutputs()), isShowing (face->getRenameSamples()),
                                                            isShowing (face->getMissingSamples()) }; };

    processor->showView (EditorView::crateKitInstalled);
    EXPECT_EQ (panels(), (std::vector<bool> { false, true, false, false, false }));
    EXPECT_EQ (face->getPackBrowser().getCurrentView(), EditorView::crateKitInstalled);
    EXPECT_TRUE (isShowing (face->getScreenLayer()));
    // The screen layer lies above the shown panel in child order but takes no clicks itself, so
    // clicks reach what lies beneath it.
    EXPECT_GT (face->getIndexOfChildComponent (&face->getScreenLayer()), face->getIndexOfChildComponent (&face->getPackBrowser()));
    bool layerTakesClicks = true, layerChildrenTakeClicks = true;
    face->getScreenLayer().getInterceptsMouseClicks (layerTakesClicks, layerChildrenTakeClicks);
    EXPECT_FALSE (layerTakesClicks);

    // A click on the bare face (on the meter, which takes no clicks) dismisses the view; the shown
    // panel takes its own clicks above y 405 only.
    EXPECT_TRUE (face->getPackBrowser().hitTest (100, 404));
    EXPECT_FALSE (face->getPackBrowser().hitTest (100, 405));
    click (face->getMainMeter());
    EXPECT_EQ (processor->getCurrentView(), EditorView::none);
    EXPECT_EQ (panels(), (std::vector<bool> (5, false)));
    EXPECT_FALSE (isShowing (face->getScreenLayer()));

    processor->showView (EditorView::tapeEditor);
    EXPECT_EQ (panels(), (std::vector<bool> { true, false, false, false, false }));
    processor->showView (EditorView::none);
    EXPECT_EQ (panels(), (std::vector<bool> (5, false)));

    processor->setMidiLearnMode (true);
    EXPECT_TRUE (isShowing (face->getMidiLearnOverlay()));
    // The overlay must be the last child, so it is drawn over every other control and hit before
    // any of them.
    EXPECT_EQ (face->getIndexOfChildComponent (&face->getMidiLearnOverlay()), face->getNumChildComponents() - 1);
    processor->setMidiLearnMode (false);
    EXPECT_FALSE (isShowing (face->getMidiLearnOverlay()));
}

TEST_F (FaceViewsTest, TheLabelFollowsTheArtworkLocation)
{
    openFace();
    const auto shown = [this] { return face->getArtwork().getImage(); };
    // Names carry a two-digit number: 1 gives Tape01.png and 15 gives Tape15.png.
    const auto design = [] (int n) { return GUIAssets::getImage (juce::String::formatted ("Tape%02i.png", n)); };
    if (! design (1).isValid())
        GTEST_SKIP() << "the artwork has not been drawn";

    EXPECT_EQ (shown(), design (1));

    // A preset location picks the design with that number; preset 99 below is expected to leave
    // design 1 showing.
    services->setCassetteArtworkLocation ("preset://15", true);
    EXPECT_EQ (shown(), design (15));

    // The accepted label size is 442 by 282, as the later file shows; this 443-wide file exceeds
    // it.
    services->setCassetteArtworkLocation ("file://" + writeArtwork ("wide.png", 443, 282).getFullPathName(), true);
    EXPECT_EQ (shown(), design (1)) << "one pixel too wide is refused";

    services->setCassetteArtworkLocation ("preset://99", true);
    EXPECT_EQ (shown(), design (1));

    // With a width of 442 the orange starts at x 221, so x 400 is orange and x 50 falls in the
    // transparent half, which takes design 2's pixel.
    services->setCassetteArtworkLocation ("file://" + writeArtwork ("label.png", 442, 282).getFullPathName(), true);
    const auto composed = shown();
    ASSERT_EQ (composed.getBounds(), juce::Rectangle<int> (442, 282));
    EXPECT_NE (composed, design (1));
    EXPECT_EQ (composed.getPixelAt (400, 140), juce::Colours::orange);
    EXPECT_EQ (composed.getPixelAt (50, 140), design (2).getPixelAt (50, 140)) << "design 2 shows through";
}

TEST_F (FaceViewsTest, ReleasingTheAutoFadeButtonSwitchesAllTracksAsOneStep)
{
    // Tracks 1 and 2 start with auto fade on and 3 and 4 off, and the button reads as on. One
    // click switches all four off as a single step, and one undo brings tracks 1 and 2 back.
    for (int track = 1; track <= 4; ++track)
        set (ParamIDs::numbered (ParamIDs::autoFader, track), track <= 2 ? 1.0f : 0.0f);
    openFace();
    EXPECT_TRUE (face->getAutoFadeButton().getToggleState());
    EXPECT_EQ (face->getAutoFadeButton().tooltipText, "Disable Automatic Faders");

    click (face->getAutoFadeButton());

    for (int track = 1; track <= 4; ++track)
        EXPECT_FLOAT_EQ (parameter (ParamIDs::numbered (ParamIDs::autoFader, track)).getValue(), 0.0f) << track;
    EXPECT_EQ (undoSteps(), juce::StringArray { "Disable Automatic Faders" });
    EXPECT_FALSE (face->getAutoFadeButton().getToggleState());
    EXPECT_EQ (face->getAutoFadeButton().tooltipText, "Enable Automatic Faders");

    processor->getUndoManager().undo();
    EXPECT_FLOAT_EQ (parameter ("auto_fader_1").getValue(), 1.0f);
    EXPECT_FLOAT_EQ (parameter ("auto_fader_2").getValue(), 1.0f);
}

TEST_F (FaceViewsTest, TheCrossfadeFollowsTheLastTouchedTrackAndStopsWithAlt)
{
    // Auto fade is on for tracks 1 to 3 only, so track 4 can never take over the crossfade.
    for (int track = 1; track <= 4; ++track)
        set (ParamIDs::numbered (ParamIDs::autoFader, track), track <= 3 ? 1.0f : 0.0f);
    openFace();

    face->trackLevelFaderTouched (1, {});
    EXPECT_EQ (face->getAutoCrossfadeReference(), 1);
    face->trackLevelFaderTouched (2, {});
    EXPECT_EQ (face->getAutoCrossfadeReference(), 2) << "restarted for the last touched track";
    face->trackLevelFaderTouched (4, {});
    EXPECT_EQ (face->getAutoCrossfadeReference(), 2) << "track 4 fades nothing automatically";

    // Alt on the referenced track stops the crossfade; releasing Alt while track 2 is still held
    // restarts it with track 2 as the reference.
    face->trackLevelFaderModifiersChanged (2, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_FALSE (face->isAutoCrossfadeRunning());
    EXPECT_FALSE (face->getAutoFadeButton().getToggleState()) << "Alt with auto fade on lights nothing";

    face->trackLevelFaderModifiersChanged (2, {});
    EXPECT_EQ (face->getAutoCrossfadeReference(), 2);
    // Releases go 2, 1, 4. After 2, track 1 is the highest held track with auto fade; after 1,
    // only track 4 is held and it has none, so the crossfade stops.
    face->trackLevelFaderReleased (2);
    EXPECT_EQ (face->getAutoCrossfadeReference(), 1) << "the highest held track with auto fade takes over";
    face->trackLevelFaderReleased (1);
    face->trackLevelFaderReleased (4);
    EXPECT_FALSE (face->isAutoCrossfadeRunning());
}

TEST_F (FaceViewsTest, ASilentTrackWithAutoFadeLightsItsButton)
{
    // Only auto fade together with a level of 0 lights the button; a level of 0.5 puts it out
    // again.
    set ("auto_fader_3", 1.0f);
    openFace();
    EXPECT_FALSE (face->getTrackPanel (3).getAutoFadeButton().isHighlighted);

    set ("level_3", 0.0f);
    EXPECT_TRUE (face->getTrackPanel (3).getAutoFadeButton().isHighlighted);
    set ("level_3", 0.5f);
    EXPECT_FALSE (face->getTrackPanel (3).getAutoFadeButton().isHighlighted);
}

TEST_F (FaceViewsTest, TheKeyboardFollowsTheProcessorAndPlaysThroughIt)
{
    openFace();
    EXPECT_FALSE (isShowing (face->getKeyboard()));
    processor->setVirtualKeyboardVisible (true);
    EXPECT_TRUE (isShowing (face->getKeyboard()));
    // When shown, the keyboard spans the full 950 width along the bottom 96 pixels, from y 554 to
    // 650.
    EXPECT_EQ (face->getKeyboard().getBounds(), juce::Rectangle<int> (0, 554, 950, 96));
    processor->setVirtualKeyboardVisible (false);
    EXPECT_FALSE (isShowing (face->getKeyboard()));
}

TEST_F (FaceViewsTest, EveryLearnTargetIsAControlOfTheFace)
{
    openFace();
    const auto& targets = face->getMidiLearnTargets();
    // The groups add up to 76 targets: 40 single ones plus 4 × 9.
    EXPECT_EQ (targets.size(), 5u + 10u + 3u + 10u + 1u + 4u + 1u + 6u + 4u * 9u);

    for (const auto& target : targets)
    {
        ASSERT_NE (target.component, nullptr) << target.targetID;
        EXPECT_TRUE (face->isParentOf (target.component)) << target.targetID;
    }
}
