#include "processor/ProcessorFixture.h"
#include "support/AllocationCounter.h"

#include <filesystem>
#include <set>
#include <thread>

namespace
{
std::set<std::string> liveThreads()
{
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        ids.insert (entry.path().filename().string());
    return ids;
}

/** Waits until no thread starts or ends for a while (construction may have started the update check). */
std::set<std::string> settledThreads()
{
    auto threads = liveThreads();
    for (int i = 0; i < 40; ++i)
    {
        juce::Thread::sleep (50);
        auto now = liveThreads();
        if (now == threads)
            break;
        threads = std::move (now);
    }
    return threads;
}
} // namespace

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
    EXPECT_EQ (loudestSample (out, 0), 75);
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

// Some hosts activate a plug-in from their audio thread, and again at every
// switch between real-time and offline rendering: preparing there must neither
// start nor join a thread.
TEST_F (ProcessorFixture, PreparingAgainStartsNoThread)
{
    prepare (48000.0, 512);
    const auto before = settledThreads();

    for (int i = 0; i < 8; ++i)
    {
        processor.setNonRealtime (i % 2 == 1);
        prepare (i % 3 == 0 ? 44100.0 : 48000.0, 512);
        render (silence (2, 1024));
        processor.releaseResources();
    }

    std::vector<std::string> started;
    for (const auto& id : liveThreads())
        if (before.count (id) == 0)
            started.push_back (id);
    EXPECT_TRUE (started.empty()) << started.size() << " threads started by preparing again";
}

// The way that host does it: one thread activates, processes and deactivates
// over and over, in real time and offline, while "Quality" changes from the
// message thread and from another host thread.
TEST_F (ProcessorFixture, ActivatedOverAndOverFromTheAudioThreadWhileQualityChanges)
{
    set ("Processing", 0.0f);
    std::atomic<bool> done { false };
    std::atomic<int> brokenBlocks { 0 };

    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        for (int round = 0; round < 40; ++round)
        {
            const auto blockSize = round % 4 == 3 ? 128 : 64;
            processor.setNonRealtime (round % 3 == 2);
            processor.setRateAndBufferSizeDetails (round % 2 == 0 ? 48000.0 : 44100.0, blockSize);
            processor.prepareToPlay (round % 2 == 0 ? 48000.0 : 44100.0, blockSize);
            auto buffer = silence (2, blockSize);
            for (int block = 0; block < 10; ++block)
            {
                buffer.setSample (0, block, 0.1f);
                processor.processBlock (buffer, midi);
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (0, i)))
                        brokenBlocks.fetch_add (1);
            }
            processor.releaseResources();
        }
        done = true;
    });

    std::thread host ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            set ("Quality", (float) ((i + 2) % 4));
            juce::Thread::sleep (1);
        }
    });

    for (int i = 0; ! done.load(); ++i)
    {
        set ("Quality", (float) (i % 4));
        juce::Thread::sleep (1);
    }
    audio.join();
    host.join();
    EXPECT_EQ (brokenBlocks.load(), 0);
    EXPECT_EQ (processor.getLatencySamples(), 70);

    // Prepared once more in real time, the last "Quality" lines up at 70 like any other.
    processor.setNonRealtime (false);
    set ("Quality", 3.0f);
    prepare (48000.0, 64);
    render (silence (2, 4800), 64);
    const auto out = render (impulse (2, 128, 5, 0.1f), 64);
    EXPECT_EQ (loudestSample (out, 0), 75);
    EXPECT_NE (out.getSample (0, 74), 0.0f) << "ultra spreads an impulse; standard would not";
}
