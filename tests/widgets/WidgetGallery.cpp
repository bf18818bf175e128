// Draws every control and the look-and-feel's pieces into PNG files, one per
// GUI scale, so that anyone can look at them. Usage: WidgetGallery [folder]

#include "tests/support/GalleryOutput.h"
#include "tests/support/ParameterTree.h"
#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ComponentProperties.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterToggle.h"

namespace
{
// A panel laid out in units at the base size 500 pixels wide, like the editor.
class GalleryPanel : public juce::Component
{
public:
    GalleryPanel (CalventLookAndFeelV1& lf, juce::AudioProcessorValueTreeState& tree,
                  juce::AudioProcessorValueTreeState& switchedOnTree, float scale)
        : lookAndFeel (lf),
          knob (tree, "Processing"),
          disabledKnob (tree, "Processing"),
          intensity (tree, "Intensity", {}, {}),
          sharpness (tree, "Sharpness", {}, {}),
          mix (tree, "Mix"),
          makeup (tree, "MakeupGain"),
          quality (tree, "Quality"),
          power (switchedOnTree, "On"),
          powerPressed (tree, "On"),
          plainPower (tree, "On"),
          toggle (tree, "On")
    {
        lookAndFeel.unit = (float) (int) (500.0f * scale) / 500.0f * 27.84f;

        intensity.setOptimalValueText ("5.0:1");
        intensity.setLongestValueText ("5.0:1");
        sharpness.setOptimalValueText ("10dB");
        sharpness.setLongestValueText ("20dB");
        mix.textJustification = juce::Justification::centredRight;
        mix.lookAndFeelChanged();
        makeup.textJustification = juce::Justification::centredLeft;
        makeup.lookAndFeelChanged();
        disabledKnob.setEnabled (false);

        for (auto* c : std::initializer_list<juce::Component*> { &knob, &disabledKnob, &intensity, &sharpness, &mix,
                                                                 &makeup, &quality, &power, &powerPressed, &plainPower,
                                                                 &toggle })
            addAndMakeVisible (c);

        textButtons[0].setButtonText ("Low-Hi");
        textButtons[0].getProperties().set (fontSizeInUnits, 0.7);
        textButtons[1].setButtonText ("High");
        textButtons[1].getProperties().set (fontSizeInUnits, 0.7);
        textButtons[1].setToggleState (true, juce::dontSendNotification);
        textButtons[2].setButtonText ("diff");
        ComponentProperties::setFlag (textButtons[2], SmallControl);
        textButtons[2].setColour (juce::TextButton::buttonColourId, lf.findColour (CalventLookAndFeelV1::paletteColourId (14)));
        textButtons[3].setButtonText ("Update");
        textButtons[3].getProperties().set (cornerSizeInUnits, 0.35);
        textButtons[4].setButtonText ("Disabled");
        textButtons[4].setEnabled (false);

        for (auto& b : textButtons)
            addAndMakeVisible (b);

        toggles[0].setButtonText ("Check for updates");
        toggles[0].setToggleState (true, juce::dontSendNotification);
        toggles[1].setButtonText ("Check for offers");
        toggles[2].setButtonText ("Right side");
        toggles[2].setConnectedEdges (juce::Button::ConnectedOnRight);
        toggles[2].setToggleState (true, juce::dontSendNotification);
        toggles[3].setButtonText ("Disabled");
        toggles[3].setEnabled (false);

        for (auto& t : toggles)
        {
            t.getProperties().set (fontSizeInUnits, 0.7);
            addAndMakeVisible (t);
        }

        label.setText ("A label", juce::dontSendNotification);
        label.setFont (juce::Font (lf.getRegularTypeface()));
        addAndMakeVisible (label);

        addChildComponent (plainPower.bypassOverlay);
        setSize ((int) (500.0f * scale), (int) (650.0f * scale));
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));

        // Palette swatches 1 to 20, with the base window background behind them.
        const auto u = lookAndFeel.unit;
        const auto side = u * 0.8f;

