/*
 * Feeds identical random audio to DelayedDryWetMixer and to the framework's DryWetMixer and
 * requires bit-identical output. Both get the same settings, block lengths and resets in the same
 * order, so the first difference points to the mixer under test.
 */
#include "core/DelayedDryWetMixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// The inline dry delay must reproduce the framework's mixer exactly, through
// ramps, at the plug-in's latency and at none, block after block.
TEST (DelayedDryWetMixer, MatchesTheFrameworkMixerSampleForSample)
{
    constexpr int maxBlock = 128;
    const juce::dsp::ProcessSpec processSpec { 48000.0, (juce::uint32) maxBlock, 2 };

    // 70 equals the capacity given to both constructors, 1 is the shortest delay and 0 is none.
    for (const int latency : { 70, 1, 0 })
    {
        SCOPED_TRACE ("latency " + std::to_string (latency));
        juce::dsp::DryWetMixer<float> reference (70);
        reference.setMixingRule (juce::dsp::DryWetMixingRule::linear);
        reference.setWetLatency ((float) latency);
        reference.prepare (processSpec);
        DelayedDryWetMixer mixer (70);
        mixer.setWetLatency (latency);
        mixer.prepare (processSpec);

        // A fixed seed for each latency makes a failure repeatable.
        std::mt19937 generator ((unsigned) latency + 3);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        // Zero is included, so empty blocks are covered too.
        std::uniform_int_distribution<int> length (0, maxBlock);

        for (int block = 0; block < 200; ++block)
        {
            if (block % 25 == 0)
            {
                // Steps through 0, 0.5 and 1 every 25 blocks: block 50 gives 1 and block 75 starts
                // again at 0.
                const auto proportion = (float) ((block / 25) % 3) * 0.5f;
                reference.setWetMixProportion (proportion);
                mixer.setWetMixProportion (proportion);
            }
            // Block 150 has just switched the proportion from 1 to 0, so the reset meets a pending
            // change as well as delayed samples.
            if (block == 150)
            {
                reference.reset();
                mixer.reset();
            }

            const auto n = length (generator);
            juce::AudioBuffer<float> dry (2, maxBlock), wetA (2, maxBlock);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < maxBlock; ++i)
                {
                    // Negative zeros are mixed in because their sign is easily lost in arithmetic.
                    dry.setSample (c, i, i % 17 == 0 ? -0.0f : sample (generator));
                    wetA.setSample (c, i, sample (generator));
                }
            // Both mixers write into the wet buffer, so each needs its own copy.
            juce::AudioBuffer<float> wetB (wetA);

            const auto dryBlock = juce::dsp::AudioBlock<const float> (dry).getSubBlock (0, (size_t) n);
            reference.pushDrySamples (dryBlock);
            mixer.pushDrySamples (dryBlock);
            reference.mixWetSamples (juce::dsp::AudioBlock<float> (wetA).getSubBlock (0, (size_t) n));
            mixer.mixWetSamples (juce::dsp::AudioBlock<float> (wetB).getSubBlock (0, (size_t) n));

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const auto a = wetA.getSample (c, i), b = wetB.getSample (c, i);
                    // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
                    ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "block " << block << " channel " << c << " at " << i
                                                                 << ": " << a << " vs " << b;
                }
        }
    }
}
