/*
 * Draws popup menus, tooltips, combo boxes and a window title bar off screen and probes single
 * pixels, next to checks of the sizes and positions the look-and-feel calculates. Images start out
 * transparent, so alpha 0 means that nothing was drawn there. Probe coordinates are worked out by
 * hand for one fixed size, mainly an item 40 pixels high, and have to be recalculated when a
 * proportion in the drawing code changes. Where text is measured, expected positions are built
 * from that measurement instead of fixed numbers.
 */
#include "WidgetTestSupport.h"

#include "widgets/ParameterComboBox.h"
#include "widgets/ShapeButtons.h"

namespace
{
class MenuDrawingTest : public WidgetFixture
{
protected:
    // Static because it supplies the default argument of drawItem(), where a non-static member
    // could not be called.
    static juce::PopupMenu::Options optionsWithHeight (int itemHeight)
    {
        return juce::PopupMenu::Options().withStandardItemHeight (itemHeight);
    }

    // One item drawn into a transparent 200 x 40 image, at the standard height 40.
    juce::Image drawItem (const juce::PopupMenu::Item& item, bool highlighted,
                          const juce::PopupMenu::Options& options = optionsWithHeight (40))
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, 0, 200, 40 }, highlighted, item, options);
        return image;
    }

    static juce::PopupMenu::Item item (const juce::String& text)
    {
        juce::PopupMenu::Item result (text);
        // Not 0, because the sub-menu test below expects an item with id 0 to behave differently.
        result.itemID = 1;
        return result;
    }

    // The brightest pixel of the text, in the middle of the item.
    static juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starts as transparent black with brightness 0, and that is what comes back if the area
        // holds nothing brighter. Brightness is the largest channel, so pure red ranks as high as
        // white.
        juce::Colour best;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt (x, y);
        return best;
    }

    // The block colours of a normal and a highlighted item, written out so that a changed palette
    // shows up here as well.
    const juce::Colour itemBackground { 0xff373737 };
    const juce::Colour highlight { 0xff72654e };
};
} // namespace

TEST_F (MenuDrawingTest, MetricsFollowTheStandardItemHeight)
{
    // At height 40 the font is 40 x 0.456 = 18.24 high, and the border below is a quarter of the
    // height, 10.
    EXPECT_NEAR (lookAndFeel.getPopupMenuItemFont (40).getHeight(), 18.24f, 1.0e-3f);
    EXPECT_EQ (lookAndFeel.getPopupMenuItemFont (40).getTypefacePtr(), lookAndFeel.getRegularTypeface());
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSizeWithOptions (optionsWithHeight (40)), 10);
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 10)
        << "a menu without a standard height is sized for the base unit";

    const auto font = lookAndFeel.getPopupMenuItemFont (40);
    // Rounds up to whole pixels, as the ideal width is expected to. It measures with the font for
    // height 40, which also serves the rows with height 0, since those are sized like 40.
    const auto widthOf = [&font] (const char* text) { return (int) std::ceil (font.getStringWidthFloat (text)); };

    struct Case
    {
        const char* text;
        bool separator;
        int itemHeight;
        int expectedWidth, expectedHeight;
    };

    // A separator is 2 x 40 wide and 40 / 4 high. Text adds 80 to its widest line, and a second
    // line raises the height to 1.5 x 40 = 60. The two-line rows put the longer line once second
    // and once first, so measuring a fixed line would fail one of them.
    const Case cases[] {
        { "", true, 40, 80, 10 },
        { "Load preset", false, 40, widthOf ("Load preset") + 80, 40 },
        { "About\nupdate available", false, 40, widthOf ("update available") + 80, 60 },
        { "A much longer first line\nshort", false, 40, widthOf ("A much longer first line") + 80, 60 },
        // The framework's own menus set no standard height: sized for the base unit, not collapsed.
        { "", true, 0, 80, 10 },
        { "Load preset", false, 0, widthOf ("Load preset") + 80, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text).replace ("\n", "|") + " at " + juce::String (c.itemHeight));
        // Start at -1, a size no row expects, so an output that is left unwritten fails.
        int width = -1, height = -1;
        lookAndFeel.getIdealPopupMenuItemSize (c.text, c.separator, c.itemHeight, width, height);

        EXPECT_EQ (width, c.expectedWidth);
        EXPECT_EQ (height, c.expectedHeight);
    }
}

