// The editor in a real window on a virtual display, driven by the pointer and
// keyboard of the X server: what only a shown menu, a focused window and the
// framework's own event handling reveal.

#include "EditorFixture.h"

#include "editor/PopupOverlay.h"
#include "support/OnScreen.h"

namespace
{
class EditorOnScreenTest : public EditorFixture
{
protected:
    EditorOnScreenTest()
    {
        openEditor();
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // No window manager hands a new window the keyboard here.
        focusEditorWindow();
    }

    ~EditorOnScreenTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump();
    }

    // Runs xdotool (no shell) until it has sent everything; wait for what it leads to.
    void xdotool (const juce::StringArray& arguments) { ASSERT_TRUE (OnScreen::xdotool (arguments)) << "xdotool failed"; }

    // The loop runs until the condition holds or the time is up; a loaded machine is slow.
    static bool waitFor (std::function<bool()> condition, int ms = OnScreen::timeoutMs)
    {
        return OnScreen::waitUntil (condition, juce::jmax (ms, OnScreen::timeoutMs));
    }

    // Each returns once the framework has seen the pointer there, the button down and up.
    void clickAt (juce::Point<int> screen) { ASSERT_TRUE (OnScreen::clickAt (screen)) << "click at " << screen.toString(); }

    void moveTo (juce::Point<int> screen) { ASSERT_TRUE (OnScreen::movePointerTo (screen)) << "move to " << screen.toString(); }

    void clickOn (juce::Component& component) { clickAt (component.getScreenBounds().getCentre()); }

    void pressKey (const char* key) { xdotool ({ "key", key }); }

    // With no window manager the X focus stays wherever a closed menu left it;
    // a window manager would hand it back to the editor's window.
    void focusEditorWindow() { ASSERT_TRUE (OnScreen::focusWindow (*editor)) << "the editor's window took no focus"; }

    /** Visible desktop windows besides the editor, oldest first: the open menus and dialogs. */
    std::vector<juce::Component*> otherWindows()
    {
        std::vector<juce::Component*> windows;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != editor.get() && c->isVisible())
                windows.push_back (c);

        return windows;
    }

    /** The open menu window with this many items (separators count), once it takes clicks; null when none opens. */
    juce::Component* openMenu (int numItems)
    {
        juce::Component* found = nullptr;
        waitFor ([&]
        {
            for (auto* w : otherWindows())
                if (w->getNumChildComponents() == numItems)
                    found = w;

            return found != nullptr;
        });

        if (found == nullptr || ! OnScreen::waitUntilMenuTakesClicks (*found))
            return nullptr;

        return found;
    }

    static constexpr int mainMenuItems = 14;
    enum MainMenuIndex
    {
        presetsIndex = 3,
        saveIndex = 4,
        scaleIndex = 9,
        tooltipsIndex = 10,
        aboutIndex = 12
    };

    juce::Component* openMainMenu()
    {
        clickOn (panel().mainMenuButton);
        return openMenu (mainMenuItems);
    }

    /** Opens a submenu of the main menu by resting on its entry. */
    juce::Component* openSubmenu (juce::Component& mainMenu, int index, int numItems)
    {
        moveTo (mainMenu.getChildComponent (index)->getScreenBounds().getCentre());
        return openMenu (numItems);
    }

    juce::String windowId()
    {
        return "0x" + juce::String::toHexString ((juce::pointer_sized_int) editor->getPeer()->getNativeHandle());
    }

    void screenshot (const juce::String& name)
    {
        const auto folder = juce::File (PELLOMIR2_SCREENSHOT_DIR);
        folder.createDirectory();

        EXPECT_TRUE (OnScreen::run ({ PELLOMIR2_SCREENSHOT_SCRIPT, windowId(), folder.getChildFile (name).getFullPathName() }));
        EXPECT_GT (folder.getChildFile (name).getSize(), 1000);
    }

    juce::Component* findChildOfType (juce::Component& parent, std::function<bool (juce::Component*)> matches)
    {
        for (auto* child : parent.getChildren())
            if (matches (child))
                return child;

        return nullptr;
    }
};
} // namespace

