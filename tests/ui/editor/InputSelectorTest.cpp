/*
 * Tests a track's record-source selector and the RecordingInput menu helpers against a real
 * processor. Each test sets the track's rec_input and rec_input_mode parameters through setSource
 * and may enable or disable an input bus. It then builds a selector with makeSelector, which shows
 * it alone in the fixture's window. The selector lives in a fixture field so TearDown can destroy
 * it before the base teardown. The checks cover the short label, tooltip text, menu items and
 * ticks, undo steps and default preferences, menu opening, hover bubbles and label dimming.
 */
#include "TrackStripTestSupport.h"
#include "ui/editor/InputSelector.h"
#include "ui/editor/RecordingInput.h"
#include <thread>

// A track's record-source field and its menu, over a real processor, alone in a window under a
// content wrapper (where its menu and bubble go).
namespace
{
    class InputSelectorTest : public TrackWidgetWindowTest
    {
    protected:
        // Destroys the selector first, so it is gone before anything the base fixture's teardown
        // releases.
        void TearDown() override
        {
            selector.reset();
            TrackWidgetWindowTest::TearDown();
        }

        // Both values go through their parameters' normalised ranges and notify the host as
        // automation would. The bus is numbered as the label shows it (4 gives "IN 4"); the mode
        // is 0 for stereo, 1 for mono left and 2 for mono right, as the cases below show.
        void setSource (int track, int bus, int mode)
        {
            auto& input = parameter ("rec_input_" + juce::String (track));
            auto& inputMode = parameter ("rec_input_mode_" + juce::String (track));
            input.setValueNotifyingHost (input.convertTo0to1 ((float) bus));
            inputMode.setValueNotifyingHost (inputMode.convertTo0to1 ((float) mode));
        }

        // Takes the bus number as the label shows it, so the processor's bus index is one less.
        // The assertion fails the test if the bus refuses the change, but it returns only from
        // this helper.
        void enableInputBus (int bus, bool enabled = true)
        {
            ASSERT_TRUE (processor->getBus (true, bus - 1)->enable (enabled));
        }

        // Reassigning the pointer destroys any earlier selector. The new one is shown at 20,20, 34
        // by 22 pixels, and by default it is the compact field with its hover bubble.
        InputSelector& makeSelector (int track, int style = InputSelector::compactStyle, bool bubble = true)
        {
            selector = std::make_unique<InputSelector> (*processor, look, menuLook, style, track, bubble);
            showAlone (*selector, { 20, 20, 34, 22 });
            return *selector;
        }

        std::unique_ptr<InputSelector> selector;
    };

    struct SourceCase
    {
        int track, bus, mode;
        bool busEnabled;
        const char* label;
        const char* bubble;
    };

    // A source on a disabled bus keeps its text and gains "(unavailable)". Modes 1 and 2 add L or
    // R to the compact label.
    const SourceCase sourceCases[] {
        { 2, 4, 2, true,  "IN 4R", "Channel 2 Rec Source: Input Bus 4, Mono Right" },
        { 1, 3, 0, false, "IN 3",  "Channel 1 Rec Source: Input Bus 3, Stereo (unavailable)" },
        { 4, 1, 1, true,  "IN 1L", "Channel 4 Rec Source: Input Bus 1, Mono Left" },
    };
}

TEST_F (InputSelectorTest, TheLabelAndBubbleSayTheTracksSource)
{
    for (const auto& c : sourceCases)
    {
        SCOPED_TRACE (c.label);
        // The bus is set up before the selector is built, because the label and bubble are read
        // right after construction.
        enableInputBus (c.bus, c.busEnabled);
        setSource (c.track, c.bus, c.mode);

        auto& field = makeSelector (c.track);
        EXPECT_EQ (field.getShortLabel(), c.label);
        EXPECT_EQ (field.getTooltipText(), c.bubble);
        selector.reset();
    }
}

TEST_F (InputSelectorTest, ASourceChangedOnAnotherThreadReachesTheLabel)
{
    auto& field = makeSelector (2);
    // The join means both values are already set before pumping starts. The label and bubble
    // therefore change only once messages are processed on the message thread.
    std::thread automation ([this] { setSource (2, 3, 1); });
    automation.join();

    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return field.getTooltipText().contains ("Input Bus 3, Mono Left"); }));
    EXPECT_EQ (field.getShortLabel(), "IN 3L");
}

