/*
 * Shows one row per track with the name and expected location of its sample, and offers Find and
 * Remove for each track whose load failed. refreshRows turns each track's state into label texts
 * through describeRow, and it reruns whenever a track reports a load event. A Find click goes
 * through the replaceable chooseFile to an asynchronous dialog, whose answer reaches fileChosen.
 * fileChosen relinks at once for an audio file or a cassette. For a pack it stores pendingPackID
 * and rescans, and crateKitsChanged finishes the relink once the registry lists that pack.
 */
#include "MissingSamplesComponent.h"
#include "LibraryWindowLayout.h"
#include "base/Preferences.h"
#include "core/EditorView.h"
#include "library/PackArchive.h"
#include "platform/PlatformPaths.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    constexpr int numTracks = 4;
    const juce::Point<int> panelPosition { 22, 57 };
    constexpr int findX = 758, removeX = 835, buttonTop = 144;
    constexpr int trackX = 78, trackWidth = 40, nameX = 114, nameWidth = 210, locationX = 327, locationWidth = 420;
    constexpr int rowTop = 136, rowPitch = 40, rowHeight = 40;
    const juce::Point<int> closePosition { 758, 312 };
    constexpr float trackFontHeight = 20.0f;
    constexpr float dimmedAlpha = 0.5f;

    const juce::String samplesPrefix { "Samples/" };
    const juce::String chooserPatterns { "*.wav;*.aif;*.aiff;*.mp3;*.flac;*.ogg;*.cassette;*.cratekit" };

    // The most entries of a chosen cassette that are compared; a cassette holds a patch and its
    // samples, far fewer than this.
    constexpr int maxCassetteEntries = 4096;

    // The component is half the image's pixel size and the image is scaled to fill it; it takes no
    // clicks, so the buttons and the face beneath get them.
    void placeImage (juce::ImageComponent& component, const juce::String& name)
    {
        const auto image = GUIAssets::getImage (name);
        component.setImage (image, juce::RectanglePlacement::fillDestination);
        component.setSize (image.getWidth() / 2, image.getHeight() / 2);
        component.setInterceptsMouseClicks (false, false);
    }

    // Buttons are named "Find t" or "Remove t" with a one-digit track, so the last character is
    // the track: "Remove 3" gives 3.
    int trackOfButton (const juce::String& name)
    {
        return name.getLastCharacters (1).getIntValue();
    }
}

MissingSamplesComponent::RowTexts MissingSamplesComponent::describeRow (const SampleLocation& location, bool loadFailed,
                                                                       const juce::String& failureReason)
{
    // A row counts as missing only when the load failed and there was a location to load from; the
    // reason is kept only for missing rows.
    RowTexts texts;
    texts.missing = loadFailed && location.kind != SampleLocation::none;
    texts.reason = texts.missing ? failureReason.trim() : juce::String();

    // The last separator of either kind splits name from folder: "Drums/kick.wav" gives cut 5,
    // name "kick.wav" and, for a relative file path, location "Drums". With no separator, cut is
    // -1, the whole path is the name and jmax keeps the location empty.
    const auto cut = juce::jmax (location.path.lastIndexOfChar ('/'), location.path.lastIndexOfChar ('\\'));
    texts.name = location.path.substring (cut + 1);

    switch (location.kind)
    {
        case SampleLocation::none:  break;
        case SampleLocation::file:  texts.location = juce::File::isAbsolutePath (location.path) ? juce::File (location.path).getParentDirectory().getFullPathName()
                                                                                                 : location.path.substring (0, juce::jmax (0, cut));
                                    break;
        // For a sample inside a patch or a pack, the location shown is the base (the cassette path
        // or pack ID) rather than the sample's path.
        case SampleLocation::patch:
        case SampleLocation::pack:  texts.location = location.base; break;
        default:                    texts.location = "!!!"; break;
    }
    return texts;
}

