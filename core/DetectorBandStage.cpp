/*
 * Filters a block down to the band between two gliding corners. setCorners only sets targets;
 * process moves the corners on sample by sample and redesigns a filter when its corner has
 * changed. Preparation sets the Nyquist limit, clamps the corners to it and clears the filters, so
 * it must come before the first block. The filters keep their states between blocks, which makes
 * consecutive blocks one continuous signal.
 */
#include "core/DetectorBandStage.h"

DetectorBandStage::DetectorBandStage()
{
    highPass.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
    lowPass.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
}

void DetectorBandStage::setCorners (float low, float high)
{
    const auto limit = 0.95f * nyquist;
    // At 48 kHz the limit is 22800 Hz, so corners of 3 and 30000 become 5 and 22800.
    const auto lowC = low < 5.0f ? 5.0f : juce::jmin (limit, low);
    // Crossed corners meet at the low one: 15000 and 9000 give 15000 for both. The test uses the
    // clamped low corner, so high cannot end up below it.
    const auto highC = lowC > high ? lowC : juce::jmin (limit, high);

    lowCorner.setTargetValue (lowC);
    highCorner.setTargetValue (highC);
}

void DetectorBandStage::prepareStage (const juce::dsp::ProcessSpec& processSpec)
{
    // Has to be set before setCorners is called below, which clamps against it.
    nyquist = (float) (0.5 * processSpec.sampleRate);

    highPass.prepare (processSpec);
    lowPass.prepare (processSpec);

    lowCorner.reset (processSpec.sampleRate, 0.05);
    highCorner.reset (processSpec.sampleRate, 0.05);

    // Re-clamp the current targets against the new Nyquist limit.
    setCorners (lowCorner.getTargetValue(), highCorner.getTargetValue());

    // Comes last so that the corners jump to the targets just clamped; otherwise a changed limit
    // would be heard as a sweep.
    resetStage();
}

void DetectorBandStage::resetStage()
{
    highPass.reset();
    lowPass.reset();
    lowCorner.setCurrentAndTargetValue (lowCorner.getTargetValue());
    highCorner.setCurrentAndTargetValue (highCorner.getTargetValue());
}

void DetectorBandStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // The corner glides do not advance either, so they resume where they stopped.
    if (context.isBypassed)
        return;

    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();

    // One and two channels get a count fixed at compile time; 0 stands for a count read at run
    // time.
    switch (output.getNumChannels())
    {
        case 1:  processChannels<1> (input, output); break;
        case 2:  processChannels<2> (input, output); break;
        default: processChannels<0> (input, output); break;
    }

    // Done once per block, and only after processChannels has put the states back into the
    // filters.
    highPass.snapToZero();
    lowPass.snapToZero();
}

template <size_t fixedChannels>
void DetectorBandStage::processChannels (const juce::dsp::AudioBlock<const float>& input,
                                         juce::dsp::AudioBlock<float>& output) noexcept
{
    // For the usual mono and stereo blocks the filter states stay in local
    // variables over the block; the arithmetic is the same either way.
    constexpr size_t maxChannels = 8;
    // Channels past the eighth are not filtered, since the local state arrays hold eight.
    const auto numChannels = fixedChannels > 0 ? fixedChannels : juce::jmin (output.getNumChannels(), maxChannels);
    jassert (output.getNumChannels() <= maxChannels);
    const auto numSamples = output.getNumSamples();

    LinkwitzRileySection::State high[maxChannels], low[maxChannels];
    for (size_t c = 0; c < numChannels; ++c)
    {
        high[c] = highPass.getState (c);
        low[c] = lowPass.getState (c);
    }

    for (size_t i = 0; i < numSamples; ++i)
    {
        // The coefficients depend on the cutoff alone: redesign only when it moved.
        if (const auto lowHz = lowCorner.getNextValue(); lowHz != highPass.getCutoffFrequency())
            highPass.setCutoffFrequency (lowHz);
        // The next value is taken for every sample even when no redesign follows, because taking
        // it is what advances the glide. It is taken once, ahead of the channel loop, so all
        // channels share one cutoff.
        if (const auto highHz = highCorner.getNextValue(); highHz != lowPass.getCutoffFrequency())
            lowPass.setCutoffFrequency (highHz);

        // Each sample is read before its place is overwritten, so input and output can be the same
        // memory.
        for (size_t c = 0; c < numChannels; ++c)
            output.getChannelPointer (c)[i] = lowPass.processSample (low[c], highPass.processSample (high[c], input.getChannelPointer (c)[i]));
    }

    // Without this the next block would start from the states of the previous one and click at the
    // border.
    for (size_t c = 0; c < numChannels; ++c)
    {
        highPass.setState (c, high[c]);
        lowPass.setState (c, low[c]);
    }
}
