/*
 * Draws a vector logo and places text labels beside it or in two halves, in whole pixels, at each
 * resize. Typeface and colour are taken once, in the constructors, before the components have a
 * parent, while the unit that sizes the logo and the footer labels is asked for again at each
 * layout. Each layout hands the pixels lost to rounding to the last label, so the pieces fill the
 * width without overlapping.
 */
#include "editor/QuorvaneTitle.h"

#include "widgets/CalventLookAndFeelV1.h"

namespace
{
// Before the component has a parent this is the default look-and-feel, which the editor has set.
juce::Typeface::Ptr accentTypefaceOf (juce::Component& component)
{
    // Under any other look-and-feel the cast gives null, and the callers then leave their labels
    // in the default font.
    if (auto* lf = dynamic_cast<CalventLookAndFeelV1*> (&component.getLookAndFeel()))
        return lf->getAccentTypeface();

    return nullptr;
}
} // namespace

//==============================================================================
QuorvaneLogo::QuorvaneLogo()
{
    // The coordinates span 1.0 by 0.46. Only their proportions count, because painting scales the
    // path to the component.
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, 0.33f, 0.07f);
    path.addQuadrilateral (0.4f, 0.0f, 0.47f, 0.0f, 0.73f, 0.46f, 0.66f, 0.46f);
    path.addQuadrilateral (0.93f, 0.0f, 1.0f, 0.0f, 0.77f, 0.39f, 0.73f, 0.32f);
    path.setUsingNonZeroWinding (true);

    logoPath.setPath (path);
    logoPath.setFill (CalventLookAndFeelV1::findPaletteColour (*this, 17));
}

void QuorvaneLogo::paint (juce::Graphics& g)
{
    // Scaling keeps the proportions: in an area of 100 by 60 the logo comes out 100 by 46, with 7
    // pixels free above and below.
    logoPath.drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
QuorvaneTitle::QuorvaneTitle()
{
    addAndMakeVisible (logo);
    // A label has a border of its own by default; without it the text starts right at the gap
    // computed in resized().
    titleLabel.setBorderSize (juce::BorderSize<int> (0));
    addAndMakeVisible (titleLabel);

    if (auto typeface = accentTypefaceOf (*this))
        titleLabel.setFont (juce::Font (typeface));
}

void QuorvaneTitle::resized()
{
    // For example, at unit 20, width 200 and height 60 the margin is 9, the logo 32 wide and 42
    // high, and the title starts at 41 and is 159 wide. At width 30 the logo takes all 30, and gap
    // and title shrink to 0 rather than going negative.
    const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
    const auto width = juce::jmax (getWidth(), 0);
    const auto margin = (int) ((float) getHeight() * 0.16f);
    const auto areaHeight = juce::jmax (0, getHeight() - 2 * margin);
    const auto logoWidth = juce::jmin (width, (int) (u * 1.62931f));
    const auto gap = juce::jmin (width - logoWidth, margin);

    logo.setBounds (0, margin, logoWidth, areaHeight);
    titleLabel.setBounds (logoWidth + gap, margin, width - logoWidth - gap, areaHeight);
}

//==============================================================================
QuorvaneFooter::QuorvaneFooter()
{
    companyLabel.setJustificationType (juce::Justification::centredLeft);
    companyLabel.setBorderSize (juce::BorderSize<int> (0));
    addAndMakeVisible (companyLabel);

    descriptionLabel.setJustificationType (juce::Justification::centredRight);
    descriptionLabel.setBorderSize (juce::BorderSize<int> (0));
    addAndMakeVisible (descriptionLabel);

    if (auto typeface = accentTypefaceOf (*this))
    {
        companyLabel.setFont (juce::Font (typeface));
        descriptionLabel.setFont (juce::Font (typeface));
    }
}

void QuorvaneFooter::resized()
{
    const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
    const auto labelHeight = (int) (u * 0.862069f);
    // Truncated toward zero: an odd pixel goes below the labels, also when y is negative.
    const auto y = (getHeight() - labelHeight) / 2;
    // Half is rounded down and the description takes the rest: 301 pixels split into 150 and 151.
    const auto companyWidth = juce::jmin (getWidth(), (int) ((float) getWidth() * 0.5f));

    companyLabel.setBounds (0, y, companyWidth, labelHeight);
    descriptionLabel.setBounds (companyWidth, y, getWidth() - companyWidth, labelHeight);
}
