#include "widgets/MeterRamp.h"

#include <cmath>
#include <functional>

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

// A value further from rest than the bar shows at once; anything else (rest for
// non-finite values) is glided to.
template <typename FurtherFromRest>
bool tickAwayFrom (MeterRamp::Smoother& smoother, float value, float rest, FurtherFromRest further) noexcept
{
    const auto active = further (value, rest) && std::isfinite (value);

    if (active && further (value, smoother.getCurrentValue()))
        smoother.setCurrentAndTargetValue (value);
    else
        smoother.setTargetValue (active ? value : rest);

    return advance (smoother) || active;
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
    return tickAwayFrom (smoother, value, floor, std::greater<float>());
}

bool tickBelowZero (Smoother& smoother, float value) noexcept
{
    return tickAwayFrom (smoother, value, 0.0f, std::less<float>());
}
} // namespace MeterRamp
