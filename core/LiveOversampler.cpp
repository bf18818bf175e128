/*
 * Swaps the oversampler between blocks through one atomic pointer, available, which is null while
 * the audio thread holds the object. Ownership stays with current, so the thread that changes the
 * stage count deletes the old object after the exchange. Each acquireOversampling needs its
 * releaseOversampling, or setStageCount and the destructor keep spinning.
 */
#include "core/LiveOversampler.h"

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
      current (createOversampling (numChannels, stages, maxBlockSize).release()),
      available (current)
{
}

LiveOversampler::~LiveOversampler()
{
    // Comes first, so that later parameter changes start no swap while current is being deleted.
    if (apvts != nullptr && parameterID.isNotEmpty())
        apvts->removeParameterListener (parameterID, this);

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
    const juce::ScopedLock sl (lock);

    if (count == numStages)
        return;

    // Built before the exchange, so the audio thread can go on with the old object meanwhile.
    auto replacement = createOversampling (numChannels, count, maxBlockSize);

    // Only succeeds while the audio thread is not holding the object.
    for (auto* expected = current; ! available.compare_exchange_weak (expected, replacement.get()); expected = current)
        std::this_thread::yield();

    // From here on acquireOversampling can no longer return the old object.
    delete current;
    current = replacement.release();
    numStages = count;
}

// The value is the stage count itself, cut to an integer: 3 means factor 8.
void LiveOversampler::parameterChanged (const juce::String&, float newValue)
{
    setStageCount ((size_t) newValue);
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
