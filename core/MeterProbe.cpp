#include "core/MeterProbe.h"

#include "core/Parameters.h"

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

// Independent partial sums, so that no dependency chain runs through the terms.
constexpr int sumLanes = 8;

double combine (const double* partial) noexcept
{
    return ((partial[0] + partial[1]) + (partial[2] + partial[3])) + ((partial[4] + partial[5]) + (partial[6] + partial[7]));
}

template <typename Value>
double sumOf (const Value* values, int count) noexcept
{
    double partial[sumLanes] = {};
    int i = 0;
    for (; i + sumLanes <= count; i += sumLanes)
        for (int l = 0; l < sumLanes; ++l)
            partial[l] += (double) values[i + l];
    for (; i < count; ++i)
        partial[0] += (double) values[i];
    return combine (partial);
}

// Writes the squares of a run into the ring, raises the lanes' peaks and
// returns the run's sum, in the lanes of sumOf.
double writeSquares (const float* in, float* slots, int length, float* peaks) noexcept
{
    int k = 0;
    double partial[sumLanes] = {};
   #if JUCE_USE_SSE_INTRINSICS
    // Two peak vectors, so that the maxima do not wait for each other.
    __m128 peak[2] = { _mm_loadu_ps (peaks), _mm_setzero_ps() };
    __m128d sums[4] = { _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd() };
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    for (; k + sumLanes <= length; k += sumLanes)
    {
        for (int half = 0; half < 2; ++half)
        {
            const auto x = _mm_loadu_ps (in + k + 4 * half);
            peak[half] = _mm_max_ps (_mm_and_ps (x, magnitude), peak[half]);
            const auto square = _mm_mul_ps (x, x);
            _mm_storeu_ps (slots + k + 4 * half, square);
            sums[2 * half] = _mm_add_pd (sums[2 * half], _mm_cvtps_pd (square));
            sums[2 * half + 1] = _mm_add_pd (sums[2 * half + 1], _mm_cvtps_pd (_mm_movehl_ps (square, square)));
        }
    }
    _mm_storeu_ps (peaks, _mm_max_ps (peak[1], peak[0]));
    for (int l = 0; l < 4; ++l)
        _mm_storeu_pd (partial + 2 * l, sums[l]);
   #else
    for (; k + sumLanes <= length; k += sumLanes)
        for (int l = 0; l < sumLanes; ++l)
        {
            const auto square = in[k + l] * in[k + l];
            slots[k + l] = square;
            partial[l] += (double) square;
            peaks[l % 4] = juce::jmax (peaks[l % 4], std::abs (in[k + l]));
        }
   #endif
    for (; k < length; ++k)
    {
        const auto square = in[k] * in[k];
        slots[k] = square;
        partial[0] += (double) square;
        peaks[0] = juce::jmax (peaks[0], std::abs (in[k]));
    }
    return combine (partial);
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

    windowLength = window;
    const auto chunks = (window + chunkLength - 1) / chunkLength;
    chunkSums.assign ((size_t) chunks, 0.0);
    groupSums.assign ((size_t) ((chunks + chunksPerGroup - 1) / chunksPerGroup), 0.0);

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

    recountAll();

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

    // Only the last window of a long block stays in the ring; the rest counts for the peak alone.
    const auto skipped = numSamples > window ? numSamples - window : 0;
    const auto* in = samples + skipped;
    const auto count = numSamples - skipped;
    if (skipped > 0)
        writeIndex = (int) (((long long) writeIndex + skipped) % window);

    // NaN never wins the peak, as in jmax.
    constexpr int lanes = 4;
    float peaks[lanes] = {};
    for (int i = 0; i < skipped; ++i)
        peaks[0] = juce::jmax (peaks[0], std::abs (samples[i]));

    // Chunk by chunk: a chunk the block fills completely is summed as its
    // squares are written; one it fills in part is recounted from the ring.
    auto firstGroup = (int) groupSums.size(), lastGroup = -1;
    for (int start = 0; start < count;)
    {
        const auto chunk = writeIndex / chunkLength;
        const auto chunkStart = chunk * chunkLength;
        const auto chunkEnd = juce::jmin (chunkStart + chunkLength, window);
        const auto length = juce::jmin (count - start, chunkEnd - writeIndex);
        const auto* chunkIn = in + start;
        auto* slots = ring + writeIndex;

        const auto sum = writeSquares (chunkIn, slots, length, peaks);
        chunkSums[(size_t) chunk] = writeIndex == chunkStart && length == chunkEnd - chunkStart
                                        ? sum
                                        : sumOf (ring + chunkStart, chunkEnd - chunkStart);

        firstGroup = juce::jmin (firstGroup, chunk / chunksPerGroup);
        lastGroup = juce::jmax (lastGroup, chunk / chunksPerGroup);
        writeIndex += length;
        start += length;
        if (writeIndex == window)
            writeIndex = 0;
    }

    const auto numChunks = (int) chunkSums.size();
    for (auto group = firstGroup; group <= lastGroup; ++group)
    {
        const auto first = group * chunksPerGroup;
        groupSums[(size_t) group] = sumOf (chunkSums.data() + first, juce::jmin (chunksPerGroup, numChunks - first));
    }
    windowSum = sumOf (groupSums.data(), (int) groupSums.size());

    const auto peakSoFar = juce::jmax (juce::jmax (peaks[0], peaks[1]), juce::jmax (peaks[2], peaks[3]));
    blockPeak = peakSoFar;
}


void MeterProbeChannel::recountChunks (int firstSlot, int endSlot) noexcept
{
    if (endSlot <= firstSlot)
        return;

    const auto* ring = squares.getReadPointer (0);
    const auto numChunks = (int) chunkSums.size();
    const auto lastChunk = (endSlot - 1) / chunkLength;
    for (auto chunk = firstSlot / chunkLength; chunk <= lastChunk; ++chunk)
    {
        const auto start = chunk * chunkLength;
        chunkSums[(size_t) chunk] = sumOf (ring + start, juce::jmin (chunkLength, windowLength - start));
    }

    const auto lastGroup = lastChunk / chunksPerGroup;
    for (auto group = firstSlot / chunkLength / chunksPerGroup; group <= lastGroup; ++group)
    {
        const auto start = group * chunksPerGroup;
        groupSums[(size_t) group] = sumOf (chunkSums.data() + start, juce::jmin (chunksPerGroup, numChunks - start));
    }
}

void MeterProbeChannel::recountAll() noexcept
{
    recountChunks (0, windowLength);
    windowSum = sumOf (groupSums.data(), (int) groupSums.size());
}

float MeterProbeChannel::windowRms() const noexcept
{
    const auto window = squares.getNumSamples();
    if (window <= 0)
        return initialValue;

    return (float) std::sqrt (windowSum / window);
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
