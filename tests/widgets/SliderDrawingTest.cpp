/*
 * Checks where the look-and-feel puts a slider's parts and what is then painted there. Layouts are
 * asked for directly and compared with whole-pixel rectangles derived from the unit, while
 * drawings are rendered to an image and probed at computed points. Since sizes come from the
 * look-and-feel's unit at the moment a control is laid out, a test that wants another scale sets
 * the unit before giving the control its bounds. The last tests cover the compact knob, which
 * keeps its layout between resizes.
 */
#include "WidgetTestSupport.h"

#include "widgets/ComponentProperties.h"
#include "widgets/ParameterSlider.h"

using SliderDrawingTest = WidgetFixture;

namespace
{
// Colour of a pixel on the knob ring at the given angle (clockwise from 12 o'clock).
juce::Colour ringPixel (const juce::Image& image, float cx, float cy, float radius, float angle)
{
    // Sine goes to x and negative cosine to y because image rows grow downwards. With centre (60,
    // 41.5), radius 40.006 and a quarter turn this picks pixel (100, 41), at the right of the
    // ring.
    return image.getPixelAt ((int) std::floor (cx + std::sin (angle) * radius),
                             (int) std::floor (cy - std::cos (angle) * radius));
}
} // namespace

TEST_F (SliderDrawingTest, KnobLayoutAtTheBaseUnit)
{
    ParameterTreeHost host;
    ParameterKnob knob (host.apvts, "Processing");
    knob.setBounds (0, 0, 120, 160);

    const auto layout = lookAndFeel.getSliderLayout (knob);
    // The text box takes 1.222 units, 1.222 * 27.84 = 34 pixels, from the bottom; the remaining
    // 126 rows go to the knob and its title.
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 126, 120, 34));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 120, 126));

    auto* valueBox = valueBoxOf (knob);
    ASSERT_NE (valueBox, nullptr);
    EXPECT_EQ (valueBox->getBounds(), layout.textBoxBounds);
}

namespace
{
// A 120 x 160 knob at the base unit, and the same knob scaled with the editor.
struct KnobCase
{
    // Factor applied to both the unit and the knob's size.
    float scale;
    // The radius runs to the middle of the stroke, so it is the outer radius less half the
    // thickness: 41.5 - 1.494 = 40.006. The knob touches the top edge, which makes centreY equal
    // to the outer radius.
    float ringRadius, ringThickness, centreY; // of the drawn ring
    juce::Rectangle<int> title;
};

class KnobDrawingTest : public WidgetFixture, public ::testing::WithParamInterface<KnobCase>
{
};
} // namespace

TEST_P (KnobDrawingTest, RingArcPointerAndTitle)
{
    const auto& c = GetParam();
    // Set before the knob exists, so that its first layout already uses the scaled unit.
    lookAndFeel.unit = 27.84f * c.scale;

    ParameterTreeHost host;
    ParameterKnob knob (host.apvts, "Processing");
    knob.setBounds (0, 0, (int) (120.0f * c.scale), (int) (160.0f * c.scale));
    knob.setValue (-30.0); // half way: the arc runs from the bottom over the left to the top

    const auto image = snapshot (knob);
    constexpr auto pi = juce::MathConstants<float>::pi;
    const auto cx = (float) knob.getWidth() / 2.0f;
    const auto rr = c.ringRadius, cy = c.centreY;

    const auto arc = juce::Colour (0xffbfa575), ring = juce::Colour (0xff2f2f2f);
    // The ring starts at the bottom, at pi, and fills clockwise. At half travel the arc covers pi
    // to 2 pi, so 1.2 and 1.5 pi lie in it while 0.5 and 0.8 pi show the bare ring.
    EXPECT_TRUE (opaqueColourNear (ringPixel (image, cx, cy, rr, 1.5f * pi), arc)) << "left: in the arc";
    EXPECT_TRUE (opaqueColourNear (ringPixel (image, cx, cy, rr, 1.2f * pi), arc)) << "lower left";
    EXPECT_TRUE (opaqueColourNear (ringPixel (image, cx, cy, rr, 0.5f * pi), ring)) << "right: ring only";
    EXPECT_TRUE (opaqueColourNear (ringPixel (image, cx, cy, rr, 0.8f * pi), ring)) << "lower right";

    // Nothing just inside or outside the ring.
    const auto clearance = c.ringThickness / 2.0f + 1.5f;
    EXPECT_EQ (ringPixel (image, cx, cy, rr - clearance, 0.5f * pi).getAlpha(), 0);
    EXPECT_EQ (ringPixel (image, cx, cy, rr + clearance, 0.5f * pi).getAlpha(), 0);

    // The pointer, from 0.68 to 0.88 of the ring radius, points up; the centre stays empty.
    const auto tip = (int) (cy - rr * 0.86f), base = (int) (cy - rr * 0.70f);
    EXPECT_GT (maxAlpha (image.getClippedImage ({ (int) cx - 1, tip, 3, base - tip })), 20) << "a hairline at 50 %";
    EXPECT_EQ (image.getPixelAt ((int) cx, (int) cy).getAlpha(), 0);

    // The title strip sits between the knob and the value text, with the gap above it.
    EXPECT_GT (maxAlpha (image.getClippedImage (c.title)), 200);
    // The strip begins half a stroke below the ring's outer edge. At 100 % that is (int) 84.494 =
    // 84, which leaves 7 empty rows above the title at 91.
    EXPECT_EQ (maxAlpha (image.getClippedImage ({ 0, (int) (cy + rr + c.ringThickness), knob.getWidth(),
                                                 c.title.getY() - (int) (cy + rr + c.ringThickness) })),
               0);
}

