/*
 * Gives slider value boxes a text editor that opens its own context menu, with the item height
 * taken from the look-and-feel. The label asks createEditorComponent for that editor when editing
 * starts. Inside the editor, the focus callbacks and mouseUp maintain menuAllowed, which mouseDown
 * reads before it shows the menu.
 */
#include "widgets/SliderTextBox.h"

#include "widgets/CalventLookAndFeelV1.h"

SliderTextBox::SliderTextBox() : juce::Label ({}, {})
{
}

std::unique_ptr<juce::AccessibilityHandler> SliderTextBox::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

juce::TextEditor* SliderTextBox::createEditorComponent()
{
    // The framework's editor set-up, on our editor class.
    auto* textEditor = new StandardMenuTextEditor (getName());
    textEditor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*textEditor);

    // Runs after the bulk copy so the while-editing colours win. An id set neither on the label
    // nor in the look-and-feel is skipped, since findColour would return a meaningless fallback
    // for it.
    const auto copyIfSpecified = [&] (int sourceId, int targetId)
    {
        if (isColourSpecified (sourceId) || getLookAndFeel().isColourSpecified (sourceId))
            textEditor->setColour (targetId, findColour (sourceId));
    };

    copyIfSpecified (textWhenEditingColourId, juce::TextEditor::textColourId);
    copyIfSpecified (backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId);
    copyIfSpecified (outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId);

    // The label takes ownership of the returned pointer.
    return textEditor;
}

//==============================================================================
juce::PopupMenu::Options StandardMenuTextEditor::getPopupMenuOptions()
{
    auto options = juce::PopupMenu::Options();

    if (auto* calvent = dynamic_cast<CalventLookAndFeelV1*> (&getLookAndFeel()))
        options = options.withStandardItemHeight (calvent->getPopupMenuItemHeight());

    return options;
}

void StandardMenuTextEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! (isPopupMenuEnabled() && e.mods.isPopupMenu()))
    {
        juce::TextEditor::mouseDown (e);
        return;
    }

    // A menu click does not reach the framework's mouseDown, so its preparations are made here;
    // the new transaction keeps a paste or cut from the menu apart from earlier typing in the undo
    // history.
    beginDragAutoRepeat (100);
    newTransaction();

    // The framework's editor would open its own menu here, one without the item height.
    if (! menuAllowed)
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    addPopupMenuItems (menu, &e);

    // The menu returns at once and its result comes later, when the editor may already be gone,
    // hence the safe pointer. A result of 0 means the menu was dismissed.
    menu.showMenuAsync (getPopupMenuOptions(),
                        [safeThis = juce::Component::SafePointer<StandardMenuTextEditor> { this }] (int result)
                        {
                            if (auto* editor = safeThis.getComponent(); editor != nullptr && result != 0)
                                editor->performPopupMenuAction (result);
                        });
}

void StandardMenuTextEditor::mouseUp (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseUp (e);
    // Set on release, so the press that gave the focus still finds it false and the next press may
    // open the menu.
    menuAllowed = true;
}

void StandardMenuTextEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    // Focus gained by keyboard or from code allows the menu on the very first click.
    menuAllowed = cause != focusChangedByMouseClick;
}

void StandardMenuTextEditor::focusLost (FocusChangeType cause)
{
    menuAllowed = false;
    juce::TextEditor::focusLost (cause);
}
