/*
 * Runs the block-wise oversampler and JUCE's own side by side on the same noise and demands
 * identical bits, for 0 to 3 stages. A block goes up, is scaled at the higher rate and comes down
 * again, for all four channels or the first two. Filter history carries over between blocks, so
 * both objects must get the same lengths, edits and resets in the same order.
 */
#include "core/HalfBandOversampler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// The block-wise filters must give exactly what the framework's shifting
// filters give, up and down, at every stage count and block size, also when
// only some channels are taken down (the processor takes down only the main
// signal, not the detector's).
TEST (HalfBandOversampler, MatchesTheFrameworkOversamplerSampleForSample)
{
    constexpr size_t channels = 4;
    constexpr size_t maxBlock = 256;

    for (size_t stages = 0; stages <= 3; ++stages)
    for (const size_t downChannels : { channels, channels / 2 })
    {
        SCOPED_TRACE ("stages " + std::to_string (stages) + ", down " + std::to_string (downChannels));
        // The last argument asks JUCE for a latency of whole samples, which the latency check
        // below then expects of the other one too.
        juce::dsp::Oversampling<float> reference (channels, stages, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                  true, true);
        reference.initProcessing (maxBlock);
        HalfBandOversampler oversampler (channels, stages);
        oversampler.initProcessing (maxBlock);

        EXPECT_EQ (oversampler.getOversamplingFactor(), reference.getOversamplingFactor());
        EXPECT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());

        // Bit patterns, so that a sign of zero counts too.
        const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

        std::mt19937 generator ((unsigned) stages + 1);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        std::uniform_int_distribution<size_t> length (0, maxBlock);

        for (int block = 0; block < 160; ++block)
        {
            // After a reset in mid-stream, any history left in one of the two would show as a
            // difference.
            if (block == 120)
            {
                reference.reset();
                oversampler.reset();
            }

            // Every tenth block is full; the others have any length from 0 to 256, so odd and
            // empty ones occur too.
            const auto n = block % 10 == 0 ? maxBlock : length (generator);
            juce::AudioBuffer<float> a ((int) channels, (int) maxBlock);
            for (size_t c = 0; c < channels; ++c)
                for (size_t i = 0; i < maxBlock; ++i)
                    a.setSample ((int) c, (int) i, sample (generator));
            juce::AudioBuffer<float> b (a);

            auto blockA = juce::dsp::AudioBlock<float> (a).getSubBlock (0, n);
            auto blockB = juce::dsp::AudioBlock<float> (b).getSubBlock (0, n);
            auto upA = reference.processSamplesUp (blockA);
            auto upB = oversampler.processSamplesUp (blockB);
            ASSERT_EQ (upA.getNumSamples(), upB.getNumSamples());
            ASSERT_EQ (upA.getNumChannels(), upB.getNumChannels());

            for (size_t c = 0; c < channels; ++c)
                for (size_t k = 0; k < upA.getNumSamples(); ++k)
                {
                    ASSERT_TRUE (same (upA.getSample ((int) c, (int) k), upB.getSample ((int) c, (int) k))) << "up, block " << block << " at " << k;
                    // Work on the upsampled signal, as the gain computer does.
                    const auto gain = 0.5f + 0.5f * (float) k / (float) upA.getNumSamples();
                    // Written in place, since the way down reads the same upsampled storage. The
                    // gain climbs from 0.5 towards 1, so the down filters get more than the plain
                    // output of the up filters.
                    upA.setSample ((int) c, (int) k, upA.getSample ((int) c, (int) k) * gain);
                    upB.setSample ((int) c, (int) k, upB.getSample ((int) c, (int) k) * gain);
                }

            // The narrower view decides how many channels come down; the comparison below covers
            // just those.
            auto outA = blockA.getSubsetChannelBlock (0, downChannels);
            auto outB = blockB.getSubsetChannelBlock (0, downChannels);
            reference.processSamplesDown (outA);
            oversampler.processSamplesDown (outB);
            for (size_t c = 0; c < outA.getNumChannels(); ++c)
                for (size_t i = 0; i < n; ++i)
                    ASSERT_TRUE (same (outA.getSample ((int) c, (int) i), outB.getSample ((int) c, (int) i))) << "down, block " << block << " at " << i;
        }
    }
}
