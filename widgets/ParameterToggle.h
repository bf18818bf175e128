#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  Toggle buttons bound to a parameter: on while the parameter is at least 0.5.
*/
class ParameterToggle : public juce::ToggleButton
{
public:
    ParameterToggle (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID);
    ~ParameterToggle() override;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};

//==============================================================================
/*  The soft-bypass switch. While it is off, its overlay dims the area it is
    placed over (the owner adds it to its own tree and sizes it); the overlay
    lets clicks through, so the dimmed controls stay usable while bypassed.
*/
class PowerButton : public ParameterToggle
{
public:
    PowerButton (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID);

    class BypassOverlay : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    BypassOverlay bypassOverlay;

private:
    void updateFromToggleState();
};

//==============================================================================
/** The power button drawn as a power symbol; it shrinks a little while pressed. */
class PowerIconButton : public PowerButton
{
public:
    PowerIconButton (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Path powerPath;
};
