/*
 * Times the complete processor on repeatable noise. Each run builds and prepares a new processor
 * for one combination of settings, then feeds it successive blocks of a longer input made
 * beforehand. Setup stays outside the timed loop, but copying the block in is part of the measured
 * time.
 */
#include "core/Pellomir2AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

/*  The whole audio path, stereo: processBlock at each sample rate, block size
    and "Quality", with the meter probes off (no editor) and on (editor open).
    "xRealtime" is seconds of audio per second of one core. */
namespace
{
void processBlock (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto quality = (float) state.range (2);
    const auto probesOn = state.range (3) != 0;

    // Must come before the processor and outlive it, since JUCE's message handling has to exist
    // while the processor does.
    juce::ScopedJuceInitialiser_GUI gui;
    Pellomir2AudioProcessor processor;
    auto* qualityParameter = processor.apvts.getParameter ("Quality");
    // The host-facing setter takes 0 to 1, so the index is converted first. This happens before
    // prepareToPlay, so that preparation starts from the chosen quality.
    qualityParameter->setValueNotifyingHost (qualityParameter->convertTo0to1 (quality));
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // The cast gives the list a single pointer type, without which the loop does not compile.
    if (probesOn)
        for (auto* probe : { &processor.inputProbe, static_cast<MeterProbe*> (&processor.reductionProbe),
                             &processor.outputProbe, &processor.filterProbe })
            probe->disabled = false;

    // Speech-like levels with sibilant bursts, so the gain computer works.
    std::mt19937 generator (11);
    std::normal_distribution<float> distribution (0.0f, 0.2f);
    // 64 blocks long. For blocks of 512 that is 32768 samples, or eight stretches of 4096 that
    // alternate between full and a tenth of the level.
    juce::AudioBuffer<float> input (2, blockSize * 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, distribution (generator) * ((i / 4096) % 2 == 0 ? 1.0f : 0.1f));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        // Processing overwrites the block, so it is refilled each time; otherwise the processor
        // would be fed its own output.
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, position, blockSize);
        // The input is a whole number of blocks, so the position returns to exactly 0 and no copy
        // runs past the end.
        position = (position + blockSize) % input.getNumSamples();
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const auto seconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["xRealtime"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}

// 3 rates, 2 block sizes, 4 qualities and 2 probe settings make 48 runs.
void arguments (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "rate", "block", "quality", "probes" });
    for (const auto rate : { 44100, 48000, 96000 })
        for (const auto block : { 32, 512 })
            for (const auto quality : { 0, 1, 2, 3 })
                for (const auto probes : { 0, 1 })
                    benchmark->Args ({ rate, block, quality, probes });
}
BENCHMARK (processBlock)->Apply (arguments)->Unit (benchmark::kMicrosecond);
} // namespace
