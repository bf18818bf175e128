#include "core/LiveOversampler.h"

/*  Polls rather than waits for a signal: signalling a waiting thread takes a
    lock, and the thread that records a change may be the audio thread. */
class LiveOversampler::Builder : public juce::Thread
{
public:
    explicit Builder (LiveOversampler& ownerToBuildFor) : juce::Thread ("Oversampling builder"), owner (ownerToBuildFor) {}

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

LiveOversampler::LiveOversampler (const juce::dsp::ProcessSpec& processSpec, size_t stages)
    : numChannels (processSpec.numChannels),
      maxBlockSize (processSpec.maximumBlockSize),
      numStages (stages),
      requestedStages (stages),
      current (createOversampling (numChannels, stages, maxBlockSize).release()),
      available (current),
      builder (std::make_unique<Builder> (*this))
{
    builder->startThread();
}

LiveOversampler::~LiveOversampler()
{
    if (apvts != nullptr && parameterID.isNotEmpty())
        apvts->removeParameterListener (parameterID, this);

    // It ends by itself within one build: never killed.
    builder->stopThread (-1);

    while (available.load() == nullptr)
        std::this_thread::yield();

    delete current;
}

void LiveOversampler::attachToParameter (juce::AudioProcessorValueTreeState* tree, const juce::String& id)
{
    apvts = tree;

    if (tree == nullptr)
    {
        parameterID = {};
        return;
    }

    parameterID = id;
    // The tree's listener list takes no duplicates.
    tree->addParameterListener (id, this);
}

void LiveOversampler::setStageCount (size_t count)
{
    requestedStages.store (count);
    buildRequested();
}

void LiveOversampler::buildRequested()
{
    const juce::ScopedLock sl (lock);

    // The latest request wins, whichever thread made it.
    for (auto count = requestedStages.load(); count != numStages.load(); count = requestedStages.load())
    {
        auto replacement = createOversampling (numChannels, count, maxBlockSize);

        // Only succeeds while the audio thread is not holding the object.
        for (auto* expected = current; ! available.compare_exchange_weak (expected, replacement.get()); expected = current)
            std::this_thread::yield();

        delete current;
        current = replacement.release();
        numStages.store (count);
    }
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
