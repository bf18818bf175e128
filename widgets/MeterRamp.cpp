#include "widgets/MeterRamp.h"

#include <cmath>

namespace
{
// A length far beyond any refresh rate a meter is built with; keeps the int conversion defined.
constexpr double longestTicks = 1.0e6;

bool advance (MeterRamp::Smoother& smoother) noexcept
{
    if (! smoother.isSmoothing())
        return false;

    smoother.getNextValue();
    return true;
}
} // namespace

namespace MeterRamp
{
int rampLengthTicks (float refreshRateHz) noexcept
{
    const auto ticks = std::floor ((double) refreshRateHz * 0.5);
    return ticks > 0.0 ? (int) juce::jmin (ticks, longestTicks) : 0;
}

int holdLengthTicks (float refreshRateHz) noexcept
{
    const auto ticks = std::ceil (2.0f * refreshRateHz);
    return ticks > 1.0f ? (int) juce::jmin ((double) ticks, longestTicks) : 1;
}

Smoother makeSmoother (float value, int rampTicks) noexcept
{
    Smoother smoother (value);
    smoother.reset (rampTicks);
    return smoother;
}

bool tickAboveFloor (Smoother& smoother, float value, float floor) noexcept
{
    const auto active = value > floor && std::isfinite (value);

    if (active && value > smoother.getCurrentValue())
        smoother.setCurrentAndTargetValue (value);
    else
        smoother.setTargetValue (active ? value : floor);

    return advance (smoother) || active;
}

bool tickBelowZero (Smoother& smoother, float value) noexcept
{
    const auto active = value < 0.0f && std::isfinite (value);

    if (active && value < smoother.getCurrentValue())
        smoother.setCurrentAndTargetValue (value);
    else
        smoother.setTargetValue (active ? value : 0.0f);

    return advance (smoother) || active;
}
} // namespace MeterRamp
