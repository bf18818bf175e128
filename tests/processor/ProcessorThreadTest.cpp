#include "processor/ProcessorFixture.h"
#include "support/AllocationCounter.h"

#include <thread>

// The audio thread renders while another thread switches "Quality" as a user
// would: no allocation on the audio thread, the latency holds, no data race.
TEST_F (ProcessorFixture, QualitySwitchesWhilePlaying)
{
    prepare (48000.0, 64);
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::int64_t allocations = 0;

    std::thread audio ([&]
    {
        auto buffer = silence (2, 64);
        juce::MidiBuffer midi;
        ScopedAllocationCheck check;
        while (! done.load())
        {
            for (int i = 0; i < 64; ++i)
                buffer.setSample (0, i, (float) (i % 7) * 0.1f);
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
        allocations = check.getNumAllocations();
    });

    for (int i = 0; i < 60; ++i)
    {
        set ("Quality", (float) (i % 4));
        while (blocks.load() < i * 3)
            std::this_thread::yield();
    }
    done = true;
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (processor.getLatencySamples(), 70);

    // The last switch (to "ultra") took effect and the signal still lines up at 70.
    set ("Processing", 0.0f);
    render (silence (2, 4800), 64);
    const auto out = render (impulse (2, 128, 5, 0.1f), 64);
    auto loudest = 0;
    for (int i = 1; i < 128; ++i)
        if (std::abs (out.getSample (0, i)) > std::abs (out.getSample (0, loudest)))
            loudest = i;
    EXPECT_EQ (loudest, 75);
    EXPECT_NE (out.getSample (0, 74), 0.0f) << "ultra spreads an impulse; standard would not";
}
