#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

/*  A HOME of its own for the lifetime of the object, so that a test that reads
    or writes settings does not depend on which tests ran before it in the same
    process (ctest gives each test a process, a plain run of the binary does not).
*/
class ScopedFreshHome
{
public:
    ScopedFreshHome()
    {
        if (const auto* old = std::getenv ("HOME"))
            previous = old;

        folder = juce::File::createTempFile ("home");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedFreshHome()
    {
        setenv ("HOME", previous.c_str(), 1);
        folder.deleteRecursively();
    }

private:
    std::string previous;
    juce::File folder;
};
