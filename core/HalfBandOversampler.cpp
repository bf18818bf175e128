/*
 * Raises a block to 2, 4 or 8 times its rate through a chain of stages and brings it back down, or
 * just copies it when there are no stages. Going up, a stage fills its own buffer, which the next
 * one reads, and the caller edits the last buffer in place. Going down, a stage filters its buffer
 * into the previous stage's, and the first writes to the caller's block. Both directions share
 * these buffers, so a down call must follow an up call of the same block length.
 */
#include "core/HalfBandOversampler.h"

#include <cstring>

//==============================================================================
void HalfBandOversampler::Stage::History::resize (size_t keep, size_t maxSamples)
{
    kept = keep;
    // The kept tail sits in front of the new samples, so the filter runs straight across the block
    // boundary. The zeros act as silence before the first block.
    data.assign (keep + maxSamples, 0.0f);
}

void HalfBandOversampler::Stage::History::clear() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
}

void HalfBandOversampler::Stage::History::carryOver (size_t numSamples) noexcept
{
    // Moves the newest kept samples to the front for the next block. The ranges overlap when the
    // block is shorter than the tail, say 4 new samples with 5 kept, so memcpy would not do.
    std::memmove (data.data(), data.data() + numSamples, kept * sizeof (float));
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
    windowUp = (orderUp + 2) / 2;
    // With order 10 there are 11 taps, six of them even (k = 0, 2, ... 10), so the window is 12 /
    // 2 = 6 samples.
    windowDown = (orderDown + 2) / 2;
    historyUp.resize (numChannels);
    historyDown.resize (numChannels);
    historyOdd.resize (numChannels);
}

// A symmetric FIR delays by half its order. The result counts samples at this stage's higher rate;
// the chain's constructor converts it to the host rate.
float HalfBandOversampler::Stage::getLatencyInSamples() const noexcept
{
    return static_cast<float> (orderUp + orderDown) * 0.5f;
}

void HalfBandOversampler::Stage::initProcessing (size_t maxSamplesIn)
{
    buffer.setSize ((int) numChannels, (int) (maxSamplesIn * 2), false, false, true);
    evenSums.assign (maxSamplesIn, 0.0f);

    // Order 10 gives a centre tap at k = 5 and quarter = 2. Five high-rate steps back from sample
    // 2i is 2i - 5, the odd sample of pair i - 3, hence quarter + 1 kept samples.
    const auto quarter = (orderDown + 1) / 2 / 2;
    for (auto& history : historyUp)
        history.resize (windowUp - 1, maxSamplesIn);
    for (auto& history : historyDown)
        history.resize (windowDown - 1, maxSamplesIn);
    for (auto& history : historyOdd)
        history.resize (quarter + 1, maxSamplesIn);
}

void HalfBandOversampler::Stage::reset() noexcept
{
    buffer.clear();
    for (auto* histories : { &historyUp, &historyDown, &historyOdd })
        for (auto& history : *histories)
            history.clear();
}

namespace
{
// The even taps of a half-band filter: output i sums over the window x[i] to
// x[i + last] (oldest first), k = 2j pairing with N - 1 - k. Each output keeps
// the shifting form's order of terms; running the taps over the whole block
// only lets neighbouring outputs' independent sums share vector registers.
inline void sumEvenTaps (const float* __restrict x, float* __restrict sums, size_t numOutputs, size_t taps,
                         size_t last, const float* __restrict fir) noexcept
{
    for (size_t i = 0; i < numOutputs; ++i)
        sums[i] = 0.0f;

    for (size_t j = 0; j < taps; ++j)
    {
        // The taps are symmetric, so one coefficient serves two samples. With 11 taps, j = 1 is k
        // = 2, which pairs with k = 8: x[i + 1] and x[i + 4] of the six in the window.
        const auto coefficient = fir[2 * j];
        const auto* __restrict older = x + j;
        const auto* __restrict newer = x + last - j;
        for (size_t i = 0; i < numOutputs; ++i)
            sums[i] += (older[i] + newer[i]) * coefficient;
    }
}
} // namespace

void HalfBandOversampler::Stage::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto N = orderUp + 1;
    const auto half = N / 2;
    const auto taps = (half + 1) / 2; // the even k below half
    const auto middle = (half + 1) / 2;
    const auto* fir = firUp.data();
    const auto centre = fir[half];
    const auto numSamples = input.getNumSamples();
    const auto channels = juce::jmin (input.getNumChannels(), numChannels);
    jassert (input.getNumChannels() <= numChannels);
    jassert (numSamples <= evenSums.size());

    for (size_t c = 0; c < channels; ++c)
    {
        auto& history = historyUp[c];
        const auto* in = input.getChannelPointer (c);
        auto* fresh = history.newSamples();
        // Upsampling puts a zero after each input sample, which halves the level; doubling
        // restores it. The zeros themselves are not stored.
        for (size_t i = 0; i < numSamples; ++i)
            fresh[i] = 2 * in[i];

        const auto* x = history.data.data();
        sumEvenTaps (x, evenSums.data(), numSamples, taps, windowUp - 1, fir);

        auto* out = buffer.getWritePointer ((int) c);
        for (size_t i = 0; i < numSamples; ++i)
        {
            // Because of those zeros, even outputs need only the even taps and odd outputs only
            // the centre tap. With 11 taps, output 2i + 1 takes input i - 2, found at x[i + 3].
            out[i << 1] = evenSums[i];
            out[(i << 1) + 1] = x[i + middle] * centre;
        }

        // Must come after the outputs are written, since it overwrites the samples x points at.
        history.carryOver (numSamples);
    }
}

