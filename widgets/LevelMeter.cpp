/*
 * Shows one probe's peak and RMS as bars and keeps the highest peak as text. The constructor
 * creates the bars, and each levelsUpdated call goes through updateLevelBars, which replaces
 * non-finite readings, ticks the bars and raises the held peak. The bars glide down through their
 * smoothers, while the held peak comes from the raw readings and falls only in resetPeak.
 * Subclasses with extra bars override getNumLevelChannels, so that only the level bars are fed.
 */
#include "widgets/LevelMeter.h"

#include "widgets/CalventLookAndFeelV1.h"

#include <cmath>

namespace
{
// Height of a bar from the bottom up to the level, empty below the range and full above it.
float barTopFor (const juce::NormalisableRange<float>& range, float levelDb, float height)
{
    // On a linear range of -60 to 0 dB and a height of 120, -15 dB gives a proportion of 0.75 and
    // a top at y = 30.
    return height - height * range.convertTo0to1 (juce::jmin (range.end, levelDb));
}
} // namespace

//==============================================================================
LevelMeter::Channel::Channel (juce::NormalisableRange<float> rangeToUse, int rampTicks)
    : LinearMeterBase::Channel (rangeToUse),
      peak (MeterRamp::makeSmoother (rangeToUse.start, rampTicks)),
      rms (MeterRamp::makeSmoother (rangeToUse.start, rampTicks))
{
}

void LevelMeter::Channel::setLevels (float peakDb, float rmsDb)
{
    // Both ramps are ticked before the results are combined; calling them inside the || would
    // stall the RMS ramp whenever the peak had changed.
    const auto peakChanged = MeterRamp::tickAboveFloor (peak, peakDb, range.start);
    const auto rmsChanged = MeterRamp::tickAboveFloor (rms, rmsDb, range.start);

    if (peakChanged || rmsChanged)
        repaint();
}

void LevelMeter::Channel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (findColour (juce::Slider::backgroundColourId));
    g.fillRect (0.0f, 0.0f, w, h);

    const auto yPeak = barTopFor (range, peak.getCurrentValue(), h);
    g.setColour (findColour (CalventLookAndFeelV1::paletteColourId (3)));
    g.fillRect (0.0f, yPeak, w, juce::jmax (h - yPeak, 0.0f));

    const auto yRms = barTopFor (range, rms.getCurrentValue(), h);
    g.setColour (findColour (CalventLookAndFeelV1::paletteColourId (2)));
    g.fillRect (0.0f, yRms, w, juce::jmax (h - yRms, 0.0f));
}

//==============================================================================
LevelMeter::LevelMeter (int meterIndexToUse, int numChannelsToUse, juce::NormalisableRange<float> range,
                        float refreshRateHz)
    : LinearMeterBase (numChannelsToUse),
      meterIndex (meterIndexToUse),
      floorDb (range.start),
      heldPeakDb (range.start)
{
    // The held peak starts at the floor, so the label first reads "-Inf".
    updatePeakLabel();

    // Through the virtual call, so that the output meter clears its reduction too.
    valueLabelInvoker.onMouseDown = [this] (const juce::MouseEvent&) { resetPeak(); };

    // At 30 Hz this gives 15 ticks, a glide of half a second.
    const auto rampTicks = MeterRamp::rampLengthTicks (refreshRateHz);

    for (int i = 0; i < numChannelsToUse; ++i)
        addAndMakeVisible (channels.add (new Channel (range, rampTicks)));
}

LevelMeter::~LevelMeter() = default;

int LevelMeter::getNumLevelChannels() const
{
    return channels.size();
}

void LevelMeter::resetPeak()
{
    heldPeakDb = floorDb;
    updatePeakLabel();
}

void LevelMeter::levelsUpdated (const MeterController::LevelTable& levels)
{
    updateLevelBars (levels, getNumLevelChannels());
}

void LevelMeter::updateLevelBars (const MeterController::LevelTable& levels, int numBars)
{
    // Before the owner has registered our probe the table may be shorter.
    if (meterIndex < 0 || (size_t) meterIndex >= levels.size())
        return;

    const auto& row = levels[(size_t) meterIndex];
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // number. Bars beyond the row's length get no tick. numBars must not exceed the number of
    // bars, as the access below is unchecked.
    const auto count = juce::jmin ((size_t) juce::jmax (0, numBars), row.size());
    const auto previousPeak = heldPeakDb;

    for (size_t i = 0; i < count; ++i)
    {
        // A non-finite reading would otherwise be held until clicked.
        const auto peakDb = std::isfinite (row[i].peakDb) ? row[i].peakDb : floorDb;
        const auto rmsDb = std::isfinite (row[i].rmsDb) ? row[i].rmsDb : floorDb;

        channels.getUnchecked ((int) i)->setLevels (peakDb, rmsDb);
        heldPeakDb = juce::jmax (heldPeakDb, peakDb);
    }

    // The label is touched only when the peak has risen, not on every tick.
    if (heldPeakDb != previousPeak)
        updatePeakLabel();
}

void LevelMeter::updatePeakLabel()
{
    const auto shown = juce::jmax (floorDb, heldPeakDb);

    // Exactly 0 dB still gets the normal colour; only a peak above it switches to the other one.
    valueLabel.setColour (juce::Label::textColourId,
                          findColour (CalventLookAndFeelV1::paletteColourId (shown > 0.0f ? 1 : 19)));
    valueLabel.setText (shown > floorDb ? juce::String (shown, 1) + " dB" : juce::String ("-Inf"),
                        juce::dontSendNotification);
}
