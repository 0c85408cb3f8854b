/*
 * Checks the output-routing page in two layers. The menu result IDs are decoded and encoded with
 * no page at all. The AssignOutputsTest fixture builds the page over a real processor and drives
 * its rows, buttons and menu handler, then reads back the row texts, the warning buttons, the
 * processor's assignments and the defaults kept in Preferences. The AssignOutputsFaceTest cases
 * open the whole editor face, so the page is reached through its view, real hit-testing and the
 * face's click helpers. setLayout may be called again in the middle of a test to change a bus
 * under a live page.
 */
#include "ui/editor/AssignOutputsComponent.h"
#include "FaceTestSupport.h"
#include "base/Preferences.h"

namespace
{
    using A = OutputAssignment;

    // The page over a real processor whose seven output buses are all enabled, except one when asked.
    class AssignOutputsTest : public ::testing::Test
    {
    protected:
        // The page is made last, over a processor whose layout is already set, which is the first
        // state that RowsShowTheProcessorsRouting expects.
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            UiTestSupport::useBuiltArtwork (resources);
            processor = std::make_unique<ReelhouseAudioProcessor>();
            setLayout();
            page = std::make_unique<AssignOutputsComponent> (*processor);
        }

        // The page was made from *processor, so it is destroyed before the processor.
        void TearDown() override
        {
            page.reset();
            processor.reset();
        }

        // Sets four stereo inputs and seven outputs, each stereo except the index given. The
        // default of -1 matches no output, so every bus stays enabled. ASSERT_TRUE returns only
        // from this helper, so a refused layout fails the test but does not stop it.
        void setLayout (int disabledOutput = -1)
        {
            juce::AudioProcessor::BusesLayout layout;
            for (int i = 0; i < 4; ++i)
                layout.inputBuses.add (juce::AudioChannelSet::stereo());
            for (int i = 0; i < 7; ++i)
                layout.outputBuses.add (i == disabledOutput ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::stereo());
            ASSERT_TRUE (processor->setBusesLayout (layout));
        }

        // unpack turns the processor's stored value back into a bus index and a type, so the two
        // can be compared.
        A assignmentOf (int output) { return A::unpack (processor->getOutputAssignment (output)); }

        juce::StringArray buttonTexts()
        {
            juce::StringArray texts;
            for (int output = 0; output < 7; ++output)
                texts.add (page->getRow (output).assignButton.getButtonText());
            return texts;
        }

        int visibleWarnings()
        {
            int count = 0;
            for (int output = 0; output < 7; ++output)
                count += page->getRow (output).conflictButton.isVisible() ? 1 : 0;
            return count;
        }

        // Empty when Preferences hold nothing for that output. The first number is the bus index
        // plus one: menu result 2004 puts row 1 on bus 4 and stores 5.
        std::optional<std::pair<int, int>> storedDefault (int output)
        {
            return Preferences::getInstance()->getDefaultOutputAssignment (output);
        }

        // Stays empty when no built artwork exists, and the resource folder is then left as it
        // was.
        std::optional<UiTestSupport::ScopedResourceFolder> resources;
        std::unique_ptr<ReelhouseAudioProcessor> processor;
        std::unique_ptr<AssignOutputsComponent> page;
    };

    // Every item of a menu and its submenus, by ID: its text and whether it is ticked.
    std::map<int, std::pair<juce::String, bool>> itemsOf (const juce::PopupMenu& menu)
    {
        std::map<int, std::pair<juce::String, bool>> items;
        // The second argument makes the iterator walk submenus too. Items with ID 0, such as
        // separators and section headers, are skipped, so the map holds only items that can be
        // chosen.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.itemID != 0)
                items[item.itemID] = { item.text, item.isTicked };
        }
        return items;
    }
}

