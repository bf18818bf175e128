/*
 * One buffer carries each block through its stages: push fills it with the delayed dry signal,
 * pushProcessed subtracts the processed signal from it in place, and mix scales the result and
 * adds it to the output. hasDifference tells mix whether the buffer holds a finished difference.
 * prepare has to run before any audio, since it gives the buffer its size.
 */
#include "core/DifferenceMixer.h"

DifferenceMixer::DifferenceMixer() = default;
DifferenceMixer::~DifferenceMixer() = default;

//==============================================================================
void DifferenceMixer::setMaximumLatency (int samples)
{
    jassert (samples >= 0);
    latency = juce::jmax (0, samples);
    delayLine.setMaximumDelayInSamples (latency);
}

// push chooses between delaying and copying by the maximum latency, so a delay of 0 set here still
// goes through the delay line when that maximum is above 0.
void DifferenceMixer::setLatency (int samples)
{
    delayLine.setDelay ((float) samples);
}

void DifferenceMixer::setDifferenceMode (bool listenToDifference) noexcept
{
    // The targets add up to 1 and the ramps are equally long, so halfway through a full change the
    // output is 0.5 of the processed signal plus 0.5 of the difference.
    processedGain.setTargetValue (listenToDifference ? 0.0f : 1.0f);
    differenceGain.setTargetValue (listenToDifference ? 1.0f : 0.0f);
}

//==============================================================================
void DifferenceMixer::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    delayLine.prepare (processSpec);
    buffer.setSize ((int) processSpec.numChannels, (int) processSpec.maximumBlockSize, false, true, false);

    // 2400 samples at 48 kHz. The resets below also snap each gain to its target.
    const auto rampSamples = (int) std::floor (0.05 * processSpec.sampleRate);
    processedGain.reset (rampSamples);
    differenceGain.reset (rampSamples);
}

void DifferenceMixer::reset()
{
    delayLine.reset();
    processedGain.setCurrentAndTargetValue (processedGain.getTargetValue());
    differenceGain.setCurrentAndTargetValue (differenceGain.getTargetValue());
}

//==============================================================================
juce::dsp::AudioBlock<float> DifferenceMixer::differenceView (size_t numSamples) noexcept
{
    jassert (numSamples <= (size_t) buffer.getNumSamples()); // larger than prepared
    return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, juce::jmin (numSamples, (size_t) buffer.getNumSamples()));
}

void DifferenceMixer::push (const juce::dsp::AudioBlock<float>& dry) noexcept
{
    jassert (dry.getNumChannels() >= (size_t) buffer.getNumChannels());

    const auto d = differenceView (dry.getNumSamples());
    const auto numChannels = juce::jmin (d.getNumChannels(), dry.getNumChannels());

    if (latency != 0)
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            delayLine.delayBlock ((int) c, dry.getChannelPointer (c), d.getChannelPointer (c), d.getNumSamples());
        }
    }
    else
    {
        d.copyFrom (dry);
    }

    onDryPushed (d);

    if (inputProbe != nullptr)
        inputProbe->push (d);

    // Until pushProcessed runs the buffer holds plain dry signal, which mix must not take for a
    // difference.
    hasDifference = false;
}

void DifferenceMixer::pushProcessed (const juce::dsp::AudioBlock<float>& processed) noexcept
{
    jassert (processed.getNumChannels() >= (size_t) buffer.getNumChannels());

    onProcessedPushed (processed);

    if (reductionProbe != nullptr)
        reductionProbe->push (processed);

    const auto d = differenceView (processed.getNumSamples());
    const auto numChannels = juce::jmin (d.getNumChannels(), processed.getNumChannels());

    // In place: delayed dry 0.8 and processed 0.5 leave 0.3 in the buffer.
    for (size_t c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::subtract (d.getChannelPointer (c), processed.getChannelPointer (c), (int) d.getNumSamples());

    hasDifference = true;
}

void DifferenceMixer::mix (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // Leaving before either multiplyBy also holds both gain ramps, so they stay in step and resume
    // with the next mixed block.
    if (! hasDifference)
        return;

    block.multiplyBy (processedGain);

    const auto d = differenceView (block.getNumSamples());
    d.multiplyBy (differenceGain);

    const auto numChannels = juce::jmin (d.getNumChannels(), block.getNumChannels());
    for (size_t c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::add (block.getChannelPointer (c), d.getChannelPointer (c), (int) d.getNumSamples());
}

void DifferenceMixer::onDryPushed (const juce::dsp::AudioBlock<float>&) noexcept {}
void DifferenceMixer::onProcessedPushed (const juce::dsp::AudioBlock<float>&) noexcept {}
