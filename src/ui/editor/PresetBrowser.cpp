/*
 * Shows the loaded patch's name and, on a click, a menu of its siblings. getPresetList picks a
 * pack listing or a cassette listing from the processor's patch location type, createPresetMenu
 * turns the entries into items, and mouseDown shows the menu. A listener on the parameter state's
 * tree repaints the name when the name or location properties change, moving to the message thread
 * when needed. Cassettes load through the services, and an unreadable file is reported in a
 * message box.
 */
#include "PresetBrowser.h"
#include "PatchMenu.h"
#include "base/SharedConstants.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    const juce::String invalidCassetteTitle { "Invalid Cassette file" };
    const juce::String cassettePattern { "*.cassette" };
    const juce::String fontName { "Arial" };
    constexpr float nameFontHeight = 12.0f;
    const juce::Colour nameColour { juce::Colours::white.withAlpha (0.8f) };
    constexpr float disabledOpacity = 0.5f;

    constexpr int noLocation = 0, cassetteLocation = 1, packLocation = 2;

    const juce::Identifier nameProperty { "Name" };
    const juce::Identifier locationBaseProperty { "PatchLocationBase" };
    const juce::Identifier locationPathProperty { "PatchLocationPath" };
}

PresetBrowser::PresetBrowser (ReelhouseAudioProcessor* processorToUse, juce::AudioProcessorValueTreeState* parameterStateToUse,
                              EditorServices& servicesToUse)
    : processor (processorToUse),
      parameterState (parameterStateToUse),
      services (servicesToUse)
{
    // The parameter state may be null; in that case the field does not repaint on state changes.
    if (parameterState != nullptr)
        parameterState->state.addListener (this);
}

PresetBrowser::~PresetBrowser()
{
    if (parameterState != nullptr)
        parameterState->state.removeListener (this);
}

//==================================================================================================
std::vector<PresetBrowser::Entry> PresetBrowser::getPresetList()
{
    if (processor == nullptr)
        return {};

    const auto type = processor->getPatchLocationType();
    const auto base = processor->getPatchLocationBase();

    // Any type other than packLocation, including noLocation, goes to getCassetteList, which
    // returns an empty list unless the type is cassetteLocation.
    return type == packLocation ? getPackPatchList (base) : getCassetteList (type, base);
}

std::vector<PresetBrowser::Entry> PresetBrowser::getPackPatchList (const juce::String& packID)
{
    auto* registry = processor->getCrateKitRegistry();
    const auto pack = registry != nullptr ? registry->findCrateKit (packID) : nullptr;
    if (pack == nullptr)
        return {};

    const auto path = processor->getPatchLocationPath();
    // The loaded patch is found by its stored path, or by program 0's name when no path is stored.
    const auto node = pack->findPatchNode (path.isNotEmpty() ? path : processor->getProgramName (0));
    if (! node.isValid())
        return {};

    // The siblings are the children of the patch's parent folder. The header joins the pack ID and
    // the folder name, for example "packA/Drums".
    const auto folder = node.getParent();
    const auto header = packID + "/" + folder[IDs::folderName].toString();
    std::vector<Entry> entries;

    for (const auto& child : folder)
    {
        if (! child.hasType (IDs::Patch))
            continue;

        const auto name = child[IDs::name].toString();
        // The path falls back to the name, as it does in the patch menu.
        const auto patchPath = child.getProperty (IDs::path, name).toString();
        // current is true only for the very node found above, since ValueTree equality compares
        // the shared object.
        entries.push_back ({ name, [p = processor, name, packID, patchPath] { loadPackPatch (*p, name, packID, patchPath); },
                             header, child == node });
    }

    return entries;
}

std::vector<PresetBrowser::Entry> PresetBrowser::getCassetteList (int locationType, const juce::String& base)
{
    // A cassette location stores the cassette's full path in base; a relative or empty base gives
    // no list.
    if (locationType != cassetteLocation || ! juce::File::isAbsolutePath (base))
        return {};

    const auto folder = juce::File (base).getParentDirectory();
    if (! folder.isDirectory())
        return {};

    // Only the folder itself is searched, not its subfolders, and symbolic links are followed.
    auto files = folder.findChildFiles (juce::File::findFiles, false, cassettePattern, juce::File::FollowSymlinks::yes);
    // Sorting by the whole path without regard to case places "a.cassette" before "B.cassette".
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });

    // The current cassette is matched by its name without the extension, not by its full path.
    const auto currentName = processor->getProgramName (0);
    const auto header = "/" + folder.getFileName();
    std::vector<Entry> entries;

    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();
        // The action holds a SafePointer, so an item chosen after the field has been deleted does
        // nothing.
        entries.push_back ({ name, [weak = juce::Component::SafePointer<PresetBrowser> (this), file]
                             {
                                 if (auto* browser = weak.getComponent())
                                     browser->openCassetteFile (file);
                             },
                             header, name == currentName });
    }

    return entries;
}

std::optional<juce::PopupMenu> PresetBrowser::createPresetMenu()
{
    const auto entries = getPresetList();
    if (entries.empty())
        return std::nullopt;

    juce::PopupMenu menu;
    // The menu borrows the parent's look-and-feel when the field has a parent.
    if (auto* parent = getParentComponent())
        menu.setLookAndFeel (&parent->getLookAndFeel());

    // All entries of one list share a single header, so the first entry's header stands for all of
    // them.
    menu.addSectionHeader (entries.front().header);

    for (const auto& entry : entries)
    {
        juce::PopupMenu::Item item (entry.name);
        item.setTicked (entry.current);
        item.setAction (entry.load);
        menu.addItem (std::move (item));
    }

    return menu;
}

//==================================================================================================
juce::String PresetBrowser::getInvalidCassetteMessage (const juce::File& file)
{
    return "'" + file.getFileName() + "' appears to be invalid and can not be opened.";
}

void PresetBrowser::openCassetteFile (const juce::File& file)
{
    // Only an invalid result shows a box here; success and other statuses show nothing from this
    // method.
    const auto result = services.loadCassette (file);

    // A refusal for a newer format is reported by the menu bar, which hears of it from the processor.
    if (result.status == StateFormatResult::invalid)
        showMessageBox (invalidCassetteTitle, getInvalidCassetteMessage (file), *this);
}

//==================================================================================================
void PresetBrowser::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Only the patch name and the two location properties affect what the field shows; changes to
    // any other property are ignored.
    if (property != nameProperty && property != locationBaseProperty && property != locationPathProperty)
        return;

    // A host restores its state on a thread of its own; components are only touched on the
    // message thread.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        repaint();
        return;
    }

    // weakThis is copied into the callback, so a field deleted before the callback runs is not
    // touched.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* browser = weak.getComponent())
            browser->repaint();
    });
}

void PresetBrowser::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    g.setColour (nameColour);
    // Setting the opacity after the colour draws the text at half opacity while the field is
    // disabled.
    if (! isEnabled())
        g.setOpacity (disabledOpacity);

    g.setFont (juce::Font (fontName, nameFontHeight, juce::Font::plain));
    // A name that does not fit is shortened with an ellipsis.
    g.drawText (processor->getProgramName (0), getLocalBounds(), juce::Justification::centred, true);
}

void PresetBrowser::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // An empty list shows no menu, so a click on a field with no siblings does nothing.
    if (auto menu = createPresetMenu())
        showPopupMenu (std::move (*menu), *this);
}