// At 100 %: R 41.5, ring 2.988 thick at radius 40.006, title (0, 91, 120, 35).
INSTANTIATE_TEST_SUITE_P (
    GuiScales, KnobDrawingTest,
    ::testing::Values (KnobCase { 1.0f, 40.006f, 2.988f, 41.5f, { 0, 91, 120, 35 } },
                       // 60 x 80: text box 17, title 17, gap 4: R = 21.
                       KnobCase { 0.5f, 21.0f - 0.756f, 1.512f, 21.0f, { 0, 46, 60, 17 } },
                       // 180 x 240: text box 51, title 52, gap 12: R = 62.5.
                       KnobCase { 1.5f, 62.5f - 2.25f, 4.5f, 62.5f, { 0, 137, 180, 52 } }),
    [] (const auto& testInfo) { return "Scale" + std::to_string (juce::roundToInt (testInfo.param.scale * 100.0f)); });

TEST_F (SliderDrawingTest, DisabledKnobDrawsNoValueArc)
{
    ParameterTreeHost host;
    ParameterKnob knob (host.apvts, "Processing");
    knob.setBounds (0, 0, 120, 160);
    // With full travel the arc would cover the three sampled angles if it were drawn, so finding
    // the ring's grey there proves that it is missing.
    knob.setValue (0.0); // full travel: the whole ring would be arc
    knob.setEnabled (false);

    const auto image = snapshot (knob);
    constexpr auto pi = juce::MathConstants<float>::pi;

    for (const auto angle : { 0.5f * pi, 1.0f * pi, 1.5f * pi })
        EXPECT_TRUE (opaqueColourNear (ringPixel (image, 60.0f, 41.5f, 40.006f, angle), juce::Colour (0xff2f2f2f)))
            << "angle " << angle;

    // At full travel the pointer has gone round to the bottom. It ends near 41.5 + 0.88 * 40.006 =
    // 76.7, so rows 74 to 78 catch its outer end.
    EXPECT_GT (maxAlpha (image.getClippedImage ({ 59, 74, 3, 5 })), 60) << "pointer still drawn, at the bottom";
}

TEST_F (SliderDrawingTest, SmallControlCountsWhenPresentEvenIfFalse)
{
    ParameterTreeHost host;
    ParameterKnob knob (host.apvts, "Processing");
    // The value is false on purpose: the property's presence is what selects the small layout. A
    // check of its value would give the 34-pixel text box instead of the 23 pixels expected here.
    knob.getProperties().set (SmallControl, false);
    knob.setBounds (0, 0, 120, 160);

    // 0.83 units for the text box instead of 1.222.
    EXPECT_EQ (lookAndFeel.getSliderLayout (knob).textBoxBounds, juce::Rectangle<int> (0, 137, 120, 23));
    EXPECT_EQ (lookAndFeel.getSliderTitleFont (knob, 20).getTypefaceStyle(), "Regular");
}

TEST_F (SliderDrawingTest, TextSliderLayout)
{
    ParameterTreeHost host;
    ParameterTextSlider slider (host.apvts, "Mix");
    slider.setBounds (0, 0, 100, 100);

    // Text box 0.45 of the height at the bottom; 4 % of the rest is left above the title.
    auto layout = lookAndFeel.getSliderLayout (slider);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 55, 100, 45));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 2, 100, 53));

    // Without the title the value text takes the whole component and the slider area is left
    // empty.
    ComponentProperties::setFlag (slider, DisableLabel);
    layout = lookAndFeel.getSliderLayout (slider);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_TRUE (layout.sliderBounds.isEmpty());
}

