/*
 * Feeds the same random dry and wet signals to the framework's mixer and to the one under test,
 * and compares their outputs bit by bit. Nine runs pair three latencies with three kinds of dry
 * signal. Each run keeps both mixers through 200 blocks of changing length, so a difference in
 * carried-over state shows up in later blocks too.
 */
#include "core/DelayedDryWetMixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// The inline dry delay must reproduce the framework's mixer exactly, through
// ramps, at the plug-in's latency and at none, block after block; also where
// the framework's all-pass term shows: it turns a delayed -0 into +0, and a
// difference that overflows into NaN.
TEST (DelayedDryWetMixer, MatchesTheFrameworkMixerSampleForSample)
{
    constexpr int maxBlock = 128;
    const juce::dsp::ProcessSpec processSpec { 48000.0, (juce::uint32) maxBlock, 2 };

    enum class Dry { noise, negativeZeros, nearOverflow };
    for (const int latency : { 70, 1, 0 })
    for (const auto kind : { Dry::noise, Dry::negativeZeros, Dry::nearOverflow })
    {
        SCOPED_TRACE ("latency " + std::to_string (latency) + ", dry signal " + std::to_string ((int) kind));
        juce::dsp::DryWetMixer<float> reference (70);
        reference.setMixingRule (juce::dsp::DryWetMixingRule::linear);
        reference.setWetLatency ((float) latency);
        reference.prepare (processSpec);
        DelayedDryWetMixer mixer (70);
        mixer.setWetLatency (latency);
        mixer.prepare (processSpec);

        // A fixed seed for each latency makes a failure repeatable, and the three kinds of dry
        // signal share one random sequence.
        std::mt19937 generator ((unsigned) latency + 3);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        // Both ends are included, so empty blocks and full ones can occur.
        std::uniform_int_distribution<int> length (0, maxBlock);

        for (int block = 0; block < 200; ++block)
        {
            if (block % 25 == 0)
            {
                // Steps through 0, 0.5 and 1 in turn, a new value every 25 blocks, which leaves
                // room for a ramp to finish and a steady stretch to follow.
                const auto proportion = (float) ((block / 25) % 3) * 0.5f;
                reference.setWetMixProportion (proportion);
                mixer.setWetMixProportion (proportion);
            }
            // Block 150 has just moved the proportion from 1 to 0, so the reset meets a change
            // that has not yet been rendered.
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
                    // Drawn even when replaced below, and for the whole buffer even when the block
                    // is shorter, so the random sequence does not depend on the kind or the
                    // length.
                    auto x = sample (generator);
                    if (kind == Dry::negativeZeros && block % 3 == 0 && i % 17 == 0)
                        x = -0.0f;
                    // Below the largest float, about 3.4e38, so the input itself is still finite.
                    if (kind == Dry::nearOverflow && block == 120 && i == 5)
                        x = 3.0e38f * (c == 0 ? 1.0f : -1.0f);
                    dry.setSample (c, i, x);
                    wetA.setSample (c, i, sample (generator));
                }
            // Mixing works in place, so each mixer needs its own copy of the wet signal.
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
                    // Compares bits because == would take -0 and +0 as equal and a NaN as
                    // different from itself.
                    ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "block " << block << " channel " << c << " at " << i
                                                                 << ": " << a << " vs " << b;
                }
        }
    }
}
