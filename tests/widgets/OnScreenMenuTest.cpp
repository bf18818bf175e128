// Menus opened for real on a virtual display: the item heights they are shown
// with, which only a real menu window reveals.

#include "WidgetTestSupport.h"

#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterSlider.h"
#include "widgets/SliderTextBox.h"

namespace
{
// A window of our own on the virtual display, and the menu windows that open besides it.
class OnScreenFixture : public WidgetFixture
{
protected:
    OnScreenFixture()
    {
        // The window is placed and given its peer before it is shown; the pump then lets the
        // resulting messages run, so a test starts from a settled desktop.
        window.setBounds (100, 100, 400, 300);
        window.addToDesktop (0);
        window.setVisible (true);
        pump();
    }

    ~OnScreenFixture() override
    {
        // Menus a test left open are closed first, and the pump lets them go while our window is
        // still on the desktop.
        juce::PopupMenu::dismissAllActiveMenus();
        pump();
        window.removeFromDesktop();
    }

    // The one visible desktop window besides ours. Menus are built at once; looked
    // at before the loop runs, since a menu whose process has no focused window
    // (no window manager here) closes itself.
    juce::Component* openWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        // Our own window is told apart by its address and hidden windows are passed over, so null
        // means that nothing else is showing.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* other = desktop.getComponent (i); other != &window && other->isVisible())
                return other;

        return nullptr;
    }

    // Heights in child order, separators included. The list is empty when no window opened, and
    // expectStandardItems then fails on its minimum count instead of passing with nothing to
    // compare.
    std::vector<int> openMenuItemHeights()
    {
        std::vector<int> heights;

        if (auto* menu = openWindow())
            for (auto* item : menu->getChildren())
                heights.push_back (item->getHeight());

        return heights;
    }

    // The knob placed in our window, with its value text's editor shown.
    juce::TextEditor* openValueEditor (ParameterKnob& knob)
    {
        // The knob needs its size and a visible parent before the editor is shown. The knob is a
        // local of the calling test, so it leaves the window before the fixture is torn down. The
        // result may be null, and callers assert on it before use.
        knob.setBounds (0, 0, 120, 160);
        window.addAndMakeVisible (knob);

        auto* valueBox = valueBoxOf (knob);
        if (valueBox == nullptr)
            return nullptr;

        valueBox->showEditor();
        return valueBox->getCurrentTextEditor();
    }

    // A single right press at (5, 5) that did not come from a drag, with the same component as
    // target and origin. It can be handed straight to mouseDown, without a peer or a real pointer.
    static juce::MouseEvent rightClickOn (juce::Component& component)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                 juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
                 now, { 5.0f, 5.0f }, now, 1, false };
    }

    // Owns the parameters that the knobs and boxes attach to; as a fixture member it outlives
    // those controls, which are locals of the tests.
    ParameterTreeHost host;
    juce::Component window;
};

// An editor width in pixels and the menu item height that must follow from it.
struct MenuCase
{
    int editorWidth;
    int itemHeight;
};

class OnScreenMenuTest : public OnScreenFixture, public ::testing::WithParamInterface<MenuCase>
{
protected:
    // Scales the unit with the editor width: 500 gives 27.84, 250 gives 13.92 and 750 gives 41.76.
    // This runs before the test body, so the controls built there already see the scaled unit.
    OnScreenMenuTest() { lookAndFeel.unit = (float) GetParam().editorWidth / 500.0f * 27.84f; }

    // Separators are shorter; every other item must have the standard height.
    void expectStandardItems (const std::vector<int>& heights, size_t minimumItems)
    {
        // Counting exact matches keeps a menu made of nothing but short items from passing the
        // loop below.
        const auto standard = (size_t) std::count (heights.begin(), heights.end(), GetParam().itemHeight);
        EXPECT_GE (standard, minimumItems);

        // The half is an integer: 20 for a height of 40, 9 for 19 and 30 for 61. A height between
        // the half and the standard fails, so an item that is slightly off cannot pass as a
        // separator.
        for (const auto h : heights)
            EXPECT_TRUE (h == GetParam().itemHeight || h < GetParam().itemHeight / 2) << "item height " << h;
    }
};
} // namespace

TEST_P (OnScreenMenuTest, ValueTextEditorMenuItemsHaveTheStandardHeight)
{
    ParameterKnob knob (host.apvts, "Processing");
    auto* editor = openValueEditor (knob);
    // The cast also yields null for a missing editor, so this one check covers both the type and
    // the pointer used below.
    ASSERT_NE (dynamic_cast<StandardMenuTextEditor*> (editor), nullptr);

    // Focused, as the label's editor is once shown; then a right-click.
    editor->focusGained (juce::Component::focusChangedDirectly);
    // The editor's handler is called directly, and the heights are read with no pump in between,
    // while the menu is still open.
    editor->mouseDown (rightClickOn (*editor));

    // Cut, copy, paste, delete, select all, undo, redo.
    expectStandardItems (openMenuItemHeights(), 7);
}

