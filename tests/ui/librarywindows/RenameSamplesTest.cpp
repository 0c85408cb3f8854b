/*
 * Exercises the sample-renaming save page through the real processor: each test builds a session,
 * opens the page via the processor's save-cassette overlay and drives rows by calling their editor
 * callbacks directly. The file chooser and warning hooks are replaced with recorders, so a test
 * plays the dialog's answer itself through saveChosen. Results are read from the processor's
 * tracks, the page's visibility and the written archive, never from the row's label alone.
 */
#include "PackBrowserTestSupport.h"
#include "library/PackArchive.h"
#include "ui/librarywindows/RenameSamples.h"
#include <functional>

// The cassette save page on the face with the real processor: typed names are checked, kept only
// by a completed save, and put back by every other way out, closing the window included.
namespace
{
    // Holds the recorded dialog requests and warnings; every test that touches the page goes
    // through openPage so the hooks are always replaced before any click.
    class RenameSamplesTest : public PackBrowserTest
    {
    protected:
        /** Opens the face on the save page. */
        RenameSamples& openPage()
        {
            // The face must exist before the overlay is shown and the page looked up; the returned
            // reference stays valid only while face lives.
            openFace();
            processor->showOverlay (EditorView::saveCassette);
            auto& page = face->getRenameSamples();
            EXPECT_TRUE (page.isVisible());
            // No real chooser appears: each proposal is stored and the test answers later with
            // saveChosen, where an empty File acts as a cancelled dialog.
            page.chooseFile = [this] (const juce::File& proposed) { proposedFiles.push_back (proposed); };
            // Title and message are joined with ": " so a whole warning compares as one string.
            page.showWarning = [this] (const juce::String& title, const juce::String& message) { warnings.add (title + ": " + message); };
            return page;
        }

        /** Types into the row's open field. */
        static void type (SampleRow& row, const juce::String& text)
        {
            // ASSERT in a void helper returns from the helper only, so the calling test carries on
            // after a failure here.
            ASSERT_NE (row.getEditor(), nullptr);
            // The true argument sends JUCE's text-changed notification, as real typing would.
            row.getEditor()->setText (text, true);
        }

        // Reads the name the processor now holds, which shows whether a rename was applied live or
        // put back.
        juce::String displayName (int track) { return processor->getTrack (track)->getDisplayName(); }

        std::vector<juce::File> proposedFiles;
        juce::StringArray warnings;
    };

}

