/*
 * Runs one update check on its own thread and publishes the outcome. run calls fetchReply, which
 * downloads the reply within a size limit, then storeReply, which parses it and replaces the
 * previous results under lock, where the getters read them. Failure travels as an empty string, so
 * a lost connection and an unusable reply end in the same state. requestLock is separate from
 * lock: it guards only the pointer through which the destructor cancels a running download.
 */
#include "core/UpdateManager.h"

#include <climits>

namespace
{
// A bad network must not keep the check (and a host's plug-in scan) waiting long.
constexpr int requestTimeoutMs = 5000;
constexpr int maxRedirects = 5;

// The real reply is a few hundred bytes. Anything far larger, or nested deeper
// than a few levels, is not one, and the recursive JSON parser must not see it.
constexpr size_t maxReplyBytes = 64 * 1024;
constexpr int maxReplyNesting = 32;

// Counts open brackets in one pass, without recursion. With a limit of 2, {"a":1} passes at depth
// 1, while {"a":[]} is refused at the inner bracket.
bool isNestedShallowerThan (const juce::String& text, int limit)
{
    int depth = 0;
    bool inString = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (inString)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it are still taken as text.
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                p.getAndAdvance();
            }
            else if (c == '"')
            {
                inString = false;
            }
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth >= limit)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}

// C atoi, but saturating at the int limits instead of overflowing.
int readLeadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // One above INT_MAX, because that is the magnitude of INT_MIN.
    constexpr juce::int64 limit = (juce::int64) INT_MAX + 1;
    juce::int64 magnitude = 0;

    // Capping after each digit keeps the product small: the largest step is 2147483648 * 10 + 9,
    // which fits 64 bits. "99999999999" thus ends at INT_MAX.
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = juce::jmin (limit, magnitude * 10 + (*p - '0'));

    return (int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX, negative ? -magnitude : magnitude);
}

// Compares numbers, not text, so 1.10.0 is greater than 1.9.5.
bool isGreater (const UpdateManager::Version& a, const UpdateManager::Version& b)
{
    if (a.major != b.major)
        return a.major > b.major;

    if (a.minor != b.minor)
        return a.minor > b.minor;

    return a.patch > b.patch;
}

juce::URL makeServiceURL (const juce::String& baseAddress)
{
    // libcurl sends nothing for a path with a raw blank, so the product name is escaped.
    const auto product = juce::URL::addEscapeChars (juce::String (JucePlugin_Name).toLowerCase(), false);
    // A product named "My Synth" gives <base>/plugins/my%20synth/offer.
    return juce::URL (baseAddress + "/plugins/" + product + "/offer");
}
} // namespace

//==============================================================================
UpdateManager::UpdateManager (StateManager& stateManager, const juce::String& serviceBaseAddress)
    : juce::Thread ("UpdateChecker"),
      settings (stateManager),
      url (makeServiceURL (serviceBaseAddress)),
      currentVersion (parseVersion (JucePlugin_VersionString))
{
    updatesEnabled = settings.getBoolValue (settings.updatesSetting.key, (bool) settings.updatesSetting.defaultValue);
    offersEnabled = settings.getBoolValue (settings.offersSetting.key, (bool) settings.offersSetting.defaultValue);

    // One request covers both updates and offers, so either setting is enough to start it. The
    // thread starts once the members are built. A listener added afterwards may miss this check's
    // callbacks and should read the getters too.
    if (updatesEnabled || offersEnabled)
        startCheckUnlessRunning();
}

UpdateManager::~UpdateManager()
{
    // A check waiting for the service ends at once instead of being killed.
    signalThreadShouldExit();

    {
        // Held during cancel: the stream is a local of fetchReply, which needs this lock to clear
        // the pointer before it can return.
        const juce::ScopedLock sl (requestLock);

        if (request != nullptr)
            request->cancel();
    }

    stopThread (2000);
}

//==============================================================================
void UpdateManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void UpdateManager::removeListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

void UpdateManager::notify (void (Listener::*callback)())
{
    // In order of registration (the list's own walk runs backwards); a listener
    // removed by an earlier callback is not called.
    const auto& array = listeners.getListeners();
    // Held through the callbacks, so removeListener on another thread waits until they return. A
    // callback must therefore not wait for a thread that is adding or removing listeners. The lock
    // is re-entrant, so a callback may remove its own listener.
    const juce::ScopedLock sl (array.getLock());

    // Iterating over a copy keeps the walk steady when a callback changes the list.
    const auto snapshot = array;

    for (auto* listener : snapshot)
        if (array.contains (listener))
            (listener->*callback)();
}

//==============================================================================
juce::String UpdateManager::getStatusText() const
{
    // Each getter locks on its own, so two calls in a row can return results of different checks
    // if one finishes in between.
    const juce::ScopedLock sl (lock);
    return statusText;
}

juce::String UpdateManager::getUpdateLink() const
{
    const juce::ScopedLock sl (lock);
    return updateLink;
}

juce::String UpdateManager::getOfferTitle() const
{
    const juce::ScopedLock sl (lock);
    return offerTitle;
}

juce::String UpdateManager::getPromoLink() const
{
    const juce::ScopedLock sl (lock);
    return promoLink;
}

bool UpdateManager::isUpdateAvailable() const
{
    const juce::ScopedLock sl (lock);
    return updateAvailable;
}

bool UpdateManager::isOfferAvailable() const
{
    const juce::ScopedLock sl (lock);
    return offerAvailable;
}

