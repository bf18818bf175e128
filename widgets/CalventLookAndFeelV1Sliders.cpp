/*
 * Divides a slider into a value box and a slider area, builds the value box, and paints what lies
 * in the slider area. getSliderLayout runs first; the framework hands the slider area it returns
 * to drawRotarySlider or drawLinearSlider, and the rotary one cuts a title strip from it before
 * placing the knob. Flags and numbers stored as component properties, together with the current
 * `unit`, steer both stages, so layout and drawing have to read them the same way. For compact
 * knobs the layout also writes areas back into the component.
 */
#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ComponentProperties.h"
#include "widgets/ParameterSlider.h"
#include "widgets/SliderTextBox.h"

// Slider layout and drawing: knobs with their title strip, bar sliders that
// show only their title, and value text boxes sized in layout units.

namespace
{
using Style = juce::Slider::SliderStyle;

bool isBarStyle (Style s) { return s == juce::Slider::LinearBar || s == juce::Slider::LinearBarVertical; }

bool isTwoValueStyle (Style s) { return s == juce::Slider::TwoValueHorizontal || s == juce::Slider::TwoValueVertical; }

bool isThreeValueStyle (Style s)
{
    return s == juce::Slider::ThreeValueHorizontal || s == juce::Slider::ThreeValueVertical;
}

bool isRotaryStyle (Style s)
{
    return s == juce::Slider::Rotary || s == juce::Slider::RotaryHorizontalDrag || s == juce::Slider::RotaryVerticalDrag
           || s == juce::Slider::RotaryHorizontalVerticalDrag;
}

// Bar styles are left out on purpose of use: drawLinearSlider returns before it needs an axis for
// them, and getSliderLayout skips their inset. A style not listed here is handled as vertical.
bool isHorizontalStyle (Style s)
{
    return s == juce::Slider::LinearHorizontal || s == juce::Slider::TwoValueHorizontal
           || s == juce::Slider::ThreeValueHorizontal;
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounds up so that a box of this width never cuts off a fraction of the last letter: 30.2
    // becomes 31.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

juce::PathStrokeType ringStroke (float thickness)
{
    // Butt ends stop exactly at the arc's angles. Rounded or square ends would reach half the
    // thickness further and show a slightly wrong value.
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
}
} // namespace

//==============================================================================
juce::Justification CalventLookAndFeelV1::getTextSliderJustification (juce::Slider& slider) const
{
    if (auto* textSlider = dynamic_cast<ParameterTextSlider*> (&slider))
        return juce::Justification (textSlider->textJustification);

    return juce::Justification::centred;
}

float CalventLookAndFeelV1::getTextBoxHeight (juce::Slider& slider, bool smallControl) const
{
    // The property is tested by presence, so a stored 0 counts as set and does not fall through to
    // the cases below. It takes precedence over the small-control and bar sizes.
    if (slider.getProperties().contains (textBoxHeightInUnits))
        return ComponentProperties::getNumber (slider, textBoxHeightInUnits, 0.0f) * unit;

    if (smallControl)
        return 0.83f * unit;

    // Bars scale with their own height instead of the unit: a bar 100 high gets a box of 45.
    if (isBarStyle (slider.getSliderStyle()))
        return 0.45f * (float) slider.getHeight();

    // About 34.0 pixels at the base unit; callers truncate it to 34.
    return defaultTextBoxHeightInUnits * unit;
}

juce::Font CalventLookAndFeelV1::getSliderTitleFont (juce::Slider& slider, int height) const
{
    const auto& typeface = ComponentProperties::hasFlag (slider, SmallControl) ? regularTypeface : boldTypeface;
    return juce::Font (typeface).withHeight ((float) height * fontHeightFactor);
}

void CalventLookAndFeelV1::drawSliderTitle (juce::Graphics& g, juce::Rectangle<int> area, juce::Slider& slider)
{
    // The text box background id serves as the colour of the title text. The value box itself is
    // made transparent in createSliderTextBox, so changing this id recolours titles, not boxes.
    g.setColour (slider.findColour (juce::Slider::textBoxBackgroundColourId));
    g.setFont (getSliderTitleFont (slider, area.getHeight()));
    g.drawFittedText (slider.getTitle(), area, getTextSliderJustification (slider), 1, 1.0f);
}

CalventLookAndFeelV1::CompactKnobTextBoxes CalventLookAndFeelV1::getCompactKnobTextBoxes (juce::Slider& slider,
                                                                                         juce::Rectangle<int> area) const
{
    // Title, gap and a typical value are centred as one group, while the value box is made wide
    // enough for the longest value. With widths 40, 16 and 24 in an area 120 wide at the base
    // unit, the gap is (int) (4 + 1.39) = 5, the total 61 and the left edge 29. The title takes 29
    // to 69 and the value box 70 to 94, centred on the typical value's place at 74 to 90.
    const auto titleW = textWidth (getSliderTitleFont (slider, area.getHeight()), slider.getTitle());

    const auto valueFont = juce::Font (regularTypeface).withHeight ((float) area.getHeight() * fontHeightFactor);
    // The extra 2 pixels match the one-pixel border that createSliderTextBox puts on the left and
    // right of the label.
    const auto optW = textWidth (valueFont, ComponentProperties::getText (slider, OptimalValueText, "50")) + 2;
    const auto longW = textWidth (valueFont, ComponentProperties::getText (slider, LongestValueText, "100")) + 2;

    // Half the extra width of the longest value spills over to the left of the typical one, so the
    // gap has to absorb it or the box would run into the title.
    const auto gap = (int) (0.5f * (float) juce::jmax (0, longW - optW) + 0.05f * unit);
    const auto total = titleW + gap + optW;
    const auto left = area.getX() + (area.getWidth() - total) / 2;

    const auto tW = juce::jmin (titleW, total);
    const auto rest = total - tW;
    const auto o = juce::jmin (optW, rest);
    const auto valueX = left + tW + rest - o + (o - longW) / 2;

    return { { left, area.getY(), tW, area.getHeight() }, { valueX, area.getY(), longW, area.getHeight() } };
}

//==============================================================================
int CalventLookAndFeelV1::getSliderThumbRadius (juce::Slider& slider)
{
    // At the base unit 27.84 * 0.2 = 5.57 gives 5, or 2 after halving for the styles with several
    // values. The limit of 6 is reached at a unit of 30.
    auto r = thumbRadiusFor (unit);
    const auto style = slider.getSliderStyle();

    if (isTwoValueStyle (style) || isThreeValueStyle (style))
        r *= 0.5f;

    return (int) r;
}

juce::Slider::SliderLayout CalventLookAndFeelV1::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;

