/*
 * Maps between values in 0..1 and drag positions that are stretched by one dead zone per sorted
 * snap value.
 */
#include "SnapSpace.h"
#include <algorithm>

void SnapSpace::addSnapValue (double snapValue)
{
    snapValues.insert (std::upper_bound (snapValues.begin(), snapValues.end(), snapValue), snapValue);
}

double SnapSpace::valueToPosition (double value) const
{
    auto position = value;

    for (const auto snapValue : snapValues)
    {
        if (snapValue > value)
            break;

        // With one snap at 0.5 and a zone of 0.1, the value 0.7 maps to 0.8, and 0.5 maps to 0.55,
        // the middle of its zone 0.5..0.6.
        position += snapValue == value ? deadZone / 2.0 : deadZone;
    }

    return position;
}

double SnapSpace::positionToValue (double position) const
{
    auto offset = 0.0;

    for (const auto snapValue : snapValues)
    {
        if (snapValue + offset > position)
            return position - offset;

        if (snapValue + offset + deadZone >= position)
            return snapValue;

        offset += deadZone;
    }

    return position - offset;
}

double SnapSpace::getMaximumPosition() const noexcept
{
    return 1.0 + (double) snapValues.size() * deadZone;
}

double SnapSpace::moveBy (double& position, double delta) const
{
    position += delta;
    // The value is read from the unclamped position; clamping the position afterwards means a drag
    // past either end does not build up distance that must be dragged back.
    const auto value = std::clamp (positionToValue (position), 0.0, 1.0);
    position = std::clamp (position, 0.0, getMaximumPosition());
    return value;
}
