#include "editor/LinkLauncher.h"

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

// Openers that have been started; each is reaped once it has ended, so none stays a zombie.
// Deleted with the framework's other singletons, before static destruction.
class StartedOpeners : public juce::DeletedAtShutdown
{
public:
    ~StartedOpeners() override { clearSingletonInstance(); }

    bool start (const juce::String& argument)
    {
        openers.erase (std::remove_if (openers.begin(), openers.end(), [] (auto& p) { return ! p->isRunning(); }),
                       openers.end());

        // No shell between us and the opener: the argument reaches it as one word, read by nobody else.
        auto opener = std::make_unique<juce::ChildProcess>();
        if (! opener->start (juce::StringArray { "xdg-open", argument }, 0))
            return false;

        openers.push_back (std::move (opener));
        return true;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (StartedOpeners)

private:
    std::vector<std::unique_ptr<juce::ChildProcess>> openers;
};

JUCE_IMPLEMENT_SINGLETON (StartedOpeners)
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
    return StartedOpeners::getInstance()->start (argument);
}

//==============================================================================
void SafeHyperlinkButton::clicked()
{
    LinkLauncher::openWebAddress (getURL());
}
