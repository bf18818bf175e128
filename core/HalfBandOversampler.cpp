/*
 * Raises the sample rate in steps of two and lowers it again through a chain of half-band FIR
 * stages. On the way up each stage filters into its own buffer, which the next stage reads. The
 * caller edits the last buffer, and the way down runs the stages in reverse, overwriting the
 * earlier buffers on its way to the host-rate block. Because of these shared buffers,
 * processSamplesDown has to follow processSamplesUp for the same block. A short fractional delay
 * at the end rounds the total latency to a whole number of samples.
 */
#include "core/HalfBandOversampler.h"

//==============================================================================
void HalfBandOversampler::Stage::Ring::resize (size_t newLength)
{
    length = newLength;
    data.assign (2 * length, 0.0f);
    // Starting at the last slot makes the first push wrap to slot 0.
    newest = length - 1;
}

void HalfBandOversampler::Stage::Ring::clear() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
    newest = length - 1;
}

// The second copy, one length later, lets the window start at newest + 1 and run on without a
// wrap. With length 4 and newest 1 it is data[2] to data[5], where data[5] repeats the sample just
// stored in data[1].
const float* HalfBandOversampler::Stage::Ring::push (float sample) noexcept
{
    newest = newest + 1 == length ? 0 : newest + 1;
    data[newest] = sample;
    data[newest + length] = sample;
    return data.data() + newest + 1;
}

//==============================================================================
HalfBandOversampler::Stage::Stage (size_t channels, float transitionUp, float stopbandUp, float transitionDown,
                                   float stopbandDown)
    : numChannels (channels)
{
    using Design = juce::dsp::FilterDesign<float>;
    const auto up = Design::designFIRLowpassHalfBandEquirippleMethod (transitionUp, stopbandUp);
    const auto down = Design::designFIRLowpassHalfBandEquirippleMethod (transitionDown, stopbandDown);

    orderUp = up->getFilterOrder();
    orderDown = down->getFilterOrder();
    firUp.assign (up->getRawCoefficients(), up->getRawCoefficients() + orderUp + 1);
    firDown.assign (down->getRawCoefficients(), down->getRawCoefficients() + orderDown + 1);

    // Only the even positions of a half-band filter's state ever hold samples.
    ringsUp.resize (numChannels);
    ringsDown.resize (numChannels);
    for (auto& ring : ringsUp)
        ring.resize ((orderUp + 2) / 2);
    for (auto& ring : ringsDown)
        ring.resize ((orderDown + 2) / 2);

    // One slot more than the quarter used in processSamplesDown, whose positions run from 0 to
    // quarter inclusive.
    odd.assign (numChannels, std::vector<float> ((orderDown + 1) / 2 / 2 + 1, 0.0f));
    position.assign (numChannels, 0);
}

// A symmetric FIR delays by half its order. The sum counts samples at the stage's doubled rate:
// orders 6 and 10 give 8, which is 4 at its input rate.
float HalfBandOversampler::Stage::getLatencyInSamples() const noexcept
{
    return static_cast<float> (orderUp + orderDown) * 0.5f;
}

void HalfBandOversampler::Stage::initProcessing (size_t maxSamplesIn)
{
    buffer.setSize ((int) numChannels, (int) (maxSamplesIn * 2), false, false, true);
}

void HalfBandOversampler::Stage::reset() noexcept
{
    buffer.clear();
    for (auto& ring : ringsUp)
        ring.clear();
    for (auto& ring : ringsDown)
        ring.clear();
    for (auto& line : odd)
        std::fill (line.begin(), line.end(), 0.0f);
    std::fill (position.begin(), position.end(), 0);
}

