/*
 * Paints text buttons and toggle buttons for JUCE, which calls these methods while a button
 * repaints. A text button gets its background first and then its text, whose font comes from
 * getTextButtonFont; a toggle button lays out one row and hands the box itself to drawTickBox.
 * Sizes come from the shared unit and fontHeightFactor or from properties stored on the button, so
 * two buttons of the same class can look different. Nothing here changes the button or the
 * look-and-feel.
 */
#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ComponentProperties.h"

// Button drawing: flat fills, text sized in layout units, rounded tick boxes.

void CalventLookAndFeelV1::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                 const juce::Colour& backgroundColour,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = backgroundColour;

    // The order sets the priority: a disabled button is only faded, and a pressed one ignores the
    // hover state that usually comes with it.
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    else if (shouldDrawButtonAsDown)
        colour = colour.withMultipliedAlpha (0.75f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.withMultipliedLightness (1.1f);

    // Without the property the radius is 0, which gives square corners.
    const auto cornerSize = ComponentProperties::getNumber (button, cornerSizeInUnits, 0.0f) * unit;

    g.setColour (colour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), cornerSize);
}

// The height comes from the first source that applies: a true SmallControl, then fontSizeInUnits,
// then the button's own height. Only the last follows buttonHeight, so the first two keep the same
// text size on buttons of different heights.
juce::Font CalventLookAndFeelV1::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    float height;

    // Read by value here, unlike the slider drawing, which only asks for presence.
    if (ComponentProperties::getFlagValue (button, SmallControl))
        height = 0.83f * unit * fontHeightFactor;
    else if (button.getProperties().contains (fontSizeInUnits))
        height = ComponentProperties::getNumber (button, fontSizeInUnits, 0.0f) * unit;
    else
        height = (float) buttonHeight * fontHeightFactor * 0.95f;

    const auto& typeface = ComponentProperties::hasFlag (button, BoldFont) ? boldTypeface : regularTypeface;
    return juce::Font (typeface).withHeight (height);
}

void CalventLookAndFeelV1::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // The indent grows with the height but stops at 4 pixels: a height of 10 gives 3, and 12 or
    // more gives 4.
    const auto yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) h));
    const auto cornerSize = juce::jmin (h, w) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);

    // A side joined to a neighbour gets a smaller indent. With a 30-pixel-high, 80-pixel-wide
    // button and a font height of 20, cornerSize is 15 and fontHeight 12, so a free side gets 2 +
    // 15 / 2 = 9 and a joined side 2 + 15 / 4 = 5, in integer division.
    auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));

    // Only the side indents go; yIndent still applies.
    if (ComponentProperties::hasFlag (button, NoBorder))
        leftIndent = rightIndent = 0;

    const auto textWidth = w - leftIndent - rightIndent;

    // On a very narrow button the indents can use up the whole width, and then no text is drawn.
    // The text may take two lines, and the 0.0f selects JUCE's default limit for squeezing it.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, h - yIndent * 2,
                          juce::Justification::centred, 2, 0.0f);
}

void CalventLookAndFeelV1::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto W = (float) button.getWidth();
    const auto H = (float) button.getHeight();

    const auto fontHeight = button.getProperties().contains (fontSizeInUnits)
                                ? ComponentProperties::getNumber (button, fontSizeInUnits, 0.0f) * unit
                                : 0.83f * unit * fontHeightFactor;

    // The box side t is fixed by the unit, while m is the width reserved for it. With unit 20 and
    // W 100, t is 15.6, gap 4.75 and the text gets 79.65. With W 10, m is 10, gap and text width
    // are 0, and boxX becomes -2.8, so the box overhangs both sides equally.
    const auto t = 0.78f * unit;
    const auto m = juce::jmin (W, t);
    const auto gap = juce::jmin (W - m, 0.25f * 0.95f * unit);

    float boxX, textX;
    juce::Justification justification = juce::Justification::centredLeft;

    // Being connected on the right mirrors the row: the box moves to the right edge and the text
    // is right-aligned towards it.
    if (button.isConnectedOnRight())
    {
        boxX = (W - m) + (m - t) / 2.0f;
        textX = 0.0f;
        justification = juce::Justification::centredRight;
    }
    else
    {
        boxX = (m - t) / 2.0f;
        textX = m + gap;
    }

    const auto textWidth = W - m - gap;

    drawTickBox (g, button, boxX, (H - t) / 2.0f, t, t, button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setFont (juce::Font (regularTypeface).withHeight (fontHeight));
    g.setColour (button.findColour (juce::ToggleButton::textColourId));

    // This must follow setColour, because choosing a colour afterwards would replace the opacity.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(), juce::roundToInt (textX), 0, juce::roundToInt (textWidth),
                      juce::roundToInt (H), justification, 10, 1.0f);
}

// The enabled, highlighted and down arguments are ignored, so only the ticked state and the
// colours change the box.
void CalventLookAndFeelV1::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                        float h, bool ticked, bool, bool, bool)
{
    const auto lineThickness = juce::jmax (0.08f * w, 1.0f);

    // Insets a rectangle on all sides; the size stops at 0, so a tiny box cannot give a negative
    // width or height.
    auto shrunk = [] (juce::Rectangle<float> r, float amount)
    {
        return juce::Rectangle<float> (r.getX() + amount, r.getY() + amount,
                                       juce::jmax (0.0f, r.getWidth() - 2.0f * amount),
                                       juce::jmax (0.0f, r.getHeight() - 2.0f * amount));
    };

    // A stroke is centred on its path, so moving the path in by half the thickness keeps the outer
    // edge within the given box.
    const auto outline = shrunk ({ x, y, w, h }, lineThickness / 2.0f);

    // A ticked box takes the palette's colour, whatever the component sets.
    g.setColour (ticked ? findColour (paletteColourId (2))
                        : component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (outline, 0.2f * w, lineThickness);

    if (ticked)
    {
        // The inset is measured from the middle of the outline. With w 20 the line is 1.6 thick
        // and the outline 18.4 wide, so the fill is 18.4 - 5.6 = 12.8 wide and leaves a gap of 2
        // inside the line.
        const auto inner = shrunk (outline, 1.75f * lineThickness);
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillRoundedRectangle (inner, 0.2f * inner.getWidth());
    }
}
