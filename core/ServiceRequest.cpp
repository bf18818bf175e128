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
        const std::lock_guard<std::mutex> guard (initialising);

        multi = curl_multi_init();
        easy = curl_easy_init();
    }

    ~Pimpl()
    {
        if (multi != nullptr && easy != nullptr && added)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }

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

    bool configure()
    {
        const auto* version = curl_version_info (CURLVERSION_NOW);
        userAgent = std::string ("curl/") + (version != nullptr ? version->version : "");

        return curl_easy_setopt (easy, CURLOPT_URL, address.c_str()) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_MAXREDIRS, (long) maxRedirects) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) connectTimeoutMs) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, (long) totalTimeoutMs) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, (long) stallTimeoutSeconds) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, write) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK
               // Ending a request must not wait for a name lookup to finish.
               && curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
    }

    bool perform (juce::MemoryBlock& reply)
    {
        if (multi == nullptr || easy == nullptr || cancelled || ! configure())
            return false;

        added = curl_multi_add_handle (multi, easy) == CURLM_OK;

        if (! added)
            return false;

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

        int queued = 0;

        while (auto* message = curl_multi_info_read (multi, &queued))
        {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy && message->data.result == CURLE_OK)
            {
                reply = body;
                return true;
            }
        }

        return false;
    }

    void cancel()
    {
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
    Pimpl (const juce::URL& url, size_t limit) : stream (url, false), maxBytes (limit)
    {
        stream.withConnectionTimeout (connectTimeoutMs).withNumRedirectsToFollow (maxRedirects);
    }

    bool perform (juce::MemoryBlock& reply)
    {
        const auto started = juce::Time::getMillisecondCounter();

        if (cancelled || ! stream.connect (nullptr))
            return false;

        juce::MemoryOutputStream body;

        while (! stream.isExhausted())
        {
            char buffer[4096];
            const auto bytesRead = stream.read (buffer, (int) sizeof (buffer));

            if (cancelled || bytesRead < 0 || body.getDataSize() + (size_t) bytesRead > maxBytes
                || juce::Time::getMillisecondCounter() - started > (juce::uint32) totalTimeoutMs)
                return false;

            if (bytesRead == 0)
                break;

            body.write (buffer, (size_t) bytesRead);
        }

        reply = body.getMemoryBlock();
        return ! cancelled;
    }

    void cancel()
    {
        cancelled = true;
        stream.cancel();
    }

    juce::WebInputStream stream;
    const size_t maxBytes;
    std::atomic<bool> cancelled { false };
};
#endif

//==============================================================================
ServiceRequest::ServiceRequest (const juce::URL& url, size_t maxReplyBytes)
    : pimpl (std::make_unique<Pimpl> (url, maxReplyBytes))
{
}

ServiceRequest::~ServiceRequest() = default;

bool ServiceRequest::perform (juce::MemoryBlock& reply) { return pimpl->perform (reply); }

void ServiceRequest::cancel() { pimpl->cancel(); }
