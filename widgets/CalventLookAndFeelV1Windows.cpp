/*
 * Measures and paints the alert boxes, title bars, tooltips, popup menus and combo boxes that JUCE
 * requests from this look-and-feel. Sizing and painting arrive as separate calls, so both sides
 * use the same helpers to agree: tooltips share one text layout, menus one item font and one
 * fallback height, combo boxes one text offset. Alert windows also depend on order, because
 * painting reads the button positions that the creation step has set. Typefaces, colours and the
 * style variant are read from the object, and nothing here changes them.
 */
#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ShapeButtons.h"

// Windows the framework opens for the program: flat rectangles, centred menu
// texts, no tick marks and no combo box arrow.

namespace
{
constexpr int alertMargin = 25;

// Scales the alpha a colour already has instead of replacing it, so 200 at a factor of 0.5 becomes
// 100. The result is capped at 255, and the cast selects the byte overload of withAlpha rather
// than the one taking 0 to 1.
juce::Colour withAlphaTimes (juce::Colour colour, float factor)
{
    return colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * factor)));
}
} // namespace

//==============================================================================
juce::Font CalventLookAndFeelV1::getAlertWindowFont()
{
    // Alert fonts have fixed heights, while the button texts in drawAlertBox follow the height of
    // their button.
    return juce::Font (regularTypeface).withHeight (16.0f);
}

juce::Font CalventLookAndFeelV1::getAlertWindowTitleFont()
{
    return juce::Font (boldTypeface).withHeight (32.0f);
}

juce::AlertWindow* CalventLookAndFeelV1::createAlertWindow (const juce::String& title, const juce::String& message,
                                                            const juce::String& button1, const juce::String& button2,
                                                            const juce::String& button3,
                                                            juce::MessageBoxIconType iconType, int numButtons,
                                                            juce::Component* associatedComponent)
{
    // The base class builds the window with its buttons; the steps below only rearrange and hide
    // what it made. The caller takes over the returned window.
    auto* window = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                            numButtons, associatedComponent);

    // Adds 25 pixels on every side, so a 400 x 150 window becomes 450 x 200 around the same
    // centre. Children keep their offsets from the top left corner, which is why the buttons have
    // to be moved afterwards.
    window->setBounds (window->getBounds().expanded (alertMargin));

    for (auto* child : window->getChildren())
    {
        // Moving right by the margin restores the horizontal centring. The window grew by 50 in
        // height and the buttons go down by 40, so the gap below them grows by 10.
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            child->setTopLeftPosition (child->getX() + alertMargin, child->getY() + 40);

        // Still clickable, but drawAlertBox paints it, and must repaint as the mouse comes and goes.
        child->setAlpha (0.0f);
        child->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        child->setRepaintsOnMouseActivity (true);
    }

    return window;
}

void CalventLookAndFeelV1::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                         const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    const auto width = (float) alert.getWidth();
    const auto height = (float) alert.getHeight();

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The 2 pixel stroke is centred on the window's edge, so only its inner pixel is visible. The
    // inner rectangle starts at 1 for that reason.
    g.drawRoundedRectangle ({ 0.0f, 0.0f, width, height }, 0.0f, 2.0f);

    const juce::Rectangle<float> inner { 1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f) };
    // Everything painted from here on, buttons included, is confined to the inside and cannot
    // cover the outline.
    g.reduceClipRegion (inner.toNearestInt());
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (inner, 0.0f);

    // The icon's room stays empty.
    const auto iconMargin = alert.getAlertType() != juce::MessageBoxIconType::NoIcon ? 80.0f : 0.0f;

    g.setColour (juce::Colour (0xffdbdbdb));
    textLayout.draw (g, { 1.0f + iconMargin, 30.0f, inner.getWidth(),
                          inner.getHeight() - (float) getAlertWindowButtonHeight() - 20.0f });

    // Asking first avoids the debug assertion findColour raises for a colour that was never set.
    const auto accent = isColourSpecified (paletteColourId (1)) ? findColour (paletteColourId (1)) : juce::Colours::black;
    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    int index = 0;

    for (auto* child : alert.getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);
        if (button == nullptr)
            continue;

        // Counts buttons only, so other children do not shift the order. The first button is
        // filled with the accent and has background-coloured text; later ones swap the two
        // colours.
        const auto first = index++ == 0;
        const auto area = button->getBounds().toFloat();
        auto fill = first ? accent : background;

        // Brightness stops at its maximum: 0.5 becomes 0.66, while a fully bright colour stays as
        // it is. The repaint on mouse activity set in createAlertWindow is what makes this change
        // appear.
        if (button->isMouseOver (false))
            fill = fill.withMultipliedBrightness (1.32f);

        g.setColour (fill);
        g.fillRoundedRectangle (area, 2.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (area, 2.0f, 1.0f);

        const auto fontHeight = (float) button->getHeight() * fontHeightFactor * 0.6f;
        g.setFont (juce::Font (first ? boldTypeface : regularTypeface).withHeight (fontHeight));
        g.setColour (first ? background : accent);
        g.drawText (button->getButtonText(), area, juce::Justification::centred, true);
    }
}

