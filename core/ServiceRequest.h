#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/*  One GET of the maker's service that another thread can always end at once.

    The framework's stream cannot be woken while libcurl waits for a TLS
    handshake or for a connection whose SYN is dropped, and its time-outs are
    longer than a plug-in's destructor may wait. Here every wait is a short poll
    that cancel() wakes, and the whole request has its own time-outs.

    Only https goes out; plain http only to a loopback address (a service on this
    machine, such as a test's). Redirects are followed one at a time, each target
    under the same rule, and a request that went out over https never goes on over
    http.

    Made, performed and destroyed on one thread; cancel() from any thread while
    the object exists.
*/
class ServiceRequest
{
public:
    ServiceRequest (const juce::URL& url, size_t maxReplyBytes);
    ~ServiceRequest();

    //==============================================================================
    /** Blocks until the reply is complete (true, with its body in reply), failed, timed out or cancelled. Once. */
    bool perform (juce::MemoryBlock& reply);

    /** Makes perform() return false as soon as it can, or at once when it has not started. Any thread. */
    void cancel();

    //==============================================================================
    /** No connection may take longer; a reply that stalls this long fails. */
    static constexpr int connectTimeoutMs = 5000;
    static constexpr int stallTimeoutSeconds = 5;
    static constexpr int totalTimeoutMs = 15000;
    static constexpr int maxRedirects = 5;

    //==============================================================================
    /** The one protocol that a request to this address may use, as handed to the network
        library: "https", or "http" for the loopback addresses 127.0.0.1 and [::1] alone.
        Empty when the address may not be fetched. Any thread. */
    static juce::String getAllowedProtocol (const juce::String& address);

    /** True when a reply from one address may send the request on to the other: the target
        may be fetched, and never over http after https. Any thread. */
    static bool mayRedirect (const juce::String& from, const juce::String& to);

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> pimpl;

    JUCE_DECLARE_NON_COPYABLE (ServiceRequest)
};
