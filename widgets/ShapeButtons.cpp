/*
 * Builds each outline once, in the constructor and in arbitrary units, because the shape button
 * scales it to the space inside the border; the close buttons recompute just that border when
 * resized.
 */
#include "widgets/ShapeButtons.h"

MainMenuButton::MainMenuButton()
    : juce::ShapeButton ("MainMenuButton", juce::Colours::white, juce::Colours::white, juce::Colours::white)
{
    setComponentID ("MainMenuButton");

    juce::Path bars;
    // The bars start at 0, 2.1 and 4.2 and are 0.65 high, leaving gaps of 1.45; only these ratios
    // matter.
    for (int i = 0; i < 3; ++i)
        bars.addRectangle (0.0f, (float) i * 2.1f, 7.2f, 0.65f);

    setShape (bars, false, true, false);
}

//==============================================================================
CloseButton::CloseButton()
    : juce::ShapeButton ("CloseButton", juce::Colours::white, juce::Colours::white, juce::Colours::white)
{
    juce::Path cross;
    cross.startNewSubPath (0.0f, 0.0f);
    cross.lineTo (1.0f, 1.0f);
    cross.startNewSubPath (1.0f, 0.0f);
    cross.lineTo (0.0f, 1.0f);

    // The button fills its shape, and bare lines enclose no area, so the strokes are turned into
    // an outline first.
    juce::Path outline;
    juce::PathStrokeType (0.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, cross);

    setShape (outline, false, true, false);
}

void CloseButton::resized()
{
    // For a side of 30 the inset is 10, which leaves 10 for the cross.
    const auto inset = (int) ((float) juce::jmin (getWidth(), getHeight()) * 0.34f);
    setBorderSize (juce::BorderSize<int> (inset));
}

//==============================================================================
void FixedSizeCloseButton::resized()
{
    const auto side = juce::jmin (getWidth(), getHeight());
    // A side of 40 gives an inset of 12 and leaves 16; 29 gives 6 after truncation and leaves 17.
    // Up to 28 the inset stays at 6, so the cross shrinks with the button.
    const auto inset = side <= 28 ? 6 : (int) ((float) (side - 16) * 0.5f);
    setBorderSize (juce::BorderSize<int> (inset));
}
