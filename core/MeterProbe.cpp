/*
 * Measures audio blocks for metering: squares go into a ring as long as the RMS window, while the
 * block's peak is found in the same pass. MeterProbe::push hands a one-channel view to each
 * channel's push, which calls measureBlock and raises the atomic peak, and then calls updateRms,
 * which turns windowSum into the published RMS. The vector helpers at the top produce squares,
 * sums and peaks; chunkSums, groupSums and windowSum must always agree with the ring they were
 * counted from. A difference channel divides its levels by those its reference left behind, so the
 * reference has to be prepared and pushed first. The take methods swap a resting value in from the
 * reading side.
 */
#include "core/MeterProbe.h"

#include "core/Parameters.h"

#if JUCE_USE_SSE_INTRINSICS
 #include <immintrin.h>
#endif

namespace
{
// Stores the candidate when it beats the stored value, in one read-modify-write:
// a take on the message thread in between is never undone, no block is lost.
template <typename Replaces>
void raiseAtomically (std::atomic<float>& value, float candidate, Replaces replaces) noexcept
{
    // A failed exchange reloads stored, so the test runs again against the value that is there
    // now. With 0.8 stored, a candidate of 0.5 ends the loop without a write; if a take puts 0
    // there in between, the exchange fails and 0.5 is then stored. A NaN candidate fails the
    // comparison and is dropped.
    auto stored = value.load();
    while (replaces (candidate, stored) && ! value.compare_exchange_weak (stored, candidate))
    {
    }
}

// Independent partial sums, so that no dependency chain runs through the terms.
constexpr int sumLanes = 8;
constexpr int chunkLengthForLanes = 32; // MeterProbeChannel's chunk

// Pairs the lanes in a fixed tree, so every caller rounds the same eight values in the same way.
double combine (const double* partial) noexcept
{
    return ((partial[0] + partial[1]) + (partial[2] + partial[3])) + ((partial[4] + partial[5]) + (partial[6] + partial[7]));
}

// Works for float squares and for double sums alike, because each value is widened before it is
// added. A count of 30 takes three rounds of eight and puts the last six into lane 0; a count of 0
// gives 0.0, which the group totals rely on when no group lies before or after the current one.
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

// The squares left after the lanes, and the lanes' sums widened and combined.
double tailOfRun (const float* in, float* slots, int k, int length, float* peaks, const float* partial) noexcept
{
    // k arrives at the first sample the eight-lane loop did not take: for a run of 20 that is 16,
    // and four samples are left. Their squares are added after widening, all to lane 0.
    double total[sumLanes];
    for (int l = 0; l < sumLanes; ++l)
        total[l] = (double) partial[l];
    for (; k < length; ++k)
    {
        const auto square = in[k] * in[k];
        slots[k] = square;
        total[0] += (double) square;
        // jmax keeps its first argument when the comparison with a NaN fails, so the running peak
        // has to stay in first place.
        peaks[0] = juce::jmax (peaks[0], std::abs (in[k]));
    }
    return combine (total);
}

#if ! JUCE_USE_SSE_INTRINSICS
// Folds the eight lanes onto the caller's four peak slots with l % 4, so lanes 1 and 5 share slot
// 1, as they do in the SSE form. The peaks are raised, not restarted, which lets one array collect
// a whole block over many runs.
double writeSquaresScalar (const float* in, float* slots, int length, float* peaks) noexcept
{
    float partial[sumLanes] = {};
    int k = 0;
    for (; k + sumLanes <= length; k += sumLanes)
        for (int l = 0; l < sumLanes; ++l)
        {
            const auto square = in[k + l] * in[k + l];
            slots[k + l] = square;
            partial[l] += square;
            peaks[l % 4] = juce::jmax (peaks[l % 4], std::abs (in[k + l]));
        }
    return tailOfRun (in, slots, k, length, peaks, partial);
}
#else
double writeSquaresSse (const float* in, float* slots, int length, float* peaks) noexcept
{
    int k = 0;
    // Two peak vectors, so that the maxima do not wait for each other.
    __m128 peak[2] = { _mm_loadu_ps (peaks), _mm_setzero_ps() };
    __m128 sums[2] = { _mm_setzero_ps(), _mm_setzero_ps() };
    // Clearing the sign bit of a float gives its absolute value without a branch.
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    for (; k + sumLanes <= length; k += sumLanes)
    {
        for (int half = 0; half < 2; ++half)
        {
            const auto x = _mm_loadu_ps (in + k + 4 * half);
            // The operand order matters: _mm_max_ps returns its second operand when either one is
            // NaN, so the running peak goes second and a NaN sample leaves it unchanged.
            peak[half] = _mm_max_ps (_mm_and_ps (x, magnitude), peak[half]);
            const auto square = _mm_mul_ps (x, x);
            _mm_storeu_ps (slots + k + 4 * half, square);
            sums[half] = _mm_add_ps (sums[half], square);
        }
    }
    // The peaks must be back in the array before tailOfRun, which raises peaks[0] further; storing
    // them afterwards would overwrite what the tail found.
    _mm_storeu_ps (peaks, _mm_max_ps (peak[1], peak[0]));
    float partial[sumLanes];
    _mm_storeu_ps (partial, sums[0]);
    _mm_storeu_ps (partial + 4, sums[1]);
    return tailOfRun (in, slots, k, length, peaks, partial);
}
#endif

#if JUCE_USE_SSE_INTRINSICS && (defined (__GNUC__) || defined (__clang__))
 #define PELLOMIR2_PROBE_AVX2 1
const bool probeCpuHasAvx2 = juce::SystemStats::hasAVX2();

// The same lanes as the SSE form, eight at once: sums and peaks come out alike.
__attribute__ ((target ("avx2"))) double writeSquaresAvx2 (const float* in, float* slots, int length, float* peaks) noexcept
{
    int k = 0;
    // The caller's four peaks fill the lower half and zeros the upper one. The halves are folded
    // together again at the end, so peaks from earlier runs carry over.
    auto peak = _mm256_castps128_ps256 (_mm_loadu_ps (peaks));
    peak = _mm256_insertf128_ps (peak, _mm_setzero_ps(), 1);
    auto sums = _mm256_setzero_ps();
    const auto magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    for (; k + sumLanes <= length; k += sumLanes)
    {
        const auto x = _mm256_loadu_ps (in + k);
        peak = _mm256_max_ps (_mm256_and_ps (x, magnitude), peak);
        const auto square = _mm256_mul_ps (x, x);
        _mm256_storeu_ps (slots + k, square);
        sums = _mm256_add_ps (sums, square);
    }
    _mm_storeu_ps (peaks, _mm_max_ps (_mm256_extractf128_ps (peak, 1), _mm256_castps256_ps128 (peak)));
    float partial[sumLanes];
    _mm256_storeu_ps (partial, sums);
    return tailOfRun (in, slots, k, length, peaks, partial);
}
#endif

#if PELLOMIR2_PROBE_AVX2
// Whole chunks in a row, each summed as it is written: the per-chunk work is a
// handful of instructions, so short blocks pay little beyond the squares.
__attribute__ ((target ("avx2"))) void writeChunksAvx2 (const float* in, float* slots, int numChunks, double* sums,
                                                        float* peaks) noexcept
{
    // Rounds of eight alternate between the two accumulators, so a chunk of 32 gives each of them
    // two rounds. After they are added, a lane holds four squares in single precision, and only
    // then is it widened to double.
    static_assert (chunkLengthForLanes % 16 == 0, "two accumulators of eight lanes");
    const auto magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    auto peak = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (peaks)), _mm_setzero_ps(), 1);

    for (int c = 0; c < numChunks; ++c, in += chunkLengthForLanes, slots += chunkLengthForLanes)
    {
        __m256 acc[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };
        for (int k = 0; k < chunkLengthForLanes; k += 8)
        {
            const auto x = _mm256_loadu_ps (in + k);
            peak = _mm256_max_ps (_mm256_and_ps (x, magnitude), peak);
            const auto square = _mm256_mul_ps (x, x);
            _mm256_storeu_ps (slots + k, square);
            acc[(k / 8) & 1] = _mm256_add_ps (acc[(k / 8) & 1], square);
        }
        const auto lanes = _mm256_add_ps (acc[0], acc[1]);
        const auto wide = _mm256_add_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (lanes)),
                                         _mm256_cvtps_pd (_mm256_extractf128_ps (lanes, 1)));
        // Halves the four doubles to two and then to one. The pairing differs from the one in
        // combine, so the last bits can differ from what writeSquares returns for the same chunk.
        const auto pair = _mm_add_pd (_mm256_castpd256_pd128 (wide), _mm256_extractf128_pd (wide, 1));
        sums[c] = _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair)));
    }

    _mm_storeu_ps (peaks, _mm_max_ps (_mm256_extractf128_ps (peak, 1), _mm256_castps256_ps128 (peak)));
}
#endif

