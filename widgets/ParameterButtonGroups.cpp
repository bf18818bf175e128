/*
 * Builds a row of toggle buttons from a choice parameter's texts and ties their lit state to the
 * parameter in both directions. A parameter change reaches the attachment's lambda, which raises
 * ignoreCallbacks while showChoice relights the buttons. A click reaches buttonClicked, which asks
 * choiceAfterClick for an index and writes it as one gesture. The base class holds this flow and
 * the derived classes supply the two mappings. Both group structs declare their buttons before the
 * attachment, so the attachment is destroyed first and can still remove itself from living
 * buttons.
 */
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

// A choice parameter hands over its own list; other parameter types are asked for the text of each
// of their discrete values.
juce::StringArray choicesOf (juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return choice->choices;

    return parameter.getAllValueStrings();
}

// Starting at 1 leaves choice 0 without a button: three choices then give two buttons, and button
// 0 shows choice 1.
void addChoiceButtons (juce::OwnedArray<juce::Button>& buttons, const juce::String& parameterID,
                       const juce::StringArray& choices, int firstChoice)
{
    for (int i = firstChoice; i < choices.size(); ++i)
    {
        auto* button = buttons.add (std::make_unique<juce::TextButton> (choices[i]));
        button->setComponentID (parameterID);
        button->setButtonText (choices[i]);
        // The button flips its own state before its listeners are told, which choiceAfterClick in
        // the optional group relies on.
        button->setClickingTogglesState (true);
    }
}
} // namespace

//==============================================================================
ButtonGroupParameterAttachment::ButtonGroupParameterAttachment (juce::RangedAudioParameter& parameter,
                                                                juce::OwnedArray<juce::Button>& buttonsToUse,
                                                                juce::UndoManager* undoManager)
    : buttons (buttonsToUse),
      attachment (parameter,
                  [this] (float value)
                  {
                      // showChoice toggles with synchronous notification, so buttonClicked runs
                      // inside this call. Without the flag, each change coming from the parameter
                      // would be written back to it as a new gesture.
                      const ScopedFlag ignoring (ignoreCallbacks);
                      showChoice ((int) value);
                  },
                  undoManager)
{
}

// Walks the group's array, so the buttons must still exist at this point.
ButtonGroupParameterAttachment::~ButtonGroupParameterAttachment()
{
    for (auto* button : buttons)
        button->removeListener (this);
}

void ButtonGroupParameterAttachment::connect()
{
    // This ends in showChoice, which is pure virtual until a derived constructor body runs, so the
    // base constructor cannot do it. Listeners are added afterwards, so they hear nothing of the
    // initial lighting.
    attachment.sendInitialUpdate();

    for (auto* button : buttons)
        button->addListener (this);
}

void ButtonGroupParameterAttachment::buttonClicked (juce::Button* button)
{
    if (ignoreCallbacks)
        return;

    const auto choice = choiceAfterClick (*button);

    if (choice >= 0)
        attachment.setValueAsCompleteGesture ((float) choice);
}

//==============================================================================
RadioGroupParameterAttachment::RadioGroupParameterAttachment (juce::RangedAudioParameter& parameter,
                                                              juce::OwnedArray<juce::Button>& buttonsToUse,
                                                              int radioGroupId, juce::UndoManager* undoManager)
    : ButtonGroupParameterAttachment (parameter, buttonsToUse, undoManager)
{
    // Must come before connect(): showChoice lights just the chosen button and relies on the
    // shared id to put out the others.
    for (auto* button : buttons)
        button->setRadioGroupId (radioGroupId);

    connect();
}

void RadioGroupParameterAttachment::showChoice (int index)
{
    // An index with no button leaves the lit one as it is.
    if (auto* button = buttons[index])
        button->setToggleState (true, juce::sendNotificationSync);
}

int RadioGroupParameterAttachment::choiceAfterClick (juce::Button& button)
{
    // Also reached for the button the radio behaviour switches off; its index is
    // the current value, so it changes nothing.
    return buttons.indexOf (&button);
}

//==============================================================================
OptionalGroupParameterAttachment::OptionalGroupParameterAttachment (juce::RangedAudioParameter& parameter,
                                                                    juce::OwnedArray<juce::Button>& buttonsToUse,
                                                                    juce::UndoManager* undoManager)
    : ButtonGroupParameterAttachment (parameter, buttonsToUse, undoManager)
{
    connect();
}

// Index 2 lights button 1 and puts out the rest; index 0 matches no button, so all go dark.
void OptionalGroupParameterAttachment::showChoice (int index)
{
    for (int i = 0; i < buttons.size(); ++i)
        buttons.getUnchecked (i)->setToggleState (index == i + 1, juce::sendNotificationSync);
}

// The other buttons are put out silently, or each would arrive in buttonClicked as a click of its
// own. With button 0 lit, a click on button 1 leaves just that one on and gives 2; clicking it
// again leaves none on and gives 0.
int OptionalGroupParameterAttachment::choiceAfterClick (juce::Button& button)
{
    // The framework has already flipped the clicked button.
    if (button.getToggleState())
        for (auto* other : buttons)
            if (other != &button)
                other->setToggleState (false, juce::dontSendNotification);

    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.getUnchecked (i)->getToggleState())
            return i + 1;

    return 0;
}

//==============================================================================
ParameterRadioGroup::ParameterRadioGroup (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID)
{
    const juce::String id (parameterID);
    auto* parameter = tree.getParameter (id);

    if (parameter == nullptr)
        return;

    addChoiceButtons (buttons, id, choicesOf (*parameter), 0);
    // The array is filled first because the attachment's constructor walks it to set radio ids and
    // add listeners; a button added later would get neither.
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