MissingSamplesComponent::MissingSamplesComponent (ReelhouseAudioProcessor& p)
    : processor (p),
      trackLabels ((size_t) numTracks),
      nameLabels ((size_t) numTracks),
      locationLabels ((size_t) numTracks),
      lastFolder (PlatformPaths::getUserHomeFolder())
{
    // Both images are placed before setSize at the end of the constructor, which takes the page's
    // size from the background.
    placeImage (background, "LumaframeBG.png");
    placeImage (panel, "MissingSamples_BG.png");
    addAndMakeVisible (background);
    addAndMakeVisible (panel);

    // Every button is momentary and reports to buttonReleased, which tells them apart by name.
    const auto makeButton = [this] (const juce::String& image, const juce::String& name)
    {
        auto button = std::make_unique<THButton> (Filmstrip { GUIAssets::getImage (image), 2 }, nullptr, nullptr);
        button->setName (name);
        button->isMomentary = true;
        button->addListener (this);
        return button;
    };

    // Track numbers run from 1; the label vectors were sized to numTracks in the initialiser list,
    // so index t - 1 is valid.
    for (int t = 1; t <= numTracks; ++t)
    {
        const auto i = (size_t) t - 1;
        findButtons.push_back (makeButton ("Find_2frames.png", "Find " + juce::String (t)));
        removeButtons.push_back (makeButton ("Remove_2frames.png", "Remove " + juce::String (t)));
        // Find and Remove start hidden; refreshRows shows them only for missing rows.
        addChildComponent (*findButtons.back());
        addChildComponent (*removeButtons.back());

        trackLabels[i].setText (juce::String (t), juce::dontSendNotification);
        trackLabels[i].setFont (juce::Font ("Arial", trackFontHeight, juce::Font::bold));
        nameLabels[i].setFont (nameLabels[i].getFont().boldened());
        for (auto* label : { &trackLabels[i], &nameLabels[i], &locationLabels[i] })
        {
            label->setJustificationType (juce::Justification::centredLeft);
            label->setColour (juce::Label::textColourId, juce::Colours::black);
            addAndMakeVisible (*label);
        }

        // Each track's load events trigger a refresh; the destructor removes the same listeners.
        if (auto* track = processor.getTrack (t))
            track->addListener (this);
    }

    // The UI listener delivers crateKitsChanged, which completes a pending pack relink.
    processor.addUIListener (this);
    closeButton = makeButton ("Close_2frames.png", "Close");
    addAndMakeVisible (*closeButton);

    // Tests may replace chooseFile; buttonReleased always calls through it.
    chooseFile = [this] (const juce::String& buttonName, const juce::File& startFolder) { openChooser (buttonName, startFolder); };

    refreshRows();
    setLookAndFeel (&displayLookAndFeel);
    setSize (background.getWidth(), background.getHeight());
}

MissingSamplesComponent::~MissingSamplesComponent()
{
    processor.removeUIListener (this);
    for (int t = 1; t <= numTracks; ++t)
        if (auto* track = processor.getTrack (t))
            track->removeListener (this);
    // The look is reset before the displayLookAndFeel member is destroyed, so no child still
    // points at it.
    setLookAndFeel (nullptr);
}

void MissingSamplesComponent::refreshRows()
{
    for (int t = 1; t <= numTracks; ++t)
    {
        const auto i = (size_t) t - 1;
        auto* track = processor.getTrack (t);
        // A null track yields a default RowTexts: empty texts, not missing, dimmed, buttons
        // hidden.
        const auto texts = track != nullptr ? describeRow (track->getSampleLocation(), track->hasSampleLoadingFailed(),
                                                          track->getLoadFailureReason())
                                            : RowTexts();

        nameLabels[i].setText (texts.name, juce::dontSendNotification);
        // When a reason exists, the label shows it and the location moves to the tooltip;
        // otherwise the location shows and the tooltip is cleared.
        locationLabels[i].setText (texts.reason.isNotEmpty() ? texts.reason : texts.location, juce::dontSendNotification);
        locationLabels[i].setTooltip (texts.reason.isNotEmpty() ? texts.location : juce::String());
        findButtons[i]->setVisible (texts.missing);
        removeButtons[i]->setVisible (texts.missing);
        for (auto* label : { &trackLabels[i], &nameLabels[i], &locationLabels[i] })
            label->setAlpha (texts.missing ? 1.0f : dimmedAlpha);
    }
}

