/*
 * Tests the sample-name field of the track strips inside an open editor face, over a real
 * processor. The helpers at the top turn menus, quick lists and library trees into plain text, so
 * each case compares whole strings. Sample files, cassette archives and pack archives are written
 * first. Each load is then awaited through waitForSample before anything is read back. Chooser
 * answers and menu results are handed straight to the field's handlers, so no real dialog opens.
 */
#include "TrackStripTestSupport.h"
#include "core/EditorView.h"
#include "ui/editor/AudioFileNameDisplay.h"

// The sample field of the track strips over a real processor: its menus (read through their
// items), its quick list, its arrows and its chooser's answer, which the tests hand in as a file.
namespace
{
    /** A menu as text, one line per item: submenus indented below their item, "[x]" for a tick,
        "(off)" for a disabled item, "--" for a separator and "## " before a section header. */
    juce::String describe (const juce::PopupMenu& menu, int depth = 0)
    {
        // The iterator walks one level only. Each submenu is handled by recursing here, which is
        // what indents its items two spaces per level; a folder Drums holding Kick gives "Drums",
        // then "  Kick".
        juce::String text;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            text << juce::String::repeatedString ("  ", depth);
            if (item.isSeparator)
                text << "--";
            else
                text << (item.isSectionHeader ? "## " : "") << item.text << (item.isTicked ? " [x]" : "") << (item.isEnabled ? "" : " (off)");
            text << "\n";
            if (item.subMenu != nullptr)
                text << describe (*item.subMenu, depth + 1);
        }
        return text;
    }

    // The text's UTF-8 bytes without the terminating zero, used as the contents of a zip entry.
    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    juce::StringArray names (const AudioFileNameDisplay::SampleList& list)
    {
        juce::StringArray result;
        for (const auto& entry : list.entries)
            result.add (entry.name + (entry.isCurrent ? " [x]" : ""));
        return result;
    }

    class AudioFileNameDisplayTest : public TrackStripTest
    {
    protected:
        AudioFileNameDisplay& display (int track) { return face->getTrackPanel (track).getSampleNameDisplay(); }

        // The names mix case and numbers, so natural order (1, 2, 10) differs from plain character
        // order. A text file and a folder named like a wav sit beside them, and the quick-list
        // test shows that neither is listed.
        juce::File folderOfTakes()
        {
            for (auto* name : { "Take 10.wav", "take 2.wav", "Take 1.wav" })
                writeTone ("Takes/" + juce::String (name));
            TestSupport::getTestRoot().getChildFile ("Takes/notes.txt").replaceWithText ("not audio");
            TestSupport::getTestRoot().getChildFile ("Takes/Sub.wav").createDirectory();
            return TestSupport::getTestRoot().getChildFile ("Takes");
        }

        // If the wait fails, ASSERT_TRUE returns only from this helper.
        void load (int track, const juce::File& file)
        {
            display (track).loadChosenFile (file);
            ASSERT_TRUE (waitForSample (track, file.getFullPathName()));
        }
    };

    juce::ValueTree pack (const juce::String& packID, std::initializer_list<juce::ValueTree> children)
    {
        juce::ValueTree node ("Samples", { { "id", packID }, { "isFormatSupported", true } });
        for (const auto& child : children)
            node.appendChild (child, nullptr);
        return node;
    }

    juce::ValueTree folder (const juce::String& name, std::initializer_list<juce::ValueTree> children)
    {
        juce::ValueTree node ("Folder", { { "folderName", name } });
        for (const auto& child : children)
            node.appendChild (child, nullptr);
        return node;
    }

    // The name is the last part of the path: "Drums/Kick" gives "Kick".
    juce::ValueTree sample (const juce::String& packID, const juce::String& path)
    {
        return { "Sample", { { "name", path.fromLastOccurrenceOf ("/", false, false) }, { "path", path }, { "packID", packID } } };
    }
}