// Writes the squares of a run into the ring, raises the lanes' peaks and
// returns the run's sum. A run is at most one chunk, so each lane adds only a
// few squares in single precision before the lanes meet in double; that keeps
// the sum well within the readings' precision without widening every square.
double writeSquares (const float* in, float* slots, int length, float* peaks) noexcept
{
   #if PELLOMIR2_PROBE_AVX2
    if (probeCpuHasAvx2)
        return writeSquaresAvx2 (in, slots, length, peaks);
   #endif
   #if JUCE_USE_SSE_INTRINSICS
    return writeSquaresSse (in, slots, length, peaks);
   #else
    return writeSquaresScalar (in, slots, length, peaks);
   #endif
}

// Fills one entry of sums per chunk. The caller must start on a chunk boundary and have numChunks
// full chunks left before the end of the ring, since no wrap is handled here.
void writeChunks (const float* in, float* slots, int numChunks, double* sums, float* peaks) noexcept
{
   #if PELLOMIR2_PROBE_AVX2
    if (probeCpuHasAvx2)
        return writeChunksAvx2 (in, slots, numChunks, sums, peaks);
   #endif
    for (int c = 0; c < numChunks; ++c)
        sums[c] = writeSquares (in + c * chunkLengthForLanes, slots + c * chunkLengthForLanes, chunkLengthForLanes, peaks);
}
} // namespace