    const auto W = slider.getWidth();
    const auto H = slider.getHeight();
    const auto style = slider.getSliderStyle();
    const auto bar = isBarStyle (style);

    // The value box covers the whole bar and the slider bounds stay empty, which leaves
    // drawLinearSlider no room for a title.
    if (bar && ComponentProperties::hasFlag (slider, DisableLabel))
    {
        layout.textBoxBounds = { 0, 0, W, H };
        return layout;
    }

    const auto tbh = getTextBoxHeight (slider, ComponentProperties::hasFlag (slider, SmallControl));
    // Read only by the two-value styles without a text box, where it swaps the sides of the strip
    // and the track.
    const auto flip = ComponentProperties::hasFlag (slider, FlipLabel);

    switch (slider.getTextBoxPosition())
    {
        case juce::Slider::TextBoxAbove:
        {
            // Limiting the box to the component's height keeps H - t from going negative on very
            // small sliders.
            const auto t = juce::jmin (H, (int) tbh);
            layout.textBoxBounds = { 0, 0, W, t };
            layout.sliderBounds = { 0, t, W, H - t };

            if (bar)
            {
                // Trims 4 percent off the edge away from the value box. For a bar 100 high the box
                // takes 45, the remaining 55 lose 2, and the slider area runs from 45 to 98. The
                // case below mirrors this at the top edge.
                const auto d = juce::jmin (H - t, (int) (0.04f * (float) (H - t)));
                layout.sliderBounds.setHeight (H - t - d);
            }
            break;
        }

        case juce::Slider::TextBoxBelow:
        {
            const auto t = juce::jmin (H, (int) tbh);
            layout.textBoxBounds = { 0, H - t, W, t };
            layout.sliderBounds = { 0, 0, W, H - t };

            if (bar)
            {
                const auto d = juce::jmin (H - t, (int) (0.04f * (float) (H - t)));
                layout.sliderBounds = { 0, d, W, H - t - d };
            }
            break;
        }

        case juce::Slider::TextBoxLeft:
        case juce::Slider::TextBoxRight:
        {
            // The slider area is cut to the title's width because a bar draws its title there. A
            // 40 pixel title at the base unit gives (int) (40 + 6.96) = 46, and the value box gets
            // the rest.
            const auto tw = textWidth (getSliderTitleFont (slider, H), slider.getTitle());
            const auto s = juce::jmin (W, (int) ((float) tw + 0.25f * unit));

            if (slider.getTextBoxPosition() == juce::Slider::TextBoxLeft)
            {
                layout.sliderBounds = { W - s, 0, s, H };
                layout.textBoxBounds = { 0, 0, W - s, H };
            }
            else
            {
                layout.sliderBounds = { 0, 0, s, H };
                layout.textBoxBounds = { s, 0, W - s, H };
            }
            break;
        }

        case juce::Slider::NoTextBox:
        default:
        {
            if (style == juce::Slider::TwoValueHorizontal)
            {
                // The framework creates no text box for this position, yet a strip beside the
                // track is still reserved and reported as the text box bounds. At the base unit
                // and a height of 60, the strip takes 34 and the gap 8, leaving 18 for the track.
                const auto lh = juce::jmin (H, (int) tbh);
                const auto g = juce::jmin (H - lh, (int) (0.2875f * unit));

                if (flip)
                {
                    layout.textBoxBounds = { 0, 0, W, lh };
                    layout.sliderBounds = { 0, lh + g, W, H - lh - g };
                }
                else
                {
                    layout.textBoxBounds = { 0, H - lh, W, lh };
                    layout.sliderBounds = { 0, 0, W, H - lh - g };
                }
            }
            else if (style == juce::Slider::TwoValueVertical)
            {
                // This width becomes the track's thickness, since drawLinearSlider fills the full
                // width of a vertical two-value slider. At the base unit it is 27 with a gap of
                // 10.
                const auto sw = juce::jmin (W, (int) unit);
                const auto g = juce::jmin (W - sw, (int) (unit * 0.575f * 0.65f));

                if (flip)
                {
                    layout.sliderBounds = { W - sw, 0, sw, H };
                    layout.textBoxBounds = { 0, 0, W - sw - g, H };
                }
                else
                {
                    layout.sliderBounds = { 0, 0, sw, H };
                    layout.textBoxBounds = { sw + g, 0, W - sw - g, H };
                }
            }
            else
            {
                layout.sliderBounds = { 0, 0, W, H };
            }
            break;
        }
    }

