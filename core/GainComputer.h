#pragma once

#include "core/BallisticFilter.h"

#include <limits>

/*  Turns a detector sample per channel into the broadband gain of the de-esser,
    at the oversampled rate: level in dB, soft-knee downward compression, a
    three-stage attack/release envelope, back to a linear gain. Channels are
    not linked: each has its own envelope.

    The owner sets the smoothers' targets (threshold, ratio, knee once per block,
    attack and release in prepare) and calls process() once per block. step()
    and computeGain() are the same computation one sample at a time.

    process() works in passes over the block: the levels and the static curve
    first, then the only recursive part (the envelope, channels side by side),
    then the gains. Each sample's arithmetic is that of step() and
    computeGain(), except that with vectorMath the logarithm and the power come
    from SLEEF's vector functions (1 ulp) instead of the C library's.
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

    /** Multiplies each main channel by the gain its detector channel gives, over the
        block (at most the prepared size); the same as step() and computeGain() per
        sample. Audio thread. */
    void process (const juce::dsp::AudioBlock<float>& main, const juce::dsp::AudioBlock<const float>& detector) noexcept;

    /** Whether this build has the vector logarithm and power (else vectorMath has no effect). */
    static bool hasVectorMath() noexcept;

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

    /** false: process() takes the logarithm and the power from the C library, bit for bit as computeGain(). */
    bool vectorMath = true;

private:
    struct BlockParameters;
    BlockParameters stepBlock (size_t numSamples) noexcept;
    void stereoEnvelopesSideBySide (size_t numSamples, float attack, float release) noexcept;
    template <size_t fixedChannels>
    void envelopes (size_t numChannels, size_t numSamples, const float* attack, size_t attackStride,
                    const float* release, size_t releaseStride) noexcept;

    float levelInDecibels (float magnitude) const noexcept;
    void updateQuietBound() noexcept;

    // Detector magnitudes below this give no reduction; follows threshold and knee.
    float quietBelow = 0.0f;
    float boundThresholdDb = std::numeric_limits<float>::quiet_NaN();
    float boundKneeDb = std::numeric_limits<float>::quiet_NaN();

    // Per-sample values while a smoother glides, and one row per channel that
    // holds the reduction, then the envelope, then the gain.
    juce::AudioBuffer<float> glide; // threshold, slope, knee, quiet bound, attack, release
    juce::AudioBuffer<float> work;
};
