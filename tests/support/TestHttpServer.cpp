/*
 * Runs a loopback HTTP listener on a background accept thread and gives each accepted socket its
 * own thread. That thread reads the request head, looks up the response for the path, and writes
 * the head and then the body through sendBody. Registered responses, request counts, sent-byte
 * totals, held-body counts and released paths are all shared under one mutex. The condition
 * variable wake carries both stop requests and releases. The destructor has to sequence shutdown:
 * it sets the stop flag, wakes waiters, joins the accept thread, shuts down the open sockets, and
 * then joins the connection threads.
 */
#include "TestHttpServer.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>

namespace
{
    constexpr int pollIntervalMs = 50;            // how often waiting loops look at the stop flag
    constexpr int requestTimeoutMs = 10000;       // a client that sends no request in this time is dropped
    // The wait after every trickled piece, including the last: a 1000-byte body in 100-byte pieces
    // takes ten pieces and ten pauses, so at least about 200 ms.
    constexpr int tricklePauseMs = 20;
    // If the head grows this large without a blank line, reading stops and whatever arrived is
    // parsed as is.
    constexpr size_t maxRequestHeadBytes = 65536;

    // Statuses missing from the table still get a well-formed status line, with the reason
    // "Status".
    juce::String reasonPhrase (int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 204: return "No Content";
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 307: return "Temporary Redirect";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            case 503: return "Service Unavailable";
            default:  return "Status";
        }
    }
}

TestHttpServer::Response TestHttpServer::Response::text (int status, const juce::String& text)
{
    // The body is the UTF-8 bytes of the text, with no terminating zero.
    Response response;
    response.status = status;
    response.body = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return response;
}

TestHttpServer::Response TestHttpServer::Response::bytes (const juce::MemoryBlock& body)
{
    // The status is left at its default of 200.
    Response response;
    response.body = body;
    return response;
}

TestHttpServer::Response TestHttpServer::Response::redirect (int status, const juce::String& location)
{
    // The status is whatever the caller passes, such as 301, 302 or 307; the body is just the text
    // "moved".
    auto response = text (status, "moved");
    response.headers.set ("Location", location);
    return response;
}

