/*
 * Sets up the shared look of the interface and answers the size, colour and label questions that
 * components ask while they lay out and paint. The constructor makes the typefaces and registers
 * the colours, so both exist before a component can look them up. Sizes derive from the mutable
 * `unit`, read afresh at each call, so a resize shows at the next layout or paint without
 * rebuilding this object. Label text runs from drawLabel through getLabelFont to drawLabelText, a
 * static method that needs no label.
 */
#include "widgets/CalventLookAndFeelV1.h"

#include "BinaryData.h"

namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

CalventLookAndFeelV1::CalventLookAndFeelV1 (int)
{
    // The accent and bold faces are two separate typeface objects made from the same font data, so
    // one can be given another font without touching the other.
    accentTypeface = makeTypeface (BinaryData::LatoBold_ttf, BinaryData::LatoBold_ttfSize);
    regularTypeface = makeTypeface (BinaryData::LatoRegular_ttf, BinaryData::LatoRegular_ttfSize);
    boldTypeface = makeTypeface (BinaryData::LatoBold_ttf, BinaryData::LatoBold_ttfSize);
    styleVariant = 0;
    unit = baseUnit;

    // Entries 10 and 12 are lighter versions of entries 11 and 13. The base colours are written
    // out again in the table, so a new base colour has to be entered in both places to keep a pair
    // matched.
    const auto palette10 = juce::Colour (0xffb54a36).withMultipliedLightness (1.2f);
    const auto palette12 = juce::Colour (0xff4ea731).withMultipliedLightness (1.1f);

    // The small palette numbers share one colour map with the framework's ids, which are large
    // constants, so the two sets do not collide. The ids in the table are distinct, so its order
    // has no effect.
    const std::pair<int, juce::Colour> palette[] {
        { paletteColourId (1), juce::Colour (0xffbfa575) },
        { paletteColourId (2), juce::Colour (0xff72654e) },
        { paletteColourId (3), juce::Colour (0xff534d41) },
        { paletteColourId (4), juce::Colour (0xff93a9d1) },
        { paletteColourId (5), juce::Colour (0xff4e5b72) },
        { paletteColourId (6), juce::Colour (0xff414753) },
        { paletteColourId (7), juce::Colour (0xff93a9d1) },
        { paletteColourId (8), juce::Colour (0xff4e5b72) },
        { paletteColourId (9), juce::Colour (0xff414753) },
        { paletteColourId (10), palette10 },
        { paletteColourId (11), juce::Colour (0xffb54a36) },
        { paletteColourId (12), palette12 },
        { paletteColourId (13), juce::Colour (0xff4ea731) },
        { juce::ResizableWindow::backgroundColourId, juce::Colour (0xff252525) },
        { paletteColourId (14), juce::Colour (0xff1b1b1b) },
        { juce::Label::textColourId, juce::Colour (0xffdbdbdb) },
        { juce::Label::backgroundColourId, juce::Colour (0x00000000) },
        { juce::Label::outlineColourId, juce::Colour (0x00000000) },
        { paletteColourId (16), juce::Colour (0xffc0c0c0) },
        { paletteColourId (17), juce::Colour (0xffdbdbdb) },
        { paletteColourId (18), juce::Colour (0xffdbdbdb) },
        { paletteColourId (19), juce::Colour (0xff757575) },
        { paletteColourId (20), juce::Colour (0xffffffff) },
        { juce::TextEditor::backgroundColourId, juce::Colour (0x00000000) },
        { juce::TextEditor::textColourId, juce::Colour (0xffdbdbdb) },
        { juce::TextEditor::highlightColourId, juce::Colour (0xff2f2f2f) },
        { juce::TextEditor::highlightedTextColourId, juce::Colour (0xffdbdbdb) },
        { juce::TextEditor::outlineColourId, juce::Colour (0x00000000) },
        { juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000) },
        { juce::TextEditor::shadowColourId, juce::Colour (0x00000000) },
        { juce::CaretComponent::caretColourId, juce::Colour (0xff534d41) },
        { juce::Slider::backgroundColourId, juce::Colour (0xff2f2f2f) },
        { juce::Slider::trackColourId, juce::Colour (0xff72654e) },
        { juce::Slider::thumbColourId, juce::Colour (0xffbfa575) },
        { juce::Slider::rotarySliderFillColourId, juce::Colour (0xffbfa575) },
        { juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff2f2f2f) },
        { juce::Slider::textBoxTextColourId, juce::Colour (0xffbfa575) },
        { juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff757575) },
        { juce::Slider::textBoxHighlightColourId, juce::Colour (0xff2f2f2f) },
        { juce::TextButton::buttonColourId, juce::Colour (0xff2f2f2f) },
        { juce::TextButton::buttonOnColourId, juce::Colour (0xffbfa575) },
        { juce::TextButton::textColourOffId, juce::Colour (0xffc0c0c0) },
        { juce::TextButton::textColourOnId, juce::Colour (0xff252525) },
        { juce::ToggleButton::textColourId, juce::Colour (0xffbfa575) },
        { juce::ToggleButton::tickColourId, juce::Colour (0xffbfa575) },
        { juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff717171) },
        { juce::ComboBox::backgroundColourId, juce::Colour (0xff757575) },
        { juce::ComboBox::textColourId, juce::Colour (0xffbfa575) },
        { paletteColourId (15), juce::Colour (0xff252525) },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xff373737) },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff72654e) },
        { juce::PopupMenu::textColourId, juce::Colour (0xffffffff) },
        { juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff) },
        { juce::PopupMenu::headerTextColourId, juce::Colour (0xffffffff) },
        { juce::TooltipWindow::backgroundColourId, juce::Colour (0xff373737) },
        { juce::TooltipWindow::textColourId, juce::Colour (0xffffffff) },
        { juce::TooltipWindow::outlineColourId, juce::Colour (0xff72654e) },
        { juce::AlertWindow::textColourId, juce::Colour (0xffffffff) },
        { juce::AlertWindow::backgroundColourId, juce::Colour (0xff252525) },
        { juce::AlertWindow::outlineColourId, juce::Colour (0xffbfa575) },
    };

    // Replaces what the base class constructor stored under the same ids; framework ids missing
    // from the table keep their LookAndFeel_V4 colour.
    for (const auto& [id, colour] : palette)
        setColour (id, colour);
}

