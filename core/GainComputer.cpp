#include "core/GainComputer.h"

void GainComputer::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    ballistics.prepare (processSpec);

    for (auto* smoother : { &threshold, &knee, &attackMs, &releaseMs })
        smoother->reset (processSpec.sampleRate, 0.05);
    ratio.reset (processSpec.sampleRate, 0.05);

    snapSmoothers();
}

void GainComputer::snapSmoothers()
{
    for (auto* smoother : { &threshold, &knee, &attackMs, &releaseMs })
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    ratio.setCurrentAndTargetValue (ratio.getTargetValue());
}

void GainComputer::step() noexcept
{
    thresholdDb = threshold.getNextValue();
    slope = 1.0f - 1.0f / ratio.getNextValue();
    kneeDb = knee.getNextValue();
    updateQuietBound();
    ballistics.setAttackTime (attackMs.getNextValue());
    ballistics.setReleaseTime (releaseMs.getNextValue());
}

float GainComputer::staticReduction (float levelDb) const noexcept
{
    if (levelDb <= thresholdDb - kneeDb)
        return 0.0f;
    if (levelDb >= thresholdDb + kneeDb)
        return (levelDb - thresholdDb) * slope;

    // Inside the knee: a parabola that meets both straight parts.
    const auto intoKnee = levelDb - thresholdDb + kneeDb;
    return slope * 0.25f * (intoKnee * intoKnee) / kneeDb;
}

float GainComputer::computeGain (int channel, float detectorSample) noexcept
{
    const auto magnitude = std::abs (detectorSample);

    // Below the knee (with a margin far wider than any rounding) the reduction
    // is 0 whatever the exact level, so the logarithm can be skipped.
    const auto reduction = magnitude < quietBelow ? 0.0f : staticReduction (levelInDecibels (magnitude));

    const auto envelope = ballistics.processSample (channel, reduction);

    // 10^0 is exactly 1: no power needed while nothing is reduced.
    return envelope == 0.0f ? 1.0f : juce::Decibels::decibelsToGain (-envelope, floorDb);
}

float GainComputer::levelInDecibels (float magnitude) const noexcept
{
    return magnitude > 0.0f ? juce::jmax (20.0f * std::log10 (magnitude), floorDb) : floorDb;
}

void GainComputer::updateQuietBound() noexcept
{
    if (thresholdDb == boundThresholdDb && kneeDb == boundKneeDb)
        return;

    boundThresholdDb = thresholdDb;
    boundKneeDb = kneeDb;
    quietBelow = (float) std::pow (10.0, ((double) thresholdDb - (double) kneeDb - 0.01) / 20.0);
}
