/*
 * Pins down the look-and-feel's colours, typefaces, layout unit and label drawing. The unit tests
 * write lookAndFeel.unit themselves and then read sizes derived from it, directly or through the
 * options of a combo box or text editor menu. The label tests draw into a transparent image and
 * judge the result by its highest alpha. Components here mostly set no look-and-feel of their own
 * and are expected to resolve to the fixture's.
 */
#include "WidgetTestSupport.h"

#include "widgets/ComponentProperties.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterSlider.h"
#include "widgets/SliderTextBox.h"

namespace
{
// One row of the table below. The id is either a small palette number or one of JUCE's own colour
// ids; both go through the same lookup. The colour is packed as alpha, red, green, blue, so
// 0x00000000 is a fully transparent colour that still has to be set.
struct PaletteEntry
{
    int id;
    juce::uint32 argb;
};

// Every colour the look-and-feel sets, with the values derived for 10 and 12.
const PaletteEntry palette[] {
    { 1, 0xffbfa575 }, { 2, 0xff72654e }, { 3, 0xff534d41 }, { 4, 0xff93a9d1 }, { 5, 0xff4e5b72 },
    { 6, 0xff414753 }, { 7, 0xff93a9d1 }, { 8, 0xff4e5b72 }, { 9, 0xff414753 }, { 10, 0xffcb634f },
    { 11, 0xffb54a36 }, { 12, 0xff56b836 }, { 13, 0xff4ea731 }, { juce::ResizableWindow::backgroundColourId, 0xff252525 },
    { 14, 0xff1b1b1b }, { juce::Label::textColourId, 0xffdbdbdb }, { juce::Label::backgroundColourId, 0x00000000 },
    { juce::Label::outlineColourId, 0x00000000 }, { 16, 0xffc0c0c0 }, { 17, 0xffdbdbdb }, { 18, 0xffdbdbdb },
    { 19, 0xff757575 }, { 20, 0xffffffff }, { juce::TextEditor::backgroundColourId, 0x00000000 },
    { juce::TextEditor::textColourId, 0xffdbdbdb }, { juce::TextEditor::highlightColourId, 0xff2f2f2f },
    { juce::TextEditor::highlightedTextColourId, 0xffdbdbdb }, { juce::TextEditor::outlineColourId, 0x00000000 },
    { juce::TextEditor::focusedOutlineColourId, 0x00000000 }, { juce::TextEditor::shadowColourId, 0x00000000 },
    { juce::CaretComponent::caretColourId, 0xff534d41 }, { juce::Slider::backgroundColourId, 0xff2f2f2f },
    { juce::Slider::trackColourId, 0xff72654e }, { juce::Slider::thumbColourId, 0xffbfa575 },
    { juce::Slider::rotarySliderFillColourId, 0xffbfa575 }, { juce::Slider::rotarySliderOutlineColourId, 0xff2f2f2f },
    { juce::Slider::textBoxTextColourId, 0xffbfa575 }, { juce::Slider::textBoxBackgroundColourId, 0xff757575 },
    { juce::Slider::textBoxHighlightColourId, 0xff2f2f2f }, { juce::TextButton::buttonColourId, 0xff2f2f2f },
    { juce::TextButton::buttonOnColourId, 0xffbfa575 }, { juce::TextButton::textColourOffId, 0xffc0c0c0 },
    { juce::TextButton::textColourOnId, 0xff252525 }, { juce::ToggleButton::textColourId, 0xffbfa575 },
    { juce::ToggleButton::tickColourId, 0xffbfa575 }, { juce::ToggleButton::tickDisabledColourId, 0xff717171 },
    { juce::ComboBox::backgroundColourId, 0xff757575 }, { juce::ComboBox::textColourId, 0xffbfa575 },
    { 15, 0xff252525 }, { juce::PopupMenu::backgroundColourId, 0xff373737 },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xff72654e }, { juce::PopupMenu::textColourId, 0xffffffff },
    { juce::PopupMenu::highlightedTextColourId, 0xffffffff }, { juce::PopupMenu::headerTextColourId, 0xffffffff },
    { juce::TooltipWindow::backgroundColourId, 0xff373737 }, { juce::TooltipWindow::textColourId, 0xffffffff },
    { juce::TooltipWindow::outlineColourId, 0xff72654e }, { juce::AlertWindow::textColourId, 0xffffffff },
    { juce::AlertWindow::backgroundColourId, 0xff252525 }, { juce::AlertWindow::outlineColourId, 0xffbfa575 },
};
} // namespace

using LookAndFeelTest = WidgetFixture;

TEST_F (LookAndFeelTest, SetsEveryPaletteColour)
{
    // Guards the table itself: adding or dropping a row means changing this number too.
    ASSERT_EQ (std::size (palette), 60u);

    for (const auto& entry : palette)
    {
        SCOPED_TRACE (juce::String::toHexString (entry.id).toStdString());
        // Checked apart from the value, because findColour() falls back to black for an id that
        // was not set. This tells a missing colour from a wrong one.
        EXPECT_TRUE (lookAndFeel.isColourSpecified (entry.id));
        EXPECT_EQ (lookAndFeel.findColour (entry.id).getARGB(), entry.argb);
    }
}

