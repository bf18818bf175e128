#pragma once

#include "widgets/MeterController.h"
#include "widgets/MeterRamp.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  A ring around a rotary knob showing one probe's peak on the knob's own
    scale and arc, so the level can be read against the knob's setting (the
    editor rings the Processing knob with the detector band level). A sibling
    of the knob that lets every click through to it.
*/
class KnobMeter : public juce::Component,
                  public MeterController::Listener
{
public:
    /** The knob (not owned) must outlive the meter; range is the knob's dB scale. */
    KnobMeter (juce::Slider& knob, int meterIndex, juce::NormalisableRange<float> range, float refreshRateHz);
    ~KnobMeter() override;

    void paint (juce::Graphics&) override;

    /** Fits the ring around the knob's rotary area; call again after moving the knob. */
    void resized() override;

    void levelsUpdated (const MeterController::LevelTable& levels) override;

    float getLevelDb() const noexcept { return level.getCurrentValue(); }
    float getThickness() const noexcept { return thickness; }

private:
    juce::Slider* knob;
    int meterIndex;
    juce::NormalisableRange<float> range;
    MeterRamp::Smoother level;
    float thickness = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobMeter)
};
