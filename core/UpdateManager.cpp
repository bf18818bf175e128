#include "core/UpdateManager.h"
#include "core/ServiceRequest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

namespace
{
// The real reply is a few hundred bytes. Anything far larger is not one.
constexpr size_t maxReplyBytes = 64 * 1024;

using Json = nlohmann::json;

// A value of the reply as the framework's var, so that it converts to text and to
// bool as the reply rules expect ("2" and 2 are the same version, 1 is true). An
// object or an array where a value belongs counts as missing.
juce::var valueOf (const Json& object, const char* key)
{
    const auto found = object.find (key);

    if (found == object.end())
        return {};

    switch (found->type())
    {
        case Json::value_t::boolean:
            return found->get<bool>();

        case Json::value_t::number_integer:
            return (juce::int64) found->get<std::int64_t>();

        case Json::value_t::number_unsigned:
        {
            const auto value = found->get<std::uint64_t>();
            return value <= (std::uint64_t) std::numeric_limits<juce::int64>::max() ? juce::var ((juce::int64) value)
                                                                                     : juce::var ((double) value);
        }

        case Json::value_t::number_float: // always finite: the library refuses a reply with a number too large
            return found->get<double>();

        case Json::value_t::string:
        {
            // The framework's strings end at a NUL, which the reply may hold escaped; it goes.
            auto text = found->get<std::string>();
            text.erase (std::remove (text.begin(), text.end(), '\0'), text.end());
            return juce::String::fromUTF8 (text.data(), (int) text.size());
        }

        case Json::value_t::null:
        case Json::value_t::object:
        case Json::value_t::array:
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }

    return {};
}

juce::String textOf (const Json& object, const char* key) { return valueOf (object, key).toString(); }

const Json noData = Json::object();

bool isLineBreakOrTab (juce::juce_wchar c)
{
    return (c >= '\t' && c <= '\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The reply's text as it may be shown: line breaks and tabs become blanks, the other
// layout controls go, and the ends are trimmed.
juce::String shownTextOf (const Json& object, const char* key)
{
    const auto text = textOf (object, key);
    juce::String shown;
    shown.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isLineBreakOrTab (c))
            shown += ' ';
        else if (! UpdateManager::isLayoutControl (c))
            shown += c;
    }

    return shown.trim();
}

juce::String titleOf (const Json& object, const char* key)
{
    const auto title = shownTextOf (object, key);
    return title.length() > UpdateManager::maxTitleLength ? title.substring (0, UpdateManager::maxTitleLength).trimEnd() : title;
}

juce::String linkOf (const Json& object, const char* key)
{
    const auto link = shownTextOf (object, key);
    return link.length() > UpdateManager::maxLinkLength ? juce::String() : link;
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
    // A killed thread would take the host down with it. Every wait of the check is a
    // short poll that the cancel wakes, so the thread ends by itself, and soon.
    signalThreadShouldExit();

    {
        const juce::ScopedLock sl (requestLock);

        if (request != nullptr)
            request->cancel();
    }

    waitForThreadToExit (-1);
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
    storeFindings (readReply (fetchReply()));
    notify (&Listener::checkCompleted);
}

juce::MemoryBlock UpdateManager::fetchReply()
{
    ServiceRequest stream (url, maxReplyBytes);

    {
        const juce::ScopedLock sl (requestLock);
        request = &stream;
    }

    // The destructor cancels the request it finds; one asked to exit before that never starts.
    juce::MemoryBlock body;
    const bool complete = ! threadShouldExit() && stream.perform (body);

    {
        const juce::ScopedLock sl (requestLock);
        request = nullptr;
    }

    return complete ? body : juce::MemoryBlock();
}

bool UpdateManager::isLayoutControl (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f)                           // C0, DEL and C1 controls
           || c == 0x061c || c == 0x200e || c == 0x200f                    // bidirectional marks
           || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) // embeddings, overrides, isolates
           || c == 0x2028 || c == 0x2029 || c == 0xfeff;
}

UpdateManager::Findings UpdateManager::readReply (const juce::MemoryBlock& replyBytes)
{
    // Strict JSON in UTF-8 (a leading byte-order mark is skipped). The library refuses
    // malformed text and invalid UTF-8, reads numbers of any length without overflowing,
    // and neither parses nor frees nested values recursively.
    const auto* text = static_cast<const char*> (replyBytes.getData());
    const auto parsed = Json::parse (text, text + replyBytes.getSize(), nullptr, false);
    const auto found = parsed.find ("data");
    const bool valid = (bool) valueOf (parsed, "success") && found != parsed.end() && found->is_object();
    const auto& data = valid ? *found : noData; // a reference: copying a value copies it recursively

    Findings findings;
    findings.version = parseVersion (textOf (data, "version"));
    findings.updateLink = linkOf (data, "updateLink");

    if ((bool) valueOf (data, "isEnabled"))
    {
        findings.offerTitle = titleOf (data, "title");
        findings.promoLink = linkOf (data, "promoLink");
    }

    const auto& v = findings.version;
    findings.valid = valid && (v.major > 0 || v.minor > 0 || v.patch > 0) && findings.updateLink.isNotEmpty();
    return findings;
}

void UpdateManager::storeFindings (const Findings& findings)
{
    const juce::ScopedLock sl (lock);

    if (! findings.valid)
    {
        updateAvailable = false;
        statusText = "Connection error";
        updateLink = {};
        offerAvailable = false;
        offerTitle = {};
        promoLink = {};
        return;
    }

    updateAvailable = isGreater (findings.version, currentVersion);
    statusText = updateAvailable ? juce::String (juce::CharPointer_UTF8 ("\xef\x83\x9a  New version available!"))
                                 : juce::String ("Up to date");
    updateLink = updateAvailable ? findings.updateLink : juce::String();

    offerAvailable = findings.offerTitle.isNotEmpty() && findings.promoLink.isNotEmpty();
    offerTitle = offerAvailable ? findings.offerTitle : juce::String();
    promoLink = offerAvailable ? findings.promoLink : juce::String();
}
