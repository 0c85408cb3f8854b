#include "WindowManagerStandIn.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Xlib's names clash with the framework's, so it lives in a file of its own.
bool WindowManagerStandIn::setFrameExtents (unsigned long window, int left, int right, int top, int bottom)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const long extents[] { left, right, top, bottom };
    XChangeProperty (display, (Window) window, XInternAtom (display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (extents), 4);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
