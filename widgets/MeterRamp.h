#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*  The meters' ballistics, counted in meter controller ticks: rises show at
    once, falls glide over half a second's worth of ticks, so short peaks stay
    visible without the bars flickering.
*/
namespace MeterRamp
{
using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

/** floor (0.5 × refresh rate) ticks; 0 (no glide) for a rate of 0, below or not a number. */
int rampLengthTicks (float refreshRateHz) noexcept;

/** ceil (2 × refresh rate) ticks, at least 1: the reduction label's fade divides by it. */
int holdLengthTicks (float refreshRateHz) noexcept;

/** A smoother at the value, gliding over the given number of ticks. */
Smoother makeSmoother (float value, int rampTicks) noexcept;

/** One tick of a level above the floor: a higher value shows at once, a lower one
    (or the floor, for values at or below it and non-finite ones) is glided to.
    Returns true when the meter must repaint: the value was above the floor or the smoother moved. */
bool tickAboveFloor (Smoother& smoother, float value, float floor) noexcept;

/** The same for a reduction below 0 dB: deeper shows at once, shallower glides back to 0. */
bool tickBelowZero (Smoother& smoother, float value) noexcept;
} // namespace MeterRamp