//==================================================================================================
TEST (AssignOutputsMenuIds, ResultsBecomeAssignments)
{
    // An ID is 1000 plus the bus for a stereo pair, 2000 plus the bus for the left channel, 3000
    // plus the bus for the right channel, and 4000 for none; 2003, for example, is bus 3 left. The
    // last row holds IDs past bus 6 or outside these bands, and each of them decodes to none.
    struct Case { int result; A expected; };
    const Case cases[] {
        { 4000, { 0, A::none } },
        { 1000, { 0, A::stereoPair } }, { 1006, { 6, A::stereoPair } },
        { 2000, { 0, A::leftChannel } }, { 2003, { 3, A::leftChannel } },
        { 3006, { 6, A::rightChannel } },
        { 1007, { 0, A::none } }, { 999, { 0, A::none } }, { 3999, { 0, A::none } }, { 5000, { 0, A::none } }, { -1, { 0, A::none } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AssignOutputsComponent::assignmentForMenuResult (c.result), c.expected) << c.result;

    // Encoding inverts decoding for every case that names a destination. A none assignment encodes
    // to 4000 whatever bus it carries.
    for (const auto& c : cases)
        if (c.expected.type != A::none)
            EXPECT_EQ (AssignOutputsComponent::menuIdFor (c.expected), c.result);
    EXPECT_EQ (AssignOutputsComponent::menuIdFor ({ 3, A::none }), 4000);
}

TEST_F (AssignOutputsTest, RowsShowTheProcessorsRouting)
{
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 950, 450));
    // Each row starts on its own bus as a pair, and the buttons count buses from 1.
    EXPECT_EQ (buttonTexts(), juce::StringArray ({ "Output 1 L/R", "Output 2 L/R", "Output 3 L/R", "Output 4 L/R",
                                                    "Output 5 L/R", "Output 6 L/R", "Output 7 L/R" }));
    EXPECT_EQ (page->getRow (0).nameLabel.getText(), "Main Output");
    EXPECT_EQ (page->getRow (4).nameLabel.getText(), "Track 4");
    EXPECT_EQ (page->getRow (6).nameLabel.getText(), "Reverb");
    EXPECT_EQ (page->getRow (2).assignButton.getBounds(), juce::Rectangle<int> (530, 155, 230, 26));
    EXPECT_EQ (page->getRow (2).conflictButton.getBounds(), juce::Rectangle<int> (768, 155, 26, 26));
    EXPECT_EQ (visibleWarnings(), 0);

    // The page is 950 by 450, yet it accepts y 404 and refuses y 405, so the band below that line
    // is left to whatever lies under the page.
    EXPECT_TRUE (page->hitTest (100, 404));
    EXPECT_FALSE (page->hitTest (100, 405));
}