CalventLookAndFeelV1::~CalventLookAndFeelV1()
{
    // Gives up this object's references. The pointers are reference counted, so a typeface handed
    // out by a getter lives on while a font or caller still holds it.
    boldTypeface = nullptr;
    regularTypeface = nullptr;
    accentTypeface = nullptr;
}

//==============================================================================
float CalventLookAndFeelV1::getUnit (juce::LookAndFeel& lookAndFeel)
{
    // The cast also accepts a subclass. The result is a copy of the current value, so a caller
    // that stores it will not see the next resize.
    if (auto* calvent = dynamic_cast<CalventLookAndFeelV1*> (&lookAndFeel))
        return calvent->unit;

    return baseUnit;
}

int CalventLookAndFeelV1::getStyleVariant (juce::LookAndFeel& lookAndFeel)
{
    if (auto* calvent = dynamic_cast<CalventLookAndFeelV1*> (&lookAndFeel))
        return calvent->styleVariant;

    return 0;
}

juce::Colour CalventLookAndFeelV1::findPaletteColour (const juce::Component& component, int number)
{
    // Black is what an unknown id gives anyway; asking only where the id is known keeps debug builds quiet.
    const auto id = paletteColourId (number);
    // These are the two places findColour looks in, in the same order: the component's own
    // colours, then its look-and-feel. A colour set on a parent component is not considered.
    if (component.isColourSpecified (id) || component.getLookAndFeel().isColourSpecified (id))
        return component.findColour (id);

    return juce::Colours::black;
}

int CalventLookAndFeelV1::getPopupMenuItemHeight() const
{
    return popupMenuItemHeightAt (unit);
}

int CalventLookAndFeelV1::popupMenuItemHeightAt (float pixelsPerUnit) const
{
    // At the base unit, 27.84 becomes 27 and 27 * 1.5 = 40.5 gives 40 pixels. Without the inner
    // truncation the result would be 41.
    return (int) ((float) (int) pixelsPerUnit * popupItemHeightInUnits);
}

float CalventLookAndFeelV1::getFontHeight() const
{
    // About 23.1 pixels at the base unit. The same 0.83 is written out in getTextBoxHeight and
    // drawRotarySlider for small controls, so the three have to change together.
    return unit * 0.83f;
}

float CalventLookAndFeelV1::getSmallFontHeight() const
{
    return unit * 0.83f * fontHeightFactor;
}

//==============================================================================
void CalventLookAndFeelV1::drawLabelText (juce::Graphics& g, juce::Component& component, const juce::String& text,
                                          const juce::Font& font, juce::Colour colour, juce::BorderSize<int> border,
                                          juce::Justification justification)
{
    const auto alphaFactor = component.isEnabled() ? 1.0f : 0.5f;
    // Scales the alpha the colour already has, so a transparent colour stays transparent and an
    // opaque one drops from 255 to 128 when disabled. The upper limit keeps the value within the
    // byte it is cast to.
    const auto alpha = juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * alphaFactor));

    g.setColour (colour.withAlpha ((juce::uint8) alpha));
    g.setFont (font);

    // A border larger than the component leaves an empty or negative area, for which
    // drawFittedText draws nothing.
    const juce::Rectangle<int> area { border.getLeft(), border.getTop(),
                                      component.getWidth() - border.getLeftAndRight(),
                                      component.getHeight() - border.getTopAndBottom() };

    // As many whole lines as fit, but at least one: an area 40 high with a 16 pixel font gives 2.
    // The scale of 1.0 forbids squeezing the letters, so text that is too long is shortened
    // instead.
    const auto numLines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
    g.drawFittedText (text, area, justification, numLines, 1.0f);
}

void CalventLookAndFeelV1::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // The background is already filled at this point. While editing, the text editor shows the
    // text, and drawing it here too would put a second copy underneath.
    if (label.isBeingEdited())
        return;

    drawLabelText (g, label, label.getText(), getLabelFont (label), label.findColour (juce::Label::textColourId),
                   getLabelBorderSize (label), label.getJustificationType());
}

juce::Font CalventLookAndFeelV1::getLabelFont (juce::Label& label)
{
    // The height stored in the label's font is ignored; its typeface and style are kept. A box 23
    // high without vertical border gives 23 * 0.7 = 16.1, so text follows the box when the
    // interface is resized.
    const auto border = label.getBorderSize();
    return label.getFont().withHeight ((float) (label.getHeight() - border.getTopAndBottom()) * fontHeightFactor);
}
