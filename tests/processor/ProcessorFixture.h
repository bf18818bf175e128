#pragma once

#include "core/Pellomir2AudioProcessor.h"

#include <gtest/gtest.h>

/*  A prepared processor and the means to drive it as a host would: set
    parameters by their values, render a whole input in blocks of a size. */
class ProcessorFixture : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int maxBlock = 512;

    void set (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void prepare (double sampleRate = rate, int blockSize = maxBlock)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize = maxBlock,
                                     bool hostBypass = false)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            if (hostBypass)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }
        return output;
    }

    /** A buffer of zeros (the framework leaves a new buffer's contents undefined). */
    static juce::AudioBuffer<float> silence (int channels, int length)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        buffer.clear();
        return buffer;
    }

    /** Silence long enough for every 50 ms ramp to settle. */
    void settle() { render (silence (processor.getTotalNumInputChannels(), 4800)); }

    static juce::AudioBuffer<float> impulse (int channels, int length, int at, float amplitude)
    {
        auto buffer = silence (channels, length);
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, at, amplitude);
        return buffer;
    }

    /** Where an impulse came out. */
    static int loudestSample (const juce::AudioBuffer<float>& buffer, int channel)
    {
        int best = 0;
        for (int i = 1; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
                best = i;
        return best;
    }

    Pellomir2AudioProcessor processor;
};