TEST_F (InputSelectorTest, TheMenuListsTheBusesAndModesWithTheCurrentOnesTicked)
{
    enableInputBus (2);
    setSource (3, 2, 1);

    juce::StringArray names, ticked;
    // Builds the menu for track 3 directly, with no selector shown, after enabling bus 2 and
    // choosing bus 2, mono left.
    const auto menu = RecordingInput::createMenu (*processor, 3);
    // Separators are recorded as "-" and other items as text:id, so the expected list fixes both
    // the order and the IDs: buses 1 to 4 take IDs 1 to 4, and modes start at 100.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        names.add (item.isSeparator ? "-" : item.text + ":" + juce::String (item.itemID));
        if (item.isTicked)
            ticked.add (item.text);
        // Unavailable buses still have to be enabled items; they differ only by the
        // "(unavailable)" in their text.
        if (! item.isSeparator)
            EXPECT_TRUE (item.isEnabled) << item.text;
    }

    EXPECT_EQ (names, (juce::StringArray { "Input Bus 1 (unavailable):1", "Input Bus 2:2", "Input Bus 3 (unavailable):3",
                                           "Input Bus 4 (unavailable):4", "-", "Stereo:100", "Mono Left:101", "Mono Right:102" }));
    EXPECT_EQ (ticked, (juce::StringArray { "Input Bus 2", "Mono Left" }));
}

TEST_F (InputSelectorTest, AChoiceIsOneUndoStepAndTheDefaultOfNewInstances)
{
    struct Choice
    {
        int result;
        const char* undoStep;   // empty: no step, no preference written
        int bus, mode;          // the source afterwards
    };

    // The rows are applied in order to one processor, so each row starts from the source the rows
    // above left. Results of 0 and -1 change nothing, and 140 resolves to the last mode, which is
    // already in use by then.
    const Choice choices[] {
        { 3,   "Change Channel 1 Source",     3, 0 },   // unavailable, still chosen
        { 3,   "",                            3, 0 },   // the bus in use
        { 102, "Change Channel 1 Input Mode", 3, 2 },
        { 102, "",                            3, 2 },   // the mode in use
        { 0,   "",                            3, 2 },   // dismissed
        { -1,  "",                            3, 2 },
        { 140, "",                            3, 2 },   // far past the modes: the last mode, in use
        { 1,   "Change Channel 1 Source",     1, 2 },
    };

    setSource (1, 1, 0);
    auto& preferences = *Preferences::getInstance();

    for (const auto& choice : choices)
    {
        SCOPED_TRACE (choice.result);
        // None of the choices produces bus 4 or mode 1, so any default that applyMenuResult writes
        // shows up as a change.
        preferences.setDefaultInput (1, 4);
        preferences.setDefaultInputMode (1, 1);
        clearHistory();

        // The track's current bus is passed in as RecordingInput::getBus reads it, together with
        // the menu result.
        RecordingInput::applyMenuResult (*processor, 1, RecordingInput::getBus (*processor, 1), choice.result);

        const auto steps = undoSteps();
        EXPECT_EQ (processor->getRecordInputBus (1) + 1, choice.bus);
        EXPECT_EQ (processor->getRecordInputMode (1), choice.mode);

        // An empty undo step marks a choice that changes nothing: no step is recorded and both
        // defaults stay at 4 and 1.
        if (juce::String (choice.undoStep).isEmpty())
        {
            EXPECT_TRUE (steps.isEmpty()) << steps.joinIntoString ("|");
            EXPECT_EQ (preferences.getDefaultInput (1), 4);
            EXPECT_EQ (preferences.getDefaultInputMode (1), 1);
        }
        else
        {
            // A real change leaves exactly one named step and stores the choice as the new
            // default. A bus result is stored as its number, and a mode result as the result minus
            // firstModeItemId, so 102 stores mode 2.
            EXPECT_EQ (steps, juce::StringArray { choice.undoStep });
            EXPECT_EQ (choice.result < RecordingInput::firstModeItemId ? preferences.getDefaultInput (1)
                                                                      : preferences.getDefaultInputMode (1) + RecordingInput::firstModeItemId,
                       choice.result);
        }
    }
}

