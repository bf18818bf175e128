#pragma once

#include "tests/editor/EditorTestSupport.h"

#include "core/UpdateManager.h"
#include "tests/state/StubServer.h"

#include <cstdlib>

/*  The look-and-feel, a settings store and an update manager that talks to a
    loopback stub only (no proxy). The manager starts with both checks off, so
    nothing runs until a test asks for it.
*/
class UpdateFixture : public WidgetFixture
{
protected:
    UpdateFixture()
    {
        for (auto* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
            unsetenv (name);
        setenv ("no_proxy", "*", 1);

        state.setValue (state.updatesSetting.key, false);
        state.setValue (state.offersSetting.key, false);
    }

    UpdateManager& makeManager (const juce::String& base)
    {
        manager = std::make_unique<UpdateManager> (state, base);
        return *manager;
    }

    /** Waits for a running check to end, then runs what it posted. */
    void finishCheck()
    {
        ASSERT_TRUE (manager->waitForThreadToExit (15000));
        pump();
    }

    static std::string reply (const std::string& data)
    {
        return StubServer::http (R"({"success": true, "data": )" + data + "}");
    }

    static std::string newer() { return reply (R"({"version": "1.0.1", "updateLink": "https://example.invalid/download"})"); }
    static std::string current() { return reply (R"({"version": "1.0.0", "updateLink": "https://example.invalid/download"})"); }
    static std::string offerOnly()
    {
        return reply (R"({"version": "1.0.0", "updateLink": "u", "isEnabled": true, "title": "Sale", "promoLink": "https://example.invalid/sale"})");
    }
    static std::string failed() { return StubServer::http (R"({"success": false, "data": {"version": "1.0.1", "updateLink": "u"}})"); }

    ParameterTreeHost host;
    StateManager state { host.apvts, getExcludedParameterIDs() };
    std::unique_ptr<UpdateManager> manager;
};

inline const juce::String newVersionText = juce::String (juce::CharPointer_UTF8 ("\xef\x83\x9a  New version available!"));