TEST_F (EditorOnScreenTest, MenuItemsHaveTheStandardHeightAndScaleOptionResizes)
{
    auto* menu = openMainMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->getChildComponent (0)->getHeight(), 40);

    auto* scaleMenu = openSubmenu (*menu, scaleIndex, 7);
    ASSERT_NE (scaleMenu, nullptr);
    clickOn (*scaleMenu->getChildComponent (5));

    EXPECT_TRUE (waitFor ([this] { return editor->getWidth() == 625; }));
    EXPECT_EQ (editor->getWidth(), 625);
    EXPECT_EQ (editor->getHeight(), 812);
    EXPECT_EQ (processor.stateManager.getDoubleValue ("ScaleSetting"), 1.25);
    EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 625);
}

TEST_F (EditorOnScreenTest, SavedPresetIsListedAndLoads)
{
    auto* mix = processor.apvts.getParameter ("Mix");
    mix->setValueNotifyingHost (0.3f);
    pump();

    auto* menu = openMainMenu();
    ASSERT_NE (menu, nullptr);
    clickOn (*menu->getChildComponent (saveIndex));

    // The framework's own file dialog: type a name into its file name box.
    ASSERT_TRUE (waitFor ([this] { return ! otherWindows().empty(); }));
    auto windows = otherWindows();
    juce::TextEditor* nameBox = nullptr;
    std::function<void (juce::Component&)> search = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (dynamic_cast<juce::FileBrowserComponent*> (&c) != nullptr)
                if (auto* box = dynamic_cast<juce::TextEditor*> (child))
                    nameBox = box;

            search (*child);
        }
    };
    search (*windows.back());
    ASSERT_NE (nameBox, nullptr);
    // The click gives the dialog's window the X focus only once it is mapped.
    ASSERT_TRUE (OnScreen::waitUntilViewable (*windows.back()));
    clickOn (*nameBox);
    xdotool ({ "type", "Mine.preset" });
    ASSERT_TRUE (waitFor ([nameBox] { return nameBox->getText().endsWith ("Mine.preset"); }));
    pressKey ("Return");

    const auto saved = processor.stateManager.presetsFolder.getChildFile ("Mine.preset");
    ASSERT_TRUE (waitFor ([saved] { return saved.existsAsFile(); }));

    mix->setValueNotifyingHost (0.9f);
    pump();

    menu = openMainMenu();
    ASSERT_NE (menu, nullptr);
    auto* presets = openSubmenu (*menu, presetsIndex, 1);
    ASSERT_NE (presets, nullptr);
    clickOn (*presets->getChildComponent (0));

    waitFor ([this] { return std::abs (processor.apvts.getRawParameterValue ("Mix")->load() - 30.0f) < 0.01f; });
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("Mix")->load(), 30.0f, 0.01f);
}

TEST_F (EditorOnScreenTest, TooltipAppearsWhenTheyAreSwitchedOn)
{
    auto* menu = openMainMenu();
    ASSERT_NE (menu, nullptr);
    clickOn (*menu->getChildComponent (tooltipsIndex));
    ASSERT_TRUE (waitFor ([this] { return editor->areTooltipsEnabled(); }));

    moveTo (panel().qualityBox.getScreenBounds().getCentre());

    auto* tip = findChildOfType (*editor, [] (auto* c) { return dynamic_cast<juce::TooltipWindow*> (c) != nullptr; });
    ASSERT_NE (tip, nullptr);
    EXPECT_TRUE (waitFor ([tip] { return tip->isVisible(); }, 4000));
}

