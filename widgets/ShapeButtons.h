#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Buttons drawn as a shape by the framework's shape button: scaled to fit
    inside the border, proportions kept, in the normal, over or down colour.
    All start white; their owners set the colours they need.
*/

/** Three bars; opens the main menu, which finds it by its component id. */
class MainMenuButton : public juce::ShapeButton
{
public:
    MainMenuButton();
};

//==============================================================================
/** A cross that fills the middle third of the smaller side. */
class CloseButton : public juce::ShapeButton
{
public:
    CloseButton();

    void resized() override;
};

//==============================================================================
/** The close button of document windows: from 29 pixels up the cross keeps about 16 pixels. */
class FixedSizeCloseButton : public CloseButton
{
public:
    using CloseButton::CloseButton;

    void resized() override;
};
