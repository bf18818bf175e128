#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/*  A whole-sample delay per channel: what the framework's delay line gives
    without interpolation, defined here so that the per-sample loops can inline
    it. Push a sample, then pop the one from `delay` samples ago.
*/
class SampleDelayLine
{
public:
    explicit SampleDelayLine (int maximumDelayInSamples = 0) { setMaximumDelayInSamples (maximumDelayInSamples); }

    /** Reallocates on the next prepare. */
    void setMaximumDelayInSamples (int maximumDelayInSamples)
    {
        jassert (maximumDelayInSamples >= 0);
        size = (size_t) juce::jmax (0, maximumDelayInSamples) + 1;
        for (auto& channel : buffers)
            channel.assign (size, 0.0f);
        std::fill (writeIndex.begin(), writeIndex.end(), 0);
        setDelay ((float) delay);
    }

    /** Whole samples, limited to the maximum. */
    void setDelay (float newDelayInSamples) noexcept
    {
        delay = (size_t) juce::jlimit (0, (int) size - 1, (int) newDelayInSamples);
    }

    //==============================================================================
    void prepare (const juce::dsp::ProcessSpec& processSpec)
    {
        buffers.assign (processSpec.numChannels, std::vector<float> (size, 0.0f));
        writeIndex.assign (processSpec.numChannels, 0);
    }

    void reset() noexcept
    {
        for (auto& channel : buffers)
            std::fill (channel.begin(), channel.end(), 0.0f);
        std::fill (writeIndex.begin(), writeIndex.end(), 0);
    }

    //==============================================================================
    void pushSample (int channel, float sample) noexcept
    {
        buffers[(size_t) channel][writeIndex[(size_t) channel]] = sample;
    }

    /** The sample pushed `delay` pushes ago (0: the one just pushed). */
    float popSample (int channel) noexcept
    {
        auto& index = writeIndex[(size_t) channel];
        const auto read = index >= delay ? index - delay : index + size - delay;
        const auto sample = buffers[(size_t) channel][read];
        index = index + 1 == size ? 0 : index + 1;
        return sample;
    }

    /** Delays every channel of the context's block in place. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        auto& block = context.getOutputBlock();
        jassert (block.getNumChannels() <= buffers.size());
        if (context.isBypassed)
            return;

        for (size_t channel = 0; channel < juce::jmin (block.getNumChannels(), buffers.size()); ++channel)
        {
            auto* samples = block.getChannelPointer (channel);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                pushSample ((int) channel, samples[i]);
                samples[i] = popSample ((int) channel);
            }
        }
    }

private:
    std::vector<std::vector<float>> buffers;
    std::vector<size_t> writeIndex;
    size_t size = 1;
    size_t delay = 0;
};