TEST_F (InputSelectorTest, APressOpensTheMenuAndDismissingItChangesNothing)
{
    setSource (2, 2, 0);
    auto& field = makeSelector (2);
    // Clearing here drops whatever setSource recorded, so undoSteps later shows only what the
    // clicks did.
    clearHistory();

    // A click on a disabled field is given twenty message pumps to open a menu, and no menu may
    // appear.
    field.setEnabled (false);
    click (field);
    TestSupport::pumpMessages (20);
    EXPECT_EQ (openMenus(), 0) << "a disabled selector opens nothing";

    field.setEnabled (true);
    // The menu must open while the button is still held; after the release the field no longer
    // reads as down.
    press (field);
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([] { return openMenus() > 0; }));
    release (field);
    EXPECT_FALSE (field.isDown());

    // Dismissing returns no choice. Bus 2 stays selected (getRecordInputBus counts from 0, hence
    // 1) and no undo step is recorded.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([] { return openMenus() == 0; }));
    EXPECT_EQ (processor->getRecordInputBus (2), 1);
    EXPECT_TRUE (undoSteps().isEmpty());
}

TEST_F (InputSelectorTest, TheBubbleShowsOnHoverOnlyWhereOfferedAndWhileTooltipsAreOn)
{
    struct BubbleCase
    {
        int style;
        bool offered, tooltipsOn, shows;
    };

    // Only the first case shows a bubble. The second turns tooltips off, and the third uses the
    // button style with no bubble offered.
    const BubbleCase cases[] {
        { InputSelector::compactStyle, true,  true,  true },
        { InputSelector::compactStyle, true,  false, false },
        { InputSelector::buttonStyle,  false, true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        Preferences::getInstance()->setShowTooltips (c.tooltipsOn);
        auto& field = makeSelector (1, c.style, c.offered);
        // Two moves inside the field make it hovered; the bubble appears only after messages are
        // pumped.
        mouse (field, { 5.0f, 5.0f }, false);
        mouse (field, { 6.0f, 5.0f }, false);

        if (c.shows)
        {
            ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return field.getPopupDisplay() != nullptr; }));
            EXPECT_EQ (field.getPopupDisplay()->getText(), field.getTooltipText());

            // While the bubble is shown, its text follows a source change at once, with no
            // pumping; bus 2 reads as unavailable here.
            setSource (1, 2, 2);
            EXPECT_EQ (field.getPopupDisplay()->getText(), "Channel 1 Rec Source: Input Bus 2, Mono Right (unavailable)");

            // 60,60 lies outside the 34 by 22 field, so the bubble goes without any pumping.
            mouse (field, { 60.0f, 60.0f }, false);   // out
            EXPECT_EQ (field.getPopupDisplay(), nullptr);
        }
        else
        {
            TestSupport::pumpMessages (50);
            EXPECT_EQ (field.getPopupDisplay(), nullptr);
        }

        selector.reset();
    }

    // Preferences is a shared instance, so the tooltip setting the loop turned off is restored for
    // later tests.
    Preferences::getInstance()->setShowTooltips (true);
}

TEST_F (InputSelectorTest, AnUnavailableBusDimsTheLabel)
{
    // The compact label's pixels: full colour on an enabled bus, half alpha on a disabled one.
    const auto labelAlpha = [this] (bool enabled)
    {
        // Each call sets up its own state (bus 3 enabled or not, track 1 on bus 3 in stereo) and
        // paints a fresh compact field without a bubble into a 34 by 22 image.
        enableInputBus (3, enabled);
        setSource (1, 3, 0);
        InputSelector field (*processor, look, menuLook, InputSelector::compactStyle, 1, false);
        field.setSize (34, 22);
        const auto image = UiTestSupport::render (34, 22, [&] (juce::Graphics& g) { field.paintEntireComponent (g, false); });

        juce::uint8 strongest = 0;
        // Scans rows 11 to 21, the lower half of the field, and keeps the highest alpha found
        // there as the label's strongest pixel.
        for (int y = 11; y < 22; ++y)
            for (int x = 0; x < 34; ++x)
                strongest = juce::jmax (strongest, image.getPixelAt (x, y).getAlpha());
        return strongest;
    };

    const auto full = labelAlpha (true);
    const auto dimmed = labelAlpha (false);
    EXPECT_GT (full, 200);
    // Half within 3: if full is 240, dimmed must lie between 117 and 123.
    EXPECT_NEAR ((int) dimmed, (int) full / 2, 3);
}