TEST_F (AudioFileNameDisplayTest, TheChoosersFileLoadsOntoTheTrackAndIsHeard)
{
    const auto tone = writeTone ("Loops/Tone.wav");
    clearHistory();

    // The display name drops the extension, and the load adds exactly one undo step.
    display (2).loadChosenFile (tone);
    ASSERT_TRUE (waitForSample (2, tone.getFullPathName()));

    const auto& location = processor->getTrack (2)->getSampleLocation();
    EXPECT_EQ (location.kind, SampleLocation::file);
    EXPECT_EQ (location.modificationTime, tone.getLastModificationTime().toMilliseconds());
    EXPECT_EQ (processor->getTrack (2)->getDisplayName(), "Tone");
    EXPECT_EQ (undoSteps(), juce::StringArray { "Load Sample" });
    EXPECT_GT (playAndMeasure (0.5), 0.01f) << "the track plays its new sample";

    // A file that was never written stands for a chooser that was cancelled.
    display (2).loadChosenFile (TestSupport::getTestRoot().getChildFile ("Cancelled.wav"));
    TestSupport::pumpMessages (20);
    EXPECT_EQ (processor->getTrack (2)->getSampleLocation().path, tone.getFullPathName()) << "a cancelled chooser changes nothing";
}

TEST_F (AudioFileNameDisplayTest, TheChooserStartsBesideTheCurrentFileElseInTheLastSampleFolder)
{
    // With nothing loaded, the chooser opens in the processor's last sample folder; once a file is
    // loaded, it opens in that file's folder.
    EXPECT_EQ (display (1).getBrowseStartLocation(), processor->getLastSampleFolder());

    const auto tone = writeTone ("Deep/Folder/Tone.wav");
    load (1, tone);
    EXPECT_EQ (display (1).getBrowseStartLocation(), tone.getParentDirectory());
}

TEST_F (AudioFileNameDisplayTest, TheQuickListIsTheFolderInNaturalOrder)
{
    const auto takes = folderOfTakes();
    // An upper-case extension still counts. The order ignores case and reads numbers naturally, so
    // LOUD.WAV comes first and Take 10 comes last.
    writeTone ("Takes/LOUD.WAV");
    load (3, takes.getChildFile ("take 2.wav"));

    const auto list = display (3).getSampleList();
    EXPECT_EQ (list.title, "Takes");
    EXPECT_EQ (names (list), (juce::StringArray { "LOUD.WAV", "Take 1.wav", "take 2.wav [x]", "Take 10.wav" }));
    EXPECT_TRUE (list.entries[2].load == nullptr) << "the current entry has no action";

    // The menu leads with its three commands, then a separator, then the folder title as a section
    // header over the same list.
    const auto menu = describe (display (3).createMenu());
    EXPECT_TRUE (menu.startsWith ("Browse...\nRemove Sample\nLibrary\n")) << menu;
    EXPECT_TRUE (menu.contains ("--\n## Takes\nLOUD.WAV\nTake 1.wav\ntake 2.wav [x]\nTake 10.wav\n")) << menu;
}

TEST_F (AudioFileNameDisplayTest, SteppingWrapsBothWays)
{
    const auto takes = folderOfTakes();
    const auto first = takes.getChildFile ("Take 1.wav").getFullPathName();
    const auto last = takes.getChildFile ("Take 10.wav").getFullPathName();

    // Take 10 is last in natural order, so one step forward wraps to Take 1.
    load (1, takes.getChildFile ("Take 10.wav"));
    display (1).loadNextSample();
    ASSERT_TRUE (waitForSample (1, first)) << "forward from the last wraps to the first";
    display (1).loadPreviousSample();
    ASSERT_TRUE (waitForSample (1, last)) << "backward from the first wraps to the last";

    // An empty track lists the last sample folder with nothing current: forward loads the second
    // entry (the first is taken as current), backward the last.
    processor->removeSample (1);
    // An empty path means the wait is for the track to be emptied.
    ASSERT_TRUE (waitForSample (1, {}));
    display (1).loadNextSample();
    ASSERT_TRUE (waitForSample (1, takes.getChildFile ("take 2.wav").getFullPathName()));
    processor->removeSample (1);
    ASSERT_TRUE (waitForSample (1, {}));
    display (1).loadPreviousSample();
    ASSERT_TRUE (waitForSample (1, last));
}

