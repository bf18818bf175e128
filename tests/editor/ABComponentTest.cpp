/*
 * Drives the A/B control with clicks and checks what it does to StateManager and the "Mix"
 * parameter. The fixture chains a parameter host, a state manager on its tree and a component on
 * that manager; the tests read the outcome back through isA, the parameter values, the letter
 * colours and the copy text. A toggle state of false stands for A.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/ABComponent.h"

namespace
{
class ABControl : public WidgetFixture
{
protected:
    ABControl() { pump(); }

    ABComponent::ABToggle& toggle() { return *childrenOfType<ABComponent::ABToggle> (component)[0]; }
    ABComponent::CopyButton& copyButton() { return *childrenOfType<ABComponent::CopyButton> (component)[0]; }

    void setMix (float percent)
    {
        // setValueNotifyingHost expects a value from 0 to 1, so the percentage is converted first.
        auto& mix = host.parameter ("Mix");
        mix.setValueNotifyingHost (mix.convertTo0to1 (percent));
    }

    // Each member is built on the one before it, so this order matters, and destruction runs
    // through it in reverse.
    ParameterTreeHost host;
    StateManager state { host.apvts, getExcludedParameterIDs() };
    ABComponent component { state };
};

const auto brightColour = juce::Colour (0xffdbdbdb);
const auto greyColour = juce::Colour (0xff757575);
} // namespace

//==============================================================================
TEST_F (ABControl, Geometry)
{
    struct Row
    {
        int width, height;
        juce::Rectangle<int> toggle, copy, a, bar, b;
    };
    // The copy button takes the height that the toggle leaves, 16 + 11 = 27, and the bar the width
    // between two equal letter boxes, 15 + 11 + 15 = 41. At 2 x 1 the toggle and the letters
    // shrink to nothing, and the remainders still cover the full size.
    const Row rows[] = {
        { 41, 27, { 0, 0, 41, 16 }, { 0, 16, 41, 11 }, { 0, 0, 15, 16 }, { 15, 0, 11, 16 }, { 26, 0, 15, 16 } },
        { 62, 40, { 0, 0, 62, 24 }, { 0, 24, 62, 16 }, { 0, 0, 23, 24 }, { 23, 0, 16, 24 }, { 39, 0, 23, 24 } },
        { 2, 1, { 0, 0, 2, 0 }, { 0, 0, 2, 1 }, { 0, 0, 0, 0 }, { 0, 0, 2, 0 }, { 2, 0, 0, 0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + " x " + juce::String (row.height));
        component.setSize (row.width, row.height);
        EXPECT_EQ (toggle().getBounds(), row.toggle);
        EXPECT_EQ (copyButton().getBounds(), row.copy);

        const auto boxes = ABComponent::ABToggle::getLetterBoxes (row.toggle.getWidth(), row.toggle.getHeight());
        EXPECT_EQ (boxes.a, row.a);
        EXPECT_EQ (boxes.bar, row.bar);
        EXPECT_EQ (boxes.b, row.b);
    }

    // The loop ends at 2 x 1, so the size is set again. 10.45 is 0.95 of the copy button's 11
    // pixels.
    component.setSize (41, 27);
    EXPECT_FLOAT_EQ (copyButton().getTextHeight(), 10.45f);
}

TEST_F (ABControl, LettersAndCopyTextFollowTheActiveSnapshot)
{
    EXPECT_FALSE (toggle().getToggleState());
    EXPECT_EQ (toggle().getLetterColours(), std::make_pair (brightColour, greyColour));
    EXPECT_EQ (copyButton().getCopyText(), "copy to B");

    click (toggle());
    EXPECT_FALSE (state.isA);
    EXPECT_EQ (toggle().getLetterColours(), std::make_pair (greyColour, brightColour));
    EXPECT_EQ (copyButton().getCopyText(), "copy to A");

    // A new control, as after reopening the editor, shows the same letter.
    ABComponent reopened (state);
    // The manager is on B after the click, so the new toggle has to take its position from there.
    EXPECT_TRUE (childrenOfType<ABComponent::ABToggle> (reopened)[0]->getToggleState());
}

TEST_F (ABControl, SwitchAndCopySequences)
{
    struct Step
    {
        const char* action; // "set", "toggle" or "copy"
        float value;        // the value set, or the value of "Mix" expected afterwards
        bool isA;
    };
    struct Sequence
    {
        const char* name;
        std::vector<Step> steps;
    };
    // In the third sequence both snapshots hold 30 after the copy; A then moves to 60 and B must
    // still give 30. In the last one the copy replaces A's 20 with 70.
    const Sequence sequences[] = {
        { "B starts from A, each keeps its own",
          { { "set", 50, true }, { "toggle", 50, false }, { "set", 80, false }, { "toggle", 50, true },
            { "toggle", 80, false }, { "toggle", 50, true } } },
        { "copy to B, then switch", { { "set", 30, true }, { "copy", 30, true }, { "toggle", 30, false } } },
        { "copy to B keeps what A changes later",
          { { "set", 30, true }, { "copy", 30, true }, { "set", 60, true }, { "toggle", 30, false },
            { "toggle", 60, true } } },
        { "copy to A from B",
          { { "set", 20, true }, { "toggle", 20, false }, { "set", 70, false }, { "copy", 70, false },
            { "toggle", 70, true } } },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.name);
        // A fresh host and manager keep the snapshots of one sequence out of the next.
        ParameterTreeHost freshHost;
        StateManager freshState { freshHost.apvts, getExcludedParameterIDs() };
        ABComponent control (freshState);
        pump();

        auto& mix = freshHost.parameter ("Mix");
        auto& abToggle = *childrenOfType<ABComponent::ABToggle> (control)[0];
        auto& copy = *childrenOfType<ABComponent::CopyButton> (control)[0];

        for (size_t i = 0; i < sequence.steps.size(); ++i)
        {
            const auto& step = sequence.steps[i];
            SCOPED_TRACE ("step " + juce::String ((int) i) + ": " + step.action);

            // For "set" the value is applied here and read back below; for the other actions it is
            // only the expected result. The cast gives both branches of the conditional the common
            // type juce::Button.
            if (juce::String (step.action) == "set")
                mix.setValueNotifyingHost (mix.convertTo0to1 (step.value));
            else
                click (juce::String (step.action) == "toggle" ? static_cast<juce::Button&> (abToggle) : copy);

            EXPECT_NEAR (freshHost.value ("Mix"), step.value, 0.01f);
            EXPECT_EQ (freshState.isA, step.isA);
            EXPECT_EQ (abToggle.getToggleState(), ! step.isA);
        }
    }
}

TEST_F (ABControl, SwitchingLeavesExcludedParametersAlone)
{
    auto& quality = host.parameter ("Quality");
    setMix (40);
    click (toggle());
    // Set while B is active. If "Quality" belonged to the snapshots, the switch back to A would
    // restore its earlier value, as it does for "Mix".
    quality.setValueNotifyingHost (1.0f);
    setMix (90);
    click (toggle());

    EXPECT_NEAR (host.value ("Mix"), 40.0f, 0.01f);
    EXPECT_EQ (quality.getValue(), 1.0f);
}

TEST_F (ABControl, HeldCopyButtonDrawsAtThreeQuartersAlpha)
{
    auto& copy = copyButton();
    // At a large size the strokes of the text cover whole pixels, so the highest alpha is that of
    // the colour and not of a smoothed edge.
    copy.setSize (200, 100);
    const auto normal = maxAlpha (snapshot (copy));

    copy.setState (juce::Button::buttonDown);
    const auto held = maxAlpha (snapshot (copy));

    EXPECT_EQ (normal, 255);
    // Three quarters of 255 is 191.25; the tolerance leaves room for rounding while drawing.
    EXPECT_NEAR (held, 191, 2);
}
