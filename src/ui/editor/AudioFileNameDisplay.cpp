/*
 * Implements a track's sample-name field: it paints the track's display name or a placeholder,
 * with optional previous/next arrows, and on click opens a menu to browse, remove, pick from the
 * pack library or pick a neighbouring sample. The neighbour list comes from getSampleList, which
 * follows the track's current location kind (a folder of files, a cassette zip, or a pack folder)
 * or falls back to the processor's last loaded location; the arrows step through that same list.
 * Each load goes through loadUnlessRecording. Track callbacks only post repaint and progress-bar
 * changes to the message thread, and every deferred callback checks weakThis before touching the
 * display.
 */
#include "AudioFileNameDisplay.h"
#include "core/EditorView.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    const juce::String emptyText { "LOAD SAMPLE . . ." };
    const juce::String missingText { "*** MISSING ***" };
    const juce::String cassetteExtension { ".cassette" };
    const juce::String cassetteSampleFolder { "Samples" };
    const juce::String sampleFileExtensions { "wav;aif;aiff;ogg;mp3;flac" };
    const juce::String librarySupportedText { "No libraries found" };
    const juce::String libraryUnsupportedText { "Requires newer Spoolwick" };
    // In the multi-pack menu a separator follows this pack's submenu.
    const juce::String builtInPackID { "Spoolwick Presets" };

    const juce::Identifier samplesType { "Samples" }, folderType { "Folder" }, sampleType { "Sample" };
    const juce::Identifier idProperty { "id" }, isFormatSupportedProperty { "isFormatSupported" };
    const juce::Identifier folderNameProperty { "folderName" }, nameProperty { "name" }, filenameProperty { "filename" };
    const juce::Identifier pathProperty { "path" }, packIDProperty { "packID" };

    constexpr float fontHeight = 10.0f;
    constexpr int arrowZone = 12;
    constexpr float arrowInset = 4.0f, arrowDepth = 8.0f, arrowMargin = 3.0f;
    constexpr float emptyAlpha = 0.5f;
    constexpr float restingArrowAlpha = 0.66f;

    /** Every load of the field goes through here. Menus and choosers answer late: a track that has
        begun recording since, or whose pass waits for its "Record Audio" step, would take the load
        into that step and lose it on undo, so it takes none. */
    void loadUnlessRecording (ReelhouseAudioProcessor& processor, int trackNumber, const SampleLocation& location)
    {
        if (! processor.isTrackRecording (trackNumber))
            processor.loadSample (trackNumber, location);
    }

    juce::String nodeName (const juce::ValueTree& node)
    {
        // A node without a "name" shows its "filename"; nodePath falls back the same way.
        return node.getProperty (nameProperty, node.getProperty (filenameProperty)).toString();
    }

    juce::String nodePath (const juce::ValueTree& node)
    {
        return node.getProperty (pathProperty, node.getProperty (filenameProperty)).toString();
    }

    /** The text after the last "/" or "\". */
    juce::String lastComponent (const juce::String& entryName)
    {
        // For example "Drums/Kick.wav" and "Drums\\Kick.wav" both give "Kick.wav".
        return entryName.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    }

    /** The file of a file location: the path alone when the base is empty, else the path below the
        base. None when that is not an absolute path. */
    juce::File fileOf (const SampleLocation& location)
    {
        // For example base "/samples" and path "kick.wav" give "/samples/kick.wav"; a relative
        // result gives a default File.
        const auto full = location.base.isEmpty() ? location.path : location.base + "/" + location.path;
        return juce::File::isAbsolutePath (full) ? juce::File (full) : juce::File();
    }

    /** A cassette's sample entries: the entry names below "Samples/" with their times and sizes.
        The location path keeps the entry's subfolders, which is where the loader looks for it. */
    struct CassetteEntry
    {
        juce::String path;
        juce::Time time;
        juce::int64 size = 0;
    };

    std::vector<CassetteEntry> readCassetteEntries (const juce::File& cassette)
    {
        std::vector<CassetteEntry> found;
        // A missing cassette gives no entries.
        if (! cassette.existsAsFile())
            return found;

        juce::ZipFile zip (cassette);
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            const auto name = entry->filename;
            if (! name.startsWith (cassetteSampleFolder))
                continue;

            // "Samples/Drums/Kick.wav" leaves "/Drums/Kick.wav", stored below as "Drums/Kick.wav".
            const auto rest = name.substring (cassetteSampleFolder.length());
            if (rest.isNotEmpty() && ! rest.startsWithChar ('/') && ! rest.startsWithChar ('\\'))
                continue;   // "SamplesOld/...": another folder, which the loader never reads

            found.push_back ({ rest.substring (1), entry->fileTime, entry->uncompressedSize });
        }
        return found;
    }

    /** The packID and path of the track's current pack sample, when the registry knows it. */
    struct CurrentPackSample
    {
        juce::String packID, path;
    };

    std::optional<CurrentPackSample> findCurrentPackSample (ReelhouseAudioProcessor& processor, int trackNumber)
    {
        const auto* track = processor.getTrack (trackNumber);
        auto* registry = processor.getCrateKitRegistry();
        // Only pack locations can be ticked in the library.
        if (track == nullptr || registry == nullptr || track->getSampleLocation().kind != SampleLocation::pack)
            return std::nullopt;

        const auto& location = track->getSampleLocation();
        const auto pack = registry->findCrateKit (location.base);
        if (pack == nullptr)
            return std::nullopt;

        const auto node = pack->findSampleNode (location.path);
        if (! node.isValid())
            return std::nullopt;

        // The node's own path is returned so it compares equal to nodePath of the menu's sample
        // nodes.
        return CurrentPackSample { location.base, nodePath (node) };
    }

    bool isCurrentSample (const juce::ValueTree& node, const std::optional<CurrentPackSample>& current)
    {
        return current.has_value() && node.hasType (sampleType) && node[packIDProperty].toString() == current->packID
               && nodePath (node) == current->path;
    }

    bool containsCurrentSample (const juce::ValueTree& node, const std::optional<CurrentPackSample>& current)
    {
        if (! current.has_value())
            return false;

        // Searching the whole subtree lets every submenu on the way down to the current sample get
        // a tick.
        for (const auto& child : node)
            if (isCurrentSample (child, current) || containsCurrentSample (child, current))
                return true;
        return false;
    }

    juce::PopupMenu createLibraryMenu (const juce::ValueTree& tree, ReelhouseAudioProcessor& processor, int trackNumber,
                                       const std::optional<CurrentPackSample>& current)
    {
        juce::PopupMenu menu;
        if (tree.getNumChildren() == 0)
        {
            // A missing property counts as supported, giving "No libraries found"; false gives
            // "Requires newer Spoolwick".
            const auto supported = (bool) tree.getProperty (isFormatSupportedProperty, true);
            menu.addItem (supported ? librarySupportedText : libraryUnsupportedText, false, false, nullptr);
            return menu;
        }

        const auto addSubMenu = [&] (const juce::String& name, const juce::ValueTree& node)
        {
            menu.addSubMenu (name, createLibraryMenu (node, processor, trackNumber, current), true, juce::Image(),
                             containsCurrentSample (node, current));
        };

        for (const auto& child : tree)
        {
            if (child.hasType (samplesType))
            {
                // With several packs each gets a submenu named by its id; with one pack its
                // folders are laid out at the top level.
                if (tree.getNumChildren() > 1)
                {
                    const auto packID = child[idProperty].toString();
                    addSubMenu (packID, child);
                    if (packID == builtInPackID)
                        menu.addSeparator();
                }
                else if (child.getNumChildren() == 0)
                {
                    // The only pack has nothing to offer (a newer format): say why rather than
                    // leaving the menu empty.
                    return createLibraryMenu (child, processor, trackNumber, current);
                }
                else
                {
                    for (const auto& folder : child)
                        addSubMenu (folder[folderNameProperty].toString(), folder);
                }
            }
            else if (child.hasType (folderType))
            {
                addSubMenu (child[folderNameProperty].toString(), child);
            }
            else if (child.hasType (sampleType))
            {
                // The current sample is ticked and has no action, so choosing it does not reload
                // it.
                if (isCurrentSample (child, current))
                {
                    menu.addItem (nodeName (child), true, true, nullptr);
                    continue;
                }

                const SampleLocation location (SampleLocation::pack, child[packIDProperty].toString(), nodePath (child),
                                               juce::Time::currentTimeMillis());
                // The processor is captured by reference and the location by value, so the item
                // can run after this function returns.
                menu.addItem (nodeName (child), [&processor, trackNumber, location] { loadUnlessRecording (processor, trackNumber, location); });
            }
        }
        return menu;
    }
}

