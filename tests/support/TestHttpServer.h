#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

/**
    A small HTTP/1.1 server on 127.0.0.1 inside the test process, for the catalogue and download
    tests: no test ever talks to a public service. It listens on a free port, answers each GET by
    its path (404 for unknown paths) and closes the connection after each answer.

    An answer can misbehave as servers and networks do: announce another length than it sends,
    drop the connection part-way through the body, trickle the body in small pieces, or hold the
    body back until the test releases it. Creating a server sets no_proxy, so that the network
    layer never sends loopback requests to a proxy of the machine.
*/
class TestHttpServer
{
public:
    /** One answer. */
    struct Response
    {
        int status = 200;
        juce::MemoryBlock body;
        juce::StringPairArray headers;              ///< extra header fields, such as "Location"
        juce::int64 announcedLength = -1;           ///< Content-Length sent; -1 the body's size
        bool sendContentLength = true;              ///< false: the end of the body is the closed connection
        juce::int64 dropAfterBytes = -1;            ///< close after this many body bytes (-1: never)
        int trickleBytes = 0;                       ///< send the body in pieces of this size, a short pause apart
        bool holdBody = false;                      ///< send the head, then wait for release() before the body

        static Response text (int status, const juce::String& text);
        static Response bytes (const juce::MemoryBlock& body);
        static Response redirect (int status, const juce::String& location);
    };

    TestHttpServer();
    ~TestHttpServer();

    /** "http://127.0.0.1:port" followed by the path. */
    juce::String url (const juce::String& path = {}) const;
    juce::URL getBaseUrl() const { return juce::URL (url()); }

    /** Serves the response for GETs of the path (without a query), replacing an earlier one. */
    void serve (const juce::String& path, Response response);

    /** Lets held bodies of this path go (this and later requests of it). */
    void release (const juce::String& path);

    /** The number of requests of the path so far. */
    int getRequestCount (const juce::String& path) const;

    /** The paths requested so far, in order. */
    juce::StringArray getRequestedPaths() const;

    /** The body bytes sent so far for the path. */
    juce::int64 getBodyBytesSent (const juce::String& path) const;

    /** True once a request of the path is waiting for release(). */
    bool isHolding (const juce::String& path) const;

private:
    void acceptLoop();
    void handleConnection (int socket);
    bool sendAll (int socket, const void* data, size_t size);
    void sendBody (int socket, const juce::String& path, const Response& response);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread acceptThread;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::map<juce::String, Response> responses;
    std::map<juce::String, int> requestCounts;
    std::map<juce::String, juce::int64> bytesSent;
    std::map<juce::String, int> holding;
    std::vector<juce::String> releasedPaths;
    juce::StringArray requestedPaths;
    std::vector<std::thread> connections;
    std::vector<int> openSockets;
};
