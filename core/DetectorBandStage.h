#pragma once

#include "core/LinkwitzRileySection.h"

#include <array>

/*  One band-pass section of the detector: a Linkwitz-Riley high-pass at the low
    corner, then a Linkwitz-Riley low-pass at the high corner. The corners glide,
    so a change of "FrequencyRange" sweeps the band instead of jumping.

    The owner prepares and resets the members directly (see prepareStage and
    resetStage) and calls setCorners once per block.
*/
class DetectorBandStage
{
public:
    DetectorBandStage();

    //==============================================================================
    /** Clamps the corners to [5 Hz, 0.95 x Nyquist], high >= low, and glides to them. */
    void setCorners (float low, float high);

    //==============================================================================
    /** Sizes both filters for the processSpec and snaps the corners to their clamped targets. */
    void prepareStage (const juce::dsp::ProcessSpec& processSpec);

    /** Clears both filters and snaps the corners. */
    void resetStage();

    //==============================================================================
    /** Filters the block in place; a bypassed context is left untouched. Audio thread. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Filters the block in place through every stage in turn, with the same result
        as process() on each. While no corner glides, mono and stereo blocks run all
        sections of all stages side by side. Audio thread. */
    template <size_t numStages>
    static void processCascade (std::array<DetectorBandStage, numStages>& stages, juce::dsp::AudioBlock<float>& block) noexcept;

    //==============================================================================
    LinkwitzRileySection highPass;
    LinkwitzRileySection lowPass;
    juce::SmoothedValue<float> lowCorner { 0.0f };
    juce::SmoothedValue<float> highCorner { 0.0f };
    float nyquist = 24000.0f;

private:
    // The side-by-side form's view of this stage: two vectors of four lanes
    // (two sections of two channels each). While that form runs, the states
    // stay here between blocks and the filters' own are out of date.
    struct Lanes
    {
        alignas (16) float coefficients[2][3][4] {}; // g, R2 + g, h
        alignas (16) float states[2][2][4] {};       // s1, s2
        float lowCutoff = -1.0f, highCutoff = -1.0f;
        bool holdStates = false;
    };

    void loadLanes (bool stereo) noexcept;
    void storeLanes() noexcept;
    void snapLanesToZero() noexcept;

    Lanes lanes;
    bool lanesStereo = false;

    template <size_t numStages>
    static void processSideBySide (std::array<DetectorBandStage, numStages>& stages, juce::dsp::AudioBlock<float>& block) noexcept;

    template <size_t fixedChannels>
    void processChannels (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output) noexcept;
};