TEST_F (MenuDrawingTest, ItemOfAMenuWithoutAHeightIsDrawnForTheBaseUnit)
{
    // Moves the unit off its base, so an item that took its height from the current unit would
    // differ from the one drawn at 40.
    lookAndFeel.unit = 41.76f;
    const auto drawn = drawItem (item ("Audio/MIDI Settings..."), false, juce::PopupMenu::Options());
    const auto expected = drawItem (item ("Audio/MIDI Settings..."), false);

    // ASSERT ends the test at the first differing pixel instead of reporting up to 8000 of them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (drawn.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (MenuDrawingTest, ItemBlockIsInsetByTheItemHeight)
{
    // At h = 40 the block spans x 14.4 to 185.6 and y 4.8 to 35.2.
    const auto image = drawItem (item ("Presets"), false);

    // One probe just outside each side of the block. Columns 14 and 185 and rows 4 and 35 are only
    // partly covered, so they are left out here and in the inside probes.
    for (const auto& [x, y] : { std::pair { 13, 20 }, { 187, 20 }, { 100, 3 }, { 100, 36 } })
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    // These pixels lie wholly inside: column 15 begins after 14.4, and row 34 ends at 35, before
    // 35.2.
    for (const auto& [x, y] : { std::pair { 15, 20 }, { 184, 20 }, { 20, 5 }, { 20, 34 } })
        EXPECT_TRUE (opaqueColourNear (image.getPixelAt (x, y), itemBackground)) << x << ", " << y;

    EXPECT_TRUE (coloursNear (brightestIn (image, { 60, 8, 80, 24 }), juce::Colours::white, 12)) << "text in white";
}

TEST_F (MenuDrawingTest, ItemStates)
{
    struct Case
    {
        const char* name;
        bool enabled, highlighted, ticked;
        juce::Colour ownColour; // transparent black: none
        juce::Colour expectedBlock, expectedText;
    };

    const juce::Colour none, red (0xffff0000);
    // The rows fix an order of precedence: disabled beats highlighted, and highlighted beats the
    // item's own colour. The disabled text is halfway between block and white: (0x37 + 0xff) / 2 =
    // 0x9b.
    const Case cases[] {
        { "plain", true, false, false, none, itemBackground, juce::Colours::white },
        { "highlighted", true, true, false, none, highlight, juce::Colours::white },
        { "own colour", true, false, false, red, itemBackground, red },
        { "own colour highlighted", true, true, false, red, highlight, juce::Colours::white },
        // Half-alpha white over the block.
        { "disabled", false, false, false, none, itemBackground, juce::Colour (0xff9b9b9b) },
        { "disabled under the mouse", false, true, false, none, itemBackground, juce::Colour (0xff9b9b9b) },
        { "ticked", true, false, true, none, itemBackground, juce::Colours::white },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Wide letters with solid strokes, so that some pixels reach the full text colour.
        auto menuItem = item ("MMMM");
        menuItem.isEnabled = c.enabled;
        menuItem.isTicked = c.ticked;
        menuItem.colour = c.ownColour;
        const auto image = drawItem (menuItem, c.highlighted);

        EXPECT_TRUE (opaqueColourNear (image.getPixelAt (30, 20), c.expectedBlock));
        EXPECT_TRUE (coloursNear (brightestIn (image, { 60, 8, 80, 24 }), c.expectedText, 12));

        // A tick is an outline along the block's left edge (x = 14.4), no mark.
        const auto edge = image.getPixelAt (14, 20);
        // Column 14 is the one the edge at 14.4 crosses. For the normal block, brightness 0x37 /
        // 255 = 0.22, an outline has to push it above 0.42; without a tick it must stay below.
        EXPECT_EQ (edge.getBrightness() > c.expectedBlock.getBrightness() + 0.2f, c.ticked);
        EXPECT_TRUE (opaqueColourNear (image.getPixelAt (25, 20), c.expectedBlock)) << "no tick mark";
    }
}

TEST_F (MenuDrawingTest, SubMenuArrowAndSeparator)
{
    // The rule under test: an arrow appears if the sub-menu holds a real item or if the item's id
    // is 0. A sub-menu of separators alone counts as having no items, which makes the id decide.
    juce::PopupMenu realSubMenu, separatorsOnly;
    realSubMenu.addItem ("Inner", [] {});
    separatorsOnly.addSeparator();

    struct Case
    {
        const char* name;
        juce::PopupMenu* subMenu;
        int itemId;
        bool arrow;
    };

    const Case cases[] {
        { "no sub-menu", nullptr, 1, false },
        { "sub-menu with an item", &realSubMenu, 1, true },
        { "only separators, id 0", &separatorsOnly, 0, true },
        { "only separators, id 1", &separatorsOnly, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto menuItem = item ("Sub");
        menuItem.itemID = c.itemId;
        // The item owns its sub-menu through a unique_ptr, so it gets a copy and the two originals
        // stay usable for the other rows.
        if (c.subMenu != nullptr)
            menuItem.subMenu = std::make_unique<juce::PopupMenu> (*c.subMenu);

        // The arrow, 7.3 pixels wide, sits at x 169.2 to 176.4 and y 16.4 to 23.6.
        const auto arrowPixel = drawItem (menuItem, false).getPixelAt (171, 20);
        EXPECT_TRUE (opaqueColourNear (arrowPixel, c.arrow ? juce::Colours::white : itemBackground));
    }

    // Drawn as highlighted on purpose: even then a separator must leave all pixels transparent.
    auto separator = item ({});
    separator.isSeparator = true;
    EXPECT_EQ (maxAlpha (drawItem (separator, true)), 0) << "a separator is only a gap";
}

TEST_F (MenuDrawingTest, MenuBackgroundHasAFaintOutline)
{
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        // The inner block ends the graphics context before the pixels are read.
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackground (g, 100, 60);
    }

    const juce::Colour background (0xff252525);
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (50, 30), background));
    // One pixel in from the edge the plain background is back, so the outline is one pixel thick.
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (1, 30), background));

    // Alpha 0x1a is 26 / 255, about a tenth of white: 37 + 0.102 x 218 gives about 59 per channel,
    // against 37 for the background.
    const auto outline = background.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    for (const auto& [x, y] : { std::pair { 0, 30 }, { 99, 30 }, { 50, 0 }, { 50, 59 } })
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, y), outline, 2)) << x << ", " << y;
}

