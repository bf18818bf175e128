#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/*  The nine host-visible parameters and the constants that several parts of the
    plug-in share. Everything here is immutable after start-up.
*/

//==============================================================================
/** Parameter ids, in the order of the processor's cached value table.
    Constant-initialised (no code runs), so they are valid during any static
    initialisation that reads them. */
inline constexpr std::array<const char*, 9> parameterIDs {
    "On", "Processing", "Intensity", "Sharpness", "FrequencyRange", "Mix", "Quality", "MakeupGain", "OutputMode"
};

/** Indexes into parameterIDs. */
enum ParameterIndex
{
    onIndex = 0,
    processingIndex,
    intensityIndex,
    sharpnessIndex,
    frequencyRangeIndex,
    mixIndex,
    qualityIndex,
    makeupGainIndex,
    outputModeIndex,
};

/** Ids left out of presets, the default preset and A/B snapshots: "On", "OutputMode", "Quality". */
juce::StringArray getExcludedParameterIDs();

//==============================================================================
/** Choice lists; the index is the parameter's value. */
extern const juce::StringArray frequencyRangeChoices;
extern const juce::StringArray qualityChoices; // index = number of 2x oversampling stages
extern const juce::StringArray outputModeChoices;

/** Range of "Processing" in dB, shared with the Processing knob's detector ring. */
extern const juce::NormalisableRange<float> processingRange;

/** Linear gain of -72 dB: below this input level a gain-reduction reading means "no reduction". */
extern const float referenceFloorGain;

//==============================================================================
/** Value text of "Intensity": "4.0:1" below 9.95, "10:1" from there on. */
juce::String ratioValueToText (float value, int maximumLength);

/** Value text of "Sharpness": the magnitude rounded to a whole number. */
template <int decimalPlaces>
juce::String showDecimalPlacesAbs (float value, int /*maximumLength*/)
{
    if constexpr (decimalPlaces == 0)
        return juce::String (juce::roundToInt (std::abs (value)));
    else
        return juce::String (std::abs (value), decimalPlaces);
}

/** The nine parameters in host order (note: "Quality" before "Mix"). */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
