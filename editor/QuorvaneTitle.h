#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The maker's branding in the editor's header and footer bands. The main
    component builds one title and one footer and gives them their bands; the
    bands' background is its own, these paint none.
*/

/** The maker's logo, a filled path scaled to fit and centred. */
class QuorvaneLogo : public juce::Component
{
public:
    /** Takes its colour from the look-and-feel found now and keeps it. */
    QuorvaneLogo();

    void paint (juce::Graphics&) override;

private:
    juce::DrawablePath logoPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneLogo)
};

//==============================================================================
/** The logo followed by the product name. */
class QuorvaneTitle : public juce::Component
{
public:
    QuorvaneTitle();

    void resized() override;

private:
    QuorvaneLogo logo;
    juce::Label titleLabel { "title", "Pellomir 2" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneTitle)
};

//==============================================================================
/** The maker's name at the left, the product's description at the right. */
class QuorvaneFooter : public juce::Component
{
public:
    QuorvaneFooter();

    void resized() override;

private:
    juce::Label companyLabel { "company", "Quorvane" };
    juce::Label descriptionLabel { "description", "Natural Sounding De-Esser" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneFooter)
};
