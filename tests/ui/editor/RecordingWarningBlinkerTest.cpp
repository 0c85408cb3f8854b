/*
 * Table-tests RecordingWarningBlinker::step, a function from the previous State and the current
 * transport and arm Inputs to the next State. Each case is a single step with no timer involved.
 */
#include "ui/editor/RecordingWarningBlinker.h"
#include <gtest/gtest.h>

// The blinker's update step: which warnings blink, and in which phase.
namespace
{
    using State = RecordingWarningBlinker::State;
    using Inputs = RecordingWarningBlinker::Inputs;

    struct StepCase
    {
        const char* name;
        State before;
        Inputs inputs;
        State after;
    };

    //                          active blinking pending noArmed lit
    constexpr State idle        { false, false, false, false, false };
    // Lit and dark variants of the same warnings let the cases check whether a step keeps the
    // blink phase or resets it.
    constexpr State pendingLit  { true,  true,  true,  false, true };
    constexpr State pendingDark { true,  true,  true,  false, false };
    constexpr State noArmedLit  { true,  true,  false, true,  true };
    constexpr State bothDark    { true,  true,  true,  true,  false };
    // Active with no warning blinking. Once here, disarming does not bring the no-armed warning
    // back.
    constexpr State recordingOk { true,  false, false, false, false };

    //                              pending recording playing armed
    constexpr Inputs nothing        { false, false, false, false };
    constexpr Inputs pendingArmed   { true,  false, false, true };
    constexpr Inputs pendingUnarmed { true,  false, false, false };
    constexpr Inputs playingPending { true,  false, true,  true };
    constexpr Inputs recordingArmed { false, true,  true,  true };
    constexpr Inputs recordingBare  { false, true,  true,  false };

    // A record-pending start is lit, and an unarmed start also sets the no-armed flag. Unchanged
    // inputs keep the phase, the tape playing ends the pending warning, and all inputs false
    // returns to idle from either phase.
    const StepCase stepCases[] {
        { "RecordPendingOnAStandingTapeStartsLit",  idle, pendingArmed, pendingLit },
        { "NoArmedTrackWarnsToo",                   idle, pendingUnarmed, { true, true, true, true, true } },
        { "BothWarningsKeepTheirPhase",             bothDark, pendingUnarmed, bothDark },
        { "TheTapeStartingEndsThePendingBlink",     pendingDark, playingPending, recordingOk },
        { "ArmingATrackEndsTheWarning",             noArmedLit, recordingArmed, recordingOk },
        { "DisarmingAgainDoesNotRestartIt",         recordingOk, recordingBare, recordingOk },
        { "RecordingWithoutArmedTrackWarns",        idle, recordingBare, noArmedLit },
        { "CancellingLeavesEverythingUnlit",        bothDark, nothing, idle },
        { "CancellingInTheLitPhaseTurnsItOff",      noArmedLit, nothing, idle },
    };

    class BlinkerStep : public ::testing::TestWithParam<StepCase> {};
}

TEST_P (BlinkerStep, FollowsTheTransportAndTheArms)
{
    const auto& c = GetParam();
    // Compares whole states, so State needs an equality operator, and a case fails if any single
    // flag differs.
    EXPECT_EQ (RecordingWarningBlinker::step (c.before, c.inputs), c.after);
}

INSTANTIATE_TEST_SUITE_P (Cases, BlinkerStep, ::testing::ValuesIn (stepCases),
                          [] (const auto& info) { return std::string (info.param.name); });
