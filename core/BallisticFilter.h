#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/*  Envelope filters of the gain computer: cascades of one-pole stages whose
    coefficient depends on whether a stage's input rises above its state
    (attack) or not (release). Only BipolarBallisticFilter<3> is used.
*/
class BallisticFilterBase
{
public:
    virtual ~BallisticFilterBase() = default;

    //==============================================================================
    /** Sets the rate the filter runs at. Message or prepare thread. */
    virtual void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Sets every state to the given value. */
    virtual void reset (float value) = 0;

    /** Sets every state to zero. */
    virtual void reset() = 0;

    //==============================================================================
    /** Filters one sample of one channel. Audio thread; only after prepare. */
    virtual float processSample (int channel, float input) = 0;

    /** Zeroes states too small to matter, keeping denormals out, and any that are not finite. */
    virtual void snapToZero() = 0;

protected:
    /** -2 pi 1000 / sample rate: a time in ms t gives the coefficient exp (expFactor / t). */
    double expFactor = -0.142;
};

//==============================================================================
template <int numStages>
class MultistageBallisticFilterBase : public BallisticFilterBase
{
public:
    ~MultistageBallisticFilterBase() override = default;

    void prepare (const juce::dsp::ProcessSpec& processSpec) override
    {
        BallisticFilterBase::prepare (processSpec);
        numChannels = processSpec.numChannels;
        for (auto& state : states)
            state.resize (numChannels, 0.0f);
        reset();
    }

    void reset (float value) override
    {
        for (auto& state : states)
            std::fill (state.begin(), state.end(), value);
    }

    void reset() override { reset (0.0f); }

    void snapToZero() override
    {
        for (auto& state : states)
            for (auto& s : state)
                if ((-1.0e-8f <= s && s <= 1.0e-8f) || ! std::isfinite (s))
                    s = 0.0f;
    }

    /** State of stage k for channel c, for inspection. */
    float getState (int stage, int channel) const { return states[(size_t) stage][(size_t) channel]; }

    /** For a caller that runs the stages itself over a block. */
    void setState (int stage, int channel, float value) { states[(size_t) stage][(size_t) channel] = value; }

protected:
    std::array<std::vector<float>, (size_t) numStages> states;
    size_t numChannels = 2;
};

//==============================================================================
template <int numStages>
class BipolarBallisticFilter : public MultistageBallisticFilterBase<numStages>
{
public:
    ~BipolarBallisticFilter() override = default;

    void prepare (const juce::dsp::ProcessSpec& processSpec) override
    {
        MultistageBallisticFilterBase<numStages>::prepare (processSpec);

        // The times survive a prepare; only the rate they are measured at changes.
        for (size_t k = 0; k < (size_t) numStages; ++k)
        {
            attackCoefficients[k] = coefficientFor (attackTimes[k]);
            releaseCoefficients[k] = coefficientFor (releaseTimes[k]);
        }
    }

    float processSample (int channel, float x) override
    {
        for (size_t k = 0; k < (size_t) numStages; ++k)
        {
            auto& s = this->states[k][(size_t) channel];
            const auto coefficient = x > s ? attackCoefficients[k] : releaseCoefficients[k];
            s = x + (s - x) * coefficient;
            x = s;
        }
        return x;
    }

    //==============================================================================
    /** Attack time of every stage, in ms. Audio thread, once per sample. */
    void setAttackTime (float ms)
    {
        // The coefficient depends on the time alone until the next prepare.
        if (ms == attackTimes[0])
            return;
        const auto coefficient = coefficientFor (ms);
        attackTimes.fill (ms);
        attackCoefficients.fill (coefficient);
    }

    /** Release time of every stage, in ms. Audio thread, once per sample. */
    void setReleaseTime (float ms)
    {
        if (ms == releaseTimes[0])
            return;
        const auto coefficient = coefficientFor (ms);
        releaseTimes.fill (ms);
        releaseCoefficients.fill (coefficient);
    }

    float getAttackCoefficient() const { return attackCoefficients[0]; }
    float getReleaseCoefficient() const { return releaseCoefficients[0]; }

private:
    /** Times under a microsecond follow the input at once. */
    float coefficientFor (float ms) const
    {
        return ms < 0.001f ? 0.0f : (float) std::exp (this->expFactor / (double) ms);
    }

    std::array<float, (size_t) numStages> attackTimes {};
    std::array<float, (size_t) numStages> releaseTimes {};
    std::array<float, (size_t) numStages> attackCoefficients {};
    std::array<float, (size_t) numStages> releaseCoefficients {};
};