    // Shortens the travel by the thumb radius at both ends so that a thumb at the minimum or
    // maximum stays inside the component. With a radius of 5, a width of 200 becomes 190 starting
    // at 5. Bars and knobs have no such travel.
    if (! bar && ! isRotaryStyle (style))
    {
        const auto r = getSliderThumbRadius (slider);
        auto& b = layout.sliderBounds;

        if (isHorizontalStyle (style))
            b = { b.getX() + r, b.getY(), juce::jmax (0, b.getWidth() - 2 * r), b.getHeight() };
        else
            b = { b.getX(), b.getY() + r, b.getWidth(), juce::jmax (0, b.getHeight() - 2 * r) };
    }

    // Has to come after the switch, because it splits the text strip chosen there. The title and
    // slider areas are stored in the component as a side effect, so they go stale after a change
    // of title or unit until the layout runs again.
    if (auto* compactKnob = dynamic_cast<ParameterCompactKnob*> (&slider))
    {
        const auto boxes = getCompactKnobTextBoxes (slider, layout.textBoxBounds);
        layout.textBoxBounds = boxes.valueBox;
        compactKnob->titleArea = boxes.titleBox;
        compactKnob->sliderArea = layout.sliderBounds;
    }

    return layout;
}

//==============================================================================
juce::Label* CalventLookAndFeelV1::createSliderTextBox (juce::Slider& slider)
{
    // The framework's slider label set-up, on a label whose editor menu has the standard item height.
    auto* label = new SliderTextBox();

    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    // Colours are copied from the slider when the box is built; the label does not follow later
    // changes by itself.
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    const auto justification = getTextSliderJustification (slider);

    if (label->getJustificationType() != justification)
    {
        label->setJustificationType (justification);
        label->repaint();
    }

    const auto& typeface = ComponentProperties::hasFlag (slider, BoldFont) ? boldTypeface : regularTypeface;
    // Only the typeface matters here. getLabelFont works out the height from the box whenever the
    // label is drawn.
    label->setFont (juce::Font (typeface));

    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    // The editor gets the label's text colour and no background or outline, so the number looks
    // the same while it is edited.
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));

    // A double click opens the editor, a single click does not. Losing the focus discards what was
    // typed, so the entry has to be confirmed with Return.
    label->setEditable (false, true, true);

    // The label creates a new editor for each edit, so the alignment is applied every time one
    // opens. The callback holds the label weakly and does nothing once the label is gone.
    label->onEditorShow = [safeLabel = juce::Component::SafePointer<juce::Label> (label)]
    {
        if (auto* l = safeLabel.getComponent())
        {
            if (auto* editor = l->getCurrentTextEditor(); editor != nullptr
                                                         && editor->getJustificationType() != l->getJustificationType())
            {
                editor->setJustification (l->getJustificationType());
                editor->resized();
                editor->repaint();
            }
        }
    };

    // Passes mouse events on the value box to the slider, so a drag that starts on the number
    // turns the knob too, and the cursor matches. The false keeps events of the label's children,
    // such as the open editor, out of this.
    if (isRotaryStyle (slider.getSliderStyle()))
    {
        label->addMouseListener (&slider, false);
        label->setMouseCursor (juce::MouseCursor::ParentCursor);
    }

    label->setComponentID (slider.getComponentID());
    label->setTooltip (slider.getTooltip());

    // The order is top, left, bottom, right. With no vertical border, getLabelFont uses the full
    // box height: a box 34 high gives 23.8 pixel text.
    const juce::BorderSize<int> border { 0, 1, 0, 1 };

    if (label->getBorderSize() != border)
    {
        label->setBorderSize (border);
        label->repaint();
    }

    // The slider takes ownership of the returned label.
    return label;
}

