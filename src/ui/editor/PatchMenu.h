#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ReelhouseAudioProcessor;

/*
    The menu of the installed packs' patches that the menu bar's Library button opens, built from
    the pack registry's merged patch tree, and the load of one pack patch that it and the patch field
    share. Message thread.
*/

/** The menu for a node of the merged patch tree: the built-in pack (or the only pack) opened in
    place, every other pack a submenu named by its ID, folders as submenus when asked, and one item
    per patch. The loaded patch and every submenu on its way are ticked; the loaded patch's item does
    nothing. A node without children gives one disabled item, "No libraries found", or "Requires
    newer Spoolwick" when its pack's format is newer. */
juce::PopupMenu createPatchMenu (const juce::ValueTree& node, ReelhouseAudioProcessor& processor, bool foldersAsSubmenus);

/** True while the loaded patch is a pack patch that is the node or lies below it. */
bool isCurrentPatchNode (const juce::ValueTree& node, ReelhouseAudioProcessor& processor);

/** Loads the pack's patch as one undo step, looking the pack up now; a pack or patch that has gone
    loads nothing. */
void loadPackPatch (ReelhouseAudioProcessor& processor, const juce::String& name, const juce::String& packID,
                    const juce::String& path);
