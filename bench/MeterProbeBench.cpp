// Cost of metering while an editor is open: an input probe and the reduction
// probe that compares against it, stereo, as the audio callback feeds them.
// The probes' running window sum runs beside the straightforward form that sums
// the whole window again after every block.

#include "core/MeterProbe.h"
#include "core/Parameters.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
//==============================================================================
// The straightforward form: same ring of squares, same peaks and ratios, but
// the RMS is a fresh sum over the whole window after every block.
struct RecountChannel
{
    // The window must be at least 1, because the ring index is taken modulo its size. The ring
    // starts full of zeros, so the RMS reads low until a whole window has been pushed.
    explicit RecountChannel (int window) : squares ((size_t) window, 0.0f) {}

    // Leaves the peak of this block alone in blockPeak, while the squares go on from where the
    // last block stopped and overwrite the oldest ones.
    void measure (const float* samples, size_t n) noexcept
    {
        // Cleared for each block, so an empty or silent block leaves 0 and RecountPair::push then
        // falls back to a ratio of 1.
        blockPeak = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            blockPeak = std::max (blockPeak, std::abs (samples[i]));
            squares[writeIndex] = samples[i] * samples[i];
            writeIndex = (writeIndex + 1) % squares.size();
        }
    }

    // The cost follows the window and not the block: at 48 kHz, 14400 additions after each block
    // are 450 per sample for blocks of 32, but about 28 for blocks of 512.
    float windowRms() const noexcept
    {
        // A double keeps the rounding error small over tens of thousands of additions. The order
        // of the ring does not matter to the sum.
        double sum = 0.0;
        for (auto square : squares)
            sum += (double) square;
        return (float) std::sqrt (sum / (double) squares.size());
    }

    std::vector<float> squares;
    size_t writeIndex = 0;
    float blockPeak = 0.0f;
    // peak is held across blocks and nothing here lowers it again, while rms is replaced after
    // every block.
    std::atomic<float> peak { 0.0f }, rms { 0.0f };
};

// Two input channels and two channels that hold the output relative to them, filled by one push
// per block.
struct RecountPair
{
    explicit RecountPair (double sampleRate)
    {
        // The same 0.3 s that ProbePair passes to its probes: 14400 squares at 48 kHz, 57600 at
        // 192 kHz.
        const auto window = juce::roundToInt ((double) 0.3f * sampleRate);
        for (auto* channels : { &input, &difference })
            for (int c = 0; c < 2; ++c)
                channels->push_back (std::make_unique<RecountChannel> (window));
    }

    // Both blocks need at least two channels. The input loop has to finish first, since the second
    // loop divides by the block peak and RMS it leaves behind.
    void push (const juce::dsp::AudioBlock<float>& in, const juce::dsp::AudioBlock<float>& out) noexcept
    {
        for (size_t c = 0; c < 2; ++c)
        {
            auto& channel = *input[c];
            channel.measure (in.getChannelPointer (c), in.getNumSamples());
            auto stored = channel.peak.load();
            // A failed exchange reloads stored, so the loop tests again against the newer value
            // and ends once the stored peak is at least as high.
            while (channel.blockPeak > stored && ! channel.peak.compare_exchange_weak (stored, channel.blockPeak)) {}
            channel.rms.store (channel.windowRms());
        }

        for (size_t c = 0; c < 2; ++c)
        {
            auto& channel = *difference[c];
            const auto& reference = *input[c];
            channel.measure (out.getChannelPointer (c), out.getNumSamples());
            // An output peak of 0.25 over an input peak of 0.5 gives 0.5. At or below the floor
            // the ratio is 1, meaning no change, which also avoids a division by zero.
            const auto ratio = reference.blockPeak > referenceFloorGain ? channel.blockPeak / reference.blockPeak : 1.0f;
            auto stored = channel.peak.load();
            while (std::abs (ratio - 1.0f) > std::abs (stored - 1.0f) && ! channel.peak.compare_exchange_weak (stored, ratio)) {}
            const auto referenceRms = reference.rms.load();
            channel.rms.store (referenceRms > referenceFloorGain ? channel.windowRms() / referenceRms : 1.0f);
        }
    }

    // Held by pointer because the atomics make a RecountChannel impossible to copy or move, which
    // a growing vector would need.
    std::vector<std::unique_ptr<RecountChannel>> input, difference;
};

//==============================================================================
struct ProbePair
{
    // The reduction probe is built from the input probe, so input must stay declared before
    // difference: members are built in the order of declaration.
    explicit ProbePair (double sampleRate) : input (30.0f, 0.3f, 0.0f, 2), difference (input, 30.0f, 0.3f, 0.0f)
    {
        // 4096 samples is above the largest block that arguments asks for, 512.
        const juce::dsp::ProcessSpec processSpec { sampleRate, 4096, 2 };
        input.prepare (processSpec);
        difference.prepare (processSpec);
        input.disabled = false;
        difference.disabled = false;
    }

    // Input first, as in RecountPair, because the reduction is measured against it.
    void push (const juce::dsp::AudioBlock<float>& in, const juce::dsp::AudioBlock<float>& out) noexcept
    {
        input.push (in);
        difference.push (out);
    }

    MeterProbe input;
    DifferenceMeterProbe difference;
};

// Arguments: sample rate, block size. Reports the time per stereo sample frame and the
// real-time factor of the metering alone (seconds of audio per second of work).
template <typename Pair>
void probePair (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);

    // The fixed seed gives both forms the same samples, and the output is exactly half the input,
    // a steady ratio of 0.5.
    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            in.setSample (c, i, sample (random));
            out.setSample (c, i, 0.5f * in.getSample (c, i));
        }

    Pair pair (sampleRate);
    // These blocks only point into the two buffers, which must outlive them.
    const juce::dsp::AudioBlock<float> inBlock (in), outBlock (out);

    for (auto _ : state)
    {
        pair.push (inBlock, outBlock);
        // push returns nothing, so this barrier keeps the compiler from treating its writes to
        // memory as unneeded.
        benchmark::ClobberMemory();
    }

    // The library multiplies the value by the iteration count and divides by the time. The
    // inversion then turns samples per second into seconds per sample.
    state.counters["time_per_sample"] = benchmark::Counter ((double) blockSize,
                                                          benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
    // 512 samples at 48 kHz are 10.67 ms of audio, so a push that takes 10.67 microseconds gives a
    // factor of 1000.
    state.counters["realtime_factor"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                            benchmark::Counter::kIsIterationInvariantRate);
}

void arguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "block" });
    for (auto rate : { 48000, 192000 })
        for (auto block : { 32, 512 })
            b->Args ({ rate, block });
}
} // namespace

BENCHMARK_TEMPLATE (probePair, ProbePair)->Name ("RunningSum")->Apply (arguments);
BENCHMARK_TEMPLATE (probePair, RecountPair)->Name ("FullRecount")->Apply (arguments);