namespace
{
// The even taps of a half-band filter over each channel's window (oldest
// first): k = 2j pairs with N - 1 - k. Every channel's sum keeps the shifting
// form's order of terms; running the channels side by side only lets their
// independent sums overlap in time.
inline void sumEvenTaps (const float* const* windows, float* sums, size_t channels, size_t taps, size_t last,
                         const float* fir) noexcept
{
    for (size_t c = 0; c < channels; ++c)
        sums[c] = 0.0f;

    // With last = 3 and taps = 2, slots 0 and 3 share fir[0], and slots 1 and 2 share fir[2].
    for (size_t j = 0; j < taps; ++j)
        for (size_t c = 0; c < channels; ++c)
            sums[c] += (windows[c][j] + windows[c][last - j]) * fir[2 * j];
}
} // namespace

// Works as if a zero followed each input sample: even outputs then meet just the even taps, odd
// outputs just the centre tap, since a half-band filter's other odd taps are zero. The input may
// not have more channels than the stage was built with, as each indexes its own ring.
void HalfBandOversampler::Stage::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto N = orderUp + 1;
    const auto half = N / 2;
    const auto taps = (half + 1) / 2; // the even k below half
    const auto last = ringsUp.front().length - 1;
    const auto* fir = firUp.data();
    const auto centre = fir[half];
    const auto numSamples = input.getNumSamples();
    const auto channels = juce::jmin (input.getNumChannels(), maxChannels);
    jassert (input.getNumChannels() <= maxChannels);

    const float* windows[maxChannels] {};
    float sums[maxChannels] {};

    for (size_t i = 0; i < numSamples; ++i)
    {
        // Doubling makes up for the level lost to the inserted zeros.
        for (size_t c = 0; c < channels; ++c)
            windows[c] = ringsUp[c].push (2 * input.getChannelPointer (c)[i]);

        sumEvenTaps (windows, sums, channels, taps, last, fir);

        for (size_t c = 0; c < channels; ++c)
        {
            // For N = 7 the window has 4 slots and the centre tap reads slot 2, the input before
            // the newest: position 2i + 1 - 3 is 2(i - 1).
            auto* out = buffer.getWritePointer ((int) c);
            out[i << 1] = sums[c];
            out[(i << 1) + 1] = windows[c][(half + 1) / 2] * centre;
        }
    }
}

// Computes one output per pair of buffered samples. The even sample of a pair enters the ring, the
// odd one waits in a delay line for the centre tap.
void HalfBandOversampler::Stage::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto N = orderDown + 1;
    const auto half = N / 2;
    const auto quarter = half / 2;
    const auto taps = (half + 1) / 2;
    const auto last = ringsDown.front().length - 1;
    const auto* fir = firDown.data();
    const auto centre = fir[half];
    const auto numSamples = output.getNumSamples();
    const auto channels = juce::jmin (output.getNumChannels(), maxChannels);
    jassert (output.getNumChannels() <= maxChannels);

    const float* windows[maxChannels] {};
    float sums[maxChannels] {};

    for (size_t i = 0; i < numSamples; ++i)
    {
        for (size_t c = 0; c < channels; ++c)
            windows[c] = ringsDown[c].push (buffer.getReadPointer ((int) c)[i << 1]);

        sumEvenTaps (windows, sums, channels, taps, last, fir);

        for (size_t c = 0; c < channels; ++c)
        {
            // Reading before writing delays by quarter + 1 outputs. For N = 7, quarter is 1, so
            // output i gets the odd sample of pair i - 2, at position 2i - 3, as centre tap 3
            // requires.
            auto& pos = position[c];
            auto* line = odd[c].data();
            sums[c] += line[pos] * centre;
            line[pos] = buffer.getReadPointer ((int) c)[(i << 1) + 1];
            output.getChannelPointer (c)[i] = sums[c];
            pos = pos == 0 ? quarter : pos - 1;
        }
    }
}

