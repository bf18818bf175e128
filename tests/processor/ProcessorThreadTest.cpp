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

// The framework's VST3 wrapper applies host parameter changes on the audio
// thread, inside its process call: "Quality" must still be built elsewhere.
TEST_F (ProcessorFixture, QualityChangedOnTheAudioThreadIsBuiltElsewhere)
{
    set ("Processing", 0.0f);
    prepare (48000.0, 64);
    std::int64_t allocations = -1;

    std::thread audio ([&]
    {
        auto buffer = silence (2, 64);
        juce::MidiBuffer midi;
        ScopedAllocationCheck check;
        set ("Quality", 3.0f);
        for (int i = 0; i < 20; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
        allocations = check.getNumAllocations();
    });
    audio.join();
    EXPECT_EQ (allocations, 0);

    // "ultra" arrives within moments: it spreads an impulse around sample 70.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    auto out = render (impulse (2, 128, 5, 0.1f), 64);
    while (out.getSample (0, 74) == 0.0f && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (5);
        out = render (impulse (2, 128, 5, 0.1f), 64);
    }
    EXPECT_NE (out.getSample (0, 74), 0.0f);
    EXPECT_EQ (processor.getLatencySamples(), 70);
}
