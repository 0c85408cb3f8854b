#include "HostedEditorWindow.h"
#include "PluginHost.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <dlfcn.h>
#include <algorithm>
#include <functional>
#include <set>

// The editor opened through the built VST3, as a host opens it: it must draw through OpenGL,
// render for a while and close cleanly, twice in a row. Needs an X display (the tests run under
// xvfb-run).
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int renderMs = 1000;
    // The first drawing of the face decodes its artwork; a busy machine (or a sanitizer build)
    // takes much longer.
    constexpr juce::uint32 drawTimeoutMs = 180000;
    constexpr int drawPollMs = 100;
    constexpr int settleMs = 100;

    // The few Xlib calls of this test, reached at run time: Xlib's headers define names (KeyPress,
    // None, Bool) that clash with the framework's.
    struct XLibrary
    {
        XLibrary()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;

            library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return;

            openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (library, "XCloseDisplay"));
            internAtom = reinterpret_cast<decltype (internAtom)> (dlsym (library, "XInternAtom"));
            defaultRootWindow = reinterpret_cast<decltype (defaultRootWindow)> (dlsym (library, "XDefaultRootWindow"));
            setErrorHandler = reinterpret_cast<decltype (setErrorHandler)> (dlsym (library, "XSetErrorHandler"));
            getImage = reinterpret_cast<decltype (getImage)> (dlsym (library, "XGetImage"));
            getPixel = reinterpret_cast<decltype (getPixel)> (dlsym (library, "XGetPixel"));
            destroyImage = reinterpret_cast<decltype (destroyImage)> (dlsym (library, "XDestroyImage"));

            if (openDisplay == nullptr || closeDisplay == nullptr || internAtom == nullptr || defaultRootWindow == nullptr
                || setErrorHandler == nullptr || getImage == nullptr || getPixel == nullptr || destroyImage == nullptr)
                return;

            // Test programs running side by side share one X server, and the framework (the
            // host's copy and the plug-in's) asks it about windows of other programs, which may be
            // gone by the time the question arrives. The default Xlib error handler ends the
            // process on such an error; this one ignores it, as the framework's own handler does
            // in a standalone application.
            setErrorHandler (&ignoreError);

            display = openDisplay (nullptr);
            if (display == nullptr)
                return;

            // A bare X server has no window manager, so atoms that one would have made are missing,
            // and the framework's X11 code (the host's copy and the plug-in's) hands such a missing
            // atom to the server when a window goes on the desktop, which the default error
            // handler answers by ending the process. They are made here, before main; this
            // connection stays open so that Xvfb, which forgets its atoms when its last client
            // leaves, keeps them.
            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE" })
                internAtom (display, name, 0);
        }

        // The connection lives as long as the process, and is closed on the way out.
        ~XLibrary()
        {
            if (display != nullptr)
                closeDisplay (display);
        }

        static int ignoreError (void*, void*) { return 0; }

        /** The colours of a grid of screen pixels in that area, as 0xRRGGBB. */
        std::vector<unsigned long> sampleScreen (juce::Rectangle<int> area, int step) const
        {
            std::vector<unsigned long> pixels;
            if (display == nullptr)
                return pixels;

            constexpr unsigned long allPlanes = ~0ul;
            constexpr int zPixmap = 2;
            auto* image = getImage (display, defaultRootWindow (display), area.getX(), area.getY(),
                                    (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), allPlanes, zPixmap);
            if (image == nullptr)
                return pixels;

            for (int y = 0; y < area.getHeight(); y += step)
                for (int x = 0; x < area.getWidth(); x += step)
                    pixels.push_back (getPixel (image, x, y) & 0xffffffu);

            destroyImage (image);
            return pixels;
        }

        void* library = nullptr;
        void* display = nullptr;
        void* (*openDisplay) (const char*) = nullptr;
        int (*closeDisplay) (void*) = nullptr;
        unsigned long (*internAtom) (void*, const char*, int) = nullptr;
        unsigned long (*defaultRootWindow) (void*) = nullptr;
        int (*(*setErrorHandler) (int (*) (void*, void*))) (void*, void*) = nullptr;
        void* (*getImage) (void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
        unsigned long (*getPixel) (void*, int, int) = nullptr;
        int (*destroyImage) (void*) = nullptr;
    };

    const XLibrary xlib;

    // A GLX context loads the Mesa driver into the process; nothing else in the host does.
    bool isOpenGLDriverLoaded()
    {
        const auto maps = juce::File ("/proc/self/maps").loadFileAsString();
        return maps.contains ("/dri/") || maps.contains ("libgallium");
    }

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}

TEST (HostedEditor, DrawsThroughOpenGLAndClosesCleanly)
{
    ASSERT_NE (xlib.display, nullptr) << "the host tests need an X display: run them under xvfb-run";

    juce::String error;
    auto plugin = PluginHost::createInstance (sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRate, blockSize);
    ASSERT_TRUE (plugin->hasEditor());
    EXPECT_FALSE (isOpenGLDriverLoaded()) << "nothing may have made a GL context before the editor";

    for (int opening = 1; opening <= 2; ++opening)
    {
        SCOPED_TRACE ("opening " + std::to_string (opening));

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto window = std::make_unique<HostedEditorWindow> (std::move (editor));

        pump (renderMs);

        EXPECT_EQ (window->getEditor().getWidth(), 950);
        EXPECT_EQ (window->getEditor().getHeight(), 679);

        // The context is made once the editor's window is on the screen, which a busy machine
        // gets to later.
        for (const auto deadline = juce::Time::getMillisecondCounter() + drawTimeoutMs;
             ! isOpenGLDriverLoaded() && juce::Time::getMillisecondCounter() < deadline;)
            pump (drawPollMs);
        EXPECT_TRUE (isOpenGLDriverLoaded()) << "the editor must have made its OpenGL context";
        HostedEditorWindow::keepOpenGLDriverLoaded();

        // What reached the screen is the editor's drawing, not an empty window: its panel and its
        // menu bar show several colours. It is waited for, not timed.
        const auto sample = [&] { return xlib.sampleScreen (window->getScreenBounds(), 10); };
        const auto drawn = [] (const std::vector<unsigned long>& grid)
        {
            const auto dark = (size_t) std::count (grid.begin(), grid.end(), 0ul);
            return std::set<unsigned long> (grid.begin(), grid.end()).size() >= 4 && dark < grid.size() / 2;
        };
        auto pixels = sample();
        for (const auto deadline = juce::Time::getMillisecondCounter() + drawTimeoutMs;
             ! drawn (pixels) && juce::Time::getMillisecondCounter() < deadline;
             pixels = sample())
            pump (drawPollMs);

        ASSERT_FALSE (pixels.empty());
        const std::set<unsigned long> colours (pixels.begin(), pixels.end());
        EXPECT_GE (colours.size(), 4u);
        const auto black = (size_t) std::count (pixels.begin(), pixels.end(), 0ul);
        EXPECT_LT (black, pixels.size() / 2);

        window.reset();
        pump (settleMs);
    }

    plugin->releaseResources();
    plugin.reset();
    pump (settleMs);
}
