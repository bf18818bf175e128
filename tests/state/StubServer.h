#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/*  A one-purpose HTTP server for the update check: bound to 127.0.0.1 on an
    ephemeral port, it answers the connections it accepts with the given raw
    replies in turn (the last one repeats) and records each request line. It
    stops by itself after a while, so a failing test never leaves it running.
*/
class StubServer
{
public:
    enum class Behaviour
    {
        reply,       // send the raw reply, then close
        closeAtOnce, // read the request, close without a byte
        silent,      // read the request, then never answer (also a TLS handshake)
        neverAccept, // a full backlog: the client's SYN is dropped, its connect never completes
    };

    explicit StubServer (std::vector<std::string> replies, Behaviour behaviour = Behaviour::reply);
    explicit StubServer (Behaviour b) : StubServer (std::vector<std::string> { {} }, b) {}
    ~StubServer();

    /** "http://127.0.0.1:<port>" */
    juce::String baseAddress() const;

    /** "https://127.0.0.1:<port>": the stub never answers the handshake. */
    juce::String secureBaseAddress() const;

    /** Waits until at least count connections have been accepted. */
    bool waitForConnections (size_t count, int timeoutMs);

    /** Waits until at least count requests have arrived. */
    bool waitForRequests (size_t count, int timeoutMs);
    std::vector<std::string> requestLines();

    /** A reply with a JSON content type and a length. */
    static std::string http (const std::string& body, const std::string& status = "200 OK");

    /** A "302 Found" to the given address, which may be relative. */
    static std::string redirect (const std::string& location);

    /** A local port on which nothing listens. */
    static juce::String refusingBaseAddress();

private:
    void serve();
    void handle (int connection, const std::string& reply);
    bool waitReadable (int fd, int timeoutMs);
    bool shouldStop() const;

    std::vector<std::string> replies;
    Behaviour behaviour;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    const juce::uint32 deadline;

    std::mutex mutex;
    std::condition_variable requestArrived;
    std::vector<std::string> lines;
    size_t connections = 0;
    std::vector<int> backlogFillers;

    std::thread thread;
};
