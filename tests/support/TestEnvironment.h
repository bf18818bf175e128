#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

/*  What every test process sets up before anything else runs: a fresh HOME
    (settings, presets and lock files go there, never into a real user's
    folder) and a dead local proxy for any request that is not for a stub on
    this machine, so no test ever reaches or even resolves an outside address.

    A test on a virtual display is started with PELLOMIR2_DISPLAY_FILE naming
    the file in which the display's start step wrote the number the server
    chose (":N"); DISPLAY is set from it before the framework opens the display.
    Any other test gets a DISPLAY that no server answers, so that it never
    lands on another test's display or on someone's real desktop.
*/
class TestEnvironment
{
public:
    TestEnvironment()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellomir2-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) != nullptr)
        {
            home = pattern;
            setenv ("HOME", home.c_str(), 1);
            setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        }

        setenv ("http_proxy", "http://127.0.0.1:9", 1);
        setenv ("https_proxy", "http://127.0.0.1:9", 1);
        setenv ("no_proxy", "127.0.0.1,localhost", 1);

        std::string display;
        if (const auto* displayFile = std::getenv ("PELLOMIR2_DISPLAY_FILE"))
            std::ifstream (displayFile) >> display;

        // The framework opens ":0" when DISPLAY is empty, which may be another
        // test's virtual display (the first free number) or a real desktop.
        setenv ("DISPLAY", display.empty() ? noDisplay : display.c_str(), 1);
    }

    /** What DISPLAY names in a test with no display of its own: no X server answers it. */
    static constexpr const char* noDisplay = ":none";

    /** True when this test runs on a virtual display of its own. */
    static bool hasDisplay()
    {
        const auto* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0 && std::string (display) != noDisplay;
    }

    ~TestEnvironment()
    {
        std::error_code ignored;
        if (! home.empty())
            std::filesystem::remove_all (home, ignored);
    }

    const std::string& getHome() const { return home; }

private:
    std::string home;
};
