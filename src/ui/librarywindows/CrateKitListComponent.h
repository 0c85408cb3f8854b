#pragma once

#include "library/CrateKitInfo.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>
#include <vector>

/**
    The installed page's list of packs: one painted row per record, with name, maker, version and
    size, dimmed for packs that cannot be used. Message thread.
*/
class CrateKitListComponent : public juce::Component,
                              public juce::ListBoxModel
{
public:
    /** What one row shows: its texts and how strongly they are drawn. */
    struct RowTexts
    {
        juce::String name, maker, version, size;
        float alpha = 1.0f;
    };

    /** The texts of a record's row: "  [UNSUPPORTED]" after the name of a pack in a newer format,
        "Online only" or "Not available" in place of maker and version, "??? MB" for an unknown
        size; dimmed unless the pack is supported and available. */
    static RowTexts describeRow (const CrateKitInfo& info);

    CrateKitListComponent();
    ~CrateKitListComponent() override;

    /** Told of every change of the selection, with a copy of the selected record. */
    std::function<void (std::optional<CrateKitInfo>)> onSelectionChanged;

    /** Replaces the rows. The pack that was selected stays selected (found again by its packID,
        wherever the new order puts it); when it is gone, nothing is selected and the callback
        hears so. */
    void setCrateKits (std::vector<CrateKitInfo> newCrateKits);

    /** Deselects every row and tells the callback. */
    void clearSelection();

    /** The rows and the list box (tests and the page). */
    const std::vector<CrateKitInfo>& getCrateKits() const noexcept { return crateKits; }
    juce::ListBox& getListBox() noexcept { return listBox; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    std::vector<CrateKitInfo> crateKits;
    juce::ListBox listBox { {}, this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrateKitListComponent)
};
