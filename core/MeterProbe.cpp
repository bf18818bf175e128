#include "core/MeterProbe.h"

#include "core/Parameters.h"

#include <utility>

namespace
{
// Stores the candidate when it beats the stored value, in one read-modify-write:
// a take on the message thread in between is never undone, no block is lost.
template <typename Replaces>
void raiseAtomically (std::atomic<float>& value, float candidate, Replaces replaces) noexcept
{
    auto stored = value.load();
    while (replaces (candidate, stored) && ! value.compare_exchange_weak (stored, candidate))
    {
    }
}

// Two-sum: a + b rounded, and the exact rounding error of that addition.
std::pair<double, double> twoSum (double a, double b) noexcept
{
    const auto rounded = a + b;
    const auto bPart = rounded - a;
    return { rounded, (a - (rounded - bPart)) + (b - bPart) };
}
} // namespace

//==============================================================================
MeterProbeChannel::MeterProbeChannel (float windowSecondsToUse, float initialValueToUse)
    : initialValue (initialValueToUse), windowSeconds (windowSecondsToUse), squares (0, 0)
{
}

MeterProbeChannel::~MeterProbeChannel() = default;

void MeterProbeChannel::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    const auto window = juce::roundToInt ((double) windowSeconds * processSpec.sampleRate);
    jassert (window > 0);

    if (window != squares.getNumSamples() || squares.getNumChannels() != 1)
        squares.setSize (1, window);

    reset();
}

void MeterProbeChannel::reset()
{
    writeIndex = 0;

    if (initialValue == 0.0f)
        squares.clear();
    else
        for (int i = 0; i < squares.getNumSamples(); ++i)
            squares.setSample (0, i, initialValue);

    windowSum = { (double) initialValue * squares.getNumSamples(), 0.0 };
    passSum = {};

    rms.store (initialValue);
    peak.store (initialValue);
    blockPeak = initialValue;
}

void MeterProbeChannel::measureBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    jassert (block.getNumChannels() == 1);

    blockPeak = 0.0f;

    const auto window = squares.getNumSamples();
    jassert (window > 0); // push before prepare
    if (window <= 0 || block.getNumChannels() == 0)
        return;

    const auto* samples = block.getChannelPointer (0);
    auto* ring = squares.getWritePointer (0);
    const auto numSamples = (int) block.getNumSamples();

    // The ring is filled in runs that end where it wraps. Each run's new and
    // leaving squares are summed in independent compensated partial sums (so
    // that no long dependency chain runs through the samples and no rounding
    // is lost), and the run's totals enter the window's sums once.
    auto peakSoFar = 0.0f;
    for (int start = 0; start < numSamples;)
    {
        const auto length = juce::jmin (numSamples - start, window - writeIndex);
        const auto* in = samples + start;
        auto* slots = ring + writeIndex;

        constexpr int lanes = 4;
        CompensatedSum added[lanes], left[lanes];
        float peaks[lanes] = {};
        for (int i = 0; i < length; i += lanes)
            for (int l = 0; l < juce::jmin (lanes, length - i); ++l)
            {
                const auto x = in[i + l];
                peaks[l] = juce::jmax (peaks[l], std::abs (x));
                const auto square = x * x;
                added[l].add ((double) square);
                left[l].add ((double) slots[i + l]);
                slots[i + l] = square;
            }

        for (int l = 1; l < lanes; ++l)
        {
            added[0].add (added[l]);
            left[0].add (left[l]);
            peaks[0] = juce::jmax (peaks[0], peaks[l]);
        }

        peakSoFar = juce::jmax (peakSoFar, peaks[0]);
        windowSum.add (added[0].sum, -left[0].sum);
        windowSum.error += added[0].error - left[0].error;
        passSum.add (added[0]);

        writeIndex += length;
        start += length;
        if (writeIndex == window)
        {
            writeIndex = 0;
            windowSum = passSum;
            passSum = {};
        }
    }

    blockPeak = peakSoFar;
}

void MeterProbeChannel::CompensatedSum::add (double value) noexcept
{
    const auto [rounded, roundingError] = twoSum (sum, value);
    sum = rounded;
    error += roundingError;
}

void MeterProbeChannel::CompensatedSum::add (const CompensatedSum& other) noexcept
{
    add (other.sum);
    error += other.error;
}

