/*
 * Delays the dry signal to line up with a later wet one and blends the two. pushDrySamples runs
 * the input through a ring per channel and leaves the delayed block in bufferDry; mixWetSamples
 * then scales that buffer and adds it to the wet block. The setters only move gain targets and the
 * read position, so they allocate nothing. prepare must run before the first push, because it
 * sizes the buffer and the rings.
 */
#include "core/DelayedDryWetMixer.h"

DelayedDryWetMixer::DelayedDryWetMixer (int maximumWetLatencyInSamples)
    : maximumWetLatency (maximumWetLatencyInSamples)
{
    update();
    reset();
}

// Values outside 0 to 1 are clamped, so the two gain targets stay within range and add up to 1.
void DelayedDryWetMixer::setWetMixProportion (float newWetMixProportion)
{
    jassert (juce::isPositiveAndNotGreaterThan (newWetMixProportion, 1.0f));
    mix = juce::jlimit (0.0f, 1.0f, newWetMixProportion);
    update();
}

// The rings keep their content, so the next push reads from the new distance at once, without a
// glide.
void DelayedDryWetMixer::setWetLatency (int wetLatencyInSamples)
{
    jassert (juce::isPositiveAndNotGreaterThan (wetLatencyInSamples, maximumWetLatency));
    latency = juce::jlimit (0, maximumWetLatency, wetLatencyInSamples);

    // The framework's Thiran delay moves a whole sample of delay into the
    // fraction, so its coefficient is (1 - 1) / (1 + 1).
    const auto delayFrac = latency >= 1 ? 1.0f : 0.0f;
    alpha = (1 - delayFrac) / (1 + delayFrac);
}

void DelayedDryWetMixer::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    jassert (processSpec.sampleRate > 0 && processSpec.numChannels > 0);
    sampleRate = processSpec.sampleRate;

    bufferDry.setSize ((int) processSpec.numChannels, (int) processSpec.maximumBlockSize, false, false, true);
    // One slot more than the maximum latency, so the sample just written and the one a full
    // latency back fit together.
    history.assign (processSpec.numChannels, std::vector<float> ((size_t) maximumWetLatency + 1, 0.0f));
    allpassState.assign (processSpec.numChannels, 0.0f);
    writeIndex.assign (processSpec.numChannels, 0);

    // The order matters: update sets the targets, then reset jumps to them, so playback starts at
    // the set mix without a ramp.
    update();
    reset();
}

void DelayedDryWetMixer::reset()
{
    // Resetting a smoothed value ends a running glide at its target and sets the length of later
    // ones, 2400 steps at 48 kHz.
    dryVolume.reset (sampleRate, 0.05);
    wetVolume.reset (sampleRate, 0.05);

    for (auto& channel : history)
        std::fill (channel.begin(), channel.end(), 0.0f);
    std::fill (allpassState.begin(), allpassState.end(), 0.0f);
    std::fill (writeIndex.begin(), writeIndex.end(), 0);
}

void DelayedDryWetMixer::update()
{
    dryVolume.setTargetValue (1.0f - mix);
    wetVolume.setTargetValue (mix);
}

void DelayedDryWetMixer::pushDrySamples (const juce::dsp::AudioBlock<const float> drySamples) noexcept
{
    const auto numSamples = drySamples.getNumSamples();
    jassert (drySamples.getNumChannels() <= (size_t) bufferDry.getNumChannels() && numSamples <= (size_t) bufferDry.getNumSamples());
    const auto numChannels = juce::jmin (drySamples.getNumChannels(), (size_t) bufferDry.getNumChannels());

    // Without any latency to cover, the block is copied straight over and the rings stay unused.
    if (maximumWetLatency == 0)
    {
        juce::dsp::AudioBlock<float> (bufferDry).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples).copyFrom (drySamples.getSubsetChannelBlock (0, numChannels));
        return;
    }

    const auto size = (size_t) maximumWetLatency + 1;
    // One sample less than the latency, because value2 supplies the last one. At a latency of 1
    // this is 0 and value1 is the current sample.
    const auto delayInt = (size_t) juce::jmax (0, latency - 1);

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = drySamples.getChannelPointer (channel);
        auto* out = bufferDry.getWritePointer ((int) channel);
        auto* past = history[channel].data();
        auto v = allpassState[channel];
        auto index = writeIndex[channel];

        for (size_t i = 0; i < numSamples; ++i)
        {
            // Written before the reads, since at latencies 0 and 1 value1 is this very sample.
            past[index] = in[i];
            // value1 lies delayInt samples back, value2 one further.
            const auto older = index + size - delayInt;
            // Adding size first keeps the unsigned index from going below zero. With size 5, index
            // 1 and latency 3, delayInt is 2: older is 4, two samples back, and oldest is 3, three
            // back.
            const auto value1 = past[older >= size ? older - size : older];
            const auto oldest = index + size - delayInt - 1;
            const auto value2 = past[oldest >= size ? oldest - size : oldest];
            // With alpha at 0 the result is value2, so in that example the sample three back.
            // Latency 0 has no older sample to use and takes value1 directly.
            const auto output = latency == 0 ? value1 : value2 + alpha * (value1 - v);
            v = output;
            out[i] = output;
            index = index + 1 == size ? 0 : index + 1;
        }

        // Stored for the next block, which would otherwise break the delayed signal at the block
        // border.
        allpassState[channel] = v;
        writeIndex[channel] = index;
    }
}

void DelayedDryWetMixer::mixWetSamples (juce::dsp::AudioBlock<float> inOutBlock) noexcept
{
    // Each multiplication moves its ramp on by the block length. Both ramps see the same number of
    // samples, so the gains stay complementary during a glide.
    inOutBlock.multiplyBy (wetVolume);

    const auto channels = juce::jmin (inOutBlock.getNumChannels(), (size_t) bufferDry.getNumChannels());
    auto dry = juce::dsp::AudioBlock<float> (bufferDry).getSubsetChannelBlock (0, channels).getSubBlock (0, inOutBlock.getNumSamples());
    // Scales bufferDry itself, so a pushed block can be mixed only once; a second mix would apply
    // the dry gain twice. Wet channels beyond the prepared ones get the wet gain and no dry
    // signal.
    dry.multiplyBy (dryVolume);
    inOutBlock.getSubsetChannelBlock (0, channels).add (dry);
}
