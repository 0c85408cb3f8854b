#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    One HTTP GET of the download manager: the catalogue or a pack file, run on its worker thread.

    Only https links are requested, and plain http only to this machine (the tests' own server);
    a "file:" or any other link is never opened, so a catalogue can never make us read a local
    file. Redirects are followed here rather than by the network layer, so that every hop passes
    the same check as the first address.

    Another thread may cancel the request at any time: a connect or a read that is waiting on the
    network then returns at once, and no later hop is made.
*/
class CrateKitWebRequest
{
public:
    /** A request that gives up connecting after the time-out and follows at most maxRedirects. */
    CrateKitWebRequest (int connectionTimeoutMs, int maxRedirects);
    ~CrateKitWebRequest();

    /** Connects to the address and follows redirects; returns the HTTP status of the last answer,
        or 0 when no answer arrived (no connection, a refused address, a cancel). A redirect to a
        refused address, or one too many, ends with that redirect's status. Worker thread. */
    int open (const juce::URL& address);

    /** The body of the last answer, or null before open or when none arrived. Only the thread that
        called open may read it. */
    juce::WebInputStream* getStream() const noexcept { return stream.get(); }

    /** Stops a connect or read under way and any later one. Any thread. */
    void cancel();

    /** True for an https link, or a plain http link to a loopback host ("localhost", 127.x.x.x,
        [::1]), with a host, no user name or password, and no spaces or control characters. Any thread. */
    static bool isPermittedLink (const juce::URL& link);

    /** The address a redirect's Location header points at, resolved against the current address:
        absolute links as they are, "//host/..." with the current scheme, "/path" on the current
        host, anything else beside the current path. */
    static juce::String resolveLocation (const juce::String& currentAddress, const juce::String& location);

private:
    const int connectionTimeoutMs;
    const int maxRedirects;

    juce::CriticalSection lock;                       // guards the two below against cancel()
    std::unique_ptr<juce::WebInputStream> stream;     // replaced only by the thread in open()
    bool cancelled = false;

    JUCE_DECLARE_NON_COPYABLE (CrateKitWebRequest)
};
