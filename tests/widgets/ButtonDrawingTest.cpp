/*
 * Checks how the look-and-feel renders text buttons and toggles without opening a window. Each
 * test sets a button's state or properties, calls one look-and-feel method directly, and then
 * examines the returned font or the pixels drawn into a transparent image. The expected sizes are
 * worked out from a unit of 27.84 px, so they hold only while the fixture's look-and-feel uses
 * that unit.
 */
#include "WidgetTestSupport.h"

#include "widgets/ComponentProperties.h"

namespace
{
// One row of the font table. A void property and one set to false are different inputs, which is
// why these are vars and not bools.
struct FontCase
{
    // Also becomes the test's name through testNameFrom, which drops spaces and punctuation, so
    // names must still differ without them.
    const char* name;
    juce::var smallControl;  // void: absent
    juce::var fontSize;      // void: absent
    bool bold;
    int buttonHeight;
    float expectedHeight;
};

class TextButtonFontTest : public WidgetFixture, public ::testing::WithParamInterface<FontCase>
{
};
} // namespace

// With neither property the height is 0.665 of the button's: 30 gives 19.95 and 40 gives 26.6. A
// font size replaces that, so 0.7 units give 0.7 x 27.84 = 19.488. Small takes precedence over
// both, at about 16.175.
TEST_P (TextButtonFontTest, HeightAndTypefaceFollowTheProperties)
{
    const auto& c = GetParam();
    juce::TextButton button;
    button.setSize (100, c.buttonHeight);

    // Set only when the case has a value, so that the look-and-feel also meets a button that lacks
    // the property altogether.
    if (! c.smallControl.isVoid())
        button.getProperties().set (SmallControl, c.smallControl);
    if (! c.fontSize.isVoid())
        button.getProperties().set (fontSizeInUnits, c.fontSize);
    if (c.bold)
        ComponentProperties::setFlag (button, BoldFont);

    const auto font = lookAndFeel.getTextButtonFont (button, c.buttonHeight);
    EXPECT_NEAR (font.getHeight(), c.expectedHeight, 1.0e-3f) << c.name;
    EXPECT_EQ (font.getTypefaceStyle(), c.bold ? "Bold" : "Regular") << c.name;
}

// At unit 27.84; the editor stores its numbers as widened floats.
INSTANTIATE_TEST_SUITE_P (
    Properties, TextButtonFontTest,
    ::testing::Values (FontCase { "small", true, {}, false, 30, 0.83f * 27.84f * 0.7f },
                       FontCase { "small wins over the font size", true, (double) 0.7f, false, 30, 16.1756f },
                       FontCase { "small set to false is not small", false, {}, false, 30, 19.95f },
                       FontCase { "font size in units", {}, (double) 0.7f, false, 30, 19.488f },
                       FontCase { "no properties", {}, {}, false, 30, 19.95f },
                       FontCase { "bold", {}, {}, true, 40, 26.6f }),
    [] (const auto& testInfo) { return testNameFrom (testInfo.param.name); });

//==============================================================================
using ButtonDrawingTest = WidgetFixture;

