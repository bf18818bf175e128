#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/*  The audio-side half of the metering chain. The audio thread pushes blocks;
    each channel keeps the peak since the last reading and the RMS over a sliding
    window, published as atomic floats that the message thread takes (reads and
    resets in one step). Nothing here locks, and after prepare nothing allocates.
*/

//==============================================================================
/** One measured channel: peak since the last take and windowed RMS, linear gain. */
class MeterProbeChannel
{
public:
    /** The window gets its length in prepare. */
    MeterProbeChannel (float windowSeconds, float initialValue);
    virtual ~MeterProbeChannel();

    //==============================================================================
    /** Sizes the RMS window for the sample rate (allocates) and resets. Not on the audio thread. */
    virtual void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Fills the window with the initial value and resets peak and RMS. Not while pushing. */
    virtual void reset();

    //==============================================================================
    /** Audio thread: measures one channel's block (a one-channel view). Needs a prepared window. */
    virtual void push (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Message thread: returns the peak since the last take and resets it. */
    virtual float takePeak() noexcept;

    /** Message thread: returns the latest RMS and resets it. */
    virtual float takeRms() noexcept;

    /** Audio thread, right after push: publishes the RMS of the window. */
    virtual void updateRms() noexcept;

protected:
    /** Writes the block's squares into the window and finds its peak. */
    void measureBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** RMS of the window as of the last measured sample. */
    float windowRms() const noexcept;

    //==============================================================================
    float initialValue;
    std::atomic<float> rms { 0.0f };
    std::atomic<float> peak { 0.0f };
    float blockPeak = 0.0f;
    float windowSeconds;
    juce::AudioBuffer<float> squares;
    int writeIndex = 0;

    // The window's sum is recounted after every block, but in two levels: the
    // ring is cut into chunks of squares and the chunks into groups, each with
    // its sum kept; a block recounts only the chunks it wrote and their groups,
    // then adds the group sums. All terms are positive and each sum is fresh,
    // so a loud passage leaving the window leaves no rounding behind for a
    // quiet one (as subtracting from a running sum would), and a NaN counts
    // exactly as long as it is in the window. At high sample rates summing the
    // whole window after every block would cost more than the block's budget.
    static constexpr int chunkLength = 32;
    static constexpr int chunksPerGroup = 32;
    void recountChunks (int firstSlot, int endSlot) noexcept;
    void recountAll() noexcept;

    std::vector<double> chunkSums, groupSums;
    double windowSum = 0.0;
    double restSum = 0.0; // every group but restGroup, -1 when stale
    int restGroup = -1;
    int windowLength = 0;

private:
    friend class DifferenceMeterProbeChannel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterProbeChannel)
};

//==============================================================================
/** A channel whose readings are ratios to a reference channel's levels
    (processed over input: the gain reduction). 1.0 means no change. */
class DifferenceMeterProbeChannel : public MeterProbeChannel
{
public:
    /** The reference is not owned and must outlive this channel. */
    DifferenceMeterProbeChannel (MeterProbeChannel* reference, float windowSeconds, float initialValue);
    ~DifferenceMeterProbeChannel() override;

    void reset() override;
    void push (const juce::dsp::AudioBlock<float>& block) noexcept override;
    float takePeak() noexcept override;
    float takeRms() noexcept override;
    void updateRms() noexcept override;

private:
    MeterProbeChannel* reference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DifferenceMeterProbeChannel)
};

//==============================================================================
/** A set of channels measured together. Disabled at construction: it measures
    only while the meter controller has enabled it (an editor is open). */
class MeterProbe
{
public:
    /** refreshRateHz is kept with the probe; no measurement depends on it. */
    MeterProbe (float refreshRateHz, float windowSeconds, float initialValue, int numChannels);
    virtual ~MeterProbe();

    /** Prepares the first processSpec.numChannels channels. Not on the audio thread. */
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Audio thread: measures the channels present in both the probe and the block. */
    void push (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Resets every channel. Not while pushing. */
    void resetAll();

    float getRefreshRateHz() const noexcept { return refreshRateHz; }

    //==============================================================================
    /** The channels; their count is fixed after construction. */
    juce::OwnedArray<MeterProbeChannel> channels;

    /** true: push does nothing. The meter controller exchanges it. */
    std::atomic<bool> disabled { true };

private:
    float refreshRateHz;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterProbe)
};

//==============================================================================
/** Level ratios of one signal to a reference probe's (at most two channels).
    Push the reference first in the same callback, so both hold the same block. */
class DifferenceMeterProbe : public MeterProbe
{
public:
    /** The reference must outlive this probe. */
    DifferenceMeterProbe (MeterProbe& reference, float refreshRateHz, float windowSeconds, float initialValue);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DifferenceMeterProbe)
};
