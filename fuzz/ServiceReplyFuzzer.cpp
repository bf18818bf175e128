// Replies of the update and offer service, as the check reads the body it received.
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// What the About page draws must be short and free of layout controls, whatever came in.
bool isFitToShow (const juce::String& text, int maxLength)
{
    if (text.length() > maxLength || text != text.trim())
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (UpdateManager::isLayoutControl (p.getAndAdvance()))
            return false;

    return true;
}

void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz finding: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUpOnce();
    const auto findings = UpdateManager::readReply (juce::MemoryBlock (data, size));

    require (isFitToShow (findings.offerTitle, UpdateManager::maxTitleLength), "offer title not fit to show");
    require (isFitToShow (findings.promoLink, UpdateManager::maxLinkLength), "offer link not fit to show");
    require (isFitToShow (findings.updateLink, UpdateManager::maxLinkLength), "update link not fit to show");
    return 0;
}
