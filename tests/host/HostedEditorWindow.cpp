/*
 * Test-side helpers for driving the desktop. keepOpenGLDriverLoaded finds the Mesa driver
 * libraries already mapped into the process and pins them so they stay loaded until exit.
 * FakePointer reaches Xlib and XTEST through dlopen and resolves each function it needs. It opens
 * its own display connection only when every symbol resolves, and its moving, clicking and pixel
 * reading do nothing while that connection is missing.
 */
#include "HostedEditorWindow.h"
#include <cstdlib>
#include <dlfcn.h>

void HostedEditorWindow::keepOpenGLDriverLoaded()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/maps").loadFileAsString());

    for (const auto& line : lines)
    {
        // A maps line names its file from the first slash onward; anonymous mappings have no slash
        // and give an empty path.
        const auto path = line.fromFirstOccurrenceOf ("/", true, false).trim();

        if (path.contains ("/dri/") || path.contains ("libgallium"))
            dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// Xlib and XTEST are reached at run time: their headers define names (KeyPress, None, Bool) that
// clash with the framework's.
FakePointer::FakePointer()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    xtest = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr || xtest == nullptr)
        return;

    openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (x11, "XOpenDisplay"));
    closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (x11, "XCloseDisplay"));
    flush = reinterpret_cast<decltype (flush)> (dlsym (x11, "XFlush"));
    fakeMotion = reinterpret_cast<decltype (fakeMotion)> (dlsym (xtest, "XTestFakeMotionEvent"));
    fakeButton = reinterpret_cast<decltype (fakeButton)> (dlsym (xtest, "XTestFakeButtonEvent"));
    defaultRootWindow = reinterpret_cast<decltype (defaultRootWindow)> (dlsym (x11, "XDefaultRootWindow"));
    getImage = reinterpret_cast<decltype (getImage)> (dlsym (x11, "XGetImage"));
    getPixel = reinterpret_cast<decltype (getPixel)> (dlsym (x11, "XGetPixel"));
    destroyImage = reinterpret_cast<decltype (destroyImage)> (dlsym (x11, "XDestroyImage"));

    // The display is opened only when all nine functions resolved, so a non-null display means
    // every call below can be made.
    if (openDisplay != nullptr && closeDisplay != nullptr && flush != nullptr && fakeMotion != nullptr && fakeButton != nullptr
        && defaultRootWindow != nullptr && getImage != nullptr && getPixel != nullptr && destroyImage != nullptr)
        display = openDisplay (nullptr);
}

FakePointer::~FakePointer()
{
    if (display != nullptr)
        closeDisplay (display);
}

void FakePointer::moveTo (juce::Point<int> screenPosition)
{
    if (display == nullptr)
        return;

    constexpr int defaultScreen = -1;
    // Screen -1 tells XTEST to use the current screen; the last argument is a zero delay.
    fakeMotion (display, defaultScreen, screenPosition.x, screenPosition.y, 0);
    flush (display);
}

void FakePointer::setButton (bool pressed)
{
    if (display == nullptr)
        return;

    constexpr unsigned int leftButton = 1;
    fakeButton (display, leftButton, pressed ? 1 : 0, 0);
    flush (display);
}

unsigned long FakePointer::colourAt (juce::Point<int> screenPosition) const
{
    if (display == nullptr)
        return 0;

    constexpr unsigned long allPlanes = ~0ul;
    constexpr int zPixmap = 2;
    // A one-by-one image of the root window reads the pixel actually on screen, whichever window
    // draws it.
    auto* image = getImage (display, defaultRootWindow (display), screenPosition.x, screenPosition.y, 1, 1, allPlanes, zPixmap);
    if (image == nullptr)
        return 0;

    // Only the low 24 bits are kept, giving 0xRRGGBB.
    const auto colour = getPixel (image, 0, 0) & 0xffffffu;
    destroyImage (image);
    return colour;
}
