#include "core/DetectorBandStage.h"

DetectorBandStage::DetectorBandStage()
{
    highPass.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
    lowPass.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
}

void DetectorBandStage::setCorners (float low, float high)
{
    const auto limit = 0.95f * nyquist;
    const auto lowC = low < 5.0f ? 5.0f : juce::jmin (limit, low);
    const auto highC = lowC > high ? lowC : juce::jmin (limit, high);

    lowCorner.setTargetValue (lowC);
    highCorner.setTargetValue (highC);
}

void DetectorBandStage::prepareStage (const juce::dsp::ProcessSpec& spec)
{
    nyquist = (float) (0.5 * spec.sampleRate);

    highPass.prepare (spec);
    lowPass.prepare (spec);

    lowCorner.reset (spec.sampleRate, 0.05);
    highCorner.reset (spec.sampleRate, 0.05);

    // Re-clamp the current targets against the new Nyquist limit.
    setCorners (lowCorner.getTargetValue(), highCorner.getTargetValue());

    highPass.reset();
    lowPass.reset();
    lowCorner.setCurrentAndTargetValue (lowCorner.getTargetValue());
    highCorner.setCurrentAndTargetValue (highCorner.getTargetValue());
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
    if (context.isBypassed)
        return;

    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto numChannels = output.getNumChannels();
    const auto numSamples = output.getNumSamples();

    for (size_t i = 0; i < numSamples; ++i)
    {
        // The coefficients depend on the cutoff alone: redesign only when it moved.
        if (const auto low = lowCorner.getNextValue(); low != highPass.getCutoffFrequency())
            highPass.setCutoffFrequency (low);
        if (const auto high = highCorner.getNextValue(); high != lowPass.getCutoffFrequency())
            lowPass.setCutoffFrequency (high);

        for (size_t c = 0; c < numChannels; ++c)
            output.setSample ((int) c, (int) i,
                              lowPass.processSample ((int) c, highPass.processSample ((int) c, input.getSample ((int) c, (int) i))));
    }

    highPass.snapToZero();
    lowPass.snapToZero();
}
