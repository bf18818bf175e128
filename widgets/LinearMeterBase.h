#pragma once

#include "widgets/MeterController.h"
#include "widgets/MouseEventInvoker.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  What the bar meters share: a row of vertical bars between a value label
    above and a name label below, and the layout that places them. The bars
    line up against the side the labels are justified to; what is left beside
    them (the spare area) is where the output meter puts its reduction label.
*/
class LinearMeterBase : public juce::Component,
                        public MeterController::Listener
{
public:
    /** One bar, drawn over the meter's dB range. */
    class Channel : public juce::Component
    {
    public:
        explicit Channel (juce::NormalisableRange<float> rangeToUse) : range (rangeToUse) {}

        /** One tick of this bar, message thread. */
        virtual void setLevels (float peakDb, float rmsDb) = 0;

        /** The meter's dB range; start is the floor. */
        juce::NormalisableRange<float> range;
    };

    //==============================================================================
    /** numChannels level bars are wanted; the subclasses add the bars. */
    explicit LinearMeterBase (int numChannels);
    ~LinearMeterBase() override;

    /** The name under the bars; no notification. */
    void setLabelText (juce::StringRef text);

    /** Justification flags of both labels; the bars follow at the next layout. */
    void setLabelJustification (int justification);

    void resized() override;

    //==============================================================================
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    const juce::Label& getValueLabel() const noexcept { return valueLabel; }

    /** The part of the bar area beside the bars, as of the last layout. */
    juce::Rectangle<int> getSpareArea() const noexcept { return spareArea; }

    /** All bars in index order: the level bars, then any extra bar. */
    int getNumBars() const noexcept { return channels.size(); }
    Channel* getBar (int index) const noexcept { return channels[index]; }

protected:
    /** Pixels per layout unit of this meter's look-and-feel. */
    float getUnit();

    MouseEventInvoker nameLabelInvoker;
    MouseEventInvoker valueLabelInvoker;
    juce::OwnedArray<Channel> channels;
    juce::Label nameLabel;
    juce::Label valueLabel;
    juce::Rectangle<int> spareArea;
    int labelJustification = juce::Justification::centredLeft;
    int numChannels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearMeterBase)
};
