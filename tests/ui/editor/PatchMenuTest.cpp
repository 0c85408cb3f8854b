/*
 * Builds patch-library value trees by hand and checks the popup menu that createPatchMenu makes
 * from them, flattened by MenuTestSupport::describe into one line per item. The helpers nest Patch
 * nodes in Folder nodes, Folder nodes in a Patches pack, and packs under a Patches root. Each
 * table case gives a tree shape, a loaded-patch location to set on a fresh processor, and the
 * expected lines. Two plain tests cover leaving folders out, and choosing an item whose pack the
 * processor does not have.
 */
#include "ui/editor/PatchMenu.h"
#include "MenuTestSupport.h"
#include "base/SharedConstants.h"
#include "core/ReelhouseAudioProcessor.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    // The display name is the text after the last slash, so "Bass/Old/Worn" is named "Worn". A
    // path with no slash, such as "Loose", is its own name.
    juce::ValueTree patch (const juce::String& packID, const juce::String& path)
    {
        return juce::ValueTree (IDs::Patch, { { IDs::name, path.fromLastOccurrenceOf ("/", false, false) },
                                              { IDs::path, path },
                                              { IDs::packID, packID } });
    }

    juce::ValueTree folder (const juce::String& name, std::initializer_list<juce::ValueTree> children)
    {
        juce::ValueTree node (IDs::Folder, { { IDs::folderName, name } });
        for (const auto& child : children)
            node.appendChild (child, nullptr);
        return node;
    }

    // A pack node carries its ID and a format flag. Passing false gives a pack that the menu
    // reports as needing a newer version instead of listing its contents.
    juce::ValueTree pack (const juce::String& packID, std::initializer_list<juce::ValueTree> children, bool supported = true)
    {
        juce::ValueTree node (IDs::Patches, { { IDs::id, packID }, { IDs::isFormatSupported, supported } });
        for (const auto& child : children)
            node.appendChild (child, nullptr);
        return node;
    }

    juce::ValueTree root (std::initializer_list<juce::ValueTree> packs)
    {
        juce::ValueTree node (IDs::Patches);
        for (const auto& child : packs)
            node.appendChild (child, nullptr);
        return node;
    }

    // Pack ID that the menu treats as built in. The cases show its folders listed straight at the
    // menu's top, followed by a separator, while every other pack becomes a submenu.
    const juce::String builtIn { SharedConstants::builtInPackName };

    juce::ValueTree builtInPack()
    {
        return pack (builtIn, { folder ("Keys", { patch (builtIn, "Keys/Felt"), patch (builtIn, "Keys/Organ") }),
                                folder ("Pads", { patch (builtIn, "Pads/Wide") }) });
    }

    // A second pack with a folder nested two levels deep and a loose patch at its root. It is used
    // to check submenu nesting and ticking along a path.
    juce::ValueTree otherPack()
    {
        return pack ("Basement Tapes", { folder ("Bass", { patch ("Basement Tapes", "Bass/Deep"),
                                                            folder ("Old", { patch ("Basement Tapes", "Bass/Old/Worn") }) }),
                                         patch ("Basement Tapes", "Loose") });
    }

    // One row of the shape table. The tree is built when the test runs. The location fields and
    // programName go to setPatchLocation, and expected lists the describe() lines in order.
    struct ShapeCase
    {
        const char* name;
        std::function<juce::ValueTree()> tree;
        int locationType;
        const char* locationBase;
        const char* locationPath;
        const char* programName;
        std::vector<const char*> expected;
    };

    // Lets gtest name a failing case by its name instead of printing the struct's bytes.
    void PrintTo (const ShapeCase& c, std::ostream* os) { *os << c.name; }

    class PatchMenuShapeTest : public ::testing::TestWithParam<ShapeCase>
    {
    protected:
        void SetUp() override { TestSupport::clearTestRoot(); }
    };
}

TEST_P (PatchMenuShapeTest, MenuFollowsTheTreeAndTicksTheLoadedPatch)
{
    const auto& c = GetParam();
    ReelhouseAudioProcessor processor;
    MenuTestSupport::setPatchLocation (processor, c.locationType, c.locationBase, c.locationPath, c.programName);

    juce::StringArray expected;
    for (auto* line : c.expected)
        expected.add (line);

    // Passing true asks for folders as submenus. Comparing joined strings makes a failure show the
    // whole menu at once.
    EXPECT_EQ (MenuTestSupport::describe (createPatchMenu (c.tree(), processor, true)).joinIntoString ("\n"),
               expected.joinIntoString ("\n"));
}

