#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/*  The framework's dry/wet mixer with the linear rule and a whole-sample wet
    latency, as the plug-in uses it: the dry signal is delayed by the latency and
    mixed as dry x (1 - proportion) + wet x proportion, both ramped over 50 ms.
    Its dry delay is an inline ring that reproduces the framework's delay line
    (Thiran interpolation at a whole-sample delay) exactly, so the output equals
    juce::dsp::DryWetMixer's bit for bit at a fraction of the cost.

    Per block: pushDrySamples, then mixWetSamples with the same number of samples.
*/
class DelayedDryWetMixer
{
public:
    /** Latencies up to this many samples. */
    explicit DelayedDryWetMixer (int maximumWetLatencyInSamples);

    //==============================================================================
    /** 0 plays the dry signal, 1 the wet one; glides over 50 ms. */
    void setWetMixProportion (float newWetMixProportion);

    /** Whole samples, at most the maximum given at construction. */
    void setWetLatency (int wetLatencyInSamples);

    //==============================================================================
    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void reset();

    //==============================================================================
    /** Keeps this block's dry signal, delayed. Audio thread. */
    void pushDrySamples (const juce::dsp::AudioBlock<const float> drySamples) noexcept;

    /** wet = delayed dry x (1 - proportion) + wet x proportion. Audio thread. */
    void mixWetSamples (juce::dsp::AudioBlock<float> inOutBlock) noexcept;

private:
    void update();

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryVolume, wetVolume;
    juce::AudioBuffer<float> bufferDry;
    int maximumWetLatency;
    int latency = 0;
    float mix = 1.0f;
    double sampleRate = 44100.0;

    // The delay line: the past dry samples per channel, and the framework's
    // all-pass term (its coefficient is 0 at whole-sample delays, but its state
    // still takes part in the sum, so it is kept as the framework keeps it).
    std::vector<std::vector<float>> history;
    std::vector<float> allpassState;
    std::vector<size_t> cleanRun; // samples since the last -0 or huge one went into the history
    float alpha = 0.0f;
};
