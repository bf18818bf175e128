// Escape pressed for real on a virtual display, through the X server's test
// extension: the key has to find its way from the window to the overlay.

#include "tests/editor/EditorTestSupport.h"

#include "editor/PopupOverlay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

class OnScreenOverlay : public WidgetFixture
{
protected:
    OnScreenOverlay()
    {
        display = XOpenDisplay (nullptr);
        window.setBounds (100, 100, 500, 650);
        window.addAndMakeVisible (overlay);
        overlay.setBounds (window.getLocalBounds());
        window.addToDesktop (0);
        window.setVisible (true);
        pump();
    }

    ~OnScreenOverlay() override
    {
        window.removeFromDesktop();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // With no window manager the window gets keys only once it has the input focus.
    void focusWindow()
    {
        const auto handle = (::Window) (juce::pointer_sized_int) window.getWindowHandle();
        XSetInputFocus (display, handle, RevertToParent, CurrentTime);
        XSync (display, False);
        pump();
    }

    void press (KeySym symbol, bool withShift)
    {
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        const auto code = XKeysymToKeycode (display, symbol);

        if (withShift)
            XTestFakeKeyEvent (display, shift, True, 0);
        XTestFakeKeyEvent (display, code, True, 0);
        XTestFakeKeyEvent (display, code, False, 0);
        if (withShift)
            XTestFakeKeyEvent (display, shift, False, 0);
        XSync (display, False);
        pump();
        pump();
    }

    Display* display = nullptr;
    juce::Component window;
    PopupOverlay overlay;
};
} // namespace

TEST_F (OnScreenOverlay, EscapeKeysCloseThePageOtherKeysPassOn)
{
    ASSERT_NE (display, nullptr) << "needs the virtual display";

    struct Row
    {
        const char* name;
        KeySym key;
        bool shift, closes;
    };
    const Row rows[] = {
        { "a", XK_a, false, false },
        { "Escape", XK_Escape, false, true },
        { "Shift+Escape", XK_Escape, true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        bool destroyed = false;
        overlay.show (std::make_unique<Page> (destroyed), juce::Colour (0xff252525));
        focusWindow();
        // Showing the overlay put the focus on its side.
        ASSERT_TRUE (overlay.isParentOf (juce::Component::getCurrentlyFocusedComponent()));

        press (row.key, row.shift);
        EXPECT_EQ (destroyed, row.closes);
        EXPECT_EQ (overlay.isVisible(), ! row.closes);
    }
}
