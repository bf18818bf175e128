#pragma once

#include "core/HalfBandOversampler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

/*  Owns the oversampling object for the current "Quality" and lets the stage
    count change at any time without a lock on the audio thread: the new object
    is built off the audio thread and handed over through an atomic pointer
    between two blocks.

    A change on the message thread is built there at once. Hosts also set
    parameters from their own threads, the audio thread included (inside their
    process call), so a change on any other thread only records the count, and
    a builder thread of this object builds it within a few milliseconds.

    Audio thread, once per block: acquireOversampling(), use it, releaseOversampling().
*/
class LiveOversampler : public juce::AudioProcessorValueTreeState::Listener
{
public:
    using Oversampling = HalfBandOversampler;

    //==============================================================================
    /** processSpec.numChannels channels, blocks up to processSpec.maximumBlockSize; 2^numStages times. */
    LiveOversampler (const juce::dsp::ProcessSpec& processSpec, size_t numStages);

    /** Unregisters, ends the builder thread, then waits until the audio thread has handed the object back. */
    ~LiveOversampler() override;

    /** Listens to the given parameter of the tree (a null tree detaches nothing and listens to nothing). */
    void attachToParameter (juce::AudioProcessorValueTreeState* tree, const juce::String& id);

    //==============================================================================
    /** Rebuilds for a new stage count on the calling thread (it allocates); any
        thread but the one holding the object. May spin for up to one block while
        the audio thread is processing. */
    void setStageCount (size_t count);

    /** The stage count of the object in service. */
    size_t getStageCount() const noexcept { return numStages.load(); }

    /** Builds on the message thread; on any other thread it only records the
        count for the builder thread: no allocation, no lock, no wait. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** Takes the object for one block. Audio thread. */
    Oversampling* acquireOversampling() noexcept;

    /** Hands the object taken by acquireOversampling() back. Audio thread. */
    void releaseOversampling() noexcept;

    /** The framework's maximum-quality equiripple FIR oversampler, ready for blocks of maxBlockSize. */
    static std::unique_ptr<Oversampling> createOversampling (size_t numChannels, size_t numStages, size_t maxBlockSize);

private:
    class Builder;

    /** Builds and hands over objects until the one in service has the requested count. */
    void buildRequested();
    bool isBuildPending() const noexcept { return requestedStages.load() != numStages.load(); }

    size_t numChannels;
    size_t maxBlockSize;
    juce::AudioProcessorValueTreeState* apvts = nullptr;
    juce::String parameterID;
    std::atomic<size_t> numStages;
    std::atomic<size_t> requestedStages;
    juce::CriticalSection lock;
    Oversampling* current;
    std::atomic<Oversampling*> available;
    Oversampling* inUse = nullptr;
    std::unique_ptr<Builder> builder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveOversampler)
};
