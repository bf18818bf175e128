/*
 * Runs a scripted loopback TCP server on one background thread and gives tests its port and a log
 * of what reached it. The constructor binds, listens and starts serve(), which accepts one
 * connection at a time and passes it to handle() to read the request and act out the chosen
 * behaviour. The connection count and the request lines are shared with the test thread under one
 * mutex, and each change wakes the waiting methods. The loops poll shouldStop(), so the destructor
 * can join the thread.
 */
#include "state/StubServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Counted from construction: past it, shouldStop() holds and the serving loops end even without a
// destructor call.
constexpr juce::uint32 lifetimeMs = 30000;

// Binds to port 0, which lets the kernel pick a free port, and reads the choice back with
// getsockname(). Returns -1 with port untouched on failure; otherwise the caller owns the
// descriptor.
int bindLoopback (int& port)
{
    const int fd = socket (AF_INET, SOCK_STREAM, 0);

    if (fd < 0)
        return -1;

    const int yes = 1;
    setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof (address);

    if (bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        close (fd);
        return -1;
    }

    port = ntohs (address.sin_port);
    return fd;
}
} // namespace

StubServer::StubServer (std::vector<std::string> r, Behaviour b)
    : replies (std::move (r)), behaviour (b), deadline (juce::Time::getMillisecondCounter() + lifetimeMs)
{
    listener = bindLoopback (port);

    if (listener < 0)
        return;

    if (behaviour == Behaviour::neverAccept)
    {
        // Nothing accepts; once the fillers occupy the whole backlog, the kernel drops further SYNs.
        if (listen (listener, 0) == 0)
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            address.sin_port = htons ((uint16_t) port);

            for (int i = 0; i < 2; ++i)
            {
                // Non-blocking, because a connect that meets a full backlog would otherwise hold
                // up the constructor.
                const int filler = socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                connect (filler, reinterpret_cast<sockaddr*> (&address), sizeof (address));
                // Kept open until the destructor, since the fillers must go on occupying the
                // backlog.
                backlogFillers.push_back (filler);
            }
        }

        return;
    }

    if (listen (listener, 4) == 0)
        thread = std::thread ([this] { serve(); });
}

StubServer::~StubServer()
{
    // The flag must be set before the join, or serve() would run on to its deadline. The listener
    // is closed only after the join because the thread still polls it.
    stopping = true;

    if (thread.joinable())
        thread.join();

    for (const auto filler : backlogFillers)
        close (filler);

    if (listener >= 0)
        close (listener);
}

juce::String StubServer::baseAddress() const { return "http://127.0.0.1:" + juce::String (port); }

juce::String StubServer::secureBaseAddress() const { return "https://127.0.0.1:" + juce::String (port); }

bool StubServer::waitForConnections (size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> guard (mutex);
    // The count covers the stub's whole life, so connections accepted before the call satisfy it
    // at once; false means the time ran out.
    return requestArrived.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return connections >= count; });
}

juce::String StubServer::refusingBaseAddress()
{
    int unused = 0;
    const int fd = bindLoopback (unused);
    close (fd); // bound but never listening: connections are refused
    return "http://127.0.0.1:" + juce::String (unused);
}

std::string StubServer::http (const std::string& body, const std::string& status)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

std::string StubServer::redirect (const std::string& location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

bool StubServer::waitForRequests (size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> guard (mutex);
    return requestArrived.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return lines.size() >= count; });
}

std::vector<std::string> StubServer::requestLines()
{
    std::lock_guard<std::mutex> guard (mutex);
    return lines;
}

bool StubServer::shouldStop() const { return stopping || juce::Time::getMillisecondCounter() > deadline; }

bool StubServer::waitReadable (int fd, int timeoutMs)
{
    pollfd entry { fd, POLLIN, 0 };
    return poll (&entry, 1, timeoutMs) > 0;
}

void StubServer::serve()
{
    for (size_t served = 0; ! shouldStop();)
    {
        if (! waitReadable (listener, 20))
            continue;

        const int connection = accept (listener, nullptr, nullptr);

        if (connection < 0)
            continue;

        {
            std::lock_guard<std::mutex> guard (mutex);
            ++connections;
        }
        requestArrived.notify_all();

        // Sends wake up now and then, so a client that stops reading cannot block the stub.
        const timeval sendTimeout { 0, 50 * 1000 };
        setsockopt (connection, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof (sendTimeout));

        // With two replies, successive connections get index 0, 1, 1 and so on. The list must not
        // be empty, as size() - 1 is unsigned; the constructor without replies passes one empty
        // string.
        handle (connection, replies[std::min (served++, replies.size() - 1)]);
        close (connection);
    }
}

void StubServer::handle (int connection, const std::string& reply)
{
    std::string request;
    char buffer[1024];

    // TCP may split the request anywhere, so bytes gather until the blank line that ends the
    // header.
    while (request.find ("\r\n\r\n") == std::string::npos && ! shouldStop())
    {
        if (! waitReadable (connection, 20))
            continue;

        const auto received = recv (connection, buffer, sizeof (buffer), 0);

        if (received <= 0)
            return;

        request.append (buffer, (size_t) received);
    }

    {
        std::lock_guard<std::mutex> guard (mutex);
        lines.push_back (request.substr (0, request.find ("\r\n")));
    }
    requestArrived.notify_all();

    if (behaviour == Behaviour::closeAtOnce)
        return;

    if (behaviour == Behaviour::silent)
    {
        // Hold the connection until the client gives up or the stub stops.
        while (! shouldStop())
            if (waitReadable (connection, 20) && recv (connection, buffer, sizeof (buffer), 0) <= 0)
                return;

        return;
    }

    for (size_t sent = 0; sent < reply.size() && ! shouldStop();)
    {
        // A send may take only part of the reply, so sent marks where the next one continues.
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        const auto result = send (connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);

        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;

        if (result <= 0)
            return;

        sent += (size_t) result;
    }

    shutdown (connection, SHUT_WR);
}
