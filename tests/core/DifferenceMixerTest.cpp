/*
 * Tests how the mixer delays the dry signal, forms its difference from the processed signal and
 * fades between the two outputs. For each block, push sends the dry samples through the delay and
 * on to onDryPushed and the input probe, pushProcessed brings in the processed samples, and mix
 * then rewrites the block according to the output mode. The fixture wires up the probes, and
 * Stream cuts test audio into blocks of uneven size. Delay and silence are compared exactly,
 * because moving samples and subtracting equal ones leave no rounding error.
 */
#include "core/DifferenceMixer.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int latency = 70;
constexpr int maxBlockSize = 512;

// Records the delayed dry signal through the hook that subclasses get.
class RecordingMixer : public DifferenceMixer
{
public:
    // The braces make two empty channels, not a list holding a 2, as an int does not convert
    // implicitly to a vector. Recorded blocks may have at most two channels.
    std::vector<std::vector<float>> delayedDry { 2 };

protected:
    void onDryPushed (const juce::dsp::AudioBlock<float>& block) noexcept override
    {
        for (size_t c = 0; c < block.getNumChannels(); ++c)
            delayedDry[c].insert (delayedDry[c].end(), block.getChannelPointer (c),
                                  block.getChannelPointer (c) + block.getNumSamples());
    }
};

// The mixer as the processor sets it up: 70 samples of latency and the input
// and reduction probes, enabled as an open editor would.
struct DifferenceMixerWithProbes : public ::testing::Test
{
    DifferenceMixerWithProbes()
    {
        mixer.setMaximumLatency (latency);
        mixer.setLatency (latency);
        mixer.setInputProbe (&inputProbe);
        mixer.setReductionProbe (&reductionProbe);

        const juce::dsp::ProcessSpec processSpec { 48000.0, (juce::uint32) maxBlockSize, 2 };
        mixer.prepare (processSpec);
        inputProbe.prepare (processSpec);
        reductionProbe.prepare (processSpec);
        inputProbe.disabled = false;
        reductionProbe.disabled = false;
    }

    /** Plays the difference from the first sample on (no ramp). */
    void listenToDifference()
    {
        mixer.setDifferenceMode (true);
        mixer.reset();
    }

    // Declaration order matters: reductionProbe refers to inputProbe, and mixer gets pointers to
    // both. Members are destroyed in reverse, so mixer goes before the probes.
    MeterProbe inputProbe { 30.0f, 0.3f, 0.0f, 2 };
    DifferenceMeterProbe reductionProbe { inputProbe, 30.0f, 0.3f, 0.0f };
    RecordingMixer mixer;
};

// A stream of audio cut into blocks of the given sizes.
struct Stream
{
    Stream (int numChannels, int numSamples)
        : data ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f))
    {
        point();
    }

    // A copy must build its own pointers; copied ones would still lead into the other stream's
    // samples. Assignment is deleted for the same reason.
    Stream (const Stream& other) : data (other.data) { point(); }
    Stream (Stream&&) = default; // the channels' storage moves along
    Stream& operator= (const Stream&) = delete;

    // Gives a view, not a copy: writing through it changes data. start + length must stay within
    // length(), and the channels must not be resized once their pointers are taken.
    juce::dsp::AudioBlock<float> block (int start, int length)
    {
        return { pointers.data(), pointers.size(), (size_t) start, (size_t) length };
    }

    int length() const { return (int) data[0].size(); }

    std::vector<std::vector<float>> data;

private:
    void point()
    {
        for (auto& channel : data)
            pointers.push_back (channel.data());
    }

    std::vector<float*> pointers;
};

Stream randomStream (int numSamples, unsigned seed)
{
    Stream s (2, numSamples);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (auto& channel : s.data)
        for (auto& x : channel)
            x = sample (random);
    return s;
}
} // namespace

