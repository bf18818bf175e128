/*
 * Runs two meter probes between a feeding thread and a ticking one. The audio thread pushes a dry
 * and a half-level wet block per round and counts the rounds in an atomic. The test thread waits
 * on that count before each refresh, so the ticks are spread over a running stream. It then
 * destroys the controller, waits for more blocks and stops the feeder; the plain allocation count
 * is read after the join.
 */
#include "support/AllocationCounter.h"
#include "widgets/MeterController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// An audio thread feeds the probes while the message thread ticks, and the
// controller goes away mid-stream: the hand-over is only the probes' atomics,
// the feeding thread never allocates, and the readings stay in range.
TEST (MeterControllerThreads, ProbesHandOverWhileFeeding)
{
    MeterProbe input (30.0f, 0.3f, 0.0f, 2);
    DifferenceMeterProbe reduction (input, 30.0f, 0.3f, 0.0f);
    const juce::dsp::ProcessSpec processSpec { 48000.0, 64, 2 };
    input.prepare (processSpec);
    reduction.prepare (processSpec);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::int64_t allocations = 0;

    auto controller = std::make_unique<MeterController>();
    // The order of adding is the row order of the table: the reduction becomes row 0, the input
    // row 1.
    controller->addProbe (reduction);
    controller->addProbe (input);

    auto loudest = MeterController::meterFloorDb;
    auto deepest = 0.0f;
    controller->onLevels = [&] (const MeterController::LevelTable& levels)
    {
        for (const auto& level : levels[0])
            deepest = juce::jmin (deepest, level.peakDb);
        for (const auto& level : levels[1])
            loudest = juce::jmax (loudest, level.peakDb);
    };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> dry (2, 64), wet (2, 64);
        // Constructed after the buffers, so that their own allocation is not counted.
        ScopedAllocationCheck check;
        for (auto n = 0; ! done.load(); ++n)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                {
                    const auto x = (float) ((n + i) % 9) * 0.1f;
                    dry.setSample (c, i, x);
                    wet.setSample (c, i, x * 0.5f);
                }
            input.push (juce::dsp::AudioBlock<float> (dry));
            reduction.push (juce::dsp::AudioBlock<float> (wet));
            blocks.fetch_add (1);
        }
        allocations = check.getNumAllocations();
    });

    for (int tick = 0; tick < 50; ++tick)
    {
        while (blocks.load() < tick * 4)
            std::this_thread::yield();
        controller->refresh();
    }

    controller.reset();
    const auto blocksAtDestruction = blocks.load();
    while (blocks.load() < blocksAtDestruction + 20)
        std::this_thread::yield();
    done = true;
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (input.disabled.load());
    EXPECT_TRUE (reduction.disabled.load());
    // The ramp runs from 0 to 8 times 0.1, so the peak is 0.8, about -1.94 dB; the half-level wet
    // block gives about -6.02 dB, just above the -6.1 limit.
    EXPECT_NEAR (loudest, 20.0f * std::log10 (0.8f), 1.0e-3f);
    EXPECT_GE (deepest, -6.1f) << "a ratio of exactly one half, or the neutral ratio";
    EXPECT_LE (deepest, 0.0f);
}
