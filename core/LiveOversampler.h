#pragma once

#include "core/HalfBandOversampler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/*  Owns an oversampling object for each "Quality" stage count and lets the
    stage count change at any time, from any thread, with no lock, allocation
    or wait anywhere: prepare() builds all four, a change only records the
    count, and the audio thread switches to that object, cleared, at the start
    of its next block.

    Hosts set parameters from their own threads, the audio thread included
    (inside their process call), and some prepare from their audio thread, so
    nothing here builds on demand, and no thread of its own has to stand by.

    Audio thread, once per block: acquireOversampling(), then use it.
*/
class LiveOversampler : public juce::AudioProcessorValueTreeState::Listener
{
public:
    using Oversampling = HalfBandOversampler;
    static constexpr size_t maxStages = 3;

    //==============================================================================
    /** Holds no object until prepare(). */
    LiveOversampler() = default;

    /** Prepared at once: processSpec.numChannels channels, blocks up to
        processSpec.maximumBlockSize, 2^numStages times. */
    LiveOversampler (const juce::dsp::ProcessSpec& processSpec, size_t numStages);

    /** Unregisters from the parameter it listens to. */
    ~LiveOversampler() override;

    /** Listens to the given parameter of the tree instead of any other; a null tree listens to none. */
    void attachToParameter (juce::AudioProcessorValueTreeState* tree, const juce::String& id);

    //==============================================================================
    /** Ready for processSpec.numChannels channels and blocks up to its maximumBlockSize
        at numStages, from a cleared history. Builds (and allocates) only when the
        channel count or the block size differ from the objects it holds. Never while
        a block is being processed. */
    void prepare (const juce::dsp::ProcessSpec& processSpec, size_t numStages);

    /** Records the stage count for the audio thread's next block. Any thread;
        no allocation, no lock, no wait. */
    void setStageCount (size_t count) noexcept { requestedStages.store (juce::jmin (count, maxStages)); }

    /** The stage count the next block plays at. */
    size_t getStageCount() const noexcept { return requestedStages.load(); }

    /** setStageCount() with the parameter's new value, on whatever thread changed it. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** The object for this block, switched (and cleared) when the stage count changed
        since the last block; null before prepare(). Audio thread, once per block. */
    Oversampling* acquireOversampling() noexcept;

    /** The framework's maximum-quality equiripple FIR oversampler, ready for blocks of maxBlockSize. */
    static std::unique_ptr<Oversampling> createOversampling (size_t numChannels, size_t numStages, size_t maxBlockSize);

private:
    size_t numChannels = 0;
    size_t maxBlockSize = 0;
    juce::AudioProcessorValueTreeState* apvts = nullptr;
    juce::String parameterID;
    std::atomic<size_t> requestedStages { 0 };
    size_t stagesInService = 0;
    std::array<std::unique_ptr<Oversampling>, maxStages + 1> objects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveOversampler)
};
