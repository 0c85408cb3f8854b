#include "UiTestSupport.h"
#include "platform/PlatformPaths.h"
#include "support/TestSupport.h"
#include <cstdlib>
#include <dlfcn.h>

namespace
{
    // Two things of the shared X server of the test run, set up before main for the whole test
    // program (a plug-in's copy of the framework in the same process shares them):
    // - A bare X server (Xvfb without a window manager) lacks atoms that a window manager would
    //   have made, and the framework's X11 code passes such a missing atom (0) to the server when
    //   a window goes on the desktop (message boxes do, before they move into the editor). They are
    //   made here, over a connection kept open for the life of the process: Xvfb forgets its atoms
    //   when its last client leaves.
    // - Test programs running side by side share that server, and the framework asks it about
    //   windows of other programs (the one holding the focus), which may be gone by the time the
    //   question arrives. The default Xlib error handler ends the process on such an error; this
    //   one ignores it, as the framework's own handler does in a standalone application.
    // Without a display this does nothing. The connection is closed on the way out of the process.
    struct SharedXServerSetup
    {
        static int ignoreError (void*, void*) { return 0; }

        ~SharedXServerSetup()
        {
            if (display != nullptr)
                closeDisplay (display);
        }

        SharedXServerSetup()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;

            auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using CloseDisplay = int (*) (void*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            using ErrorHandler = int (*) (void*, void*);
            using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
            auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));
            auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
            auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler"));
            if (openDisplay == nullptr || closeDisplay == nullptr || internAtom == nullptr || setErrorHandler == nullptr)
                return;

            setErrorHandler (&ignoreError);

            display = openDisplay (nullptr);
            if (display == nullptr)
                return;

            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE" })
                internAtom (display, name, 0);
        }

        void* display = nullptr;
        int (*closeDisplay) (void*) = nullptr;
    };

    const SharedXServerSetup sharedXServerSetup;
}

juce::MemoryBlock UiTestSupport::makePng (juce::Colour colour, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

void UiTestSupport::writeZip (const juce::File& file, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : entries)
        builder.addEntry (new juce::MemoryInputStream (data, true), 9, name, juce::Time());

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
}

UiTestSupport::ScopedResourceFolder::ScopedResourceFolder (const juce::File& folder)
    : previous (juce::SystemStats::getEnvironmentVariable (PlatformPaths::resourcesVariable, {})),
      hadPrevious (std::getenv (PlatformPaths::resourcesVariable) != nullptr)
{
    setenv (PlatformPaths::resourcesVariable, folder.getFullPathName().toRawUTF8(), 1);
}

UiTestSupport::ScopedResourceFolder::~ScopedResourceFolder()
{
    if (hadPrevious)
        setenv (PlatformPaths::resourcesVariable, previous.toRawUTF8(), 1);
    else
        unsetenv (PlatformPaths::resourcesVariable);
}

juce::Image UiTestSupport::render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        draw (g);
    }
    return image;
}

bool UiTestSupport::writeSnapshot (const juce::Image& image, const juce::String& fileName)
{
    const auto file = juce::File (SPOOLWICK_SNAPSHOT_FOLDER).getChildFile (fileName);
    if (! file.getParentDirectory().createDirectory())
        return false;

    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

void UiTestSupport::dismissModalComponents()
{
    juce::PopupMenu::dismissAllActiveMenus();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    TestSupport::pumpMessages (20);
}

void UiTestSupport::useBuiltArtwork (std::optional<ScopedResourceFolder>& holder)
{
    const juce::File builtResources (SPOOLWICK_BUILT_RESOURCES_FOLDER);
    if (builtResources.getChildFile ("Resources.dat").existsAsFile())
        holder.emplace (builtResources);
}

//==================================================================================================
namespace
{
    // A cached image that paints nothing and only notes what is invalidated; returning false keeps
    // the request from travelling further up, as the OpenGL context's image does.
    class RepaintRecorder : public juce::CachedComponentImage
    {
    public:
        RepaintRecorder (juce::Component& ownerToUse, std::vector<juce::Rectangle<int>>& areasToUse)
            : owner (ownerToUse), areas (areasToUse) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { areas.push_back (owner.getLocalBounds()); return false; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return false; }
        void releaseResources() override {}

    private:
        juce::Component& owner;
        std::vector<juce::Rectangle<int>>& areas;
    };
}

UiTestSupport::RepaintProbe::RepaintProbe (juce::Component& contentToHold) : content (contentToHold)
{
    setVisible (true);
    setSize (juce::jmax (1, content.getWidth()), juce::jmax (1, content.getHeight()));
    content.setTopLeftPosition (0, 0);
    addAndMakeVisible (content);
    setCachedComponentImage (new RepaintRecorder (*this, areas));
    areas.clear();
}

UiTestSupport::RepaintProbe::~RepaintProbe()
{
    setCachedComponentImage (nullptr);
    removeChildComponent (&content);
}

//==================================================================================================
namespace
{
    // As the OpenGL context's image: repaint requests only invalidate, and go no further up; the
    // next draw paints what was invalidated (cleared first), clipped to it, into the image kept.
    class RetainingImage : public juce::CachedComponentImage
    {
    public:
        explicit RetainingImage (juce::Component& ownerToUse) : owner (ownerToUse) {}

        void paint (juce::Graphics& g) override
        {
            const auto bounds = owner.getLocalBounds();
            if (image.getBounds() != bounds)
            {
                image = juce::Image (juce::Image::ARGB, juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()), true);
                valid.clear();
            }

            juce::RectangleList<int> invalid (bounds);
            invalid.subtract (valid);
            valid = bounds;

            if (! invalid.isEmpty())
            {
                for (const auto& area : invalid)
                    image.clear (area);

                juce::Graphics imageGraphics (image);
                imageGraphics.reduceClipRegion (invalid);
                owner.paintEntireComponent (imageGraphics, false);
            }

            g.drawImageAt (image, 0, 0);
        }

        bool invalidateAll() override { valid.clear(); return false; }
        bool invalidate (const juce::Rectangle<int>& area) override { valid.subtract (area); return false; }
        void releaseResources() override { image = {}; valid.clear(); }

    private:
        juce::Component& owner;
        juce::Image image;
        juce::RectangleList<int> valid;
    };
}

UiTestSupport::RetainedImage::RetainedImage (juce::Component& componentToUse) : component (&componentToUse)
{
    componentToUse.setCachedComponentImage (new RetainingImage (componentToUse));
}

UiTestSupport::RetainedImage::~RetainedImage()
{
    if (auto* c = component.getComponent())
        c->setCachedComponentImage (nullptr);
}

bool UiTestSupport::TimerTicks::waitFor (int count)
{
    // Generous: a busy machine may hold the message loop up for a while.
    constexpr int timeoutMs = 10000;
    const auto target = ticks + count;
    return TestSupport::pumpMessagesUntil ([&] { return ticks >= target; }, timeoutMs);
}

void UiTestSupport::clickThroughPeer (juce::Component& window, juce::Component& target, juce::int64& eventTime)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;

    constexpr juce::int64 stepMs = 50;
    const auto at = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat() * window.getDesktopScaleFactor();

    for (const auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, eventTime += stepMs);
}