//==============================================================================
void CalventLookAndFeelV1::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float proportion,
                                             float startAngle, float endAngle, juce::Slider& slider)
{
    const auto small = ComponentProperties::hasFlag (slider, SmallControl);
    const auto noTitle = ComponentProperties::hasFlag (slider, DisableLabel);
    const auto titleH = small ? unit * 0.83f : unit * rotaryValueTextScale;

    // The title strip is taken from the side next to the value box, so the title sits between
    // number and knob. At the base unit a slider area 86 high loses 35 for the title and 8 for the
    // gap, leaving 43 for the knob. The gap is taken even when the title is disabled, and x, y, w
    // and h hold the remainder afterwards.
    switch (slider.getTextBoxPosition())
    {
        case juce::Slider::TextBoxAbove:
        {
            if (! noTitle)
            {
                const auto t = juce::jmin (h, (int) titleH);
                drawSliderTitle (g, { x, y, w, t }, slider);
                y += t;
                h -= t;
            }

            const auto gap = juce::jmin (h, (int) (0.2875f * unit));
            y += gap;
            h -= gap;
            break;
        }

        case juce::Slider::TextBoxBelow:
        {
            if (! noTitle)
            {
                const auto t = juce::jmin (h, (int) titleH);
                h -= t;
                drawSliderTitle (g, { x, y + h, w, t }, slider);
            }

            const auto gap = juce::jmin (h, (int) (0.2875f * unit));
            h -= gap;
            break;
        }

        case juce::Slider::NoTextBox:
        case juce::Slider::TextBoxLeft:
        case juce::Slider::TextBoxRight:
            break;
    }

    // The stroke is centred on its path, so the ring radius is reduced by half the line width to
    // keep the outer edge at R. For R = 50 the line is 3.6 and the ring radius 48.2. The knob is
    // centred across the area but starts at its top, with spare height left below.
    const auto R = 0.5f * (float) juce::jmin (h, w);
    const auto angle = startAngle + proportion * (endAngle - startAngle);
    const auto lineWidth = R * (small ? 0.125f : 0.072f);
    const auto ringRadius = R - lineWidth / 2.0f;
    const auto cx = (float) x + (float) w / 2.0f;
    const auto cy = (float) y + R;

    juce::Path ring;
    ring.addCentredArc (cx, cy, ringRadius, ringRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (ring, ringStroke (lineWidth));

    if (slider.isEnabled())
    {
        auto from = startAngle;
        auto to = angle;

        // Fills from the middle of the range instead of its start, with the smaller angle first.
        // From 1.2 pi to 2.8 pi the middle is 2 pi, straight up; a proportion of 0.25 gives 1.6
        // pi, so the arc runs from 1.6 pi to 2 pi.
        if (ComponentProperties::hasFlag (slider, OffsetControl))
        {
            const auto mid = (startAngle + endAngle) / 2.0f;
            from = angle > mid ? mid : angle;
            to = angle > mid ? angle : mid;
        }

        juce::Path arc;
        arc.addCentredArc (cx, cy, ringRadius, ringRadius, 0.0f, from, to, true);
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (arc, ringStroke (lineWidth));
    }

    const auto r1 = ringRadius * (small ? 0.52f : 0.68f);
    const auto r2 = ringRadius * (small ? 0.78f : 0.88f);
    const auto markWidth = slider.getProperties().contains (markWidthInUnits)
                               ? ComponentProperties::getNumber (slider, markWidthInUnits, 0.0f) * unit
                               : R * (small ? 0.04f : 0.015f);

    // Angles run clockwise from twelve o'clock and y grows downwards, hence sine for x and minus
    // cosine for y.
    const juce::Line<float> pointerLine { cx + std::sin (angle) * r1, cy - std::cos (angle) * r1,
                                          cx + std::sin (angle) * r2, cy - std::cos (angle) * r2 };
    juce::Path pointer;
    pointer.addLineSegment (pointerLine, markWidth);
    // Rounding the corners by half the width turns the ends of the pointer into half circles.
    pointer = pointer.createPathWithRoundedCorners (markWidth / 2.0f);

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillPath (pointer);
}

void CalventLookAndFeelV1::drawLinearSlider (juce::Graphics& g, int x, int y, int w, int h, float sliderPos,
                                             float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                             juce::Slider& slider)
{
    // A bar shows no track or position, just its title; the value appears in the text box.
    if (isBarStyle (style))
    {
        drawSliderTitle (g, { x, y, w, h }, slider);
        return;
    }

    const auto horizontal = isHorizontalStyle (style);
    const auto twoValue = isTwoValueStyle (style);
    const auto threeValue = isThreeValueStyle (style);
    const auto enabled = slider.isEnabled();
    const auto fx = (float) x, fy = (float) y, fw = (float) w, fh = (float) h;

    // Start is the minimum end, which for vertical sliders is the bottom, where y is largest.
    const juce::Point<float> start = horizontal ? juce::Point<float> { fx, fy + fh / 2.0f }
                                                : juce::Point<float> { fx + fw / 2.0f, fy + fh };
    const juce::Point<float> end = horizontal ? juce::Point<float> { fx + fw, fy + fh / 2.0f }
                                              : juce::Point<float> { fx + fw / 2.0f, fy };

    // Two-value tracks fill the area across their axis. The others use the unrounded radius, 5.57
    // at the base unit, and it is not halved for three values.
    const auto trackWidth = twoValue ? (horizontal ? fh : fw) : thumbRadiusFor (unit);

    juce::Path background;
    background.startNewSubPath (start);
    background.lineTo (end);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    // Square ends carry the background half a track width past both ends, into the inset left by
    // getSliderLayout. The value line uses butt ends so that it stops exactly at the value.
    g.strokePath (background, { trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::square });

    const auto pointAt = [&] (float position)
    {
        return horizontal ? juce::Point<float> { position, fy + fh / 2.0f }
                          : juce::Point<float> { fx + fw / 2.0f, position };
    };

    juce::Point<float> minPoint, maxPoint, thumbPoint;

    if (twoValue || threeValue)
    {
        minPoint = pointAt (minSliderPos);
        maxPoint = pointAt (maxSliderPos);
        thumbPoint = pointAt (sliderPos);
    }
    else
    {
        // Asks for the value at half the slider's length and converts it back to a position, so
        // the fill starts at the visual middle even when the range is skewed.
        minPoint = ComponentProperties::hasFlag (slider, OffsetControl)
                       ? pointAt ((float) slider.getPositionOfValue (slider.proportionOfLengthToValue (0.5)))
                       : start;
        maxPoint = pointAt (sliderPos);
    }

    const auto markSize = (float) getSliderThumbRadius (slider);

    const auto markAt = [&] (juce::Point<float> p)
    {
        return horizontal ? juce::Rectangle<float> (markSize, trackWidth).withCentre (p)
                          : juce::Rectangle<float> (trackWidth, markSize).withCentre (p);
    };

    const auto alphaFactor = enabled ? 1.0f : 0.5f;
    const juce::PathStrokeType valueStroke { trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt };

    const auto strokeLine = [&] (juce::Point<float> a, juce::Point<float> b)
    {
        juce::Path line;
        line.startNewSubPath (a);
        line.lineTo (b);
        g.strokePath (line, valueStroke);
    };

    const auto invert = ComponentProperties::hasFlag (slider, InvertRange);

    // Marks what lies outside the chosen range: for 20 to 80 out of 100 it fills 80 to 100 and 0
    // to 20, in two colours. The marks at both ends cover the small inset beyond the track. The
    // second colour comes from this look-and-feel, so a colour set on the slider does not change
    // it.
    if (twoValue && invert)
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId).withMultipliedAlpha (alphaFactor));
        g.fillRect (markAt (end));
        strokeLine (end, maxPoint);

        g.setColour (findColour (paletteColourId (5)).withMultipliedAlpha (alphaFactor));
        g.fillRect (markAt (start));
        strokeLine (minPoint, start);
    }
    else
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId).withMultipliedAlpha (alphaFactor));
        strokeLine (minPoint, threeValue ? thumbPoint : maxPoint);
    }

    const auto thumbColour = slider.findColour (juce::Slider::thumbColourId).withMultipliedAlpha (alphaFactor);

    // Single-value sliders finish here. When disabled they lose the thumb square and keep the
    // dimmed line.
    if (! (twoValue || threeValue))
    {
        if (enabled)
        {
            g.setColour (thumbColour);
            g.fillRect (juce::Rectangle<float> (trackWidth, trackWidth).withCentre (maxPoint));
        }
        return;
    }

    if (threeValue && enabled)
    {
        g.setColour (thumbColour);
        g.fillRect (juce::Rectangle<float> (trackWidth, trackWidth).withCentre (thumbPoint));
    }

    // Drawn last so that the range marks lie over the line and the current-value square. An
    // inverted range gives the minimum mark its own colour, also for three-value sliders, whose
    // line is otherwise unaffected by the flag.
    g.setColour (invert ? slider.findColour (paletteColourId (4)).withMultipliedAlpha (alphaFactor) : thumbColour);
    g.fillRect (markAt (minPoint));
    g.setColour (thumbColour);
    g.fillRect (markAt (maxPoint));
}
