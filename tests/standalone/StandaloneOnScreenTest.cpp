// The standalone program's main window on a virtual display, driven by the X
// server's pointer: its Options menu and the framework's settings window, which
// are drawn while the program's look-and-feel is the process default.

#include "standalone/Pellomir2StandaloneWindow.h"
#include "widgets/CalventLookAndFeelV1.h"

#include <gtest/gtest.h>

namespace
{
class StandaloneOnScreenTest : public ::testing::Test
{
protected:
    StandaloneOnScreenTest()
    {
        window = std::make_unique<Pellomir2StandaloneWindow> (
            "Pellomir 2", juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            nullptr);
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
    }

    ~StandaloneOnScreenTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pump (100);
        window.reset();
        pump (100);
    }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // The loop runs until the condition holds or the time is up; a loaded machine is slow.
    static bool waitFor (std::function<bool()> condition, int ms = 5000)
    {
        for (int waited = 0; ! condition() && waited < ms; waited += 20)
            pump (20);

        return condition();
    }

    // Runs a tool (no shell) while the message loop keeps running; its output.
    static juce::String run (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (! process.start (command))
            return {};

        juce::String output;
        for (int waited = 0; process.isRunning() && waited < 5000; waited += 20)
        {
            output << process.readAllProcessOutput();
            pump (20);
        }

        return output + process.readAllProcessOutput();
    }

    static juce::String windowId (juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer == nullptr ? juce::String()
                               : juce::String ((juce::pointer_sized_uint) peer->getNativeHandle());
    }

    // Mapped, with every parent mapped: the X server draws it and sends it clicks.
    static bool isViewable (juce::Component& component)
    {
        const auto id = windowId (component);
        return id.isNotEmpty() && run ({ "xwininfo", "-id", id }).contains ("IsViewable");
    }

    static void clickAt (juce::Point<int> screen)
    {
        run ({ "xdotool", "mousemove", juce::String (screen.x), juce::String (screen.y), "click", "1" });
    }

    static void clickOn (juce::Component& component) { clickAt (component.getScreenBounds().getCentre()); }

    // The first visible desktop window that matches, waited for until it is viewable.
    static juce::Component* waitForDesktopWindow (std::function<bool (juce::Component&)> matches)
    {
        juce::Component* found = nullptr;
        waitFor ([&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c->isVisible() && matches (*c))
                    found = c;

            return found != nullptr && isViewable (*found);
        });

        return found;
    }

    static juce::Component* waitForMenu (int numItems)
    {
        auto* menu = waitForDesktopWindow ([numItems] (juce::Component& c)
                                           { return c.getName() == "menu" && c.getNumChildComponents() == numItems; });
        // A menu takes no click in the first moments after it opens.
        pump (400);
        return menu;
    }

    void openWindow()
    {
        ASSERT_TRUE (waitFor ([this] { return isViewable (*window); })) << "the window was never mapped";

        // Without a window manager the process takes focus only from a click into
        // one of its windows, and a menu of a process without focus closes itself.
        // The title text reacts to nothing.
        clickAt (window->localPointToGlobal (juce::Point<int> (window->getWidth() / 2, 10)));
    }

    juce::Button* findButton (const juce::String& text)
    {
        juce::Button* found = nullptr;
        forEachDescendant (*window, [&] (juce::Component& c)
        {
            if (auto* button = dynamic_cast<juce::Button*> (&c); button != nullptr && button->getButtonText() == text)
                found = button;
        });
        return found;
    }

    static void forEachDescendant (juce::Component& parent, std::function<void (juce::Component&)> visit)
    {
        for (auto* child : parent.getChildren())
        {
            visit (*child);
            forEachDescendant (*child, visit);
        }
    }

    static void screenshot (juce::Component& component, const juce::String& name)
    {
        const auto folder = juce::File (PELLOMIR2_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        run ({ PELLOMIR2_SCREENSHOT_SCRIPT, windowId (component), file.getFullPathName() });
        EXPECT_GT (file.getSize(), 1000) << name;
    }

    juce::Component* openOptionsMenu()
    {
        auto* options = findButton ("Options");
        if (options == nullptr)
            return nullptr;

        clickOn (*options);
        return waitForMenu (optionsMenuItems);
    }

    static constexpr int optionsMenuItems = 6; // four items and two separators

    std::unique_ptr<Pellomir2StandaloneWindow> window;
};

bool isControl (juce::Component& c)
{
    return dynamic_cast<juce::Label*> (&c) != nullptr || dynamic_cast<juce::Button*> (&c) != nullptr
           || dynamic_cast<juce::ComboBox*> (&c) != nullptr || dynamic_cast<juce::ListBox*> (&c) != nullptr;
}