// Path separators, a colon, a question mark and the empty string are refused; 128 characters pass
// and 129 fail, so the length limit sits between them.
TEST_F (RenameSamplesTest, NamesAreAcceptedOnlyWhenAFileCanCarryThem)
{
    struct Case { juce::String name; bool acceptable; };
    const Case cases[] {
        { "Bass Drum", true }, { "a/b", false }, { "", false }, { "Kick?", false }, { "x:y", false }, { "back\\slash", false },
        { juce::String::repeatedString ("n", 128), true }, { juce::String::repeatedString ("n", 129), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SampleRow::isAcceptableName (c.name), c.acceptable) << c.name;
}

TEST_F (RenameSamplesTest, EachWayOutOfTheFieldKeepsOrDropsTheName)
{
    // The row shows the file name without its extension, as the next assertion expects.
    setSession ({ fileLocation (writeTone ("Kick.wav")) });
    // Rows are numbered from 1, the same numbers the processor uses for tracks.
    auto& row = openPage().getRow (1);
    ASSERT_TRUE (row.isEditable());
    ASSERT_EQ (row.getShownName(), "Kick");

    // Return with a name a file cannot carry opens the field again, as typed.
    click (row.getRenameButton());
    type (row, "a/b");
    // Calling the listener callbacks directly gives each exit route in isolation without
    // synthesised key events.
    row.textEditorReturnKeyPressed (*row.getEditor());
    ASSERT_NE (row.getEditor(), nullptr);
    EXPECT_EQ (row.getEditor()->getText(), "a/b");
    EXPECT_EQ (displayName (1), "Kick");

    // Leaving it by a click elsewhere drops the name.
    row.textEditorFocusLost (*row.getEditor());
    // The field is gone and the track still holds Kick: nothing typed was applied.
    EXPECT_EQ (row.getEditor(), nullptr);
    EXPECT_EQ (displayName (1), "Kick");

    // An empty field changes nothing, by any route.
    row.openEditor();
    type (row, "");
    row.textEditorReturnKeyPressed (*row.getEditor());
    EXPECT_EQ (displayName (1), "Kick");
    row.openEditor();
    // Only spaces counts as empty, because commitEdit trims before checking, as the later "  Kick
    // " case shows.
    type (row, "   ");
    row.commitEdit();
    EXPECT_EQ (displayName (1), "Kick");

    // Escape closes without a change; Return takes a good name; a commit trims it.
    row.openEditor();
    type (row, "Snare");
    row.textEditorEscapeKeyPressed (*row.getEditor());
    EXPECT_EQ (displayName (1), "Kick");
    row.openEditor();
    type (row, "Bass Drum");
    row.textEditorReturnKeyPressed (*row.getEditor());
    // A good name reaches the track at once, before any save; Cancel later has to undo it.
    EXPECT_EQ (displayName (1), "Bass Drum");
    EXPECT_EQ (row.getShownName(), "Bass Drum");
    row.openEditor();
    type (row, "  Kick  ");
    row.commitEdit();
    EXPECT_EQ (displayName (1), "Kick");
    row.openEditor();
    // 129 characters fail through commitEdit too, so the length rule is applied on every route,
    // not only on Return.
    type (row, juce::String::repeatedString ("n", 129));
    row.commitEdit();
    EXPECT_EQ (displayName (1), "Kick");
}

TEST_F (RenameSamplesTest, OnlyACompletedSaveKeepsTheNames)
{
    // The second argument sets the program name, which becomes the proposed file name checked
    // below.
    setSession ({ fileLocation (writeTone ("Kick.wav")) }, "Beat Tape");
    auto& page = openPage();
    auto& row = page.getRow (1);

    // Rename, then CANCEL.
    row.openEditor();
    type (row, "Bass Drum");
    row.textEditorReturnKeyPressed (*row.getEditor());
    ASSERT_EQ (displayName (1), "Bass Drum");
    // Cancel hides the overlay and restores Kick even though the rename had already been applied
    // to the track.
    click (page.getCancelButton());
    EXPECT_EQ (processor->getCurrentView(), EditorView::none);
    EXPECT_EQ (displayName (1), "Kick");

    // Rename, SAVE (an open field counts), cancel the dialog, CANCEL.
    processor->showOverlay (EditorView::saveCassette);
    row.openEditor();
    type (row, "Bass Drum");
    // Save applies the text of a still-open field: the track reads Bass Drum before any file is
    // chosen.
    click (page.getSaveButton());
    ASSERT_EQ (proposedFiles.size(), 1u);
    EXPECT_EQ (proposedFiles[0], processor->getLastCassetteFolder().getChildFile ("Beat Tape.cassette"));
    EXPECT_EQ (displayName (1), "Bass Drum");
    // An empty File plays a cancelled dialog; the name stays applied until Cancel restores it.
    page.saveChosen ({});
    EXPECT_TRUE (page.isVisible()) << "a cancelled dialog leaves the page open";
    click (page.getCancelButton());
    EXPECT_EQ (displayName (1), "Kick");

    // A save that fails says so and keeps the page.
    processor->showOverlay (EditorView::saveCassette);
    row.openEditor();
    type (row, "Bass Drum");
    click (page.getSaveButton());
    const auto blocked = TestSupport::getTestRoot().getChildFile ("Blocked");
    // A plain file named Blocked makes any path beneath it impossible to create, so the save is
    // forced to fail.
    ASSERT_TRUE (blocked.replaceWithText ("a file, not a folder"));
    page.saveChosen (blocked.getChildFile ("Tape.cassette"));
    // Exactly one warning, with the fixed title and message joined by the recorder's ": ".
    EXPECT_EQ (warnings, juce::StringArray ("Failed to save cassette: Something went wrong trying to save your cassette, please check file names and samples."));
    EXPECT_TRUE (page.isVisible());

    // A completed save writes the new name into the cassette and the page closes keeping it.
    const auto cassette = TestSupport::getTestRoot().getChildFile ("Cassettes/Beat Tape.cassette");
    // The page is still open after the failure, so saveChosen can be called again without pressing
    // Save.
    page.saveChosen (cassette);
    EXPECT_EQ (processor->getCurrentView(), EditorView::none);
    juce::StringArray entries;
    const auto archive = PackArchive::open (cassette);
    ASSERT_NE (archive, nullptr);
    for (int i = 0; i < archive->getNumEntries(); ++i)
        entries.add (archive->getEntryName (i));
    // The sample is stored under the new name next to the patch, and no entry keeps the old Kick
    // name.
    EXPECT_EQ (entries, juce::StringArray ({ "Samples/Bass Drum.wav", "Patch.spool" }));
    // The track now loads from inside the written cassette, by the renamed entry, rather than from
    // the original Kick.wav.
    EXPECT_EQ (processor->getTrack (1)->getSampleLocation(), SampleLocation (SampleLocation::patch, cassette.getFullPathName(), "Bass Drum.wav", 0));
    EXPECT_EQ (displayName (1), "Bass Drum");
}

TEST_F (RenameSamplesTest, PackSamplesAndEmptyTracksCannotBeRenamedAndTabSkipsThem)
{
    writePack (processor->getCrateKitRegistry()->getUserCrateKitFolder(), "Tape Keys", "1.0.0");
    const auto withSample = packBytes ("Tape Keys", "1.0.0", {}, 4800);
    const auto packFile = processor->getCrateKitRegistry()->getUserCrateKitFolder().getChildFile ("Tape Keys.cratekit");
    // The pack first written without a sample is overwritten with bytes that carry one, then the
    // registry is rescanned so track 3 can load from it.
    ASSERT_TRUE (packFile.replaceWithData (withSample.getData(), withSample.getSize()));
    rescanAndWait();

    const auto kick = fileLocation (writeTone ("Kick.wav"));
    const auto snare = fileLocation (writeTone ("Snare.wav"));
    // Track 2 stays empty and track 3 comes from the pack; rows 1 and 4 are the only editable
    // ones.
    setSession ({ kick, {}, "pack://Tape Keys/Tones/Sine", snare });
    auto& page = openPage();

    EXPECT_FALSE (page.getRow (2).isEditable());
    EXPECT_FALSE (page.getRow (2).getRenameButton().isVisible());
    auto& packRow = page.getRow (3);
    // A pack row shows its sample name followed by a note naming the pack it came from.
    EXPECT_EQ (packRow.getShownName(), processor->getTrack (3)->getSampleName() + "   -- From Cratekit "
                                           + juce::String (juce::CharPointer_UTF8 ("`Tape Keys\xc2\xb4")));
    EXPECT_FALSE (packRow.isEditable());
    EXPECT_FALSE (packRow.getRenameButton().isVisible());
    // A press and release on the name label is what would open the field on an editable row; here
    // it must not.
    mouse (packRow, packRow.getNameLabel().getBounds().getCentre().toFloat(), true);
    mouse (packRow, packRow.getNameLabel().getBounds().getCentre().toFloat(), false);
    EXPECT_EQ (packRow.getEditor(), nullptr);

    // Tab on the page opens the first editable row; Tab in the last wraps to the first, Shift+Tab back.
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    ASSERT_NE (page.getRow (1).getEditor(), nullptr);
    writeSnapshot ("cassette-save.png");
    // Once a field is open the page no longer consumes Tab; the field handles it.
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::tabKey))) << "a field is open";

    struct Step { int from; bool forward; int to; };
    // Rows 2 and 3 are skipped both ways, so from 1 forward lands on 4, forward from 4 wraps to 1,
    // and Shift+Tab mirrors it.
    const Step steps[] { { 1, true, 4 }, { 4, true, 1 }, { 1, false, 4 }, { 4, false, 1 } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.from) + (step.forward ? " forward" : " backward"));
        auto* field = page.getRow (step.from).getEditor();
        ASSERT_NE (field, nullptr);
        // The key goes to the open field itself; a shift modifier marks the backward step.
        field->keyPressed (juce::KeyPress (juce::KeyPress::tabKey, step.forward ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0));
        // Pumps the message loop for up to waitMs, so the check holds whether or not the next
        // field opens during the key handler.
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return page.getRow (step.to).getEditor() != nullptr; }, waitMs));
        // Moving on closes the previous field; at most one row is edited at a time.
        EXPECT_EQ (page.getRow (step.from).getEditor(), nullptr);
    }
}