TEST_F (LookAndFeelTest, DerivedColoursFollowTheirSourcesLightness)
{
    // Lightness is the mean of the largest and smallest channel. For 11 that is (181 + 54) / 2 =
    // 117.5, and times 1.2 it gives 141, which is (203 + 79) / 2 for 10. Changing 11 or 13 in the
    // palette therefore means recalculating 10 or 12 in the table.
    EXPECT_EQ (lookAndFeel.findColour (10), lookAndFeel.findColour (11).withMultipliedLightness (1.2f));
    EXPECT_EQ (lookAndFeel.findColour (12), lookAndFeel.findColour (13).withMultipliedLightness (1.1f));
}

TEST_F (LookAndFeelTest, PaletteIdsResolveOnComponentsUnlessTheySetTheirOwn)
{
    juce::Component plain, own;
    // Overrides a single id on one component. Id 1 on the same component must still come from the
    // look-and-feel, as checked at the end.
    own.setColour (19, juce::Colours::red);

    for (int id = 1; id <= 20; ++id)
        EXPECT_EQ (plain.findColour (id), lookAndFeel.findColour (id)) << "palette " << id;

    EXPECT_EQ (own.findColour (19), juce::Colours::red);
    EXPECT_EQ (own.findColour (1), lookAndFeel.findColour (1));
}

TEST_F (LookAndFeelTest, TypefacesComeFromTheEmbeddedFaces)
{
    // The system may have another Lato; these must be the compiled-in 1.x faces.
    const auto regular = lookAndFeel.getRegularTypeface();
    const auto bold = lookAndFeel.getBoldTypeface();
    const auto accent = lookAndFeel.getAccentTypeface();

    // These stop the test on a null typeface, since the lines below dereference all three.
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    ASSERT_NE (accent, nullptr);
    EXPECT_EQ (regular->getName(), "Lato");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getStyle(), "Bold");
    EXPECT_EQ (accent->getStyle(), "Bold");
    // Bold and accent both report the style "Bold", so comparing the pointers is what shows that
    // they are two typefaces.
    EXPECT_NE (accent.get(), bold.get());

    // The layout is sized for the 1.x metrics; the 2.0 faces draw this much wider.
    const auto width = juce::Font (regular).withHeight (100.0f).getStringWidthFloat ("Sharpness Intensity");
    EXPECT_NEAR (width, 715.0f, 4.0f);
}

//==============================================================================
struct UnitCase
{
    int editorWidth;
    float unit;
    int popupItemHeight;
};

// Runs its tests once per editor width. The popup item height of a row is reused by the menu tests
// further down, so a change to it affects all of them.
class LayoutUnitTest : public WidgetFixture, public ::testing::WithParamInterface<UnitCase>
{
};

TEST_P (LayoutUnitTest, UnitAndPopupItemHeightFollowTheEditorWidth)
{
    const auto& c = GetParam();
    // The unit is 27.84 at an editor width of 500 and grows in proportion: 750 / 500 x 27.84 =
    // 41.76.
    lookAndFeel.unit = (float) c.editorWidth / 500.0f * 27.84f;

    EXPECT_NEAR (lookAndFeel.unit, c.unit, 1.0e-4f);
    // The product is cut to a whole number as well: 41 x 1.5 = 61.5 gives 61. Scaling 41.76 before
    // truncating would give 62.
    EXPECT_EQ (lookAndFeel.getPopupMenuItemHeight(), c.popupItemHeight);

    juce::Component component;
    component.setLookAndFeel (&lookAndFeel);
    EXPECT_EQ (CalventLookAndFeelV1::getUnit (component.getLookAndFeel()), lookAndFeel.unit);
    component.setLookAndFeel (nullptr);
}

// The unit is truncated before it is scaled: 27 x 1.5, 13 x 1.5, 41 x 1.5.
INSTANTIATE_TEST_SUITE_P (EditorWidths, LayoutUnitTest,
                          ::testing::Values (UnitCase { 500, 27.84f, 40 }, UnitCase { 250, 13.92f, 19 },
                                             UnitCase { 750, 41.76f, 61 }),
                          [] (const auto& testInfo) { return "Width" + std::to_string (testInfo.param.editorWidth); });

TEST_F (LookAndFeelTest, AnotherLookAndFeelGivesTheBaseUnitAndVariant)
{
    // Moves the fixture's unit off its base value, so that the 27.84 expected below cannot have
    // come from this look-and-feel.
    lookAndFeel.unit = 41.76f;
    juce::LookAndFeel_V4 other;
    juce::Component component;
    component.setLookAndFeel (&other);

    EXPECT_EQ (CalventLookAndFeelV1::getUnit (component.getLookAndFeel()), 27.84f);
    EXPECT_EQ (CalventLookAndFeelV1::getStyleVariant (component.getLookAndFeel()), 0);
    component.setLookAndFeel (nullptr);
}

