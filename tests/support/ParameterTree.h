/*
 * Stands in for the plug-in's processor, because an AudioProcessorValueTreeState has to belong to
 * one, and builds that tree from createParameterLayout(). The overrides are empty or return fixed
 * values, so what a test reads or changes goes through the tree and its undo manager, which live
 * as long as the host.
 */
#pragma once

#include "core/Parameters.h"

/*  A parameter tree with the plug-in's layout and an undo manager, hosted by
    the smallest processor the framework accepts. For tests of parts that need
    the parameters but not the audio path.
*/
class ParameterTreeHost : public juce::AudioProcessor
{
public:
    ParameterTreeHost()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    /* The id must be in the layout: getParameter() returns null for an unknown one, and the result
       is dereferenced. */
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *apvts.getParameter (id); }
    /* In the parameter's own range, whereas getValue() on the parameter is normalised to 0..1. */
    float value (const juce::String& id) { return apvts.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "ParameterTreeHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /* Declared before the tree, which keeps its address, so it is built first and destroyed last. */
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts { *this, &undoManager, "Pellomir2", createParameterLayout() };
};
