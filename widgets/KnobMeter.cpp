/*
 * Paints a ring around a rotary slider that shows the loudest channel of one meter. Level updates
 * feed a smoother and request repaints, and painting turns its current value into an arc. The
 * layout step derives position and stroke thickness from the knob, so it must run before painting
 * and again whenever the knob moves. The knob is not owned and must outlive its use here.
 */
#include "widgets/KnobMeter.h"

#include "widgets/CalventLookAndFeelV1.h"

#include <cmath>

KnobMeter::KnobMeter (juce::Slider& knobToRing, int meterIndexToUse, juce::NormalisableRange<float> rangeToUse,
                      float refreshRateHz)
    : knob (&knobToRing),
      meterIndex (meterIndexToUse),
      range (rangeToUse),
      level (MeterRamp::makeSmoother (rangeToUse.start, MeterRamp::rampLengthTicks (refreshRateHz)))
{
    // The ring lies over the knob's edge; the knob keeps its clicks and drags.
    setInterceptsMouseClicks (false, false);
}

KnobMeter::~KnobMeter() = default;

void KnobMeter::levelsUpdated (const MeterController::LevelTable& levels)
{
    // Before the owner has registered our probe the table may be shorter.
    if (meterIndex < 0 || (size_t) meterIndex >= levels.size())
        return;

    // Starting at the floor covers silence and skipped values: with a floor of -60, peaks of minus
    // infinity and -12 give -12.
    auto loudest = range.start;
    for (const auto& channel : levels[(size_t) meterIndex])
        if (std::isfinite (channel.peakDb))
            loudest = juce::jmax (loudest, channel.peakDb);

    if (MeterRamp::tickAboveFloor (level, loudest, range.start))
        repaint();
}

void KnobMeter::resized()
{
    const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
    thickness = 0.12f * u;
    // With a unit of 20 the ring is 2.4 thick and the margin 5, so a 60 pixel knob gets a 70 pixel
    // square.
    const auto margin = (int) (0.14f * u + thickness);

    const auto sliderArea = knob->getLookAndFeel().getSliderLayout (*knob).sliderBounds;
    const auto m = juce::jmin (sliderArea.getWidth(), sliderArea.getHeight());

    auto knobBounds = knob->getBounds();
    // Bounds are relative to a parent, so they need converting when knob and ring have different
    // ones.
    if (auto* parent = getParentComponent(); parent != nullptr && knob->getParentComponent() != parent)
        knobBounds = parent->getLocalArea (knob->getParentComponent(), knobBounds);

    const auto side = juce::jmax (0, m + 2 * margin);
    // This calls resized again if the size changes. The result depends on the knob, not on the
    // ring's bounds, so the second pass changes nothing and the recursion ends.
    setBounds (knobBounds.getX() + (knobBounds.getWidth() - m) / 2 - margin, knobBounds.getY() - margin, side, side);
}

void KnobMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto t = thickness;

    // Half the stroke lies outside the radius, so the ring just touches the component's edge.
    const auto r = juce::jmax (w - t, 0.0f) / 2.0f;
    const auto cx = r + t / 2.0f;
    const auto cy = juce::jmax (h - t, 0.0f) / 2.0f + t / 2.0f;

    const auto rotary = knob->getRotaryParameters();
    const auto start = rotary.startAngleRadians;
    const auto end = rotary.endAngleRadians;
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, start, end, true);
    g.setColour (findColour (juce::Slider::backgroundColourId));
    g.strokePath (track, stroke);

    // Snapping keeps the value inside the range before conversion.
    const auto proportion = range.convertTo0to1 (range.snapToLegalValue (level.getCurrentValue()));
    if (proportion > 0.0f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, r, r, 0.0f, start, start + (end - start) * proportion, true);
        g.setColour (findColour (CalventLookAndFeelV1::paletteColourId (3)));
        g.strokePath (arc, stroke);
    }

    // Cuts the ring at the bottom, where the scale starts and ends.
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (cx - 0.75f * t, juce::jmax (h - t, 0.0f), 1.5f * t, t);
}
