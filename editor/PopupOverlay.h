#pragma once

#include "widgets/ShapeButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  Lies over the whole editor to show one page in front of the main view,
    with a close button at its top right. It owns the page while shown and
    destroys it on closing, so every opening builds a fresh page. The close
    button, Escape (with any modifier) and destruction all close it.
*/
class PopupOverlay : public juce::Component
{
public:
    /** Hidden and empty. */
    PopupOverlay();
    ~PopupOverlay() override;

    /** Takes the page (destroying one shown before), paints it on the given background and shows it. */
    void show (std::unique_ptr<juce::Component> page, juce::Colour backgroundColour);

    /** Hides the overlay and destroys the page. */
    void hide();

    /** The page shown, or null. */
    juce::Component* getContent() const noexcept { return content.get(); }

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    std::unique_ptr<juce::Component> content;
    CloseButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupOverlay)
};
