/*
 * Draws a button as label text: the constructor fetches the font settings once, and paintButton
 * works out colour and text size from the button's state and height on each paint.
 */
#include "widgets/LabelButton.h"

#include "widgets/CalventLookAndFeelV1.h"

LabelButton::LabelButton() : juce::Button (juce::String())
{
    if (auto* ownLookAndFeel = dynamic_cast<CalventLookAndFeelV1*> (&getLookAndFeel()))
    {
        font = juce::Font (ownLookAndFeel->getRegularTypeface());
        heightFactor = ownLookAndFeel->getFontHeightFactor();
    }
}

void LabelButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = findColour (juce::Label::textColourId);

    // Pressed is tested first, so a button that is both hovered and pressed only fades.
    if (shouldDrawButtonAsDown)
        colour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * 0.75f)));
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.withLightness (juce::jmin (1.0f, colour.getLightness() * 1.1f));

    // A 20 px high button without a border gets 14 px text at the default factor of 0.7.
    const auto textFont = font.withHeight ((float) (getHeight() - border.getTopAndBottom()) * heightFactor);

    CalventLookAndFeelV1::drawLabelText (g, *this, getButtonText(), textFont, colour, border,
                                         juce::Justification (justification));
}