//==============================================================================
void CalventLookAndFeelV1::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics& g, int w, int h, int,
                                                       int, const juce::Image*, bool)
{
    if (w * h == 0)
        return;

    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

juce::Button* CalventLookAndFeelV1::createDocumentWindowButton (int buttonType)
{
    // Null means the window gets no button of that type, so minimise and maximise are never
    // offered. The close button made below belongs to the caller.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    auto* button = new FixedSizeCloseButton();
    button->setColours (findColour (paletteColourId (19)), findColour (paletteColourId (16)),
                        findColour (paletteColourId (2)));
    return button;
}

//==============================================================================
juce::TextLayout CalventLookAndFeelV1::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    // Both getTooltipBounds and drawTooltip build their layout here. A font or wrap width chosen
    // elsewhere could break lines differently when drawn than when measured.
    const auto font = juce::Font (boldTypeface).withHeight (styleVariant != 0 ? 19.0f : 16.0f);

    juce::AttributedString string;
    string.setJustification (juce::Justification::centredLeft);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, font, colour);

    juce::TextLayout layout;
    // Lines are at most 400 wide and are balanced to similar lengths, which avoids a long line
    // followed by a single word.
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    return layout;
}

juce::Rectangle<int> CalventLookAndFeelV1::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                             juce::Rectangle<int> parentArea)
{
    // The colour has no effect on the measured size, so any would do.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // Leaves 12 pixels at each side and 8 above and below. A 176 x 24 layout gives a 200 x 40 tip;
    // with the mouse at (1500, 900) in a 1920 x 1080 area at the origin, it lands at (1288, 854).
    const auto w = (int) (layout.getWidth() + 24.0f);
    const auto h = (int) (layout.getHeight() + 16.0f);

    // Away from the mouse, towards the middle of the parent area.
    const auto x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - w - 12 : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - h - 6 : screenPos.y + 6;

    // Near an edge the tip is pushed back inside, and one larger than the parent area is shrunk to
    // it.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void CalventLookAndFeelV1::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (0, 0, width, height);

    // Stroked on the half-pixel line, so the outline covers exactly the edge pixels.
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle ({ 0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1) }, 0.0f,
                            1.0f);

    // The 12 pixel inset matches the 24 added in getTooltipBounds. No vertical inset is needed
    // because the layout centres itself in the full height.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 12.0f, 0.0f, (float) juce::jmax (0, width - 24), (float) juce::jmax (0, height) });
}

//==============================================================================
juce::Font CalventLookAndFeelV1::getPopupMenuItemFont (int itemHeight) const
{
    // The factor 0.76 is what remains of a row after the 0.12 inset at top and bottom, and the
    // text takes 0.6 of that. A height of 50 gives a 38 pixel box and a 22.8 pixel font.
    return juce::Font (regularTypeface).withHeight ((float) itemHeight * 0.76f * 0.6f);
}

void CalventLookAndFeelV1::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (paletteColourId (15)));
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x1a));
    g.drawRect (0, 0, width, height);
}

void CalventLookAndFeelV1::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String&, const juce::Drawable*,
                                              const juce::Colour* textColour)
{
    // No options arrive here, so the row's own height sets the font and insets.
    drawPopupMenuItemImpl (g, area, area.getHeight(), isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                           textColour);
}

