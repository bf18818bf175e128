/*
 * Fills a combo box from a choice parameter and binds the two together.
 */
#include "widgets/ParameterComboBox.h"

ParameterComboBox::ParameterComboBox (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID)
    : juce::ComboBox (juce::String())
{
    const juce::String id (parameterID);
    auto* parameter = tree.getParameter (id);

    if (parameter != nullptr)
    {
        setTitle (parameter->getName (20));
        setComponentID (id);
    }

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        addItemList (choice->choices, 1);

    // Comes after the items, because the attachment selects the parameter's current choice as it
    // is created, and that item must already exist.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (tree, id, *this);
}

ParameterComboBox::~ParameterComboBox() = default;
