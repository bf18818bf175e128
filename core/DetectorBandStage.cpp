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
    lanes = {};
    lowCorner.setCurrentAndTargetValue (lowCorner.getTargetValue());
    highCorner.setCurrentAndTargetValue (highCorner.getTargetValue());
}

void DetectorBandStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    storeLanes();

    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();

    switch (output.getNumChannels())
    {
        case 1:  processChannels<1> (input, output); break;
        case 2:  processChannels<2> (input, output); break;
        default: processChannels<0> (input, output); break;
    }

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

//==============================================================================
void DetectorBandStage::loadLanes (bool stereo) noexcept
{
    // Lane l of vector v: section 2v + l / 2 of the stage (the high-pass's two,
    // then the low-pass's two), channel l % 2. A mono block leaves channel 1's
    // lanes to run idle.
    if (lanes.holdStates && lanesStereo != stereo)
        storeLanes();

    if (highPass.getCutoffFrequency() != lanes.lowCutoff || lowPass.getCutoffFrequency() != lanes.highCutoff)
    {
        for (size_t lane = 0; lane < 8; ++lane)
        {
            const auto coefficients = (lane < 4 ? highPass : lowPass).getCoefficients();
            auto* vector = lanes.coefficients[lane / 4];
            vector[0][lane % 4] = coefficients.g;
            vector[1][lane % 4] = coefficients.R2 + coefficients.g;
            vector[2][lane % 4] = coefficients.h;
        }
        lanes.lowCutoff = highPass.getCutoffFrequency();
        lanes.highCutoff = lowPass.getCutoffFrequency();
    }

    if (lanes.holdStates)
        return;

    for (size_t lane = 0; lane < 8; ++lane)
    {
        const auto channel = lane % 2;
        const auto& filter = lane < 4 ? highPass : lowPass;
        const auto state = channel == 0 || stereo ? filter.getState (channel) : LinkwitzRileySection::State {};
        const auto first = (lane % 4) < 2;
        lanes.states[lane / 4][0][lane % 4] = first ? state.s1 : state.s3;
        lanes.states[lane / 4][1][lane % 4] = first ? state.s2 : state.s4;
    }
    lanes.holdStates = true;
    lanesStereo = stereo;
}

void DetectorBandStage::storeLanes() noexcept
{
    if (! lanes.holdStates)
        return;

    for (size_t lane = 0; lane < 8; ++lane)
    {
        const auto channel = lane % 2;
        if (channel == 1 && ! lanesStereo)
            continue;
        auto& filter = lane < 4 ? highPass : lowPass;
        auto state = filter.getState (channel);
        if ((lane % 4) < 2)
        {
            state.s1 = lanes.states[lane / 4][0][lane % 4];
            state.s2 = lanes.states[lane / 4][1][lane % 4];
        }
        else
        {
            state.s3 = lanes.states[lane / 4][0][lane % 4];
            state.s4 = lanes.states[lane / 4][1][lane % 4];
        }
        filter.setState (channel, state);
    }
    lanes.holdStates = false;
}

void DetectorBandStage::snapLanesToZero() noexcept
{
    for (auto& vector : lanes.states)
        for (auto& states : vector)
            for (auto& state : states)
                juce::dsp::util::snapToZero (state);
}

//==============================================================================
template <size_t numStages>
void DetectorBandStage::processCascade (std::array<DetectorBandStage, numStages>& stages,
                                        juce::dsp::AudioBlock<float>& block) noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    auto glides = false;
    for (auto& stage : stages)
        glides = glides || stage.lowCorner.isSmoothing() || stage.highCorner.isSmoothing();

    if (! glides && block.getNumSamples() > 0 && (block.getNumChannels() == 1 || block.getNumChannels() == 2))
    {
        // What the per-sample loop does at its first sample; the cutoffs then hold.
        for (auto& stage : stages)
        {
            if (const auto lowHz = stage.lowCorner.getNextValue(); lowHz != stage.highPass.getCutoffFrequency())
                stage.highPass.setCutoffFrequency (lowHz);
            if (const auto highHz = stage.highCorner.getNextValue(); highHz != stage.lowPass.getCutoffFrequency())
                stage.lowPass.setCutoffFrequency (highHz);
        }

        processSideBySide (stages, block);

        for (auto& stage : stages)
            stage.snapLanesToZero();
        return;
    }
   #endif

    for (auto& stage : stages)
        stage.process (juce::dsp::ProcessContextReplacing<float> (block));
}

