#include "ScreenUserArea.h"

std::optional<juce::Rectangle<int>> ScreenUserArea::standIn;

juce::Rectangle<int> ScreenUserArea::find (const juce::Component& component)
{
    if (standIn.has_value())
        return *standIn;

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // A component that is not yet showing has no screen bounds worth matching to a display, so the
    // primary display is used.
    const auto* display = component.isShowing() ? displays.getDisplayForRect (component.getScreenBounds())
                                                : displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

ScreenUserArea::ScopedStandIn::ScopedStandIn (juce::Rectangle<int> area)
{
    jassert (! standIn.has_value());
    standIn = area;
}

ScreenUserArea::ScopedStandIn::~ScopedStandIn()
{
    standIn.reset();
}
