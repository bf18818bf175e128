#pragma once

#include "core/MeterProbe.h"
#include "core/SampleDelayLine.h"

#include <juce_dsp/juce_dsp.h>

/*  Gives the plug-in its "diff" listening mode and its input metering. It keeps
    the dry input delayed by the plug-in latency, so that it lines up with the
    processed signal, turns it into what the processing removed (delayed dry
    minus processed) and crossfades between the processed signal and that
    difference as the output mode changes.

    Per block, in this order: push (dry), pushProcessed (processed), mix (output).
    A block that skips pushProcessed passes mix unchanged.
*/
class DifferenceMixer
{
public:
    DifferenceMixer();
    virtual ~DifferenceMixer();

    //==============================================================================
    /** Latency in samples that the dry path is delayed by; 0 copies it. Allocates: before prepare. */
    void setMaximumLatency (int samples);

    /** Delay of the dry path in samples, at most the maximum latency. */
    void setLatency (int samples);

    /** Probe fed with the delayed dry input; not owned, may be null. */
    void setInputProbe (MeterProbe* probe) noexcept { inputProbe = probe; }

    /** Probe fed with the processed signal; not owned, may be null. */
    void setReductionProbe (DifferenceMeterProbe* probe) noexcept { reductionProbe = probe; }

    /** true plays the difference, false the processed signal; both gains ramp over 0.05 s. */
    void setDifferenceMode (bool listenToDifference) noexcept;

    //==============================================================================
    /** Sizes the delay line and the difference buffer (allocates), snaps the gains. */
    virtual void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Clears the delay history and snaps the gains to their targets. */
    virtual void reset();

    //==============================================================================
    /** Audio thread: delays the dry block and feeds it to the input probe. */
    void push (const juce::dsp::AudioBlock<float>& dry) noexcept;

    /** Audio thread: feeds the reduction probe and forms delayed dry - processed. */
    void pushProcessed (const juce::dsp::AudioBlock<float>& processed) noexcept;

    /** Audio thread: block = block x processed gain + difference x difference gain. */
    void mix (const juce::dsp::AudioBlock<float>& block) noexcept;

protected:
    /** Called with the delayed dry block, before the input probe sees it. */
    virtual void onDryPushed (const juce::dsp::AudioBlock<float>& delayedDry) noexcept;

    /** Called with the processed block, before the difference is formed. */
    virtual void onProcessedPushed (const juce::dsp::AudioBlock<float>& processed) noexcept;

private:
    /** The first n samples of the buffer, all its channels. */
    juce::dsp::AudioBlock<float> differenceView (size_t numSamples) noexcept;

    bool hasDifference = false;
    SampleDelayLine delayLine { 0 };
    int latency = 0;
    juce::AudioBuffer<float> buffer;
    juce::SmoothedValue<float> processedGain { 1.0f };
    juce::SmoothedValue<float> differenceGain { 0.0f };
    MeterProbe* inputProbe = nullptr;
    DifferenceMeterProbe* reductionProbe = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DifferenceMixer)
};
