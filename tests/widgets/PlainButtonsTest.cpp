/*
 * Checks the plain buttons by rendering them and measuring the pixels, together with their names
 * and default settings. Close buttons are compared with a square computed from a table of borders,
 * and the menu button with bar positions worked out from its unit size. The label button is
 * painted directly with chosen state flags, so no mouse is needed to reach its hovered and pressed
 * looks.
 */
#include "WidgetTestSupport.h"

#include "widgets/LabelButton.h"
#include "widgets/ShapeButtons.h"

using PlainButtonsTest = WidgetFixture;

TEST_F (PlainButtonsTest, CloseButtonCrossSitsInsideItsBorder)
{
    struct Case
    {
        bool fixedSize;
        int width, height;
        int border; // on the smaller side; the cross is centred on the longer one
    };

    // The plain cross has a border of about a third of the smaller side. The fixed-size one aims
    // at 16 pixels: a side of 40 gives (40 - 16) / 2 = 12. The border does not go below 6, so at
    // 24 the cross shrinks to 12, and at 29 the rounded-down border leaves 17.
    const Case cases[] {
        { false, 100, 100, 34 }, { false, 100, 60, 20 }, { false, 30, 30, 10 },
        { true, 40, 40, 12 },    { true, 24, 24, 6 },    { true, 28, 28, 6 },
        { true, 29, 29, 6 },     { true, 100, 60, 22 },  { true, 200, 200, 92 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.fixedSize ? "fixed size " : "") + juce::String (c.width) + "x" + juce::String (c.height));

        std::unique_ptr<CloseButton> button (c.fixedSize ? new FixedSizeCloseButton() : new CloseButton());
        button->setSize (c.width, c.height);

        // For 100 x 60 with a border of 20 this is 60 - 40 = 20, centred at (50, 30), so the cross
        // spans 40 to 60 across and 20 to 40 down.
        const auto side = juce::jmin (c.width, c.height) - 2 * c.border;
        const auto expected = juce::Rectangle<int> (side, side).withCentre (button->getLocalBounds().getCentre());
        const auto drawn = opaqueBounds (snapshot (*button), 20);

        EXPECT_NEAR (drawn.getX(), expected.getX(), 1);
        EXPECT_NEAR (drawn.getY(), expected.getY(), 1);
        EXPECT_NEAR (drawn.getRight(), expected.getRight(), 1);
        EXPECT_NEAR (drawn.getBottom(), expected.getBottom(), 1);
    }
}

TEST_F (PlainButtonsTest, ShapeButtonsAreWhiteAndNamed)
{
    MainMenuButton menu;
    CloseButton close;

    EXPECT_EQ (menu.getName(), "MainMenuButton");
    EXPECT_EQ (menu.getComponentID(), "MainMenuButton");
    EXPECT_EQ (close.getName(), "CloseButton");

    // Three bars of 7.2 by 0.65 units, 2.1 units apart, scaled to 20 pixels per unit.
    menu.setSize (144, 97);
    const auto image = snapshot (menu);
    EXPECT_EQ (opaqueBounds (image, 20), juce::Rectangle<int> (0, 0, 144, 97));

    for (const auto y : { 6, 48, 90 })
        EXPECT_TRUE (opaqueColourNear (image.getPixelAt (72, y), juce::Colours::white)) << "bar at " << y;

    for (const auto y : { 28, 70 })
        EXPECT_EQ (image.getPixelAt (72, y).getAlpha(), 0) << "gap at " << y;
}

TEST_F (PlainButtonsTest, LabelButtonTakesTheRegularTypeface)
{
    LabelButton button;

    EXPECT_EQ (button.font.getTypefacePtr(), lookAndFeel.getRegularTypeface());
    EXPECT_FLOAT_EQ (button.heightFactor, 0.7f);
    EXPECT_EQ (button.border, juce::BorderSize<int> (0));
    EXPECT_EQ (button.justification, juce::Justification::centred);
}

TEST_F (PlainButtonsTest, LabelButtonColourFollowsItsState)
{
    struct Case
    {
        const char* name;
        bool enabled, highlighted, down;
        juce::Colour expected;
    };

    const auto base = juce::Colour (0xff808080);
    // Pressed takes precedence over hovered: the alpha drops to 191 and the colour is not
    // lightened.
    const Case cases[] {
        { "normal", true, false, false, base },
        { "hovered", true, true, false, base.withLightness (base.getLightness() * 1.1f) },
        { "pressed", true, false, true, base.withAlpha ((juce::uint8) 191) },
        { "pressed and hovered", true, true, true, base.withAlpha ((juce::uint8) 191) },
        { "disabled", false, false, false, base.withAlpha ((juce::uint8) 128) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        LabelButton button;
        button.setButtonText ("I");
        button.setColour (juce::Label::textColourId, base);
        button.setSize (120, 140);
        button.setEnabled (c.enabled);

        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        {
            // The context is closed before the pixels are read.
            juce::Graphics g (image);
            button.paintButton (g, c.highlighted, c.down);
        }

        // The most opaque pixel lies inside the letter's stem.
        juce::Colour densest;
        // The search starts from a transparent colour, and a fully covered pixel is free of the
        // edge smoothing that would lower its alpha.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > densest.getAlpha())
                    densest = image.getPixelAt (x, y);

        EXPECT_TRUE (coloursNear (densest, c.expected, 2));
        EXPECT_GT (opaqueBounds (image, 20).getHeight(), 50) << "text height follows the button height";
    }
}