//==================================================================================================
bool AudioFileNameDisplay::isSampleFile (const juce::String& path)
{
    // By the ending alone, letter case ignored: "Kick.WAV" is as much a sample as "kick.wav".
    for (const auto& extension : juce::StringArray::fromTokens (sampleFileExtensions, ";", {}))
        if (path.endsWithIgnoreCase ("." + extension))
            return true;
    return false;
}

// The track for this number must exist, since it is dereferenced here and held as a reference.
AudioFileNameDisplay::AudioFileNameDisplay (ReelhouseAudioProcessor& p, int number)
    : processor (p),
      trackNumber (number),
      track (*p.getTrack (number)),
      weakThis (this)
{
    // The progress bar stays hidden until a load starts.
    addChildComponent (progressBar);
    track.addListener (this);
}

AudioFileNameDisplay::~AudioFileNameDisplay()
{
    track.removeListener (this);
    // The chooser is destroyed while the rest of the display still exists.
    fileChooser.reset();
}

//==================================================================================================
void AudioFileNameDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Clicks do nothing while the track records.
    if (processor.isTrackRecording (trackNumber))
        return;

    // Command-click removes the sample straight away.
    if (e.mods.isCommandDown())
    {
        processor.removeSample (trackNumber);
        return;
    }

    // After a failed load, a click opens the missing-samples overlay instead of the menu.
    if (track.hasSampleLoadingFailed())
    {
        processor.showOverlay (EditorView::missingSamples);
        return;
    }

    if (showArrows)
    {
        const auto x = e.getMouseDownX();
        // Arrows take the outer arrowZone pixels: on a 100-pixel field x above 88 loads the next
        // sample, x below 12 the previous one.
        if (x > getWidth() - arrowZone)
        {
            rightArrowDown = true;
            repaint();
            loadNextSample();
            return;
        }

        if (x < arrowZone)
        {
            leftArrowDown = true;
            repaint();
            loadPreviousSample();
            return;
        }
    }

    auto menu = createMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    showPopupMenu (std::move (menu), *this);
}

