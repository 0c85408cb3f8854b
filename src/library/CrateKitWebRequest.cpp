/*
 * Opens an HTTP connection and follows redirects by hand, so every hop is checked by
 * isPermittedLink before connecting. open loops as follows: it checks the link and makes a stream
 * that follows no redirects itself. It stores the stream under the lock unless the request was
 * cancelled, then connects. On a redirect status it resolves the Location against the current
 * address. cancel may come from another thread: it sets the flag and cancels the live stream under
 * the same lock. Permitted links are https to any host and http only to loopback hosts, with no
 * user name, control characters or backslashes.
 */
#include "CrateKitWebRequest.h"

namespace
{
    constexpr int maxPortNumber = 65535;

    bool isRedirectStatus (int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    bool isAllDigits (const juce::String& text)
    {
        return text.isNotEmpty() && text.containsOnly ("0123456789");
    }

    bool isLoopbackHost (const juce::String& host)
    {
        if (host.equalsIgnoreCase ("localhost") || host == "[::1]")
            return true;

        // Dotted IPv4 in 127.0.0.0/8, written out in full so that no other spelling slips through.
        juce::StringArray parts;
        parts.addTokens (host, ".", {});

        if (parts.size() != 4 || parts[0] != "127")
            return false;

        for (const auto& part : parts)
            if (! isAllDigits (part) || part.length() > 3 || part.getIntValue() > 255)
                return false;

        return true;
    }

    bool isValidPort (const juce::String& port)
    {
        // Example: "8080" passes, while "65536" and an empty port fail. The length bound keeps
        // getIntValue away from very long digit runs.
        return isAllDigits (port) && port.length() <= 5 && port.getIntValue() <= maxPortNumber;
    }

    // "host", "host:port", "[v6]" or "[v6]:port"; false for anything else.
    bool splitAuthority (const juce::String& authority, juce::String& host)
    {
        const auto isBracketed = authority.startsWithChar ('[');
        // For a bracketed host, hostEnd is one past ']', or 0 when there is none, which the next
        // test rejects. Otherwise it is the first ':' or -1 when there is no port. Example:
        // "[::1]:8080" gives host "[::1]" and rest ":8080"; "a:b:c" gives rest ":b:c", which
        // fails.
        const auto hostEnd = isBracketed ? authority.indexOfChar (']') + 1 : authority.indexOfChar (':');

        if (isBracketed && hostEnd <= 0)
            return false;

        host = hostEnd < 0 ? authority : authority.substring (0, hostEnd);
        const auto rest = hostEnd < 0 ? juce::String() : authority.substring (hostEnd);

        if (rest.isNotEmpty() && ! (rest.startsWithChar (':') && isValidPort (rest.substring (1))))
            return false;

        const auto name = isBracketed ? host.substring (1, host.length() - 1) : host;
        // Rejects an empty host such as ":80" or "[]", and stray brackets such as "a]b".
        return name.isNotEmpty() && ! name.containsAnyOf ("[]");
    }
}

CrateKitWebRequest::CrateKitWebRequest (int timeoutMs, int redirects)
    : connectionTimeoutMs (timeoutMs), maxRedirects (redirects)
{
}

CrateKitWebRequest::~CrateKitWebRequest()
{
    const juce::ScopedLock scope (lock);
    stream.reset();
}

int CrateKitWebRequest::open (const juce::URL& address)
{
    auto current = address;
    // A refused first link returns 0. A refused redirect target returns the previous redirect
    // status, for example 302.
    auto status = 0;

    for (int redirects = 0;; ++redirects)
    {
        if (! isPermittedLink (current))
            return status;

        auto next = std::make_unique<juce::WebInputStream> (current, false);
        // The framework must not follow redirects, or hops would skip the link check.
        next->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

        {
            const juce::ScopedLock scope (lock);
            // Checked before each hop, so a cancel between hops ends the loop with 0.
            if (cancelled)
                return 0;
            stream = std::move (next);
        }

        // The stream is only replaced on this thread, so it stays valid without the lock; cancel()
        // reaches it under the lock.
        status = stream->connect (nullptr) ? juce::jmax (0, stream->getStatusCode()) : 0;

        // Once maxRedirects hops have been followed, the redirect status itself is returned; with
        // 0, a 302 comes back as 302.
        if (! isRedirectStatus (status) || redirects >= maxRedirects)
            return status;

        // The framework's header parser drops the first header line of an answer; servers put
        // "Date" or "Server" there, never the Location.
        const auto location = stream->getResponseHeaders()["Location"].trim();
        if (location.isEmpty())
            return status;

        current = juce::URL (resolveLocation (current.toString (true), location));
    }
}

void CrateKitWebRequest::cancel()
{
    const juce::ScopedLock scope (lock);
    cancelled = true;

    // open swaps streams under the same lock, so cancel only ever reaches the stream that is
    // currently stored.
    if (stream != nullptr)
        stream->cancel();
}

bool CrateKitWebRequest::isPermittedLink (const juce::URL& link)
{
    const auto text = link.toString (true);

    // Any character up to space, DEL or a backslash refuses the link, so spaces must arrive
    // percent-encoded.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= ' ' || *p == 0x7f || *p == '\\')
            return false;

    const auto schemeEnd = text.indexOf ("://");
    // Refuses links with no scheme, including ones that start with "://".
    if (schemeEnd <= 0)
        return false;

    const auto scheme = text.substring (0, schemeEnd).toLowerCase();
    if (scheme != "https" && scheme != "http")
        return false;

    const auto afterScheme = text.substring (schemeEnd + 3);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd);

    // A user name would let "http://localhost:80@elsewhere/" pass for a loopback link.
    if (authority.containsChar ('@'))
        return false;

    juce::String host;
    if (! splitAuthority (authority, host))
        return false;

    // Plain http is allowed only to loopback hosts.
    return scheme == "https" || isLoopbackHost (host);
}

juce::String CrateKitWebRequest::resolveLocation (const juce::String& currentAddress, const juce::String& location)
{
    // A location containing "://" anywhere is taken as absolute and returned unchanged.
    if (location.containsIgnoreCase ("://"))
        return location;

    const auto schemeEnd = currentAddress.indexOf ("://");
    const auto scheme = currentAddress.substring (0, juce::jmax (0, schemeEnd));

    if (location.startsWith ("//"))
        return scheme + ":" + location;

    const auto afterScheme = schemeEnd < 0 ? 0 : schemeEnd + 3;
    const auto pathStart = currentAddress.indexOfAnyOf ("/?#", afterScheme);
    const auto origin = pathStart < 0 ? currentAddress : currentAddress.substring (0, pathStart);

    if (location.startsWithChar ('/'))
        return origin + location;

    const auto path = pathStart < 0 ? juce::String ("/") : currentAddress.substring (pathStart).upToFirstOccurrenceOf ("?", false, false)
                                                                                           .upToFirstOccurrenceOf ("#", false, false);
    return origin + path.upToLastOccurrenceOf ("/", true, false) + location;
}