TEST_F (ButtonDrawingTest, BackgroundStatesAndCorners)
{
    struct Case
    {
        const char* name;
        bool enabled, highlighted, down;
        double cornerSizeInUnits; // 0: absent
        // The image stores premultiplied colours and getPixelAt() divides the alpha out again, so
        // red still reads about 128 at half alpha. Only a change of the colour itself moves it, as
        // the highlight does.
        juce::uint8 expectedCentreAlpha, expectedCornerAlpha, expectedRed;
    };

    // Grey background: alpha and lightness tell the state, the corner pixel the rounding.
    const Case cases[] {
        { "plain, square corners", true, false, false, 0.0, 255, 255, 128 },
        { "highlighted: lighter", true, true, false, 0.0, 255, 255, 141 },
        { "disabled: half alpha, no highlight", false, true, true, 0.0, 128, 128, 128 },
        { "down and highlighted: the down colour", true, true, true, 0.0, 191, 191, 128 },
        { "rounded at 0.35 units", true, false, false, (double) 0.35f, 255, 0, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button;
        button.setSize (120, 40);
        button.setEnabled (c.enabled);
        // Zero leaves the property unset, which tests the square default. At 0.35 units the radius
        // is about 9.7 px, so pixel (0, 0) lies outside the arc and stays transparent.
        if (c.cornerSizeInUnits > 0.0)
            button.getProperties().set (cornerSizeInUnits, c.cornerSizeInUnits);

        juce::Image image (juce::Image::ARGB, 120, 40, true);
        juce::Graphics g (image);
        // The base colour is opaque, so an alpha below 255 in the centre comes from the
        // look-and-feel: 128 for disabled, 191 (three quarters) for down.
        lookAndFeel.drawButtonBackground (g, button, juce::Colour (0xff808080), c.highlighted, c.down);

        EXPECT_NEAR (image.getPixelAt (60, 20).getAlpha(), c.expectedCentreAlpha, 1);
        EXPECT_NEAR (image.getPixelAt (0, 0).getAlpha(), c.expectedCornerAlpha, 1);
        EXPECT_NEAR (image.getPixelAt (60, 20).getRed(), c.expectedRed, 2);
    }
}

TEST_F (ButtonDrawingTest, ButtonNarrowerThanItsIndentsDrawsNoText)
{
    juce::TextButton button ("Processing");
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    // Width 60 is the control: without it, a method that never drew text would pass.
    for (const auto width : { 4, 60 })
    {
        button.setSize (width, 30);
        // Stays 60 px wide for both buttons, so text spilling past the 4 px one would still be
        // seen.
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonText (g, button, false, false);
        EXPECT_EQ (maxAlpha (image) > 0, width == 60) << "width " << width;
    }
}

//==============================================================================
namespace
{
// Tick box of a toggle at unit 27.84: 0.78 units square, centred vertically.
juce::Rectangle<int> drawnTickBox (CalventLookAndFeelV1& lookAndFeel, juce::ToggleButton& toggle)
{
    // Returns the box in the button's own coordinates: drawing is shifted right by 20 px and the
    // bounds are shifted back. The toggle must have no text, or the bounds would take it in.
    juce::Image image (juce::Image::ARGB, toggle.getWidth() + 40, toggle.getHeight(), true);
    juce::Graphics g (image);
    g.setOrigin (20, 0); // room for a box that overhangs a narrow button
    lookAndFeel.drawToggleButton (g, toggle, false, false);
    return opaqueBounds (image).translated (-20, 0);
}
} // namespace

TEST_F (ButtonDrawingTest, TickBoxGeometry)
{
    struct Case
    {
        const char* name;
        int width;
        int connectedEdges;
        float expectedBoxX;
    };

    // The expected positions follow from this side: 200 - 21.715 = 178.285 at the right end, (10 -
    // 21.715) / 2 = -5.86 when overhanging, and (40 - 21.715) / 2 = 9.14 for y.
    const auto t = 0.78f * 27.84f; // 21.715
    const Case cases[] {
        { "left of the text", 200, 0, 0.0f },
        { "connected on its left only: still left", 200, juce::Button::ConnectedOnLeft, 0.0f },
        { "connected on its right: at the right end", 200, juce::Button::ConnectedOnRight, 200.0f - t },
        { "narrower than the box: centred, overhanging", 10, 0, (10.0f - t) / 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ToggleButton toggle; // no text: only the box draws
        toggle.setSize (c.width, 40);
        toggle.setConnectedEdges (c.connectedEdges);
        toggle.setToggleState (true, juce::dontSendNotification);

        const auto box = drawnTickBox (lookAndFeel, toggle);
        // The bounds are whole pixels while the box has fractional edges, hence the tolerances of
        // a pixel or more.
        EXPECT_NEAR (box.getX(), c.expectedBoxX, 1.0f);
        EXPECT_NEAR (box.getWidth(), t, 1.5f);
        EXPECT_NEAR (box.getY(), (40.0f - t) / 2.0f, 1.0f);
        EXPECT_NEAR (box.getHeight(), t, 1.5f);
    }
}

TEST_F (ButtonDrawingTest, TickBoxColoursAndInnerSquare)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Component owner;
    // Only the inner square is expected in this colour; the outline has its own, which differs
    // between ticked and unticked.
    owner.setColour (juce::ToggleButton::tickColourId, juce::Colours::white);

    {
        juce::Graphics g (image);
        lookAndFeel.drawTickBox (g, owner, 0.0f, 0.0f, 100.0f, 100.0f, true, true, false, false);
    }

    // Line 8 px (0.08 of the side), inner square inset by 4 + 1.75 x 8 = 18 px.
    EXPECT_TRUE (coloursNear (image.getPixelAt (50, 4), juce::Colour (0xff72654e)));
    // Row 12 lies between the line, which ends at 8, and the square, which starts at 18: the gap
    // must stay unfilled.
    EXPECT_EQ (image.getPixelAt (50, 12).getAlpha(), 0);
    EXPECT_TRUE (coloursNear (image.getPixelAt (50, 25), juce::Colours::white));
    EXPECT_TRUE (coloursNear (image.getPixelAt (50, 50), juce::Colours::white));

    // Without this the ticked square would remain in the picture and the unticked centre could not
    // read as transparent.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        lookAndFeel.drawTickBox (g, owner, 0.0f, 0.0f, 100.0f, 100.0f, false, true, false, false);
    }

    EXPECT_TRUE (coloursNear (image.getPixelAt (50, 4), juce::Colour (0xff717171)));
    EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 0);
}

TEST_F (ButtonDrawingTest, DisabledToggleDimsOnlyItsText)
{
    juce::ToggleButton toggle ("Check for updates");
    toggle.setSize (200, 30);
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setEnabled (false);

    juce::Image image (juce::Image::ARGB, 200, 30, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, toggle, false, false);
    }

    // Rounds to 22, so the box is sought in columns 0 to 21 and the text from column 30 on. The 8
    // px skipped between them keep the box's edge out of the text's reading.
    const auto boxSide = juce::roundToInt (0.78f * 27.84f);
    EXPECT_EQ (maxAlpha (image.getClippedImage ({ 0, 0, boxSide, 30 })), 255);
    // The highest alpha is taken because glyph edges are antialiased: only the solid parts of the
    // letters show the full dimmed value, half of 255.
    EXPECT_NEAR (maxAlpha (image.getClippedImage ({ boxSide + 8, 0, 200 - boxSide - 8, 30 })), 128, 2);
}