void MissingSamplesComponent::repaintAsync()
{
    // The weak reference lets a page destroyed before the queued call runs be skipped.
    juce::MessageManager::callAsync ([page = juce::WeakReference<MissingSamplesComponent> (this)]
    {
        if (page != nullptr)
            page->repaint();
    });
}

bool MissingSamplesComponent::hitTest (int, int y)
{
    // Points below the clickable height fall through to the instrument face.
    return y < LibraryWindowLayout::clickableHeight;
}

void MissingSamplesComponent::resized()
{
    background.setTopLeftPosition (0, 0);
    panel.setTopLeftPosition (panelPosition);
    // Rows are 40 pixels apart from y 136 (136, 176, 216, 256); the buttons sit 8 pixels below
    // each row's top.
    for (int i = 0; i < numTracks; ++i)
    {
        findButtons[(size_t) i]->setTopLeftPosition (findX, buttonTop + rowPitch * i);
        removeButtons[(size_t) i]->setTopLeftPosition (removeX, buttonTop + rowPitch * i);
        trackLabels[(size_t) i].setBounds (trackX, rowTop + rowPitch * i, trackWidth, rowHeight);
        nameLabels[(size_t) i].setBounds (nameX, rowTop + rowPitch * i, nameWidth, rowHeight);
        locationLabels[(size_t) i].setBounds (locationX, rowTop + rowPitch * i, locationWidth, rowHeight);
    }
    closeButton->setTopLeftPosition (closePosition);
}

void MissingSamplesComponent::buttonReleased (THButton* button)
{
    const auto name = button->getName();
    // Close is matched without case; Find and Remove by prefix.
    if (name.equalsIgnoreCase ("Close"))
        processor.closeOverlay (EditorView::missingSamples);
    else if (name.startsWith ("Find"))
        chooseFile (name, getFindStartFolder (trackOfButton (name)));
    else if (name.startsWith ("Remove"))
    {
        // The rows are rebuilt right away so the removed track's buttons disappear without waiting
        // for a track event.
        processor.removeSample (trackOfButton (name));
        refreshRows();
    }
}

juce::File MissingSamplesComponent::getFindStartFolder (int trackNumber) const
{
    juce::File expected;
    if (auto* track = processor.getTrack (trackNumber))
    {
        const auto location = track->getSampleLocation();
        // Only absolute paths give a folder: a file sample's own folder, or the folder holding the
        // cassette named by a patch's base. Pack locations and relative paths fall back to
        // lastFolder.
        if (location.kind == SampleLocation::file && juce::File::isAbsolutePath (location.path))
            expected = juce::File (location.path).getParentDirectory();
        else if (location.kind == SampleLocation::patch && juce::File::isAbsolutePath (location.base))
            expected = juce::File (location.base).getParentDirectory();
    }

    // A folder that no longer exists also falls back to lastFolder.
    return expected.isDirectory() ? expected : lastFolder;
}

void MissingSamplesComponent::openChooser (const juce::String& buttonName, const juce::File& startFolder)
{
    // No parent: the framework's own dialog (used when the desktop offers none) then opens as a
    // window of its own in the default look, instead of inside this page, whose look draws dark
    // text and whose lower part lets clicks through to the face.
    fileChooser = std::make_unique<juce::FileChooser> ("Find missing sample", startFolder, chooserPatterns, true, true);
    // The chooser is held in a member so it outlives this call while the dialog is open; opening
    // another replaces it.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [page = juce::WeakReference<MissingSamplesComponent> (this), buttonName] (const juce::FileChooser& fc)
                              {
                                  if (page != nullptr)
                                      page->fileChosen (buttonName, fc.getResult());
                              });
}

