#pragma once

#include <vector>

/**
    The drag space of the knobs and faders that hold on chosen values. Every snap value owns a dead
    zone of snapDeadZone in the space, in which the value stays exactly on it; between the zones
    the value follows the position shifted by the zones below. So a drag must cross the whole zone
    before the value leaves a snap value, and the space runs from 0 to 1 + n x snapDeadZone for n
    snap values. Without snap values position and value are the same.

    A plain value type, used on the message thread by the widget that owns it.
*/
class SnapSpace
{
public:
    /** The dead zone of each snap value, in units of the value range. */
    static constexpr double defaultDeadZone = 0.1;

    /** Adds a snap value (0 to 1) and keeps the list in ascending order; a value added twice is
        held twice. */
    void addSnapValue (double snapValue);

    /** The snap values, ascending. */
    const std::vector<double>& getSnapValues() const noexcept { return snapValues; }

    /** Sets the width of each dead zone (default 0.1). */
    void setDeadZone (double newDeadZone) noexcept { deadZone = newDeadZone; }
    double getDeadZone() const noexcept { return deadZone; }

    /** The position of a value: each snap value below it adds the dead zone, one equal to it half
        of it, so a press on a snap value sits in the middle of its zone. */
    double valueToPosition (double value) const;

    /** The value at a position: exactly a snap value inside its zone, otherwise the position less
        the zones below it. Not clamped. */
    double positionToValue (double position) const;

    /** The top of the space: 1 + n x the dead zone. */
    double getMaximumPosition() const noexcept;

    /** One drag step: moves the position by delta, returns the value there clamped to 0..1, and
        clamps the position to 0..getMaximumPosition. */
    double moveBy (double& position, double delta) const;

private:
    std::vector<double> snapValues;
    double deadZone = defaultDeadZone;
};
