#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/*  A chain of 2x half-band equiripple FIR stages with whole-sample latency: the
    same filters and the same arithmetic as the framework's maximum-quality FIR
    oversampler, sample for sample, but each filter runs over the whole block
    from a straight history of its inputs, where the framework shifts the
    filter's whole state by one step per sample.

    Used like juce::dsp::Oversampling: processSamplesUp, work on the returned
    block, processSamplesDown into the original block.
*/
class HalfBandOversampler
{
public:
    /** numStages 0 (factor 1, a plain copy) to 3 (factor 8). Allocates. */
    HalfBandOversampler (size_t numChannels, size_t numStages);

    //==============================================================================
    /** Sizes the buffers for blocks of up to this many samples, then resets. Allocates. */
    void initProcessing (size_t maximumNumberOfSamplesBeforeOversampling);

    /** Clears every filter state. */
    void reset() noexcept;

    //==============================================================================
    size_t getOversamplingFactor() const noexcept { return factor; }

    /** A whole number of samples at the host rate. */
    float getLatencyInSamples() const noexcept { return uncompensatedLatency + fractionalDelay; }

    //==============================================================================
    /** The upsampled block, owned by this object; empty before initProcessing. Audio thread. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;

    /** Downsamples the last upsampled block into outputBlock's channels; the others are
        left alone, so give the same channels every block. Audio thread. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

private:
    struct Stage
    {
        static constexpr size_t maxChannels = 8;

        Stage (size_t numChannels, float transitionUp, float stopbandUp, float transitionDown, float stopbandDown);

        float getLatencyInSamples() const noexcept;
        void initProcessing (size_t maxSamplesIn);
        void reset() noexcept;
        void processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;
        void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;
        juce::dsp::AudioBlock<float> getProcessedSamples (size_t numSamples) { return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, numSamples); }

        // Each channel's past inputs in one straight run: the filter's window
        // (oldest first) for the previous block's tail, then this block, so
        // that neighbouring outputs read neighbouring memory and can be summed
        // side by side. The down-sampler's centre tap reads the odd samples
        // a fixed number of steps back.
        struct History
        {
            std::vector<float> data;
            size_t kept = 0; // samples carried over from the previous block

            void resize (size_t keep, size_t maxSamples);
            void clear() noexcept;
            float* newSamples() noexcept { return data.data() + kept; }
            void carryOver (size_t numSamples) noexcept;
        };

        size_t numChannels;
        std::vector<float> firUp, firDown;
        size_t orderUp = 0, orderDown = 0;
        size_t windowUp = 0, windowDown = 0;
        std::vector<History> historyUp, historyDown, historyOdd;
        std::vector<float> evenSums;
        juce::AudioBuffer<float> buffer;
    };

    size_t numChannels;
    size_t factor = 1;
    std::vector<std::unique_ptr<Stage>> stages;
    juce::AudioBuffer<float> copyBuffer; // factor 1: the framework's stage copies too
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> delay { 8 };
    float uncompensatedLatency = 0.0f;
    float fractionalDelay = 0.0f;
    bool isReady = false;
};
