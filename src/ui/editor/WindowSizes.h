#pragma once

/** The window sizes the settings offer, as scale factors of the window's base frame, smallest
    first. The editor falls back to the largest of them that fits the screen, and the settings menu
    offers those that do not fit greyed. */
namespace WindowSizes
{
    constexpr double offeredScales[] { 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0 };
}
