#pragma once

/** What a window manager tells a window about the frame it draws around it, for tests that run on
    an X server without one. Message thread. */
namespace WindowManagerStandIn
{
    /** Sets the window's _NET_FRAME_EXTENTS property (in pixels), as a window manager does once
        it has framed the window; false when there is no X display. */
    bool setFrameExtents (unsigned long window, int left, int right, int top, int bottom);
}
