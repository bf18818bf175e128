#pragma once

#include "widgets/LinearMeterBase.h"
#include "widgets/MeterRamp.h"

/*  Peak and RMS bars of one probe, one bar per channel, with the highest peak
    seen above them. The held peak stays until the value label is clicked or
    the owner calls resetPeak (the editor does at a transport start).
*/
class LevelMeter : public LinearMeterBase
{
public:
    /** A peak bar with the RMS bar drawn over it, both rising at once and gliding down. */
    class Channel : public LinearMeterBase::Channel
    {
    public:
        Channel (juce::NormalisableRange<float> range, int rampTicks);

        void paint (juce::Graphics&) override;
        void setLevels (float peakDb, float rmsDb) override;

        float getPeakDb() const noexcept { return peak.getCurrentValue(); }
        float getRmsDb() const noexcept { return rms.getCurrentValue(); }

    private:
        MeterRamp::Smoother peak, rms;
    };

    //==============================================================================
    /** Bars for row meterIndex of the controller's table, over range (dB), with ramps
        of refreshRateHz / 2 ticks. */
    LevelMeter (int meterIndex, int numChannels, juce::NormalisableRange<float> range, float refreshRateHz);
    ~LevelMeter() override;

    /** The number of level bars. */
    virtual int getNumLevelChannels() const;

    /** Clears the held peak (value label "-Inf"). */
    virtual void resetPeak();

    void levelsUpdated (const MeterController::LevelTable& levels) override;

    float getHeldPeakDb() const noexcept { return heldPeakDb; }

protected:
    /** One tick of the level bars and the held peak from row meterIndex, when the row exists. */
    void updateLevelBars (const MeterController::LevelTable& levels, int numBars);

    void updatePeakLabel();

    int meterIndex;
    float floorDb;
    float heldPeakDb;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
