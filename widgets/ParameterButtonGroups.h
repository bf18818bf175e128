#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  Choice parameters shown as a row of text buttons.

    The groups create their buttons but add them to no parent: the owner puts
    them all under one parent, places them and sets tips and colours. The
    attachments only refer to the group's array, so the array must not change
    once the group is built.
*/

/** What both groups' attachments share: the parameter, the buttons, one gesture
    and undo step per click, and no echo while the parameter relights the buttons. */
class ButtonGroupParameterAttachment : private juce::Button::Listener
{
public:
    ~ButtonGroupParameterAttachment() override;

protected:
    ButtonGroupParameterAttachment (juce::RangedAudioParameter& parameter, juce::OwnedArray<juce::Button>& buttons,
                                    juce::UndoManager* undoManager);

    /** Shows the parameter's choice and starts following clicks; the last step of a derived constructor. */
    void connect();

    /** Lights the buttons for a choice index. */
    virtual void showChoice (int index) = 0;
    /** The choice index a click on the button asks for, or -1 for none. */
    virtual int choiceAfterClick (juce::Button& button) = 0;

    juce::OwnedArray<juce::Button>& buttons;

private:
    void buttonClicked (juce::Button*) override;

    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonGroupParameterAttachment)
};

//==============================================================================
/** Keeps one lit button of a radio group and the parameter's choice index in step. */
class RadioGroupParameterAttachment : public ButtonGroupParameterAttachment
{
public:
    RadioGroupParameterAttachment (juce::RangedAudioParameter& parameter, juce::OwnedArray<juce::Button>& buttons,
                                   int radioGroupId, juce::UndoManager* undoManager);

private:
    void showChoice (int index) override;
    int choiceAfterClick (juce::Button& button) override;
};

//==============================================================================
/** Keeps at most one lit button and the parameter in step; none lit is choice 0. */
class OptionalGroupParameterAttachment : public ButtonGroupParameterAttachment
{
public:
    OptionalGroupParameterAttachment (juce::RangedAudioParameter& parameter, juce::OwnedArray<juce::Button>& buttons,
                                      juce::UndoManager* undoManager);

private:
    void showChoice (int index) override;
    int choiceAfterClick (juce::Button& button) override;
};

//==============================================================================
/*  One button per choice, exactly one of them lit. Every radio group uses the
    same group id, so two groups under one parent would switch each other off;
    the editor has only one.
*/
struct ParameterRadioGroup
{
    static constexpr int radioGroupId = 1001;

    /** An id that names no parameter gives a group with no buttons and no attachment. */
    ParameterRadioGroup (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID);

    /** Button i shows choice i. */
    juce::OwnedArray<juce::Button> buttons;
    std::unique_ptr<RadioGroupParameterAttachment> attachment;
};

//==============================================================================
/** One button per choice but the first, which is shown by no button being lit. */
struct ParameterOptionalGroup
{
    /** An id that names no parameter gives a group with no buttons and no attachment. */
    ParameterOptionalGroup (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID);

    /** Button i shows choice i + 1. */
    juce::OwnedArray<juce::Button> buttons;
    std::unique_ptr<OptionalGroupParameterAttachment> attachment;
};
