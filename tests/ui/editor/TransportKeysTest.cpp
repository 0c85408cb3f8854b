/*
 * The face is opened over a processor whose tape transport the fixture prepares at 44100 with
 * wobble at zero, and a GestureLog watches begin and end gestures on the processor's parameters.
 * The log is made after the base SetUp, so the processor exists, and before openFace, so it sees
 * every gesture the face starts. It is destroyed before the base TearDown. Two parameterised
 * suites, StopKey and ReverseKey, run the same body over tables of cases. Most tests also check
 * that each gesture was paired (mismatches) and which named undo steps the presses left.
 */
#include "FaceTestSupport.h"
#include "core/ParamIDs.h"
#include "ui/kit/KitTestSupport.h"

// The deck's keys on the face, pressed through the window's peer, driving the processor's transport.
namespace
{
    class TransportKeysTest : public FaceWindowTest
    {
    protected:
        void SetUp() override
        {
            FaceWindowTest::SetUp();
            // With wobble at zero the tape speed has no variation while the tests step it.
            transport().prepareToPlay (44100.0);
            transport().setWobble (0.0f);
            gestures = std::make_unique<KitTestSupport::GestureLog> (*processor);
            openFace();
        }

        void TearDown() override
        {
            // The log goes first because it refers to the processor the base TearDown releases.
            gestures.reset();
            FaceWindowTest::TearDown();
        }

        TapeTransport& transport() { return processor->getTapeTransport(); }

        // Plays the tape until it moves.
        void runTape()
        {
            transport().play (true);
            // Steps the transport at most 100000 times until the tape moves; a failed ASSERT here
            // returns only from runTape, not from the calling test.
            for (int i = 0; i < 100000 && ! transport().isTapeRunning(); ++i)
                transport().process();
            ASSERT_TRUE (transport().isTapeRunning());
        }

        std::unique_ptr<KitTestSupport::GestureLog> gestures;
    };

    // The name becomes the case's test name through the lambda at the instantiation.
    struct StopCase
    {
        const char* name;
        bool tapeRunning;
        bool hostPlaying;
    };

    class StopKey : public TransportKeysTest,
                    public ::testing::WithParamInterface<StopCase> {};

    // All four combinations of tape running and host playing.
    const StopCase stopCases[] {
        { "RunningTapeHostStopped", true, false },
        { "StandingTapeHostStopped", false, false },
        { "RunningTapeHostPlaying", true, true },
        { "StandingTapeHostPlaying", false, true },
    };

    // frame is the reverse key's expected frame: 2 when exactly one of the parameter and the key
    // command is on, 0 when both or neither are.
    struct ReverseCase
    {
        bool parameterOn;
        bool keyDown;
        int frame;
    };

    class ReverseKey : public TransportKeysTest,
                       public ::testing::WithParamInterface<ReverseCase> {};

    const ReverseCase reverseCases[] {
        { false, false, 0 }, { true, false, 2 }, { false, true, 2 }, { true, true, 0 },
    };
}

TEST_F (TransportKeysTest, ASecondPointerOnAHeldKeyIsIgnored)
{
    auto& record = face->getRecordButton();
    // While record is held its key shows frame 1.
    press (record);
    ASSERT_TRUE (transport().isRecordPending());
    EXPECT_EQ (record.getCurrentFrame(), 1);

    // Pointer 1 is a second finger on the key that pointer 0 still holds.
    press (record, 1);
    EXPECT_TRUE (transport().isRecordPending()) << "a second press would have flipped it back";
    release (record, 1);
    EXPECT_TRUE (record.isHeld());

    release (record);
    EXPECT_FALSE (record.isHeld());
    // Frame 2 is the lit frame once released.
    EXPECT_EQ (record.getCurrentFrame(), 2) << "lit while record is pending";
    // Leaves the transport out of record for the next test.
    transport().cancelRecording();
}

