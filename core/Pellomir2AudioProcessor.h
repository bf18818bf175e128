#pragma once

#include "core/DelayedDryWetMixer.h"
#include "core/DetectorBandStage.h"
#include "core/DifferenceMixer.h"
#include "core/GainComputer.h"
#include "core/LiveOversampler.h"
#include "core/MeterProbe.h"
#include "core/Parameters.h"
#include "core/SampleDelayLine.h"
#include "core/StateManager.h"
#include "core/UpdateManager.h"

#include <array>
#include <atomic>

/** Reported latency and the delay of every path that reaches the output besides the processed one. */
inline constexpr int totalLatencySamples = 70;

/*  The plug-in: one per instance. A band-passed copy of the input drives a
    soft-knee gain computer at an oversampled rate; the gain is applied to the
    whole signal, which is then padded to a constant latency, mixed with the
    equally delayed dry input, and routed by the output mode.
*/
class Pellomir2AudioProcessor : public juce::AudioProcessor
{
public:
    Pellomir2AudioProcessor();
    ~Pellomir2AudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Pellomir 2"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** Hosts and validators expect the single program to have a name. */
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** false: the gain computer takes its logarithm and power from the C library
        (the exact form; the vector one is within -120 dB of it). Between blocks. */
    void setVectorMath (bool shouldUseVectorMath) noexcept { gainComputer.vectorMath = shouldUseVectorMath; }

    //==============================================================================
    std::atomic<bool> transportStarted { false };
    // Owns the parameters, and with them the atomics that rawValues points to.
    juce::AudioProcessorValueTreeState apvts;
    juce::UndoManager undoManager;
    StateManager stateManager;
    UpdateManager updateManager;

private:
    void updateParameters();
    /** The audio path for at most the prepared number of samples. */
    void processPiece (juce::dsp::AudioBlock<float> whole);
    /** Reads the play head, which the framework allows only while a block is processed. */
    void followTransport();
    void prepareOversampledProcessing (int oversamplerLatency);
    /** The parameter's current value, limited to its range; its default when not finite. */
    float rawValue (ParameterIndex index) const noexcept;

    bool wasPlaying = false;
    int numChannels = 2;
    double sampleRate = 0.0;
    int maxOversampledBlockSize = 0;
    size_t currentOversamplingFactor = 1;
    LiveOversampler oversampler;

    DelayedDryWetMixer bypassMixer { totalLatencySamples };

public:
    // A window of 0.3 s, which is 14400 samples at 48 kHz, for up to two channels. Like the other
    // probes, it measures nothing until its disabled flag is cleared.
    MeterProbe inputProbe { 30.0f, 0.3f, 0.0f, 2 };

private:
    DelayedDryWetMixer mixMixer { totalLatencySamples };
    std::array<DetectorBandStage, 3> detectorStages;

public:
    MeterProbe filterProbe { 30.0f, 0.3f, 0.0f, 2 };
    // Reads the input probe's channels as its reference, so inputProbe has to be declared earlier
    // and destroyed later.
    DifferenceMeterProbe reductionProbe { inputProbe, 30.0f, 0.3f, 0.0f };

private:
    DelayedDryWetMixer filterListenMixer { totalLatencySamples };
    DifferenceMixer differenceMixer;
    juce::dsp::Gain<float> makeupGain;

public:
    MeterProbe outputProbe { 30.0f, 0.3f, 0.0f, 2 };

private:
    SampleDelayLine latencyPad { totalLatencySamples };
    SampleDelayLine bypassDelay { totalLatencySamples };
    GainComputer gainComputer;
    juce::AudioBuffer<float> workBuffer;
    std::array<std::atomic<float>*, parameterIDs.size()> rawValues {};

    /** What the audio path accepts of each raw value, in parameterIDs order. */
    struct ValueLimits
    {
        float lowest = 0.0f, highest = 0.0f, fallback = 0.0f;
    };
    std::array<ValueLimits, parameterIDs.size()> valueLimits {};

    const std::array<std::pair<float, float>, 4> rangeCorners { { { 700.0f, 6400.0f },
                                                                  { 1200.0f, 6400.0f },
                                                                  { 3000.0f, 13500.0f },
                                                                  { 3000.0f, 20000.0f } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pellomir2AudioProcessor)
};
