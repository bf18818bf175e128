// Escape pressed for real on a virtual display, through the X server's test
// extension: the key has to find its way from the window to the overlay.

#include "tests/editor/EditorTestSupport.h"

#include "editor/PopupOverlay.h"
#include "support/OnScreen.h"

namespace
{
struct Page : juce::Component
{
    explicit Page (bool& d) : destroyed (d)
    {
        destroyed = false;
        addAndMakeVisible (toggle);
        toggle.setBounds (10, 10, 100, 30);
    }
    ~Page() override { destroyed = true; }

    juce::ToggleButton toggle { "focus" };
    bool& destroyed;
};

// Sees the keys that the overlay passes on.
struct KeyRecordingWindow : juce::Component
{
    bool keyPressed (const juce::KeyPress&) override
    {
        sawKey = true;
        return false;
    }

    bool sawKey = false;
};

class OnScreenOverlay : public WidgetFixture
{
protected:
    OnScreenOverlay()
    {
        window.setBounds (100, 100, 500, 650);
        window.addAndMakeVisible (overlay);
        overlay.setBounds (window.getLocalBounds());
        window.addToDesktop (0);
        window.setVisible (true);
        EXPECT_TRUE (OnScreen::waitUntilViewable (window));
    }

    ~OnScreenOverlay() override { window.removeFromDesktop(); }

    // With no window manager the window gets keys only once it has the input focus.
    void focusWindow() { ASSERT_TRUE (OnScreen::focusWindow (window)); }

    KeyRecordingWindow window;
    PopupOverlay overlay;
};
} // namespace

TEST_F (OnScreenOverlay, EscapeKeysCloseThePageOtherKeysPassOn)
{
    struct Row
    {
        const char* key;
        bool shift, closes;
    };
    const Row rows[] = {
        { "a", false, false },
        { "Escape", false, true },
        { "Escape", true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.shift ? "Shift+" : "") + row.key);
        bool destroyed = false;
        window.sawKey = false;
        overlay.show (std::make_unique<Page> (destroyed), juce::Colour (0xff252525));
        focusWindow();
        // Showing the overlay put the focus on its side.
        ASSERT_TRUE (overlay.isParentOf (juce::Component::getCurrentlyFocusedComponent()));

        ASSERT_TRUE (OnScreen::pressKey (row.key, row.shift));
        ASSERT_TRUE (OnScreen::waitUntil ([&] { return destroyed || window.sawKey; }));
        EXPECT_EQ (destroyed, row.closes);
        EXPECT_EQ (overlay.isVisible(), ! row.closes);

        // While the flag the page writes to on destruction still exists.
        overlay.hide();
    }
}
