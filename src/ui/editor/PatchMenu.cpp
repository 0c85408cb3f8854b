/*
 * Builds the Library popup from the pack registry's merged patch tree and loads a chosen pack
 * patch. createPatchMenu walks a node's children: a pack either goes to addPackInPlace or becomes
 * a submenu, folders recurse through addSubMenu, and each patch becomes an item from addPatchItem.
 * isCurrentPatchNode reads the processor's patch location and decides every tick. Each item's
 * action captures only strings, so loadPackPatch looks the pack up again when the item is clicked.
 */
#include "PatchMenu.h"
#include "base/SharedConstants.h"
#include "core/ReelhouseAudioProcessor.h"

namespace
{
    const juce::String noLibrariesText { "No libraries found" };
    const juce::String newerFormatText { "Requires newer Spoolwick" };
    constexpr int packLocation = 2;

    juce::String patchName (const juce::ValueTree& patch)
    {
        // The name falls back to the filename property when the patch has no name.
        return patch.getProperty (IDs::name, patch[IDs::filename]).toString();
    }

    juce::String patchPath (const juce::ValueTree& patch)
    {
        // The path falls back to the name, so a patch without a path is matched and loaded by its
        // name, both in isCurrentPatchNode and in loadPackPatch.
        return patch.getProperty (IDs::path, patchName (patch)).toString();
    }

    bool isFormatSupported (const juce::ValueTree& node)
    {
        // A node without the property counts as supported.
        return node.getProperty (IDs::isFormatSupported, true);
    }

    void addDisabledItem (juce::PopupMenu& menu, const juce::String& text)
    {
        menu.addItem (juce::PopupMenu::Item (text).setEnabled (false));
    }

    void addSubMenu (juce::PopupMenu& menu, const juce::String& label, const juce::ValueTree& node,
                     ReelhouseAudioProcessor& processor, bool foldersAsSubmenus)
    {
        menu.addSubMenu (label, createPatchMenu (node, processor, foldersAsSubmenus), true, juce::Image(),
                         isCurrentPatchNode (node, processor));
    }

    void addPatchItem (juce::PopupMenu& menu, const juce::ValueTree& patch, ReelhouseAudioProcessor& processor)
    {
        juce::PopupMenu::Item item (patchName (patch));

        // The loaded patch gets a tick and no action, so choosing it again reloads nothing. Every
        // other item captures the processor pointer and copies of its name, pack ID and path, not
        // the tree node.
        if (isCurrentPatchNode (patch, processor))
            item.setTicked (true);
        else
            item.setAction ([p = &processor, name = patchName (patch), packID = patch[IDs::packID].toString(), path = patchPath (patch)]
                            { loadPackPatch (*p, name, packID, path); });

        menu.addItem (std::move (item));
    }

    /** A pack shown in place: its folders become submenus and its patches items, whatever the
        caller asked for folders further down. A pack that holds nothing says why when it is of a
        newer format, and adds no separator. */
    void addPackInPlace (juce::PopupMenu& menu, const juce::ValueTree& pack, ReelhouseAudioProcessor& processor,
                         bool foldersAsSubmenus)
    {
        if (pack.getNumChildren() == 0)
        {
            if (! isFormatSupported (pack))
                addDisabledItem (menu, newerFormatText);
            return;
        }

        for (const auto& child : pack)
        {
            if (child.hasType (IDs::Patch))
                addPatchItem (menu, child, processor);
            else if (child.hasType (IDs::Folder))
                addSubMenu (menu, child[IDs::folderName].toString(), child, processor, foldersAsSubmenus);
        }

        menu.addSeparator();
    }
}

juce::PopupMenu createPatchMenu (const juce::ValueTree& node, ReelhouseAudioProcessor& processor, bool foldersAsSubmenus)
{
    juce::PopupMenu menu;
    const auto numChildren = node.getNumChildren();

    if (numChildren == 0)
    {
        // Example: an empty node whose isFormatSupported property is false shows only the disabled
        // newer-format text.
        addDisabledItem (menu, isFormatSupported (node) ? noLibrariesText : newerFormatText);
        return menu;
    }

    // A folder reached here while foldersAsSubmenus is false matches no branch and is left out of
    // this menu, as is any child of another type.
    for (const auto& child : node)
    {
        if (child.hasType (IDs::Patches))
        {
            // A lone pack, or the built-in pack among several, is flattened into this menu. Any
            // other pack becomes a submenu titled by its ID.
            if (numChildren == 1 || child[IDs::id].toString() == SharedConstants::builtInPackName)
                addPackInPlace (menu, child, processor, foldersAsSubmenus);
            else
                addSubMenu (menu, child[IDs::id].toString(), child, processor, foldersAsSubmenus);
        }
        else if (child.hasType (IDs::Folder) && foldersAsSubmenus)
        {
            addSubMenu (menu, child[IDs::folderName].toString(), child, processor, foldersAsSubmenus);
        }
        else if (child.hasType (IDs::Patch))
        {
            addPatchItem (menu, child, processor);
        }
    }

    return menu;
}

bool isCurrentPatchNode (const juce::ValueTree& node, ReelhouseAudioProcessor& processor)
{
    // Only a session loaded from a pack can tick anything; for any other location type the whole
    // menu stays unticked.
    if (processor.getPatchLocationType() != packLocation)
        return false;

    if (node.hasType (IDs::Patch))
    {
        // A patch matches only within the pack the session came from, so a patch with the same
        // path in another pack is not ticked.
        if (node[IDs::packID].toString() != processor.getPatchLocationBase())
            return false;

        const auto locationPath = processor.getPatchLocationPath();
        // When a location path is stored, the patch path is compared with it; when none is stored,
        // the patch name is compared with program 0's name.
        return locationPath.isNotEmpty() ? patchPath (node) == locationPath
                                         : patchName (node) == processor.getProgramName (0);
    }

    // Any other node is current when some descendant is. The search goes depth first and stops at
    // the first match, which is what ticks every submenu on the way down.
    for (const auto& child : node)
        if (isCurrentPatchNode (child, processor))
            return true;

    return false;
}

void loadPackPatch (ReelhouseAudioProcessor& processor, const juce::String& name, const juce::String& packID,
                    const juce::String& path)
{
    auto* registry = processor.getCrateKitRegistry();
    // The registry may be absent, or the pack may have been removed since the menu was built; in
    // either case nothing loads.
    const auto pack = registry != nullptr ? registry->findCrateKit (packID) : nullptr;
    if (pack == nullptr)
        return;

    // A patch stream that cannot be made also loads nothing. packLocation is passed as the new
    // location type, which is the type isCurrentPatchNode requires before it ticks this patch.
    if (auto stream = pack->createPatchStream (path))
        processor.loadPatch (*stream, name, packID, packLocation, true, path);
}
