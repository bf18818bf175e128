#include "core/LiveOversampler.h"

/*  Polls rather than waits for a signal: signalling a waiting thread takes a
    lock, and the thread that records a change may be the audio thread. */
class LiveOversampler::Builder : public juce::Thread
{
public:
    // Linux keeps at most 15 characters of a thread's name.
    explicit Builder (LiveOversampler& ownerToBuildFor) : juce::Thread ("Oversampling"), owner (ownerToBuildFor) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            if (owner.isBuildPending())
                owner.buildRequested();
            wait (pollIntervalMs);
        }
    }

private:
    static constexpr int pollIntervalMs = 10;
    LiveOversampler& owner;
};

//==============================================================================
std::unique_ptr<LiveOversampler::Oversampling> LiveOversampler::createOversampling (size_t channels, size_t stages,
                                                                                    size_t maxBlock)
{
    auto oversampling = std::make_unique<Oversampling> (channels, stages);
    oversampling->initProcessing (maxBlock);
    oversampling->reset();
    return oversampling;
}

LiveOversampler::LiveOversampler() : builder (std::make_unique<Builder> (*this))
{
    builder->startThread();
}

LiveOversampler::LiveOversampler (const juce::dsp::ProcessSpec& processSpec, size_t stages) : LiveOversampler()
{
    prepare (processSpec, stages);
}

LiveOversampler::~LiveOversampler()
{
    attachToParameter (nullptr, {});

    // It ends by itself within one build: never killed.
    builder->stopThread (-1);

    if (current != nullptr)
        while (available.load() == nullptr)
            std::this_thread::yield();

    delete current;
}

void LiveOversampler::attachToParameter (juce::AudioProcessorValueTreeState* tree, const juce::String& id)
{
    if (tree == apvts && (tree == nullptr || id == parameterID))
        return;

    if (apvts != nullptr)
        apvts->removeParameterListener (parameterID, this);

    apvts = tree;
    parameterID = tree != nullptr ? id : juce::String();

    if (tree != nullptr)
        tree->addParameterListener (id, this);
}

//==============================================================================
void LiveOversampler::prepare (const juce::dsp::ProcessSpec& processSpec, size_t stages)
{
    const juce::ScopedLock sl (lock);
    requestedStages.store (stages);

    if (current != nullptr && processSpec.numChannels == numChannels && processSpec.maximumBlockSize == maxBlockSize
        && stages == numStages.load())
    {
        // Returned by the last block (the host processes nothing while it prepares).
        while (available.load() != current)
            std::this_thread::yield();

        current->reset();
        return;
    }

    numChannels = processSpec.numChannels;
    maxBlockSize = processSpec.maximumBlockSize;
    replaceCurrent (createOversampling (numChannels, stages, maxBlockSize), stages);
}

void LiveOversampler::setStageCount (size_t count)
{
    requestedStages.store (count);
    buildRequested();
}

void LiveOversampler::buildRequested()
{
    const juce::ScopedLock sl (lock);

    // Until the first prepare there is nothing to build for: it takes the latest request.
    if (current == nullptr)
        return;

    // The latest request wins, whichever thread made it.
    for (auto count = requestedStages.load(); count != numStages.load(); count = requestedStages.load())
        replaceCurrent (createOversampling (numChannels, count, maxBlockSize), count);
}

void LiveOversampler::replaceCurrent (std::unique_ptr<Oversampling> replacement, size_t count)
{
    // Only succeeds while the audio thread is not holding the object.
    for (auto* expected = current; ! available.compare_exchange_weak (expected, replacement.get()); expected = current)
        std::this_thread::yield();

    delete current;
    current = replacement.release();
    numStages.store (count);
}

void LiveOversampler::parameterChanged (const juce::String&, float newValue)
{
    requestedStages.store ((size_t) newValue);

    if (juce::MessageManager::existsAndIsCurrentThread())
        buildRequested();
}

LiveOversampler::Oversampling* LiveOversampler::acquireOversampling() noexcept
{
    inUse = available.exchange (nullptr);
    return inUse;
}

void LiveOversampler::releaseOversampling() noexcept
{
    available.exchange (inUse);
}
