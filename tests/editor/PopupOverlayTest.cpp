/*
 * Checks PopupOverlay through direct calls, with no window on a screen: where it puts the close
 * button and the page, what ends a page's life, and what it paints itself. Each test reads
 * ownership from the bool it handed to the page, which flips once the overlay lets the page go.
 * Keys are handed straight to keyPressed, so keyboard focus plays no part.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/PopupOverlay.h"

namespace
{
using Overlay = WidgetFixture;

// A page that reports its own destruction.
struct Page : juce::Component
{
    // Clears the flag as well, so one bool can serve a new page whatever it held before.
    explicit Page (bool& d) : destroyed (d) { destroyed = false; }
    ~Page() override { destroyed = true; }
    bool& destroyed;
};

const auto background = juce::Colour (0xff252525);
} // namespace

//==============================================================================
TEST_F (Overlay, Layout)
{
    struct Row
    {
        const char* name;
        float unit;
        int width, height;
        juce::Rectangle<int> close, page;
    };
    // The second row is the first times 1.5: the unit goes from 27.84 to 41.76, the button from 50
    // to 75 and the page from 400 by 580 to 600 by 870. In the third the button is cut to the
    // overlay's 30 by 20 and the page ends up empty, not negative in size.
    const Row rows[] = {
        { "design width", 27.84f, 500, 650, { 450, 0, 50, 50 }, { 50, 50, 400, 580 } },
        { "150 %", 41.76f, 750, 975, { 675, 0, 75, 75 }, { 75, 75, 600, 870 } },
        { "smaller than the close button", 27.84f, 30, 20, { 0, 0, 30, 20 }, { 50, 20, 0, 0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        lookAndFeel.unit = row.unit;
        PopupOverlay overlay;
        bool destroyed = false;
        overlay.setSize (row.width, row.height);
        overlay.show (std::make_unique<Page> (destroyed), background);

        EXPECT_EQ (childrenOfType<CloseButton> (overlay)[0]->getBounds(), row.close);
        EXPECT_EQ (overlay.getContent()->getBounds(), row.page);
    }
}

TEST_F (Overlay, EveryWayOfClosingDestroysThePage)
{
    PopupOverlay overlay;
    overlay.setSize (500, 650);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getContent(), nullptr);

    bool first = false, second = false;
    overlay.show (std::make_unique<Page> (first), background);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.isAlwaysOnTop());
    EXPECT_EQ (overlay.getContent()->findColour (juce::ResizableWindow::backgroundColourId), background);
    // The page lies in front of the close button.
    EXPECT_EQ (overlay.getIndexOfChildComponent (overlay.getContent()), 1);

    // Showing a second page without hiding the first must destroy the first and leave the second
    // alive.
    overlay.show (std::make_unique<Page> (second), background);
    EXPECT_TRUE (first);
    EXPECT_FALSE (second);

    click (*childrenOfType<CloseButton> (overlay)[0]);
    EXPECT_TRUE (second);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isAlwaysOnTop());

    struct Key
    {
        const char* name;
        juce::KeyPress key;
        bool closes;
    };
    const Key keys[] = {
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true },
        { "Shift+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), true },
        { "Ctrl+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), true },
        { "a", juce::KeyPress ('a'), false },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey), false },
    };

    for (const auto& row : keys)
    {
        SCOPED_TRACE (row.name);
        bool destroyed = false;
        overlay.show (std::make_unique<Page> (destroyed), background);
        // The return value says whether the key was used up; false lets it travel on to the
        // parent.
        EXPECT_EQ (overlay.keyPressed (row.key), row.closes);
        EXPECT_EQ (destroyed, row.closes);
        EXPECT_EQ (overlay.isVisible(), ! row.closes);
        // Rows that do not close leave their page open. It has to go while this round's flag still
        // exists, because its destructor writes to it.
        overlay.hide();
    }

    bool last = false;
    {
        PopupOverlay owner;
        owner.show (std::make_unique<Page> (last), background);
    }
    EXPECT_TRUE (last);
}

TEST_F (Overlay, PaintsThePageBackgroundOnlyWithAPage)
{
    PopupOverlay overlay;
    overlay.setSize (100, 100);

    // The overlay's own paint, without the close button.
    const auto paintOnly = [&overlay]
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        overlay.paint (g);
        return image;
    };

    EXPECT_EQ (maxAlpha (paintOnly()), 0);

    bool destroyed = false;
    overlay.show (std::make_unique<Page> (destroyed), background);
    EXPECT_EQ (paintOnly().getPixelAt (10, 95), background);
}
