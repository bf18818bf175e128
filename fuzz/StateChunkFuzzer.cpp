// Host state chunks through the processor, as a host restores a project.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzz::processor();
    fuzz::resetParameters (processor);

    processor.setStateInformation (data, (int) size);

    fuzz::checkParameters (processor);
    fuzz::renderAndCheck (processor);
    fuzz::checkParameters (processor);
    return 0;
}
