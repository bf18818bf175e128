/*
 * Sets up sliders that each follow one parameter, with the base class doing the binding and the
 * derived constructors choosing style and drag behaviour. The compact knob splits its drawing in
 * two: resized() runs the layout that leaves titleArea and sliderArea behind, and paint() reads
 * them. The texts that size its row travel to the layout as component properties, so they must be
 * set before the layout that is to use them.
 */
#include "widgets/ParameterSlider.h"

#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ComponentProperties.h"

ParameterSlider::ParameterSlider (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID)
{
    const juce::String id (parameterID);

    if (auto* parameter = tree.getParameter (id))
    {
        setTitle (parameter->getName (20));
        setComponentID (id);

        if (getTextValueSuffix() != parameter->getLabel())
            setTextValueSuffix (parameter->getLabel());
    }

    // The attachment gives the slider the parameter's range, text conversion and double-click
    // value, so derived constructors can already ask for value texts. As a member it is destroyed
    // before the juce::Slider base it listens to.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, id, *this);
}

ParameterSlider::~ParameterSlider() = default;

void ParameterSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double-click on the value text opens its editor; it must not also reset.
    if (dynamic_cast<juce::Label*> (e.originalComponent) != nullptr)
        return;

    if (! isEnabled())
        return;

    juce::Slider::mouseDoubleClick (e);
}

void ParameterSlider::setTooltip (const juce::String& newTooltip)
{
    juce::Slider::setTooltip (newTooltip);
    // The framework copies the slider's tip to the value box while building it, so the new tip has
    // to be stored before this rebuild.
    lookAndFeelChanged();
}

//==============================================================================
ParameterKnob::ParameterKnob (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID)
    : ParameterSlider (tree, parameterID)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // Angles run clockwise from the top: pi points straight down, and 3 pi is the same spot one
    // full turn later. Half travel is 2 pi, which points straight up. The last argument stops the
    // knob at its ends instead of letting it wrap round.
    setRotaryParameters (juce::MathConstants<float>::pi, 3.0f * juce::MathConstants<float>::pi, true);
    setScrollWheelEnabled (true);
    // The look-and-feel's layout sizes the text box.
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 0, 0);
    setVelocityBasedMode (false);
}

//==============================================================================
ParameterCompactKnob::ParameterCompactKnob (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID,
                                            juce::StringRef optimalValueText, juce::StringRef longestValueText)
    : ParameterKnob (tree, parameterID)
{
    titleArea = {};
    sliderArea = {};
    ComponentProperties::setFlag (*this, SmallControl);
    ComponentProperties::setFlag (*this, DisableLabel);
    setOptimalValueText (optimalValueText);
    setLongestValueText (longestValueText);
}

// The fallback goes through the range's skew, so 0.5 is the middle of the knob's travel, not
// necessarily the mean of the two end values. It is worked out once, here, and does not follow
// later changes of the range.
void ParameterCompactKnob::setOptimalValueText (juce::StringRef text)
{
    const juce::String stored = text.isEmpty() ? getTextFromValue (proportionOfLengthToValue (0.5)) : juce::String (text);
    getProperties().set (OptimalValueText, stored);
}

// Full travel is the top of the range, which need not have the widest text: for a range of -60 to
// 0 it is the text for 0. In such a case the caller has to pass the longest text itself.
void ParameterCompactKnob::setLongestValueText (juce::StringRef text)
{
    const juce::String stored = text.isEmpty() ? getTextFromValue (proportionOfLengthToValue (1.0)) : juce::String (text);
    getProperties().set (LongestValueText, stored);
}

// Under any other look-and-feel nothing writes the two areas, so the knob's bounds are fetched by
// a second layout call, while titleArea is left alone and paint() draws no title.
void ParameterCompactKnob::resized()
{
    ParameterKnob::resized();

    // The program's look-and-feel stores both areas from the layout the slider just ran.
    if (dynamic_cast<CalventLookAndFeelV1*> (&getLookAndFeel()) == nullptr)
        sliderArea = getLookAndFeel().getSliderLayout (*this).sliderBounds;
}

void ParameterCompactKnob::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();

    if (auto* ownLookAndFeel = dynamic_cast<CalventLookAndFeelV1*> (&lf))
        ownLookAndFeel->drawSliderTitle (g, titleArea, *this);

    // The rest is what the framework's slider paints for a knob, from the stored layout.
    const auto style = getSliderStyle();

    if (style == juce::Slider::IncDecButtons)
        return;

    if (isRotary())
    {
        const auto proportion = (float) valueToProportionOfLength (getValue());
        const auto rotary = getRotaryParameters();
        lf.drawRotarySlider (g, sliderArea.getX(), sliderArea.getY(), sliderArea.getWidth(), sliderArea.getHeight(),
                             proportion, rotary.startAngleRadians, rotary.endAngleRadians, *this);
    }
    else
    {
        // The minimum and maximum values exist just for two- and three-value styles; a
        // single-value slider passes its one position three times.
        const auto hasRange = isTwoValue() || isThreeValue();
        const auto position = (float) getPositionOfValue (getValue());
        lf.drawLinearSlider (g, sliderArea.getX(), sliderArea.getY(), sliderArea.getWidth(), sliderArea.getHeight(),
                             position, hasRange ? (float) getPositionOfValue (getMinValue()) : position,
                             hasRange ? (float) getPositionOfValue (getMaxValue()) : position, style, *this);
    }
}

//==============================================================================
ParameterTextSlider::ParameterTextSlider (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID)
    : ParameterSlider (tree, parameterID)
{
    textJustification = juce::Justification::centred;
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 0, 0);
    setSliderStyle (juce::Slider::LinearBarVertical);
    // Drags count from the value at mouse down, so pressing on the text does not make the value
    // jump to the pointer.
    setSliderSnapsToMousePosition (false);
    // 180 pixels of drag cover the full travel, so 45 pixels move the value by a quarter of it.
    setMouseDragSensitivity (180);
    setScrollWheelEnabled (true);
    setVelocityBasedMode (false);
}

void ParameterTextSlider::setTooltip (const juce::String& newTooltip)
{
    ParameterSlider::setTooltip (newTooltip);
}
