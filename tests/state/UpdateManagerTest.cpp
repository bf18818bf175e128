/*
 * Checks UpdateManager and ServiceRequest against local stub servers and tables of inputs. The
 * fixture tests build a StateManager, point an UpdateManager at a StubServer, wait for a check to
 * end and compare status text, links and offer. Since an enabled setting makes the constructor
 * start a check, tests that need a listener from the beginning switch both settings off first and
 * call checkNow() themselves. The plain tests call version parsing, reply reading and the address
 * rules directly, without a network. The expected results take 1.0.0 as the running version.
 */
#include "core/ServiceRequest.h"
#include "core/UpdateManager.h"
#include "state/ScopedFreshHome.h"
#include "state/StubServer.h"
#include "support/ParameterTree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace
{
// Goes through CharPointer_UTF8 because juce::String's plain char constructor is meant for ASCII
// only.
const juce::String newVersionText = juce::String (juce::CharPointer_UTF8 ("\xef\x83\x9a  New version available!"));

// Counts callbacks for the test thread to read. The counters are atomic because callbacks may
// arrive on another thread while a test looks at them.
struct RecordingListener : UpdateManager::Listener
{
    void settingsChanged() override { ++settings; }
    void checkStarted() override { ++started; }
    void checkCompleted() override
    {
        // Counted before the signal, so a test woken by the event already sees the new value.
        ++completed;
        completedEvent.signal();
    }

    std::atomic<int> settings { 0 };
    std::atomic<int> started { 0 };
    std::atomic<int> completed { 0 };
    juce::WaitableEvent completedEvent;
};

// The settings store and parameter tree that an UpdateManager needs; requests
// go to 127.0.0.1 only, never through a proxy.
class UpdateCheck : public ::testing::Test
{
protected:
    UpdateCheck()
    {
        // Both spellings are cleared before a test creates its manager, as network libraries read
        // these variables from the environment.
        for (auto* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
            unsetenv (name);
        setenv ("no_proxy", "*", 1);
    }

    // Must run before the manager is constructed: with both settings off its constructor starts no
    // check, which leaves the test to choose the moment.
    void switchChecksOff()
    {
        state.setValue (state.updatesSetting.key, false);
        state.setValue (state.offersSetting.key, false);
    }

    // Builds the manager with both settings off, registers the listener, then runs one check.
    std::unique_ptr<UpdateManager> checkedManager (const juce::String& base)
    {
        // A check started by the constructor could finish before the listener is added, and the
        // checkNow() in runCheck() would then no longer be the only check.
        switchChecksOff();
        auto manager = std::make_unique<UpdateManager> (state, base);
        manager->addListener (&listener);
        runCheck (*manager);
        return manager;
    }

    // Returns once the check has reported completion and its thread has ended, so a following
    // checkNow() is not swallowed by a check still running. ASSERT_TRUE leaves only this helper,
    // not the calling test. A listener used for several checks has its event reset first, as a
    // leftover signal would end the wait at once.
    void runCheck (UpdateManager& manager)
    {
        manager.checkNow();
        ASSERT_TRUE (listener.completedEvent.wait (15000));
        ASSERT_TRUE (manager.waitForThreadToExit (2000));
    }

    // Declaration order matters: state takes host.apvts, so host must exist first and go later,
    // and home encloses the life of both.
    ScopedFreshHome home;
    ParameterTreeHost host;
    StateManager state { host.apvts, getExcludedParameterIDs() };
    RecordingListener listener;
};

// Both arguments are pasted in as raw JSON, not quoted: reply ("[1]", "false") has the body
// {"success": false, "data": [1]}. A string value therefore needs its own quotes.
std::string reply (const std::string& data, const std::string& success = "true")
{
    return StubServer::http ("{\"success\": " + success + ", \"data\": " + data + "}");
}
} // namespace

//==============================================================================
TEST (UpdateVersion, ParsesLikeAtoiWithoutOverflow)
{
    struct Row
    {
        const char* text;
        int major, minor, patch;
    };
    // Each dot-separated part is read by itself, as atoi would: leading blanks and a sign are
    // accepted, reading stops at the first character that is no digit, and a part without a
    // leading number is 0. So "ver1.2.3" gives 0, 2, 3, because "ver1" starts with a letter. Parts
    // after the third are ignored. Values outside int are clamped: 2147483648 is one too many and
    // becomes INT_MAX.
    const Row rows[] = {
        { "1.2.3", 1, 2, 3 },
        { "2", 2, 0, 0 },
        { "1.2", 1, 2, 0 },
        { "1.2.3.4", 1, 2, 3 },
        { "1.x.3", 1, 0, 3 },
        { "ver1.2.3", 0, 2, 3 },
        { "", 0, 0, 0 },
        { " \t7.-1.+2", 7, -1, 2 },
        { "99999999999.1.0", INT_MAX, 1, 0 },
        { "-99999999999999999999999.0.1", INT_MIN, 0, 1 },
        { "2147483647.2147483648.0", INT_MAX, INT_MAX, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto v = UpdateManager::parseVersion (row.text);
        EXPECT_EQ (v.major, row.major);
        EXPECT_EQ (v.minor, row.minor);
        EXPECT_EQ (v.patch, row.patch);
    }
}

// No base address is passed here, so the URL shows the built-in service address with the blank in
// the path escaped as %20. Nothing is requested, since no thread runs.
TEST_F (UpdateCheck, BothSettingsOffStartsNoCheck)
{
    switchChecksOff();
    UpdateManager manager (state);

    EXPECT_FALSE (manager.updatesEnabled);
    EXPECT_FALSE (manager.offersEnabled);
    EXPECT_FALSE (manager.isThreadRunning());
    EXPECT_EQ (manager.getStatusText(), "Check for updates now");
    EXPECT_EQ (manager.getServiceURL().toString (false),
               juce::String (PELLOMIR2_SERVICE_BASE_URL) + "/plugins/pellomir%202/offer");
}

// The settings are left at their defaults in a fresh store, which is enough for the constructor to
// start a check.
TEST_F (UpdateCheck, ConstructionChecksAndSendsTheEscapedPath)
{
    StubServer stub ({ reply (R"({"version": "1.0.0", "updateLink": "https://example.invalid/u"})") });
    UpdateManager manager (state, stub.baseAddress());

    // front() below needs at least one logged line, so the test stops here if no request came.
    ASSERT_TRUE (stub.waitForRequests (1, 10000));
    EXPECT_EQ (stub.requestLines().front(), "GET /plugins/pellomir%202/offer HTTP/1.1");

    // No listener is registered, so the end of the thread is what makes the status final.
    ASSERT_TRUE (manager.waitForThreadToExit (10000));
    EXPECT_EQ (manager.getStatusText(), "Up to date");
}

TEST_F (UpdateCheck, RepliesAreValidatedInOrder)
{
    // Fragments without braces, so that rows can append further members to the same data object.
    const std::string newer = R"("version": "1.0.1", "updateLink": "https://example.invalid/u")";
    const std::string current = R"("version": "1.0.0", "updateLink": "https://example.invalid/u")";
    const char* link = "https://example.invalid/u";

    struct Row
    {
        const char* name;
        std::string response;
        // False shows up as the status "Connection error", with no update and no offer.
        bool valid;
        const char* updateLink; // empty: no update
        const char* offerTitle; // empty: no offer
    };

    // A reply counts as valid only with a true success, a data object, a version above 0.0.0 and a
    // link that is not empty; the link is needed even when the version is not newer. The offer is
    // judged separately: a missing title, promo link or switch drops the offer but keeps the reply
    // valid. The HTTP status plays no part, as the 500 row shows. In the row of numbers and
    // booleans, version 1.1 reads as "1.1", thus 1.1.0 and newer than 1.0.0, link 7 becomes "7"
    // and title true becomes "1".
    const Row rows[] = {
        { "newer patch", reply ("{" + newer + "}"), true, link, "" },
        { "same version", reply ("{" + current + "}"), true, "", "" },
        { "older version", reply (R"({"version": "0.9.9", "updateLink": "x"})"), true, "", "" },
        { "major only", reply (R"({"version": "2", "updateLink": "x"})"), true, "x", "" },
        { "numeric version", reply (R"({"version": 2, "updateLink": "x"})"), true, "x", "" },
        { "version 0.0.0", reply (R"({"version": "0.0.0", "updateLink": "x"})"), false, "", "" },
        { "no version", reply (R"({"updateLink": "x"})"), false, "", "" },
        { "empty link", reply (R"({"version": "1.1.0", "updateLink": ""})"), false, "", "" },
        { "success false", reply ("{" + newer + "}", "false"), false, "", "" },
        { "success missing", StubServer::http ("{\"data\": {" + newer + "}}"), false, "", "" },
        { "data missing", StubServer::http (R"({"success": true})"), false, "", "" },
        { "data a string", reply (R"("1.0.1")"), false, "", "" },
        { "data an array", reply (R"([1, 0, 1])"), false, "", "" },
        { "top level an array", StubServer::http ("[{\"success\": true}]"), false, "", "" },
        { "offer", reply ("{" + current + R"(, "isEnabled": true, "title": "Sale", "promoLink": "p"})"), true, "", "Sale" },
        { "offer with update", reply ("{" + newer + R"(, "isEnabled": true, "title": "Sale", "promoLink": "p"})"), true, link,
          "Sale" },
        { "offer without title", reply ("{" + current + R"(, "isEnabled": true, "title": "", "promoLink": "p"})"), true, "", "" },
        { "offer not enabled", reply ("{" + current + R"(, "title": "Sale", "promoLink": "p"})"), true, "", "" },
        { "error status, valid body", StubServer::http (R"({"success": true, "data": {)" + newer + "}}", "500 Oops"), true,
          link, "" },
        { "empty body", StubServer::http (""), false, "", "" },
        { "not JSON", StubServer::http ("<html>Not here</html>"), false, "", "" },
        { "deeply nested", StubServer::http (std::string (60000, '[')), false, "", "" },
        { "very large", reply ("{" + newer + ", \"pad\": \"" + std::string (4 << 20, 'x') + "\"}"), false, "", "" },
        // Objects and arrays count as missing; numbers and booleans read as text.
        { "link an object", reply (R"({"version": "1.0.1", "updateLink": {"href": "u"}})"), false, "", "" },
        { "version an array", reply (R"({"version": [2, 0, 0], "updateLink": "x"})"), false, "", "" },
        { "success an object", StubServer::http ("{\"success\": {}, \"data\": {" + newer + "}}"), false, "", "" },
        { "title an array", reply ("{" + current + R"(, "isEnabled": true, "title": ["Sale"], "promoLink": "p"})"), true, "", "" },
        { "promo link an object", reply ("{" + current + R"(, "isEnabled": true, "title": "Sale", "promoLink": {}})"), true, "", "" },
        { "offer switch an array", reply ("{" + current + R"(, "isEnabled": [true], "title": "Sale", "promoLink": "p"})"), true, "", "" },
        { "numbers and booleans as text", reply (R"({"version": 1.1, "updateLink": 7, "isEnabled": 1, "title": true, "promoLink": "p"})"),
          true, "7", "1" },
        // Integers of any length are read without overflowing; a number too large for a double fails the reply.
        { "integer of 19 digits", reply ("{" + newer + R"(, "id": 1000000000000000000})"), true, link, "" },
        { "negative integer of 25 digits", reply ("{" + newer + R"(, "id": -1234567890123456789012345})"), true, link, "" },
        { "exponent of 10 digits", reply ("{" + newer + R"(, "id": 1e4294967296})"), false, "", "" },
        { "long number inside a string", reply ("{" + newer + R"(, "id": "1e4294967296 12345678901234567890"})"), true, link, "" },
        // Only JSON is read: a minus must be followed by a digit, strings are in double quotes.
        { "minus, a letter, 18 zeros", reply ("{" + newer + R"(, "id": -a000000000000000000})"), false, "", "" },
        { "minus, a byte-order mark, 18 zeros", reply ("{" + newer + ", \"id\": -\xef\xbb\xbf" "000000000000000000}"), false, "",
          "" },
        { "minus, U+10FFFF, 18 zeros", reply ("{" + newer + ", \"id\": -\xf4\x8f\xbf\xbf" "000000000000000000}"), false, "", "" },
        { "single quotes", StubServer::http ("{'success': true, 'data': {'version': '1.0.1', 'updateLink': 'u'}}"), false, "", "" },
        { "text after the reply", StubServer::http (R"({"success": true, "data": {)" + newer + "}} x"), false, "", "" },
        { "not UTF-8", reply ("{" + newer + ", \"id\": \"\xff\"}"), false, "", "" },
        { "lone surrogate escape", reply ("{" + newer + R"(, "id": "\ud800"})"), false, "", "" },
        { "only a byte-order mark", StubServer::http ("\xef\xbb\xbf"), false, "", "" },
        { "byte-order mark first", StubServer::http ("\xef\xbb\xbf{\"success\": true, \"data\": {" + newer + "}}"), true, link, "" },
        { "deeply nested, closed", reply ("{" + newer + ", \"x\": " + std::string (30000, '[') + std::string (30000, ']') + "}"), true,
          link, "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Declared in this order so that the manager is destroyed first, while its stub and
        // listener still exist.
        StubServer stub ({ row.response });
        RecordingListener rowListener;
        switchChecksOff();
        UpdateManager manager (state, stub.baseAddress());
        manager.addListener (&rowListener);
        manager.checkNow();
        ASSERT_TRUE (rowListener.completedEvent.wait (15000));
        manager.removeListener (&rowListener);

        const bool update = juce::String (row.updateLink).isNotEmpty();
        // An invalid reply is tested first, because it decides the status whatever the link column
        // says.
        const auto status = ! row.valid ? juce::String ("Connection error") : update ? newVersionText : "Up to date";
        EXPECT_EQ (manager.getStatusText(), status);
        EXPECT_EQ (manager.isUpdateAvailable(), update);
        EXPECT_EQ (manager.getUpdateLink(), row.updateLink);
        EXPECT_EQ (manager.isOfferAvailable(), juce::String (row.offerTitle).isNotEmpty());
        EXPECT_EQ (manager.getOfferTitle(), row.offerTitle);
        // The rows with an offer all carry the promo link "p"; without an offer the manager must
        // not hand out a promo link, even if the reply had one.
        EXPECT_EQ (manager.getPromoLink(), juce::String (row.offerTitle).isNotEmpty() ? "p" : "");
        // "Object 0x" is how juce::var prints an object as text, so this catches an object that
        // slipped through as a link or title.
        EXPECT_FALSE (manager.getUpdateLink().startsWith ("Object 0x") || manager.getOfferTitle().startsWith ("Object 0x"));
    }
}

TEST_F (UpdateCheck, ConnectionFailuresAreConnectionErrors)
{
    struct Row
    {
        const char* name;
        // Null means that no server takes part and a refusing address is used.
        std::unique_ptr<StubServer> stub;
    };
    Row rows[2] = {
        { "refused", nullptr },
        { "closed without reply", std::make_unique<StubServer> (StubServer::Behaviour::closeAtOnce) },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The fixture's listener serves both rows, so no signal may carry over from the first.
        listener.completedEvent.reset();
        const auto base = row.stub != nullptr ? row.stub->baseAddress() : StubServer::refusingBaseAddress();
        const auto manager = checkedManager (base);
        EXPECT_EQ (manager->getStatusText(), "Connection error");
        EXPECT_FALSE (manager->isUpdateAvailable());
    }
}

// The stub answers the first check with an update and an offer, and the second with the same
// version and link but success false. Only clearing the earlier findings can make the later
// expectations hold.
TEST_F (UpdateCheck, FailedCheckClearsEarlierFindings)
{
    StubServer stub ({ reply (R"({"version": "1.0.1", "updateLink": "u", "isEnabled": true, "title": "t", "promoLink": "p"})"),
                       reply (R"({"version": "1.0.1", "updateLink": "u"})", "false") });
    const auto manager = checkedManager (stub.baseAddress());
    // Without these findings in place the checks after the second run would prove nothing, hence
    // ASSERT.
    ASSERT_TRUE (manager->isUpdateAvailable());
    ASSERT_TRUE (manager->isOfferAvailable());

    listener.completedEvent.reset();
    runCheck (*manager);

    EXPECT_EQ (manager->getStatusText(), "Connection error");
    EXPECT_FALSE (manager->isUpdateAvailable());
    EXPECT_FALSE (manager->isOfferAvailable());
    EXPECT_EQ (manager->getUpdateLink(), "");
    EXPECT_EQ (manager->getOfferTitle(), "");
    EXPECT_EQ (manager->getPromoLink(), "");
}

TEST_F (UpdateCheck, SwitchingSettings)
{
    // The silent stub keeps the first check waiting through the steps below, so no completion
    // changes the status text or makes room for a second check.
    StubServer stub (StubServer::Behaviour::silent);
    switchChecksOff();
    UpdateManager manager (state, stub.baseAddress());
    manager.addListener (&listener);

    // Off again: nothing at all.
    manager.setUpdatesEnabled (false);
    // Setting a value that is already in place must not notify, so the count stays at 0 here and
    // then rises by one for each real change.
    EXPECT_EQ (listener.settings, 0);
    EXPECT_FALSE (manager.isThreadRunning());

    // On: saved, notified, and a check starts at once.
    manager.setUpdatesEnabled (true);
    EXPECT_TRUE (manager.updatesEnabled);
    // The fallback passed is the opposite of the expected value, so an entry that was never saved
    // fails the test.
    EXPECT_TRUE (state.getBoolValue ("UpdatesSetting", false));
    EXPECT_EQ (listener.settings, 1);
    ASSERT_TRUE (stub.waitForRequests (1, 10000));

    // On while that check waits: saved and notified, but no second check; nor from checkNow.
    manager.setOffersEnabled (true);
    manager.checkNow();
    EXPECT_TRUE (state.getBoolValue ("OffersSetting", false));
    EXPECT_EQ (listener.settings, 2);
    // Still 1: neither the second setting nor checkNow() may start a check while one is running.
    EXPECT_EQ (listener.started, 1);

    // Off: saved and notified; the results stay.
    manager.setOffersEnabled (false);
    EXPECT_FALSE (manager.offersEnabled);
    EXPECT_FALSE (state.getBoolValue ("OffersSetting", true));
    EXPECT_EQ (listener.settings, 3);
    // The text from before the first check, as that check has not completed yet.
    EXPECT_EQ (manager.getStatusText(), "Check for updates now");

    juce::Thread::sleep (200);
    EXPECT_EQ (stub.requestLines().size(), 1u);
}

TEST_F (UpdateCheck, ListenersInOrderOfAdditionOnce)
{
    // Writes its id into a log shared by several listeners, so that the order of the calls can be
    // compared afterwards.
    struct Ordered : UpdateManager::Listener
    {
        Ordered (std::vector<int>& l, int i) : log (l), id (i) {}
        void checkStarted() override { log.push_back (id); }
        std::vector<int>& log;
        int id;
    };

    StubServer stub ({ reply (R"({"version": "1.0.0", "updateLink": "u"})") });
    std::vector<int> log;
    Ordered first (log, 1), second (log, 2), removed (log, 3);

    switchChecksOff();
    UpdateManager manager (state, stub.baseAddress());
    manager.addListener (&first);
    manager.addListener (&second);
    // A second registration of the same listener and the null below must both be ignored.
    // Otherwise the log would hold 1, 2, 1 instead of 1, 2.
    manager.addListener (&first);
    manager.addListener (&removed);
    manager.addListener (nullptr);
    manager.removeListener (&removed);
    // runCheck() waits on this listener's event, so it has to be registered as well.
    manager.addListener (&listener);
    runCheck (manager);

    // Read only after runCheck() has seen the thread end, so nothing can still be writing to the
    // plain vector.
    EXPECT_EQ (log, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (listener.started, 1);
    EXPECT_EQ (listener.completed, 1);
}

// The service accepts but never answers: the request must not outlast its time-out ...
TEST_F (UpdateCheck, SilentServiceTimesOut)
{
    StubServer stub (StubServer::Behaviour::silent);
    // Taken before the manager exists, so the measured time includes its construction and the wait
    // for its thread.
    const auto started = juce::Time::getMillisecondCounter();
    const auto manager = checkedManager (stub.baseAddress());

    EXPECT_EQ (manager->getStatusText(), "Connection error");
    // The limit lies well below the 30 seconds after which the stub itself lets go, so it is the
    // client that must give up. Unsigned subtraction stays right even if the millisecond counter
    // wraps between the two readings.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 12000u);
}

// ... and destruction ends it at once, with run() finishing by itself (a killed
// thread would never report the check as completed).
TEST_F (UpdateCheck, DestructionEndsAWaitingCheck)
{
    StubServer stub (StubServer::Behaviour::silent);
    auto manager = std::make_unique<UpdateManager> (state, stub.baseAddress());
    manager->addListener (&listener);
    // With the request logged, the check is waiting for the reply when the manager is destroyed,
    // rather than still connecting.
    ASSERT_TRUE (stub.waitForRequests (1, 10000));
    ASSERT_EQ (listener.completed, 0);

    const auto before = juce::Time::getMillisecondCounter();
    // Completion is reported during this call, so the listener must outlive the manager; as a
    // fixture member it does.
    manager.reset();
    const auto took = juce::Time::getMillisecondCounter() - before;

    EXPECT_LT (took, 1500u);
    EXPECT_EQ (listener.completed, 1);
}

// A check stalled where the network library waits (a TLS handshake never answered, a
// SYN dropped) must end by itself when the plug-in goes: a killed thread aborts the host.
TEST_F (UpdateCheck, DestructionEndsAStalledCheck)
{
    struct Row
    {
        const char* name;
        StubServer::Behaviour behaviour;
        bool secure;
        int stalledForMs; // after the stub took the connection, if it takes one at all
    };
    // The two TLS rows differ only in how long the handshake has been stuck, 1 or 3 seconds,
    // before destruction. In the last row the stall comes earlier, while the TCP connection is
    // still being set up.
    const Row rows[] = {
        { "TLS handshake never answered", StubServer::Behaviour::silent, true, 1000 },
        { "TLS handshake, destroyed later", StubServer::Behaviour::silent, true, 3000 },
        { "connection never accepted", StubServer::Behaviour::neverAccept, false, 1000 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        StubServer stub (row.behaviour);
        RecordingListener rowListener;
        // One enabled setting makes the constructor below start the check.
        state.setValue (state.updatesSetting.key, true);
        auto manager = std::make_unique<UpdateManager> (state, row.secure ? stub.secureBaseAddress() : stub.baseAddress());
        manager->addListener (&rowListener);

        // A neverAccept stub runs no serving thread, so its connection count stays 0 and waiting
        // for it would only time out.
        if (row.behaviour != StubServer::Behaviour::neverAccept)
        {
            // Waits for a connection, not a request: a TLS handshake does not send the blank line
            // that the stub needs before it logs a request line.
            ASSERT_TRUE (stub.waitForConnections (1, 10000));
        }

        // Gives the check time to get deep into the library's own wait, which is the state to be
        // interrupted.
        juce::Thread::sleep (row.stalledForMs);
        // A check that had already ended would make the quick destruction below meaningless.
        ASSERT_EQ (rowListener.completed, 0);

        const auto before = juce::Time::getMillisecondCounter();
        manager.reset();
        // Only the destruction is timed, not the stall before it.
        EXPECT_LT (juce::Time::getMillisecondCounter() - before, 500u);
        EXPECT_EQ (rowListener.completed, 1);
    }
}

//==============================================================================
// Texts from the service are drawn on the About page and in its tooltips.
TEST (UpdateReply, TextsAreFitToShow)
{
    const auto longTitle = std::string (60000, 'x');
    // The prefix has 24 characters, so this link is 24 over the limit, while the next line cuts it
    // to exactly the limit. Together they test both sides of the boundary.
    const auto longLink = "https://example.invalid/" + std::string (UpdateManager::maxLinkLength, 'p');
    const auto longestLink = longLink.substr (0, (size_t) UpdateManager::maxLinkLength);

    struct Row
    {
        const char* name;
        std::string title, promoLink, updateLink; // as JSON string contents
        juce::String expectedTitle, expectedPromoLink, expectedUpdateLink;
    };
    const juce::String sale ("Sale");
    // What a title longer than the limit must be reduced to.
    const juce::String cutTitle = juce::String::repeatedString ("x", UpdateManager::maxTitleLength);
    const Row rows[] = {
        { "plain", "Sale", "https://example.invalid/p", "https://example.invalid/u", sale, "https://example.invalid/p",
          "https://example.invalid/u" },
        { "title of 60,000 characters", longTitle, "p", "u", cutTitle, "p", "u" },
        { "cut after controls are dropped", std::string (199, 'x') + "\\u202e\\u0007yz", "p", "u", cutTitle.dropLastCharacters (1) + "y",
          "p", "u" },
        { "controls and bidirectional marks", "\\u0007S\\u001ba\\u007f\\u009bl\\u202ee\\u200f\\u2066\\u061c\\ufeff", "p", "u", sale, "p", "u" },
        { "line breaks and tabs become blanks", "Big\\nSale\\tnow\\u2028here\\r", "p", "u", "Big Sale now here", "p", "u" },
        { "letters of any script stay",
          "\\u05de\\u05d1\\u05e6\\u05e2 \\u0639\\u0631\\u0636 \\ud83c\\udf89", "p", "u",
          juce::String (juce::CharPointer_UTF8 ("\xd7\x9e\xd7\x91\xd7\xa6\xd7\xa2 \xd8\xb9\xd8\xb1\xd8\xb6 \xf0\x9f\x8e\x89")), "p", "u" },
        { "only controls: no title", "\\u202e\\u0000", "p", "u", "", "p", "u" },
        { "links lose their controls", "Sale", "https://example.invalid/\\u202ep", "https://example.invalid/\\u0000u", sale,
          "https://example.invalid/p", "https://example.invalid/u" },
        { "longest link kept", "Sale", longestLink, longestLink, sale, longestLink, longestLink },
        { "a longer link is missing, not cut", "Sale", longLink, longLink, sale, "", "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The row texts are inserted between the quotes as they stand, so they must already be
        // valid JSON string contents.
        const auto json = R"({"success": true, "data": {"version": "1.0.1", "isEnabled": true, "title": ")" + row.title
                          + R"(", "promoLink": ")" + row.promoLink + R"(", "updateLink": ")" + row.updateLink + "\"}}";
        // Reads the bytes directly, without manager or server. The fields are filled independently
        // of each other: a title of nothing but controls leaves the promo link "p" in place, and a
        // missing promo link leaves the title.
        const auto findings = UpdateManager::readReply (juce::MemoryBlock (json.data(), json.size()));

        // Success and version are good in each row, so validity depends on the update link alone.
        EXPECT_EQ (findings.valid, row.expectedUpdateLink.isNotEmpty());
        EXPECT_EQ (findings.updateLink, row.expectedUpdateLink);
        EXPECT_EQ (findings.offerTitle, row.expectedTitle);
        EXPECT_EQ (findings.promoLink, row.expectedPromoLink);
    }
}

//==============================================================================
TEST (ServiceAddresses, HttpsOnlyButForLoopback)
{
    struct Row
    {
        const char* address;
        const char* protocol; // empty: refused
    };
    const Row rows[] = {
        { PELLOMIR2_SERVICE_BASE_URL "/plugins/pellomir%202/offer", "https" },
        { "HTTPS://Service.Example.Invalid/x", "https" },
        { "https://127.0.0.1:8443/x", "https" },
        { "http://127.0.0.1:8080/x", "http" },
        { "http://[::1]:8080/x", "http" },
        { "http://service.example.invalid/x", "" },
        { "http://localhost:8080/x", "" },
        { "http://127.0.0.1.example.invalid/x", "" },
        { "http://127.0.0.1@example.invalid/x", "" },
        { "http://example.invalid/#@127.0.0.1", "" },
        { "ftp://127.0.0.1/x", "" },
        { "file:///etc/passwd", "" },
        { "//127.0.0.1/x", "" },
        { "", "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        EXPECT_EQ (ServiceRequest::getAllowedProtocol (row.address), row.protocol);
    }
}

// A redirect is judged by both ends: the target alone may be acceptable and still be refused
// because of where it comes from.
TEST (ServiceAddresses, RedirectsNeverDropToHttp)
{
    struct Row
    {
        const char* from;
        const char* to;
        bool allowed;
    };
    // From https only https may follow, so even loopback http is refused there. From loopback
    // http, both loopback http and https are allowed. In the last row the target is fine, but the
    // starting address is itself not allowed, so the redirect is refused too.
    const Row rows[] = {
        { "https://service.example.invalid/x", "https://cdn.example.invalid/y", true },
        { "https://service.example.invalid/x", "http://cdn.example.invalid/y", false },
        { "https://service.example.invalid/x", "http://127.0.0.1:8080/y", false },
        { "https://service.example.invalid/x", "http://[::1]:8080/y", false },
        { "https://127.0.0.1:8443/x", "http://127.0.0.1:8080/y", false },
        { "https://service.example.invalid/x", "ftp://cdn.example.invalid/y", false },
        { "http://127.0.0.1:8080/x", "http://127.0.0.1:8081/y", true },
        { "http://127.0.0.1:8080/x", "http://[::1]:8081/y", true },
        { "http://127.0.0.1:8080/x", "https://service.example.invalid/y", true },
        { "http://127.0.0.1:8080/x", "http://localhost:8081/y", false },
        { "http://127.0.0.1:8080/x", "http://service.example.invalid/y", false },
        { "http://service.example.invalid/x", "https://service.example.invalid/y", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.from) + " -> " + row.to);
        EXPECT_EQ (ServiceRequest::mayRedirect (row.from, row.to), row.allowed);
    }
}

// End to end over loopback http (no TLS stub here): each hop is checked before it is taken.
TEST_F (UpdateCheck, RedirectsAreFollowedOnlyToAllowedAddresses)
{
    // The final answer in the rows that succeed: a newer version with a link, so a followed chain
    // ends in the update status.
    const auto found = reply (R"({"version": "1.0.1", "updateLink": "u"})");

    struct Row
    {
        const char* name;
        bool baseByHostName;  // the first stub addressed as localhost instead of 127.0.0.1
        int relativeHops;     // redirects of the first stub to itself
        const char* target;   // then a redirect to this, "%d" the second stub's port; null: the reply itself
        bool valid;
        size_t firstRequests; // requests that reached the first stub
        size_t secondRequests;
    };
    // The redirects add up to relativeHops plus the one to target. With 4 hops that makes 5
    // redirects: the first stub sees 5 requests and the second 1. With 5 hops the sixth redirect
    // is received but not followed, so the first stub sees 6 requests and the second none.
    const Row rows[] = {
        { "to another loopback address", false, 0, "http://127.0.0.1:%d/next", true, 1, 1 },
        { "five redirects", false, 4, "http://127.0.0.1:%d/next", true, 5, 1 },
        { "six redirects", false, 5, "http://127.0.0.1:%d/next", false, 6, 0 },
        { "to plain http by host name", false, 0, "http://localhost:%d/next", false, 1, 0 },
        { "to another protocol", false, 0, "ftp://127.0.0.1:%d/next", false, 1, 0 },
        { "plain http base by host name", true, 0, nullptr, false, 0, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Created before the first stub, because its port has to be written into the first stub's
        // redirect.
        StubServer second ({ found });
        // The base address ends in the port, so the text after its last colon is the number.
        const auto port = second.baseAddress().fromLastOccurrenceOf (":", false, false).getIntValue();

        // The stub hands out replies in order of connection, so the hops to itself come first and
        // the redirect to the target, or the plain answer, comes last.
        std::vector<std::string> replies ((size_t) row.relativeHops, StubServer::redirect ("/hop"));
        replies.push_back (row.target != nullptr ? StubServer::redirect (juce::String::formatted (row.target, port).toStdString()) : found);
        StubServer first (replies);
        // The same server under a name instead of a number. The address is refused before
        // connecting, which is why that row expects 0 requests.
        const auto base = row.baseByHostName ? first.baseAddress().replace ("127.0.0.1", "localhost") : first.baseAddress();

        listener.completedEvent.reset();
        const auto manager = checkedManager (base);

        EXPECT_EQ (manager->getStatusText(), row.valid ? newVersionText : juce::String ("Connection error"));
        // The counts are final here, as checkedManager() returns only after the check's thread has
        // ended. They show that a refused target was never contacted, which the status alone could
        // not.
        EXPECT_EQ (first.requestLines().size(), row.firstRequests);
        EXPECT_EQ (second.requestLines().size(), row.secondRequests);
    }
}
