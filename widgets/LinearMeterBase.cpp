/*
 * Lays out a bar meter: value label on top, bars in the middle, name label at the bottom. The
 * constructor sets up the labels and their mouse listeners, while subclasses fill the channels
 * array, level bars first. resized then splits the height, sizes the bars from the layout unit and
 * places them by the labels' justification. It leaves the remaining space in spareArea, which a
 * subclass can use once this layout has run.
 */
#include "widgets/LinearMeterBase.h"

#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ComponentProperties.h"

LinearMeterBase::LinearMeterBase (int numChannelsToUse) : numChannels (numChannelsToUse)
{
    // Only the value label takes clicks (to clear the held peak); the bars ignore them.
    setInterceptsMouseClicks (false, true);

    valueLabel.setBorderSize ({});
    valueLabel.addMouseListener (&valueLabelInvoker, false);
    addAndMakeVisible (valueLabel);

    nameLabel.setColour (juce::Label::textColourId, findColour (CalventLookAndFeelV1::paletteColourId (19)));
    nameLabel.setBorderSize ({});
    nameLabel.addMouseListener (&nameLabelInvoker, false);
    addAndMakeVisible (nameLabel);

    if (auto* lf = dynamic_cast<CalventLookAndFeelV1*> (&getLookAndFeel()))
    {
        valueLabel.setFont (juce::Font (lf->getRegularTypeface()));
        nameLabel.setFont (juce::Font (lf->getRegularTypeface()));
    }
}

LinearMeterBase::~LinearMeterBase()
{
    // The labels hold only pointers to the invokers, so they are unhooked while both still exist.
    valueLabel.removeMouseListener (&valueLabelInvoker);
    nameLabel.removeMouseListener (&nameLabelInvoker);
}

void LinearMeterBase::setLabelText (juce::StringRef text)
{
    nameLabel.setText (text, juce::dontSendNotification);
}

void LinearMeterBase::setLabelJustification (int justification)
{
    labelJustification = justification;
    valueLabel.setJustificationType (juce::Justification (justification));
    nameLabel.setJustificationType (juce::Justification (justification));
}

float LinearMeterBase::getUnit()
{
    return CalventLookAndFeelV1::getUnit (getLookAndFeel());
}

//==============================================================================
void LinearMeterBase::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto u = getUnit();

    // Label rows above and below, each a unit high, the bars in between.
    const auto rowHeight = (int) u;
    const auto labelHeight = (int) (0.75f * u);

    // Each part takes at most what is left, so a low meter ends with bars of height 0, never
    // negative. With a unit of 20 and a height of 200, the bars start at y = 25 and are 153 high.
    const auto top = juce::jmin (height, rowHeight);
    const auto rest = height - top;
    valueLabel.setBounds (0, (top - labelHeight) / 2, width, labelHeight);

    const auto bottom = juce::jmin (rest, rowHeight);
    auto middle = rest - bottom;
    nameLabel.setBounds (0, top + middle + (bottom - labelHeight) / 2, width, labelHeight);

    const auto gapAbove = juce::jmin (middle, (int) (0.25f * u));
    const auto barTop = top + gapAbove;
    middle -= gapAbove;
    const auto gapBelow = juce::jmin (middle, (int) (0.25f * u * 0.5f));
    const auto barHeight = middle - gapBelow;

    const auto widthFactor = ComponentProperties::getNumber (*this, meterWidthFactor, 1.0f);
    const auto gapFactor = ComponentProperties::getNumber (*this, meterGapFactor, 0.75f);
    // A unit of 20 gives 4 px bars and 3 px gaps at factors 1 and 0.75; from a unit of 30 on, the
    // base width stays at 6 px.
    const auto barWidth = juce::jmin (0.2f * u, 6.0f) * widthFactor;
    const auto gap = barWidth * gapFactor;
    const auto bw = (int) barWidth;
    const auto gw = (int) gap;

    // Bars past numChannels count as extra; fewer bars than wanted are also allowed for.
    const auto numLevelBars = juce::jmin (channels.size(), numChannels);
    // The mask keeps the horizontal flags only, so centredLeft is treated as left.
    const auto horizontal = labelJustification & 0x47;

    // Left and right: level bars from the labels' side, then the extra bars,
    // shrinking rather than overlapping when the meter is too narrow.
    if (horizontal == juce::Justification::right)
    {
        // avail is both the free width and the right edge of the next bar, after a margin of 1 px.
        auto avail = width - juce::jmin (width, 1);
        const auto place = [&] (Channel* bar)
        {
            const auto w = juce::jmin (avail, bw);
            bar->setBounds (avail - w, barTop, w, barHeight);
            avail -= w;
            avail -= juce::jmin (avail, gw);
        };

        // Running backwards keeps the level bars in index order from left to right. At width 50
        // with 4 px bars and 3 px gaps, bar 1 lands at x = 45, bar 0 at 38 and an extra bar at 31,
        // leaving 28 px spare.
        for (int i = numLevelBars; --i >= 0;)
            place (channels.getUnchecked (i));
        for (int i = numLevelBars; i < channels.size(); ++i)
            place (channels.getUnchecked (i));

        spareArea = { 0, barTop, avail, barHeight };
    }
    else if (horizontal == juce::Justification::left)
    {
        auto x = juce::jmin (width, 1);
        auto avail = width - x;

        // Index order already puts the extra bars after the level bars. x + avail stays equal to
        // the width throughout.
        for (auto* bar : channels)
        {
            const auto w = juce::jmin (avail, bw);
            bar->setBounds (x, barTop, w, barHeight);
            avail -= w;
            const auto g = juce::jmin (avail, gw);
            x += w + g;
            avail -= g;
        }

        spareArea = { x, barTop, avail, barHeight };
    }
    else
    {
        const auto pitch = barWidth + gap;
        // The first bar starts half the row's span left of centre: three bars at a pitch of 7 get
        // offsets of -7, 0 and 7.
        auto offset = (float) (numLevelBars - 1) * -pitch * 0.5f;
        const auto x0 = (width - bw) / 2;

        for (int i = 0; i < numLevelBars; ++i)
        {
            channels.getUnchecked (i)->setBounds ((int) std::round (offset) + x0, barTop, bw, barHeight);
            offset += pitch;
        }

        spareArea = { 0, barTop, width, barHeight };
    }
}