TEST_P (StopKey, StopsARunningTapeAndReturnsAStandingOneToZero)
{
    const auto& c = GetParam();
    set (ParamIDs::synchroStart, 1.0f);
    if (c.tapeRunning)
        runTape();
    transport().setHostPlaying (c.hostPlaying);
    // The history is cleared so the undo checks below see only what the stop press did.
    clearHistory();

    auto& rtzLocator = transport().getReturnToZeroLocator();
    auto& rtz = *processor->getReturnToZeroParameter();
    auto& stop = face->getStopButton();

    press (stop);
    EXPECT_TRUE (transport().isStopPressed());
    // A running tape is only stopped; a standing tape returns to zero instead. For example,
    // standing tape with the host playing gives the locator pressed and the return-to-zero
    // parameter at 1.
    const auto returnsToZero = ! c.tapeRunning;
    EXPECT_EQ (rtzLocator.isPressed(), returnsToZero);
    EXPECT_FLOAT_EQ (rtz.getValue(), returnsToZero && c.hostPlaying ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ (parameter (ParamIDs::synchroStart).getValue(), c.hostPlaying ? 0.0f : 1.0f) << "Stop ends Auto Play while the host plays";

    release (stop);
    EXPECT_FALSE (transport().isStopPressed());
    EXPECT_FALSE (rtzLocator.isPressed());
    EXPECT_FLOAT_EQ (rtz.getValue(), 0.0f);
    // The release closes the gesture the press opened on Auto Play, and every begin had its end.
    EXPECT_FALSE (gestures->isOpen (parameter (ParamIDs::synchroStart)));
    EXPECT_EQ (gestures->mismatches(), 0);

    if (c.hostPlaying)
        EXPECT_TRUE (undoSteps().contains ("Change Auto Play"));
    else
        EXPECT_TRUE (undoSteps().isEmpty());
}

// Names each case after its table entry, e.g. RunningTapeHostStopped.
INSTANTIATE_TEST_SUITE_P (Cases, StopKey, ::testing::ValuesIn (stopCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TransportKeysTest, ALocatorKeyPressesAnUnsetLocatorDirectlyAndASetOneThroughItsParameter)
{
    // Locator key 1 drives transport locator index 0 and the parameter locator_state_1.
    auto& key = face->getLocatorButton (1);
    auto& locator = transport().getLocator (0);
    auto& state = parameter ("locator_state_1");

    press (key);
    EXPECT_TRUE (locator.isPressed());
    EXPECT_FLOAT_EQ (state.getValue(), 0.0f);
    // Unset and with the host stopped, the press goes straight to the locator with no gesture on
    // its parameter.
    EXPECT_EQ (gestures->begins (state), 0);
    release (key);
    EXPECT_FALSE (locator.isPressed());

    transport().setHostPlaying (true);
    // The first press left the locator set.
    ASSERT_TRUE (locator.isSet());
    // Set, with the host playing, the press goes through the parameter as one begin–end gesture.
    press (key);
    EXPECT_FLOAT_EQ (state.getValue(), 1.0f);
    EXPECT_TRUE (gestures->isOpen (state));
    release (key);
    EXPECT_FLOAT_EQ (state.getValue(), 0.0f);
    EXPECT_EQ (gestures->begins (state), 1);
    EXPECT_EQ (gestures->ends (state), 1);
}

TEST_F (TransportKeysTest, AShortClickKeepsStopAndLocatorKeysLitForAWhile)
{
    // Both keys are put into one Component list, so each is cast back to a TransportButton.
    for (juce::Component* key : { (juce::Component*) &face->getStopButton(), (juce::Component*) &face->getLocatorButton (2) })
    {
        auto& button = dynamic_cast<TransportButton&> (*key);
        click (button);
        EXPECT_EQ (button.getCurrentFrame(), 2) << "lit right after the click";
        // The key goes dark later on its own, while the message loop turns.
        EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return button.getCurrentFrame() == 0; }));
    }
}

