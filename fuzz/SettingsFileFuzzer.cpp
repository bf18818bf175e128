// The settings file, as every instance reads it when it is made and again before it saves.
#include "fuzz/FuzzSupport.h"

#include "core/SettingsFile.h"
#include "editor/Pellomir2AudioProcessorEditor.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzz::processor();
    static const auto settingsFile = StateManager::makeSettingsOptions().getDefaultFile();

    if (! settingsFile.replaceWithData (data, size))
        std::abort();

    bool tooltips = false;

    {
        StateManager settings (processor.apvts, getExcludedParameterIDs());

        // Read as the editor and the update check read them.
        const auto scale = Pellomir2AudioProcessorEditor::limitScale (
            settings.getDoubleValue (settings.scaleSetting.key, (double) settings.scaleSetting.defaultValue));

        if (! (scale >= 0.5f && scale <= 1.5f))
        {
            std::fprintf (stderr, "fuzz finding: scale %f\n", (double) scale);
            std::abort();
        }

        tooltips = settings.getBoolValue (settings.tooltipSetting.key, (bool) settings.tooltipSetting.defaultValue);
        settings.getBoolValue (settings.updatesSetting.key, (bool) settings.updatesSetting.defaultValue);
        settings.getBoolValue (settings.offersSetting.key, (bool) settings.offersSetting.defaultValue);

        // The save on destruction reads the file once more before it replaces it.
        settings.setValue (settings.tooltipSetting.key, ! tooltips);
    }

    const auto written = SettingsFile::read (settingsFile);

    if (! written.has_value() || written->getValue ("TooltipSetting", {}) != (tooltips ? "0" : "1"))
    {
        std::fprintf (stderr, "fuzz finding: the saved change does not read back\n");
        std::abort();
    }

    return 0;
}