//==============================================================================
void UpdateManager::checkNow() { startCheckUnlessRunning(); }

// A request made while a check is running is dropped, not queued.
void UpdateManager::startCheckUnlessRunning()
{
    if (! isThreadRunning())
        startThread();
}

void UpdateManager::setUpdatesEnabled (bool shouldBeEnabled)
{
    setEnabled (updatesEnabled, settings.updatesSetting, shouldBeEnabled);
}

void UpdateManager::setOffersEnabled (bool shouldBeEnabled)
{
    setEnabled (offersEnabled, settings.offersSetting, shouldBeEnabled);
}

void UpdateManager::setEnabled (bool& member, const StateManager::Setting& setting, bool shouldBeEnabled)
{
    // Setting the same value again neither notifies nor starts a check.
    if (member == shouldBeEnabled)
        return;

    settings.setValue (setting.key, shouldBeEnabled);
    // Changed before notifying, so that listeners read the new value.
    member = shouldBeEnabled;
    notify (&Listener::settingsChanged);

    if (shouldBeEnabled)
        startCheckUnlessRunning();
}

//==============================================================================
UpdateManager::Version UpdateManager::parseVersion (const juce::String& text)
{
    const auto rest = text.fromFirstOccurrenceOf (".", false, false);

    Version version;
    version.major = readLeadingInt (text.upToFirstOccurrenceOf (".", false, false));
    version.minor = readLeadingInt (rest.upToFirstOccurrenceOf (".", false, false));
    version.patch = readLeadingInt (rest.fromFirstOccurrenceOf (".", false, false));
    return version;
}

//==============================================================================
void UpdateManager::run()
{
    notify (&Listener::checkStarted);
    // Stored before checkCompleted, so its listeners find the new results; a failed fetch is
    // stored and announced as well.
    storeReply (fetchReply());
    notify (&Listener::checkCompleted);
}

juce::String UpdateManager::fetchReply()
{
    juce::WebInputStream stream (url, false);
    stream.withConnectionTimeout (requestTimeoutMs).withNumRedirectsToFollow (maxRedirects);

    {
        const juce::ScopedLock sl (requestLock);
        request = &stream;
    }

    // The destructor cancels the request it finds; one asked to exit before that never starts.
    juce::MemoryOutputStream body;
    bool complete = ! threadShouldExit() && stream.connect (nullptr);

    while (complete && ! stream.isExhausted())
    {
        char buffer[4096];
        const auto bytesRead = stream.read (buffer, (int) sizeof (buffer));

        // A negative read result counts as 0, since converting it to size_t would give a huge
        // number. The size is tested before writing, so body holds at most 65536 bytes.
        if (threadShouldExit() || body.getDataSize() + (size_t) juce::jmax (0, bytesRead) > maxReplyBytes)
            complete = false;
        else if (bytesRead <= 0)
            break;
        else
            body.write (buffer, (size_t) bytesRead);
    }

    {
        // Cleared before stream goes out of scope, or the destructor could cancel a dead object.
        const juce::ScopedLock sl (requestLock);
        request = nullptr;
    }

    return complete ? body.toString() : juce::String();
}

void UpdateManager::storeReply (const juce::String& reply)
{
    juce::var parsed;
    juce::var data;

    const bool parses = reply.isNotEmpty() && isNestedShallowerThan (reply, maxReplyNesting)
                        && juce::JSON::parse (reply, parsed).wasOk();
    bool valid = parses && (bool) parsed.getProperty ("success", false);

    if (valid)
    {
        data = parsed.getProperty ("data", {});
        valid = data.isObject();
    }

    // If a check above failed, data is void and these reads return their defaults, so no separate
    // branch is needed.
    const auto remote = parseVersion (data.getProperty ("version", "").toString());
    const auto link = data.getProperty ("updateLink", "").toString();
    const bool offerEnabled = (bool) data.getProperty ("isEnabled", false);
    const auto title = offerEnabled ? data.getProperty ("title", "").toString() : juce::String();
    const auto promo = offerEnabled ? data.getProperty ("promoLink", "").toString() : juce::String();

    // Text that holds no number parses as 0.0.0, so that version counts as missing. The link is
    // required even when the version is not newer, and an offer without both is discarded too.
    valid = valid && (remote.major > 0 || remote.minor > 0 || remote.patch > 0) && link.isNotEmpty();

    // Taken only after parsing, so the getters wait for nothing but the assignments.
    const juce::ScopedLock sl (lock);

    if (! valid)
    {
        // Results of an earlier successful check are cleared too.
        updateAvailable = false;
        statusText = "Connection error";
        updateLink = {};
        offerAvailable = false;
        offerTitle = {};
        promoLink = {};
        return;
    }

    // With 1.2.0 installed, a remote 1.2.0 or 1.1.9 counts as up to date and its link is dropped.
    updateAvailable = isGreater (remote, currentVersion);
    statusText = updateAvailable ? juce::String (juce::CharPointer_UTF8 ("\xef\x83\x9a  New version available!"))
                                 : juce::String ("Up to date");
    updateLink = updateAvailable ? link : juce::String();

    // An offer needs both title and link; a disabled one left both empty above.
    offerAvailable = title.isNotEmpty() && promo.isNotEmpty();
    offerTitle = offerAvailable ? title : juce::String();
    promoLink = offerAvailable ? promo : juce::String();
}
