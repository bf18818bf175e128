/*
 * Checks the owner of an oversampling object that can be exchanged while audio runs. The audio
 * side borrows the object with acquireOversampling(), takes a block up and down and hands it back
 * with releaseOversampling(). Which object is there to borrow is decided by prepare(),
 * setStageCount() or an attached "Quality" parameter, and tests look at addresses and factors to
 * see whether it was replaced. The last two tests use real threads, one for the hand-over and one
 * for a change made off the message thread.
 */
#include "core/LiveOversampler.h"
#include "support/AllocationCounter.h"
#include "support/ParameterTree.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
const juce::dsp::ProcessSpec stereoWork { 48000.0, 512, 4 };

// Pairs acquire with release for a scope, so a failed ASSERT that leaves the test early still
// hands the object back. Declare it after its oversampler, so that it is destroyed first.
struct Acquired
{
    explicit Acquired (LiveOversampler& o) : owner (o), object (o.acquireOversampling()) {}
    ~Acquired() { owner.releaseOversampling(); }
    LiveOversampler& owner;
    LiveOversampler::Oversampling* object;
};
} // namespace

TEST (LiveOversampler, FactorAndLatencyPerQuality)
{
    struct Row { size_t stages; size_t factor; int latency; };
    const Row rows[] = { { 0, 1, 0 }, { 1, 2, 49 }, { 2, 4, 61 }, { 3, 8, 65 } };
    for (const auto& row : rows)
    {
        LiveOversampler oversampler (stereoWork, row.stages);
        Acquired acquired (oversampler);
        ASSERT_NE (acquired.object, nullptr);
        EXPECT_EQ (acquired.object->getOversamplingFactor(), row.factor) << row.stages;
        EXPECT_EQ ((int) acquired.object->getLatencyInSamples(), row.latency) << row.stages;
        // The cast above would let 49.5 pass as 49; this comparison would not.
        EXPECT_EQ (acquired.object->getLatencyInSamples(), (float) row.latency) << "whole samples";
    }
}

TEST (LiveOversampler, StandardPassesTheSignalUnchanged)
{
    LiveOversampler oversampler (stereoWork, 0);
    // Samples differ by 1 and channels by 100, so a shift or a swapped channel shows as well as a
    // changed level.
    juce::AudioBuffer<float> buffer (4, 64);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (c, i, (float) (c * 100 + i));
    juce::AudioBuffer<float> original (buffer);

    Acquired acquired (oversampler);
    juce::dsp::AudioBlock<float> block (buffer);
    auto up = acquired.object->processSamplesUp (block);
    EXPECT_EQ (up.getNumSamples(), 64u);
    acquired.object->processSamplesDown (block);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));
}

TEST (LiveOversampler, SameStageCountBuildsNothing)
{
    LiveOversampler oversampler (stereoWork, 1);
    // Kept for its address alone: it is compared later, never dereferenced. The object is handed
    // back before the stage count is set.
    auto* before = oversampler.acquireOversampling();
    oversampler.releaseOversampling();

    oversampler.setStageCount (1);
    EXPECT_EQ (oversampler.acquireOversampling(), before);
    oversampler.releaseOversampling();

    oversampler.setStageCount (3);
    Acquired acquired (oversampler);
    EXPECT_NE (acquired.object, before);
    EXPECT_EQ (acquired.object->getOversamplingFactor(), 8u);
}

// Hosts prepare again for every activation, some of them on their audio thread:
// only a new shape of the work may build (and design filters) there.
TEST (LiveOversampler, PrepareBuildsOnlyWhenTheShapeChanges)
{
    struct Row { const char* what; juce::dsp::ProcessSpec processSpec; size_t stages; bool rebuilds; };
    // Each row is a change against the row before it. Block length, channel count and stage count
    // make up the shape; the sample rate does not.
    const Row rows[] = {
        { "same shape", stereoWork, 1, false },
        { "other sample rate", { 96000.0, 512, 4 }, 1, false },
        { "longer blocks", { 96000.0, 1024, 4 }, 1, true },
        { "fewer channels", { 96000.0, 1024, 2 }, 1, true },
        { "other stage count", { 96000.0, 1024, 2 }, 3, true },
        { "same again", { 44100.0, 1024, 2 }, 3, false },
    };

    LiveOversampler oversampler (stereoWork, 1);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto* before = oversampler.acquireOversampling();
        oversampler.releaseOversampling();

        oversampler.prepare (row.processSpec, row.stages);
        Acquired acquired (oversampler);
        EXPECT_EQ (acquired.object != before, row.rebuilds);
        EXPECT_EQ (acquired.object->getOversamplingFactor(), (size_t) 1 << row.stages);
        EXPECT_EQ (oversampler.getStageCount(), row.stages);
    }
}

