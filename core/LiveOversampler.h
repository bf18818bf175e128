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
    the builder thread of this object builds it within a few milliseconds.

    One object and one builder thread serve the owner's whole life: some hosts
    prepare from their audio thread, where starting or joining a thread, or
    designing filters, has no place. prepare() builds only when the shape of
    the work changed.

    Audio thread, once per block: acquireOversampling(), use it, releaseOversampling().
*/
class LiveOversampler : public juce::AudioProcessorValueTreeState::Listener
{
public:
    using Oversampling = HalfBandOversampler;

    //==============================================================================
    /** Holds no object until prepare(); starts the builder thread. */
    LiveOversampler();

    /** Prepared at once: processSpec.numChannels channels, blocks up to
        processSpec.maximumBlockSize, 2^numStages times. */
    LiveOversampler (const juce::dsp::ProcessSpec& processSpec, size_t numStages);

    /** Unregisters, ends the builder thread, then waits until the audio thread has handed the object back. */
    ~LiveOversampler() override;

    /** Listens to the given parameter of the tree instead of any other; a null tree listens to none. */
    void attachToParameter (juce::AudioProcessorValueTreeState* tree, const juce::String& id);

    //==============================================================================
    /** Ready for processSpec.numChannels channels and blocks up to its maximumBlockSize
        at numStages, from a cleared history. Builds a new object only when one of the
        three differs from the object in service (it allocates then). Never while a
        block is being processed. */
    void prepare (const juce::dsp::ProcessSpec& processSpec, size_t numStages);

    /** Rebuilds for a new stage count on the calling thread (it allocates); any
        thread but the one holding the object. May spin for up to one block while
        the audio thread is processing. Before prepare() it only records the count. */
    void setStageCount (size_t count);

    /** The stage count of the object in service. */
    size_t getStageCount() const noexcept { return numStages.load(); }

    /** Builds on the message thread; on any other thread it only records the
        count for the builder thread: no allocation, no lock, no wait. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** Takes the object for one block; null before prepare(). Audio thread. */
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
    /** Puts the object in service; the audio thread must not be holding the old one. */
    void replaceCurrent (std::unique_ptr<Oversampling> replacement, size_t count);

    size_t numChannels = 0;
    size_t maxBlockSize = 0;
    juce::AudioProcessorValueTreeState* apvts = nullptr;
    juce::String parameterID;
    std::atomic<size_t> numStages { 0 };
    std::atomic<size_t> requestedStages { 0 };
    juce::CriticalSection lock;
    Oversampling* current = nullptr;
    std::atomic<Oversampling*> available { nullptr };
    Oversampling* inUse = nullptr;
    std::unique_ptr<Builder> builder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveOversampler)
};
