#pragma once

#include "core/Pellomir2AudioProcessor.h"
#include "editor/ABComponent.h"
#include "editor/NotificationBadge.h"
#include "editor/QuorvaneTitle.h"
#include "widgets/KnobMeter.h"
#include "widgets/LevelAndDifferenceMeter.h"
#include "widgets/LevelMeter.h"
#include "widgets/MeterController.h"
#include "widgets/ParameterButtonGroups.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterToggle.h"
#include "widgets/ShapeButtons.h"

#include <functional>

/** Fill of the badge that tells of a newer version. */
inline const juce::Colour notificationBadgeColour { 0xfffb4834 };

/** Rate the meters' ramps and holds are timed for (the controller ticks every 33 ms). */
inline constexpr float meterRefreshRateHz = 30.0f;

/*  The editor's main panel: every control and meter, bound to the processor's
    parameters and meter probes, laid out in layout units, with the header and
    footer bands and the side stripes painted behind them.

    The editor builds it after making its look-and-feel the default, since the
    panel and its children read colours and fonts before they have a parent.
    Message thread only.
*/
class MainComponent : public juce::Component
{
public:
    /** showMenu runs when the menu button is clicked. */
    MainComponent (Pellomir2AudioProcessor&, std::function<void()> showMenu);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    QuorvaneTitle title;
    PowerIconButton powerButton;
    ABComponent abComponent;
    MainMenuButton mainMenuButton;
    NotificationBadge notificationBadge;
    ParameterKnob processingKnob;
    ParameterComboBox qualityBox;
    ParameterTextSlider mixSlider;
    ParameterCompactKnob intensityKnob;
    ParameterCompactKnob sharpnessKnob;
    ParameterRadioGroup frequencyRangeButtons;
    juce::Label frequencyRangeLabel;
    ParameterTextSlider makeupGainSlider;
    ParameterOptionalGroup outputModeButtons;
    juce::NormalisableRange<float> meterRange { -48.0f, 0.0f };
    MeterController meterController;
    LevelMeter inputMeter;
    LevelAndDifferenceMeter outputMeter;
    KnobMeter processingMeter;
    QuorvaneFooter footer;

private:
    Pellomir2AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