void AudioFileNameDisplay::mouseUp (const juce::MouseEvent&)
{
    // Both pressed states clear together, since only one arrow can be down at a time.
    leftArrowDown = rightArrowDown = false;
    repaint();
}

juce::PopupMenu AudioFileNameDisplay::createMenu()
{
    const auto kind = track.getSampleLocation().kind;
    juce::PopupMenu menu;

    // Menu actions run later, so each one reaches the display through weakThis and does nothing if
    // it is gone.
    menu.addItem ("Browse...", [weak = weakThis]
    {
        if (auto* display = weak.getComponent())
            display->browseSample();
    });

    menu.addItem ("Remove Sample", kind != SampleLocation::none, false, [weak = weakThis]
    {
        // Recording is checked again when the item is chosen, not when the menu was built.
        if (auto* display = weak.getComponent(); display != nullptr && ! display->processor.isTrackRecording (display->trackNumber))
            display->processor.removeSample (display->trackNumber);
    });

    auto* registry = processor.getCrateKitRegistry();
    // Without a registry an empty tree is used, so the Library submenu shows a disabled "No
    // libraries found".
    const auto tree = registry != nullptr ? registry->getSampleTree() : juce::ValueTree (samplesType);
    menu.addSubMenu ("Library", createSampleMenu (tree, processor, trackNumber), true,
                     juce::Image(), kind == SampleLocation::pack);

    auto list = getSampleList();
    if (! list.entries.empty())
    {
        menu.addSeparator();
        menu.addSectionHeader (list.title);
        for (auto& entry : list.entries)
        {
            // As in the library, the current entry is ticked and has no action.
            if (entry.isCurrent)
                menu.addItem (entry.name, true, true, nullptr);
            else
                menu.addItem (entry.name, std::move (entry.load));
        }
    }

    return menu;
}

