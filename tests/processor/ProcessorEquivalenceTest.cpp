#include "core/GainComputer.h"
#include "core/Pellomir2AudioProcessor.h"

#include <gtest/gtest.h>

#include <random>

// The vector logarithm and power against the C library's over the whole audio
// path: within -120 dB of full scale at every quality and output mode, on a
// long varied signal cut into random blocks.
namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 512;

/** Noise with sibilant bursts, a rising sweep, loud and quiet passages and silence. */
juce::AudioBuffer<float> variedSignal (int length)
{
    std::mt19937 generator (5);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    juce::AudioBuffer<float> signal (2, length);
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto t = (double) i / rate;
        phase += 2.0 * juce::MathConstants<double>::pi * (200.0 + 9000.0 * std::fmod (t, 1.0)) / rate;
        const auto passage = (i / 6000) % 5;
        const auto silent = passage == 0;
        const auto level = silent ? 0.0f : (passage <= 1 ? 0.02f : (passage == 2 ? 0.9f : 0.25f));
        const auto burst = (i / 2400) % 3 == 0 ? 0.6f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 6500.0 * t) : 0.0f;
        for (int c = 0; c < 2; ++c)
            signal.setSample (c, i, level * (0.5f * noise (generator) + (float) std::sin (phase + c)) + (silent ? 0.0f : burst));
    }
    return signal;
}

struct Setting
{
    int quality;
    int mode;
};

/** Renders the signal with the given block sizes (cycled), changing the threshold and the range halfway. */
juce::AudioBuffer<float> render (const Setting& setting, bool vectorMath, const std::vector<int>& blockSizes,
                                 const juce::AudioBuffer<float>& input)
{
    Pellomir2AudioProcessor processor;
    const auto set = [&] (const char* id, float value) {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("Quality", (float) setting.quality);
    set ("OutputMode", (float) setting.mode);
    set ("Processing", -35.0f);
    processor.setNonRealtime (true);
    processor.setVectorMath (vectorMath);
    processor.setRateAndBufferSizeDetails (rate, maxBlock);
    processor.prepareToPlay (rate, maxBlock);

    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    const auto total = output.getNumSamples();
    const auto half = total / 2;
    size_t which = 0;
    for (int start = 0; start < total;)
    {
        // A block always ends at the halfway change, so that every render changes at the same sample.
        if (start == half)
        {
            set ("Processing", -20.0f);
            set ("FrequencyRange", 0.0f);
        }
        const auto end = start < half ? half : total;
        const auto length = juce::jmin (blockSizes[which++ % blockSizes.size()], end - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        start += length;
    }
    return output;
}

std::vector<Setting> everySetting()
{
    std::vector<Setting> settings;
    for (int quality = 0; quality < 4; ++quality)
        for (int mode = 0; mode < 3; ++mode)
            settings.push_back ({ quality, mode });
    return settings;
}

std::vector<int> randomBlockSizes()
{
    std::mt19937 generator (9);
    std::uniform_int_distribution<int> size (1, maxBlock);
    std::vector<int> sizes;
    for (int i = 0; i < 64; ++i)
        sizes.push_back (i % 8 == 0 ? maxBlock : size (generator));
    return sizes;
}
} // namespace

TEST (ProcessorOutput, VectorMathWithinMinus120DecibelsOfTheCLibrary)
{
    if (! GainComputer::hasVectorMath())
        GTEST_SKIP() << "built without the vector logarithm and power";

    const auto input = variedSignal (96000);
    for (const auto& setting : everySetting())
    {
        SCOPED_TRACE ("quality " + std::to_string (setting.quality) + ", mode " + std::to_string (setting.mode));
        const auto exact = render (setting, false, randomBlockSizes(), input);
        const auto vector = render (setting, true, randomBlockSizes(), input);
        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (exact.getSample (c, i) - vector.getSample (c, i)));
        EXPECT_LT (juce::Decibels::gainToDecibels (largest, -300.0f), -120.0f);
        EXPECT_GT (exact.getMagnitude (0, 0, input.getNumSamples()), 0.1f) << "silent render";
    }
}