//==============================================================================
HalfBandOversampler::HalfBandOversampler (size_t channels, size_t numStages) : numChannels (channels)
{
    jassert (numStages <= 3 && numChannels > 0 && numChannels <= Stage::maxChannels);

    // The framework's maximum-quality settings: wider transitions and 10 dB less
    // stop band for each later stage.
    for (size_t n = 0; n < numStages; ++n)
    {
        const auto transitionUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const auto transitionDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        stages.push_back (std::make_unique<Stage> (numChannels, transitionUp, -90.0f + 10.0f * (float) n,
                                                   transitionDown, -75.0f + 10.0f * (float) n));
        factor *= 2;
    }

    // Stage latencies count samples at each stage's own output rate, hence the division by 2, 4 or
    // 8. Latencies of 60 and 20 add up to 30 + 5 = 35 host samples.
    size_t order = 1;
    for (auto& stage : stages)
    {
        order *= 2;
        uncompensatedLatency += stage->getLatencyInSamples() / static_cast<float> (order);
    }

    // Fills the latency up to a whole number: 30.25 needs 0.75 and becomes 31. For 30.75 the
    // missing 0.25 is raised to 1.25, giving 32, because a Thiran allpass with a delay near 0 has
    // its pole near the unit circle and rings. A latency that is already whole yields 1 here,
    // which is turned into no delay.
    fractionalDelay = 1.0f - (uncompensatedLatency - std::floor (uncompensatedLatency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
}

void HalfBandOversampler::initProcessing (size_t maximumNumberOfSamplesBeforeOversampling)
{
    // Blocks of 512 samples give stage buffers of 1024, 2048 and 4096.
    auto samples = maximumNumberOfSamplesBeforeOversampling;
    for (auto& stage : stages)
    {
        stage->initProcessing (samples);
        samples *= 2;
    }
    copyBuffer.setSize ((int) numChannels, (int) maximumNumberOfSamplesBeforeOversampling, false, false, true);

    delay.prepare ({ 0.0, (juce::uint32) maximumNumberOfSamplesBeforeOversampling, (juce::uint32) numChannels });
    delay.setDelay (fractionalDelay);

    // Must precede reset, which skips the stages and copyBuffer while this is false.
    isReady = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    if (isReady)
    {
        for (auto& stage : stages)
            stage->reset();
        copyBuffer.clear();
    }
    delay.reset();
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    if (! isReady)
        return {};

    if (stages.empty())
    {
        for (size_t channel = 0; channel < inputBlock.getNumChannels(); ++channel)
            copyBuffer.copyFrom ((int) channel, 0, inputBlock.getChannelPointer (channel), (int) inputBlock.getNumSamples());
        return juce::dsp::AudioBlock<float> (copyBuffer).getSubBlock (0, inputBlock.getNumSamples());
    }

    stages.front()->processSamplesUp (inputBlock);
    auto block = stages.front()->getProcessedSamples (inputBlock.getNumSamples() * 2);

    for (size_t i = 1; i < stages.size(); ++i)
    {
        stages[i]->processSamplesUp (block);
        block = stages[i]->getProcessedSamples (block.getNumSamples() * 2);
    }

    return block;
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    if (! isReady)
        return;

    // An empty chain has to leave here, as stages.size() - 1 below would wrap around.
    if (stages.empty())
    {
        outputBlock.copyFrom (juce::dsp::AudioBlock<float> (copyBuffer).getSubBlock (0, outputBlock.getNumSamples()));
        return;
    }

    // The last stage's output length. With 3 stages and 512 output samples, stage 2 writes 2048
    // samples into stage 1's buffer, stage 1 writes 1024 into stage 0's, and stage 0 fills
    // outputBlock.
    auto numSamples = outputBlock.getNumSamples() << (stages.size() - 1);

    for (auto n = stages.size() - 1; n > 0; --n)
    {
        auto block = stages[n - 1]->getProcessedSamples (numSamples);
        stages[n]->processSamplesDown (block);
        numSamples /= 2;
    }

    stages.front()->processSamplesDown (outputBlock);

    if (fractionalDelay > 0.0f)
    {
        auto context = juce::dsp::ProcessContextReplacing<float> (outputBlock);
        delay.process (context);
    }
}
