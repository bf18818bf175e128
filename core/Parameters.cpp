/*
 * Defines the plug-in's parameters: their ranges, defaults, choice names and texts, together with
 * constants shared with other code. createParameterLayout assembles them for the processor's value
 * tree, taking each ID from parameterIDs through a ParameterIndex, so that table and the enum must
 * stay in step. The order of the add calls is the order in which the parameters are registered.
 */
#include "core/Parameters.h"

#include "core/CheckedParameter.h"

juce::StringArray getExcludedParameterIDs()
{
    return { parameterIDs[onIndex], parameterIDs[outputModeIndex], parameterIDs[qualityIndex] };
}

// A choice parameter's value is an index into its list, so reordering or inserting entries changes
// what saved states and the default indices below mean.
const juce::StringArray frequencyRangeChoices { "Low-Hi", "Mid-Hi", "High", "Hi-End" };
const juce::StringArray qualityChoices { "standard", "good", "great", "ultra" };
const juce::StringArray outputModeChoices { "normal", "diff", "filter" };

const juce::NormalisableRange<float> processingRange { -60.0f, 0.0f, 0.1f, 1.0f, false };

// Single precision on purpose: the exponent is the float -3.6000001.
const float referenceFloorGain = std::pow (10.0f, -72.0f * 0.05f);

juce::String ratioValueToText (float value, int)
{
    // From 9.95 on, one decimal would round to "10.0", so the text switches to whole numbers: 4
    // gives "4.0:1" and 9.97 gives "10:1".
    const auto number = value < 9.95f ? juce::String (value, 1) : juce::String (juce::roundToInt (value));
    return number + ":1";
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Float = CheckedParameter<juce::AudioParameterFloat>;
    using FloatAttributes = juce::AudioParameterFloatAttributes;
    using Bool = CheckedParameter<juce::AudioParameterBool>;
    using Choice = CheckedParameter<juce::AudioParameterChoice>;

    const auto id = [] (ParameterIndex index) { return juce::ParameterID { parameterIDs[(size_t) index], 1 }; };

    // 0.63093 puts a ratio of 4 at the middle of the knob's travel; kept as this exact float.
    constexpr float intensitySkew = 0.63093f;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<Bool> (id (onIndex), "On", true));

    layout.add (std::make_unique<Float> (id (processingIndex), "Processing", processingRange, -20.0f,
                                         FloatAttributes().withLabel (" dB")));

    // The middle of the travel gives 1 + 9 * 0.5^(1 / 0.63093), which is 1 + 9 / 3 = 4, the
    // default. There is no label, as the text already ends in ":1".
    layout.add (std::make_unique<Float> (id (intensityIndex), "Intensity",
                                         juce::NormalisableRange<float> { 1.0f, 10.0f, 0.01f, intensitySkew }, 4.0f,
                                         FloatAttributes().withStringFromValueFunction (ratioValueToText)));

    // The parser negates the typed number, so "10" becomes -10 and falls inside the range.
    layout.add (std::make_unique<Float> (id (sharpnessIndex), "Sharpness",
                                         juce::NormalisableRange<float> { -20.0f, 0.0f, 0.1f, 1.0f }, -10.0f,
                                         FloatAttributes()
                                             .withLabel ("dB")
                                             .withStringFromValueFunction (showDecimalPlacesAbs<0>)
                                             .withValueFromStringFunction ([] (const juce::String& text)
                                                                           { return -text.getFloatValue(); })));

    // Index 2 selects "High".
    layout.add (std::make_unique<Choice> (id (frequencyRangeIndex), "Frequency Range", frequencyRangeChoices, 2));

    // Starts at "good". Marked as not automatable, so hosts are told not to offer it for
    // automation.
    layout.add (std::make_unique<Choice> (id (qualityIndex), "quality", qualityChoices, 1,
                                          juce::AudioParameterChoiceAttributes().withAutomatable (false)));

    layout.add (std::make_unique<Float> (id (mixIndex), "mix",
                                         juce::NormalisableRange<float> { 0.0f, 100.0f, 0.1f, 1.0f }, 100.0f,
                                         FloatAttributes().withLabel (" %")));

    layout.add (std::make_unique<Float> (id (makeupGainIndex), "Make Up",
                                         juce::NormalisableRange<float> { -10.0f, 20.0f, 0.1f, 1.0f }, 0.0f,
                                         FloatAttributes().withLabel (" dB")));

    layout.add (std::make_unique<Choice> (id (outputModeIndex), "Output Mode", outputModeChoices, 0,
                                          juce::AudioParameterChoiceAttributes().withAutomatable (false)));

    return layout;
}