juce::PopupMenu AudioFileNameDisplay::createSampleMenu (juce::ValueTree tree, ReelhouseAudioProcessor& processor, int trackNumber)
{
    // The current pack sample is found once here and passed down through the recursive menu build.
    return createLibraryMenu (tree, processor, trackNumber, findCurrentPackSample (processor, trackNumber));
}

//==================================================================================================
juce::File AudioFileNameDisplay::getBrowseStartLocation() const
{
    const auto path = processor.getSamplePath (trackNumber);
    // The chooser starts beside the current sample when its path names an existing absolute file,
    // else in the last sample folder.
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        if (const juce::File current (path); current.existsAsFile())
            return current.getParentDirectory();

    return processor.getLastSampleFolder();
}

void AudioFileNameDisplay::browseSample()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Load Sample For Track " + juce::String (trackNumber), getBrowseStartLocation(),
                                                       juce::String (sampleFilePatterns) + ";*" + cassetteExtension, true, false);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [weak = weakThis] (const juce::FileChooser& chooser)
    {
        auto* display = weak.getComponent();
        if (display == nullptr)
            return;

        // A cancelled chooser gives a result that is not an existing file, which loadChosenFile
        // ignores.
        const auto file = chooser.getResult();
        display->loadChosenFile (file);
        // The chooser is released once answered; the next browse creates a new one.
        display->fileChooser.reset();
    });
}

void AudioFileNameDisplay::loadChosenFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    // A cassette is not loaded itself: a menu of its sample entries is shown instead.
    if (file.hasFileExtension (cassetteExtension))
    {
        auto cassetteMenu = createCassetteMenu (file);
        cassetteMenu.menu.setLookAndFeel (&getLookAndFeel());
        // The locations move into the callback so the chosen ID is resolved against the same list
        // the menu was built from.
        showPopupMenuAsync (std::move (cassetteMenu.menu), *this,
                            [weak = weakThis, locations = std::move (cassetteMenu.locations)] (int result)
        {
            if (auto* display = weak.getComponent())
                display->loadCassetteMenuResult (locations, result);
        });
        return;
    }

    // A plain file is loaded as a file location with an empty base and its modification time.
    loadUnlessRecording (processor, trackNumber, SampleLocation (SampleLocation::file, {}, file.getFullPathName(),
                                                                 file.getLastModificationTime().toMilliseconds()));
}

AudioFileNameDisplay::CassetteMenu AudioFileNameDisplay::createCassetteMenu (const juce::File& cassette)
{
    CassetteMenu result;
    result.menu.addSectionHeader (cassette.getFileName());

    for (const auto& entry : readCassetteEntries (cassette))
    {
        result.locations.emplace_back (SampleLocation::patch, cassette.getFullPathName(), entry.path, entry.time.toMilliseconds());
        // Item IDs are the 1-based position in locations, keeping 0 for a dismissed menu: ID 1
        // stands for locations[0].
        result.menu.addItem ((int) result.locations.size(), lastComponent (entry.path));
    }
    return result;
}

void AudioFileNameDisplay::loadCassetteMenuResult (const std::vector<SampleLocation>& locations, int result)
{
    // 0 (dismissed) and any ID past the list are ignored.
    if (result < 1 || result > (int) locations.size())
        return;

    loadUnlessRecording (processor, trackNumber, locations[(size_t) result - 1]);
}

//==================================================================================================
AudioFileNameDisplay::SampleListEntry AudioFileNameDisplay::makeEntry (const juce::String& name, const SampleLocation& location,
                                                                       bool isCurrent) const
{
    // The current entry has no load function; step relies on that to do nothing when it lands on
    // it.
    SampleListEntry entry { name, {}, isCurrent };
    if (! isCurrent)
        entry.load = [&p = processor, number = trackNumber, location] { loadUnlessRecording (p, number, location); };
    return entry;
}