void MeterProbeChannel::CompensatedSum::add (double value, double otherValue) noexcept
{
    // The pair is summed first, off the running sum's dependency chain.
    const auto [pairSum, pairError] = twoSum (value, otherValue);
    const auto [rounded, roundingError] = twoSum (sum, pairSum);
    sum = rounded;
    error += roundingError + pairError;
}

float MeterProbeChannel::windowRms() const noexcept
{
    const auto window = squares.getNumSamples();
    if (window <= 0)
        return initialValue;

    // Rounding in the running sum can leave a tiny negative rest after silence.
    return (float) std::sqrt (juce::jmax (0.0, windowSum.get()) / window);
}

void MeterProbeChannel::push (const juce::dsp::AudioBlock<float>& block) noexcept
{
    measureBlock (block);
    raiseAtomically (peak, blockPeak, [] (float candidate, float stored) { return candidate > stored; });
}

float MeterProbeChannel::takePeak() noexcept
{
    return peak.exchange (initialValue);
}

float MeterProbeChannel::takeRms() noexcept
{
    return rms.exchange (initialValue);
}

void MeterProbeChannel::updateRms() noexcept
{
    rms.store (windowRms());
}

//==============================================================================
DifferenceMeterProbeChannel::DifferenceMeterProbeChannel (MeterProbeChannel* referenceToUse,
                                                          float windowSecondsToUse,
                                                          float initialValueToUse)
    : MeterProbeChannel (windowSecondsToUse, initialValueToUse), reference (referenceToUse)
{
    jassert (reference != nullptr);

    // A channel that is never prepared (mono processing) reads "no change".
    peak.store (1.0f);
    rms.store (1.0f);
}

DifferenceMeterProbeChannel::~DifferenceMeterProbeChannel() = default;

void DifferenceMeterProbeChannel::reset()
{
    MeterProbeChannel::reset();
    peak.store (1.0f);
    rms.store (1.0f);
}

void DifferenceMeterProbeChannel::push (const juce::dsp::AudioBlock<float>& block) noexcept
{
    measureBlock (block);

    // Near-silent input would turn any output into a huge ratio: read it as no change.
    const auto referencePeak = reference->blockPeak;
    const auto ratio = referencePeak > referenceFloorGain ? blockPeak / referencePeak : 1.0f;

    raiseAtomically (peak, ratio, [] (float candidate, float stored) {
        return std::abs (candidate - 1.0f) > std::abs (stored - 1.0f);
    });
}

float DifferenceMeterProbeChannel::takePeak() noexcept
{
    return peak.exchange (1.0f);
}

float DifferenceMeterProbeChannel::takeRms() noexcept
{
    return rms.exchange (1.0f);
}

void DifferenceMeterProbeChannel::updateRms() noexcept
{
    const auto referenceRms = reference->rms.load();
    rms.store (referenceRms > referenceFloorGain ? windowRms() / referenceRms : 1.0f);
}

//==============================================================================
MeterProbe::MeterProbe (float refreshRateHzToUse, float windowSeconds, float initialValue, int numChannels)
    : refreshRateHz (refreshRateHzToUse)
{
    for (int i = 0; i < numChannels; ++i)
        channels.add (new MeterProbeChannel (windowSeconds, initialValue));
}

MeterProbe::~MeterProbe() = default;

void MeterProbe::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    const auto count = juce::jmin (channels.size(), (int) processSpec.numChannels);
    for (int i = 0; i < count; ++i)
        channels.getUnchecked (i)->prepare (processSpec);
}

void MeterProbe::push (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (disabled.load())
        return;

    const auto count = juce::jmin ((size_t) channels.size(), block.getNumChannels());
    for (size_t i = 0; i < count; ++i)
    {
        auto* channel = channels.getUnchecked ((int) i);
        channel->push (block.getSingleChannelBlock (i));
        channel->updateRms();
    }
}

void MeterProbe::resetAll()
{
    for (auto* channel : channels)
        channel->reset();
}

//==============================================================================
DifferenceMeterProbe::DifferenceMeterProbe (MeterProbe& reference,
                                            float refreshRateHzToUse,
                                            float windowSeconds,
                                            float initialValue)
    : MeterProbe (refreshRateHzToUse, windowSeconds, initialValue, 0)
{
    const auto count = juce::jmin (reference.channels.size(), 2);
    for (int i = 0; i < count; ++i)
        channels.add (new DifferenceMeterProbeChannel (reference.channels.getUnchecked (i), windowSeconds, initialValue));
}
