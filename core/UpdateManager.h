#pragma once

#include "core/StateManager.h"

class ServiceRequest;

/*  Asks the maker's service, on the background thread "UpdateChecker", whether
    a newer version exists and whether an offer is running. One check per start
    of the thread; the results are kept under a lock until the next check
    replaces all of them. Listeners hear of each check and of setting changes.

    The processor owns one, built with its StateManager; constructing it starts
    a check when either setting is on.
*/
class UpdateManager : public juce::Thread
{
public:
    struct Version
    {
        int major = 0;
        int minor = 0;
        int patch = 0;
    };

    /** Called on the "UpdateChecker" thread (checkStarted, checkCompleted) while the
        listener list is locked: post to the message thread and return. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void settingsChanged() {}
        virtual void checkStarted() {}
        virtual void checkCompleted() {}
    };

    //==============================================================================
    /** The base address is scheme and host without a trailing slash: https, or plain http
        for 127.0.0.1 or [::1] only; a check of any other ends as "Connection error". */
    explicit UpdateManager (StateManager& settings,
                            const juce::String& serviceBaseAddress = PELLOMIR2_SERVICE_BASE_URL);

    /** Ends a running check (it stops waiting for the service) before the members go. */
    ~UpdateManager() override;

    //==============================================================================
    /** Message thread. A listener is registered at most once; null is ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Results of the last check. Any thread. */
    juce::String getStatusText() const;
    juce::String getUpdateLink() const;
    juce::String getOfferTitle() const;
    juce::String getPromoLink() const;
    bool isUpdateAvailable() const;
    bool isOfferAvailable() const;

    /** Starts a check unless one is running. Message thread. */
    void checkNow();

    /** Store the setting, notify, and start a check when switched on. Message thread. */
    void setUpdatesEnabled (bool shouldBeEnabled);
    void setOffersEnabled (bool shouldBeEnabled);

    /** "1.2.3" -> 1, 2, 3; each part read like C atoi, but saturating instead of overflowing. */
    static Version parseVersion (const juce::String& text);

    /** Longest offer title kept, in characters; a longer one is cut. */
    static constexpr int maxTitleLength = 200;

    /** Longest link kept, in characters; a longer one counts as missing, since a cut link leads elsewhere. */
    static constexpr int maxLinkLength = 500;

    /** Characters that steer the layout instead of drawing a glyph: controls, bidirectional
        marks, embeddings, overrides and isolates, line and paragraph separators, the
        byte-order mark. No text kept from a reply holds one. */
    static bool isLayoutControl (juce::juce_wchar c) noexcept;

    /** What one reply of the service says; not valid for anything but a well-formed, complete answer.
        Its texts are fit to be shown: no layout controls, and no longer than the limits above. */
    struct Findings
    {
        bool valid = false;
        Version version;
        juce::String updateLink;
        juce::String offerTitle; // empty unless the offer is enabled
        juce::String promoLink;  // empty unless the offer is enabled
    };

    /** Reads the raw bytes of a reply, whatever they hold. Any thread. */
    static Findings readReply (const juce::MemoryBlock& reply);

    /** The address that a check fetches. */
    const juce::URL& getServiceURL() const noexcept { return url; }

    //==============================================================================
    StateManager& settings;

    /** Mirrors of the two settings; message thread only. */
    bool updatesEnabled = true;
    bool offersEnabled = true;

private:
    using ListenerArray = juce::Array<Listener*, juce::CriticalSection>;

    void run() override;
    juce::MemoryBlock fetchReply();
    void storeFindings (const Findings& findings);
    void setEnabled (bool& member, const StateManager::Setting& setting, bool shouldBeEnabled);
    void startCheckUnlessRunning();
    void notify (void (Listener::*callback)());

    juce::URL url;
    juce::ListenerList<Listener, ListenerArray> listeners;

    juce::CriticalSection lock;
    Version currentVersion;
    bool updateAvailable = false;
    juce::String statusText { "Check for updates now" };
    juce::String updateLink;
    bool offerAvailable = false;
    juce::String offerTitle;
    juce::String promoLink;

    // The request in flight, so that destruction can cancel it.
    juce::CriticalSection requestLock;
    ServiceRequest* request = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateManager)
};