TEST_P (OnScreenMenuTest, ComboBoxListItemsHaveTheStandardHeight)
{
    ParameterComboBox box (host.apvts, "Quality");
    box.setBounds (10, 200, 200, 30);
    window.addAndMakeVisible (box);

    // Each choice is one item of the list, so the number of choices is the minimum to find at the
    // standard height.
    box.showPopup();
    expectStandardItems (openMenuItemHeights(), (size_t) qualityChoices.size());
}

INSTANTIATE_TEST_SUITE_P (EditorWidths, OnScreenMenuTest,
                          ::testing::Values (MenuCase { 500, 40 }, MenuCase { 250, 19 }, MenuCase { 750, 61 }),
                          [] (const auto& testInfo) { return "Width" + std::to_string (testInfo.param.editorWidth); });

//==============================================================================
using OnScreenWindowTest = OnScreenFixture;

// The counterpart of the parameterised editor test: the same right-click opens a menu there after
// a direct focus change. Here the focus came from a mouse click, and that cause alone has to keep
// the menu shut.
TEST_F (OnScreenWindowTest, RightClickThatGaveTheValueEditorFocusOpensNoMenu)
{
    ParameterKnob knob (host.apvts, "Processing");
    auto* editor = openValueEditor (knob);
    ASSERT_NE (editor, nullptr);

    // The framework's editor would open its own menu, with items of no height.
    editor->focusGained (juce::Component::focusChangedByMouseClick);
    editor->mouseDown (rightClickOn (*editor));

    EXPECT_EQ (openWindow(), nullptr);
}

TEST_F (OnScreenWindowTest, AlertWindowGrowsAndPaintsItsButtons)
{
    // Builds the same alert twice over, once through our override and once through the V2
    // implementation. The qualified call bypasses virtual dispatch, so the framework's own layout
    // serves as the reference for ours.
    const auto make = [this] (bool ours, juce::MessageBoxIconType icon)
    {
        return std::unique_ptr<juce::AlertWindow> (
            ours ? lookAndFeel.createAlertWindow ("Delete preset", "The preset will be gone.", "Delete", "Keep",
                                                  "Later", icon, 3, nullptr)
                 : lookAndFeel.juce::LookAndFeel_V2::createAlertWindow ("Delete preset", "The preset will be gone.",
                                                                        "Delete", "Keep", "Later", icon, 3, nullptr));
    };

    const auto framework = make (false, juce::MessageBoxIconType::NoIcon);
    const auto alert = make (true, juce::MessageBoxIconType::NoIcon);

    // 25 pixels are added on each side, so the window is 50 wider and 50 taller around the same
    // centre.
    EXPECT_EQ (alert->getBounds(), framework->getBounds().expanded (25));
    // An assertion, because the loop below uses one index for the children of both windows.
    ASSERT_EQ (alert->getNumChildComponents(), framework->getNumChildComponents());

    std::vector<juce::TextButton*> buttons;
    for (int i = 0; i < alert->getNumChildComponents(); ++i)
    {
        auto* child = alert->getChildComponent (i);
        // A child with alpha 0 is not painted into the snapshot below, so whatever shows at the
        // buttons' places was drawn by the window itself.
        EXPECT_EQ (child->getAlpha(), 0.0f);
        EXPECT_EQ (child->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            // The 25 across matches the added margin and keeps the buttons where they were on
            // screen; the 40 down puts them 15 pixels lower than the margin alone would.
            EXPECT_EQ (button->getBounds(), framework->getChildComponent (i)->getBounds().translated (25, 40));
            buttons.push_back (button);
        }
    }
    ASSERT_EQ (buttons.size(), 3u);

    // Away from the mouse, so that no button is drawn brighter.
    alert->setTopLeftPosition (900, 700);
    // At scale 1 the image has the window's own coordinates, so button bounds can be used as pixel
    // positions.
    const auto image = alert->createComponentSnapshot (alert->getLocalBounds(), true, 1.0f);
    const juce::Colour accent (0xffbfa575), dark (0xff252525);

    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (0, alert->getHeight() / 2), accent)) << "window outline";
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (5, 5), dark));

    for (size_t k = 0; k < buttons.size(); ++k)
    {
        SCOPED_TRACE ("button " + std::to_string (k));
        const auto r = buttons[k]->getBounds();
        // Four pixels in from the left edge is past the outline and short of the centred text, so
        // this reads the fill: accent for the first button, dark for the others.
        EXPECT_TRUE (opaqueColourNear (image.getPixelAt (r.getX() + 4, r.getCentreY()), k == 0 ? accent : dark));
        // The 1-pixel accent outline straddles the button's edge, half over the dark window.
        const auto outline = k == 0 ? accent : dark.interpolatedWith (accent, 0.5f);
        // For a dark button the half-covered outline is about 0x72654d, since (0x25 + 0xbf) / 2 is
        // 0x72; the tolerance of 12 absorbs the blending. The first button has accent under its
        // outline, so the mix stays accent.
        EXPECT_TRUE (coloursNear (image.getPixelAt (r.getCentreX(), r.getY()), outline, 12)) << "outline";
    }

    // With an icon the text keeps an empty 80-pixel margin.
    const auto warning = make (true, juce::MessageBoxIconType::WarningIcon);
    const auto warningImage = warning->createComponentSnapshot (warning->getLocalBounds(), true, 1.0f);
    // Starts at the full width, so that an image without text fails the upper limit below.
    int textLeft = warningImage.getWidth();
    for (int y = 30; y < buttons[0]->getY() - 10; ++y)
        for (int x = 2; x < warningImage.getWidth() - 2; ++x)
            if (warningImage.getPixelAt (x, y).getBrightness() > 0.5f)
                textLeft = juce::jmin (textLeft, x);

    // The few pixels above 80 leave room for the blank space before the first letter.
    EXPECT_GE (textLeft, 81);
    EXPECT_LE (textLeft, 86);
}