// A kept object must sound like a new one: the filters forget the last song.
TEST (LiveOversampler, PreparedAgainPlaysLikeANewOne)
{
    // Takes the buffer by value, so the caller's impulse and noise stay intact for further calls.
    const auto render = [] (LiveOversampler& oversampler, juce::AudioBuffer<float> buffer)
    {
        Acquired acquired (oversampler);
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = acquired.object->processSamplesUp (block);
        up.multiplyBy (0.5f);
        acquired.object->processSamplesDown (block);
        return buffer;
    };
    // With 65 samples of latency the impulse from sample 3 comes out around sample 68, well inside
    // the 256 compared.
    juce::AudioBuffer<float> impulse (4, 256);
    impulse.clear();
    for (int c = 0; c < 4; ++c)
        impulse.setSample (c, 3, 1.0f);
    juce::AudioBuffer<float> noise (4, 256);
    juce::Random random (7);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    LiveOversampler fresh (stereoWork, 3);
    LiveOversampler reused (stereoWork, 3);
    // Fills the filters with noise. The prepare that follows has the same shape and keeps the
    // object, so it has to clear them itself.
    render (reused, noise);
    reused.prepare (stereoWork, 3);

    const auto expected = render (fresh, impulse);
    const auto actual = render (reused, impulse);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

TEST (LiveOversampler, ChangeBeforeTheFirstPrepareIsTakenByIt)
{
    ParameterTreeHost host;
    LiveOversampler oversampler;
    // Before the first prepare there is nothing to lend, and callers must expect null. The release
    // still follows.
    EXPECT_EQ (oversampler.acquireOversampling(), nullptr);
    oversampler.releaseOversampling();

    oversampler.setStageCount (2); // nothing to build for yet
    oversampler.prepare (stereoWork, 2);
    Acquired acquired (oversampler);
    EXPECT_EQ (acquired.object->getOversamplingFactor(), 4u);
}

TEST (LiveOversampler, FollowsTheQualityParameterOnceAttached)
{
    ParameterTreeHost host;
    LiveOversampler oversampler (stereoWork, 1);
    oversampler.attachToParameter (&host.apvts, "Quality");
    oversampler.attachToParameter (&host.apvts, "Quality"); // no second registration

    auto& quality = host.parameter ("Quality");
    // Hosts set normalised values, hence the conversion; the plain value 3 is the stage count
    // itself.
    quality.setValueNotifyingHost (quality.convertTo0to1 (3.0f));
    // Read without waiting: on this thread the new count must be in place when the call returns.
    EXPECT_EQ (oversampler.getStageCount(), 3u);

    Acquired acquired (oversampler);
    EXPECT_EQ (acquired.object->getOversamplingFactor(), 8u);
}

TEST (LiveOversampler, DetachedFromAQualityItNoLongerHears)
{
    ParameterTreeHost host;
    auto& quality = host.parameter ("Quality");
    {
        LiveOversampler oversampler (stereoWork, 1);
        oversampler.attachToParameter (&host.apvts, "Quality");
        oversampler.attachToParameter (nullptr, "Quality"); // offline: the blocks ask themselves
        quality.setValueNotifyingHost (quality.convertTo0to1 (3.0f));
        EXPECT_EQ (oversampler.getStageCount(), 1u);
        // Attached again so that the destructor has a registration to remove; the host outlives
        // this scope and still notifies.
        oversampler.attachToParameter (&host.apvts, "Quality");
    }
    // The destroyed oversampler must have unregistered: this would crash otherwise.
    quality.setValueNotifyingHost (quality.convertTo0to1 (2.0f));
    SUCCEED();
}

// One thread plays the audio thread, another switches "Quality" as fast as it can.
TEST (LiveOversamplerThreads, HandOverUnderStress)
{
    LiveOversampler oversampler ({ 48000.0, 32, 4 }, 1);
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> faults { 0 };

    // Failures are counted, not asserted, so that the object is always handed back.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (4, 32);
        while (! done.load())
        {
            buffer.clear();
            // Null counts as a fault: an oversampler constructed with a spec must have an object
            // to lend at any moment of an exchange.
            if (auto* object = oversampler.acquireOversampling())
            {
                juce::dsp::AudioBlock<float> block (buffer);
                auto up = object->processSamplesUp (block);
                // Measured against the borrowed object's own factor, which must hold while it is
                // out: a factor of 4 makes 128 samples of 32.
                if (up.getNumSamples() != 32 * object->getOversamplingFactor())
                    faults.fetch_add (1);
                object->processSamplesDown (block);
            }
            else
            {
                faults.fetch_add (1);
            }
            // Reached with or without an object, so acquire and release stay paired.
            oversampler.releaseOversampling();
            blocks.fetch_add (1);
        }
    });

    // The last call sets 199 % 4 = 3, the count expected at the end.
    for (int i = 0; i < 200; ++i)
        oversampler.setStageCount ((size_t) (i % 4));

    // The switching may be over before the audio thread has got going, so wait until it has played
    // 100 blocks.
    while (blocks.load() < 100)
        std::this_thread::yield();
    done = true;
    audio.join();
    EXPECT_EQ (faults.load(), 0);
    EXPECT_EQ (oversampler.getStageCount(), 3u);
}

// Hosts set parameters on their own threads, the audio thread included: such a
// change may neither build nor wait there, and must still arrive.
TEST (LiveOversamplerThreads, ChangeOffTheMessageThreadIsBuiltByAnother)
{
    ParameterTreeHost host;
    LiveOversampler oversampler (stereoWork, 1);
    oversampler.attachToParameter (&host.apvts, "Quality");

    // -1 marks a count that was never written and fails the check. It is read after join(), so it
    // need not be atomic.
    std::int64_t allocations = -1;
    std::thread hostThread ([&]
    {
        auto& quality = host.parameter ("Quality");
        // Lookup and conversion come before the check starts, so that just the notification is
        // counted.
        const auto target = quality.convertTo0to1 (3.0f);
        ScopedAllocationCheck check;
        quality.setValueNotifyingHost (target);
        allocations = check.getNumAllocations();
    });
    hostThread.join();
    EXPECT_EQ (allocations, 0);

    // The new object arrives later from another thread, so poll for up to five seconds; after a
    // timeout the factor check fails.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (oversampler.getStageCount() != 3 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    // Once the count reads 3, the object with factor 8 must already be the one lent out.
    Acquired acquired (oversampler);
    EXPECT_EQ (acquired.object->getOversamplingFactor(), 8u);
}
