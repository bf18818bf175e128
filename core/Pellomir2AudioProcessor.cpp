#include "core/Pellomir2AudioProcessor.h"

#include "editor/Pellomir2AudioProcessorEditor.h"

Pellomir2AudioProcessor::Pellomir2AudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "Pellomir2", createParameterLayout()),
      stateManager (apvts, getExcludedParameterIDs()),
      updateManager (stateManager)
{
    for (auto* mixer : { &bypassMixer, &mixMixer, &filterListenMixer })
        mixer->setWetLatency (totalLatencySamples);

    differenceMixer.setMaximumLatency (totalLatencySamples);
    differenceMixer.setLatency (totalLatencySamples);
    bypassDelay.setDelay ((float) totalLatencySamples);
    makeupGain.setGainLinear (1.0f);
    makeupGain.setRampDurationSeconds (0.05);
    differenceMixer.setInputProbe (&inputProbe);
    differenceMixer.setReductionProbe (&reductionProbe);

    for (size_t i = 0; i < parameterIDs.size(); ++i)
    {
        rawValues[i] = apvts.getRawParameterValue (parameterIDs[i]);

        const auto& parameter = *apvts.getParameter (parameterIDs[i]);
        const auto& range = parameter.getNormalisableRange();
        valueLimits[i] = { range.start, range.end, parameter.convertFrom0to1 (parameter.getDefaultValue()) };
    }

    // The latency is the same at every setting: hosts and validators that ask
    // before the first prepare get the right answer too.
    setLatencySamples (totalLatencySamples);
}

Pellomir2AudioProcessor::~Pellomir2AudioProcessor() = default;

//==============================================================================
bool Pellomir2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    // Only mono to mono and stereo to stereo are accepted, so numChannels is 1 or 2 and input and
    // output counts agree.
    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
           && layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorEditor* Pellomir2AudioProcessor::createEditor()
{
    return new Pellomir2AudioProcessorEditor (*this);
}

//==============================================================================
void Pellomir2AudioProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    numChannels = getTotalNumOutputChannels();
    sampleRate = newSampleRate;
    const juce::dsp::ProcessSpec processSpec { newSampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) numChannels };

    for (auto* probe : { &inputProbe, static_cast<MeterProbe*> (&reductionProbe), &outputProbe, &filterProbe })
        probe->prepare (processSpec);

    for (auto* mixer : { &bypassMixer, &mixMixer, &filterListenMixer })
        mixer->prepare (processSpec);
    differenceMixer.prepare (processSpec);

    gainComputer.prepare (processSpec);
    makeupGain.prepare (processSpec);

    for (auto& stage : detectorStages)
        stage.prepareStage (processSpec);

    latencyPad.prepare (processSpec);
    bypassDelay.prepare (processSpec);

    // Listens offline too: hosts may prepare while still rendering offline and
    // then play in real time without preparing again. Offline, each block also
    // asks for the current "Quality" itself.
    oversampler.attachToParameter (&apvts, parameterIDs[qualityIndex]);
    oversampler.prepare ({ newSampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) (2 * numChannels) },
                         (size_t) rawValue (qualityIndex));
    maxOversampledBlockSize = 8 * maximumBlockSize;

    {
        auto* oversampling = oversampler.acquireOversampling();
        currentOversamplingFactor = oversampling->getOversamplingFactor();
        prepareOversampledProcessing ((int) oversampling->getLatencyInSamples());
        oversampler.releaseOversampling();
    }

    // A change that came between reading "Quality" above and the oversampler's
    // own record of it would otherwise wait for the next change; the next
    // block picks this up.
    oversampler.setStageCount ((size_t) rawValue (qualityIndex));

    workBuffer.setSize (2 * numChannels, maximumBlockSize);
    wasPlaying = false;

    gainComputer.attackMs.setTargetValue (2.0f);
    gainComputer.releaseMs.setTargetValue (10.0f);

    updateParameters();

    // LV2 hosts learn a parameter's value only from a message the plug-in sends
    // when it changes; without one they show every parameter at zero.
    if (wrapperType == wrapperType_LV2)
        for (auto* parameter : getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

// Tunes the gain computer to the oversampled rate and lets the pad fill the gap up to the fixed
// latency: an oversampler latency of 30 leaves a pad of 40. The pad cannot go below 0, so the
// oversampler's latency must stay within 70 samples for the paths to line up.
void Pellomir2AudioProcessor::prepareOversampledProcessing (int oversamplerLatency)
{
    gainComputer.prepare ({ (double) currentOversamplingFactor * sampleRate, (juce::uint32) maxOversampledBlockSize,
                            (juce::uint32) getTotalNumInputChannels() });
    latencyPad.setDelay ((float) (totalLatencySamples - oversamplerLatency));
}

// The parameters themselves refuse broken values; this keeps the audio path
// safe from anything else that writes the tree's raw values.
float Pellomir2AudioProcessor::rawValue (ParameterIndex index) const noexcept
{
    const auto& limits = valueLimits[(size_t) index];
    const auto value = rawValues[(size_t) index]->load();
    return std::isfinite (value) ? juce::jlimit (limits.lowest, limits.highest, value) : limits.fallback;
}

void Pellomir2AudioProcessor::updateParameters()
{
    if (isNonRealtime())
        oversampler.setStageCount ((size_t) rawValue (qualityIndex));

    bypassMixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, rawValue (onIndex)));
    mixMixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, rawValue (mixIndex) * 0.01f));

    const auto& corners = rangeCorners[(size_t) juce::jlimit (0, 3, (int) rawValue (frequencyRangeIndex))];
    for (auto& stage : detectorStages)
        stage.setCorners (corners.first, corners.second);

    gainComputer.threshold.setTargetValue (rawValue (processingIndex));
    gainComputer.ratio.setTargetValue (rawValue (intensityIndex));
    gainComputer.knee.setTargetValue (std::abs (rawValue (sharpnessIndex)));

    const auto mode = (int) rawValue (outputModeIndex);
    differenceMixer.setDifferenceMode (mode == 1);
    filterListenMixer.setWetMixProportion (mode == 2 ? 0.0f : 1.0f);

    makeupGain.setGainDecibels (rawValue (makeupGainIndex));
}

