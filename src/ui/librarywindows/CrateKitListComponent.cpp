/*
 * Shows a vector of pack records in a list box whose rows are painted rather than built from child
 * components. describeRow turns a record into its texts and alpha, and paintListBoxItem lays those
 * out at the shared column positions. Selection reaches the owner only through onSelectionChanged,
 * which receives a copy of the record or nullopt. setCrateKits replaces the records and then finds
 * the selection again by packID, so callers may pass the records in any order.
 */
#include "CrateKitListComponent.h"
#include "CrateKitColumns.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    constexpr float dimmedAlpha = 0.5f;
    constexpr float selectedFillAlpha = 0.1f;
    constexpr int sizeRightMargin = 10;
}

CrateKitListComponent::RowTexts CrateKitListComponent::describeRow (const CrateKitInfo& info)
{
    RowTexts texts;
    // Only the available state shows maker and version. onlineOnly and every other state put a
    // notice in the maker column and leave the version empty.
    const auto available = info.availability == CrateKitInfo::Availability::available;

    texts.name = info.name + (info.isFormatSupported ? juce::String() : juce::String ("  [UNSUPPORTED]"));
    if (available)
    {
        texts.maker = info.developer.value_or (juce::String());
        texts.version = info.version.value_or (juce::String());
    }
    else
    {
        texts.maker = info.availability == CrateKitInfo::Availability::onlineOnly ? "Online only" : "Not available";
    }
    texts.size = info.size.has_value() ? formatByteSize (*info.size) : juce::String ("??? MB");
    // Full strength needs both a supported format and availability. For example, a supported but
    // online-only pack is drawn at 0.5.
    texts.alpha = info.isFormatSupported && available ? 1.0f : dimmedAlpha;
    return texts;
}

CrateKitListComponent::CrateKitListComponent()
{
    listBox.setRowHeight (CrateKitColumns::rowHeight);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    listBox.setOutlineThickness (0);
    addAndMakeVisible (listBox);
}

CrateKitListComponent::~CrateKitListComponent()
{
    listBox.setModel (nullptr);
}

void CrateKitListComponent::setCrateKits (std::vector<CrateKitInfo> newCrateKits)
{
    // The selection follows the pack, not the row number: a refill may reorder the rows, and the
    // page's buttons must act on the pack that is highlighted.
    const auto row = listBox.getSelectedRow();
    // The ID is read from the old vector before it is replaced, because the row number indexes the
    // old order. A selected row outside the old size counts as no selection.
    const auto selectedID = juce::isPositiveAndBelow (row, (int) crateKits.size()) ? std::optional<juce::String> (crateKits[(size_t) row].packID)
                                                                                 : std::nullopt;
    crateKits = std::move (newCrateKits);
    // updateContent runs before selectRow so that the list box already knows the new row count.
    listBox.updateContent();

    // If several records share the packID, the first match wins.
    int found = -1;
    if (selectedID.has_value())
        for (size_t i = 0; i < crateKits.size() && found < 0; ++i)
            if (crateKits[i].packID == *selectedID)
                found = (int) i;

    if (found >= 0)
    {
        listBox.selectRow (found, true, true);
        selectedRowsChanged (found);   // the record itself may have changed
    }
    else if (listBox.getSelectedRow() >= 0 || selectedID.has_value())
    {
        listBox.deselectAllRows();
        if (onSelectionChanged != nullptr)
            onSelectionChanged (std::nullopt);
    }

    listBox.repaint();
}

void CrateKitListComponent::clearSelection()
{
    listBox.deselectAllRows();
    listBox.repaint();
    if (onSelectionChanged != nullptr)
        onSelectionChanged (std::nullopt);
}

void CrateKitListComponent::paint (juce::Graphics& g)
{
    CrateKitColumns::paintFrame (g, *this);
}

void CrateKitListComponent::resized()
{
    listBox.setBounds (getLocalBounds().reduced (CrateKitColumns::listInset));
}

int CrateKitListComponent::getNumRows()
{
    return (int) crateKits.size();
}

void CrateKitListComponent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Rows outside the records are left blank.
    if (! juce::isPositiveAndBelow (rowNumber, (int) crateKits.size()))
        return;

    if (rowIsSelected)
        g.fillAll (juce::Colours::black.withAlpha (selectedFillAlpha));

    using namespace CrateKitColumns;
    const auto texts = describeRow (crateKits[(size_t) rowNumber]);
    g.setColour (juce::Colours::black.withAlpha (texts.alpha));
    g.setFont (rowFont());
    drawCell (g, texts.name, nameX, nameWidth, height);
    // An unavailable record has no version, so its notice spans from the maker column to the end
    // of the version column instead of being cut to the maker width.
    if (texts.version.isEmpty() && crateKits[(size_t) rowNumber].availability != CrateKitInfo::Availability::available)
        drawCell (g, texts.maker, makerX, versionX + versionWidth - makerX, height);
    else
    {
        drawCell (g, texts.maker, makerX, makerWidth, height);
        drawCell (g, texts.version, versionX, versionWidth, height);
    }
    // The size cell ends 10 pixels short of the row's right edge and is right-aligned, so it
    // follows the row width rather than a fixed column.
    drawCell (g, texts.size, sizeX, width - sizeX - sizeRightMargin, height, juce::Justification::centredRight);
}

juce::Component* CrateKitListComponent::refreshComponentForRow (int, bool, juce::Component* existing)
{
    // Every row is painted by paintListBoxItem, so any component the list box hands back is
    // deleted and none is made.
    delete existing;
    return nullptr;
}

void CrateKitListComponent::selectedRowsChanged (int lastRowSelected)
{
    if (onSelectionChanged == nullptr)
        return;

    // An out-of-range row, including -1 for no selection, reaches the callback as nullopt.
    if (juce::isPositiveAndBelow (lastRowSelected, (int) crateKits.size()))
        onSelectionChanged (crateKits[(size_t) lastRowSelected]);
    else
        onSelectionChanged (std::nullopt);
}
