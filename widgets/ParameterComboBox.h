#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  A combo box bound to a choice parameter: its items are the choices in list
    order (item id = index + 1) and the attachment keeps the selection and the
    parameter in step.
*/
class ParameterComboBox : public juce::ComboBox
{
public:
    ParameterComboBox (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID);
    ~ParameterComboBox() override;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
};