TEST_F (SliderDrawingTest, TextSliderDrawsOnlyItsTitleInItsJustification)
{
    ParameterTreeHost host;
    ParameterTextSlider slider (host.apvts, "MakeupGain");
    slider.setBounds (0, 0, 200, 60);
    slider.textJustification = juce::Justification::centredLeft;

    auto* valueBox = valueBoxOf (slider);
    ASSERT_NE (valueBox, nullptr);
    EXPECT_EQ (valueBox->getJustificationType(), juce::Justification::centred) << "only after lookAndFeelChanged";

    slider.lookAndFeelChanged();
    // JUCE's slider replaces its value box when the look-and-feel changes, so the earlier pointer
    // must not be used again.
    valueBox = valueBoxOf (slider);
    ASSERT_NE (valueBox, nullptr);
    EXPECT_EQ (valueBox->getJustificationType(), juce::Justification::centredLeft);

    juce::Image image (juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g (image);
        // Called directly on the upper 30 rows, so the value box, which is a child component, does
        // not get into the image.
        lookAndFeel.drawLinearSlider (g, 0, 0, 200, 30, 50.0f, 0.0f, 0.0f, slider.getSliderStyle(), slider);
    }

    // Only the title, in the grey, at the left; no bar.
    const auto drawn = opaqueBounds (image);
    EXPECT_LT (drawn.getX(), 4);
    // The title ends well short of the 200-pixel width; a track or bar across the area would push
    // the right edge past 120.
    EXPECT_LT (drawn.getRight(), 120);
    // The sample may fall on a smoothed letter edge. Its alpha is therefore set to full and just
    // the colour is compared, with a wide tolerance.
    EXPECT_TRUE (coloursNear (image.getPixelAt (drawn.getX() + 2, 15).withAlpha ((juce::uint8) 255),
                              juce::Colour (0xff757575), 40));
}

TEST_F (SliderDrawingTest, ValueTextBoxTakesTheSlidersIdTooltipAndBorder)
{
    ParameterTreeHost host;
    ParameterKnob knob (host.apvts, "Processing");
    knob.setBounds (0, 0, 120, 160);
    // Set after the knob was built and laid out, so the text still has to reach the value box.
    knob.setTooltip ("Threshold of the de-esser");

    auto* valueBox = valueBoxOf (knob);
    ASSERT_NE (valueBox, nullptr);
    EXPECT_EQ (valueBox->getComponentID(), "Processing");
    EXPECT_EQ (valueBox->getTooltip(), "Threshold of the de-esser");
    EXPECT_EQ (valueBox->getBorderSize(), juce::BorderSize<int> (0, 1, 0, 1));
    EXPECT_TRUE (valueBox->isEditableOnDoubleClick());
    EXPECT_FALSE (valueBox->isEditableOnSingleClick());
    EXPECT_TRUE (valueBox->doesLossOfFocusDiscardChanges());
    EXPECT_EQ (valueBox->findColour (juce::Label::textColourId), juce::Colour (0xffbfa575));
    EXPECT_EQ (valueBox->getFont().getTypefaceStyle(), "Regular");
}

TEST_F (SliderDrawingTest, ThumbRadius)
{
    juce::Slider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), 5);
    slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), 2);
    // One and a half times the base unit. Scaling the horizontal slider's radius of 5 alike would
    // give more than 7, but the cap holds it at 6.
    lookAndFeel.unit = 41.76f;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), 6) << "capped";
}

