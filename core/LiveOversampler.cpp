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
{
    prepare (processSpec, stages);
}

LiveOversampler::~LiveOversampler()
{
    attachToParameter (nullptr, {});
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
    stages = juce::jmin (stages, maxStages);
    requestedStages.store (stages);
    stagesInService = stages;

    if (objects[0] != nullptr && processSpec.numChannels == numChannels && processSpec.maximumBlockSize == maxBlockSize)
    {
        objects[stages]->reset();
        return;
    }

    numChannels = processSpec.numChannels;
    maxBlockSize = processSpec.maximumBlockSize;

    for (size_t count = 0; count <= maxStages; ++count)
        objects[count] = createOversampling (numChannels, count, maxBlockSize);
}

void LiveOversampler::parameterChanged (const juce::String&, float newValue)
{
    setStageCount ((size_t) newValue);
}

LiveOversampler::Oversampling* LiveOversampler::acquireOversampling() noexcept
{
    if (objects[0] == nullptr)
        return nullptr;

    const auto requested = requestedStages.load();
    if (requested != stagesInService)
    {
        // Each switch starts from a cleared history, as a new object would.
        stagesInService = requested;
        objects[requested]->reset();
    }

    return objects[stagesInService].get();
}