TEST_F (OnScreenWindowTest, PopupMenuAtTheStandardItemHeight)
{
    juce::PopupMenu subMenu;
    subMenu.addItem ("Inner", [] {});

    juce::PopupMenu menu;
    menu.addItem ("Load preset", [] {});
    menu.addSeparator();
    menu.addItem (juce::PopupMenu::Item ("Delete").setEnabled (false).setAction ([] {}));
    menu.addItem (juce::PopupMenu::Item ("Default").setTicked (true).setAction ([] {}));
    menu.addSubMenu ("More", subMenu);
    menu.addItem ("About\nupdate available", [] {});

    // The menu window exists as soon as this returns, so it is looked up before any message runs.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetScreenArea ({ 300, 200, 1, 1 })
                            .withStandardItemHeight (40));

    auto* menuWindow = openWindow();
    ASSERT_NE (menuWindow, nullptr);

    std::vector<int> heights, tops;
    for (auto* item : menuWindow->getChildren())
    {
        heights.push_back (item->getHeight());
        tops.push_back (item->getY());
    }

    // In order: item, separator, disabled, ticked, submenu and a two-line item that takes one and
    // a half heights. The sum is 230, to which the window adds a 10-pixel border at the top and
    // bottom.
    EXPECT_EQ (heights, (std::vector<int> { 40, 10, 40, 40, 40, 60 }));
    ASSERT_FALSE (tops.empty());
    EXPECT_EQ (tops.front(), 10) << "border";
    EXPECT_EQ (menuWindow->getHeight(), 230 + 2 * 10);

    // Menu background, the block of an item, and the disabled item's dimmed text.
    const auto image = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 1.0f);
    // The first item covers rows 10 to 49. Column 5 lies beside its block and shows the
    // background, column 20 lies within it.
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (5, 30), juce::Colour (0xff252525)));
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (20, 30), juce::Colour (0xff373737)));
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (20, 10 + 40 + 5), juce::Colour (0xff252525))) << "separator gap";

    float brightestDisabled = 0.0f;
    // The disabled item starts at row 60, after the border, one item and the separator, and ends
    // before row 100. Leaving out 8 rows at either end scans rows 68 to 91. The block's own
    // brightness is about 0.22, so the maximum comes from the text.
    for (int y = 10 + 50 + 8; y < 10 + 90 - 8; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            brightestDisabled = juce::jmax (brightestDisabled, image.getPixelAt (x, y).getBrightness());
    EXPECT_LT (brightestDisabled, 0.7f);
    EXPECT_GT (brightestDisabled, 0.5f);
}

TEST_F (OnScreenWindowTest, ComboBoxListIsOneColumnAsWideAsTheBox)
{
    // At the base unit a list item is 40 pixels high, which the loop below relies on.
    lookAndFeel.unit = CalventLookAndFeelV1::baseUnit;
    ParameterComboBox box (host.apvts, "Quality");
    box.setBounds (10, 200, 300, 30);
    window.addAndMakeVisible (box);

    box.showPopup();
    auto* list = openWindow();
    ASSERT_NE (list, nullptr);
    EXPECT_GE (list->getWidth(), box.getWidth());

    const auto selected = box.getSelectedItemIndex();
    // With one child per choice, a child's index is also the index of its choice, as edgeOf
    // assumes.
    ASSERT_EQ (list->getNumChildComponents(), qualityChoices.size());

    for (int i = 0; i < list->getNumChildComponents(); ++i)
    {
        auto* item = list->getChildComponent (i);
        EXPECT_EQ (item->getHeight(), 40);
        EXPECT_EQ (item->getX(), list->getChildComponent (0)->getX()) << "one column";
    }

    // The chosen item is outlined along its block's left edge.
    const auto image = list->createComponentSnapshot (list->getLocalBounds(), true, 1.0f);
    const auto edgeOf = [&] (int index)
    {
        const auto r = list->getChildComponent (index)->getBounds();
        return image.getPixelAt (r.getX() + 14, r.getCentreY()).getBrightness();
    };

    EXPECT_GT (edgeOf (selected), 0.5f);
    // The remainder wraps to the first item when the last one is selected. This needs at least two
    // choices; with one, the selected item would be compared against itself.
    EXPECT_LT (edgeOf ((selected + 1) % qualityChoices.size()), 0.3f);
}