AudioFileNameDisplay::SampleList AudioFileNameDisplay::getSampleList() const
{
    // The track's own location decides the list; with no sample loaded, the processor's last
    // loaded location does.
    const auto& current = track.getSampleLocation();

    switch (current.kind)
    {
        case SampleLocation::file:  return listFolder (fileOf (current).getParentDirectory());
        // A relative cassette path gives a default File, which lists nothing.
        case SampleLocation::patch: return listCassette (juce::File::isAbsolutePath (current.base) ? juce::File (current.base) : juce::File());
        case SampleLocation::pack:  return listPackFolder (current);
        default: break;
    }

    const auto& last = processor.getLastLoadedSampleLocation();
    switch (last.kind)
    {
        case SampleLocation::file:  return listFolder (processor.getLastSampleFolder());
        case SampleLocation::patch: return listCassette (juce::File::isAbsolutePath (last.base) ? juce::File (last.base) : juce::File());
        case SampleLocation::pack:  return listPackFolder (last);
        default: return {};
    }
}

AudioFileNameDisplay::SampleList AudioFileNameDisplay::listFolder (const juce::File& folder) const
{
    SampleList list { folder.getFileName(), {} };
    // The title is kept even when the folder can't be listed.
    if (! folder.isDirectory())
        return list;

    juce::Array<juce::File> files;
    // Only this folder's files are listed, not its subfolders, symbolic links followed and
    // filtered by extension.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::yes))
        if (isSampleFile (file.getFileName()))
            files.add (file);

    // Natural order puts "Kick2.wav" before "Kick10.wav".
    juce::File::NaturalFileComparator naturalOrder (false);
    files.sort (naturalOrder);

    // The current file is recognised by file name alone.
    const auto currentName = fileOf (track.getSampleLocation()).getFileName();
    for (const auto& file : files)
        list.entries.push_back (makeEntry (file.getFileName(),
                                           SampleLocation (SampleLocation::file, {}, file.getFullPathName(),
                                                           file.getLastModificationTime().toMilliseconds()),
                                           file.getFileName() == currentName));
    return list;
}

AudioFileNameDisplay::SampleList AudioFileNameDisplay::listCassette (const juce::File& cassette) const
{
    SampleList list { cassette.getFileName(), {} };
    const auto& current = track.getSampleLocation();

    for (const auto& entry : readCassetteEntries (cassette))
    {
        // Entries of size zero, such as directory entries, are left out.
        if (entry.size <= 0)
            continue;

        // Only the entry path is compared with the current location, not the cassette it comes
        // from.
        const auto isCurrent = current.kind == SampleLocation::patch && entry.path == current.path;
        list.entries.push_back (makeEntry (lastComponent (entry.path),
                                           SampleLocation (SampleLocation::patch, cassette.getFullPathName(), entry.path,
                                                           entry.time.toMilliseconds()),
                                           isCurrent));
    }
    return list;
}

AudioFileNameDisplay::SampleList AudioFileNameDisplay::listPackFolder (const SampleLocation& location) const
{
    auto* registry = processor.getCrateKitRegistry();
    const auto pack = registry != nullptr ? registry->findCrateKit (location.base) : nullptr;
    const auto node = pack != nullptr ? pack->findSampleNode (location.path) : juce::ValueTree();
    // An unknown pack or sample gives an empty list.
    if (! node.isValid())
        return {};

    const auto folder = node.getParent();
    juce::String title;
    // Walking up while the parent is a folder builds the title: pack "P" with folders A then B
    // gives "P/A/B".
    for (auto visited = folder; visited.hasType (folderType); visited = visited.getParent())
        title = "/" + visited[folderNameProperty].toString() + title;

    SampleList list { location.base + title, {} };
    for (const auto& child : folder)
    {
        if (! child.hasType (sampleType))
            continue;

        // Only the folder's direct samples are listed, the current one found by node equality.
        list.entries.push_back (makeEntry (nodeName (child),
                                           SampleLocation (SampleLocation::pack, location.base, nodePath (child),
                                                           juce::Time::currentTimeMillis()),
                                           child == node));
    }
    return list;
}

