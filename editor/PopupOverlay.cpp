/*
 * Owns one page at a time. Showing takes the page over, colours it, lays it out and raises the
 * overlay; the close button, Escape and the destructor all end in hide, which lowers the overlay
 * and deletes the page. The background colour is kept on the page itself, where paint reads it
 * back.
 */
#include "editor/PopupOverlay.h"

#include "widgets/CalventLookAndFeelV1.h"

PopupOverlay::PopupOverlay()
{
    closeButton.onClick = [this] { hide(); };
    addAndMakeVisible (closeButton);
    setVisible (false);
}

PopupOverlay::~PopupOverlay()
{
    hide();
}

void PopupOverlay::show (std::unique_ptr<juce::Component> page, juce::Colour backgroundColour)
{
    content = std::move (page);
    if (content == nullptr)
        return;

    content->setColour (juce::ResizableWindow::backgroundColourId, backgroundColour);

    closeButton.setColours (findColour (CalventLookAndFeelV1::paletteColourId (19)),
                            findColour (CalventLookAndFeelV1::paletteColourId (16)),
                            findColour (CalventLookAndFeelV1::paletteColourId (2)));

    // Added after the close button, so in front of it.
    addAndMakeVisible (*content);

    // Called directly because the overlay's own bounds need not have changed, and the new page has
    // none yet.
    resized();
    setVisible (true);
    setAlwaysOnTop (true);
}

void PopupOverlay::hide()
{
    setVisible (false);
    setAlwaysOnTop (false);
    content.reset();
}

// Runs on hiding too, when isShowing is false and no focus is taken.
void PopupOverlay::visibilityChanged()
{
    // Focus lands on the page's side, so Escape reaches keyPressed.
    if (isShowing())
        grabKeyboardFocus();
}

void PopupOverlay::paint (juce::Graphics& g)
{
    if (content != nullptr)
        g.fillAll (content->findColour (juce::ResizableWindow::backgroundColourId));
}

bool PopupOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    hide();
    return true;
}

void PopupOverlay::resized()
{
    const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
    const auto closeSide = (int) (u * 1.8f);
    const auto bandHeight = juce::jmin (getHeight(), closeSide);

    // With u = 11 in 500 by 650, the button is 19 square at x = 481, and the page sits at 19, 19
    // with a size of 462 by 624.
    closeButton.setBounds (getWidth() - juce::jmin (getWidth(), closeSide), 0, juce::jmin (getWidth(), closeSide), bandHeight);

    if (content != nullptr)
        content->setBounds (closeSide, bandHeight, getWidth() - 2 * closeSide,
                            getHeight() - (int) (u * 0.72f) - bandHeight);
}