TEST_F (AudioFileNameDisplayTest, WithArrowsTheEndZonesStepAndTheMiddleOpensTheMenu)
{
    const auto takes = folderOfTakes();
    load (4, takes.getChildFile ("take 2.wav"));

    struct Press
    {
        float x;
        const char* loads;   // empty: the menu opens instead
    };

    // The field is 100 wide. A press at 11 steps back from take 2 to Take 1, and a press at 89
    // steps forward again. Presses at 12 and 88, just inside the middle, open the menu instead.
    const Press presses[] {
        { 11.0f, "Take 1.wav" },
        { 12.0f, "" },
        { 88.0f, "" },
        { 89.0f, "take 2.wav" },
    };

    // A second field for track 4, with arrows shown, placed on the face; the strip's own field is
    // left untouched.
    AudioFileNameDisplay arrows (*processor, 4);
    arrows.showArrows = true;
    arrows.setBounds (200, 5, 100, 14);
    face->addAndMakeVisible (arrows);

    for (const auto& press : presses)
    {
        SCOPED_TRACE (press.x);
        // The call with true holds the button. The arrow state is read while the button is held
        // and must clear after the release.
        mouse (arrows, { press.x, 7.0f }, false);
        mouse (arrows, { press.x, 7.0f }, true);
        const auto opened = openMenus() > 0;
        const auto stepping = juce::String (press.loads).isNotEmpty();
        // The arrow on the pressed side is down only when that press steps.
        EXPECT_EQ (press.x < 50.0f ? arrows.isLeftArrowDown() : arrows.isRightArrowDown(), stepping);
        mouse (arrows, { press.x, 7.0f }, false);
        EXPECT_FALSE (arrows.isLeftArrowDown() || arrows.isRightArrowDown());

        EXPECT_EQ (opened, ! stepping);
        if (stepping)
            EXPECT_TRUE (waitForSample (4, takes.getChildFile (press.loads).getFullPathName()));
        // Closes any menu a middle press opened, so the next press starts with none open.
        UiTestSupport::dismissModalComponents();
    }
}

TEST_F (AudioFileNameDisplayTest, ACassettesNestedSamplesLoadAndShowTheirLastName)
{
    const auto tone = toneBytes();
    const auto cassette = TestSupport::getTestRoot().getChildFile ("Mix.cassette");
    // The archive holds a bare Samples/ folder entry with no bytes, a nested wav, a flat wav, and
    // a patch file outside Samples that must not be listed.
    UiTestSupport::writeZip (cassette, { { "Samples/", {} },
                                         { "Samples/Drums/kick.wav", tone },
                                         { "Patch.spool", bytesOf ("<Reelhouse/>") },
                                         { "Samples/snare.wav", tone } });

    const auto chooserMenu = AudioFileNameDisplay::createCassetteMenu (cassette);
    // The folder entry shows as an empty item and takes location 0, so a result equals the
    // location index plus one: result 2 picks kick. Paths are relative to Samples/.
    EXPECT_EQ (describe (chooserMenu.menu), "## Mix.cassette\n\nkick.wav\nsnare.wav\n");
    ASSERT_EQ (chooserMenu.locations.size(), 3u);
    EXPECT_EQ (chooserMenu.locations[1].path, "Drums/kick.wav");
    EXPECT_EQ (chooserMenu.locations[1].base, cassette.getFullPathName());
    EXPECT_EQ (chooserMenu.locations[1].kind, SampleLocation::patch);

    // 4 is past the three locations.
    display (2).loadCassetteMenuResult (chooserMenu.locations, 0);
    display (2).loadCassetteMenuResult (chooserMenu.locations, 4);
    TestSupport::pumpMessages (20);
    EXPECT_EQ (processor->getTrack (2)->getSampleLocation().kind, SampleLocation::none) << "dismissed or unknown: nothing";

    display (2).loadCassetteMenuResult (chooserMenu.locations, 2);
    ASSERT_TRUE (waitForSample (2, "Drums/kick.wav"));
    EXPECT_FALSE (processor->getTrack (2)->hasSampleLoadingFailed());

    const auto list = display (2).getSampleList();
    EXPECT_EQ (list.title, "Mix.cassette");
    EXPECT_EQ (names (list), (juce::StringArray { "kick.wav [x]", "snare.wav" })) << "the empty entry is left out";

    // A cassette that does not exist yields no locations.
    EXPECT_TRUE (AudioFileNameDisplay::createCassetteMenu (TestSupport::getTestRoot().getChildFile ("None.cassette")).locations.empty());
}

