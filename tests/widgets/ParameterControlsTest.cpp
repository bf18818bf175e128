/*
 * Drives the parameter-bound controls through a parameter tree and checks what they show and what
 * they write back. Values go in through setParameter, which also pumps the message loop, so a test
 * can read the control straight afterwards. Double clicks go the other way: a hand-built mouse
 * event is passed to the knob, the loop is pumped, and the parameter value and undo history are
 * read. Painting is checked by drawing into cleared images and looking at pixels or the covered
 * area.
 */
#include "WidgetTestSupport.h"

#include "widgets/ComponentProperties.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterToggle.h"

namespace
{
class ParameterControlsTest : public WidgetFixture
{
protected:
    ParameterControlsTest() { pump(); }

    void setParameter (const juce::String& id, float value)
    {
        auto& parameter = host.parameter (id);
        // setValueNotifyingHost takes a 0 to 1 position, so the plain value is converted through
        // the parameter's own range first.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        pump();
    }

    // The two components tell apart where the click was received and where it started: with a
    // value box as originator it is a click on the text that reached the slider. The 2 near the
    // end is the click count.
    static juce::MouseEvent doubleClick (juce::Component& eventComponent, juce::Component& originator)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {},
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &eventComponent, &originator, now, { 5.0f, 5.0f }, now, 2,
                 false };
    }

    ParameterTreeHost host;
};
} // namespace

TEST_F (ParameterControlsTest, ControlsNameThemselvesAfterTheirParameter)
{
    ParameterKnob knob (host.apvts, "Processing");
    ParameterTextSlider mix (host.apvts, "Mix");
    ParameterComboBox quality (host.apvts, "Quality");
    ParameterToggle toggle (host.apvts, "On");

    const std::pair<juce::Component*, const char*> cases[] {
        { &knob, "Processing" }, { &mix, "Mix" }, { &quality, "Quality" }, { &toggle, "On" } };

    for (const auto& [control, id] : cases)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (control->getTitle(), host.parameter (id).getName (20));
        EXPECT_EQ (control->getComponentID(), id);
    }

    EXPECT_EQ (knob.getTextValueSuffix(), " dB");
    EXPECT_EQ (knob.getTextFromValue (-20.0), "-20.0 dB");
    EXPECT_EQ (toggle.getButtonText(), "On");
}

TEST_F (ParameterControlsTest, UnknownIdLeavesTheControlUnbound)
{
    ParameterKnob knob (host.apvts, "NoSuchParameter");
    ParameterComboBox box (host.apvts, "NoSuchParameter");
    PowerButton power (host.apvts, "NoSuchParameter");

    EXPECT_TRUE (knob.getTitle().isEmpty());
    EXPECT_TRUE (knob.getComponentID().isEmpty());
    // The attachment object is made even for an unknown id, so the pointer is set though nothing
    // is bound.
    EXPECT_NE (knob.attachment, nullptr);
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (power.getButtonText(), "Off") << "its callback still runs";
}

