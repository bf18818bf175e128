#pragma once

#include "widgets/LevelMeter.h"

/*  A level meter with one more bar that hangs down from 0 dB and shows the gain
    reduction (the deepest channel of the reduction probe), and a label with the
    deepest recent reduction, held for about two seconds and then faded out.
*/
class LevelAndDifferenceMeter : public LevelMeter
{
public:
    /** The reduction bar: deeper shows at once, shallower glides back to 0 dB; the deepest
        value is held, marked and then cleared. */
    class DifferenceChannel : public LinearMeterBase::Channel
    {
    public:
        DifferenceChannel (juce::NormalisableRange<float> range, int rampTicks, int holdLengthTicks);

        void paint (juce::Graphics&) override;

        /** One tick with the reduction in dB (0 or below); the RMS is not used. */
        void setLevels (float differenceDb, float unused) override;

        /** Opacity of the held value: full while at least a third of the hold remains, then fading to 0. */
        float getHoldAlpha() const noexcept;

        float getLevelDb() const noexcept { return level.getCurrentValue(); }
        float getHeldMinimum() const noexcept { return heldMinimum; }
        int getHoldCountdown() const noexcept { return holdCountdown; }
        int getHoldLength() const noexcept { return holdLength; }

        /** Forgets the held reduction; the countdown runs on. */
        void clearHeldMinimum() noexcept { heldMinimum = 0.0f; }

    private:
        MeterRamp::Smoother level;
        float heldMinimum = 0.0f;
        int holdLength;
        int holdCountdown = 0;
    };

    //==============================================================================
    /** Level bars for row levelMeterIndex and the reduction bar for row differenceMeterIndex. */
    LevelAndDifferenceMeter (int levelMeterIndex, int differenceMeterIndex, int numChannels,
                             juce::NormalisableRange<float> range, float refreshRateHz);
    ~LevelAndDifferenceMeter() override;

    void resized() override;

    /** The level bars, without the reduction bar. */
    int getNumLevelChannels() const override;

    /** Clears the held peak and the held reduction; the reduction label follows at the next tick. */
    void resetPeak() override;

    void levelsUpdated (const MeterController::LevelTable& levels) override;

    const juce::Label& getDifferenceLabel() const noexcept { return differenceLabel; }
    const DifferenceChannel& getDifferenceChannel() const noexcept { return *differenceChannel; }

private:
    void updateDifferenceLabel();

    int differenceMeterIndex;
    DifferenceChannel* differenceChannel = nullptr;
    juce::Label differenceLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelAndDifferenceMeter)
};
