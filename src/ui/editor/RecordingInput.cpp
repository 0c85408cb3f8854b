/*
 * Names, draws and edits a track's record source, which is a one-based input bus plus a mode from
 * 0 to 2. createMenu lists the four buses and the three modes, with the current ones ticked.
 * showRecordingInputMenu shows that menu asynchronously and passes the chosen item ID to
 * applyMenuResult. applyMenuResult sets the matching parameter as an undoable edit and stores the
 * value as the track's default in the preferences.
 */
#include "RecordingInput.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    constexpr int numBuses = 4;
    constexpr int maximumMode = 2;
    constexpr int lastBusItemId = 99;
    constexpr int undoNameLength = 30;
    const juce::String unavailableSuffix { " (unavailable)" };
    constexpr float labelFontHeight = 9.0f;
    constexpr int buttonMargin = 2;
    constexpr int arrowStripWidth = 7;
    constexpr float arrowWidth = 5.0f, arrowHeight = 3.6f;

    void setParameter (ReelhouseAudioProcessor& processor, juce::RangedAudioParameter& parameter, int value)
    {
        // The undo step is named after the parameter's name cut to 30 characters, and it begins
        // before the value changes.
        processor.beginUndoableEdit ("Change " + parameter.getName (undoNameLength));
        // The integer is converted to the parameter's 0 to 1 range before the host is told.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) value));
    }
}

juce::String RecordingInput::getModeName (int mode)
{
    switch (mode)
    {
        case 0:  return "Stereo";
        case 1:  return "Mono Left";
        case 2:  return "Mono Right";
        default: return {};
    }
}

juce::String RecordingInput::getShortLabel (int bus, int mode)
{
    // Example: bus 2 with mode 1 gives "IN 2L"; mode 0, or any mode other than 1 and 2, adds no
    // letter.
    return "IN " + juce::String (bus) + (mode == 1 ? "L" : mode == 2 ? "R" : "");
}

juce::String RecordingInput::getDescription (int track, int bus, int mode, bool busAvailable)
{
    // Example: track 1, bus 3, mode 2 on an unavailable bus gives "Channel 1 Rec Source: Input Bus
    // 3, Mono Right (unavailable)".
    return "Channel " + juce::String (track) + " Rec Source: Input Bus " + juce::String (bus) + ", " + getModeName (mode)
           + (busAvailable ? juce::String() : unavailableSuffix);
}

juce::Font RecordingInput::getLabelFont()
{
    return { "Arial", labelFontHeight, juce::Font::plain };
}

void RecordingInput::drawLabelWithArrow (juce::Graphics& g, const juce::String& label, juce::Rectangle<int> area)
{
    // The label area loses a 2-pixel margin and a strip of up to 7 pixels for the arrow, and
    // neither width drops below zero. Example: a width of 40 gives wa 38 and aw 7, which leaves a
    // 31-pixel label and puts the arrow's left edge at x + 32.
    const auto wa = area.getWidth() - juce::jmin (area.getWidth(), buttonMargin);
    const auto aw = juce::jmin (wa, arrowStripWidth);
    g.setFont (getLabelFont());
    g.drawFittedText (label, area.getX(), area.getY(), wa - aw, area.getHeight(), juce::Justification::centred, 1);

    // The arrow sits a pixel above the centre, where it reads as centred against the label.
    const auto x0 = (float) (area.getX() + wa - aw) + ((float) aw - arrowWidth) / 2.0f;
    // Example: a height of 20 puts the arrow's top edge at y + 7.2. The third point sits below the
    // middle of that edge, so the triangle points down.
    const auto y0 = (float) area.getY() - 1.0f + ((float) area.getHeight() - arrowHeight) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (x0, y0, x0 + arrowWidth, y0, x0 + arrowWidth / 2.0f, y0 + arrowHeight);
    g.fillPath (arrow);
}

int RecordingInput::getBus (const ReelhouseAudioProcessor& processor, int track)
{
    // Adds one to what getRecordInputBus returns; the menu, the labels and the bus item IDs all
    // use this number.
    return processor.getRecordInputBus (track) + 1;
}

juce::PopupMenu RecordingInput::createMenu (ReelhouseAudioProcessor& processor, int track)
{
    const auto bus = getBus (processor, track);
    const auto mode = processor.getRecordInputMode (track);

    juce::PopupMenu menu;
    // Bus items use IDs 1 to 4, so the ID is the bus number. Unavailable buses stay selectable but
    // are marked.
    for (int n = 1; n <= numBuses; ++n)
        menu.addItem (n, "Input Bus " + juce::String (n) + (processor.isInputBusAvailable (n) ? juce::String() : unavailableSuffix),
                      true, n == bus);

    menu.addSeparator();
    // Each mode item's ID is firstModeItemId plus the mode, and the current mode is ticked.
    for (int m = 0; m <= maximumMode; ++m)
        menu.addItem (firstModeItemId + m, getModeName (m), true, m == mode);

    return menu;
}

void RecordingInput::applyMenuResult (ReelhouseAudioProcessor& processor, int track, int busAtOpen, int result)
{
    // A dismissed menu returns 0 and changes nothing.
    if (result < 1)
        return;

    if (result <= lastBusItemId)
    {
        auto* parameter = processor.getRecordInputParameter (track);
        // Choosing the bus that was current when the menu opened does nothing, and so does a
        // missing parameter.
        if (result == busAtOpen || parameter == nullptr)
            return;

        setParameter (processor, *parameter, result);
        processor.getPreferences().setDefaultInput (track, result);
        return;
    }

    // The mode is clamped to 2, so any ID past the last mode item also sets Mono Right.
    const auto mode = juce::jmin (result - firstModeItemId, maximumMode);
    auto* parameter = processor.getRecordInputModeParameter (track);
    // Unlike the bus, the mode is compared with its current value rather than with a value read
    // when the menu opened.
    if (mode == processor.getRecordInputMode (track) || parameter == nullptr)
        return;

    setParameter (processor, *parameter, mode);
    processor.getPreferences().setDefaultInputMode (track, mode);
}

void showRecordingInputMenu (ReelhouseAudioProcessor& processor, int track, juce::Component& owner, juce::LookAndFeel& menuLook)
{
    const auto busAtOpen = RecordingInput::getBus (processor, track);
    auto menu = RecordingInput::createMenu (processor, track);
    menu.setLookAndFeel (&menuLook);

    // The callback checks the owner through a SafePointer, so a result that arrives after the
    // owner is deleted applies nothing.
    showPopupMenuAsync (std::move (menu), owner,
                        [weak = juce::Component::SafePointer<juce::Component> (&owner), &processor, track, busAtOpen] (int result)
    {
        if (weak != nullptr)
            RecordingInput::applyMenuResult (processor, track, busAtOpen, result);
    });
}
