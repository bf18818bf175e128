// Replies of the update and offer service, as the check reads the body it received.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUpOnce();
    UpdateManager::readReply (juce::MemoryBlock (data, size));
    return 0;
}
