#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/*  Renders shared by the in-process reference and the hosted plug-ins, so the
    two can be compared sample for sample. Parameters are set by host index
    with normalised values that every format carries exactly. */
namespace renders
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int warmUpSamples = 9600; // every 50 ms ramp and any quality switch settled
constexpr int signalSamples = 12288;

struct Case
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> texts; // parameter name, value text
    bool exactInLv2; // JUCE's LV2 hosting maps choices and skewed ranges its own way
};

inline const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        { "defaults", {}, true },
        { "loud-mix", { { "Processing", "-30" }, { "Make Up", "5" }, { "mix", "50" } }, true },
        { "ultra-diff", { { "quality", "ultra" }, { "Output Mode", "diff" } }, false },
        { "standard-filter", { { "quality", "standard" }, { "Output Mode", "filter" }, { "Frequency Range", "Low-Hi" } }, false },
        { "great-hiend-soft", { { "quality", "great" }, { "Frequency Range", "Hi-End" }, { "Sharpness", "5" }, { "Intensity", "7.5" } }, false },
    };
    return all;
}

inline juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

/** Sibilant-ish test signal: a 6 kHz burst over a steady 1 kHz tone, a little different per channel. */
inline juce::AudioBuffer<float> testSignal()
{
    juce::AudioBuffer<float> buffer (2, signalSamples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < signalSamples; ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto burst = (i / 2048) % 2 == 1 ? 0.5 : 0.02;
            buffer.setSample (c, i, (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t + c)
                                             + burst * std::sin (2.0 * juce::MathConstants<double>::pi * 6000.0 * t)));
        }
    return buffer;
}

/** Applies a case, prepares, warms up on silence, then renders the test signal. */
inline juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const Case& renderCase,
                                        const std::function<void()>& pump = {})
{
    for (const auto& [name, text] : renderCase.texts)
        if (auto* parameter = findParameter (processor, name))
            parameter->setValueNotifyingHost (parameter->getValueForText (text));

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    if (pump)
        pump();

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, blockSize);
    for (int done = 0; done < warmUpSamples; done += blockSize)
    {
        block.clear();
        processor.processBlock (block, midi);
    }

    auto output = testSignal();
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, start, blockSize);
        processor.processBlock (part, midi);
    }
    processor.releaseResources();
    return output;
}

/** Raw interleaved float32, the format the reference tool writes. */
inline bool write (const juce::AudioBuffer<float>& buffer, const juce::File& file)
{
    juce::MemoryBlock data;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto sample = buffer.getSample (c, i);
            data.append (&sample, sizeof sample);
        }
    return file.replaceWithData (data.getData(), data.getSize());
}

inline juce::AudioBuffer<float> read (const juce::File& file, int channels)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto frames = (int) (data.getSize() / sizeof (float) / (size_t) channels);
    juce::AudioBuffer<float> buffer (channels, frames);
    const auto* samples = static_cast<const float*> (data.getData());
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, samples[i * channels + c]);
    return buffer;
}
} // namespace renders