TEST_F (ParameterControlsTest, ComboBoxListsTheChoicesAndFollowsTheParameter)
{
    ParameterComboBox box (host.apvts, "Quality");

    ASSERT_EQ (box.getNumItems(), qualityChoices.size());
    for (int i = 0; i < qualityChoices.size(); ++i)
    {
        EXPECT_EQ (box.getItemText (i), qualityChoices[i]);
        // Ids start at 1 because the framework keeps 0 for no selection; the choice index is the
        // id less one.
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    EXPECT_EQ (box.getSelectedItemIndex(), 1) << "default \"good\"";
    setParameter ("Quality", 3.0f);
    EXPECT_EQ (box.getSelectedItemIndex(), 3);
}

TEST_F (ParameterControlsTest, KnobShape)
{
    ParameterKnob knob (host.apvts, "Processing");

    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    const auto rotary = knob.getRotaryParameters();
    // Angles run clockwise from 12 o'clock: pi is the bottom and 3 pi the bottom again, one full
    // turn later. Half travel is therefore 2 pi, straight up.
    EXPECT_EQ (rotary.startAngleRadians, 3.1415927f);
    EXPECT_EQ (rotary.endAngleRadians, 9.424778f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.isTextBoxEditable());
    EXPECT_TRUE (knob.isScrollWheelEnabled());
    EXPECT_FALSE (knob.getVelocityBasedMode());
    EXPECT_EQ (knob.getDoubleClickReturnValue(), -20.0);

    ParameterTextSlider mix (host.apvts, "Mix");
    EXPECT_EQ (mix.getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (mix.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (mix.textJustification, juce::Justification::centred);
    EXPECT_FALSE (mix.getSliderSnapsToMousePosition());
}

//==============================================================================
TEST_F (ParameterControlsTest, DoubleClickOnTheKnobBodyResetsAsOneUndoStep)
{
    ParameterKnob knob (host.apvts, "Processing");
    knob.setBounds (0, 0, 120, 160);
    // Moved off the default first, so the reset has something to change; the history is then
    // cleared so that only the reset can be undone.
    setParameter ("Processing", -45.0f);
    host.undoManager.clearUndoHistory();

    knob.mouseDoubleClick (doubleClick (knob, knob));
    pump();

    EXPECT_FLOAT_EQ (host.value ("Processing"), -20.0f);
    ASSERT_TRUE (host.undoManager.canUndo());
    // One undo must bring back -45 and leave the history empty; a reset split into several steps
    // would leave more to undo.
    host.undoManager.undo();
    pump();
    EXPECT_NEAR (host.value ("Processing"), -45.0f, 1.0e-4f);
    EXPECT_FALSE (host.undoManager.canUndo()) << "the reset was one step";
}

TEST_F (ParameterControlsTest, DoubleClickOnTheValueTextOrWhileDisabledDoesNothing)
{
    ParameterKnob knob (host.apvts, "Processing");
    ParameterTextSlider mix (host.apvts, "Mix");
    // childKnob stays enabled itself and is disabled only through this parent. It shares the
    // Processing parameter with the first knob, so a reset by either one would show in the same
    // value.
    juce::Component disabledParent;
    ParameterKnob childKnob (host.apvts, "Processing");
    disabledParent.addAndMakeVisible (childKnob);

    for (auto* slider : { (juce::Slider*) &knob, (juce::Slider*) &mix, (juce::Slider*) &childKnob })
        slider->setBounds (0, 0, 120, 160);

    setParameter ("Processing", -45.0f);
    setParameter ("Mix", 30.0f);
    host.undoManager.clearUndoHistory();

    auto* knobText = valueBoxOf (knob);
    auto* mixText = valueBoxOf (mix);
    ASSERT_NE (knobText, nullptr);
    ASSERT_NE (mixText, nullptr);

    // The value text passes its mouse events on to the knob.
    knob.mouseDoubleClick (doubleClick (knob, *knobText));
    mix.mouseDoubleClick (doubleClick (mix, *mixText));

    // Only now, so that the click on the value text above was tested on an enabled knob.
    knob.setEnabled (false);
    knob.mouseDoubleClick (doubleClick (knob, knob));
    disabledParent.setEnabled (false);
    childKnob.mouseDoubleClick (doubleClick (childKnob, childKnob));
    pump();

    EXPECT_NEAR (host.value ("Processing"), -45.0f, 1.0e-4f);
    EXPECT_NEAR (host.value ("Mix"), 30.0f, 1.0e-4f);
    EXPECT_FALSE (host.undoManager.canUndo());
}

TEST_F (ParameterControlsTest, TooltipShowsOverTheValueTextToo)
{
    ParameterKnob knob (host.apvts, "Processing");
    ParameterTextSlider mix (host.apvts, "Mix");

    for (auto* slider : { (ParameterSlider*) &knob, (ParameterSlider*) &mix })
    {
        slider->setTooltip ("tip");
        // The tooltip window asks the component under the mouse, which over the text is the value
        // box and not the slider, so the slider has to pass its tip on.
        auto* valueBox = valueBoxOf (*slider);
        ASSERT_NE (valueBox, nullptr);
        EXPECT_EQ (valueBox->getTooltip(), "tip");
        EXPECT_EQ (slider->getTooltip(), "tip");
    }
}

//==============================================================================
TEST_F (ParameterControlsTest, CompactKnobTexts)
{
    struct Case
    {
        const char* id;
        const char* optimal;
        const char* longest;
        const char* expectedOptimal;
        const char* expectedLongest;
    };

    // Empty texts come from the values at half and at full travel, suffix included.
    const Case cases[] {
        { "Intensity", "", "", "4.0:1", "10:1" },
        { "Sharpness", "", "", "10dB", "0dB" },
        { "Sharpness", "10dB", "20dB", "10dB", "20dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ParameterCompactKnob knob (host.apvts, c.id, c.optimal, c.longest);
        EXPECT_EQ (knob.getProperties()[OptimalValueText].toString(), c.expectedOptimal);
        EXPECT_EQ (knob.getProperties()[LongestValueText].toString(), c.expectedLongest);
        EXPECT_TRUE (ComponentProperties::hasFlag (knob, SmallControl));
        EXPECT_TRUE (ComponentProperties::hasFlag (knob, DisableLabel));
    }

    ParameterCompactKnob knob (host.apvts, "Intensity", "", "");
    knob.setOptimalValueText ("5.0:1");
    // An empty text is not stored but worked out again from full travel, here 10:1, while the text
    // set just before stays as given.
    knob.setLongestValueText ("");
    EXPECT_EQ (knob.getProperties()[OptimalValueText].toString(), "5.0:1");
    EXPECT_EQ (knob.getProperties()[LongestValueText].toString(), "10:1");
}

//==============================================================================
TEST_F (ParameterControlsTest, PowerButtonOverlayAndTextFollowTheHost)
{
    // Off before the button exists, so its first text and overlay state come from construction and
    // not from a change.
    setParameter ("On", 0.0f);
    juce::Component panel;
    PowerButton power (host.apvts, "On");
    // addChildComponent leaves visibility alone, unlike addAndMakeVisible, so the overlay shows
    // only because the button showed it.
    panel.addChildComponent (power.bypassOverlay);

    EXPECT_TRUE (power.bypassOverlay.isVisible());
    EXPECT_EQ (power.getButtonText(), "Off");
    EXPECT_FALSE (power.getToggleState());
    EXPECT_TRUE (power.isConnectedOnRight());

    setParameter ("On", 1.0f);
    EXPECT_FALSE (power.bypassOverlay.isVisible());
    EXPECT_EQ (power.getButtonText(), "On");

    setParameter ("On", 0.0f);
    EXPECT_TRUE (power.bypassOverlay.isVisible());
    EXPECT_EQ (power.getButtonText(), "Off");
}

TEST_F (ParameterControlsTest, OverlayDimsWithAFixedAlphaAndLetsClicksThrough)
{
    PowerButton power (host.apvts, "On");
    auto& overlay = power.bypassOverlay;
    overlay.setSize (10, 10);

    bool interceptsSelf = true, interceptsChildren = true;
    overlay.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);

    // A click under the overlay lands on the control it covers.
    juce::Component panel;
    juce::TextButton covered;
    panel.setSize (10, 10);
    // getComponentAt finds nothing in a hidden component, and a new component starts hidden.
    panel.setVisible (true);
    covered.setBounds (0, 0, 10, 10);
    panel.addAndMakeVisible (covered);
    // Added last, hence on top, and made visible whatever the parameter says; a hidden overlay
    // would let clicks through anyway.
    panel.addAndMakeVisible (overlay);
    EXPECT_EQ (panel.getComponentAt (5, 5), &covered);

    const auto paintedPixel = [&overlay]
    {
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        overlay.paint (g);
        return image.getPixelAt (5, 5);
    };

    // 0xa6 is 166 of 255, about 65 %. One step of tolerance allows for rounding, as the image
    // stores colours multiplied by their alpha.
    EXPECT_TRUE (coloursNear (paintedPixel(), juce::Colour (0xa6252525), 1));

    // An alpha of 0x40 shows that the colour's own alpha is replaced and not multiplied, which
    // would give about 0x2a.
    overlay.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0x40102030));
    EXPECT_TRUE (coloursNear (paintedPixel(), juce::Colour (0xa6102030), 1));
}

TEST_F (ParameterControlsTest, PowerIconShrinksWhilePressedUnlessDisabled)
{
    PowerIconButton icon (host.apvts, "On");
    icon.setSize (100, 100);

    const auto drawn = [&icon] (bool down)
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        icon.paintButton (g, false, down);
        return image;
    };

    const auto normal = opaqueBounds (drawn (false)).toFloat();
    const auto pressed = opaqueBounds (drawn (true)).toFloat();

    EXPECT_GT (normal.getHeight(), 95.0f) << "the symbol fills the button's height";
    // 92 % in both directions around the same centre: a symbol 96 high is drawn about 88 high. The
    // tolerance covers bounds that are whole pixels.
    EXPECT_NEAR (pressed.getHeight(), normal.getHeight() * 0.92f, 1.5f);
    EXPECT_NEAR (pressed.getWidth(), normal.getWidth() * 0.92f, 1.5f);
    EXPECT_NEAR (pressed.getCentreX(), normal.getCentreX(), 1.0f);
    EXPECT_NEAR (pressed.getCentreY(), normal.getCentreY(), 1.0f);

    icon.setEnabled (false);
    // A disabled button gives no press feedback, so the bounds must match the normal drawing
    // exactly.
    EXPECT_EQ (opaqueBounds (drawn (true)).toFloat(), normal);
}

TEST_F (ParameterControlsTest, PowerIconColourFollowsTheToggle)
{
    PowerIconButton icon (host.apvts, "On");
    icon.setSize (100, 100);

    const auto stemColour = [&icon]
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        icon.paintButton (g, false, false);
        return image.getPixelAt (50, 15); // the stem, above the ring's centre
    };

    setParameter ("On", 1.0f);
    EXPECT_TRUE (opaqueColourNear (stemColour(), juce::Colour (0xffbfa575)));
    setParameter ("On", 0.0f);
    EXPECT_TRUE (opaqueColourNear (stemColour(), juce::Colour (0xff757575)));
}
