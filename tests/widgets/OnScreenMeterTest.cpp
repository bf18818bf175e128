// Clicks on a meter shown on the virtual display, through the window's peer, so
// that they travel the framework's whole mouse path to the labels' listeners.

#include "WidgetTestSupport.h"

#include "widgets/LevelAndDifferenceMeter.h"
#include "widgets/MeterTestSupport.h"

namespace
{
class OnScreenMeterTest : public WidgetFixture
{
protected:
    OnScreenMeterTest()
    {
        meter.setLabelJustification (juce::Justification::centredRight);
        meter.setBounds (0, 0, 86, 312);
        window.addAndMakeVisible (meter);
        window.setBounds (100, 100, 200, 400);
        window.addToDesktop (0);
        window.setVisible (true);
        pump();
    }

    ~OnScreenMeterTest() override { window.removeFromDesktop(); }

    // The position is in window coordinates. The meter sits at the window's origin, so the bounds
    // of its children can be passed unchanged.
    void clickAt (juce::Point<int> position)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = position.toFloat();
        const auto type = juce::MouseInputSource::InputSourceType::mouse;
        const auto time = juce::Time::currentTimeMillis();

        // A move without buttons first puts the pointer over the target, then come press and
        // release at the same spot with rising times. The pump delivers whatever was posted.
        peer->handleMouseEvent (type, at, {}, 0.0f, 0.0f, time);
        peer->handleMouseEvent (type, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, time + 1);
        peer->handleMouseEvent (type, at, {}, 0.0f, 0.0f, time + 2);
        pump();
    }

    // Levels come from table row 1 and the reduction from row 0. With two channels the reduction
    // bar follows the level bars at index 2.
    LevelAndDifferenceMeter meter { 1, 0, 2, { -48.0f, 0.0f }, 30.0f };
    juce::Component window;
};
} // namespace

TEST_F (OnScreenMeterTest, OnlyAClickOnTheValueLabelClearsTheHeldValues)
{
    // Row 0 holds the reduction of -6 dB and row 1 the levels of -2 dB, which the value label
    // shows.
    meter.levelsUpdated ({ peaksRow ({ -6.0f, -6.0f }), peaksRow ({ -2.0f, -2.0f }) });
    ASSERT_EQ (meter.getValueLabel().getText(), "-2.0 dB");

    // A level bar, the reduction bar, the name label and the reduction label take no part.
    for (const auto target : { meter.getBar (0)->getBounds().getCentre(), meter.getBar (2)->getBounds().getCentre(),
                               meter.getNameLabel().getBounds().getCentre(),
                               meter.getDifferenceLabel().getBounds().getCentre() })
    {
        clickAt (target);
        EXPECT_EQ (meter.getValueLabel().getText(), "-2.0 dB") << "click at " << target.toString();
    }

    clickAt (meter.getValueLabel().getBounds().getCentre());
    EXPECT_EQ (meter.getValueLabel().getText(), "-Inf");

    // The click has to clear the held reduction too: had the earlier -6 dB survived, the label
    // would still show it instead of 0.0 dB.
    meter.levelsUpdated ({ peaksRow ({ 0.0f, 0.0f }), peaksRow ({ -48.0f, -48.0f }) });
    EXPECT_EQ (meter.getDifferenceLabel().getText(), "0.0 dB");
}
