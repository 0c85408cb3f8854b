/*
 * Tests a tape transport by driving its buttons, keys, host flags and parameter setters, then
 * advancing it with process(), where each call is one 32-sample step at 44.1 kHz. After each step
 * the tests check position, speed, gain, recording, monitoring and tone state, and the notices an
 * EventLog listener received. The TapeTransportTest fixture owns a transport seeded with 1234,
 * prepared and with wobble off, and keeps the log registered for its whole lifetime. Table-driven
 * suites for jumps, motor states, keys and recording passes run their cases through that fixture.
 * Requests made between steps mostly take effect in the next process(), so tests set state first
 * and then step. Button and recording notices are posted to the message thread, so tests pump
 * messages before checking them.
 */
#include "engine/DropoutApplier.h"
#include "engine/TapeTransport.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
    // Every timing in this file derives from this rate, which is handed to prepareToPlay.
    constexpr double sampleRate = 44100.0;
    // Tape time covered by one process() call: 32 / 44100 ≈ 0.000726 s, so 100 ms is about 137
    // steps.
    constexpr double stepSeconds = 32.0 / sampleRate;

    // Records each listener callback in arrival order so tests can compare whole sequences. The
    // two thread flags start true and are ANDed on every call, so a single call off the message
    // thread clears them for good.
    struct EventLog : TapeTransport::Listener
    {
        void transportStateChanged (bool isPlaying) override   { states.push_back (isPlaying); }
        // Only counted, because the callback carries no payload; the thread check shows where
        // button notices are delivered.
        void transportButtonStateChanged() override             { ++buttonChanges; buttonsOnMessageThread &= isMessageThread(); }
        // Keeps every reported landing position, so a test can prove a jump was reported exactly
        // once and where it landed.
        void tapePositionJumped (double seconds) override       { jumps.push_back (seconds); }
        void recordingStateChanged (bool isRecording) override
        {
            recordings.push_back (isRecording);
            // Recording notices are expected to be posted rather than called from the step, so
            // this flag must stay true after messages are pumped.
            recordingOnMessageThread &= isMessageThread();
        }
        void inputMonitoringChanged() override                  { ++monitoringChanges; }

        // Asks JUCE's message manager whether the calling thread is its message thread.
        static bool isMessageThread()   { return juce::MessageManager::getInstance()->isThisTheMessageThread(); }

        std::vector<bool> states;
        std::vector<double> jumps;
        std::vector<bool> recordings;
        int buttonChanges = 0;
        int monitoringChanges = 0;
        bool buttonsOnMessageThread = true;
        bool recordingOnMessageThread = true;
    };

    class TapeTransportTest : public ::testing::Test
    {
    protected:
        // The constructor argument seeds the transport's random modulation, so with a fixed seed
        // every run of a test sees the same speeds.
        TapeTransportTest() : transport (1234)
        {
            // Prepared before any step, as every transport that is stepped in this file is.
            transport.prepareToPlay (sampleRate);
            transport.setWobble (0.0f);     // no speed modulation unless a test asks for it
            // Attached after setup, so the log holds only notices caused by the test body.
            transport.addListener (&log);
        }

        // Detaches the log explicitly; log is declared before transport, so it is destroyed after
        // it in any case.
        ~TapeTransportTest() override   { transport.removeListener (&log); }

        void steps (int count)
        {
            // Plain stepping with no checks in between; tests use it where only the end state
            // matters.
            for (int i = 0; i < count; ++i)
                transport.process();
        }

        // Steps until the condition holds; false when it did not within the limit.
        bool stepUntil (const std::function<bool()>& condition, int limit = 100000)
        {
            // The condition is checked before each step, so a condition that already holds costs
            // no step. The default limit of 100000 steps is about 72.6 s of tape time.
            for (int i = 0; i < limit; ++i)
            {
                if (condition())
                    return true;
                transport.process();
            }
            // One last check covers the state left by the final step, so a condition met exactly
            // at the limit still passes.
            return condition();
        }

        void jumpTo (double seconds)
        {
            // The target is narrowed to float; every target used in this file is exact in float,
            // so the equality checks on the landing position hold.
            transport.locatorTriggered ((float) seconds);
            // One step applies the pending jump, so callers can check the position right after.
            transport.process();
        }

        EventLog log;
        TapeTransport transport;
    };
}

//==================================================================================================
// Jumps

namespace
{
    // A single jump request: `linear` selects tape-length mode 1, `target` is where the locator is
    // sent, and `expected` is where the tape must end up after wrapping or clamping.
    struct JumpCase
    {
        const char* name;
        bool linear;
        double target;
        double expected;
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const JumpCase& c, std::ostream* os)   { *os << c.name; }

    // On the 10 s loop a target wraps into [0, 10): -3 gives 7, 25 gives 5, and 10, -10 and -20
    // all give 0 rather than 10. In linear mode the 10 s setting does not bound the tape; targets
    // clamp to [0, 900], so 950 gives 900.
    const JumpCase jumpCases[] = {
        { "LoopNegativeWrapsBack",        false,  -3.0,   7.0 },
        { "LoopBeyondEndWraps",           false,  25.0,   5.0 },
        { "LoopEndIsStart",               false,  10.0,   0.0 },
        { "LoopNegativeWholeLoopIsStart", false, -10.0,   0.0 },
        { "LoopNegativeTwoLoopsIsStart",  false, -20.0,   0.0 },
        { "LoopInsideStays",              false,   6.5,   6.5 },
        { "LinearBelowStartClamps",       true,   -3.0,   0.0 },
        { "LinearBeyondEndClamps",        true,  950.0, 900.0 },
        { "LinearInsideStays",            true,  450.0, 450.0 },
    };

    class TransportJump : public TapeTransportTest, public ::testing::WithParamInterface<JumpCase> {};
}

TEST_P (TransportJump, LandsOnTheTape)
{
    const auto& c = GetParam();
    // The loop length only shapes the looped cases; the linear ones clamp at 900 whatever is set
    // here.
    transport.setTapeLength (10.0f);
    transport.setTapeLengthMode (c.linear ? 1 : 0);
    // Starts from 1.0, which differs from every expected landing point. A jump to where the tape
    // already stands sends no notice (see JumpToWhereTheTapeIsDoesNothing), so this start
    // guarantees exactly one notice per case.
    jumpTo (1.0);
    log.jumps.clear();

    jumpTo (c.target);

    EXPECT_EQ (transport.getTapePosition(), c.expected);
    ASSERT_EQ (log.jumps.size(), 1u);
    EXPECT_EQ (log.jumps[0], c.expected);
    // The tape is standing, so the step that applied the jump starts and ends at the landing
    // point.
    EXPECT_EQ (transport.getStepStartPosition(), c.expected);
}