        for (int id = 1; id <= 20; ++id)
        {
            g.setColour (findColour (CalventLookAndFeelV1::paletteColourId (id)));
            g.fillRect (juce::Rectangle<float> (u * 0.5f + (float) (id - 1) * side * 1.15f, u * 0.4f, side, side));
        }

        g.setColour (findColour (CalventLookAndFeelV1::paletteColourId (1)));
        g.setFont (juce::Font (lookAndFeel.getAccentTypeface()).withHeight (u * 1.1f));
        g.drawText ("Pellomir 2", juce::Rectangle<float> (u * 0.5f, u * 1.5f, u * 10.0f, u * 1.2f),
                    juce::Justification::centredLeft);
    }

    void resized() override
    {
        const auto u = lookAndFeel.unit;
        const auto at = [u] (float x, float y, float w, float h)
        { return juce::Rectangle<float> (x * u, y * u, w * u, h * u).toNearestInt(); };

        knob.setBounds (at (0.5f, 3.0f, 4.31f, 5.75f));
        disabledKnob.setBounds (at (5.2f, 3.0f, 4.31f, 5.75f));
        intensity.setBounds (at (10.0f, 3.0f, 3.6f, 3.2f));
        sharpness.setBounds (at (13.8f, 3.0f, 3.6f, 3.2f));
        mix.setBounds (at (10.0f, 6.6f, 3.6f, 2.2f));
        makeup.setBounds (at (13.8f, 6.6f, 3.6f, 2.2f));
        quality.setBounds (at (0.5f, 9.3f, 7.0f, 1.0f));
        power.setBounds (at (8.0f, 9.1f, 1.4f, 1.4f));
        powerPressed.setBounds (at (9.8f, 9.1f, 1.4f, 1.4f));
        plainPower.setBounds (at (11.6f, 9.1f, 3.0f, 1.2f));
        toggle.setBounds (at (14.8f, 9.1f, 3.0f, 1.2f));

        for (int i = 0; i < (int) textButtons.size(); ++i)
            textButtons[(size_t) i].setBounds (at (0.5f + (float) i * 3.4f, 11.2f, 3.1f, 1.1f));

        for (int i = 0; i < (int) toggles.size(); ++i)
            toggles[(size_t) i].setBounds (at (0.5f + (float) (i % 2) * 8.5f, 12.8f + (float) (i / 2) * 1.1f, 8.0f, 1.0f));

        label.setBounds (at (0.5f, 15.3f, 6.0f, 1.2f));
        plainPower.bypassOverlay.setBounds (at (0.3f, 14.9f, 8.5f, 2.0f));
    }

    void pressPowerIcon() { powerPressed.setState (juce::Button::buttonDown); }

    CalventLookAndFeelV1& lookAndFeel;
    ParameterKnob knob, disabledKnob;
    ParameterCompactKnob intensity, sharpness;
    ParameterTextSlider mix, makeup;
    ParameterComboBox quality;
    PowerIconButton power, powerPressed;
    PowerButton plainPower;
    ParameterToggle toggle;
    std::array<juce::TextButton, 5> textButtons;
    std::array<juce::ToggleButton, 4> toggles;
    juce::Label label;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = GalleryOutput::folder (argc, argv);

    ParameterTreeHost host, switchedOnHost;
    // Bypassed, so the plain power button's overlay shows.
    host.parameter ("On").setValueNotifyingHost (0.0f);
    host.parameter ("Processing").setValueNotifyingHost (0.6f);

    // As the editor does: the controls find the look-and-feel while they are built.
    CalventLookAndFeelV1 lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    auto ok = true;

    for (const auto scale : { 0.5f, 1.0f, 1.5f })
    {
        GalleryPanel panel (lookAndFeel, host.apvts, switchedOnHost.apvts, scale);
        panel.pressPowerIcon();
        const auto file = folder.getChildFile ("widgets-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
        ok = GalleryOutput::write (panel, file) && ok;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return ok ? 0 : 1;
}