void AudioFileNameDisplay::loadNextSample()     { step (1); }
void AudioFileNameDisplay::loadPreviousSample() { step (-1); }

void AudioFileNameDisplay::step (int direction)
{
    const auto list = getSampleList();
    const auto n = (int) list.entries.size();
    if (n == 0)
        return;

    const auto current = std::find_if (list.entries.begin(), list.entries.end(), [] (const auto& e) { return e.isCurrent; });
    // With no current entry, stepping starts from index 0, so next goes to the second entry and
    // previous to the last.
    const auto i = current != list.entries.end() ? (int) std::distance (list.entries.begin(), current) : 0;
    // Adding n keeps the index non-negative before wrapping: with n 5, index 4 plus 1 gives 0 and
    // index 0 minus 1 gives 4.
    const auto& target = list.entries[(size_t) ((i + direction + n) % n)];

    // Landing on the current entry, as with a single-entry list, loads nothing.
    if (target.load)
        target.load();
}

//==================================================================================================
void AudioFileNameDisplay::paint (juce::Graphics& g)
{
    g.setFont (juce::Font ("Arial", fontHeight, juce::Font::bold));

    auto area = getLocalBounds();
    if (showArrows)
        area = { area.getX() + arrowZone, area.getY(), juce::jmax (0, area.getWidth() - 2 * arrowZone), area.getHeight() };

    const auto& name = track.getDisplayName();
    if (name.isNotEmpty())
    {
        g.setColour (textColour);
        // A name that failed to load is drawn as the missing text.
        g.drawText (track.hasSampleLoadingFailed() ? missingText : name, area, juce::Justification::centred, true);
    }
    else
    {
        g.setColour (textColour.withAlpha (emptyAlpha));
        // With no name the dimmed placeholder is shown, fitted onto one line.
        g.drawFittedText (emptyText, area, juce::Justification::centred, 1);
    }

    if (! showArrows)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight(), mid = h / 2.0f;
    juce::Path left, right;
    // Each triangle's tip sits arrowInset from its edge at mid-height, its base arrowDepth in,
    // from arrowMargin to the height minus arrowMargin.
    left.addTriangle (arrowInset, mid, arrowDepth, arrowMargin, arrowDepth, h - arrowMargin);
    right.addTriangle (w - arrowDepth, arrowMargin, w - arrowInset, mid, w - arrowDepth, h - arrowMargin);

    // A pressed arrow is drawn fully opaque until mouseUp.
    g.setColour (textColour.withAlpha (leftArrowDown ? 1.0f : restingArrowAlpha));
    g.fillPath (left);
    g.setColour (textColour.withAlpha (rightArrowDown ? 1.0f : restingArrowAlpha));
    g.fillPath (right);
}

void AudioFileNameDisplay::resized()
{
    progressBar.setBounds (getLocalBounds());
}

//==================================================================================================
void AudioFileNameDisplay::markForRepaint()
{
    // The repaint is posted to the message thread, so this may be called from any thread, and it
    // is dropped if the display is gone by then.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* display = weak.getComponent())
            display->repaint();
    });
}

void AudioFileNameDisplay::setProgressBarVisible (bool shouldBeVisible)
{
    // Visibility changes go the same way as markForRepaint, with the same guard.
    juce::MessageManager::callAsync ([weak = weakThis, shouldBeVisible]
    {
        if (auto* display = weak.getComponent())
            display->progressBar.setVisible (shouldBeVisible);
    });
}

void AudioFileNameDisplay::sampleLoadingStarted (TapeTrack&, const juce::String&)
{
    // The bar shows while a load runs and is hidden again by clipLoaded or sampleLoadingFailed.
    setProgressBarVisible (true);
    markForRepaint();
}

void AudioFileNameDisplay::clipLoaded (TapeTrack&, bool, bool)
{
    setProgressBarVisible (false);
    markForRepaint();
}

void AudioFileNameDisplay::sampleLoadingFailed (TapeTrack&, const juce::String&)
{
    setProgressBarVisible (false);
    markForRepaint();
}

void AudioFileNameDisplay::displayNameChanged (TapeTrack&)
{
    // Only a repaint is needed; paint reads the name from the track.
    markForRepaint();
}
