#pragma once

#include "core/HalfBandOversampler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

/*  Owns the oversampling object for the current "Quality" and lets the stage
    count change at any time without a lock on the audio thread: the new object
    is built on the thread that changes the parameter and handed over through an
    atomic pointer between two blocks.

    Audio thread, once per block: acquireOversampling(), use it, releaseOversampling().
*/
class LiveOversampler : public juce::AudioProcessorValueTreeState::Listener
{
public:
    using Oversampling = HalfBandOversampler;

    //==============================================================================
    /** processSpec.numChannels channels, blocks up to processSpec.maximumBlockSize; 2^numStages times. */
    LiveOversampler (const juce::dsp::ProcessSpec& processSpec, size_t numStages);

    /** Unregisters, then waits until the audio thread has handed the object back. */
    ~LiveOversampler() override;

    /** Listens to the given parameter of the tree (a null tree detaches nothing and listens to nothing). */
    void attachToParameter (juce::AudioProcessorValueTreeState* tree, const juce::String& id);

    //==============================================================================
    /** Rebuilds for a new stage count; any thread but the one holding the object.
        May spin for up to one block while the audio thread is processing. */
    void setStageCount (size_t count);

    size_t getStageCount() const noexcept { return numStages; }

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** Takes the object for one block. Audio thread. */
    Oversampling* acquireOversampling() noexcept;

    /** Hands the object taken by acquireOversampling() back. Audio thread. */
    void releaseOversampling() noexcept;

    /** The framework's maximum-quality equiripple FIR oversampler, ready for blocks of maxBlockSize. */
    static std::unique_ptr<Oversampling> createOversampling (size_t numChannels, size_t numStages, size_t maxBlockSize);

private:
    size_t numChannels;
    size_t maxBlockSize;
    juce::AudioProcessorValueTreeState* apvts = nullptr;
    juce::String parameterID;
    size_t numStages;
    juce::CriticalSection lock;
    Oversampling* current;
    std::atomic<Oversampling*> available;
    Oversampling* inUse = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveOversampler)
};