// In the expected lines, "X >" is a submenu whose items follow with the prefix "X/", and "---" is
// a separator. The cases show that the loaded patch and every submenu leading to it are ticked,
// and the ticked item has no action. A cassette location ticks nothing, and neither does the same
// path in another pack. A location with an empty path is matched by program name. A lone pack
// opens in place, ending with a separator.
INSTANTIATE_TEST_SUITE_P (Trees, PatchMenuShapeTest, ::testing::Values (
    ShapeCase { "NoPacks", [] { return root ({}); }, 0, "", "", "Untitled",
                { "No libraries found (disabled)" } },
    ShapeCase { "BuiltInOnlyInPlace", [] { return root ({ builtInPack() }); }, 0, "", "", "Untitled",
                { "Keys >", "Keys/Felt", "Keys/Organ", "Pads >", "Pads/Wide", "---" } },
    ShapeCase { "BuiltInAndAnotherPack", [] { return root ({ builtInPack(), otherPack() }); }, 0, "", "", "Untitled",
                { "Keys >", "Keys/Felt", "Keys/Organ", "Pads >", "Pads/Wide", "---",
                  "Basement Tapes >", "Basement Tapes/Bass >", "Basement Tapes/Bass/Deep", "Basement Tapes/Bass/Old >",
                  "Basement Tapes/Bass/Old/Worn", "Basement Tapes/Loose" } },
    ShapeCase { "TicksAlongThePathByPath", [] { return root ({ builtInPack(), otherPack() }); }, 2, "Basement Tapes", "Bass/Old/Worn", "Worn",
                { "Keys >", "Keys/Felt", "Keys/Organ", "Pads >", "Pads/Wide", "---",
                  "Basement Tapes > (ticked)", "Basement Tapes/Bass > (ticked)", "Basement Tapes/Bass/Deep",
                  "Basement Tapes/Bass/Old > (ticked)", "Basement Tapes/Bass/Old/Worn (ticked) (no action)", "Basement Tapes/Loose" } },
    ShapeCase { "TicksByNameWithoutPath", [] { return root ({ builtInPack() }); }, 2, "Spoolwick Presets", "", "Organ",
                { "Keys > (ticked)", "Keys/Felt", "Keys/Organ (ticked) (no action)", "Pads >", "Pads/Wide", "---" } },
    ShapeCase { "ACassetteTicksNothing", [] { return root ({ builtInPack() }); }, 1, "/tapes/Organ.cassette", "Keys/Organ", "Organ",
                { "Keys >", "Keys/Felt", "Keys/Organ", "Pads >", "Pads/Wide", "---" } },
    ShapeCase { "ASamePathInAnotherPackTicksNothing", [] { return root ({ builtInPack() }); }, 2, "Basement Tapes", "Keys/Organ", "Organ",
                { "Keys >", "Keys/Felt", "Keys/Organ", "Pads >", "Pads/Wide", "---" } },
    ShapeCase { "OnlyPackOpensInPlaceWithPatchesAtItsRoot", [] { return root ({ otherPack() }); }, 2, "Basement Tapes", "Loose", "Loose",
                { "Bass >", "Bass/Deep", "Bass/Old >", "Bass/Old/Worn", "Loose (ticked) (no action)", "---" } },
    ShapeCase { "BuiltInPatchesAtItsRootAreItems", [] { return root ({ pack (builtIn, { patch (builtIn, "Humvale"), patch (builtIn, "Dustline") }) }); },
                2, "Spoolwick Presets", "Humvale", "Humvale",
                { "Humvale (ticked) (no action)", "Dustline", "---" } },
    ShapeCase { "SingleNewerPackSaysSo", [] { return root ({ pack ("Future Pack", {}, false) }); }, 0, "", "", "Untitled",
                { "Requires newer Spoolwick (disabled)" } },
    ShapeCase { "NewerPackBesideOthersIsASubmenuThatSaysSo", [] { return root ({ builtInPack(), pack ("Future Pack", {}, false) }); },
                0, "", "", "Untitled",
                { "Keys >", "Keys/Felt", "Keys/Organ", "Pads >", "Pads/Wide", "---",
                  "Future Pack >", "Future Pack/Requires newer Spoolwick (disabled)" } }),
    [] (const auto& info) { return std::string (info.param.name); });

// Here the tree is a bare pack, not a root. With folders off, the Bass folder and everything under
// it is dropped, leaving only the patch at the pack's own level.
TEST (PatchMenuTest, FoldersStayOutWhenNotAskedFor)
{
    ReelhouseAudioProcessor processor;
    const auto tree = otherPack();

    EXPECT_EQ (MenuTestSupport::describe (createPatchMenu (tree, processor, false)).joinIntoString ("|"), "Loose");
}

// The tree names a pack that the fresh processor has never scanned. Choosing its item must leave
// the program name and the undo history as they were.
TEST (PatchMenuTest, APatchWhosePackHasGoneLoadsNothing)
{
    ReelhouseAudioProcessor processor;
    MenuTestSupport::setPatchLocation (processor, 0, {}, {}, "Kept");
    const auto menu = createPatchMenu (root ({ otherPack() }), processor, true);

    // Asserting that the choice succeeds rules out a pass caused by the item simply not being in
    // the menu.
    ASSERT_TRUE (MenuTestSupport::choose (menu, "Loose"));

    EXPECT_EQ (processor.getProgramName (0), "Kept");
    EXPECT_FALSE (processor.getUndoManager().canUndo());
}
