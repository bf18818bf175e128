#pragma once

#include "tests/support/ParameterTree.h"
#include "tests/support/TestNames.h"
#include "widgets/CalventLookAndFeelV1.h"

#include <gtest/gtest.h>

/*  The look-and-feel made the default before any control is built, as the
    editor does, and a parameter tree for controls that bind to it.
*/
class WidgetFixture : public ::testing::Test
{
protected:
    WidgetFixture() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~WidgetFixture() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // The tree reaches its undo manager on a timer.
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (80); }

    CalventLookAndFeelV1 lookAndFeel;
};

//==============================================================================
/** The slider's value text box. */
inline juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

/** Paints the component, and its children, into a transparent image of its own size. */
inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** Bounds of the pixels whose alpha is above the threshold; empty when none. */
inline juce::Rectangle<int> opaqueBounds (const juce::Image& image, int alphaThreshold = 128)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

/** Largest alpha of any pixel. */
inline int maxAlpha (const juce::Image& image)
{
    int result = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());

    return result;
}

/** Colours compared channel by channel, with a tolerance for anti-aliasing. */
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

/** An (almost) opaque pixel of the expected colour; edge pixels lose a little alpha. */
inline ::testing::AssertionResult opaqueColourNear (juce::Colour actual, juce::Colour expected)
{
    if (actual.getAlpha() < 200)
        return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not opaque";

    return coloursNear (actual.withAlpha ((juce::uint8) 255), expected);
}