TEST_F (AudioFileNameDisplayTest, TheLibraryMenuFollowsTheShapeOfTheTree)
{
    struct Shape
    {
        const char* name;
        juce::ValueTree tree;
        const char* menu;
    };

    // One tree holds a single pack flagged unsupported; the other flags the root itself.
    juce::ValueTree unsupported ("Samples");
    unsupported.appendChild (juce::ValueTree ("Samples", { { "id", "Future" }, { "isFormatSupported", false } }), nullptr);
    juce::ValueTree unsupportedRoot ("Samples", { { "isFormatSupported", false } });

    juce::ValueTree onePack ("Samples");
    onePack.appendChild (pack ("Kit", { folder ("Drums", { sample ("Kit", "Drums/Kick") }), folder ("Pads", { sample ("Kit", "Pads/Warm") }) }), nullptr);

    juce::ValueTree twoPacks ("Samples");
    twoPacks.appendChild (pack ("Spoolwick Presets", { folder ("Keys", { sample ("Spoolwick Presets", "Keys/Felt") }) }), nullptr);
    twoPacks.appendChild (pack ("Kit", { sample ("Kit", "Loose") }), nullptr);
    twoPacks.appendChild (juce::ValueTree ("Samples", { { "id", "Future" }, { "isFormatSupported", false } }), nullptr);

    // With no packs, the menu shows a disabled notice. With an unsupported root, or only
    // unsupported packs, it shows the disabled newer-version notice. A single pack puts its
    // folders straight at the top. With two packs, a pack level appears, with a separator after
    // the first pack, and the unsupported pack becomes a submenu holding the disabled notice.
    const Shape shapes[] {
        { "none", juce::ValueTree ("Samples"), "No libraries found (off)\n" },
        { "unsupported root", unsupportedRoot, "Requires newer Spoolwick (off)\n" },
        { "only an unsupported pack", unsupported, "Requires newer Spoolwick (off)\n" },
        { "one pack", onePack, "Drums\n  Kick\nPads\n  Warm\n" },
        { "two packs", twoPacks, "Spoolwick Presets\n  Keys\n    Felt\n--\nKit\n  Loose\nFuture\n  Requires newer Spoolwick (off)\n" },
    };

    for (const auto& shape : shapes)
        EXPECT_EQ (describe (AudioFileNameDisplay::createSampleMenu (shape.tree, *processor, 1)), shape.menu) << shape.name;
}

TEST_F (AudioFileNameDisplayTest, APackSampleIsTickedOnItsPathAndListsItsFolder)
{
    const auto tone = toneBytes();
    // A pack archive in the default pack folder: a manifest, two samples in Kits/Drums and one in
    // Pads, all under Content/Samples.
    UiTestSupport::writeZip (CrateKitRegistry::getDefaultCrateKitFolder().getChildFile ("Kit.cratekit"),
                             { { "Manifest.xml", bytesOf ("<CrateKit formatVersion=\"2\"/>") },
                               { "Content/Samples/Kits/Drums/Kick.wav", tone },
                               { "Content/Samples/Kits/Drums/Snare.wav", tone },
                               { "Content/Samples/Pads/Warm.wav", tone } });
    processor->rescanCrateKits();
    // The rescan is awaited by polling, for up to 20 seconds, until the pack is found.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return processor->getCrateKitRegistry()->findCrateKit ("Kit") != nullptr; }, 20000));

    // A pack path is relative to Content/Samples and has no extension.
    processor->loadSample (1, SampleLocation (SampleLocation::pack, "Kit", "Kits/Drums/Kick", 0));
    ASSERT_TRUE (waitForSample (1, "Kits/Drums/Kick"));

    const auto list = display (1).getSampleList();
    // The title joins the pack id and the sample's folder.
    EXPECT_EQ (list.title, "Kit/Kits/Drums");
    EXPECT_EQ (names (list), (juce::StringArray { "Kick [x]", "Snare" }));

    // Each folder on the sample's path is ticked, and so is the sample itself; the sibling folder
    // Pads is not.
    const auto library = describe (AudioFileNameDisplay::createSampleMenu (processor->getCrateKitRegistry()->getSampleTree(), *processor, 1));
    // The built-in pack may be installed beside it, which puts the pack level in.
    EXPECT_TRUE (library.contains ("Kits [x]\n") && library.contains ("  Drums [x]\n") && library.contains ("  Kick [x]\n")
                 && library.contains ("  Snare\n") && library.contains ("Pads\n") && ! library.contains ("Pads [x]")) << library;
    // Library is ticked in the field's own menu while a pack sample is current.
    EXPECT_TRUE (describe (display (1).createMenu()).contains ("Library [x]\n"));

    // Emptied, the track lists the pack folder of the sample loaded last, with it current.
    processor->removeSample (1);
    ASSERT_TRUE (waitForSample (1, {}));
    EXPECT_EQ (names (display (1).getSampleList()), (juce::StringArray { "Kick [x]", "Snare" }));
    // Once the track is emptied, Library loses its tick, though the list still marks Kick.
    EXPECT_FALSE (describe (display (1).createMenu()).contains ("Library [x]"));
}

