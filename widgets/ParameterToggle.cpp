/*
 * Binds toggle buttons to parameters and shows their state as text, an overlay or a drawn icon. A
 * parameter change reaches the button through its attachment, which sets the toggle; the state
 * callback then updates PowerButton's text and overlay. PowerIconButton keeps that behaviour and
 * replaces only the drawing, with a path built once.
 */
#include "widgets/ParameterToggle.h"

#include "widgets/CalventLookAndFeelV1.h"

ParameterToggle::ParameterToggle (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID)
{
    const juce::String id (parameterID);

    if (auto* parameter = tree.getParameter (id))
    {
        // The title keeps the parameter's name, cut to 20 characters, even where PowerButton later
        // replaces the button text with On or Off.
        setTitle (parameter->getName (20));
        setComponentID (id);
        setButtonText (parameter->getName (20));
    }

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, id, *this);
}

ParameterToggle::~ParameterToggle() = default;

//==============================================================================
PowerButton::PowerButton (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID)
    : ParameterToggle (tree, parameterID)
{
    setConnectedEdges (juce::Button::ConnectedOnRight);

    onStateChange = [this] { updateFromToggleState(); };

    // The attachment set the toggle before the callback existed.
    updateFromToggleState();

    bypassOverlay.setInterceptsMouseClicks (false, false);
}

// The callback also fires on hover and press changes, so this must stay harmless to repeat.
void PowerButton::updateFromToggleState()
{
    const auto on = getToggleState();
    bypassOverlay.setVisible (! on);
    setButtonText (on ? "On" : "Off");
}

void PowerButton::BypassOverlay::paint (juce::Graphics& g)
{
    // 0xa6 is 166 of 255, so about 65% of the background colour covers what lies below.
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId).withAlpha ((juce::uint8) 0xa6));
}

//==============================================================================
PowerIconButton::PowerIconButton (juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterID)
    : PowerButton (tree, parameterID)
{
    constexpr auto pi = juce::MathConstants<float>::pi;

    // Angles run clockwise from the top, so the ring leaves a gap of 0.28 pi, about 50 degrees,
    // for the bar.
    powerPath.addCentredArc (0.0f, 0.0f, 3.0f, 3.0f, 0.0f, 0.14f * pi, 1.86f * pi, true);
    powerPath.startNewSubPath (0.0f, -3.56f);
    powerPath.lineTo (0.0f, -0.76f);

    juce::Path outline;
    // Turning the stroke into a filled outline makes line thickness scale with the icon and count
    // in its bounds.
    juce::PathStrokeType (0.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, powerPath);
    powerPath = outline;
}

void PowerIconButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    auto area = getLocalBounds().toFloat();

    if (shouldDrawButtonAsDown && isEnabled())
    {
        // Insets 4% per side: a width of 50 loses 2 on each side and becomes 46.
        const auto dx = area.getWidth() * 0.04f;
        const auto dy = area.getHeight() * 0.04f;
        area = { area.getX() + dx, area.getY() + dy, juce::jmax (0.0f, area.getWidth() - 2.0f * dx),
                 juce::jmax (0.0f, area.getHeight() - 2.0f * dy) };
    }

    const auto colour = getToggleState()
                            ? findColour (juce::ToggleButton::textColourId)
                            : getLookAndFeel().findColour (CalventLookAndFeelV1::paletteColourId (19));

    if (powerPath.isEmpty() || g.getClipBounds().isEmpty())
        return;

    g.setColour (colour);
    g.fillPath (powerPath, powerPath.getTransformToScaleToFit (area, true, juce::Justification::centred));
}
