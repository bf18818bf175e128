#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  Sliders bound to one parameter of the tree. Each names itself after the
    parameter (title, component id, value suffix) and owns the framework's
    attachment, which turns every user change into one host gesture inside a
    new undo transaction. The look-and-feel draws them.
*/
class ParameterSlider : public juce::Slider
{
public:
    ParameterSlider (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID);
    ~ParameterSlider() override;

    /** Resets to the parameter's default, except on the value text or while disabled. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Also rebuilds the text box, so the tip shows over the value text too. */
    void setTooltip (const juce::String& newTooltip) override;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

//==============================================================================
/** A full-size knob: title strip and value text below, vertical drags. */
class ParameterKnob : public ParameterSlider
{
public:
    ParameterKnob (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID);
};

//==============================================================================
/*  A small knob with its title and value side by side in one row below it.
    The two texts size that row: the title, a gap and a slot as wide as the
    optimal text are centred, and the value box is as wide as the longest text.
*/
class ParameterCompactKnob : public ParameterKnob
{
public:
    /** An empty text is taken from the value at half (optimal) or full (longest) travel. */
    ParameterCompactKnob (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID,
                          juce::StringRef optimalValueText, juce::StringRef longestValueText);

    /** Stored for the next layout; neither repaints. */
    void setOptimalValueText (juce::StringRef text);
    void setLongestValueText (juce::StringRef text);

    void resized() override;
    /** Draws from the areas stored at the last layout; measures nothing. */
    void paint (juce::Graphics&) override;

    /** Written by the look-and-feel's layout: where the title goes in the text row. */
    juce::Rectangle<int> titleArea;
    /** Written by the layout too: where the knob itself is drawn. */
    juce::Rectangle<int> sliderArea;
};

//==============================================================================
/** A value text with its title: a vertical bar slider that draws no bar. */
class ParameterTextSlider : public ParameterSlider
{
public:
    ParameterTextSlider (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID);

    void setTooltip (const juce::String& newTooltip) override;

    /** Justification of title and value; call lookAndFeelChanged() after changing it. */
    int textJustification = juce::Justification::centred;
};
