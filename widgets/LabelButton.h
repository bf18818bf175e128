#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  A button that looks like a plain text label in the label text colour:
    slightly lighter while hovered, more transparent while pressed.
*/
class LabelButton : public juce::Button
{
public:
    /** Takes the regular typeface when the default look-and-feel is the program's own. */
    LabelButton();

    /** Takes juce::Justification flags; does not repaint. */
    void setJustificationType (int newJustification) noexcept { justification = newJustification; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font font;
    float heightFactor = 0.7f;
    juce::BorderSize<int> border { 0 };
    int justification = juce::Justification::centred;
};