template <size_t numStages>
void DetectorBandStage::processSideBySide (std::array<DetectorBandStage, numStages>& stages,
                                           juce::dsp::AudioBlock<float>& block) noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    // Each stage is four two-pole sections: the high-pass's two, then the
    // low-pass's two. With two channels per section, a vector of four lanes
    // holds two neighbouring sections, so the even vectors are high-pass
    // sections and the odd ones low-pass. Section k works on the sample k steps
    // behind the cascade's input: every lane's input is what the lane two to the
    // left gave one step earlier, so all sections run at once while each sample
    // still meets every section in the same order and with the same arithmetic.
    constexpr size_t sections = 4 * numStages;
    constexpr size_t vectors = sections / 2;
    const auto stereo = block.getNumChannels() == 2;
    const auto n = block.getNumSamples();

    __m128 g[vectors], damping[vectors], h[vectors], s1[vectors], s2[vectors], out[vectors];
    for (size_t v = 0; v < vectors; ++v)
    {
        auto& stage = stages[v / 2];
        if (v % 2 == 0)
            stage.loadLanes (stereo);
        const auto& lanes = stage.lanes;
        g[v] = _mm_load_ps (lanes.coefficients[v % 2][0]);
        damping[v] = _mm_load_ps (lanes.coefficients[v % 2][1]);
        h[v] = _mm_load_ps (lanes.coefficients[v % 2][2]);
        s1[v] = _mm_load_ps (lanes.states[v % 2][0]);
        s2[v] = _mm_load_ps (lanes.states[v % 2][1]);
        out[v] = _mm_setzero_ps();
    }

    auto* left = block.getChannelPointer (0);
    auto* right = stereo ? block.getChannelPointer (1) : left;
    constexpr auto lastSection = sections - 1;

    const auto step = [&] (size_t t, bool partial) noexcept {
        const auto x0 = t < n ? left[t] : 0.0f;
        const auto x1 = t < n ? right[t] : 0.0f;
        auto previous = _mm_set_ps (x1, x0, 0.0f, 0.0f);

        // While the cascade fills, the vectors beyond its front have no sample
        // yet; while it drains, those behind its end have none left.
        const auto firstVector = partial && t >= n ? (t - n + 1) / 2 : 0;
        const auto endVector = partial ? juce::jmin (vectors, t / 2 + 1) : vectors;
        if (firstVector > 0)
            previous = out[firstVector - 1];

        for (size_t v = firstVector; v < endVector; ++v)
        {
            // Lanes 2 and 3 of the vector to the left, lanes 0 and 1 of this one.
            const auto in = _mm_shuffle_ps (previous, out[v], _MM_SHUFFLE (1, 0, 3, 2));
            previous = out[v];

            const auto yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (in, _mm_mul_ps (damping[v], s1[v])), s2[v]), h[v]);
            const auto gH = _mm_mul_ps (g[v], yH);
            const auto yB = _mm_add_ps (gH, s1[v]);
            const auto newS1 = _mm_add_ps (gH, yB);
            const auto gB = _mm_mul_ps (g[v], yB);
            const auto yL = _mm_add_ps (gB, s2[v]);
            const auto newS2 = _mm_add_ps (gB, yL);

            if (partial)
            {
                // Sections before the first sample or past the last keep their states.
                const auto a = 2 * v, b = 2 * v + 1;
                const auto activeA = t >= a && t - a < n ? -1 : 0;
                const auto activeB = t >= b && t - b < n ? -1 : 0;
                const auto active = _mm_castsi128_ps (_mm_set_epi32 (activeB, activeB, activeA, activeA));
                s1[v] = _mm_or_ps (_mm_and_ps (active, newS1), _mm_andnot_ps (active, s1[v]));
                s2[v] = _mm_or_ps (_mm_and_ps (active, newS2), _mm_andnot_ps (active, s2[v]));
            }
            else
            {
                s1[v] = newS1;
                s2[v] = newS2;
            }
            out[v] = v % 2 == 0 ? yH : yL;
        }

        if (t >= lastSection && t - lastSection < n)
        {
            alignas (16) float last[4];
            _mm_store_ps (last, out[vectors - 1]);
            left[t - lastSection] = last[2];
            if (stereo)
                right[t - lastSection] = last[3];
        }
    };

    const auto steps = n + lastSection;
    for (size_t t = 0; t < steps; ++t)
        step (t, t < lastSection || t >= n);

    for (size_t v = 0; v < vectors; ++v)
    {
        auto& lanes = stages[v / 2].lanes;
        _mm_store_ps (lanes.states[v % 2][0], s1[v]);
        _mm_store_ps (lanes.states[v % 2][1], s2[v]);
    }
   #else
    juce::ignoreUnused (stages, block);
   #endif
}

template void DetectorBandStage::processCascade<3> (std::array<DetectorBandStage, 3>&, juce::dsp::AudioBlock<float>&) noexcept;
