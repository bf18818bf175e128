#pragma once

#include "core/BallisticFilter.h"

#include <limits>

/*  Turns a detector sample per channel into the broadband gain of the de-esser,
    at the oversampled rate: level in dB, soft-knee downward compression, a
    three-stage attack/release envelope, back to a linear gain. Channels are
    not linked: each has its own envelope.

    The owner sets the smoothers' targets (threshold, ratio, knee once per block,
    attack and release in prepare) and calls step() once per sample before
    computeGain() for each channel of that sample.
*/
class GainComputer
{
public:
    //==============================================================================
    /** processSpec.sampleRate is the rate step() and computeGain() run at. Prepare thread. */
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Snaps all five smoothers to their targets (no ramp left). */
    void snapSmoothers();

    //==============================================================================
    /** Advances every smoothed value by one sample. Audio thread. */
    void step() noexcept;

    /** Linear gain for this channel and detector sample. Audio thread. */
    float computeGain (int channel, float detectorSample) noexcept;

    /** Static reduction in dB for a level in dB, with the values of the current sample. */
    float staticReduction (float levelDb) const noexcept;

    //==============================================================================
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> threshold { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> ratio { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> knee { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> attackMs { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> releaseMs { 0.0f };

    float floorDb = -100.0f;
    float thresholdDb = 0.0f;
    float slope = 1.0f;
    float kneeDb = 0.0f;

    BipolarBallisticFilter<3> ballistics;

private:
    float levelInDecibels (float magnitude) const noexcept;
    void updateQuietBound() noexcept;

    // Detector magnitudes below this give no reduction; follows threshold and knee.
    float quietBelow = 0.0f;
    float boundThresholdDb = std::numeric_limits<float>::quiet_NaN();
    float boundKneeDb = std::numeric_limits<float>::quiet_NaN();
};
