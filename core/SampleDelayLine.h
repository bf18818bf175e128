#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstring>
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
        scratch.assign (size, 0.0f);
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
        scratch.assign (size, 0.0f);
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

    /** Pushes a block of one channel and pops as many: the same as pushSample and
        popSample in turn, as copies. in may be out. */
    void delayBlock (int channel, const float* in, float* out, size_t numSamples) noexcept
    {
        auto& ring = buffers[(size_t) channel];
        auto& index = writeIndex[(size_t) channel];

        // The first outputs were pushed before this block; the ring still holds them.
        const auto fromRing = juce::jmin (numSamples, delay);
        copyFromRing (ring.data(), index >= delay ? index - delay : index + size - delay, scratch.data(), fromRing);

        // Only the last `size` pushes stay in the ring.
        const auto firstKept = numSamples > size ? numSamples - size : 0;
        copyIntoRing (ring.data(), (index + firstKept) % size, in + firstKept, numSamples - firstKept);

        std::memmove (out + fromRing, in, (numSamples - fromRing) * sizeof (float));
        std::copy (scratch.data(), scratch.data() + fromRing, out);
        index = (index + numSamples) % size;
    }

    /** Delays every channel of the context's block in place. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        auto& block = context.getOutputBlock();
        jassert (block.getNumChannels() <= buffers.size());
        if (context.isBypassed)
            return;

        for (size_t channel = 0; channel < juce::jmin (block.getNumChannels(), buffers.size()); ++channel)
            delayBlock ((int) channel, block.getChannelPointer (channel), block.getChannelPointer (channel), block.getNumSamples());
    }

private:
    void copyFromRing (const float* ring, size_t start, float* destination, size_t count) const noexcept
    {
        const auto first = juce::jmin (count, size - start);
        std::copy (ring + start, ring + start + first, destination);
        std::copy (ring, ring + (count - first), destination + first);
    }

    void copyIntoRing (float* ring, size_t start, const float* source, size_t count) const noexcept
    {
        const auto first = juce::jmin (count, size - start);
        std::copy (source, source + first, ring + start);
        std::copy (source + first, source + count, ring);
    }

    std::vector<std::vector<float>> buffers;
    std::vector<size_t> writeIndex;
    std::vector<float> scratch; // the outputs that come from the ring, while the ring is rewritten
    size_t size = 1;
    size_t delay = 0;
};
