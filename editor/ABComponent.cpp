/*
 * Shows an A/B switch above a copy button and uses them to store and recall two states in the
 * StateManager. The toggle's state decides which side is active: off is A, on is B. Flipping it
 * stores the side being left and recalls the other, while the copy button stores into the inactive
 * side and leaves the toggle alone. Both controls paint their own text and read the toggle as they
 * do so.
 */
#include "editor/ABComponent.h"

#include "widgets/CalventLookAndFeelV1.h"

namespace
{
const auto secondaryGrey = CalventLookAndFeelV1::paletteColourId (19);
} // namespace

//==============================================================================
ABComponent::ABComponent (StateManager& sm) : stateManager (sm)
{
    // The toggle is the inverse of isA, so a manager already on B starts with it on; no
    // notification is sent, as this is not a click.
    abToggle.setToggleState (! stateManager.isA, juce::dontSendNotification);
    abToggle.onClick = [this]
    {
        // The toggle has flipped already: keep what was active, then bring back the other.
        if (abToggle.getToggleState())
        {
            stateManager.storeA();
            stateManager.recallB();
        }
        else
        {
            stateManager.storeB();
            stateManager.recallA();
        }

        // The button's caption is derived from the toggle during painting, so a flip needs a
        // repaint to show there.
        copyButton.repaint();
    };
    addAndMakeVisible (abToggle);

    copyButton.onClick = [this]
    {
        // With the toggle on, B is active and A is overwritten, which matches the caption "copy to
        // A".
        if (abToggle.getToggleState())
            stateManager.storeA();
        else
            stateManager.storeB();
    };
    addAndMakeVisible (copyButton);
}

void ABComponent::resized()
{
    // The height is rounded down and the button takes the remainder, so no gap is left: 24 splits
    // into 14 and 10.
    const auto toggleHeight = juce::jmin (getHeight(), (int) ((float) getHeight() * 0.6f));

    abToggle.setBounds (0, 0, getWidth(), toggleHeight);
    copyButton.setBounds (0, toggleHeight, getWidth(), getHeight() - toggleHeight);
}

//==============================================================================
ABComponent::ABToggle::ABToggle()
{
    // No parent is set during construction, so this finds the default look-and-feel. If that is of
    // another class, the fonts and factor keep their initial values.
    if (auto* lf = dynamic_cast<CalventLookAndFeelV1*> (&getLookAndFeel()))
    {
        regularFont = juce::Font (lf->getRegularTypeface());
        boldFont = juce::Font (lf->getBoldTypeface());
        heightFactor = CalventLookAndFeelV1::getStyleVariant (*lf) == 1 ? 1.15f : 1.0f;
    }
}

ABComponent::ABToggle::LetterBoxes ABComponent::ABToggle::getLetterBoxes (int width, int height)
{
    // Each letter gets 38 percent, rounded down, and the bar gets the rest: a width of 110 gives
    // 41, 28 and 41.
    const auto letterWidth = (int) ((float) width * 0.38f);
    const auto a = juce::jmin (width, letterWidth);
    const auto b = juce::jmin (letterWidth, width - a);

    return { { 0, 0, a, height }, { a, 0, width - a - b, height }, { width - b, 0, b, height } };
}

std::pair<juce::Colour, juce::Colour> ABComponent::ABToggle::getLetterColours()
{
    const auto bright = findColour (juce::Label::textColourId);
    const auto grey = findColour (secondaryGrey);

    return getToggleState() ? std::make_pair (grey, bright) : std::make_pair (bright, grey);
}

void ABComponent::ABToggle::paint (juce::Graphics& g)
{
    const auto boxes = getLetterBoxes (getWidth(), getHeight());
    const auto [colourA, colourB] = getLetterColours();

    g.setFont (boldFont.withHeight ((float) getHeight() * heightFactor));
    g.setColour (colourA);
    // A is set to the right and B to the left of its box, so both sit against the bar.
    g.drawFittedText ("A", boxes.a, juce::Justification::centredRight, 1, 1.0f);
    g.setColour (colourB);
    g.drawFittedText ("B", boxes.b, juce::Justification::centredLeft, 1, 1.0f);

    g.setColour (findColour (secondaryGrey));
    g.setFont (regularFont.withHeight ((float) getHeight()));
    g.drawFittedText ("|", boxes.bar, juce::Justification::centred, 1, 1.0f);
}

//==============================================================================
ABComponent::CopyButton::CopyButton (ABToggle* t) : juce::TextButton ({}, {}), toggle (t)
{
    if (auto* lf = dynamic_cast<CalventLookAndFeelV1*> (&getLookAndFeel()))
    {
        font = juce::Font (lf->getRegularTypeface());
        const auto variant = CalventLookAndFeelV1::getStyleVariant (*lf);
        heightFactor = variant == 0 ? 0.95f : variant == 1 ? 1.15f : 1.0f;
    }
}

// The pointer is used without a check, so the button needs a toggle that is not null whenever it
// paints.
juce::String ABComponent::CopyButton::getCopyText() const
{
    return toggle->getToggleState() ? "copy to A" : "copy to B";
}

void ABComponent::CopyButton::paint (juce::Graphics& g)
{
    auto colour = findColour (secondaryGrey);
    // Only a press changes the look; hovering is drawn like the idle state.
    if (getState() == juce::Button::buttonDown)
        colour = colour.withMultipliedAlpha (0.75f);

    g.setColour (colour);
    g.setFont (font.withHeight (getTextHeight()));
    g.drawFittedText (getCopyText(), getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}
