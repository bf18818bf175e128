#include "core/DelayedDryWetMixer.h"

#include <cstring>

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
    history.assign (processSpec.numChannels, std::vector<float> ((size_t) maximumWetLatency + processSpec.maximumBlockSize, 0.0f));
    allpassState.assign (processSpec.numChannels, 0.0f);
    cleanRun.assign (processSpec.numChannels, 0);

    update();
    reset();
}

void DelayedDryWetMixer::reset()
{
    dryVolume.reset (sampleRate, 0.05);
    wetVolume.reset (sampleRate, 0.05);

    for (auto& channel : history)
        std::fill (channel.begin(), channel.end(), 0.0f);
    std::fill (allpassState.begin(), allpassState.end(), 0.0f);
    // A cleared ring holds +0 only.
    std::fill (cleanRun.begin(), cleanRun.end(), (size_t) maximumWetLatency);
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

    // Nothing to delay; an empty block has no channel data to read.
    if (numSamples == 0)
        return;

    if (maximumWetLatency == 0)
    {
        juce::dsp::AudioBlock<float> (bufferDry).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples).copyFrom (drySamples.getSubsetChannelBlock (0, numChannels));
        return;
    }

    const auto kept = (size_t) maximumWetLatency;
    const auto delayInt = (size_t) juce::jmax (0, latency - 1);

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = drySamples.getChannelPointer (channel);
        auto* out = bufferDry.getWritePointer ((int) channel);
        // The last `kept` dry samples, oldest first, then this block: the
        // sample d back from i is past[kept + i - d].
        auto* past = history[channel].data();
        std::copy (in, in + numSamples, past + kept);

        // With alpha 0 the all-pass term adds a zero, which changes nothing
        // unless a delayed sample is -0 (it becomes +0) or the difference
        // overflows (it becomes NaN). While no such sample is in the history
        // or the block, the delay is a plain copy.
        // On the bits, so that the check runs four or eight samples at a time.
        juce::uint32 special = 0;
        for (size_t i = 0; i < numSamples; ++i)
        {
            juce::uint32 bits;
            std::memcpy (&bits, in + i, sizeof bits);
            special |= (juce::uint32) (bits == 0x80000000u) | (juce::uint32) ((bits & 0x7fffffffu) >= 0x7149f2cau);
        }
        const auto clean = special == 0;
        const auto historyWasClean = cleanRun[channel] >= kept;
        cleanRun[channel] = clean ? juce::jmin (cleanRun[channel] + numSamples, kept) : 0;

        const auto* value1 = past + kept - delayInt;
        const auto* value2 = value1 - 1;

        if (latency == 0)
        {
            std::copy (in, in + numSamples, out);
            if (numSamples > 0)
                allpassState[channel] = out[numSamples - 1];
        }
        else if (clean && historyWasClean && alpha == 0.0f && std::abs (allpassState[channel]) < 1.0e30f)
        {
            std::copy (value2, value2 + numSamples, out);
            if (numSamples > 0)
                allpassState[channel] = out[numSamples - 1];
        }
        else
        {
            auto v = allpassState[channel];
            for (size_t i = 0; i < numSamples; ++i)
            {
                v = value2[i] + alpha * (value1[i] - v);
                out[i] = v;
            }
            allpassState[channel] = v;
        }

        std::memmove (past, past + numSamples, kept * sizeof (float));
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
