#include "widgets/ParameterButtonGroups.h"

namespace
{
/** Saves the flag, sets it, and puts the saved value back, so nested calls keep it set. */
struct ScopedFlag
{
    explicit ScopedFlag (bool& flagToSet) : flag (flagToSet), saved (flagToSet) { flag = true; }
    ~ScopedFlag() { flag = saved; }

    bool& flag;
    const bool saved;
};

juce::StringArray choicesOf (juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return choice->choices;

    return parameter.getAllValueStrings();
}

void addChoiceButtons (juce::OwnedArray<juce::Button>& buttons, const juce::String& parameterID,
                       const juce::StringArray& choices, int firstChoice)
{
    for (int i = firstChoice; i < choices.size(); ++i)
    {
        auto* button = buttons.add (std::make_unique<juce::TextButton> (choices[i]));
        button->setComponentID (parameterID);
        button->setButtonText (choices[i]);
        button->setClickingTogglesState (true);
    }
}
} // namespace

//==============================================================================
RadioGroupParameterAttachment::RadioGroupParameterAttachment (juce::RangedAudioParameter& parameter,
                                                              juce::OwnedArray<juce::Button>& buttonsToUse,
                                                              int radioGroupId, juce::UndoManager* undoManager)
    : buttons (buttonsToUse),
      attachment (parameter, [this] (float value) { setValue (value); }, undoManager)
{
    for (auto* button : buttons)
        button->setRadioGroupId (radioGroupId);

    attachment.sendInitialUpdate();

    for (auto* button : buttons)
        button->addListener (this);
}

RadioGroupParameterAttachment::~RadioGroupParameterAttachment()
{
    for (auto* button : buttons)
        button->removeListener (this);
}

void RadioGroupParameterAttachment::setValue (float newValue)
{
    const ScopedFlag ignoring (ignoreCallbacks);

    const auto index = (int) newValue;

    // An index with no button leaves the lit one as it is.
    if (auto* button = buttons[index])
        button->setToggleState (true, juce::sendNotificationSync);
}

void RadioGroupParameterAttachment::buttonClicked (juce::Button* button)
{
    if (ignoreCallbacks)
        return;

    // Also reached for the button the radio behaviour switches off; its index is
    // the current value, so it changes nothing.
    const auto index = buttons.indexOf (button);

    if (index >= 0)
        attachment.setValueAsCompleteGesture ((float) index);
}

//==============================================================================
OptionalGroupParameterAttachment::OptionalGroupParameterAttachment (juce::RangedAudioParameter& parameter,
                                                                    juce::OwnedArray<juce::Button>& buttonsToUse,
                                                                    juce::UndoManager* undoManager)
    : buttons (buttonsToUse),
      attachment (parameter, [this] (float value) { setValue (value); }, undoManager)
{
    attachment.sendInitialUpdate();

    for (auto* button : buttons)
        button->addListener (this);
}

OptionalGroupParameterAttachment::~OptionalGroupParameterAttachment()
{
    for (auto* button : buttons)
        button->removeListener (this);
}

void OptionalGroupParameterAttachment::setValue (float newValue)
{
    const ScopedFlag ignoring (ignoreCallbacks);

    const auto index = (int) newValue;

    for (int i = 0; i < buttons.size(); ++i)
        buttons.getUnchecked (i)->setToggleState (index == i + 1, juce::sendNotificationSync);
}

void OptionalGroupParameterAttachment::buttonClicked (juce::Button* button)
{
    if (ignoreCallbacks)
        return;

    // The framework has already flipped the clicked button.
    if (button->getToggleState())
        for (auto* other : buttons)
            if (other != button)
                other->setToggleState (false, juce::dontSendNotification);

    int value = 0;

    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.getUnchecked (i)->getToggleState())
        {
            value = i + 1;
            break;
        }

    attachment.setValueAsCompleteGesture ((float) value);
}

//==============================================================================
ParameterRadioGroup::ParameterRadioGroup (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID)
{
    const juce::String id (parameterID);
    auto* parameter = tree.getParameter (id);

    if (parameter == nullptr)
        return;

    addChoiceButtons (buttons, id, choicesOf (*parameter), 0);
    attachment = std::make_unique<RadioGroupParameterAttachment> (*parameter, buttons, radioGroupId,
                                                                  tree.undoManager);
}

ParameterOptionalGroup::ParameterOptionalGroup (juce::AudioProcessorValueTreeState& tree,
                                                juce::StringRef parameterID)
{
    const juce::String id (parameterID);
    auto* parameter = tree.getParameter (id);

    if (parameter == nullptr)
        return;

    addChoiceButtons (buttons, id, choicesOf (*parameter), 1);
    attachment = std::make_unique<OptionalGroupParameterAttachment> (*parameter, buttons, tree.undoManager);
}
