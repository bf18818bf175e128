#include "editor/LinkLauncher.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdlib>
 #include <fcntl.h>
 #include <string>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace
{
bool isAsciiLetter (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

bool isForbidden (juce::juce_wchar c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || juce::CharacterFunctions::isWhitespace (c)
           || c == '"' || c == '\'' || c == '\\' || c == '`' || c == '$';
}

// Host names, IPv4 addresses and bracketed IPv6 addresses, with an optional port.
bool isValidAuthority (const juce::String& authority)
{
    auto host = authority;

    if (host.startsWithChar ('['))
    {
        const auto close = host.indexOfChar (']');
        if (close < 2 || ! host.substring (1, close).containsOnly ("0123456789abcdefABCDEF:."))
            return false;

        const auto rest = host.substring (close + 1);
        return rest.isEmpty() || (rest.startsWithChar (':') && rest.length() > 1 && rest.substring (1).containsOnly ("0123456789"));
    }

    const auto colon = host.indexOfChar (':');
    if (colon >= 0)
    {
        const auto port = host.substring (colon + 1);
        if (port.isEmpty() || ! port.containsOnly ("0123456789"))
            return false;

        host = host.substring (0, colon);
    }

    if (host.isEmpty() || host.startsWithChar ('.') || host.startsWithChar ('-'))
        return false;

    for (auto c : host)
        if (! (isAsciiLetter (c) || isAsciiDigit (c) || c == '-' || c == '.'))
            return false;

    return true;
}

#if JUCE_LINUX || JUCE_BSD
// A fork that runs none of the host's fork handlers: a child of a process with
// other threads may make only async-signal-safe calls until it execs.
pid_t forkWithoutHandlers()
{
   #if defined (__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return ::_Fork();
   #else
    return ::fork();
   #endif
}

// The opener's full path, looked up before forking, since the search of PATH is
// not safe in the child. Empty when there is none that may be run.
std::string findOpener()
{
    const auto* path = std::getenv ("PATH");

    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
    {
        if (folder.isEmpty())
            continue;

        const auto candidate = (folder + "/xdg-open").toStdString();
        struct stat info {};

        if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }

    return {};
}

// In the first child, which ends at once: its child, the opener, is then no child
// of the host's, and the system reaps it whenever it ends. Only async-signal-safe
// calls from here on, since the host has other threads.
[[noreturn]] void startOpenerAndLeave (const char* const* arguments, int reportPipe)
{
    const auto opener = forkWithoutHandlers();

    if (opener > 0)
        ::_exit (0);

    if (opener == 0)
    {
        const auto devNull = ::open ("/dev/null", O_WRONLY);
        ::dup2 (devNull, STDOUT_FILENO);
        ::dup2 (devNull, STDERR_FILENO);

        if (devNull > STDERR_FILENO)
            ::close (devNull);

        ::execv (arguments[0], const_cast<char* const*> (arguments));
    }

    // The fork or the exec failed: say why, through the pipe that a successful exec closes.
    const auto error = errno;
    [[maybe_unused]] const auto written = ::write (reportPipe, &error, sizeof (error));
    ::_exit (127);
}
#endif
} // namespace

//==============================================================================
bool LinkLauncher::isSafeWebAddress (const juce::String& address)
{
    if (address.isEmpty() || address.length() > maximumAddressLength)
        return false;

    for (auto c : address)
        if (isForbidden (c))
            return false;

    const auto separator = address.indexOf ("://");
    if (separator < 0)
        return false;

    const auto scheme = address.substring (0, separator);
    if (! (scheme.equalsIgnoreCase ("http") || scheme.equalsIgnoreCase ("https")))
        return false;

    const auto afterScheme = address.substring (separator + 3);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");
    return isValidAuthority (authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd));
}

bool LinkLauncher::openWebAddress (const juce::String& address)
{
    if (! isSafeWebAddress (address))
        return false;

   #if JUCE_LINUX || JUCE_BSD
    return startOpener (address);
   #else
    return juce::URL (address).launchInDefaultBrowser();
   #endif
}

bool LinkLauncher::openWebAddress (const juce::URL& url)
{
    // The text the browser would get, with the framework's escaping applied.
    return openWebAddress (url.toString (true));
}

bool LinkLauncher::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    return startOpener (folder.getFullPathName());
   #else
    return folder.startAsProcess();
   #endif
}

bool LinkLauncher::startOpener (const juce::String& argument)
{
    JUCE_ASSERT_MESSAGE_THREAD
   #if JUCE_LINUX || JUCE_BSD
    // Made before forking: the children may not allocate.
    const auto opener = findOpener();

    if (opener.empty())
        return false;

    const char* const arguments[] = { opener.c_str(), argument.toRawUTF8(), nullptr };
    int report[2];

    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;

    const auto child = forkWithoutHandlers();

    if (child == 0)
        startOpenerAndLeave (arguments, report[1]);

    ::close (report[1]);

    if (child > 0)
        while (::waitpid (child, nullptr, 0) < 0 && errno == EINTR) {}

    // The pipe ends without a word once every write end has gone: the first child
    // has ended and the exec has closed the opener's.
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read (report[0], &error, sizeof (error))) < 0 && errno == EINTR) {}

    ::close (report[0]);
    return child > 0 && got == 0;
   #else
    juce::ignoreUnused (argument);
    return false;
   #endif
}

//==============================================================================
void SafeHyperlinkButton::clicked()
{
    LinkLauncher::openWebAddress (getURL());
}
