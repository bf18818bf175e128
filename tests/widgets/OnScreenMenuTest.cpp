// Menus opened for real on a virtual display: the item heights they are shown
// with, which only a real menu window reveals.

#include "WidgetTestSupport.h"

#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterSlider.h"
#include "widgets/SliderTextBox.h"

namespace
{
struct MenuCase
{
    int editorWidth;
    int itemHeight;
};

class OnScreenMenuTest : public WidgetFixture, public ::testing::WithParamInterface<MenuCase>
{
protected:
    OnScreenMenuTest()
    {
        lookAndFeel.unit = (float) GetParam().editorWidth / 500.0f * 27.84f;
        window.setBounds (100, 100, 400, 300);
        window.addToDesktop (0);
        window.setVisible (true);
        pump();
    }

    ~OnScreenMenuTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump();
        window.removeFromDesktop();
    }

    // Heights of the items of the one menu window that is open besides ours. Menus
    // are built at once; looked at before the loop runs, since a menu whose
    // process has no focused window (no window manager here) closes itself.
    std::vector<int> openMenuItemHeights()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* menu = desktop.getComponent (i); menu != &window && menu->isVisible())
            {
                std::vector<int> heights;
                for (auto* item : menu->getChildren())
                    heights.push_back (item->getHeight());
                return heights;
            }

        return {};
    }

    // Separators are shorter; every other item must have the standard height.
    void expectStandardItems (const std::vector<int>& heights, size_t minimumItems)
    {
        const auto standard = (size_t) std::count (heights.begin(), heights.end(), GetParam().itemHeight);
        EXPECT_GE (standard, minimumItems);

        for (const auto h : heights)
            EXPECT_TRUE (h == GetParam().itemHeight || h < GetParam().itemHeight / 2) << "item height " << h;
    }

    ParameterTreeHost host;
    juce::Component window;
};
} // namespace

TEST_P (OnScreenMenuTest, ValueTextEditorMenuItemsHaveTheStandardHeight)
{
    ParameterKnob knob (host.apvts, "Processing");
    knob.setBounds (0, 0, 120, 160);
    window.addAndMakeVisible (knob);

    auto* valueBox = valueBoxOf (knob);
    ASSERT_NE (valueBox, nullptr);
    valueBox->showEditor();
    auto* editor = dynamic_cast<StandardMenuTextEditor*> (valueBox->getCurrentTextEditor());
    ASSERT_NE (editor, nullptr);

    // Focused, as the label's editor is once shown; then a right-click.
    editor->focusGained (juce::Component::focusChangedDirectly);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent rightClick { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                        juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                        juce::MouseInputSource::defaultTiltY, editor, editor, now, { 5.0f, 5.0f }, now,
                                        1, false };
    editor->mouseDown (rightClick);

    // Cut, copy, paste, delete, select all, undo, redo.
    expectStandardItems (openMenuItemHeights(), 7);
}

TEST_P (OnScreenMenuTest, ComboBoxListItemsHaveTheStandardHeight)
{
    ParameterComboBox box (host.apvts, "Quality");
    box.setBounds (10, 200, 200, 30);
    window.addAndMakeVisible (box);

    box.showPopup();
    expectStandardItems (openMenuItemHeights(), (size_t) qualityChoices.size());
}

INSTANTIATE_TEST_SUITE_P (EditorWidths, OnScreenMenuTest,
                          ::testing::Values (MenuCase { 500, 40 }, MenuCase { 250, 19 }, MenuCase { 750, 61 }),
                          [] (const auto& testInfo) { return "Width" + std::to_string (testInfo.param.editorWidth); });