void Pellomir2AudioProcessor::followTransport()
{
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            const auto playing = position->getIsPlaying();
            if (playing && ! wasPlaying)
            {
                transportStarted.exchange (true);
                gainComputer.snapSmoothers();
            }
            wasPlaying = playing;
        }
    }
}

//==============================================================================
namespace
{
// Beyond +200 dBFS a sample is as broken as a NaN: near the float limit the
// filters overflow to infinity, and from there to NaN.
constexpr float largestSample = 1.0e10f;

/** NaN fails the comparison too. */
void replaceBrokenSamplesWithZero (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::abs (samples[i]) <= largestSample ? samples[i] : 0.0f;
}
} // namespace

void Pellomir2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Hosts pass on NaN and infinite samples from other plug-ins; one of them
    // would stay in every filter and mixer state until the next prepare.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        replaceBrokenSamplesWithZero (buffer.getWritePointer (channel), buffer.getNumSamples());

    updateParameters();
    followTransport();

    // Empty blocks (validators send them) have nothing to process. Blocks longer
    // than prepared (some hosts overshoot) go through in pieces that fit the
    // work buffers and the mixers' dry delays.
    const auto numSamples = buffer.getNumSamples();
    const auto preparedSize = workBuffer.getNumSamples();
    if (numSamples == 0 || preparedSize == 0)
        return;

    auto whole = juce::dsp::AudioBlock<float> (buffer);
    for (int start = 0; start < numSamples; start += preparedSize)
        processPiece (whole.getSubBlock ((size_t) start, (size_t) juce::jmin (preparedSize, numSamples - start)));
}

void Pellomir2AudioProcessor::processPiece (juce::dsp::AudioBlock<float> whole)
{
    const auto n = whole.getNumSamples();
    const auto channels = juce::jmin (whole.getNumChannels(), (size_t) numChannels);

    auto work = juce::dsp::AudioBlock<float> (workBuffer).getSubBlock (0, n);
    auto main = work.getSubsetChannelBlock (0, channels);
    auto detector = work.getSubsetChannelBlock ((size_t) numChannels, channels);
    auto io = whole.getSubsetChannelBlock (0, channels);

    bypassMixer.pushDrySamples (io);
    mixMixer.pushDrySamples (io);
    differenceMixer.push (io);

    main.copyFrom (io);
    detector.copyFrom (io);

    DetectorBandStage::processCascade (detectorStages, detector);

    filterListenMixer.pushDrySamples (detector);
    filterProbe.push (detector);

    auto* oversampling = oversampler.acquireOversampling();
    if (oversampling->getOversamplingFactor() != currentOversamplingFactor)
    {
        currentOversamplingFactor = oversampling->getOversamplingFactor();
        prepareOversampledProcessing ((int) oversampling->getLatencyInSamples());
    }

    const auto up = oversampling->processSamplesUp (work);
    gainComputer.process (up.getSubsetChannelBlock (0, channels), up.getSubsetChannelBlock ((size_t) numChannels, channels));
    gainComputer.ballistics.snapToZero();

    // Only the main signal comes back down; the detector's was needed only for the gains.
    oversampling->processSamplesDown (main);
    oversampler.releaseOversampling();

    io.copyFrom (main);

    latencyPad.process (juce::dsp::ProcessContextReplacing<float> (whole));

    mixMixer.mixWetSamples (io);
    differenceMixer.pushProcessed (io);
    makeupGain.process (juce::dsp::ProcessContextReplacing<float> (io));
    differenceMixer.mix (io);
    filterListenMixer.mixWetSamples (io);
    outputProbe.push (io);
    bypassMixer.mixWetSamples (io);
}

// Host bypass still has to honour the reported latency, so the input passes through its own
// 70-sample delay. The "On" parameter works differently: it goes through processBlock and the
// bypass mixer.
void Pellomir2AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    auto block = juce::dsp::AudioBlock<float> (buffer);
    bypassDelay.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// Clears meters, delays and filter state so that no old audio sounds when playback resumes. The
// oversampler and work buffer stay allocated until the next prepareToPlay.
void Pellomir2AudioProcessor::releaseResources()
{
    for (auto* probe : { &inputProbe, static_cast<MeterProbe*> (&reductionProbe), &outputProbe, &filterProbe })
        probe->resetAll();

    for (auto* mixer : { &bypassMixer, &mixMixer, &filterListenMixer })
        mixer->reset();
    differenceMixer.reset();

    gainComputer.ballistics.reset();
    gainComputer.snapSmoothers();
    latencyPad.reset();
    makeupGain.reset();
    bypassDelay.reset();

    for (auto& stage : detectorStages)
        stage.resetStage();
}

//==============================================================================
void Pellomir2AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (*stateManager.getState (false), destData);
}

void Pellomir2AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Data that yields no XML leaves the current state untouched.
    if (const auto xml = StateManager::readStateChunk (data, sizeInBytes))
        stateManager.setState (xml.get());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Pellomir2AudioProcessor();
}
