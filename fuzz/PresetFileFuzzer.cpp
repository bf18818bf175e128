// Preset files, as the presets menu and the load dialog read them.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzz::processor();
    static const auto preset = processor.stateManager.presetsFolder.getChildFile ("fuzzed.preset");

    fuzz::resetParameters (processor);

    if (! preset.replaceWithData (data, size))
        std::abort();

    processor.stateManager.loadPreset (preset);

    fuzz::checkParameters (processor);
    return 0;
}