//==============================================================================
using TooltipTest = WidgetFixture;

TEST_F (TooltipTest, TipFlipsAwayFromTheNearerEdges)
{
    const juce::String tip ("Reduces the sibilance");
    const auto layout = lookAndFeel.layoutTooltipText (tip, juce::Colours::black);
    // The text plus 12 pixels on the left and right and 8 above and below. The colour passed to
    // the layout does not matter here, only its size.
    const auto w = (int) (layout.getWidth() + 24.0f);
    const auto h = (int) (layout.getHeight() + 16.0f);
    // Placed away from the origin, so that a calculation that forgets the parent's position fails.
    const juce::Rectangle<int> parent (100, 50, 1000, 800); // centre 600, 450

    struct Case
    {
        const char* name;
        juce::Point<int> mouse;
        int expectedX, expectedY;
    };

    // Left of the centre the tip starts 24 to the right of the mouse, 300 + 24 = 324; right of it
    // the tip ends 12 before the mouse. Vertically the distance is 6 either way. A mouse exactly
    // on the centre counts as upper left, 600 + 24 = 624 and 450 + 6 = 456.
    const Case cases[] {
        { "upper left", { 300, 200 }, 324, 206 },
        { "upper right", { 900, 200 }, 900 - w - 12, 206 },
        { "lower left", { 300, 700 }, 324, 700 - h - 6 },
        { "lower right", { 900, 700 }, 900 - w - 12, 700 - h - 6 },
        { "on the centre", { 600, 450 }, 624, 456 },
        { "pushed back inside", { 1090, 840 }, 1090 - w - 12, 840 - h - 6 },
        { "kept inside on the left", { 105, 55 }, 129, 61 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, c.mouse, parent), juce::Rectangle<int> (c.expectedX, c.expectedY, w, h));
    }

    EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 10, 10 }, { 0, 0, 60, 20 }), juce::Rectangle<int> (0, 0, 60, 20))
        << "a tip larger than its parent shrinks to it";
}

