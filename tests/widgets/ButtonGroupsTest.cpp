/*
 * Checks the radio and the optional button group against a live parameter tree. A scenario is a
 * table of steps that run() plays in order: it acts on a button, the parameter or the undo
 * manager, waits until the tree holds the new value, then compares value, lit button, gestures and
 * undo history. The expected counts are running totals, so moving or inserting a step changes the
 * rows after it. The remaining tests look at freshly built groups and need no steps.
 */
#include "WidgetTestSupport.h"

#include "widgets/ParameterButtonGroups.h"

namespace
{
/** Counts the host gestures of one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Registers here and deregisters in the destructor, so the parameter has to outlive the
    // counter.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    // The conditional yields one of the two counters itself, not a copy, so the single increment
    // reaches it. Separate counts reveal a gesture that was begun but not ended.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0;
};

struct Step
{
    enum Kind
    {
        click, // a user click on button arg
        host,  // the host sets choice arg
        undo
    };

    const char* what;
    Kind kind;
    // Its meaning depends on kind: a button index for click, a choice index for host. An undo step
    // ignores it.
    int arg;
    // The plain choice index, not the normalised 0 to 1 value.
    int expectedValue;
    int expectedLit;      // index of the one lit button, -1: none
    int expectedGestures; // so far
    int expectedUndoSteps; // so far; -1: not checked (a host change joins the last transaction)
};

class ButtonGroupsTest : public WidgetFixture
{
protected:
    ButtonGroupsTest() { pump(); }

    // Lays the buttons out in 60 pixel columns, so button 2 starts at x = 120. The array keeps
    // ownership. JUCE switches off the other buttons of a radio group by walking the children of
    // their common parent, so a radio group needs this before it is clicked.
    void place (juce::OwnedArray<juce::Button>& buttons)
    {
        for (int i = 0; i < buttons.size(); ++i)
        {
            parent.addAndMakeVisible (buttons[i]);
            buttons[i]->setBounds (i * 60, 0, 60, 30);
        }
    }

    void run (const juce::String& id, juce::OwnedArray<juce::Button>& buttons, std::initializer_list<Step> steps)
    {
        auto& parameter = host.parameter (id);
        GestureCounter gestures (parameter);
        // Drops whatever setting up has recorded, so that expectedUndoSteps counts from zero.
        host.undoManager.clearUndoHistory();

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.what);

            if (step.kind == Step::click)
            {
                // triggerClick() only posts a message. Without the pump() after it, the checks
                // would see the state before the click.
                buttons[step.arg]->triggerClick();
                pump();
            }
            else if (step.kind == Step::host)
            {
                // Sets the value without opening a gesture, which is why host rows leave
                // expectedGestures unchanged.
                parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) step.arg));
            }
            else
            {
                host.undoManager.undo();
            }

            // Has to come before the checks: the size of the undo history is settled only once the
            // tree has taken the value.
            waitForTheTree (id);

            EXPECT_EQ ((int) host.value (id), step.expectedValue);

            // With expectedLit at -1 no index matches, so all buttons must be off.
            for (int i = 0; i < buttons.size(); ++i)
                EXPECT_EQ (buttons[i]->getToggleState(), i == step.expectedLit) << "button " << i;

            EXPECT_EQ (gestures.begins, step.expectedGestures);
            EXPECT_EQ (gestures.ends, step.expectedGestures);

            if (step.expectedUndoSteps >= 0)
            {
                // Counts the transactions that can still be undone, so an undo step lowers it,
                // from 2 to 1 in the radio scenario.
                EXPECT_EQ (host.undoManager.getUndoDescriptions().size(), step.expectedUndoSteps);
            }
        }
    }

    // The tree takes a value into its undo history on a timer that slows down
    // to 500 ms while nothing changes.
    void waitForTheTree (const juce::String& id)
    {
        auto treeValue = host.apvts.getParameterAsValue (id);

        // Waits at most 100 x 10 ms = 1 s, twice the slowest timer interval, and returns at once
        // when the values already agree. On a timeout it just returns and leaves the failure to
        // the caller's checks.
        for (int i = 0; i < 100 && (float) treeValue.getValue() != host.value (id); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    ParameterTreeHost host;
    juce::Component parent;
};
} // namespace

TEST_F (ButtonGroupsTest, GroupsMakeOneToggleButtonPerShownChoice)
{
    ParameterRadioGroup radio (host.apvts, "FrequencyRange");
    ParameterOptionalGroup optional (host.apvts, "OutputMode");

    // The optional group has two buttons for three values: value 0 has no button, and button i
    // stands for value i + 1.
    const std::tuple<juce::OwnedArray<juce::Button>*, const char*, juce::StringArray, int> cases[] {
        { &radio.buttons, "FrequencyRange", { "Low-Hi", "Mid-Hi", "High", "Hi-End" }, ParameterRadioGroup::radioGroupId },
        { &optional.buttons, "OutputMode", { "diff", "filter" }, 0 } };

    for (const auto& [buttons, id, texts, groupId] : cases)
    {
        SCOPED_TRACE (id);
        // Stops the test on a mismatch, because the loop below would otherwise dereference a null
        // button.
        ASSERT_EQ (buttons->size(), texts.size());

        for (int i = 0; i < texts.size(); ++i)
        {
            auto* button = (*buttons)[i];
            EXPECT_NE (dynamic_cast<juce::TextButton*> (button), nullptr);
            EXPECT_EQ (button->getName(), texts[i]);
            EXPECT_EQ (button->getButtonText(), texts[i]);
            EXPECT_EQ (button->getComponentID(), id);
            EXPECT_TRUE (button->getClickingTogglesState());
            EXPECT_EQ (button->getRadioGroupId(), groupId);
            EXPECT_EQ (button->getParentComponent(), nullptr) << "the owner places them";
        }
    }

    // The loop compares with the constant itself, so only this line notices a changed number.
    EXPECT_EQ (ParameterRadioGroup::radioGroupId, 1001);
}

TEST_F (ButtonGroupsTest, GroupsStartFromTheParameterValue)
{
    // Set before the groups exist, so the lit buttons must come from the value read at
    // construction. Choice 1 lights radio button 1, while choice 2 lights optional button 2 - 1 =
    // 1.
    host.parameter ("FrequencyRange").setValueNotifyingHost (host.parameter ("FrequencyRange").convertTo0to1 (1.0f));
    host.parameter ("OutputMode").setValueNotifyingHost (host.parameter ("OutputMode").convertTo0to1 (2.0f));

    ParameterRadioGroup radio (host.apvts, "FrequencyRange");
    ParameterOptionalGroup optional (host.apvts, "OutputMode");

    EXPECT_TRUE (radio.buttons[1]->getToggleState());
    EXPECT_FALSE (radio.buttons[2]->getToggleState()) << "the default is not lit";
    EXPECT_FALSE (optional.buttons[0]->getToggleState());
    EXPECT_TRUE (optional.buttons[1]->getToggleState());
}

TEST_F (ButtonGroupsTest, UnknownIdGivesAnEmptyGroup)
{
    ParameterRadioGroup radio (host.apvts, "NoSuchParameter");
    ParameterOptionalGroup optional (host.apvts, "NoSuchParameter");

    EXPECT_TRUE (radio.buttons.isEmpty());
    EXPECT_EQ (radio.attachment, nullptr);
    EXPECT_TRUE (optional.buttons.isEmpty());
    EXPECT_EQ (optional.attachment, nullptr);
}

TEST_F (ButtonGroupsTest, RadioGroupClicksHostChangesAndUndo)
{
    ParameterRadioGroup group (host.apvts, "FrequencyRange");
    place (group.buttons);

    // The first row sets the default again, which costs no gesture and no undo step. Clicking the
    // lit button is equally free: the totals stay at 1 and 1.
    run ("FrequencyRange", group.buttons,
         { { "starts at the default", Step::host, 2, 2, 2, 0, 0 },
           { "click an unlit button", Step::click, 0, 0, 0, 1, 1 },
           { "click the lit button", Step::click, 0, 0, 0, 1, 1 },
           { "click another", Step::click, 3, 3, 3, 2, 2 },
           { "undo", Step::undo, 0, 0, 0, 2, 1 },
           { "host change", Step::host, 1, 1, 1, 2, -1 },
           { "host change to the last", Step::host, 3, 3, 3, 2, -1 } });
}

TEST_F (ButtonGroupsTest, OptionalGroupClicksHostChangesAndUndo)
{
    ParameterOptionalGroup group (host.apvts, "OutputMode");
    place (group.buttons);

    // Unlike in the radio group, clicking the lit button is a real change: filter goes back to
    // value 0 with a third gesture and a third undo step, and the undo lights it again.
    run ("OutputMode", group.buttons,
         { { "normal lights nothing", Step::host, 0, 0, -1, 0, 0 },
           { "click diff", Step::click, 0, 1, 0, 1, 1 },
           { "click filter", Step::click, 1, 2, 1, 2, 2 },
           { "click the lit filter", Step::click, 1, 0, -1, 3, 3 },
           { "undo", Step::undo, 0, 2, 1, 3, 2 },
           { "host change to diff", Step::host, 1, 1, 0, 3, -1 },
           { "host change to normal", Step::host, 0, 0, -1, 3, -1 } });
}

TEST_F (ButtonGroupsTest, OptionalGroupWorksWithoutAParent)
{
    // No radio behaviour is involved: the attachment switches the others off itself.
    ParameterOptionalGroup group (host.apvts, "OutputMode");

    run ("OutputMode", group.buttons,
         { { "click diff", Step::click, 0, 1, 0, 1, 1 },
           { "click filter", Step::click, 1, 2, 1, 2, 2 },
           { "host change to diff", Step::host, 1, 1, 0, 2, -1 } });
}