TEST_F (AssignOutputsTest, CollidingChannelsAreMarkedOnBothRows)
{
    // Rows 1 and 2 share bus 1. A channel collides with the pair that holds it and with the same
    // channel, but not with the other channel.
    struct Case { const char* name; A track1, track2; bool conflict; };
    const Case cases[] {
        { "left with the pair", { 1, A::leftChannel }, { 1, A::stereoPair }, true },
        { "left with right", { 1, A::leftChannel }, { 1, A::rightChannel }, false },
        { "both left", { 1, A::leftChannel }, { 1, A::leftChannel }, true },
        { "none never collides", { 1, A::none }, { 1, A::none }, false },
        { "none beside a pair", { 1, A::none }, { 1, A::stereoPair }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        page->setOutputAssignment (1, c.track1, false);
        page->setOutputAssignment (2, c.track2, false);

        EXPECT_EQ (page->hasConflict (1), c.conflict);
        // Row 2 is flagged only when the pair conflicts and row 2 routes somewhere.
        EXPECT_EQ (page->hasConflict (2), c.conflict && c.track2.type != A::none);
        EXPECT_EQ (page->getRow (1).conflictButton.isVisible(), page->hasConflict (1));
        EXPECT_EQ (page->getRow (2).conflictButton.isVisible(), page->hasConflict (2));
        // Row 0 keeps bus 0, which neither changed row uses.
        EXPECT_FALSE (page->hasConflict (0));
    }
}

TEST_F (AssignOutputsTest, HoldingAWarningHighlightsTheRowsItCollidesWith)
{
    page->setOutputAssignment (1, { 1, A::leftChannel }, false);
    page->setOutputAssignment (2, { 1, A::stereoPair }, false);
    auto& warning = page->getRow (1).conflictButton;
    ASSERT_TRUE (warning.isVisible());

    // setState stands in for holding the button down. Only the two colliding rows show their
    // overlay.
    warning.setState (juce::Button::buttonDown);
    for (int output = 0; output < 7; ++output)
        EXPECT_EQ (page->getRow (output).overlay.isVisible(), output == 1 || output == 2) << output;
    EXPECT_TRUE (page->getConflictLabel().isVisible());
    EXPECT_EQ (page->getConflictLabel().getText(), "Conflicting assignments");

    warning.setState (juce::Button::buttonNormal);
    for (int output = 0; output < 7; ++output)
        EXPECT_FALSE (page->getRow (output).overlay.isVisible()) << output;
    EXPECT_FALSE (page->getConflictLabel().isVisible());
}

TEST_F (AssignOutputsTest, AutoAssignGivesEveryOutputItsOwnBusAndStoresIt)
{
    // Row 3 on bus 0 left collides with the main output's pair. The wait keys on row 3 because it
    // is the only row whose text has to change.
    page->setOutputAssignment (3, { 0, A::leftChannel }, false);
    page->getAutoAssignButton().triggerClick();
    TestSupport::pumpMessagesUntil ([&] { return page->getRow (3).assignButton.getButtonText() == "Output 4 L/R"; });

    EXPECT_EQ (buttonTexts(), juce::StringArray ({ "Output 1 L/R", "Output 2 L/R", "Output 3 L/R", "Output 4 L/R",
                                                    "Output 5 L/R", "Output 6 L/R", "Output 7 L/R" }));
    EXPECT_EQ (visibleWarnings(), 0);
    // Each output is stored as its own row plus one, as a pair.
    for (int output = 0; output < 7; ++output)
        EXPECT_EQ (storedDefault (output), std::make_optional (std::pair { output + 1, (int) A::stereoPair })) << output;
}

TEST_F (AssignOutputsTest, DisableSeparateOutsKeepsOnlyTheMainMixAndStoresIt)
{
    // Only row 0 keeps a destination. The other rows become none but keep their own bus index in
    // the processor.
    page->getDisableSeparateOutsButton().triggerClick();
    TestSupport::pumpMessagesUntil ([&] { return page->getRow (1).assignButton.getButtonText() == "None"; });

    EXPECT_EQ (buttonTexts(), juce::StringArray ({ "Output 1 L/R", "None", "None", "None", "None", "None", "None" }));
    EXPECT_EQ (visibleWarnings(), 0);
    EXPECT_EQ (storedDefault (0), std::make_optional (std::pair { 1, (int) A::stereoPair }));
    for (int output = 1; output < 7; ++output)
    {
        EXPECT_EQ (storedDefault (output), std::make_optional (std::pair { output + 1, (int) A::none })) << output;
        EXPECT_EQ (assignmentOf (output), (A { output, A::none })) << output;
    }
}

TEST_F (AssignOutputsTest, MenuAnswersRouteAndStoreExceptADismissal)
{
    // Result 0 is a dismissed menu: row 1 keeps its starting pair on bus 1, and nothing is stored.
    page->handleOutputMenuResult (1, 0);
    EXPECT_EQ (assignmentOf (1), (A { 1, A::stereoPair }));
    EXPECT_FALSE (storedDefault (1).has_value());

    // 2004 means bus 4 left; it is shown from 1 as Output 5 and stored as 5.
    page->handleOutputMenuResult (1, 2004);
    EXPECT_EQ (assignmentOf (1), (A { 4, A::leftChannel }));
    EXPECT_EQ (page->getRow (1).assignButton.getButtonText(), "Output 5 Left");
    EXPECT_EQ (storedDefault (1), std::make_optional (std::pair { 5, (int) A::leftChannel }));

    // 77 falls in no band, so it decodes to none.
    page->handleOutputMenuResult (1, 77);
    EXPECT_EQ (assignmentOf (1), (A { 0, A::none }));
    EXPECT_EQ (page->getRow (1).assignButton.getButtonText(), "None");

    // Routing is no edit of the session: nothing reaches the undo history.
    processor->getParameterState().copyState();
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

TEST_F (AssignOutputsTest, AMissingBusIsListedUnavailableAndDimmed)
{
    setLayout (3);
    page->setOutputAssignment (2, { 3, A::rightChannel }, false);

    const auto items = itemsOf (page->createOutputMenu (2));
    // One none item, seven pairs and fourteen single channels make 22 items. Each item for bus 3
    // keeps its ID but gains the suffix, and the current item, 3003, stays ticked.
    EXPECT_EQ (items.size(), 1u + 7u + 14u);
    EXPECT_EQ (items.at (4000), std::make_pair (juce::String ("None"), false));
    EXPECT_EQ (items.at (1003).first, "Output 4 L/R (unavailable)");
    EXPECT_EQ (items.at (2003).first, "Output 4 Left (unavailable)");
    EXPECT_EQ (items.at (3003), std::make_pair (juce::String ("Output 4 Right (unavailable)"), true));
    EXPECT_EQ (items.at (1002), std::make_pair (juce::String ("Output 3 L/R"), false));
    EXPECT_EQ (items.at (3006).first, "Output 7 Right");

    const auto textAlpha = [this] (int output) { return page->getRow (output).assignButton.findColour (juce::TextButton::textColourOffId).getFloatAlpha(); };
    // A row on a disabled bus draws its text at half alpha. Row 1, on enabled bus 1, stays at full
    // alpha.
    EXPECT_NEAR (textAlpha (2), 0.5f, 0.01f);
    EXPECT_NEAR (textAlpha (1), 1.0f, 0.01f);

    // The host enabling the bus again brightens the row at once.
    setLayout();
    EXPECT_NEAR (textAlpha (2), 1.0f, 0.01f);
}

TEST_F (AssignOutputsTest, TheMenuTicksTheCurrentDestinationAndItsSubmenu)
{
    // Row 5 goes on bus 2 left. The first iterator does not descend into submenus, so it sees only
    // top-level items, and only the single-channel submenu is ticked. The scan below finds 2002 as
    // the only ticked item in the whole tree.
    page->setOutputAssignment (5, { 2, A::leftChannel }, false);
    juce::StringArray tickedSubmenus;
    const auto menu = page->createOutputMenu (5);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().isTicked)
            tickedSubmenus.add (it.getItem().text);
    EXPECT_EQ (tickedSubmenus, juce::StringArray ("Mono Outputs"));

    const auto items = itemsOf (page->createOutputMenu (5));
    for (const auto& [id, item] : items)
        EXPECT_EQ (item.second, id == 2002) << id;
}

//==================================================================================================
namespace
{
    class AssignOutputsFaceTest : public FaceWindowTest {};
}

TEST_F (AssignOutputsFaceTest, ThePageShowsAsViewThreeAndClosesFromItsButton)
{
    // The page stays hidden until the processor is told to show its view.
    openFace();
    auto& page = face->getAssignOutputs();
    EXPECT_FALSE (page.isVisible());

    processor->showView (EditorView::assignOutputs);
    ASSERT_TRUE (page.isShowing());
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 950, 450));

    // Above the line the page takes the click, below it the face does.
    EXPECT_TRUE (page.isParentOf (face->getComponentAt (100, 404)) || face->getComponentAt (100, 404) == &page);
    EXPECT_FALSE (page.isParentOf (face->getComponentAt (100, 405)) || face->getComponentAt (100, 405) == &page);

    page.setOutputAssignment (1, { 1, A::leftChannel }, false);
    page.setOutputAssignment (2, { 1, A::stereoPair }, false);
    press (page.getRow (1).conflictButton);
    EXPECT_TRUE (page.getConflictLabel().isVisible());
    release (page.getRow (1).conflictButton);
    EXPECT_FALSE (page.getConflictLabel().isVisible());

    // The close button clears the processor's current view and hides the page.
    click (page.getCloseButton());
    EXPECT_EQ (processor->getCurrentView(), EditorView::none);
    EXPECT_FALSE (page.isVisible());
}

TEST_F (AssignOutputsFaceTest, WritesTheOutputsSnapshot)
{
    openFace();
    auto& page = face->getAssignOutputs();
    processor->showView (EditorView::assignOutputs);

    // Rows 1 and 2 collide on bus 1 and row 5 is set to none, so a warning, its overlays and a
    // none row all appear in one picture.
    page.setOutputAssignment (1, { 1, A::leftChannel }, false);
    page.setOutputAssignment (2, { 1, A::stereoPair }, false);
    page.setOutputAssignment (5, { 5, A::none }, false);
    // Held as a click holds it; set directly, so that the pointer of the display that the animated
    // bars' timers let through cannot take it back before the picture.
    page.getRow (2).conflictButton.setState (juce::Button::buttonDown);
    ASSERT_TRUE (page.getRow (1).overlay.isVisible());
    // Pumping lets pending repaints and timers run before the image is taken. The held state is
    // released afterwards.
    TestSupport::pumpMessages (200);
    writeSnapshot ("assign-outputs.png");
    page.getRow (2).conflictButton.setState (juce::Button::buttonNormal);
}
