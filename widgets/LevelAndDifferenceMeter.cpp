/*
 * Adds a gain reduction bar and its label to the level bars. On a tick, levelsUpdated narrows one
 * table row to its deepest value, feeds it to the reduction bar, refreshes the label from that
 * bar's hold state and then runs the inherited level bars. The marker on the bar and the label
 * read the same held value and countdown, so they fade together. The reduction bar sits last in
 * the shared channels array, and the bar counts here rely on that.
 */
#include "widgets/LevelAndDifferenceMeter.h"

#include "widgets/CalventLookAndFeelV1.h"

#include <cmath>

LevelAndDifferenceMeter::DifferenceChannel::DifferenceChannel (juce::NormalisableRange<float> rangeToUse,
                                                               int rampTicks, int holdLengthTicks)
    : LinearMeterBase::Channel (rangeToUse),
      level (MeterRamp::makeSmoother (0.0f, rampTicks)),
      holdLength (juce::jmax (1, holdLengthTicks))
{
}

void LevelAndDifferenceMeter::DifferenceChannel::setLevels (float differenceDb, float)
{
    // The held value outlives the countdown by one tick: going from 1 to 0 keeps it at zero
    // opacity, and the next tick clears it.
    if (--holdCountdown < 0)
    {
        holdCountdown = 0;
        heldMinimum = 0.0f;
    }

    // A new, deeper reduction restarts the hold.
    if (differenceDb < heldMinimum)
    {
        heldMinimum = differenceDb;
        holdCountdown = holdLength;
    }

    // The ramp call stands first because it must run on every tick. The countdown keeps repaints
    // coming while the marker fades, even when the bar itself is at rest.
    if (MeterRamp::tickBelowZero (level, differenceDb) || holdCountdown > 0)
        repaint();
}

float LevelAndDifferenceMeter::DifferenceChannel::getHoldAlpha() const noexcept
{
    // With a hold of 60 ticks, 30 remaining gives 1.5, limited to 1, and 10 remaining gives about
    // 0.5. holdLength is at least 1, so the division is defined.
    return juce::jlimit (0.0f, 1.0f, (float) holdCountdown * 3.030303f / (float) holdLength);
}

void LevelAndDifferenceMeter::DifferenceChannel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto colour = findColour (CalventLookAndFeelV1::paletteColourId (11));

    const auto value = juce::jlimit (range.start, range.end, level.getCurrentValue());
    // On a linear range of -30 to 10 dB and a height of 200, 0 dB lies at y = 50 and -10 dB at y =
    // 100, so the bar fills 50 to 100.
    const auto y0 = h - h * range.convertTo0to1 (0.0f);
    const auto y1 = h - h * range.convertTo0to1 (value);

    g.setColour (colour);
    g.fillRect (0.0f, juce::jmin (y0, y1), w, std::abs (y1 - y0));

    if (range.start < heldMinimum && heldMinimum < range.end)
    {
        g.setColour (colour.withMultipliedAlpha (getHoldAlpha()));
        g.fillRect (0.0f, h - h * range.convertTo0to1 (heldMinimum), w, juce::jmax (0.35f * w, 1.0f));
    }

    g.setColour (colour);
    g.fillRect (0.0f, y0, w, 1.0f);
}

//==============================================================================
LevelAndDifferenceMeter::LevelAndDifferenceMeter (int levelMeterIndex, int differenceMeterIndexToUse,
                                                  int numChannelsToUse, juce::NormalisableRange<float> range,
                                                  float refreshRateHz)
    : LevelMeter (levelMeterIndex, numChannelsToUse, range, refreshRateHz),
      differenceMeterIndex (differenceMeterIndexToUse)
{
    differenceChannel = new DifferenceChannel (range, MeterRamp::rampLengthTicks (refreshRateHz),
                                               MeterRamp::holdLengthTicks (refreshRateHz));
    // The array owns the bar; differenceChannel is a plain pointer to it. The base constructor has
    // already added the level bars, which makes this one the last.
    addAndMakeVisible (channels.add (differenceChannel));

    updateDifferenceLabel();

    differenceLabel.setColour (juce::Label::textColourId, findColour (CalventLookAndFeelV1::paletteColourId (10)));
    differenceLabel.setBorderSize ({});
    differenceLabel.setJustificationType (juce::Justification::topRight);
    addAndMakeVisible (differenceLabel);

    if (auto* lf = dynamic_cast<CalventLookAndFeelV1*> (&getLookAndFeel()))
        differenceLabel.setFont (juce::Font (lf->getRegularTypeface()));
}

LevelAndDifferenceMeter::~LevelAndDifferenceMeter() = default;

void LevelAndDifferenceMeter::resized()
{
    // The base layout must run first, as it computes the spare area the label is placed in.
    LevelMeter::resized();

    differenceLabel.setBounds (spareArea.getX(), spareArea.getY(), spareArea.getWidth(),
                               juce::jmin (spareArea.getHeight(), (int) (0.75f * getUnit())));
}

int LevelAndDifferenceMeter::getNumLevelChannels() const
{
    return channels.size() - 1;
}

void LevelAndDifferenceMeter::resetPeak()
{
    differenceChannel->clearHeldMinimum();
    LevelMeter::resetPeak();
}

void LevelAndDifferenceMeter::levelsUpdated (const MeterController::LevelTable& levels)
{
    if (differenceMeterIndex >= 0 && (size_t) differenceMeterIndex < levels.size())
    {
        // The deepest reduction of any channel; gains above 0 dB are no reduction.
        auto deepest = 0.0f;
        for (const auto& channel : levels[(size_t) differenceMeterIndex])
            if (std::isfinite (channel.peakDb))
                deepest = juce::jmin (deepest, channel.peakDb);

        differenceChannel->setLevels (deepest, 0.0f);
        updateDifferenceLabel();
    }

    // Passing the count without the reduction bar keeps level readings from being fed to it.
    updateLevelBars (levels, getNumLevelChannels());
}

void LevelAndDifferenceMeter::updateDifferenceLabel()
{
    const auto held = differenceChannel->getHeldMinimum();

    // Smaller reductions show as a steady "0.0 dB" instead of a fading one; -3.27 shows as "-3.3
    // dB".
    if (held <= -0.1f)
    {
        differenceLabel.setText (juce::String (held, 1) + " dB", juce::dontSendNotification);
        differenceLabel.setAlpha (differenceChannel->getHoldAlpha());
    }
    else
    {
        differenceLabel.setText ("0.0 dB", juce::dontSendNotification);
        differenceLabel.setAlpha (1.0f);
    }
}