TEST_F (TooltipTest, LongTipsWrapIntoBalancedLines)
{
    const juce::String longTip ("Listen to what the detector hears: the band that triggers the reduction, "
                                "soloed, so that the frequency range can be set by ear");
    const auto wrapped = lookAndFeel.layoutTooltipText (longTip, juce::Colours::white);

    EXPECT_LE (wrapped.getWidth(), 400.0f);
    // With at least two lines, the first and the last compared below are different lines.
    ASSERT_GE (wrapped.getNumLines(), 2);

    const auto first = wrapped.getLine (0).getLineBoundsX().getLength();
    const auto last = wrapped.getLine (wrapped.getNumLines() - 1).getLineBoundsX().getLength();
    // Filling lines greedily can leave a short remainder at the end; the last line has to be
    // longer than 0.6 of the first.
    EXPECT_GT (last, first * 0.6f) << "balanced, not one full line and a short one";

    // A line break in the text is kept, although both words would fit on one line.
    EXPECT_EQ (lookAndFeel.layoutTooltipText ("One\nTwo", juce::Colours::white).getNumLines(), 2);
    EXPECT_NEAR (wrapped.getLine (0).runs[0]->font.getHeight(), 16.0f, 1.0e-3f);
}

TEST_F (TooltipTest, DrawingKeepsTheTextOffTheEdges)
{
    const juce::String tip ("Mix");
    // Only the size of these bounds is used, for an image that fits the tip exactly. The mouse
    // position is irrelevant to that.
    const auto bounds = lookAndFeel.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 800, 600 });

    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
    }

    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (0, 0), juce::Colour (0xff72654e))) << "outline";
    // Column 5 lies between the outline and the text margin, so it shows the bare background.
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (5, bounds.getHeight() / 2), juce::Colour (0xff373737)));

    // White text pixels only inside the 12 and 8 pixel margins.
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    // The limits start inverted, so the first bright pixel sets all four. If there is none, left
    // stays at the image width and fails the upper limit of 14 below. The threshold of 0.6 lets
    // white through but not the outline, 0x72 / 255 = 0.45, or the background, 0.22.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    EXPECT_GE (left, 12);
    // The lower limit protects the margin; this one shows that the text really begins there, with
    // a little room for the space in front of the first glyph.
    EXPECT_LE (left, 14);
    EXPECT_LT (right, image.getWidth() - 12);
    EXPECT_GE (top, 8);
    EXPECT_LT (bottom, image.getHeight() - 8);
}

//==============================================================================
using ComboBoxDrawingTest = WidgetFixture;

TEST_F (ComboBoxDrawingTest, LabelStartsAfterTheTitle)
{
    juce::ComboBox probe;
    probe.setTitle ("Quality");
    // The title is measured at height 30, so the rows that use titleWidth have to keep that
    // height.
    probe.setSize (400, 30);
    const auto titleWidth = lookAndFeel.getComboBoxTextWidth (probe);
    ASSERT_GT (titleWidth, 40);

    struct Case
    {
        const char* name;
        const char* title;
        int width, height;
        int expectedX, expectedWidth;
    };

    // The gap after the title is a quarter of the height: 7.5 at 30 and 10 at 40. The label takes
    // what is left of the width, 200 - 10 = 190 without a title, and stops at 0 when the title
    // fills the box or is wider than it.
    const Case cases[] {
        { "wide box", "Quality", 200, 30, (int) ((float) titleWidth + 7.5f), 200 - (int) ((float) titleWidth + 7.5f) },
        { "title as wide as the box", "Quality", titleWidth, 30, (int) ((float) titleWidth + 7.5f), 0 },
        { "title wider than the box", "Quality", titleWidth / 2, 30, (int) ((float) titleWidth + 7.5f), 0 },
        { "no title", "", 200, 40, 10, 190 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box;
        box.setTitle (c.title);
        box.setSize (c.width, c.height);

        juce::Label label;
        // A border that positionComboBoxText() has to remove, as checked below.
        label.setBorderSize ({ 1, 5, 1, 5 });
        lookAndFeel.positionComboBoxText (box, label);

        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (c.expectedX, 0, c.expectedWidth, c.height));
        EXPECT_TRUE (label.getBorderSize().isEmpty());
        EXPECT_NEAR (label.getFont().getHeight(), (float) c.height * 0.7f, 1.0e-3f);
        EXPECT_EQ (label.getFont().getTypefaceStyle(), "Regular");
    }
}