//==============================================================================
struct BlockPattern
{
    const char* name;
    std::vector<int> sizes;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// BlockPattern; reports then show the name instead of raw bytes.
void PrintTo (const BlockPattern& pattern, std::ostream* os)
{
    *os << pattern.name;
}

class DifferenceMixerDelay : public DifferenceMixerWithProbes, public ::testing::WithParamInterface<BlockPattern>
{
};

// An impulse comes out exactly 70 samples later, also when that falls into a
// later block, and the input meter sees it in that block and no other.
TEST_P (DifferenceMixerDelay, ImpulseComesOutSeventySamplesLater)
{
    const auto& sizes = GetParam().sizes;
    int total = 0;
    for (auto n : sizes)
        total += n;

    // Different positions, levels and signs expose swapped channels. With 70 samples of delay the
    // impulses arrive at 75 and 107.
    const int impulseAt[] = { 5, 37 };
    Stream dry (2, total);
    dry.data[0][(size_t) impulseAt[0]] = 1.0f;
    dry.data[1][(size_t) impulseAt[1]] = -0.5f;

    int start = 0;
    for (auto n : sizes)
    {
        mixer.push (dry.block (start, n));

        for (int c = 0; c < 2; ++c)
        {
            // In ShortAfterLong, with blocks of 100, 7, 1 and 400, sample 75 lies in the first
            // block, and 107 is the single sample of the third.
            const auto arrives = impulseAt[c] + latency;
            const auto inThisBlock = arrives >= start && arrives < start + n;
            SCOPED_TRACE (testing::Message() << "channel " << c << ", block at " << start);
            // takePeak must also clear the peak, or the blocks after the arrival would not read 0.
            // The peak is a magnitude, so the impulse of -0.5 reads 0.5.
            EXPECT_EQ (inputProbe.channels[c]->takePeak(), inThisBlock ? std::abs (dry.data[(size_t) c][(size_t) impulseAt[c]]) : 0.0f);
        }
        start += n;
    }

    for (int c = 0; c < 2; ++c)
    {
        const auto& out = mixer.delayedDry[(size_t) c];
        ASSERT_EQ ((int) out.size(), total);
        for (int j = 0; j < total; ++j)
            ASSERT_EQ (out[(size_t) j], j == impulseAt[c] + latency ? dry.data[(size_t) c][(size_t) impulseAt[c]] : 0.0f)
                << "channel " << c << " sample " << j;
    }
}

// A pattern needs at least 108 samples in all for the impulse at 107 to come out; the shortest
// here has 300. Its name becomes part of the test name, so it must be unique and use just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (BlockPatterns,
                          DifferenceMixerDelay,
                          ::testing::Values (BlockPattern { "OneBigBlock", { 512 } },
                                             BlockPattern { "ManySmallBlocks", std::vector<int> (64, 8) },
                                             BlockPattern { "ShortAfterLong", { 100, 7, 1, 400 } },
                                             BlockPattern { "ShorterThanTheLatency", { 40, 40, 40, 40, 69, 1, 70 } },
                                             BlockPattern { "ImpulseNearBlockEnd", { 38, 512 } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (DifferenceMixerWithProbes, SameSignalDelayedGivesZeroDifferenceAndSilentDiffMode)
{
    listenToDifference();

    auto dry = randomStream (3000, 7);
    // The first 70 samples stay zero, as the mixer's delay starts silent, and the last 70 of dry
    // are dropped to fit.
    Stream delayed (2, dry.length());
    for (size_t c = 0; c < 2; ++c)
        std::copy (dry.data[c].begin(), dry.data[c].end() - latency, delayed.data[c].begin() + latency);

    // Sizes run 1, 4, 13, 40, 121, 364 and then 512, so blocks both shorter and longer than the
    // delay occur; the last is cut to the remaining 409.
    for (int start = 0, n = 1; start < dry.length(); start += n, n = std::min (n * 3 + 1, maxBlockSize))
    {
        n = std::min (n, dry.length() - start);
        mixer.push (dry.block (start, n));
        auto block = delayed.block (start, n);
        mixer.pushProcessed (block);
        mixer.mix (block);

        for (size_t c = 0; c < 2; ++c)
            for (int j = 0; j < n; ++j)
                ASSERT_EQ (block.getSample ((int) c, j), 0.0f) << "channel " << c << " sample " << start + j;
    }
}

TEST_F (DifferenceMixerWithProbes, MixWithoutProcessedSignalLeavesTheBlockUnchanged)
{
    listenToDifference(); // would replace the block if it acted

    auto dry = randomStream (256, 11);
    const auto original = randomStream (256, 12);
    auto block = original;

    // Without pushProcessed, mix has no difference for this block and must not touch it, even in
    // difference mode.
    mixer.push (dry.block (0, 256));
    mixer.mix (block.block (0, 256));
    EXPECT_EQ (block.data, original.data);

    // Once the processed signal is in, it does act.
    mixer.pushProcessed (block.block (0, 256));
    mixer.mix (block.block (0, 256));
    EXPECT_NE (block.data, original.data);
}

TEST (DifferenceMixer, WithoutLatencyTheDryBlockIsCopied)
{
    RecordingMixer mixer;
    mixer.prepare ({ 44100.0, 256, 2 });

    auto dry = randomStream (256, 3);
    // No latency is set, so the samples reach the hook unshifted. The 200 + 56 samples also show
    // that nothing is lost or added at the seam.
    mixer.push (dry.block (0, 200));
    mixer.push (dry.block (200, 56));

    EXPECT_EQ (mixer.delayedDry, dry.data);
}

// Switching the output mode crossfades linearly over floor(0.05 s) samples.
TEST (DifferenceMixer, ModeSwitchIsALinearCrossfadeOverFiftyMilliseconds)
{
    struct Row
    {
        double sampleRate;
        int rampSamples;
        float processed; // the dry signal is 1: the difference is 1 - processed
        bool rising;     // the output follows the difference gain (rising) or the processed gain
    };
    // Each row isolates one gain. With processed 0 the difference is 1 and the output equals the
    // difference gain; with processed 1 the difference is 0 and the output equals the processed
    // gain. The ramp is rounded down: 0.05 x 22050 = 1102.5 gives 1102.
    const Row rows[] = {
        { 44100.0, 2205, 0.0f, true },
        { 44100.0, 2205, 1.0f, false },
        { 22050.0, 1102, 0.0f, true },
        { 22050.0, 1102, 1.0f, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz, " << (row.rising ? "difference" : "processed"));
        DifferenceMixer mixer;
        mixer.prepare ({ row.sampleRate, 512, 1 });
        mixer.setDifferenceMode (true);

        const int total = row.rampSamples + 700;
        Stream dry (1, 512), out (1, 512);
        std::fill (dry.data[0].begin(), dry.data[0].end(), 1.0f);

        float worstError = 0.0f;
        for (int start = 0; start < total; start += 512)
        {
            const auto n = std::min (512, total - start);
            std::fill (out.data[0].begin(), out.data[0].end(), row.processed);
            mixer.push (dry.block (0, n));
            auto block = out.block (0, n);
            mixer.pushProcessed (block);
            mixer.mix (block);

            for (int j = 0; j < n; ++j)
            {
                // The fade takes a step before it yields a gain, so at 44100 Hz the first sample
                // already has the fraction 1/2205, not 0.
                const auto k = start + j + 1; // ramp steps taken
                const auto fraction = k >= row.rampSamples ? 1.0f : (float) k / (float) row.rampSamples;
                const auto expected = row.rising ? fraction : 1.0f - fraction;
                worstError = std::max (worstError, std::abs (block.getSample (0, j) - expected));
                // During the fade, rounding may add up to an error below 1e-4; from its last step
                // on, the gains must be exact, so that nothing of the other signal remains.
                if (k >= row.rampSamples)
                {
                    ASSERT_EQ (block.getSample (0, j), expected) << "sample " << k;
                }
            }
        }
        EXPECT_LT (worstError, 1e-4f);
    }
}

TEST_F (DifferenceMixerWithProbes, AudioThreadCallsAllocateNothing)
{
    // The recorder appends on every push and would otherwise allocate by itself. The blocks add up
    // to 1459 samples per channel, well within the 65536 reserved.
    mixer.delayedDry[0].reserve (1 << 16);
    mixer.delayedDry[1].reserve (1 << 16);
    mixer.setDifferenceMode (true); // ramps while the blocks run

    auto dry = randomStream (maxBlockSize, 5);
    auto processed = randomStream (maxBlockSize, 6);

    std::int64_t allocations = 0, deallocations = 0;
    {
        ScopedAllocationCheck check;
        for (auto n : { 512, 1, 70, 300, 512, 64 })
        {
            mixer.push (dry.block (0, n));
            auto block = processed.block (0, n);
            mixer.pushProcessed (block);
            mixer.mix (block);
        }
        // The counts are read while check is alive and tested after its scope, which keeps the
        // test framework's own allocations out of them.
        allocations = check.getNumAllocations();
        deallocations = check.getNumDeallocations();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (deallocations, 0);
}
