/*
 * Derives from the sample rate the exponent behind the filter coefficients: at 48 kHz about
 * -0.131, so 1 ms gives exp (-0.131), near 0.877.
 */
#include "core/BallisticFilter.h"

void BallisticFilterBase::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / processSpec.sampleRate;
}
