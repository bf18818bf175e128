/*
 * Collects probe readings into a dB table and passes it on. Each timer tick runs refresh, which
 * overwrites the rows in place, then calls onLevels and the listeners. addProbe grows probes and
 * levels together, so one index names the same probe in both.
 */
#include "widgets/MeterController.h"

#include <cmath>

MeterController::MeterController()
{
    startTimer (meterTimerIntervalMs);
}

MeterController::~MeterController()
{
    stopTimer();

    const juce::ScopedLock scopedLock (lock);

    for (auto* probe : probes)
        probe->disabled.exchange (true);
}

//==============================================================================
void MeterController::addProbe (MeterProbe& probe)
{
    const juce::ScopedLock scopedLock (lock);

    probes.push_back (&probe);
    probe.disabled.exchange (false);
    levels.emplace_back ((size_t) juce::jmax (0, probe.channels.size()), ChannelLevel {});
}

void MeterController::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void MeterController::removeListener (Listener* listener)
{
    const auto index = listeners.indexOf (listener);

    if (index < 0)
        return;

    // A walk's next already points past the listener being called. If the one at index 2 removes
    // itself while next is 3, next drops to 2, where its successor now sits.
    listeners.remove (index);

    for (auto* walk = currentWalk; walk != nullptr; walk = walk->outer)
        if (index < walk->next)
            --walk->next;
}

//==============================================================================
float MeterController::toDb (float gain) noexcept
{
    // Written as a negated comparison so that NaN is caught too.
    if (! (gain > 0.0f) || ! std::isfinite (gain))
        return meterFloorDb;

    // A gain of 0.5 gives about -6 dB; 0.000001 would be -120 dB and is raised to -90.
    return juce::jmax (20.0f * std::log10 (gain), meterFloorDb);
}

void MeterController::timerCallback()
{
    refresh();
}

void MeterController::refresh()
{
    // The lock is re-entrant, so a listener may call refresh again from within its tick.
    const juce::ScopedLock scopedLock (lock);

    const auto numRows = juce::jmin (levels.size(), probes.size());

    for (size_t k = 0; k < numRows; ++k)
    {
        auto& channels = probes[k]->channels;
        auto& row = levels[k];
        const auto count = juce::jmin (row.size(), (size_t) juce::jmax (0, channels.size()));

        for (size_t l = 0; l < count; ++l)
        {
            auto* channel = channels.getUnchecked ((int) l);
            row[l].peakDb = toDb (channel->takePeak());
            row[l].rmsDb = toDb (channel->takeRms());
        }
    }

    if (onLevels)
        onLevels (levels);

    ListenerWalk walk { 0, currentWalk };
    currentWalk = &walk;

    while (walk.next < listeners.size())
        listeners.getUnchecked (walk.next++)->levelsUpdated (levels);

    currentWalk = walk.outer;
}