TEST_P (ReverseKey, LightsWhenExactlyOneOfParameterAndG1SaysReverse)
{
    const auto& c = GetParam();
    set (ParamIDs::reverse, c.parameterOn ? 1.0f : 0.0f);
    // The key command is released afterwards so each case starts clear.
    transport().handleKeyCommand (43, c.keyDown);
    EXPECT_EQ (face->getReverseButton().getCurrentFrame(), c.frame);
    transport().handleKeyCommand (43, false);
}

INSTANTIATE_TEST_SUITE_P (Cases, ReverseKey, ::testing::ValuesIn (reverseCases));

TEST_F (TransportKeysTest, ReverseSwitchesOnAtThePressAndOffAtTheRelease)
{
    auto& reverse = face->getReverseButton();
    click (reverse);
    EXPECT_FLOAT_EQ (parameter (ParamIDs::reverse).getValue(), 1.0f);
    click (reverse);
    EXPECT_FLOAT_EQ (parameter (ParamIDs::reverse).getValue(), 0.0f);
    // Each click is its own undo step.
    EXPECT_EQ (undoSteps(), (juce::StringArray { "Change Reverse", "Change Reverse" }));
}

TEST_F (TransportKeysTest, HidingTheFaceDuringAPressReleasesIt)
{
    auto& stop = face->getStopButton();
    press (stop);
    ASSERT_TRUE (transport().isStopPressed());
    ASSERT_TRUE (gestures->isOpen (parameter (ParamIDs::synchroStart)));

    face->setVisible (false);
    // Hiding lets go of the key through the message loop, which releases stop and closes the open
    // Auto Play gesture.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! stop.isHeld(); }));
    EXPECT_FALSE (transport().isStopPressed());
    EXPECT_FALSE (gestures->isOpen (parameter (ParamIDs::synchroStart)));
    // Frame 1 is the held frame.
    EXPECT_NE (stop.getCurrentFrame(), 1);
}

TEST_F (TransportKeysTest, PlayStartsTheTapeAndSwitchesAutoPlayOnWhileTheHostPlays)
{
    auto& play = face->getPlayButton();
    click (play);
    // The motor only starts while the transport is processed, so the test steps it up to 100000
    // times.
    for (int i = 0; i < 100000 && ! transport().isMotorPlaying(); ++i)
        transport().process();
    EXPECT_TRUE (transport().isMotorPlaying());
    EXPECT_EQ (play.getCurrentFrame(), 2);
    // With the host stopped, Play leaves Auto Play off.
    EXPECT_FLOAT_EQ (parameter (ParamIDs::synchroStart).getValue(), 0.0f);

    transport().setHostPlaying (true);
    click (play);
    // With the host playing, the same click switches Auto Play on as an undo step.
    EXPECT_FLOAT_EQ (parameter (ParamIDs::synchroStart).getValue(), 1.0f);
    EXPECT_TRUE (undoSteps().contains ("Change Auto Play"));
    EXPECT_EQ (gestures->mismatches(), 0);
}

TEST_F (TransportKeysTest, WindingWhileTheHostPlaysGoesThroughTheParameter)
{
    auto& rewind = face->getRewindButton();
    auto& parameterOfKey = *processor->getRewindParameter();

    press (rewind);
    // With the host stopped, winding leaves the key's parameter at 0.
    EXPECT_FLOAT_EQ (parameterOfKey.getValue(), 0.0f);
    release (rewind);

    transport().setHostPlaying (true);
    press (face->getFFButton());
    // With the host playing, the press sets fast-forward's parameter to 1 and the release sets it
    // back to 0.
    EXPECT_FLOAT_EQ (processor->getFastForwardParameter()->getValue(), 1.0f);
    release (face->getFFButton());
    EXPECT_FLOAT_EQ (processor->getFastForwardParameter()->getValue(), 0.0f);
    EXPECT_EQ (gestures->mismatches(), 0);
}