//==============================================================================
TEST_F (SliderDrawingTest, CompactKnobTextRow)
{
    ParameterTreeHost host;

    struct Case
    {
        const char* name;
        const char* optimal;
        const char* longest;
    };

    // The texts stand for the usual and the widest value. The slot beside the title is sized for
    // the first and the value box for the second, and the last case makes the box narrower than
    // its slot.
    const Case cases[] {
        { "the editor's Sharpness texts", "10dB", "20dB" },
        { "longest wider than optimal", "5:1", "10.0:1" },
        { "optimal wider than longest", "10.0:1", "5:1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ParameterCompactKnob knob (host.apvts, "Sharpness", c.optimal, c.longest);
        knob.setBounds (0, 0, 100, 90);

        // Text strip 0.83 units (23 px) at the bottom.
        const auto layout = lookAndFeel.getSliderLayout (knob);
        const auto strip = juce::Rectangle<int> (0, 67, 100, 23);
        const auto valueFont = juce::Font (lookAndFeel.getRegularTypeface()).withHeight (23.0f * 0.7f);
        const auto titleFont = lookAndFeel.getSliderTitleFont (knob, 23);
        const auto titleW = (int) std::ceil (titleFont.getStringWidthFloat ("Sharpness"));
        const auto optW = (int) std::ceil (valueFont.getStringWidthFloat (c.optimal)) + 2;
        const auto longW = (int) std::ceil (valueFont.getStringWidthFloat (c.longest)) + 2;
        // A box wider than its slot sticks out by half the difference on each side, so the gap
        // reserves that much plus 0.05 units. With widths of 40 and 30 it is (int) (5 + 1.392) =
        // 6, and the box starts 1 pixel after the title. When the optimal text is wider, the
        // difference counts as 0 and the gap is 1.
        const auto gap = (int) (0.5f * (float) juce::jmax (0, longW - optW) + 0.05f * 27.84f);
        const auto total = titleW + gap + optW;

        EXPECT_EQ (knob.titleArea, juce::Rectangle<int> ((100 - total) / 2, strip.getY(), titleW, 23));
        EXPECT_EQ (layout.textBoxBounds.getWidth(), longW);
        EXPECT_EQ (layout.textBoxBounds.getY(), strip.getY());

        // The value box is centred on the slot of the optimal text, clear of the title.
        const auto slotCentre2 = 2 * ((100 - total) / 2 + titleW + gap) + optW;
        EXPECT_NEAR (2 * layout.textBoxBounds.getX() + longW, slotCentre2, 1);
        EXPECT_GE (layout.textBoxBounds.getX(), knob.titleArea.getRight());
    }
}

TEST_F (SliderDrawingTest, CompactKnobDrawsItsTitleOnlyWithThisLookAndFeel)
{
    ParameterTreeHost host;
    ParameterCompactKnob knob (host.apvts, "Intensity", "5.0:1", "5.0:1");
    knob.setBounds (0, 0, 100, 90);

    juce::Image image (juce::Image::ARGB, 100, 90, true);
    {
        juce::Graphics g (image);
        knob.paint (g);
    }
    EXPECT_GT (maxAlpha (image.getClippedImage (knob.titleArea)), 200);

    // With another look-and-feel it paints exactly what the framework's slider paints.
    juce::LookAndFeel_V4 other;
    knob.setLookAndFeel (&other);
    juce::Image own (juce::Image::ARGB, 100, 90, true), framework (juce::Image::ARGB, 100, 90, true);
    {
        juce::Graphics g (own);
        knob.paint (g);
    }
    {
        juce::Graphics g (framework);
        // The qualified call skips the knob's own override. The same object is painted both times,
        // so a difference can only come from that override.
        knob.juce::Slider::paint (g);
    }

    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (own.getPixelAt (x, y), framework.getPixelAt (x, y)) << x << ", " << y;

    // The other look-and-feel was declared after the knob and is destroyed first, so the knob has
    // to let go of it here.
    knob.setLookAndFeel (nullptr);
}

TEST_F (SliderDrawingTest, CompactKnobPaintsFromTheLayoutOfItsLastResize)
{
    // Behaves like the normal look-and-feel but counts the layouts it is asked for, which reveals
    // whether a paint asks for one.
    struct CountingLookAndFeel : CalventLookAndFeelV1
    {
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& s) override
        {
            ++layouts;
            return CalventLookAndFeelV1::getSliderLayout (s);
        }

        int layouts = 0;
    };

    ParameterTreeHost host;
    CountingLookAndFeel counting;
    ParameterCompactKnob knob (host.apvts, "Intensity", "5.0:1", "5.0:1");
    knob.setLookAndFeel (&counting);
    knob.setBounds (0, 0, 100, 90);

    const auto before = snapshot (knob);
    // Read after the first snapshot, so the comparison below is about the second paint, the one
    // with the changed unit.
    const auto layoutsAfterResize = counting.layouts;

    // A new unit without a resize must not move the knob away from its title and value.
    counting.unit = CalventLookAndFeelV1::baseUnit * 2.0f;
    const auto after = snapshot (knob);

    EXPECT_EQ (counting.layouts, layoutsAfterResize) << "painting runs no layout";
    EXPECT_EQ (opaqueBounds (after), opaqueBounds (before));
    // The fixture's look-and-feel still has its old unit, so its answer is the layout the knob was
    // given at its resize.
    EXPECT_EQ (knob.sliderArea, lookAndFeel.getSliderLayout (knob).sliderBounds);

    knob.setLookAndFeel (nullptr);
}
