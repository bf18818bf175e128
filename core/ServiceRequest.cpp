/*
 * Downloads one address into memory, bounded by a byte limit, time limits and a cancel flag. On
 * Linux and BSD, perform() follows redirects itself: each hop goes through transfer() and
 * runTransfer(), while libcurl hands the data to write(). On other platforms it reads the
 * framework's stream in chunks and follows no redirect. Both variants ask getAllowedProtocol()
 * before connecting. cancel() shares only an atomic flag and a wake-up with a running perform(),
 * so it can come from another thread.
 */
#include "core/ServiceRequest.h"

#if JUCE_LINUX || JUCE_BSD
 #include <curl/curl.h>
 #include <mutex>

//==============================================================================
struct ServiceRequest::Pimpl
{
    Pimpl (const juce::URL& url, size_t limit) : address (url.toString (true).toStdString()), maxBytes (limit)
    {
        // libcurl's global set-up is not safe to run on two threads at once.
        static std::mutex initialising;
        // Held until the constructor returns, so it also covers curl_easy_init(), which runs the
        // global set-up itself if nothing has done so yet.
        const std::lock_guard<std::mutex> guard (initialising);

        multi = curl_multi_init();
        easy = curl_easy_init();
    }

    ~Pimpl()
    {
        // libcurl wants the easy handle detached from the multi handle before either is cleaned
        // up, hence the order here.
        if (multi != nullptr && easy != nullptr && added)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }

    // libcurl calls this from curl_multi_perform(), on the thread that runs perform(). A reply of
    // exactly maxBytes passes: with a limit of 1000 and 900 bytes held, 100 more are taken but 101
    // fail the transfer.
    static size_t write (char* data, size_t size, size_t count, void* userData)
    {
        auto& self = *static_cast<Pimpl*> (userData);
        const auto bytes = size * count;

        // Returning less than was given fails the transfer.
        if (self.cancelled || self.body.getSize() + bytes > self.maxBytes)
            return 0;

        self.body.append (data, bytes);
        return bytes;
    }