// A box with a frame and an arrow: something drawn at its right end.
int pixelsDrawnAtTheRightEnd (juce::ComboBox& box)
{
    const auto image = box.createComponentSnapshot (box.getLocalBounds(), false);
    const auto background = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    auto drawn = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = image.getWidth() - image.getHeight(); x < image.getWidth(); ++x)
            drawn += image.getPixelAt (x, y) != background ? 1 : 0;

    return drawn;
}

// A control the user can see lies inside the window, with room for its text, and
// is not left to the program's look-and-feel, which is made for other controls.
void expectVisibleAndReadable (juce::Component& dialog, juce::Component& control)
{
    SCOPED_TRACE (juce::String (typeid (control).name()) + " \"" + control.getName() + "\"");
    EXPECT_EQ (dynamic_cast<CalventLookAndFeelV1*> (&control.getLookAndFeel()), nullptr);

    const auto bounds = dialog.getLocalArea (control.getParentComponent(), control.getBounds());
    EXPECT_FALSE (bounds.isEmpty());
    EXPECT_TRUE (dialog.getLocalBounds().contains (bounds)) << bounds.toString();

    if (auto* label = dynamic_cast<juce::Label*> (&control); label != nullptr && ! label->isBeingEdited())
    {
        const auto font = label->getLookAndFeel().getLabelFont (*label);
        const auto room = label->getBorderSize().subtractedFrom (label->getLocalBounds());
        EXPECT_LE (font.getHeight(), (float) room.getHeight()) << label->getText();
        EXPECT_LE (font.getStringWidthFloat (label->getText()), (float) room.getWidth()) << label->getText();
    }

    if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
    {
        EXPECT_GT (pixelsDrawnAtTheRightEnd (*box), box->getHeight()) << "no arrow or frame at the right end";
    }
}

void expectEveryControlVisible (juce::Component& dialog)
{
    auto checked = 0;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;

            if (isControl (*child))
            {
                expectVisibleAndReadable (dialog, *child);
                ++checked;
            }

            visit (*child);
        }
    };

    visit (dialog);
    EXPECT_GE (checked, 5) << "the settings window's controls";
}
} // namespace

TEST_F (StandaloneOnScreenTest, OptionsMenuHasReadableItems)
{
    openWindow();
    auto* menu = openOptionsMenu();
    ASSERT_NE (menu, nullptr) << "no Options menu opened";

    // Four items at the standard height of the base unit, two separators, the border around them.
    const int expectedHeights[] { 40, 10, 40, 40, 10, 40 };
    for (int i = 0; i < optionsMenuItems; ++i)
        EXPECT_EQ (menu->getChildComponent (i)->getHeight(), expectedHeights[i]) << "item " << i;

    EXPECT_EQ (menu->getHeight(), 4 * 40 + 2 * 10 + 2 * 10);

    // Each text fits into its item block (inset by 3 x 0.12 x 40 on each side).
    const CalventLookAndFeelV1 lookAndFeel;
    const auto font = lookAndFeel.getPopupMenuItemFont (40);
    for (const auto* text : { "Audio/MIDI Settings...", "Save current state...", "Load a saved state...", "Reset to default state" })
        EXPECT_LE (font.getStringWidthFloat (text), (float) menu->getChildComponent (0)->getWidth() - 6.0f * 4.8f) << text;

    screenshot (*window, "standalone-options-menu.png");
}

TEST_F (StandaloneOnScreenTest, SettingsWindowShowsEveryControl)
{
    struct Route
    {
        const char* name;
        std::function<void()> open;
    };

    const Route routes[] {
        { "Options menu",
          [this]
          {
              if (auto* menu = openOptionsMenu())
                  clickOn (*menu->getChildComponent (0));
          } },
        { "input-muted banner",
          [this]
          {
              if (auto* button = findButton ("Settings..."))
                  clickOn (*button);
          } },
        // A reset makes a new editor and a new banner.
        { "input-muted banner after a reset",
          [this]
          {
              const juce::Component::SafePointer<juce::Component> oldContent (window->getContentComponent());

              if (auto* menu = openOptionsMenu())
                  clickOn (*menu->getChildComponent (optionsMenuItems - 1));

              waitFor ([&oldContent] { return oldContent == nullptr; });

              if (auto* button = findButton ("Settings..."))
                  clickOn (*button);
          } },
    };

    openWindow();

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        route.open();

        auto* dialog = waitForDesktopWindow ([] (juce::Component& c) { return c.getName() == "Audio/MIDI Settings"; });
        ASSERT_NE (dialog, nullptr) << "no settings window opened";
        expectEveryControlVisible (*dialog);

        if (juce::String (route.name) == "Options menu")
            screenshot (*dialog, "standalone-audio-settings.png");

        const juce::Component::SafePointer<juce::Component> open (dialog);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        ASSERT_TRUE (waitFor ([&open] { return open == nullptr; })) << "the settings window stays";
        clickAt (window->localPointToGlobal (juce::Point<int> (window->getWidth() / 2, 10)));
    }
}