//==================================================================================================
TestHttpServer::TestHttpServer()
{
    // Requests to this server must never go through a proxy configured on the machine.
    setenv ("no_proxy", "127.0.0.1,localhost", 1);
    // The variables stay set for the rest of the process, even after this server is gone.
    setenv ("NO_PROXY", "127.0.0.1,localhost", 1);

    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which is read back with getsockname below.
    address.sin_port = 0;

    // On failure the server keeps port 0 and starts no accept thread; the destructor's joinable
    // check covers that case.
    if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (listener, 16) != 0)
    {
        jassertfalse;
        return;
    }

    socklen_t length = sizeof (address);
    ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
    // The port comes back in network byte order.
    port = ntohs (address.sin_port);
    // Started last, so the thread only runs once the listener and port are ready.
    acceptThread = std::thread ([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    {
        // Under the mutex, so that no waiting connection misses the news.
        const std::scoped_lock scope (mutex);
        stopping = true;
    }

    // Wakes bodies held for release and cuts trickle pauses short.
    wake.notify_all();

    // The accept loop notices the flag within one poll interval; joining it first stops the
    // connections vector from growing while it is walked below.
    if (acceptThread.joinable())
        acceptThread.join();

    {
        const std::scoped_lock scope (mutex);
        // Shutting the sockets down unblocks recv and send in the connection threads; each handler
        // still closes its own socket.
        for (auto socket : openSockets)
            ::shutdown (socket, SHUT_RDWR);
    }

    // Joined outside the mutex because each handler locks it to remove its socket before it
    // returns.
    for (auto& connection : connections)
        connection.join();

    ::close (listener);
}

juce::String TestHttpServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

void TestHttpServer::serve (const juce::String& path, Response response)
{
    const std::scoped_lock scope (mutex);
    // A later serve for the same path replaces the earlier answer; only requests that arrive
    // afterwards see the new one.
    responses[path] = std::move (response);
}

void TestHttpServer::release (const juce::String& path)
{
    {
        const std::scoped_lock scope (mutex);
        // Paths are never removed, so every later held request for this path passes straight
        // through.
        releasedPaths.push_back (path);
    }

    wake.notify_all();
}

int TestHttpServer::getRequestCount (const juce::String& path) const
{
    const std::scoped_lock scope (mutex);
    const auto found = requestCounts.find (path);
    // A path that was never requested counts 0.
    return found == requestCounts.end() ? 0 : found->second;
}

juce::StringArray TestHttpServer::getRequestedPaths() const
{
    const std::scoped_lock scope (mutex);
    return requestedPaths;
}

juce::int64 TestHttpServer::getBodyBytesSent (const juce::String& path) const
{
    const std::scoped_lock scope (mutex);
    const auto found = bytesSent.find (path);
    return found == bytesSent.end() ? 0 : found->second;
}

bool TestHttpServer::isHolding (const juce::String& path) const
{
    const std::scoped_lock scope (mutex);
    const auto found = holding.find (path);
    // holding counts the waiters per path; it goes back to 0 once they are released.
    return found != holding.end() && found->second > 0;
}

//==================================================================================================
void TestHttpServer::acceptLoop()
{
    while (! stopping)
    {
        pollfd waiting { listener, POLLIN, 0 };
        // The poll timeout makes the loop check the stop flag at least every 50 ms while no client
        // connects.
        if (::poll (&waiting, 1, pollIntervalMs) <= 0)
            continue;

        const auto socket = ::accept (listener, nullptr, nullptr);
        if (socket < 0)
            continue;

        // Recorded under the mutex so the destructor sees the socket and can join its thread.
        const std::scoped_lock scope (mutex);
        openSockets.push_back (socket);
        connections.emplace_back ([this, socket] { handleConnection (socket); });
    }
}

// Loops over partial sends. MSG_NOSIGNAL turns a client that has gone away into an error return
// instead of SIGPIPE. An error or a zero-byte send gives false.
bool TestHttpServer::sendAll (int socket, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto sent = ::send (socket, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;

        bytes += sent;
        size -= (size_t) sent;
    }

    return true;
}

void TestHttpServer::handleConnection (int socket)
{
    // The request head: everything up to the blank line.
    std::string head;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) requestTimeoutMs;

    // Reading stops at the blank line, the size cap, a stop request or the deadline. A closed or
    // failing recv breaks out early.
    while (head.find ("\r\n\r\n") == std::string::npos && head.size() < maxRequestHeadBytes && ! stopping
           && juce::Time::getMillisecondCounter() < deadline)
    {
        pollfd waiting { socket, POLLIN, 0 };
        if (::poll (&waiting, 1, pollIntervalMs) <= 0)
            continue;

        char buffer[4096];
        const auto received = ::recv (socket, buffer, sizeof (buffer), 0);
        if (received <= 0)
            break;

        head.append (buffer, (size_t) received);
    }

    // For "GET /a?b=1 HTTP/1.1" the target is "/a?b=1" and the path is "/a".
    const auto requestLine = juce::String (head).upToFirstOccurrenceOf ("\r\n", false, false);
    const auto target = requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    const auto path = target.upToFirstOccurrenceOf ("?", false, false);

    // Non-GET requests and empty heads fall through to this 404 and are not counted.
    Response response = Response::text (404, "not found");

    if (requestLine.startsWith ("GET "))
    {
        const std::scoped_lock scope (mutex);
        // Counted even when no response is registered and the answer is 404.
        ++requestCounts[path];
        requestedPaths.add (path);

        if (const auto found = responses.find (path); found != responses.end())
            response = found->second;
    }

    // With announcedLength set, a 1000-byte body can claim to be 2000 bytes long.
    const auto length = response.announcedLength >= 0 ? response.announcedLength : (juce::int64) response.body.getSize();
    juce::String headText;
    headText << "HTTP/1.1 " << response.status << " " << reasonPhrase (response.status) << "\r\n"
             << "Server: spoolwick-test\r\n";

    for (const auto& key : response.headers.getAllKeys())
        headText << key << ": " << response.headers[key] << "\r\n";

    // A 204 never carries Content-Length.
    if (response.sendContentLength && response.status != 204)
        headText << "Content-Length: " << length << "\r\n";

    headText << "Connection: close\r\n\r\n";

    // The body goes out only if the whole head did.
    if (sendAll (socket, headText.toRawUTF8(), headText.getNumBytesAsUTF8()))
        sendBody (socket, path, response);

    {
        const std::scoped_lock scope (mutex);
        // Removed before closing, so the destructor never shuts down a descriptor number that the
        // system may already have given to something else.
        openSockets.erase (std::remove (openSockets.begin(), openSockets.end(), socket), openSockets.end());
    }

    ::shutdown (socket, SHUT_RDWR);
    ::close (socket);
}

void TestHttpServer::sendBody (int socket, const juce::String& path, const Response& response)
{
    // The head is already sent. The per-path holding count lets a test poll isHolding before it
    // calls release.
    if (response.holdBody)
    {
        std::unique_lock scope (mutex);
        ++holding[path];
        wake.wait (scope, [&]
        {
            return stopping || std::find (releasedPaths.begin(), releasedPaths.end(), path) != releasedPaths.end();
        });
        --holding[path];
    }

    // With a 1000-byte body and dropAfterBytes 300, only 300 bytes go out before the close, while
    // the head still announced 1000.
    auto size = (juce::int64) response.body.getSize();
    if (response.dropAfterBytes >= 0)
        size = juce::jmin (size, response.dropAfterBytes);

    // Without trickling, the whole body is one piece. The jmax keeps the step positive, and a
    // negative trickleBytes counts as no trickling.
    const auto pieceSize = response.trickleBytes > 0 ? (juce::int64) response.trickleBytes : juce::jmax ((juce::int64) 1, size);
    auto* data = static_cast<const char*> (response.body.getData());

    // The stop flag is checked between pieces, so a stopping server stops mid-body.
    for (juce::int64 position = 0; position < size && ! stopping; position += pieceSize)
    {
        const auto piece = juce::jmin (pieceSize, size - position);
        if (! sendAll (socket, data + position, (size_t) piece))
            return;

        {
            std::unique_lock scope (mutex);
            // Totals grow only after a piece has been fully sent.
            bytesSent[path] += piece;

            // A pause between pieces that ends early when the server stops.
            if (response.trickleBytes > 0)
                wake.wait_for (scope, std::chrono::milliseconds (tricklePauseMs), [this] { return stopping.load(); });
        }
    }
}