void MissingSamplesComponent::fileChosen (const juce::String& buttonName, const juce::File& file)
{
    // A cancelled dialog gives a file that does not exist, so nothing changes and lastFolder
    // stays.
    if (! file.existsAsFile())
        return;

    // The extension decides the route: cassettes and packs may fix several tracks, and any other
    // file relinks only the clicked row's track.
    if (file.hasFileExtension (".cassette"))
        relinkFromCassette (file);
    else if (file.hasFileExtension (".cratekit"))
        relinkFromPack (file);
    else
        relinkFile (trackOfButton (buttonName), file);

    // The next Find with no usable expected folder starts here.
    lastFolder = file.getParentDirectory();
}

std::vector<int> MissingSamplesComponent::getFailedTracks (int kind) const
{
    std::vector<int> found;
    for (int t = 1; t <= numTracks; ++t)
        if (auto* track = processor.getTrack (t); track != nullptr && track->hasSampleLoadingFailed() && track->getSampleLocation().kind == kind)
            found.push_back (t);
    return found;
}

void MissingSamplesComponent::relinkFromCassette (const juce::File& cassette)
{
    const auto archive = PackArchive::open (cassette);
    if (archive == nullptr)
        return;

    // An entry matches as a cassette load finds it: "Samples/" and the location's path.
    std::vector<std::pair<int, SampleLocation>> relinks;
    // Only patch-kind tracks can be served by a cassette; each takes the first matching entry.
    for (auto t : getFailedTracks (SampleLocation::patch))
    {
        auto location = processor.getTrack (t)->getSampleLocation();
        // At most maxCassetteEntries entries are compared, whichever is smaller.
        for (int i = 0; i < juce::jmin (archive->getNumEntries(), maxCassetteEntries); ++i)
        {
            // A track expecting "kick.wav" matches the entry "Samples/kick.wav".
            if (archive->getEntryName (i) == samplesPrefix + location.path)
            {
                // The path stays as it was; only the base moves to the chosen cassette.
                location.base = cassette.getFullPathName();
                relinks.emplace_back (t, location);
                break;
            }
        }
    }
    processor.relinkSamples (relinks);
}

void MissingSamplesComponent::relinkFromPack (const juce::File& pack)
{
    auto preferences = Preferences::getInstance();
    auto path = preferences->getSearchPath();
    // The search path is written back only when the folder was new, so an already listed folder
    // leaves the preferences untouched.
    if (path.addIfNotAlreadyThere (pack.getParentDirectory()))
        preferences->setSearchPath (path);

    // The pack's ID is its file name without the extension: "Strings.cratekit" gives "Strings".
    pendingPackID = pack.getFileNameWithoutExtension();
    processor.rescanCrateKits();
}

void MissingSamplesComponent::relinkFile (int trackNumber, const juce::File& file)
{
    auto* track = processor.getTrack (trackNumber);
    if (track == nullptr)
        return;

    // Other fields of the old location are kept; the track becomes a plain file with no base and
    // the full absolute path.
    auto location = track->getSampleLocation();
    location.kind = SampleLocation::file;
    location.base = {};
    location.path = file.getFullPathName();
    processor.relinkSamples ({ { trackNumber, location } });
}

void MissingSamplesComponent::sampleLoadingStarted (TapeTrack&, const juce::String&)
{
    refreshRows();
    repaintAsync();
}

void MissingSamplesComponent::clipLoaded (TapeTrack&, bool, bool)
{
    refreshRows();
    repaintAsync();
}

void MissingSamplesComponent::sampleLoadingFailed (TapeTrack&, const juce::String&)
{
    refreshRows();
    repaintAsync();
}

void MissingSamplesComponent::crateKitsChanged()
{
    auto* registry = processor.getCrateKitRegistry();
    // The pending ID stays set when the registry does not yet list the pack, so a later change can
    // still complete the relink.
    if (! pendingPackID.has_value() || registry == nullptr || registry->findCrateKit (*pendingPackID) == nullptr)
        return;

    std::vector<std::pair<int, SampleLocation>> relinks;
    for (auto t : getFailedTracks (SampleLocation::pack))
        if (const auto& location = processor.getTrack (t)->getSampleLocation(); location.base == *pendingPackID)
            relinks.emplace_back (t, location);

    // Cleared before relinking, so further registry changes do not repeat it.
    pendingPackID.reset();
    processor.relinkSamples (relinks);
}
