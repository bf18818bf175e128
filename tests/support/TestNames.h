#pragma once

#include <cctype>
#include <string>

/** A case's description as a test name: "small wins over the font size"
    becomes "SmallWinsOverTheFontSize" (test names take letters, digits and _ only). */
inline std::string testNameFrom (const std::string& description)
{
    std::string name;
    bool startOfWord = true;
    for (const auto character : description)
    {
        if (! std::isalnum ((unsigned char) character))
        {
            startOfWord = true;
            continue;
        }
        name += startOfWord ? (char) std::toupper ((unsigned char) character) : character;
        startOfWord = false;
    }
    return name;
}
