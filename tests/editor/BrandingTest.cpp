/*
 * Checks the title and footer pieces by their children's bounds and fonts, and the logo by its
 * drawn pixels. Both layout tests hand a table to one helper, which sets the unit on the shared
 * look-and-feel, builds a piece and compares whole pixels exactly. The other two tests turn on
 * order: they change the default look-and-feel or a palette colour between constructions and
 * compare older pieces with newer ones.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/QuorvaneTitle.h"

namespace
{
using Branding = WidgetFixture;

struct LayoutCase
{
    const char* name;
    float unit;
    int width, height;
    juce::Rectangle<int> left, right;
};

// Builds a fresh piece at each row's unit and checks its two children.
template <typename Piece>
void expectLayouts (CalventLookAndFeelV1& lookAndFeel, std::initializer_list<LayoutCase> rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Set before the piece exists, so that construction and setSize both see this row's unit.
        lookAndFeel.unit = row.unit;
        Piece piece;
        piece.setSize (row.width, row.height);
        // A mismatch leaves the helper and skips the remaining rows, since getChildComponent gives
        // null for a missing index.
        ASSERT_EQ (piece.getNumChildComponents(), 2);
        EXPECT_EQ (piece.getChildComponent (0)->getBounds(), row.left);
        EXPECT_EQ (piece.getChildComponent (1)->getBounds(), row.right);
    }
}
} // namespace

//==============================================================================
TEST_F (Branding, TitleLayout)
{
    // The logo takes its width first, then the gap, and the title gets the rest: of 50 pixels the
    // logo takes 45 and the gap the last 5, so the title starts at 50 with no width.
    expectLayouts<QuorvaneTitle> (lookAndFeel, {
        { "base unit", 27.84f, 446, 50, { 0, 8, 45, 34 }, { 53, 8, 393, 34 } },
        { "narrower than the logo", 27.84f, 30, 50, { 0, 8, 30, 34 }, { 30, 8, 0, 34 } },
        { "gap cut to what is left", 27.84f, 50, 50, { 0, 8, 45, 34 }, { 50, 8, 0, 34 } },
        { "low band", 27.84f, 446, 5, { 0, 0, 45, 5 }, { 45, 0, 401, 5 } },
        { "150 %", 41.76f, 669, 75, { 0, 12, 68, 51 }, { 80, 12, 589, 51 } },
    });
}

TEST_F (Branding, FooterLayout)
{
    // Integer division halves the spare height: 31 - 24 = 7 gives y 3 with 4 pixels below, and 21
    // - 24 = -3 gives y -1.
    expectLayouts<QuorvaneFooter> (lookAndFeel, {
        { "base unit", 27.84f, 446, 30, { 0, 3, 223, 24 }, { 223, 3, 223, 24 } },
        { "odd pixel goes below", 27.84f, 446, 31, { 0, 3, 223, 24 }, { 223, 3, 223, 24 } },
        { "lower than the labels", 27.84f, 446, 21, { 0, -1, 223, 24 }, { 223, -1, 223, 24 } },
        { "odd width", 27.84f, 101, 30, { 0, 3, 50, 24 }, { 50, 3, 51, 24 } },
        { "150 %", 41.76f, 669, 45, { 0, 4, 334, 36 }, { 334, 4, 335, 36 } },
    });
}

TEST_F (Branding, LabelsTakeTheAccentFaceOnlyFromTheProgramsLookAndFeel)
{
    const auto accentName = juce::Font (lookAndFeel.getAccentTypeface()).getTypefaceName();
    QuorvaneTitle title;
    QuorvaneFooter footer;

    juce::LookAndFeel_V4 other;
    juce::LookAndFeel::setDefaultLookAndFeel (&other);
    QuorvaneTitle otherTitle;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    for (auto* label : { childNamed (title, "title"), childNamed (footer, "company"), childNamed (footer, "description") })
    {
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (static_cast<juce::Label*> (label)->getFont().getTypefaceName(), accentName) << label->getName();
        EXPECT_EQ (static_cast<juce::Label*> (label)->getBorderSize(), juce::BorderSize<int> (0));
    }

    // The program's look-and-feel is the default again by now, yet this title still lacks the
    // accent face: the default at construction decides.
    EXPECT_NE (static_cast<juce::Label*> (childNamed (otherTitle, "title"))->getFont().getTypefaceName(), accentName);
    EXPECT_EQ (static_cast<juce::Label*> (childNamed (footer, "description"))->getJustificationType(),
               juce::Justification::centredRight);
}

TEST_F (Branding, LogoFitsCentredAndKeepsItsFirstColour)
{
    const auto logoColour = lookAndFeel.findColour (CalventLookAndFeelV1::paletteColourId (17));
    QuorvaneLogo logo;
    logo.setSize (45, 34);

    const auto image = snapshot (logo);
    const auto bounds = opaqueBounds (image, 100);
    // 45 wide, 0.46 x 45 = 20.7 high, centred in 34.
    EXPECT_EQ (bounds.getX(), 0);
    EXPECT_EQ (bounds.getRight(), 45);
    // (34 - 20.7) / 2 = 6.65 for the top, 27.35 for the bottom.
    EXPECT_NEAR (bounds.getY(), 7, 1);
    EXPECT_NEAR (bounds.getBottom(), 27, 1);
    // Inside the bar at the top left.
    EXPECT_TRUE (coloursNear (image.getPixelAt (7, 8), logoColour));

    lookAndFeel.setColour (CalventLookAndFeelV1::paletteColourId (17), juce::Colours::red);
    EXPECT_TRUE (coloursNear (snapshot (logo).getPixelAt (7, 8), logoColour));

    QuorvaneLogo later;
    later.setSize (45, 34);
    EXPECT_TRUE (coloursNear (snapshot (later).getPixelAt (7, 8), juce::Colours::red));
}