void HalfBandOversampler::Stage::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto N = orderDown + 1;
    const auto half = N / 2;
    const auto taps = (half + 1) / 2;
    const auto* fir = firDown.data();
    const auto centre = fir[half];
    const auto numSamples = output.getNumSamples();
    const auto channels = juce::jmin (output.getNumChannels(), numChannels);
    jassert (output.getNumChannels() <= numChannels);
    jassert (numSamples <= evenSums.size());

    for (size_t c = 0; c < channels; ++c)
    {
        auto& even = historyDown[c];
        auto& odd = historyOdd[c];
        const auto* in = buffer.getReadPointer ((int) c);
        auto* freshEven = even.newSamples();
        auto* freshOdd = odd.newSamples();
        // Only the outputs that survive the halving are computed. For these the even taps meet
        // even samples and the centre tap odd ones, so the two go into separate histories.
        for (size_t i = 0; i < numSamples; ++i)
        {
            freshEven[i] = in[i << 1];
            freshOdd[i] = in[(i << 1) + 1];
        }

        sumEvenTaps (even.data.data(), evenSums.data(), numSamples, taps, windowDown - 1, fir);

        // The centre tap reads the odd sample from quarter + 1 steps back.
        const auto* delayedOdd = odd.data.data();
        auto* out = output.getChannelPointer (c);
        for (size_t i = 0; i < numSamples; ++i)
        {
            auto sum = evenSums[i];
            sum += delayedOdd[i] * centre;
            out[i] = sum;
        }

        even.carryOver (numSamples);
        odd.carryOver (numSamples);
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
        // The first stage gets 0.05 up and 0.06 down, later ones 0.10 and 0.12. Three stages have
        // up stop bands of -90, -80 and -70 dB.
        const auto transitionUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const auto transitionDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        stages.push_back (std::make_unique<Stage> (numChannels, transitionUp, -90.0f + 10.0f * (float) n,
                                                   transitionDown, -75.0f + 10.0f * (float) n));
        factor *= 2;
    }

    size_t order = 1;
    for (auto& stage : stages)
    {
        order *= 2;
        // Divides by 2, 4, then 8, since a later stage's samples are shorter in host time.
        uncompensatedLatency += stage->getLatencyInSamples() / static_cast<float> (order);
    }

    // Tops the latency up to a whole sample. 5.25 needs 0.75, giving 6. 5.75 needs 0.25, which is
    // below 0.618 and becomes 1.25, giving 7, as the Thiran interpolator suits very small delays
    // badly. A whole latency yields 1 here, which is turned into 0.
    fractionalDelay = 1.0f - (uncompensatedLatency - std::floor (uncompensatedLatency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
}

void HalfBandOversampler::initProcessing (size_t maximumNumberOfSamplesBeforeOversampling)
{
    auto samples = maximumNumberOfSamplesBeforeOversampling;
    for (auto& stage : stages)
    {
        stage->initProcessing (samples);
        samples *= 2;
    }
    copyBuffer.setSize ((int) numChannels, (int) maximumNumberOfSamplesBeforeOversampling, false, false, true);

    delay.prepare ({ 0.0, (juce::uint32) maximumNumberOfSamplesBeforeOversampling, (juce::uint32) numChannels });
    delay.setDelay (fractionalDelay);

    // Set before the reset, which skips the stages and the copy buffer while this is false.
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
    // Refers to the stage's own buffer without copying, so the next call overwrites it.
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

    if (stages.empty())
    {
        outputBlock.copyFrom (juce::dsp::AudioBlock<float> (copyBuffer).getSubBlock (0, outputBlock.getNumSamples()));
        return;
    }

    // The length the last stage writes, half of what it reads. With three stages and 64 host
    // samples it is 256, then 128, and the first stage writes the 64. An empty chain has returned
    // above, so size - 1 cannot wrap.
    auto numSamples = outputBlock.getNumSamples() << (stages.size() - 1);

    // Only the channels asked for: the others' upsampled signal was only needed on the way up.
    const auto channels = juce::jmin (outputBlock.getNumChannels(), numChannels);
    for (auto n = stages.size() - 1; n > 0; --n)
    {
        auto block = stages[n - 1]->getProcessedSamples (numSamples).getSubsetChannelBlock (0, channels);
        stages[n]->processSamplesDown (block);
        numSamples /= 2;
    }

    stages.front()->processSamplesDown (outputBlock);

    if (fractionalDelay > 0.0f)
    {
        // The framework's process, limited to the channels given.
        for (size_t channel = 0; channel < juce::jmin (outputBlock.getNumChannels(), numChannels); ++channel)
        {
            auto* samples = outputBlock.getChannelPointer (channel);
            for (size_t i = 0; i < outputBlock.getNumSamples(); ++i)
            {
                // Pushing and popping sample by sample keeps the delay line's write and read
                // positions in step and lets the block be overwritten in place.
                delay.pushSample ((int) channel, samples[i]);
                samples[i] = delay.popSample ((int) channel);
            }
        }
    }
}