TEST_F (ComboBoxDrawingTest, DrawsItsBoldTitleAndTheChoiceButNoBoxOrArrow)
{
    ParameterTreeHost host;
    ParameterComboBox box (host.apvts, "Quality");
    box.setBounds (0, 0, 300, 30);
    pump();

    const auto image = snapshot (box);
    const auto titleWidth = lookAndFeel.getComboBoxTextWidth (box);
    // The first child is the label that JUCE's combo box creates for the chosen text.
    const auto label = box.getChildComponent (0)->getBounds();

    int textRight = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // Skips antialiased edges, where a colour comparison would be unreliable, and leaves
            // the solid parts of the glyphs.
            if (pixel.getAlpha() < 230)
                continue;

            textRight = juce::jmax (textRight, x);
            // The measured title width divides the two colours: grey for the title, the accent for
            // the choice.
            const auto expected = x < titleWidth ? juce::Colour (0xff757575) : juce::Colour (0xffbfa575);
            EXPECT_TRUE (opaqueColourNear (pixel, expected)) << x << ", " << y;
            EXPECT_FALSE (x >= titleWidth && x < label.getX()) << "gap between title and choice";
        }

    EXPECT_GT (textRight, label.getX()) << "the chosen item shows";
    // An arrow at the right end of the 300 pixel box would move the last solid pixel past 260.
    EXPECT_LT (textRight, 260) << "no arrow at the right end";
    EXPECT_EQ (image.getPixelAt (295, 15).getAlpha(), 0) << "no background";
}

TEST_F (ComboBoxDrawingTest, TitleStaysInsideANarrowBox)
{
    juce::ComboBox box;
    box.setTitle ("A very long combo box title");
    box.setSize (60, 30);

    // Wider than the 60 pixel box, so a title that runs over would land in the image and be seen
    // instead of being cut off at its edge.
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, 60, 30, false, 0, 0, 0, 0, box);
    }

    EXPECT_GT (maxAlpha (image), 200);
    EXPECT_LE (opaqueBounds (image, 0).getRight(), 60);
}

TEST_F (ComboBoxDrawingTest, PlaceholderIsTheAccentAtHalfAlpha)
{
    juce::ComboBox box;
    box.setTitle ("Preset");
    box.setTextWhenNothingSelected ("none");
    box.setBounds (0, 0, 300, 40);

    const auto image = snapshot (box);
    const auto titleWidth = lookAndFeel.getComboBoxTextWidth (box);

    // Looks for the highest alpha, not the brightest pixel: where a glyph covers a pixel fully,
    // its alpha is that of the text colour, here 128.
    juce::Colour densest;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = titleWidth + 1; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > densest.getAlpha())
                densest = image.getPixelAt (x, y);

    EXPECT_TRUE (coloursNear (densest, juce::Colour (0xffbfa575).withAlpha ((juce::uint8) 128), 3));
}

//==============================================================================
using DocumentWindowDrawingTest = WidgetFixture;

TEST_F (DocumentWindowDrawingTest, TitleBarIsPlainAndHasOnlyACloseButton)
{
    // The last argument keeps the window off the desktop, so no native window is made.
    juce::DocumentWindow window ("Window", juce::Colours::black, juce::DocumentWindow::allButtons, false);

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawDocumentWindowTitleBar (window, g, 100, 20, 0, 100, nullptr, true);
    }
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (50, 10), juce::Colour (0xff252525)));
    // The single probe above gives the colour; this shows that the bar fills its whole area.
    EXPECT_EQ (opaqueBounds (image), juce::Rectangle<int> (0, 0, 100, 20)) << "no title text or icon";

    juce::Image untouched (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (untouched);
        // A bar of height 0 must leave the image untouched.
        lookAndFeel.drawDocumentWindowTitleBar (window, g, 100, 0, 0, 100, nullptr, true);
    }
    EXPECT_EQ (maxAlpha (untouched), 0);

    // createDocumentWindowButton() hands over ownership, so the result goes into a unique_ptr even
    // where null is expected; a button returned by mistake is then deleted.
    EXPECT_EQ (std::unique_ptr<juce::Button> (lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::minimiseButton)), nullptr);
    EXPECT_EQ (std::unique_ptr<juce::Button> (lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::maximiseButton)), nullptr);

    std::unique_ptr<juce::Button> close (lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    // Stops the test here if the button is missing or of another class, since it is dereferenced
    // next.
    ASSERT_NE (dynamic_cast<FixedSizeCloseButton*> (close.get()), nullptr);

    close->setSize (40, 40);
    const auto cross = snapshot (*close);
    // The strokes of the cross meet in the centre of the 40 x 40 button, so this pixel is covered.
    EXPECT_TRUE (opaqueColourNear (cross.getPixelAt (20, 20), juce::Colour (0xff757575))) << "normal colour";
}
