#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/*  A Linkwitz-Riley low- or high-pass (24 dB per octave) with the framework's
    filter structure and arithmetic, term for term, defined here so that the
    detector's per-sample loop can inline it. Its output equals the framework's
    juce::dsp::LinkwitzRileyFilter bit for bit.
*/
class LinkwitzRileySection
{
public:
    using Type = juce::dsp::LinkwitzRileyFilterType;

    void setType (Type newType) noexcept { type = newType; }

    /** Sets the cutoff in Hz and redesigns (one tangent). */
    void setCutoffFrequency (float newCutoffFrequencyHz) noexcept
    {
        jassert (juce::isPositiveAndBelow (newCutoffFrequencyHz, static_cast<float> (sampleRate * 0.5)));
        cutoffFrequency = newCutoffFrequencyHz;
        update();
    }

    float getCutoffFrequency() const noexcept { return cutoffFrequency; }

    //==============================================================================
    /** Allocates the channel states, then resets. */
    void prepare (const juce::dsp::ProcessSpec& processSpec)
    {
        sampleRate = processSpec.sampleRate;
        update();
        for (auto* s : { &s1, &s2, &s3, &s4 })
            s->resize (processSpec.numChannels);
        reset();
    }

    void reset() noexcept
    {
        for (auto* s : { &s1, &s2, &s3, &s4 })
            std::fill (s->begin(), s->end(), 0.0f);
    }

    void snapToZero() noexcept
    {
        for (auto* s : { &s1, &s2, &s3, &s4 })
            for (auto& element : *s)
                juce::dsp::util::snapToZero (element);
    }

    //==============================================================================
    /** One channel's filter state, which a caller may hold in local variables over a block. */
    struct State
    {
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    };

    State getState (size_t channel) const noexcept { return { s1[channel], s2[channel], s3[channel], s4[channel] }; }

    void setState (size_t channel, const State& state) noexcept
    {
        s1[channel] = state.s1;
        s2[channel] = state.s2;
        s3[channel] = state.s3;
        s4[channel] = state.s4;
    }

    /** The design: the cutoff's g, the damping 2R and the normalisation h. */
    struct Coefficients
    {
        float g, R2, h;
    };

    Coefficients getCoefficients() const noexcept { return { g, R2, h }; }

    /** Filters one sample with the given state. */
    float processSample (State& state, float inputValue) const noexcept
    {
        auto yH = (inputValue - (R2 + g) * state.s1 - state.s2) * h;

        auto yB = g * yH + state.s1;
        state.s1 = g * yH + yB;

        auto yL = g * yB + state.s2;
        state.s2 = g * yB + yL;

        auto yH2 = ((type == Type::lowpass ? yL : yH) - (R2 + g) * state.s3 - state.s4) * h;

        auto yB2 = g * yH2 + state.s3;
        state.s3 = g * yH2 + yB2;

        auto yL2 = g * yB2 + state.s4;
        state.s4 = g * yB2 + yL2;

        return type == Type::lowpass ? yL2 : yH2;
    }

private:
    void update() noexcept
    {
        g = (float) std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate);
        R2 = (float) std::sqrt (2.0);
        h = (float) (1.0 / (1.0 + R2 * g + g * g));
    }

    float g = 0.0f, R2 = 0.0f, h = 0.0f;
    std::vector<float> s1, s2, s3, s4;
    double sampleRate = 44100.0;
    float cutoffFrequency = 2000.0f;
    Type type = Type::lowpass;
};
