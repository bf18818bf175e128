#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The value text box of every slider. Like the framework's own slider label
    it ignores the wheel and stays out of the accessibility tree (the slider
    speaks for it); unlike it, its text editor's right-click menu carries the
    standard item height, which the framework's editor leaves at 0.
*/
class SliderTextBox : public juce::Label
{
public:
    SliderTextBox();

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    juce::TextEditor* createEditorComponent() override;
};

//==============================================================================
/*  A text editor whose cut/copy/paste menu is shown with the look-and-feel's
    standard item height. Otherwise it behaves as the framework's editor.
*/
class StandardMenuTextEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    /** The options the right-click menu is shown with. */
    juce::PopupMenu::Options getPopupMenuOptions();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    // Mirrors the framework editor's rule: a click that gives the focus (and
    // selects all) does not open the menu; later clicks do.
    bool menuAllowed = false;
};