TEST_F (EditorOnScreenTest, AboutPageClosesWithEscape)
{
    auto* menu = openMainMenu();
    ASSERT_NE (menu, nullptr);
    clickOn (*menu->getChildComponent (aboutIndex));

    auto* overlay = findChildOfType (*editor, [] (auto* c) { return dynamic_cast<PopupOverlay*> (c) != nullptr; });
    ASSERT_NE (overlay, nullptr);
    ASSERT_TRUE (waitFor ([overlay] { return overlay->isVisible(); }));

    // The closed menu left the X focus elsewhere; a key goes where the X focus is,
    // and closes the page wherever the window's focus-in put the keyboard focus.
    focusEditorWindow();
    pressKey ("Escape");
    EXPECT_TRUE (waitFor ([overlay] { return ! overlay->isVisible(); }));
}

// The window's focus-in can hand the keyboard focus back to a control behind the
// page for a moment; a key that comes then still closes the page. The key goes
// in through the window's peer, as the X key event does, before the loop runs.
TEST_F (EditorOnScreenTest, EscapeClosesTheAboutPageWhereverTheFocusIs)
{
    auto* overlay = dynamic_cast<PopupOverlay*> (
        findChildOfType (*editor, [] (auto* c) { return dynamic_cast<PopupOverlay*> (c) != nullptr; }));
    ASSERT_NE (overlay, nullptr);

    struct Row
    {
        const char* name;
        std::function<juce::Component*()> focused;
        juce::KeyPress key;
        bool closes;
    };
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    const auto shiftEscape = juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0);
    // Showing the page put the focus on its side.
    const auto pageControl = [] { return juce::Component::getCurrentlyFocusedComponent(); };
    const Row rows[] = {
        { "Escape, focus on the menu button", [this] { return &panel().mainMenuButton; }, escape, true },
        { "Shift+Escape, focus on the menu button", [this] { return &panel().mainMenuButton; }, shiftEscape, true },
        { "Escape, focus on the quality list", [this] { return &panel().qualityBox; }, escape, true },
        { "Escape, focus on the page", pageControl, escape, true },
        { "a, focus on the menu button", [this] { return &panel().mainMenuButton; }, juce::KeyPress ('a'), false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        editor->showAboutPage();
        ASSERT_TRUE (waitFor ([overlay] { return overlay->isShowing(); }));

        auto* target = row.focused();
        ASSERT_NE (target, nullptr);
        ASSERT_TRUE (editor->isParentOf (target));
        target->grabKeyboardFocus();
        ASSERT_TRUE (target->hasKeyboardFocus (true));

        editor->getPeer()->handleKeyPress (row.key);
        EXPECT_EQ (overlay->isVisible(), ! row.closes);
        overlay->hide();
        pump();
    }
}

TEST_F (EditorOnScreenTest, ClosingTheEditorWithTheMenuOpenClosesTheMenu)
{
    auto* menu = openMainMenu();
    ASSERT_NE (menu, nullptr);
    ASSERT_NE (openSubmenu (*menu, scaleIndex, 7), nullptr);

    editor.reset();

    EXPECT_TRUE (waitFor ([this] { return otherWindows().empty(); }));
    EXPECT_FALSE (processor.stateManager.containsKey ("ScaleSetting"));
}

TEST_F (EditorOnScreenTest, ClosingTheEditorWithTheQualityListOpenClosesTheList)
{
    clickOn (panel().qualityBox);
    ASSERT_NE (openMenu (panel().qualityBox.getNumItems()), nullptr);

    editor.reset();

    EXPECT_TRUE (waitFor ([this] { return otherWindows().empty(); }));
}

TEST_F (EditorOnScreenTest, ScreenshotsAtThreeScales)
{
    for (const auto& [scale, name] : { std::pair<float, const char*> { 0.5f, "editor-50.png" },
                                       { 1.0f, "editor-100.png" },
                                       { 1.5f, "editor-150.png" } })
    {
        SCOPED_TRACE (name);
        editor->setScale (scale);
        ASSERT_TRUE (OnScreen::waitUntilViewableAtItsSize (*editor));
        pump();
        screenshot (name);
    }
}
