#include "core/GainComputer.h"

void GainComputer::prepare (const juce::dsp::ProcessSpec& spec)
{
    ballistics.prepare (spec);

    for (auto* smoother : { &threshold, &knee, &attackMs, &releaseMs })
        smoother->reset (spec.sampleRate, 0.05);
    ratio.reset (spec.sampleRate, 0.05);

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
    const auto levelDb = magnitude > 0.0f ? juce::jmax (20.0f * std::log10 (magnitude), floorDb) : floorDb;

    const auto envelope = ballistics.processSample (channel, staticReduction (levelDb));
    return juce::Decibels::decibelsToGain (-envelope, floorDb);
}