//==============================================================================
MeterProbeChannel::MeterProbeChannel (float windowSecondsToUse, float initialValueToUse)
    : initialValue (initialValueToUse), windowSeconds (windowSecondsToUse), squares (0, 0)
{
}

MeterProbeChannel::~MeterProbeChannel() = default;

// With a window of 0.3 s at 44100 Hz the ring has 13230 slots. That makes 414 chunks, the last
// with just 14 slots, and 13 groups, the last with 30 chunks. Both divisions round up so that the
// short ends get a sum of their own.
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

    // The call is virtual, so a difference channel ends its prepare with its own resting values.
    // It must come after the sums are sized, because it recounts them.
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

    // measureBlock recounts only the chunks it writes, so the sums have to match the refilled ring
    // before the next block.
    recountAll();

    rms.store (initialValue);
    peak.store (initialValue);
    blockPeak = initialValue;
}

void MeterProbeChannel::measureBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    static_assert (chunkLength == chunkLengthForLanes, "the vector loops are unrolled for this chunk");
    jassert (block.getNumChannels() == 1);

    // Cleared before the early return, so an empty or unprepared measurement leaves 0 and not the
    // previous block's peak.
    blockPeak = 0.0f;

    const auto window = squares.getNumSamples();
    jassert (window > 0); // push before prepare
    if (window <= 0 || block.getNumChannels() == 0)
        return;

    const auto* samples = block.getChannelPointer (0);
    // Asking for the write pointer also drops the buffer's "is clear" mark; without that a later
    // squares.clear() in reset would be skipped.
    auto* ring = squares.getWritePointer (0);
    const auto numSamples = (int) block.getNumSamples();

    // Only the last window of a long block stays in the ring; the rest counts for the peak alone.
    const auto skipped = numSamples > window ? numSamples - window : 0;
    const auto* in = samples + skipped;
    const auto count = numSamples - skipped;
    // Moves on as if the skipped samples had been written. With a window of 14400, a block of
    // 15000 skips 600, and a write index of 14000 becomes 200. The sum is taken in 64 bits so that
    // it cannot overflow before the modulo.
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
    // Starting at slot 20 with 100 samples, the first pass writes 12 and recounts chunk 0, the
    // second writes chunks 1 and 2 whole, and the third puts the last 24 into chunk 3 and recounts
    // it.
    for (int start = 0; start < count;)
    {
        const auto chunk = writeIndex / chunkLength;
        const auto chunkStart = chunk * chunkLength;

        if (writeIndex == chunkStart)
        {
            // Limited by the samples left and by the end of the ring. A short last chunk divides
            // to 0 here and takes the path below.
            const auto wholeChunks = juce::jmin (count - start, window - writeIndex) / chunkLength;
            if (wholeChunks > 0)
            {
                writeChunks (in + start, ring + writeIndex, wholeChunks, chunkSums.data() + chunk, peaks);
                firstGroup = juce::jmin (firstGroup, chunk / chunksPerGroup);
                lastGroup = juce::jmax (lastGroup, (chunk + wholeChunks - 1) / chunksPerGroup);
                writeIndex += wholeChunks * chunkLength;
                start += wholeChunks * chunkLength;
                if (writeIndex == window)
                    writeIndex = 0;
                continue;
            }
        }

        const auto chunkEnd = juce::jmin (chunkStart + chunkLength, window);
        const auto length = juce::jmin (count - start, chunkEnd - writeIndex);
        const auto* chunkIn = in + start;
        auto* slots = ring + writeIndex;

        const auto sum = writeSquares (chunkIn, slots, length, peaks);
        // A piece that covers its chunk exactly, the short last one included, can use its own sum.
        // Any other piece shares the chunk with older squares, so the whole chunk is added up from
        // the ring, after the new squares are in it.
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
    // When the block wrapped round the ring, this range can include groups it never touched.
    // Recounting them is harmless, as their chunk sums are still valid.
    for (auto group = firstGroup; group <= lastGroup; ++group)
    {
        const auto first = group * chunksPerGroup;
        groupSums[(size_t) group] = sumOf (chunkSums.data() + first, juce::jmin (chunksPerGroup, numChunks - first));
    }

    if (lastGroup >= 0)
    {
        // The groups this block left alone keep their total until the writing
        // moves on, so short blocks add one term instead of all the groups.
        const auto current = (writeIndex == 0 ? numChunks - 1 : (writeIndex - 1) / chunkLength) / chunksPerGroup;
        // The kept total holds only if this block wrote to nothing but the group it leaves out.
        // After recountAll, restGroup is -1 and matches no group, so the total is rebuilt.
        if (firstGroup != lastGroup || current != restGroup)
        {
            restGroup = current;
            restSum = sumOf (groupSums.data(), current)
                      + sumOf (groupSums.data() + current + 1, (int) groupSums.size() - current - 1);
        }
        windowSum = restSum + groupSums[(size_t) current];
    }

    const auto peakSoFar = juce::jmax (juce::jmax (peaks[0], peaks[1]), juce::jmax (peaks[2], peaks[3]));
    blockPeak = peakSoFar;
}