void CalventLookAndFeelV1::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         bool isHighlighted, const juce::PopupMenu::Item& item,
                                                         const juce::PopupMenu::Options& options)
{
    // A default-constructed colour means the item has none of its own. The pointer refers into the
    // item and is used only during this call.
    const auto* colour = item.colour != juce::Colour() ? &item.colour : nullptr;
    // getNumItems counts no separators.
    const auto hasSubMenu = item.subMenu != nullptr && (item.itemID == 0 || item.subMenu->getNumItems() > 0);

    // Passes the standard height instead of the area's, so a two-line row, which is 1.5 times as
    // tall, keeps the font and insets of its neighbours.
    drawPopupMenuItemImpl (g, area, orStandardItemHeight (options.getStandardItemHeight()), item.isSeparator,
                           item.isEnabled, isHighlighted, item.isTicked, hasSubMenu, item.text, colour);
}

void CalventLookAndFeelV1::drawPopupMenuItemImpl (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  int referenceHeight, bool isSeparator, bool isActive,
                                                  bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                  const juce::String& text, const juce::Colour* textColour)
{
    // A separator is only a gap.
    if (isSeparator)
        return;

    const auto h = (float) referenceHeight;
    // At a reference height of 50 the inset is 6: the box starts 18 pixels in from each side and 6
    // from top and bottom, leaving 12 between the boxes of adjacent rows.
    const auto inset = h * 0.12f;
    const juce::Rectangle<float> item { (float) area.getX() + 3.0f * inset, (float) area.getY() + inset,
                                        juce::jmax (0.0f, (float) area.getWidth() - 6.0f * inset),
                                        juce::jmax (0.0f, (float) area.getHeight() - 2.0f * inset) };
    const auto cornerSize = styleVariant != 0 ? item.getHeight() * 0.2f : 0.0f;

    juce::Colour colour;

    // An inactive item never lights up under the mouse. A highlighted one ignores the item's own
    // text colour, which might not be readable on the highlight.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (item, cornerSize);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        g.setColour (findColour (juce::PopupMenu::backgroundColourId));
        g.fillRoundedRectangle (item, cornerSize);
        const auto base = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
        colour = withAlphaTimes (base, isActive ? 1.0f : 0.5f);
    }

    const auto font = getPopupMenuItemFont (referenceHeight);
    g.setColour (colour);
    g.setFont (font);

    // A ticked item is outlined instead of marked.
    if (isTicked)
        g.drawRoundedRectangle (item, cornerSize, 1.0f);

    // Rounds each edge by itself, so the text area follows the painted box without adding up the
    // errors of a rounded position and a rounded size.
    const auto textArea = juce::Rectangle<int>::leftTopRightBottom (
        juce::roundToInt (item.getX()), juce::roundToInt (item.getY()), juce::roundToInt (item.getRight()),
        juce::roundToInt (item.getBottom()));
    // The limit of one line concerns wrapping; a line feed in the text still starts a new line.
    g.drawFittedText (text, textArea, juce::Justification::centred, 1);

    if (hasSubMenu)
    {
        const auto size = font.getHeight() * 0.4f;
        // At a height of 50 this is 32, exactly the space left beside centred text when the row
        // has its ideal width: 100 extra less 36 of insets, halved. The arrow is centred in that
        // space and so stays clear of the text.
        const auto room = juce::jmin (item.getWidth(), h - 3.0f * inset);
        const auto x = item.getRight() - room + (room - size) * 0.5f;
        const auto y = item.getY() + (item.getHeight() - size) * 0.5f;

        juce::Path arrow;
        arrow.addTriangle (x, y, x, y + size, x + size, y + size * 0.5f);
        g.fillPath (arrow);
    }
}