// Each instance is named after its case, so a failure names the wrap or clamp rule it broke.
INSTANTIATE_TEST_SUITE_P (Tapes, TransportJump, ::testing::ValuesIn (jumpCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// Two requests before any step: only the later one is applied, and the extra steps show it is not
// applied a second time.
TEST_F (TapeTransportTest, LaterJumpRequestWinsAndAppliesOnce)
{
    transport.locatorTriggered (3.0f);
    transport.locatorTriggered (6.0f);
    steps (3);

    EXPECT_EQ (transport.getTapePosition(), 6.0);
    EXPECT_EQ (log.jumps, (std::vector<double> { 6.0 }));
}

TEST_F (TapeTransportTest, JumpToWhereTheTapeIsDoesNothing)
{
    // Only the second, identical jump is checked; the first lands the tape on 4.0.
    jumpTo (4.0);
    log.jumps.clear();
    jumpTo (4.0);
    EXPECT_TRUE (log.jumps.empty());
}

TEST_F (TapeTransportTest, JumpKeepsTheMotorState)
{
    // Zero lag lets the lagged speed reach 1.0 well within the 2000 steps, so the tape is at full
    // speed when it jumps.
    transport.setTapeLag (0.0f);
    transport.play (true);
    steps (2000);
    jumpTo (2.0);
    EXPECT_TRUE (transport.isTapeRunning());
    // The jump step also moves the tape one step at unity speed: 2.0 + 0.000726 s. This shows the
    // motor kept running through the jump.
    EXPECT_NEAR (transport.getTapePosition(), 2.0 + stepSeconds, 1.0e-9);
}

TEST_F (TapeTransportTest, LoopedTapeNeverReachesItsLength)
{
    // Running backwards across the start and forwards across the end, the position stays inside
    // [0, length): a whole loop back lands on 0, never on the length.
    transport.setTapeLength (0.1f);
    // Zero lag so the tape is at speed almost at once and crosses the loop boundary many times.
    transport.setTapeLag (0.0f);
    transport.play (true);

    // Reverse first runs the tape backwards across 0, then forwards across the end of the loop.
    for (const bool reverse : { true, false })
    {
        transport.setReverse (reverse);
        // 20000 steps is about 14.5 s of tape, roughly 145 passes over the 0.1 s loop.
        for (int step = 0; step < 20000; ++step)
        {
            transport.process();
            ASSERT_GE (transport.getTapePosition(), 0.0);
            ASSERT_LT (transport.getTapePosition(), 0.1 + 1.0e-9);
            // The strict bound is against getTapeLength(), the float value 0.1f, which is the
            // length the transport wraps at.
            ASSERT_LT (transport.getTapePosition(), (double) transport.getTapeLength());
        }
    }
}

//==================================================================================================
// Motor states

namespace
{
    // One combination of buttons, keys and host flags, applied by `setup`, with the expected
    // signed motor factor, target gain, target speed and wind flags.
    struct MotorCase
    {
        const char* name;
        std::function<void (TapeTransport&)> setup;
        double motorFactor;
        float targetGain;
        double targetSpeed;
        bool fastForwarding;
        bool rewinding;
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const MotorCase& c, std::ostream* os)   { *os << c.name; }

    // Lets table lambdas advance the transport between actions, so earlier actions have taken
    // effect before later ones.
    void step (TapeTransport& t)   { t.process(); }

    // Winding while stopped expects a factor of ±12 with gain 0; winding while playing expects ±6
    // with gain 0.7. Each expected target speed equals motor factor × key pitch ratio × speed
    // setting, negated when reverse is on. Examples: note 72 gives 1 × 2 = 2, HalfSpeed gives 1 ×
    // 0.5, and ReverseWhileRewinding turns a factor of -12 into +12.
    const MotorCase motorCases[] = {
        { "Idle",                           [] (TapeTransport&) {},                                                       0.0,  0.0f,   0.0, false, false },
        { "PlayButton",                     [] (TapeTransport& t) { t.play (true); },                                     1.0,  1.0f,   1.0, false, false },
        { "PlayKey",                        [] (TapeTransport& t) { t.handleKeyCommand (38, true); },                     1.0,  1.0f,   1.0, false, false },
        { "HeldPitchKey",                   [] (TapeTransport& t) { t.noteOn (60, 100); },                                1.0,  1.0f,   1.0, false, false },
        { "FastForwardWhileStopped",        [] (TapeTransport& t) { t.setFastForwardPressed (true); },                   12.0,  0.0f,  12.0, true,  false },
        { "RewindWhileStopped",             [] (TapeTransport& t) { t.setRewindPressed (true); },                       -12.0,  0.0f, -12.0, false, true  },
        { "FastForwardKeyWhileStopped",     [] (TapeTransport& t) { t.handleKeyCommand (41, true); },                    12.0,  0.0f,  12.0, true,  false },
        { "FastForwardWhilePlaying",        [] (TapeTransport& t) { t.play (true); step (t); t.setFastForwardPressed (true); },
                                                                                                                           6.0,  0.7f,   6.0, true,  false },
        { "RewindKeyWhilePlaying",          [] (TapeTransport& t) { t.play (true); step (t); t.handleKeyCommand (40, true); },
                                                                                                                          -6.0,  0.7f,  -6.0, false, true  },
        { "LaterWindKeyWins",               [] (TapeTransport& t) { t.setRewindPressed (true); t.setFastForwardPressed (true); },
                                                                                                                          12.0,  0.0f,  12.0, true,  false },
        { "WindEndsWhilePlaying",           [] (TapeTransport& t) { t.play (true); step (t); t.setFastForwardPressed (true); step (t);
                                                                    // Releasing the wind button while play is still on
                                                                    // returns to play at unity rather than stopping.
                                                                    t.setFastForwardPressed (false); },                   1.0,  1.0f,   1.0, false, false },
        { "WindKeyEndsWhenPlayStarts",      [] (TapeTransport& t) { t.setFastForwardPressed (true); step (t); t.play (true); },
                                                                                                                           1.0,  1.0f,   1.0, false, false },
        { "WindParameterNeedsTheHost",      [] (TapeTransport& t) { t.setFastForwardParameter (true); },                  0.0,  0.0f,   0.0, false, false },
        { "BothWindParametersFastForward",  [] (TapeTransport& t) { t.setSynchroStart (true); t.setHostPlaying (true); step (t);
                                                                    // Synchro start with the host playing puts the tape
                                                                    // in play, so both wind parameters together give the
                                                                    // playing wind values (6 and 0.7) with both wind
                                                                    // flags set.
                                                                    t.setFastForwardParameter (true); t.setRewindParameter (true); },
                                                                                                                           6.0,  0.7f,   6.0, true,  true  },
        { "HostStartLatchesStopWithoutCue", [] (TapeTransport& t) { t.setHostPlaying (true); t.setFastForwardParameter (true); },
                                                                                                                          12.0,  0.0f,  12.0, true,  false },
        { "StopAfterPlay",                  [] (TapeTransport& t) { t.play (true); step (t); t.setStopPressed (true); },  0.0,  0.0f,   0.0, false, false },
        { "StopKeyAfterPlay",               [] (TapeTransport& t) { t.play (true); step (t); t.handleKeyCommand (36, true); },
                                                                                                                           0.0,  0.0f,   0.0, false, false },
        { "HostStartStopsPlayLatch",        [] (TapeTransport& t) { t.play (true); step (t); t.setHostPlaying (true); },  0.0,  0.0f,   0.0, false, false },
        { "SynchroStartFollowsHost",        [] (TapeTransport& t) { t.setSynchroStart (true); t.setHostPlaying (true); }, 1.0,  1.0f,   1.0, false, false },
        { "SynchroStartHostStops",          [] (TapeTransport& t) { t.setSynchroStart (true); t.setHostPlaying (true); step (t);
                                                                    // With synchro start on, the motor follows the host,
                                                                    // so a host stop stops the tape.
                                                                    t.setHostPlaying (false); },                          0.0,  0.0f,   0.0, false, false },
        { "CueClickWhileHostPlays",         [] (TapeTransport& t) { t.setHostPlaying (true); step (t); t.toggleSynchroStart (true); },
                                                                                                                           1.0,  1.0f,   1.0, false, false },
        { "KeyPlaysThroughStopLatch",       [] (TapeTransport& t) { t.setStopPressed (true); t.setStopPressed (false); t.noteOn (72, 100); },
                                                                                                                           1.0,  1.0f,   2.0, false, false },
        { "ReverseParameter",               [] (TapeTransport& t) { t.play (true); t.setReverse (true); },                1.0,  1.0f,  -1.0, false, false },
        { "ReverseKeyAndParameterCancel",   [] (TapeTransport& t) { t.play (true); t.setReverse (true); t.handleKeyCommand (43, true); },
                                                                                                                           1.0,  1.0f,   1.0, false, false },
        { "ReverseWhileRewinding",          [] (TapeTransport& t) { t.setReverse (true); t.setRewindPressed (true); },   -12.0,  0.0f,  12.0, false, true  },
        { "HalfSpeed",                      [] (TapeTransport& t) { t.setSpeed (0.5); t.play (true); },                   1.0,  1.0f,   0.5, false, false },
    };

    class MotorState : public TapeTransportTest, public ::testing::WithParamInterface<MotorCase> {};
}

TEST_P (MotorState, FollowsKeysAndButtons)
{
    const auto& c = GetParam();
    c.setup (transport);
    // Three steps let the last action of each setup take effect. Only targets are checked, so no
    // settling through the lag is needed.
    steps (3);

    EXPECT_DOUBLE_EQ (transport.getMotorFactor(), c.motorFactor);
    EXPECT_FLOAT_EQ (transport.getTargetGain(), c.targetGain);
    EXPECT_DOUBLE_EQ (transport.getTargetSpeed(), c.targetSpeed);
    EXPECT_EQ (transport.isFastForwarding(), c.fastForwarding);
    EXPECT_EQ (transport.isRewinding(), c.rewinding);
    // The motor counts as playing exactly when the target gain is above zero, so winding while
    // stopped at factor 12 is not playing.
    EXPECT_EQ (transport.isMotorPlaying(), c.targetGain > 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Combinations, MotorState, ::testing::ValuesIn (motorCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TapeTransportTest, MotorChangesAreReported)
{
    transport.play (true);
    steps (2);
    transport.setStopPressed (true);
    steps (2);

    // Exactly one start and one stop notice for one play-then-stop sequence.
    EXPECT_EQ (log.states, (std::vector<bool> { true, false }));
    EXPECT_TRUE (transport.isStopLatched());
    EXPECT_TRUE (transport.isStopPressed());
    EXPECT_GE (log.buttonChanges, 1);
}

TEST_F (TapeTransportTest, WindingWhileStoppedSilencesAtOnce)
{
    transport.play (true);
    // 500 steps at the default lag bring the gain close to 1, so the drop to zero is visible.
    steps (500);
    ASSERT_GT (transport.getGain(), 0.99f);

    transport.setStopPressed (true);
    transport.process();
    transport.setFastForwardPressed (true);
    transport.process();

    // Zero in the very step winding begins, with no fade from the earlier gain.
    EXPECT_EQ (transport.getGain(), 0.0f);
}

TEST_F (TapeTransportTest, ResumingAfterWindingTellsTheNewPosition)
{
    transport.setTapeLength (100.0f);
    transport.setFastForwardPressed (true);
    steps (1000);
    transport.setFastForwardPressed (false);
    // The lagged speed must settle exactly on 0.0; otherwise stepUntil runs out and the assertion
    // fails.
    ASSERT_TRUE (stepUntil ([&] { return transport.getLaggedSpeed() == 0.0; }));
    log.jumps.clear();

    const auto wound = transport.getTapePosition();
    // 1000 steps of fast forward must wind well past the start, so a jump notice for the new
    // position cannot be confused with position 0.
    EXPECT_GT (wound, 5.0);
    transport.play (true);
    transport.process();

    // Starting play after winding reports the wound position once, so listeners learn where
    // winding left the tape.
    EXPECT_EQ (log.jumps, (std::vector<double> { wound }));
}

//==================================================================================================
// Keys

namespace
{
    // Notes played in order, a bend amount and the pitch ratio expected as the target speed.
    struct KeyCase
    {
        const char* name;
        std::vector<std::pair<int, int>> notes;   // note and velocity, in order
        double bend;
        double expectedRatio;
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const KeyCase& c, std::ostream* os)   { *os << c.name; }

    // The ratio is 2^((note - 60) / 12): 72 gives 2, 48 gives 0.5, 84 gives 4. A full bend is
    // seven semitones, so 60 bent up gives 2^(7/12) ≈ 1.498, and 67 bent down lands back on 1. The
    // newest held key sets the pitch: 64 gives 2^(4/12) ≈ 1.26.
    const KeyCase keyCases[] = {
        { "MiddleCIsUnity",          { { 60, 100 } },                          0.0, 1.0 },
        { "OctaveUpDoubles",         { { 72, 100 } },                          0.0, 2.0 },
        { "LowestKeyHalves",         { { 48, 100 } },                          0.0, 0.5 },
        { "HighestKeyQuadruples",    { { 84, 100 } },                          0.0, 4.0 },
        { "FullBendUpIsAFifth",      { { 60, 100 } },                          1.0, std::pow (2.0, 7.0 / 12.0) },
        { "FullBendDownIsAFifth",    { { 67, 100 } },                         -1.0, 1.0 },
        { "NewestKeyWins",           { { 60, 100 }, { 64, 100 } },             0.0, std::pow (2.0, 4.0 / 12.0) },
        { "ReleaseReturnsToEarlier", { { 60, 100 }, { 72, 100 }, { 72, 0 } }, 0.0, 1.0 },
    };

    class KeyTracking : public TapeTransportTest, public ::testing::WithParamInterface<KeyCase> {};
}

TEST_P (KeyTracking, KeysSetThePitch)
{
    const auto& c = GetParam();
    // The bend is set before any note, so it applies to whichever key ends up sounding.
    transport.setPitchBend (c.bend);
    for (const auto& [note, velocity] : c.notes)
    {
        // Velocity 0 in a case marks a release, which the test sends as noteOff rather than as a
        // zero-velocity noteOn.
        if (velocity > 0)
            transport.noteOn (note, velocity);
        else
            transport.noteOff (note);
    }
    steps (2);

    EXPECT_NEAR (transport.getTargetSpeed(), c.expectedRatio, 1.0e-12);
}

INSTANTIATE_TEST_SUITE_P (Notes, KeyTracking, ::testing::ValuesIn (keyCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TapeTransportTest, ReleasingTheLastKeyStopsAndReturnsToUnityPitch)
{
    transport.noteOn (72, 100);
    steps (100);
    transport.noteOff (72);
    steps (2);
    EXPECT_FALSE (transport.isMotorPlaying());
    // The target motor state is off at once, while the lagged speed is still above zero.
    EXPECT_TRUE (transport.isTapeRunning());    // coasting down through the lag

    transport.play (true);
    steps (2);
    // Pitch is not kept from the released key; plain play is back at unity.
    EXPECT_DOUBLE_EQ (transport.getTargetSpeed(), 1.0);
}

TEST_F (TapeTransportTest, StopReleasesHeldKeys)
{
    transport.noteOn (72, 100);
    steps (2);
    // A press and release of stop drops the held key, so the following play is at 1.0 rather than
    // key 72's 2.0.
    transport.setStopPressed (true);
    transport.setStopPressed (false);
    steps (2);
    EXPECT_FALSE (transport.isMotorPlaying());

    transport.play (true);
    steps (2);
    EXPECT_DOUBLE_EQ (transport.getTargetSpeed(), 1.0);
}

// With retrigger on, the first key of a chord jumps the tape to 0 in its step; a key added while
// another is held does not jump it again.
TEST_F (TapeTransportTest, RetriggerReturnsToZeroOnTheFirstKey)
{
    transport.setRetrigger (true);
    jumpTo (5.0);
    log.jumps.clear();

    transport.noteOn (60, 100);
    transport.process();
    EXPECT_EQ (log.jumps, (std::vector<double> { 0.0 }));

    steps (100);
    transport.noteOn (64, 100);   // a key already held: no return
    transport.process();
    EXPECT_EQ (log.jumps.size(), 1u);
}

// The pitch keys span 48 to 84 in the key cases above; these notes on both sides of that range do
// not start the motor.
TEST_F (TapeTransportTest, NotesOutsideTheKeysAreNotPitchKeys)
{
    for (const auto note : { 35, 39, 45, 47, 85, 127 })
        transport.noteOn (note, 100);
    steps (3);
    EXPECT_FALSE (transport.isMotorPlaying());
}

//==================================================================================================
// Lag

TEST_F (TapeTransportTest, LagCutoffSpansSixteenTo3200Hz)
{
    struct LagCase { float lag; float cutoff; };
    // Lag 0 gives 3200 Hz and lag 1 gives 16 Hz. The mapping is not linear: half lag gives about
    // 229 Hz, far below the linear midpoint of 1608 Hz.
    for (const auto& c : { LagCase { 0.0f, 3200.0f }, LagCase { 1.0f, 16.0f }, LagCase { 0.5f, 229.2225f } })
    {
        transport.setTapeLag (c.lag);
        // Streams the lag value so a failure names the case.
        EXPECT_NEAR (transport.getLagCutoffHz(), c.cutoff, 0.01f) << c.lag;
    }
}

TEST_F (TapeTransportTest, LagSetsHowFastTheTapeGetsUpToSpeed)
{
    // Fed once per step, the cut-offs act at 100 Hz (lag 0) and 0.5 Hz (lag 1) in real time.
    const auto stepsIn100ms = (int) (0.1 / stepSeconds);

    // Two extra transports with equal seeds, so the lag setting is their only difference.
    TapeTransport quick (1), slow (1);
    for (auto* t : { &quick, &slow })
    {
        t->prepareToPlay (sampleRate);
        t->setWobble (0.0f);
        t->play (true);
    }
    quick.setTapeLag (0.0f);
    slow.setTapeLag (1.0f);

    for (int i = 0; i < stepsIn100ms; ++i)
    {
        quick.process();
        slow.process();
    }

    // At lag 0 the speed has arrived within 1e-9 in 100 ms; at lag 1 it is still below 0.2 but has
    // started moving.
    EXPECT_NEAR (quick.getLaggedSpeed(), 1.0, 1.0e-9);   // arrived
    EXPECT_LT (slow.getLaggedSpeed(), 0.2);
    EXPECT_GT (slow.getLaggedSpeed(), 0.0);
}

// Both the rise toward 1.0 and the fall toward 0.0 approach their target without crossing it.
TEST_F (TapeTransportTest, LaggedSpeedNeverOvershoots)
{
    transport.setTapeLag (0.0f);
    transport.play (true);
    for (int i = 0; i < 2000; ++i)
    {
        transport.process();
        ASSERT_LE (transport.getLaggedSpeed(), 1.0);
    }

    transport.setStopPressed (true);
    for (int i = 0; i < 2000; ++i)
    {
        transport.process();
        ASSERT_GE (transport.getLaggedSpeed(), 0.0);
    }
}

//==================================================================================================
// Position

TEST_F (TapeTransportTest, AThousandStepsAt200SecondsAdvanceExactly)
{
    // Linear mode, so a position of 200 s is not wrapped by a loop length.
    transport.setTapeLengthMode (1);
    transport.setTapeLag (0.0f);
    jumpTo (150.0);
    transport.play (true);
    // Waits until the tape is both past 200 s and at unity speed within 1e-12, so the 1000
    // measured steps all run at speed 1.
    ASSERT_TRUE (stepUntil ([&] { return transport.getTapePosition() >= 200.0 && std::abs (transport.getLaggedSpeed() - 1.0) < 1.0e-12; }));

    const auto start = transport.getTapePosition();
    steps (1000);
    // 1000 × 32 / 44100 ≈ 0.7256 s; the 1e-6 tolerance shows no drift builds up at large
    // positions.
    EXPECT_NEAR (transport.getTapePosition() - start, 1000.0 * 32.0 / sampleRate, 1.0e-6);
    // The step start trails the current position by exactly one step of travel at unity speed.
    EXPECT_NEAR (transport.getStepStartPosition(), transport.getTapePosition() - stepSeconds, 1.0e-9);
}

TEST_F (TapeTransportTest, LinearTapeStopsDeadAtItsEnd)
{
    transport.setTapeLengthMode (1);
    // One second before the 900 s end, so fast forward reaches it quickly.
    jumpTo (899.0);
    transport.setFastForwardPressed (true);
    ASSERT_TRUE (stepUntil ([&] { return transport.isStopLatched(); }));

    // Exact equality: the tape stops exactly on the end rather than past it, with every speed, the
    // gain and the wind flag cleared in the same step.
    EXPECT_EQ (transport.getTapePosition(), 900.0);
    EXPECT_EQ (transport.getLaggedSpeed(), 0.0);
    EXPECT_EQ (transport.getCurrentSpeed(), 0.0);
    EXPECT_EQ (transport.getGain(), 0.0f);
    EXPECT_FALSE (transport.isFastForwarding());

    // Further steps do not move the tape off the end.
    steps (100);
    EXPECT_EQ (transport.getTapePosition(), 900.0);

    // The button notice for the forced stop arrives only once the message queue is pumped, and on
    // the message thread.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return log.buttonChanges > 0; }));
    EXPECT_TRUE (log.buttonsOnMessageThread);
}

TEST_F (TapeTransportTest, LinearTapeStopsAtItsStartGoingBack)
{
    transport.setTapeLengthMode (1);
    jumpTo (0.5);
    transport.setRewindPressed (true);
    // The same end stop at the start: rewinding from 0.5 s latches stop exactly at 0 with the tape
    // standing.
    ASSERT_TRUE (stepUntil ([&] { return transport.isStopLatched(); }));

    EXPECT_EQ (transport.getTapePosition(), 0.0);
    EXPECT_FALSE (transport.isTapeRunning());
}

//==================================================================================================
// Recording

namespace
{
    // Tape mode and the empty-linear-tape flag passed as ints, plus the expected pass mode and
    // whether the pass ends when the tape stands.
    struct PassCase
    {
        const char* name;
        int tapeLengthMode;
        int linearTapeEmpty;
        int expectedPassMode;
        bool expectedPassEnded;
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const PassCase& c, std::ostream* os)   { *os << c.name; }

    // Only an empty linear tape gives pass mode 1 and ends the pass; the loop and a linear tape
    // with clips both keep mode 0.
    const PassCase passCases[] = {
        { "LoopedTape",          0, 0, 0, false },
        { "LinearTapeWithClips", 1, 0, 0, false },
        { "EmptyLinearTape",     1, 1, 1, true },
    };

    class RecordingPass : public TapeTransportTest, public ::testing::WithParamInterface<PassCase> {};
}

TEST_P (RecordingPass, StartsWhenTheTapeMovesAndEndsWhenItStands)
{
    const auto& c = GetParam();
    transport.setTapeLengthMode (c.tapeLengthMode);
    transport.setLinearTapeEmpty (c.linearTapeEmpty);

    // Arming with the tape standing only makes recording pending; ten steps do not start it.
    transport.toggleRecord (true);
    steps (10);
    EXPECT_TRUE (transport.isRecordPending());
    EXPECT_FALSE (transport.isRecording());

    // Recording starts in the very step in which the tape starts moving in play.
    transport.play (true);
    // Stops on either condition, so recording that started before the tape moved would show up in
    // the checks that follow.
    ASSERT_TRUE (stepUntil ([&] { return transport.isTapeRunning() || transport.isRecording(); }));
    EXPECT_TRUE (transport.isTapeRunning());
    EXPECT_TRUE (transport.isRecording());
    EXPECT_FALSE (transport.isRecordPending());
    // While recording, the tape length is held, so setTapeLength cannot change the loop under the
    // pass.
    EXPECT_TRUE (transport.isTapeLengthHeld());
    EXPECT_EQ (transport.getPassMode(), c.expectedPassMode);
    EXPECT_TRUE (log.recordings.empty());   // posted, not called from the step

    steps (2000);
    // A press and release of stop latches stop; recording ends once the tape stands, not at the
    // press.
    transport.setStopPressed (true);
    transport.setStopPressed (false);
    ASSERT_TRUE (stepUntil ([&] { return ! transport.isRecording(); }));
    EXPECT_FALSE (transport.isTapeRunning());
    EXPECT_EQ (transport.isLinearPassEnded(), c.expectedPassEnded);

    // The start and stop notices arrive only through the message queue, in that order, and on the
    // message thread.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return log.recordings.size() == 2; }));
    EXPECT_EQ (log.recordings, (std::vector<bool> { true, false }));
    EXPECT_TRUE (log.recordingOnMessageThread);

    if (c.expectedPassEnded)
    {
        // The ended pass reads as a silent standing tape until the processor resolves it, even
        // when play is pressed again.
        const auto position = transport.getTapePosition();
        transport.play (true);
        steps (500);
        EXPECT_EQ (transport.getGain(), 0.0f);
        EXPECT_EQ (transport.getPreviousGain(), 0.0f);
        EXPECT_EQ (transport.getLaggedSpeed(), 0.0);
        EXPECT_FALSE (transport.isTapeRunning());
        EXPECT_EQ (transport.getTapePosition(), position);
    }

    // Clears the pass mode, the ended flag and the length hold together.
    transport.resetRecordingPass();
    EXPECT_EQ (transport.getPassMode(), 0);
    EXPECT_FALSE (transport.isLinearPassEnded());
    EXPECT_FALSE (transport.isTapeLengthHeld());
}

INSTANTIATE_TEST_SUITE_P (PassModes, RecordingPass, ::testing::ValuesIn (passCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TapeTransportTest, RecordingByKeyOutlastsTheKey)
{
    transport.toggleRecord (true);
    transport.noteOn (64, 100);
    // A held pitch key starts the tape, and with recording armed that start begins recording.
    ASSERT_TRUE (stepUntil ([&] { return transport.isRecording(); }));

    transport.noteOff (64);
    ASSERT_TRUE (stepUntil ([&] { return ! transport.isTapeRunning(); }));
    steps (100);
    // The tape stands after the key release, but without a stop latch recording goes on.
    EXPECT_TRUE (transport.isRecording());   // standing, but no stop latch

    transport.setStopPressed (true);
    transport.process();
    // Stop ends recording within the same step.
    EXPECT_FALSE (transport.isRecording());
}

TEST_F (TapeTransportTest, RecordButtonCyclesPendingAndStops)
{
    transport.toggleRecord (true);
    EXPECT_TRUE (transport.isRecordPending());
    // Only a press toggles, so a release leaves the pending state as it was.
    transport.toggleRecord (false);   // a release is not a click
    EXPECT_TRUE (transport.isRecordPending());
    transport.toggleRecord (true);
    // A second click cancels the pending state.
    EXPECT_FALSE (transport.isRecordPending());

    transport.toggleRecord (true);
    transport.play (true);
    ASSERT_TRUE (stepUntil ([&] { return transport.isRecording(); }));
    transport.toggleRecord (true);
    // A click while recording ends recording at once, without a step.
    EXPECT_FALSE (transport.isRecording());
    EXPECT_TRUE (transport.isTapeRunning());   // the tape plays on

    transport.toggleRecord (true);
    // Re-arms, then cancelRecording clears the pending state again.
    transport.cancelRecording();
    EXPECT_FALSE (transport.isRecordPending());
    EXPECT_GE (log.buttonChanges, 5);

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return log.recordings.size() == 2; }));
    // Only the one recording that really started produces notices; the pending states produce
    // none.
    EXPECT_EQ (log.recordings, (std::vector<bool> { true, false }));
}

TEST_F (TapeTransportTest, TapeLengthWaitsForTheEndOfThePass)
{
    transport.setTapeLength (10.0f);
    transport.toggleRecord (true);
    transport.play (true);
    ASSERT_TRUE (stepUntil ([&] { return transport.isRecording(); }));

    // The new length is stored but not applied while the pass holds the length.
    transport.setTapeLength (4.0f);
    EXPECT_EQ (transport.getTapeLength(), 10.0f);
    transport.cancelRecording();
    // Cancelling the recording does not release the held length; only resetRecordingPass applies
    // the 4 s value.
    EXPECT_EQ (transport.getTapeLength(), 10.0f);

    transport.resetRecordingPass();
    EXPECT_EQ (transport.getTapeLength(), 4.0f);
}

TEST_F (TapeTransportTest, WindingOffTheLinearTapeEndsThePass)
{
    transport.setTapeLengthMode (1);
    transport.setLinearTapeEmpty (1);
    // Two seconds before the 900 s end, so winding reaches it quickly.
    jumpTo (898.0);
    transport.toggleRecord (true);
    transport.play (true);
    ASSERT_TRUE (stepUntil ([&] { return transport.isRecording(); }));

    transport.setFastForwardPressed (true);
    ASSERT_TRUE (stepUntil ([&] { return ! transport.isRecording(); }));

    EXPECT_EQ (transport.getTapePosition(), 900.0);
    EXPECT_TRUE (transport.isStopLatched());
    EXPECT_TRUE (transport.isLinearPassEnded());
    // Once the pass has ended, the effective length is where the tape stopped: 900.
    EXPECT_EQ (transport.getEffectiveTapeLength(), 900.0);
}

TEST_F (TapeTransportTest, TapeLengthIsAlwaysUsable)
{
    // Lengths at or below 0.1, including zero and negatives, become 0.1.
    for (const auto bad : { 0.0f, -5.0f, 0.01f })
    {
        transport.setTapeLength (bad);
        EXPECT_EQ (transport.getTapeLength(), 0.1f) << bad;
    }
    // Lengths above 900 become 900.
    transport.setTapeLength (5000.0f);
    EXPECT_EQ (transport.getTapeLength(), 900.0f);
    // NaN leaves the length at 900, which is both the value set just before and the upper limit.
    transport.setTapeLength (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (transport.getTapeLength(), 900.0f);
}

//==================================================================================================
// Host following and locators

TEST_F (TapeTransportTest, HostReturnToZeroWhileStandingJumpsAtOnce)
{
    jumpTo (3.0);
    log.jumps.clear();

    // Only a change of the host position to 0 counts as a return to zero; repeating 0 does
    // nothing.
    transport.setHostPosition (0.0f);   // was 0 already: nothing
    transport.process();
    EXPECT_TRUE (log.jumps.empty());

    transport.setHostPosition (8.0f);
    // A move away followed by a return to 0 jumps the standing tape to 0 in the next step.
    transport.setHostPosition (0.0f);
    transport.process();
    EXPECT_EQ (log.jumps, (std::vector<double> { 0.0 }));
}

TEST_F (TapeTransportTest, HostReturnToZeroWhileCoastingWaitsForRest)
{
    transport.play (true);
    steps (500);
    // Stop while running at speed leaves the tape coasting down through the lag.
    transport.setStopPressed (true);
    transport.process();
    ASSERT_TRUE (transport.isTapeRunning());
    log.jumps.clear();

    transport.setHostPosition (8.0f);
    transport.setHostPosition (0.0f);
    // The return is held while the tape is still turning; one more step after it stands applies
    // the jump.
    ASSERT_TRUE (stepUntil ([&] { return ! transport.isTapeRunning(); }));
    transport.process();

    EXPECT_EQ (log.jumps, (std::vector<double> { 0.0 }));
    EXPECT_EQ (transport.getTapePosition(), 0.0);
}

TEST_F (TapeTransportTest, HostReturnToZeroIsIgnoredWhileRecording)
{
    transport.toggleRecord (true);
    transport.play (true);
    ASSERT_TRUE (stepUntil ([&] { return transport.isRecording(); }));
    log.jumps.clear();

    transport.setHostPosition (8.0f);
    transport.setHostPosition (0.0f);
    // Ten steps give the return to zero time to act; no jump is reported during recording.
    steps (10);
    EXPECT_TRUE (log.jumps.empty());
}

TEST_F (TapeTransportTest, UserLocatorSendsTheTapeThere)
{
    // Locator 1 is set to 25 s while the tape is still on a 10 s loop.
    transport.getLocator (1).setPosition (25.0f);
    transport.setTapeLength (10.0f);

    transport.handleKeyCommand (44, true);
    transport.process();
    // The key command lands on 5.0: locator 1's 25 s wrapped on the 10 s loop.
    EXPECT_EQ (transport.getTapePosition(), 5.0);
    transport.handleKeyCommand (44, false);

    transport.setTapeLengthMode (1);
    // In linear mode, pressing the locator itself reaches 25 s without wrapping.
    transport.getLocator (1).setPressed (true);
    transport.process();
    EXPECT_EQ (transport.getTapePosition(), 25.0);

    // This key command sends the tape to 0.
    transport.handleKeyCommand (37, true);
    transport.process();
    EXPECT_EQ (transport.getTapePosition(), 0.0);
    EXPECT_GE (log.buttonChanges, 4);   // every press and release of a locator shows
}

TEST_F (TapeTransportTest, LocatorParameterActsWhenTheHostStarts)
{
    transport.getLocator (2).setPosition (6.0f);
    // A locator pressed by parameter does nothing while the host is stopped.
    transport.getLocator (2).setParameterPressed (true);
    transport.process();
    EXPECT_EQ (transport.getTapePosition(), 0.0);

    transport.setHostPlaying (true);
    transport.process();
    // When the host starts, the pending parameter press moves the tape to the locator's 6 s.
    EXPECT_EQ (transport.getTapePosition(), 6.0);
    EXPECT_TRUE (transport.getLocator (2).isPressed());
    // The return-to-zero locator is set by then as well.
    EXPECT_TRUE (transport.getReturnToZeroLocator().isSet());
}

//==================================================================================================
// Monitoring

TEST_F (TapeTransportTest, AutomaticMonitoringFollowsArmAndPlay)
{
    // Automatic mode: an armed track turns monitoring on, play turns it off, recording turns it on
    // again, and disarming turns it off. That is exactly four changes.
    transport.setMonitorSwitchingMode (1);
    transport.setAnyTrackArmed (true);
    EXPECT_TRUE (transport.isInputMonitoring());

    transport.play (true);
    transport.process();
    EXPECT_FALSE (transport.isInputMonitoring());

    transport.toggleRecord (true);
    ASSERT_TRUE (stepUntil ([&] { return transport.isRecording(); }));
    EXPECT_TRUE (transport.isInputMonitoring());

    transport.setAnyTrackArmed (false);
    EXPECT_FALSE (transport.isInputMonitoring());
    EXPECT_EQ (log.monitoringChanges, 4);
}

TEST_F (TapeTransportTest, ManualChoiceInAutomaticModeGivesWayToRecording)
{
    transport.setMonitorSwitchingMode (1);
    transport.setAnyTrackArmed (true);
    // A manual choice made in automatic mode turns monitoring off for now.
    transport.setInputMonitoring (false);
    EXPECT_FALSE (transport.isInputMonitoring());

    transport.toggleRecord (true);
    transport.play (true);
    ASSERT_TRUE (stepUntil ([&] { return transport.isRecording(); }));
    // Starting to record overrides that choice and monitors the input again.
    EXPECT_TRUE (transport.isInputMonitoring());
}

TEST_F (TapeTransportTest, ManualModeKeepsTheSwitch)
{
    transport.setMonitorSwitchingMode (0);
    transport.setInputMonitoring (true);
    transport.setAnyTrackArmed (true);
    transport.play (true);
    steps (10);
    EXPECT_TRUE (transport.isInputMonitoring());
    // In manual mode arming and play do not switch monitoring; the only change counted is the
    // explicit one.
    EXPECT_EQ (log.monitoringChanges, 1);
}

//==================================================================================================
// Modulation, noise and tone

TEST_F (TapeTransportTest, EqualSeedsGiveIdenticalSpeeds)
{
    // Builds a fresh transport for each seed with wobble, drift and dropouts at full, and records
    // 20000 speeds.
    auto speeds = [] (juce::int64 seed)
    {
        TapeTransport t (seed);
        t.prepareToPlay (sampleRate);
        t.setWobble (1.0f);
        t.setDrift (1.0f);
        t.setDropouts (1.0f);
        t.play (true);

        std::vector<double> values;
        for (int i = 0; i < 20000; ++i)
        {
            t.process();
            values.push_back (t.getCurrentSpeed());
        }
        return values;
    };

    EXPECT_EQ (speeds (77), speeds (77));
    // The same seed repeats every value; another seed gives a different sequence.
    EXPECT_NE (speeds (77), speeds (78));
}

TEST_F (TapeTransportTest, NoWobbleMeansNoSpeedModulation)
{
    // The fixture has wobble at 0, so full wow, flutter and drift must leave the speed
    // unmodulated.
    transport.setWow (1.0f);
    transport.setFlutter (1.0f);
    transport.setDrift (1.0f);
    transport.play (true);

    for (int i = 0; i < 5000; ++i)
    {
        transport.process();
        // Exact equality on every step: the current speed is the lagged speed with nothing added.
        ASSERT_EQ (transport.getCurrentSpeed(), transport.getLaggedSpeed());
    }
}

TEST_F (TapeTransportTest, WobbleBendsTheSpeedAroundTheLaggedSpeed)
{
    transport.setWobble (1.0f);
    transport.setWow (0.5f);
    transport.setDrift (0.0f);
    transport.setFlutter (0.0f);
    transport.play (true);
    // 1000 steps let the lagged speed reach unity first, so the extremes reflect wow alone.
    steps (1000);

    double lowest = 10.0, highest = 0.0;
    // 20000 steps is about 14.5 s, long enough for the wow to reach its peaks.
    for (int i = 0; i < 20000; ++i)
    {
        transport.process();
        lowest = std::min (lowest, transport.getCurrentSpeed());
        highest = std::max (highest, transport.getCurrentSpeed());
    }

    // Wow at 0.5 semitones peak: 2^(+-0.5/12).
    EXPECT_NEAR (highest, std::pow (2.0, 0.5 / 12.0), 2.0e-3);
    // The extremes are 2^(±0.5/12), about 1.0293 and 0.9715, within 2e-3.
    EXPECT_NEAR (lowest, std::pow (2.0, -0.5 / 12.0), 2.0e-3);
}

TEST_F (TapeTransportTest, NoiseLevelRampsToItsTarget)
{
    // The noise level starts at 0.002 before any step.
    EXPECT_FLOAT_EQ (transport.getNoiseLevel(), 0.002f);

    // A setting of 1.0 targets a noise level of 0.05, approached over the following steps.
    transport.setNoiseLevel (1.0f);
    steps (12);
    EXPECT_LT (transport.getNoiseLevel(), 0.05f);
    transport.process();   // the 13th step: 10 ms at 44.1 kHz
    EXPECT_FLOAT_EQ (transport.getNoiseLevel(), 0.05f);
}

TEST_F (TapeTransportTest, ToneShelfFollowsTapeTypeAndWinding)
{
    Biquad shelf;
    TapeTransport::LowPassCoefficients lowPass;

    transport.process();
    transport.getToneFilters (shelf, lowPass);
    // The default tape type on a standing tape gives a 7.5 dB high shelf at 6 kHz.
    EXPECT_FLOAT_EQ (shelf.getGainDb(), 7.5f);
    EXPECT_EQ (shelf.getType(), (int) Biquad::highShelf);
    EXPECT_FLOAT_EQ (shelf.getFrequency(), 6000.0f);

    transport.setTapeType (true);
    transport.process();
    transport.getToneFilters (shelf, lowPass);
    // The other tape type gives a flat shelf on a standing tape.
    EXPECT_FLOAT_EQ (shelf.getGainDb(), 0.0f);
    EXPECT_FLOAT_EQ (lowPass.g, 0.0f);          // a standing tape closes the low-pass

    // Winding at 12 times speed: 8.9 dB more treble on Chrome, and the low-pass wide open.
    transport.setTapeLag (0.0f);
    transport.setFastForwardPressed (true);
    // Zero lag brings the lagged speed to exactly the 12× wind speed; one more step then updates
    // the filters for it.
    ASSERT_TRUE (stepUntil ([&] { return std::abs (transport.getLaggedSpeed() - 12.0) < 1.0e-9; }));
    transport.process();
    transport.getToneFilters (shelf, lowPass);
    // At speed 12 the exponential term is tiny (1.748574 × e^-5.32 ≈ 0.0085), so the gain is about
    // 8 × 1.1136 ≈ 8.9 dB.
    EXPECT_NEAR (shelf.getGainDb(), (1.122143 - 1.748574 * std::exp (-0.4435606 * 12.0)) * 8.0, 1.0e-4);
    EXPECT_GT (lowPass.g, 1.0f);
    // The low-pass h coefficient is tied to g as 1 / (1 + g).
    EXPECT_FLOAT_EQ (lowPass.h, 1.0f / (1.0f + lowPass.g));
}

TEST_F (TapeTransportTest, ZeroDropoutsLeaveTracksUntouched)
{
    // Dropouts are set to 0 before the transport is prepared again.
    transport.setDropouts (0.0f);
    transport.prepareToPlay (sampleRate);
    transport.play (true);

    DropoutApplier applier;
    juce::AudioBuffer<float> buffer (2, 32);
    for (int step = 0; step < 2000; ++step)
    {
        transport.process();
        // The applier takes the dropout state for this step before it processes the block, as it
        // would in the processor.
        transport.getDropoutState (applier);
        for (int i = 0; i < 32; ++i)
        {
            // Different signals per channel and per sample, so any gain change on either channel
            // would show.
            buffer.setSample (0, i, std::sin ((float) (step * 32 + i) * 0.1f));
            buffer.setSample (1, i, std::cos ((float) (step * 32 + i) * 0.37f));
        }
        // A copy of the block to compare against sample by sample.
        const auto original = buffer;
        applier.process (buffer);
        for (int i = 0; i < 32; ++i)
        {
            // Exact equality over 2000 steps: zero dropouts leave every sample untouched.
            ASSERT_EQ (buffer.getSample (0, i), original.getSample (0, i));
            ASSERT_EQ (buffer.getSample (1, i), original.getSample (1, i));
        }
    }
}

//==================================================================================================
// Real time and threads

TEST_F (TapeTransportTest, StepsAllocateNothing)
{
    // A listener that allocates nothing itself, so any allocation counted is the transport's.
    struct CountingListener : TapeTransport::Listener
    {
        void tapePositionJumped (double) override       { ++jumps; }
        void transportStateChanged (bool) override      { ++states; }
        int jumps = 0, states = 0;
    };

    // Swaps out the log, whose vectors could allocate when they grow, for a counter that cannot.
    CountingListener counter;
    transport.removeListener (&log);
    transport.addListener (&counter);

    // Turns on wobble, dropouts, automatic monitoring and an empty linear tape, so the steps run
    // the costliest paths.
    transport.setWobble (1.0f);
    transport.setDropouts (1.0f);
    transport.setMonitorSwitchingMode (1);
    transport.setAnyTrackArmed (true);
    transport.setTapeLengthMode (1);
    transport.setLinearTapeEmpty (1);

    // Counting starts only after the settings above.
    const AllocationCounter allocations;

    // Record armed and a pitch key held start a recording pass at once.
    transport.toggleRecord (true);
    transport.noteOn (67, 100);
    // Fixed steps press and release key commands, wind, stop, send the host back to zero and press
    // a locator. This covers jumps, motor changes and record state inside the counted window.
    for (int i = 0; i < 3000; ++i)
    {
        transport.process();
        if (i == 1000) transport.handleKeyCommand (42, true);
        if (i == 1001) transport.handleKeyCommand (42, false);
        if (i == 1500) transport.handleKeyCommand (41, true);
        if (i == 2000) transport.handleKeyCommand (36, true);
        if (i == 2100) transport.setHostPosition (3.0f);
        if (i == 2101) transport.setHostPosition (0.0f);
        if (i == 2900) transport.handleKeyCommand (37, true);
        if (i == 2901) transport.handleKeyCommand (37, false);
    }

    // No allocation in any of the 3000 steps, notices included.
    EXPECT_EQ (allocations.getCount(), 0u);
    EXPECT_GE (counter.jumps, 2);
    EXPECT_GE (counter.states, 3);
    // Either recording is still running or the empty linear pass has ended; both show the record
    // path ran.
    EXPECT_TRUE (transport.isRecording() || transport.isLinearPassEnded());
    transport.removeListener (&counter);
}

TEST_F (TapeTransportTest, RenderThreadStartsOnDemandAndRunsJobs)
{
    auto& renderThread = transport.getRenderThread();
    // The render thread and the file writer are already running on a transport that has only been
    // constructed.
    EXPECT_TRUE (renderThread.isThreadRunning());
    EXPECT_EQ (renderThread.getThreadName(), juce::String ("Render Thread"));
    EXPECT_TRUE (transport.getRecordingFileWriter().isThreadRunning());

    // A render job hands a file-writing job on, as a take's rendering does.
    juce::WaitableEvent written;
    std::atomic<int> seen { 0 };
    // A render job receives take number 7 and hands a job on to the file writer, the same chain a
    // take's rendering uses.
    renderThread.addJob ({ [this, &written, &seen] (int take)
    {
        transport.getRecordingFileWriter().addJob ([take, &written, &seen]
        {
            seen = take;
            written.signal();
        });
    }, 7 });

    // Waits up to ten seconds for the file job to signal; the take number must pass through both
    // threads unchanged.
    ASSERT_TRUE (written.wait (10000));
    EXPECT_EQ (seen.load(), 7);
}

TEST_F (TapeTransportTest, PostedNoticesDieWithTheTransport)
{
    // Declared outside the inner scope, so the listener outlives the transport that will post to
    // it.
    EventLog orphanLog;
    {
        TapeTransport shortLived (5);
        shortLived.addListener (&orphanLog);
        shortLived.toggleRecord (true);
        shortLived.play (true);
        // Steps until recording starts, which posts a recording notice to the message queue.
        for (int i = 0; i < 200 && ! shortLived.isRecording(); ++i)
            shortLived.process();
        ASSERT_TRUE (shortLived.isRecording());
    }

    TestSupport::pumpMessages (100);   // nothing left to deliver, nothing crashes
    // After the transport is destroyed its posted notice is not delivered, so the orphaned
    // listener records nothing.
    EXPECT_TRUE (orphanLog.recordings.empty());
}