TEST_F (RenameSamplesTest, TheProposedFileIsALegalNameInTheLastCassetteFolder)
{
    struct Case { juce::String programName; juce::String fileName; };
    // Names of only spaces or only illegal characters fall back to Untitled; separators are
    // dropped while dots stay, giving "....etcx".
    const Case cases[] { { "Beat Tape", "Beat Tape.cassette" }, { "   ", "Untitled.cassette" }, { "../../etc/x", "....etcx.cassette" },
                         { "a/b", "ab.cassette" }, { "???", "Untitled.cassette" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.programName);
        setSession ({}, c.programName);
        // The face is kept across cases; getProposedFile reads the current program name on each
        // call, so one open page serves every case.
        if (face == nullptr)
            openPage();
        const auto proposed = face->getRenameSamples().getProposedFile();
        EXPECT_EQ (proposed.getFileName(), c.fileName);
        // Whatever the program name, the proposal never leaves the last cassette folder.
        EXPECT_EQ (proposed.getParentDirectory(), processor->getLastCassetteFolder());
    }
}

TEST_F (RenameSamplesTest, RenamesNeverOutliveAClosedWindowNorLandOnAnotherSample)
{
    const auto kick = fileLocation (writeTone ("Kick.wav"));
    // Both tracks load the same file; track 1's prior override is Old Name, which the end of the
    // test expects back.
    setSession ({ kick, kick }, "Session", "Old Name");
    processor->getTrack (2)->setDisplayNameOverride (juce::String ("Old Two"));
    auto& page = openPage();

    for (int track : { 1, 2 })
    {
        page.getRow (track).openEditor();
        type (page.getRow (track), "Typed " + juce::String (track));
        // Each commit applies its name to the track immediately, so the processor holds both typed
        // names before the window closes.
        page.getRow (track).commitEdit();
    }
    ASSERT_EQ (displayName (1), "Typed 1");

    // Track 2 takes another sample while the page is open: its name is not put back onto it.
    processor->loadSample (2, SampleLocation::fromString (fileLocation (writeTone ("Other.wav"))));
    waitForSamples();
    ASSERT_EQ (processor->getTrack (2)->getSampleName(), "Other");
    ASSERT_FALSE (processor->getTrack (2)->getDisplayNameOverride().has_value());

    // The window closes while the page shows.
    face.reset();
    EXPECT_EQ (processor->getTrack (1)->getDisplayNameOverride(), std::make_optional (juce::String ("Old Name")));
    EXPECT_FALSE (processor->getTrack (2)->getDisplayNameOverride().has_value());
}
