/*
 * Runs SampleDelayLine and JUCE's DelayLine side by side on the same random stereo audio and
 * expects identical samples. Both keep their history from block to block and get the same delay
 * changes and reset at the same blocks, so a difference in state shows up in later output.
 */
#include "core/SampleDelayLine.h"

#include <gtest/gtest.h>

#include <random>

// Must delay exactly as the framework's delay line without interpolation does,
// through delay changes, resets and blocks of every size, in place and into
// another buffer.
TEST (SampleDelayLine, MatchesTheFrameworkDelayLine)
{
    for (const auto inPlace : { true, false })
    {
        SCOPED_TRACE (inPlace ? "in place" : "into another buffer");
        const juce::dsp::ProcessSpec processSpec { 48000.0, 256, 2 };
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> reference (70);
        SampleDelayLine delay (70);
        reference.prepare (processSpec);
        delay.prepare (processSpec);

        // Created inside the outer loop, so both modes see the same audio and lengths. A length of
        // 0 can occur and must leave the two lines in step.
        std::mt19937 generator (13);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        std::uniform_int_distribution<int> length (0, 256);

        for (int block = 0; block < 100; ++block)
        {
            if (block % 20 == 0)
            {
                // Blocks 0, 20, 40, 60 and 80 pick the entries in turn. No reset goes with a
                // change, so stored samples are then read at the new distance.
                const auto samples = (float) std::vector<int> { 70, 0, 21, 5, 70 }[(size_t) block / 20];
                reference.setDelay (samples);
                delay.setDelay (samples);
            }
            // Falls in the stretch with 21 samples of delay, so there is stored audio to clear.
            if (block == 55)
            {
                reference.reset();
                delay.reset();
            }

            const auto n = length (generator);
            juce::AudioBuffer<float> a (2, 256);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    a.setSample (c, i, sample (generator));
            juce::AudioBuffer<float> b (a);

            auto blockA = juce::dsp::AudioBlock<float> (a).getSubBlock (0, (size_t) n);
            auto blockB = juce::dsp::AudioBlock<float> (b).getSubBlock (0, (size_t) n);
            reference.process (juce::dsp::ProcessContextReplacing<float> (blockA));
            if (inPlace)
                delay.process (juce::dsp::ProcessContextReplacing<float> (blockB));
            else
            {
                // b is overwritten below, so the input needs storage of its own. The first
                // channel's call must not move the second channel's position.
                const juce::AudioBuffer<float> input (b);
                for (int c = 0; c < 2; ++c)
                    delay.delayBlock (c, input.getReadPointer (c), b.getWritePointer (c), (size_t) n);
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block << " at " << i;
        }
    }
}