//==============================================================================
// Menus that open from the controls carry the standard item height.
TEST_P (LayoutUnitTest, ComboBoxListHasTheStandardItemHeight)
{
    ParameterTreeHost host;
    lookAndFeel.unit = (float) GetParam().editorWidth / 500.0f * 27.84f;

    ParameterComboBox box (host.apvts, "Quality");
    box.setBounds (0, 0, 200, 30);
    juce::Label label;
    // Much narrower than the box, so the minimum width of 200 below can only be the box's.
    label.setBounds (0, 0, 10, 30);

    const auto options = box.getLookAndFeel().getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getStandardItemHeight(), GetParam().popupItemHeight);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 200);
}

TEST_P (LayoutUnitTest, ValueTextEditorMenuHasTheStandardItemHeight)
{
    // The framework's text editor shows its cut/copy/paste menu with a zero item height.
    ParameterTreeHost host;
    lookAndFeel.unit = (float) GetParam().editorWidth / 500.0f * 27.84f;

    ParameterKnob knob (host.apvts, "Processing");
    knob.setBounds (0, 0, 120, 160);

    auto* valueBox = valueBoxOf (knob);
    ASSERT_NE (valueBox, nullptr);
    // The label creates its text editor when editing starts; before this call
    // getCurrentTextEditor() returns null.
    valueBox->showEditor();

    // The cast fails for a plain juce::TextEditor, so this also checks that the value box creates
    // the editor class that supplies its own menu options.
    auto* editor = dynamic_cast<StandardMenuTextEditor*> (valueBox->getCurrentTextEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isPopupMenuEnabled());
    EXPECT_EQ (editor->getPopupMenuOptions().getStandardItemHeight(), GetParam().popupItemHeight);
}

//==============================================================================
TEST_F (LookAndFeelTest, LabelFontIsSizedByTheLabelLessItsBorder)
{
    juce::Label label;
    // The height of 5 is there to be ignored: the label's size decides the height, and only the
    // typeface has to survive.
    label.setFont (juce::Font (lookAndFeel.getBoldTypeface()).withHeight (5.0f));
    // Top 3 and bottom 7 leave 40 - 3 - 7 = 30 pixels, so the font is 30 x 0.7 = 21 high. The
    // unequal values would expose a border counted from one side only.
    label.setBorderSize ({ 3, 1, 7, 1 });
    label.setSize (100, 40);

    const auto font = lookAndFeel.getLabelFont (label);
    EXPECT_FLOAT_EQ (font.getHeight(), 30.0f * 0.7f);
    EXPECT_EQ (font.getTypefaceStyle(), "Bold");
}

struct LabelCase
{
    const char* name;
    bool labelEnabled, parentEnabled, editing;
    int height;
    // Half alpha is 128 of 255. A pixel fully covered by a glyph shows the text's own alpha, while
    // antialiased edges stay below it, so the maximum is what counts.
    int expectedMaxAlpha; // of the drawn text, white at full alpha
};

class LabelDrawingTest : public WidgetFixture, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P (LabelDrawingTest, TextAlphaFollowsEnablementAndEditing)
{
    const auto& c = GetParam();
    juce::Component parent;
    juce::Label label;
    parent.setSize (200, 60);
    parent.addAndMakeVisible (label);
    label.setBounds (0, 0, 200, c.height);
    label.setText ("Processing", juce::dontSendNotification);
    label.setFont (juce::Font (lookAndFeel.getRegularTypeface()));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setEnabled (c.labelEnabled);
    // A component counts as enabled only if its parents are too, so this must dim the text just as
    // disabling the label does.
    parent.setEnabled (c.parentEnabled);

    if (c.editing)
    {
        label.setEditable (true);
        label.showEditor();
    }

    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);
    // Called directly instead of through a snapshot of the label, so the open editor, which is a
    // child component, adds no pixels of its own.
    lookAndFeel.drawLabel (g, label);

    EXPECT_NEAR (maxAlpha (image), c.expectedMaxAlpha, 2) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    States, LabelDrawingTest,
    ::testing::Values (LabelCase { "enabled", true, true, false, 30, 255 },
                       LabelCase { "disabled", false, true, false, 30, 128 },
                       LabelCase { "parent disabled", true, false, false, 30, 128 },
                       LabelCase { "editing draws only the transparent background", true, true, true, 30, 0 }),
    [] (const auto& testInfo) { return testNameFrom (testInfo.param.name); });

TEST_F (LookAndFeelTest, TextTallerThanItsAreaStillDrawsOneLine)
{
    juce::Component component;
    component.setSize (200, 20);
    juce::Image image (juce::Image::ARGB, 200, 20, true);
    juce::Graphics g (image);

    // The area is 20 pixels high and the font 30, so no whole line fits: 20 / 30 truncates to 0.
    // One line has to appear all the same. The limit of 200 below leaves room for strokes that do
    // not fill a pixel.
    CalventLookAndFeelV1::drawLabelText (g, component, "Processing",
                                         juce::Font (lookAndFeel.getRegularTypeface()).withHeight (30.0f),
                                         juce::Colours::white, {}, juce::Justification::centred);

    EXPECT_GT (maxAlpha (image), 200);
}