    // Sets what stays the same for every hop; transfer() adds the address, the protocol and the
    // remaining time. The chain stops at the first option that libcurl rejects, and perform() then
    // fails before anything is sent.
    bool configure()
    {
        const auto* version = curl_version_info (CURLVERSION_NOW);
        userAgent = std::string ("curl/") + (version != nullptr ? version->version : "");

        // Redirects are followed by perform(), so that each target is checked first.
        return curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) connectTimeoutMs) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, (long) stallTimeoutSeconds) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, write) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK
               // Ending a request must not wait for a name lookup to finish.
               && curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
    }

    // Blocks until the request ends. reply is written only on success, so a failed or cancelled
    // request leaves the caller's block as it was.
    bool perform (juce::MemoryBlock& reply)
    {
        if (multi == nullptr || easy == nullptr || cancelled || ! configure())
            return false;

        const auto started = juce::Time::getMillisecondCounter();
        juce::String current (address);

        for (int redirects = 0;; ++redirects)
        {
            // All hops share one time budget: if the first takes 3000 ms, the second gets
            // totalTimeoutMs minus 3000. The unsigned subtraction stays right when the millisecond
            // counter wraps.
            const auto elapsedMs = (int) (juce::Time::getMillisecondCounter() - started);

            if (! transfer (current, totalTimeoutMs - elapsedMs))
                return false;

            char* location = nullptr;

            if (curl_easy_getinfo (easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK)
                return false;

            // No redirect target means this was the last hop. The HTTP status is not consulted, so
            // the body of an error page counts as a reply too.
            if (location == nullptr)
            {
                reply = body;
                return true;
            }

            // The text behind location belongs to the easy handle, so it is copied before the next
            // transfer reuses that handle.
            const juce::String target (location);

            // redirects counts those already followed. If maxRedirects were 3, up to four
            // transfers could run, and a redirect answered by the fourth would end the request.
            if (redirects == maxRedirects || ! mayRedirect (current, target))
                return false;

            current = target;
        }
    }

    // One GET of one address, restricted to the protocol that the address allows.
    bool transfer (const juce::String& target, int timeoutMs)
    {
        const auto protocol = getAllowedProtocol (target).toStdString();
        const auto url = target.toStdString();

        // A spent budget must stop here, because libcurl takes a time-out of 0 to mean no limit.
        if (protocol.empty() || timeoutMs <= 0 || cancelled)
            return false;

        // Drops the body that came with a redirect, so that only the last hop's data is returned
        // and the byte limit counts afresh for each hop.
        body.reset();

        if (curl_easy_setopt (easy, CURLOPT_URL, url.c_str()) != CURLE_OK
            || curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, protocol.c_str()) != CURLE_OK
            || curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, protocol.c_str()) != CURLE_OK
            || curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, (long) timeoutMs) != CURLE_OK)
            return false;

        added = curl_multi_add_handle (multi, easy) == CURLM_OK;

        if (! added)
            return false;

        const bool complete = runTransfer();
        // Detached after failures as well, so that the next hop can add the same handle again.
        curl_multi_remove_handle (multi, easy);
        added = false;
        return complete;
    }

    bool runTransfer()
    {
        // Each poll is short, and cancel() wakes it; libcurl's time-outs end a request that stalls.
        for (int running = 1; running > 0 && ! cancelled;)
        {
            if (curl_multi_perform (multi, &running) != CURLM_OK)
                return false;

            if (running > 0 && curl_multi_poll (multi, nullptr, 0, 100, nullptr) != CURLM_OK)
                return false;
        }

        if (cancelled)
            return false;

        // No running transfer means only that it has ended, not that it succeeded. The outcome is
        // in the message queue: a refusal by write(), for instance, arrives here as a result other
        // than CURLE_OK.
        int queued = 0;

        while (auto* message = curl_multi_info_read (multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                return message->data.result == CURLE_OK;

        return false;
    }

    void cancel()
    {
        // Set before the wake-up, so that the woken loop finds it. Nothing clears it again: any
        // later perform() on this object fails at once.
        cancelled = true;

        if (multi != nullptr)
            curl_multi_wakeup (multi);
    }

    const std::string address;
    const size_t maxBytes;
    std::string userAgent;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool added = false;
    std::atomic<bool> cancelled { false };
    juce::MemoryBlock body;
};

#else
//==============================================================================
// The framework's own streams elsewhere: there its cancel reaches the system's request.
struct ServiceRequest::Pimpl
{
    Pimpl (const juce::URL& url, size_t limit) : address (url.toString (true)), stream (url, false), maxBytes (limit)
    {
        // The framework's stream follows redirects without showing their targets, so none is followed.
        stream.withConnectionTimeout (connectTimeoutMs).withNumRedirectsToFollow (0);
    }

    bool perform (juce::MemoryBlock& reply)
    {
        const auto started = juce::Time::getMillisecondCounter();

        if (cancelled || getAllowedProtocol (address).isEmpty() || ! stream.connect (nullptr))
            return false;

        juce::MemoryOutputStream body;

        while (! stream.isExhausted())
        {
            char buffer[4096];
            const auto bytesRead = stream.read (buffer, (int) sizeof (buffer));

            // The negative check must precede the cast to size_t, which would turn -1 into a huge
            // number. The limit is tested before the chunk is stored, so body never grows beyond
            // maxBytes.
            if (cancelled || bytesRead < 0 || body.getDataSize() + (size_t) bytesRead > maxBytes
                || juce::Time::getMillisecondCounter() - started > (juce::uint32) totalTimeoutMs)
                return false;

            if (bytesRead == 0)
                break;

            body.write (buffer, (size_t) bytesRead);
        }

        reply = body.getMemoryBlock();
        // A cancel that arrives after the last read still makes the request fail, although reply
        // has been filled by then.
        return ! cancelled;
    }

    void cancel()
    {
        // The flag goes first, so that a read cut short by the stream's cancel is seen as
        // cancelled and not as the end of the data.
        cancelled = true;
        stream.cancel();
    }

    const juce::String address;
    juce::WebInputStream stream;
    const size_t maxBytes;
    std::atomic<bool> cancelled { false };
};
#endif

//==============================================================================
namespace
{
struct AddressParts
{
    juce::String scheme, host;
};

#if JUCE_LINUX || JUCE_BSD
// Read by libcurl's own parser, so that the host checked is the one it would connect to.
bool splitAddress (const juce::String& address, AddressParts& parts)
{
    const std::unique_ptr<CURLU, decltype (&curl_url_cleanup)> url (curl_url(), curl_url_cleanup);
    char* scheme = nullptr;
    char* host = nullptr;

    // With no flags set, an address without a scheme is refused and not completed by a guess.
    const bool split = url != nullptr && curl_url_set (url.get(), CURLUPART_URL, address.toRawUTF8(), 0) == CURLUE_OK
                       && curl_url_get (url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
                       && curl_url_get (url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;

    if (split)
        parts = { juce::String (scheme), juce::String (host) };

    // Reached on failure too: a part that was not fetched is still null, which curl_free()
    // accepts. The strings in parts are copies by now.
    curl_free (scheme);
    curl_free (host);
    return split;
}
#else
bool splitAddress (const juce::String& address, AddressParts& parts)
{
    const juce::URL url (address);
    parts = { url.getScheme(), url.getDomain() };
    return parts.scheme.isNotEmpty() && parts.host.isNotEmpty();
}
#endif
} // namespace

// Returns the protocol in the lower-case form that transfer() passes to libcurl, or an empty
// string for a refused address. "HTTPS" in capitals gives "https"; "ftp" gives nothing.
juce::String ServiceRequest::getAllowedProtocol (const juce::String& address)
{
    AddressParts parts;

    if (! splitAddress (address, parts))
        return {};

    if (parts.scheme.equalsIgnoreCase ("https"))
        return "https";

    // Plain http is allowed only to the local machine, and the host is compared as text:
    // "localhost" is refused, since a name would first have to be looked up.
    if (parts.scheme.equalsIgnoreCase ("http") && (parts.host == "127.0.0.1" || parts.host == "[::1]"))
        return "http";

    return {};
}

// Both ends must be allowed by themselves, and encryption may be gained but not lost: loopback
// http to https passes, while https to http fails even when the target is loopback.
bool ServiceRequest::mayRedirect (const juce::String& from, const juce::String& to)
{
    const auto before = getAllowedProtocol (from);
    const auto after = getAllowedProtocol (to);
    return before.isNotEmpty() && after.isNotEmpty() && ! (before == "https" && after == "http");
}

//==============================================================================
ServiceRequest::ServiceRequest (const juce::URL& url, size_t maxReplyBytes)
    : pimpl (std::make_unique<Pimpl> (url, maxReplyBytes))
{
}

ServiceRequest::~ServiceRequest() = default;

bool ServiceRequest::perform (juce::MemoryBlock& reply) { return pimpl->perform (reply); }

// May run while perform() is blocked on another thread; the object has to outlive both calls.
void ServiceRequest::cancel() { pimpl->cancel(); }
