#pragma once

#include "core/MeterProbe.h"
#include "widgets/MeterController.h"

#include <limits>
#include <utility>
#include <vector>

/*  Probes whose channels hand out chosen readings, so a tick can be fed any
    value (NaN and infinities included) without audio.
*/
class ScriptedProbeChannel : public MeterProbeChannel
{
public:
    ScriptedProbeChannel() : MeterProbeChannel (0.3f, 0.0f) {}

    float takePeak() noexcept override { return std::exchange (nextPeak, 0.0f); }
    float takeRms() noexcept override { return std::exchange (nextRms, 0.0f); }

    float nextPeak = 0.0f, nextRms = 0.0f;
};

class ScriptedProbe : public MeterProbe
{
public:
    explicit ScriptedProbe (int numChannels) : MeterProbe (30.0f, 0.3f, 0.0f, 0)
    {
        for (int i = 0; i < numChannels; ++i)
            channels.add (new ScriptedProbeChannel());
    }

    ScriptedProbeChannel& channel (int index) { return *static_cast<ScriptedProbeChannel*> (channels[index]); }
};

/** A level table row built from peak dB values (RMS at the floor). */
inline std::vector<MeterController::ChannelLevel> peaksRow (std::initializer_list<float> peaksDb)
{
    std::vector<MeterController::ChannelLevel> row;
    for (auto p : peaksDb)
        row.push_back ({ p, MeterController::meterFloorDb });
    return row;
}
