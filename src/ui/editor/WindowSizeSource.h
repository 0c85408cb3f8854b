#pragma once

/**
    What the settings menu asks the window about its size: the scale it shows now and the scales
    its screen has room for. The menu finds the window among its parents; without one it goes by
    the stored preference alone. Message thread.
*/
class WindowSizeSource
{
public:
    virtual ~WindowSizeSource() = default;

    /** The scale factor the window's content is shown at now. */
    virtual float getContentScale() const = 0;

    /** True when a window of that scale factor fits the screen it is on, so that choosing that
        size shows it. */
    virtual bool canShowScale (float scale) const = 0;
};