TEST_F (AudioFileNameDisplayTest, CommandClickRemovesTheSampleAndAFailedLoadOpensTheMissingPage)
{
    clearHistory();
    // On an empty track, a command-click neither removes anything nor opens the menu.
    click (display (1), juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_TRUE (undoSteps().isEmpty()) << "nothing to remove on an empty track";
    EXPECT_EQ (openMenus(), 0);

    load (1, writeTone ("Tone.wav"));
    clearHistory();
    click (display (1), juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_EQ (undoSteps(), juce::StringArray { "Remove Sample" });

    const auto broken = TestSupport::getTestRoot().getChildFile ("Broken.wav");
    broken.replaceWithText ("not audio");
    // Text saved under a .wav name fails to load. The missing-samples page then opens with no
    // click, and after it is closed, a plain click on the failed track reopens it instead of the
    // menu.
    display (1).loadChosenFile (broken);
    ASSERT_TRUE (waitForLoads());
    ASSERT_TRUE (processor->getTrack (1)->hasSampleLoadingFailed());
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return processor->getOverlayView() == EditorView::missingSamples; }));

    processor->closeOverlay (EditorView::missingSamples);
    click (display (1));
    EXPECT_EQ (processor->getOverlayView(), EditorView::missingSamples);
    EXPECT_EQ (openMenus(), 0);
}

TEST_F (AudioFileNameDisplayTest, APressOrALateAnswerWhileTheTrackRecordsDoesNothing)
{
    const auto tone = writeTone ("Tone.wav");
    const auto other = writeTone ("Other.wav");
    load (1, tone);
    // Arms track 1 and starts recording and playback, then feeds blocks until the track records,
    // for up to 20 seconds.
    processor->setRecordEnabled (1, true);
    processor->getTapeTransport().toggleRecord (true);
    processor->getTapeTransport().play (true);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { processOneBlock(); return processor->isTrackRecording (1); }, 20000));
    clearHistory();

    // Both the plain click and the command-click are ignored: no menu opens, no undo step is
    // added, and the sample stays.
    click (display (1));
    click (display (1), juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    TestSupport::pumpMessages (20);
    EXPECT_EQ (openMenus(), 0);
    EXPECT_TRUE (undoSteps().isEmpty());
    EXPECT_NE (processor->getTrack (1)->getSampleLocation().kind, SampleLocation::none);

    // The chooser's answer and the quick list's items arrive after the press.
    display (1).loadChosenFile (other);
    display (1).loadNextSample();
    TestSupport::pumpMessages (20);
    EXPECT_FALSE (processor->getTrack (1)->isLoadingSample());
    EXPECT_EQ (processor->getTrack (1)->getSampleLocation().path, tone.getFullPathName());

    // Ends the take before the test finishes.
    processor->getTapeTransport().cancelRecording();
}

TEST_F (AudioFileNameDisplayTest, TheFieldPaintsTheNameOrWhatIsMissing)
{
    // The largest alpha of the field's pixels, drawn alone.
    const auto strongest = [] (AudioFileNameDisplay& field)
    {
        // Paints only the field, into a transparent image of its size, and returns the largest
        // alpha found, from 0 to 255.
        const auto image = UiTestSupport::render (field.getWidth(), field.getHeight(), [&] (juce::Graphics& g) { field.paint (g); });
        juce::uint8 alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, image.getPixelAt (x, y).getAlpha());
        return (int) alpha;
    };

    auto& field = display (1);
    field.textColour = juce::Colour (0xff000000);
    // On an empty track, the missing text peaks at the same alpha for an opaque colour and for one
    // with alpha 0x33. That peak lies between 101 and 128, about half of 255.
    const auto opaqueColour = strongest (field);
    field.textColour = juce::Colour (0x33000000);
    EXPECT_EQ (strongest (field), opaqueColour) << "the empty text is half transparent whatever the colour's alpha";
    EXPECT_GT (opaqueColour, 100);
    EXPECT_LE (opaqueColour, 128);

    field.textColour = juce::Colour (0xff000000);
    load (1, writeTone ("Tone.wav"));
    // A loaded name is drawn at the colour's full alpha, with a peak above 200.
    EXPECT_GT (strongest (field), 200);

    // Both changes of the progress bar are awaited, since each appears only once messages have
    // been pumped.
    field.sampleLoadingStarted (*processor->getTrack (1), "Tone");
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return field.getProgressBar().isVisible(); }));
    field.sampleLoadingFailed (*processor->getTrack (1), "Tone");
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! field.getProgressBar().isVisible(); }));
}
