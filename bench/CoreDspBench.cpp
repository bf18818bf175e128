#include "core/DetectorBandStage.h"
#include "core/GainComputer.h"
#include "core/LiveOversampler.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>

/*  Cost per sample of the DSP parts on the audio path, stereo at 48 kHz.
    Counters: seconds per host sample ("perSample") and the real-time factor of the
    part alone ("xRealtime": seconds of audio per second of one core). */
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

juce::AudioBuffer<float> noise (int channels, int samples)
{
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, distribution (generator));
    return buffer;
}

void reportPerSample (benchmark::State& state, int samplesPerIteration)
{
    const auto samples = (double) state.iterations() * samplesPerIteration;
    state.counters["perSample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["xRealtime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}

// Stereo gain computation at the oversampled rate of each "Quality" (factor = 2^stages),
// one sample at a time (the straightforward form) and in passes over the block.
void gainComputer (benchmark::State& state)
{
    const auto factor = 1 << state.range (0);
    const auto blockForm = state.range (1) != 0;
    const auto oversampledBlock = blockSize * factor;
    GainComputer computer;
    computer.threshold.setTargetValue (-30.0f);
    computer.ratio.setTargetValue (4.0f);
    computer.knee.setTargetValue (10.0f);
    computer.attackMs.setTargetValue (2.0f);
    computer.releaseMs.setTargetValue (10.0f);
    computer.prepare ({ rate * factor, (juce::uint32) oversampledBlock, 2 });

    auto main = noise (2, oversampledBlock);
    const auto detector = noise (2, oversampledBlock);

    for (auto _ : state)
    {
        if (blockForm)
        {
            computer.process (juce::dsp::AudioBlock<float> (main), juce::dsp::AudioBlock<const float> (detector));
        }
        else
        {
            for (int k = 0; k < oversampledBlock; ++k)
            {
                computer.step();
                for (int c = 0; c < 2; ++c)
                    main.getWritePointer (c)[k] *= computer.computeGain (c, detector.getSample (c, k));
            }
        }
        computer.ballistics.snapToZero();
        benchmark::DoNotOptimize (main.getReadPointer (0));
    }
    reportPerSample (state, blockSize);
}
BENCHMARK (gainComputer)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })->ArgNames ({ "stages", "block" });

// The three band-pass stages of the detector, stereo, at the host rate: one
// stage after another (the straightforward form) and side by side.
void detectorCascade (benchmark::State& state)
{
    const auto sideBySide = state.range (0) != 0;
    std::array<DetectorBandStage, 3> cascade;
    for (auto& stage : cascade)
    {
        stage.setCorners (3000.0f, 13500.0f);
        stage.prepareStage ({ rate, (juce::uint32) blockSize, 2 });
    }
    auto buffer = noise (2, blockSize);

    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        if (sideBySide)
            DetectorBandStage::processCascade (cascade, block);
        else
            for (auto& stage : cascade)
                stage.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state, blockSize);
}
BENCHMARK (detectorCascade)->Arg (0)->Arg (1)->ArgName ("sideBySide");

// Up and down through the oversampler for the four work channels of a stereo instance.
void oversamplerRoundTrip (benchmark::State& state)
{
    LiveOversampler oversampler ({ rate, (juce::uint32) blockSize, 4 }, (size_t) state.range (0));
    auto buffer = noise (4, blockSize);

    for (auto _ : state)
    {
        auto* object = oversampler.acquireOversampling();
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = object->processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        object->processSamplesDown (block);
        oversampler.releaseOversampling();
    }
    reportPerSample (state, blockSize);
}
BENCHMARK (oversamplerRoundTrip)->DenseRange (0, 3)->ArgName ("stages");
} // namespace
