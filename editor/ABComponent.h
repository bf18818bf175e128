#pragma once

#include "core/StateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  Compares two sets of parameter values: a toggle drawn as "A | B" whose
    bright letter names the active snapshot, and under it "copy to B" (or
    "copy to A"). The snapshots and the active flag belong to the processor's
    StateManager, so they outlive the editor; this component only drives and
    draws them. Message thread.
*/
class ABComponent : public juce::Component
{
public:
    explicit ABComponent (StateManager& stateManager);

    void resized() override;

    //==============================================================================
    /** Off while A is active, on while B is. Drawn as the two letters and a bar. */
    class ABToggle : public juce::ToggleButton
    {
    public:
        ABToggle();

        /** Where the letters and the bar go in a toggle of the given size. */
        struct LetterBoxes
        {
            juce::Rectangle<int> a, bar, b;
        };
        static LetterBoxes getLetterBoxes (int width, int height);

        /** Colours of "A" and "B": the active one bright, the other grey. */
        std::pair<juce::Colour, juce::Colour> getLetterColours();

        void paint (juce::Graphics&) override;

    private:
        juce::Font regularFont;
        juce::Font boldFont;
        float heightFactor = 1.0f;
    };

    //==============================================================================
    /** "copy to B" while A is active, "copy to A" while B is. */
    class CopyButton : public juce::TextButton
    {
    public:
        explicit CopyButton (ABToggle* toggle);

        juce::String getCopyText() const;
        float getTextHeight() const { return (float) getHeight() * heightFactor; }

        void paint (juce::Graphics&) override;

    private:
        ABToggle* toggle;
        juce::Font font;
        float heightFactor = 1.0f;
    };

private:
    StateManager& stateManager;
    ABToggle abToggle;
    CopyButton copyButton { &abToggle };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABComponent)
};