// endSlot is exclusive, and chunks touched in part are recounted whole. The chunk sums have to be
// finished before the groups, which are added up from them.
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
    restGroup = -1;
    windowSum = sumOf (groupSums.data(), (int) groupSums.size());
}

// Returns initialValue before prepare, which also avoids dividing by an empty window. A window
// full of samples at 0.5 holds squares of 0.25, whose mean is 0.25 and whose root is 0.5 again.
float MeterProbeChannel::windowRms() const noexcept
{
    const auto window = squares.getNumSamples();
    if (window <= 0)
        return initialValue;

    return (float) std::sqrt (windowSum / window);
}

// blockPeak stays in place after the push, because a difference channel reads it from its
// reference later in the same callback.
void MeterProbeChannel::push (const juce::dsp::AudioBlock<float>& block) noexcept
{
    measureBlock (block);
    raiseAtomically (peak, blockPeak, [] (float candidate, float stored) { return candidate > stored; });
}

// Reading and resetting in one exchange means a peak raised at the same moment lands either in
// this reading or in the next one.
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
    rms.store (windowRms(), std::memory_order_release);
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
    // The base class stores initialValue in both readings, so the neutral 1.0 has to be written
    // after it.
    MeterProbeChannel::reset();
    peak.store (1.0f);
    rms.store (1.0f);
}

void DifferenceMeterProbeChannel::push (const juce::dsp::AudioBlock<float>& block) noexcept
{
    measureBlock (block);

    // Near-silent input would turn any output into a huge ratio: read it as no change.
    const auto referencePeak = reference->blockPeak;
    // A block peak of 0.25 over a reference peak of 0.5 reads 0.5. The reference's blockPeak is a
    // plain float, so both pushes must run on the same thread, the reference's first.
    const auto ratio = referencePeak > referenceFloorGain ? blockPeak / referencePeak : 1.0f;

    raiseAtomically (peak, ratio, [] (float candidate, float stored) {
        // Keeps the ratio farthest from 1.0 in either direction: 0.5 replaces 0.8, since 0.5 is
        // more than 0.2. An equal distance, such as 1.5 against 0.5, does not replace it.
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
    // Uses the RMS the reference has published, so its updateRms must have run before this one. At
    // or below the floor the reading is 1.0, as for the peak.
    const auto referenceRms = reference->rms.load();
    rms.store (referenceRms > referenceFloorGain ? windowRms() / referenceRms : 1.0f, std::memory_order_release);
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
    // Channels beyond the spec's count stay unprepared and keep the readings they had.
    const auto count = juce::jmin (channels.size(), (int) processSpec.numChannels);
    for (int i = 0; i < count; ++i)
        channels.getUnchecked (i)->prepare (processSpec);
}

void MeterProbe::push (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // While disabled, the ring and the readings stand still, so measuring resumes with the old
    // window unless resetAll is called first.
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
    // The base is built with no channels, because these must be of the difference type. They are
    // paired by index and keep raw pointers into the reference's array.
    const auto count = juce::jmin (reference.channels.size(), 2);
    for (int i = 0; i < count; ++i)
        channels.add (new DifferenceMeterProbeChannel (reference.channels.getUnchecked (i), windowSeconds, initialValue));
}