void CalventLookAndFeelV1::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                      int requestedItemHeight, int& idealWidth, int& idealHeight)
{
    // Must resolve the height and font as the drawing does, or rows would be measured for a
    // different text size.
    const auto standardMenuItemHeight = orStandardItemHeight (requestedItemHeight);
    const auto h = (float) standardMenuItemHeight;

    if (isSeparator)
    {
        idealWidth = (int) (2.0f * h);
        idealHeight = (int) (h * 0.25f);
        return;
    }

    const auto font = getPopupMenuItemFont (standardMenuItemHeight);
    // Rounds up so that a fraction of a pixel never squeezes the text.
    const auto widthOf = [&font] (const juce::String& line) { return (int) std::ceil (font.getStringWidthFloat (line)); };
    const auto lineFeed = text.indexOf ("\n");

    // The About item grows a second line for an update or offer note.
    if (lineFeed < 0)
    {
        idealHeight = standardMenuItemHeight;
        idealWidth = widthOf (text) + 2 * standardMenuItemHeight;
    }
    else
    {
        // At 50 the row is 75 tall and its box 63, enough for two 22.8 pixel lines. The width
        // follows the wider line; only the first line feed splits the text.
        idealHeight = (int) (h * 1.5f);
        idealWidth = juce::jmax (widthOf (text.substring (0, lineFeed)), widthOf (text.substring (lineFeed + 1)))
                     + 2 * standardMenuItemHeight;
    }
}

int CalventLookAndFeelV1::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options& options)
{
    // Twice the item inset, so the border equals the gap between two item boxes: 12 at a height of
    // 50.
    return juce::roundToInt ((float) orStandardItemHeight (options.getStandardItemHeight()) * 0.24f);
}

// Measuring, drawing with options and the border all resolve their height here, so a missing one
// yields the same size for all three.
int CalventLookAndFeelV1::orStandardItemHeight (int requestedItemHeight) const
{
    // The framework's own menus (the standalone's Options menu) set no height;
    // sized by it, they would collapse to nothing.
    if (requestedItemHeight > 0)
        return requestedItemHeight;

    return popupMenuItemHeightAt (baseUnit);
}

//==============================================================================
juce::Font CalventLookAndFeelV1::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font (regularTypeface).withHeight ((float) box.getHeight() * fontHeightFactor);
}

juce::Font CalventLookAndFeelV1::getComboBoxBoldFont (juce::ComboBox& box) const
{
    return juce::Font (boldTypeface).withHeight ((float) box.getHeight() * fontHeightFactor);
}

int CalventLookAndFeelV1::getComboBoxTextWidth (juce::ComboBox& box) const
{
    return (int) std::ceil (getComboBoxBoldFont (box).getStringWidthFloat (box.getTitle()));
}

int CalventLookAndFeelV1::getComboBoxTextX (juce::ComboBox& box) const
{
    // The value starts a quarter of the box height after the title: a 60 wide title in a 24 high
    // box gives 66. An empty title still leaves the 6 pixel gap.
    return (int) ((float) getComboBoxTextWidth (box) + (float) box.getHeight() * 0.25f);
}

void CalventLookAndFeelV1::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.setFont (getComboBoxBoldFont (box));
    // Only the title is painted here, since the selected text belongs to the label placed by
    // positionComboBoxText. The scale of 1 forbids squeezing, so a title that does not fit is cut
    // short.
    g.drawFittedText (box.getTitle(), { 0, 0, juce::jmin (width, getComboBoxTextWidth (box)), height },
                      juce::Justification::centredLeft, 1, 1.0f);
}

void CalventLookAndFeelV1::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label gets what the title leaves over, and zero width when the title fills the box.
    const auto x = getComboBoxTextX (box);
    label.setBounds (x, 0, juce::jmax (0, box.getWidth() - x), box.getHeight());

    // Setting the border repaints, so only when it changes.
    if (! label.getBorderSize().isEmpty())
        label.setBorderSize ({});

    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options CalventLookAndFeelV1::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    // The height set here comes back through the options when the menu is measured and painted, so
    // the popup follows the current layout size.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (getPopupMenuItemHeight());
}

void CalventLookAndFeelV1::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box,
                                                                juce::Label& label)
{
    const auto font = getComboBoxFont (box);
    const auto x = getComboBoxTextX (box);

    g.setColour (withAlphaTimes (findColour (juce::ComboBox::textColourId), 0.5f));
    g.setFont (font);
    // Uses the label's offset and font, so the hint sits where a selected text would. Font and box
    // height scale together, so the line count depends on fontHeightFactor alone: a factor of 0.4
    // would allow two lines.
    g.drawFittedText (box.getTextWhenNothingSelected(), { x, 0, juce::jmax (0, box.getWidth() - x), box.getHeight() },
                      label.getJustificationType(),
                      juce::jmax (1, (int) ((float) box.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}
