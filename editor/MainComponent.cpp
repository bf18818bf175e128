/*
 * Builds the plugin's main view, ties its controls to the processor's parameters and places them
 * by the look-and-feel's unit. The constructor adds the children from back to front, since that
 * order decides what covers what, and connects the processor's level probes to the meters through
 * meterController. Playback starts reach the meters through a flag that the controller's callback
 * polls. paint draws the header and footer bands and the side stripes, while resized cuts the same
 * header and footer from the area and then carves up the body, so the two must use the same
 * proportions.
 */
#include "editor/MainComponent.h"

#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ComponentProperties.h"

namespace
{
// A layout without any input bus gives 0, so bus 0 is asked about only when it exists.
int mainInputChannels (Pellomir2AudioProcessor& processor)
{
    return processor.getBusCount (true) > 0 ? processor.getChannelCountOfBus (true, 0) : 0;
}
} // namespace

MainComponent::MainComponent (Pellomir2AudioProcessor& p, std::function<void()> showMenu)
    : powerButton (p.apvts, "On"),
      abComponent (p.stateManager),
      notificationBadge (p.updateManager, notificationBadgeColour),
      processingKnob (p.apvts, "Processing"),
      qualityBox (p.apvts, "Quality"),
      mixSlider (p.apvts, "Mix"),
      intensityKnob (p.apvts, "Intensity", "", ""),
      sharpnessKnob (p.apvts, "Sharpness", "", ""),
      frequencyRangeButtons (p.apvts, "FrequencyRange"),
      makeupGainSlider (p.apvts, "MakeupGain"),
      outputModeButtons (p.apvts, "OutputMode"),
      inputMeter (1, mainInputChannels (p), meterRange, meterRefreshRateHz),
      outputMeter (2, 0, p.getTotalNumOutputChannels(), meterRange, meterRefreshRateHz),
      processingMeter (processingKnob, 3, processingRange, meterRefreshRateHz),
      processor (p)
{
    setComponentID ("MainComponent");

    // No parent yet: this is the editor's look-and-feel, made the default.
    const auto textColour = findColour (juce::Label::textColourId);

    addAndMakeVisible (title);

    powerButton.setColour (juce::ToggleButton::textColourId, textColour);
    powerButton.setTooltip ("On/Off: Controls the soft bypass of the plugin.");
    addAndMakeVisible (powerButton);

    addAndMakeVisible (abComponent);

    mainMenuButton.setColours (textColour, textColour, textColour);
    // showMenu is moved from here and must not be used further down.
    mainMenuButton.onClick = std::move (showMenu);
    addAndMakeVisible (mainMenuButton);

    // In front of the menu button.
    addChildComponent (notificationBadge);
    // The badge was added hidden, so this call gives it its first state instead of leaving it to a
    // later notification.
    notificationBadge.updateVisibility();

    processingKnob.setColour (juce::Slider::textBoxBackgroundColourId, textColour);
    processingKnob.setTooltip ("Processing: Sets how much level can pass through the De-Esser before compression is "
                               "triggered. \nLower \"Processing\" level results in more sibilance being compressed.");
    addAndMakeVisible (processingKnob);

    // The rows of the level table follow this order.
    meterController.addProbe (processor.reductionProbe);
    // The rows are 0 reduction, 1 input, 2 output and 3 filter. The initialiser list gives
    // inputMeter 1, outputMeter 2 and processingMeter 3, so inserting or moving a probe here means
    // changing those numbers too.
    meterController.addProbe (processor.inputProbe);
    meterController.addProbe (processor.outputProbe);
    meterController.addProbe (processor.filterProbe);

    meterController.addListener (&inputMeter);
    meterController.addListener (&outputMeter);
    meterController.addListener (&processingMeter);

    // Runs on the controller's timer before the meters get the levels: each start
    // of host playback clears the held peaks once.
    meterController.onLevels = [this] (const auto&)
    {
        // exchange reads and clears the flag in one step, so a start signalled between a separate
        // test and reset cannot be lost. Several starts before one tick clear the peaks once.
        if (processor.transportStarted.exchange (false))
        {
            inputMeter.resetPeak();
            outputMeter.resetPeak();
        }
    };

    inputMeter.setLabelText ("Input Level");
    inputMeter.setLabelJustification (juce::Justification::centredLeft);
    addAndMakeVisible (inputMeter);

    outputMeter.setLabelText ("Output Level");
    outputMeter.setLabelJustification (juce::Justification::centredRight);
    addAndMakeVisible (outputMeter);

    // The ring is drawn behind the knob it surrounds.
    addAndMakeVisible (processingMeter);
    // A newly added child lies in front, so the ring has to be moved back. toBehind needs both to
    // be children of the same parent, which is why the knob is added earlier.
    processingMeter.toBehind (&processingKnob);

    qualityBox.setTooltip ("Quality: Controls the quality of oversampling to reduce aliasing.");
    addAndMakeVisible (qualityBox);

    mixSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 0, 0);
    mixSlider.textJustification = juce::Justification::centredRight;
    // textJustification is a plain member and assigning it triggers nothing. Calling
    // lookAndFeelChanged makes the slider rebuild its text box, so it must follow the assignment.
    mixSlider.lookAndFeelChanged();
    mixSlider.setTooltip ("Mix: Controls the dry/wet balance of the plugin.");
    addAndMakeVisible (mixSlider);

    makeupGainSlider.textJustification = juce::Justification::centredLeft;
    makeupGainSlider.lookAndFeelChanged();
    makeupGainSlider.setColour (juce::Slider::textBoxTextColourId, textColour);
    makeupGainSlider.setTooltip ("Make Up Gain: Controls the amount of gain applied to the processed signal.");
    addAndMakeVisible (makeupGainSlider);

    intensityKnob.setColour (juce::Slider::textBoxBackgroundColourId, textColour);
    intensityKnob.setOptimalValueText ("5.0:1");
    intensityKnob.setLongestValueText ("5.0:1");
    intensityKnob.setTooltip ("Intensity: Controls the strength of gain reduction applied to the signal above the "
                              "\"Processing\" level.");
    addAndMakeVisible (intensityKnob);

    sharpnessKnob.setColour (juce::Slider::textBoxBackgroundColourId, textColour);
    sharpnessKnob.setOptimalValueText ("10dB");
    sharpnessKnob.setLongestValueText ("20dB");
    sharpnessKnob.setTooltip ("Sharpness: Controls how gradually the De-Esser starts applying compression as the "
                              "signal approaches the \"Processing\" level.");
    addAndMakeVisible (sharpnessKnob);

    const char* rangeTooltips[] { "Low-Hi: Sets the De-Esser detection range to 1 - 4 kHz.",
                                  "Mid-Hi: Sets the De-Esser detection range to 2 - 4 kHz.",
                                  "High: Sets the De-Esser detection range to 5 - 10 kHz.",
                                  "Hi-End: Sets the De-Esser detection range to 5 - 20 kHz." };

    for (int i = 0; i < frequencyRangeButtons.buttons.size(); ++i)
    {
        auto* button = frequencyRangeButtons.buttons[i];
        // The number of buttons comes from frequencyRangeButtons, the tooltips from a table of
        // four. The clamp keeps the index inside the table; a fifth button would repeat the last
        // text.
        button->setTooltip (rangeTooltips[juce::jmin (i, 3)]);
        button->getProperties().set (fontSizeInUnits, (double) 0.7f);
        addAndMakeVisible (button);
    }

    if (auto* calvent = dynamic_cast<CalventLookAndFeelV1*> (&getLookAndFeel()))
        frequencyRangeLabel.setFont (juce::Font (calvent->getRegularTypeface()));

    frequencyRangeLabel.setText ("Frequency range", juce::dontSendNotification);
    // The caption's strip is low, so the label's default border is removed to leave its whole area
    // to the text.
    frequencyRangeLabel.setBorderSize ({ 0, 0, 0, 0 });
    frequencyRangeLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (frequencyRangeLabel);

    // Palette colour 14 also fills the header and footer in paint, so the output mode buttons
    // match those bands.
    const auto buttonColour = findColour (CalventLookAndFeelV1::paletteColourId (14));
    const auto buttonTextColour = findColour (CalventLookAndFeelV1::paletteColourId (19));
    const char* outputModeTooltips[] { "Diff: Lets you listen to the difference between processed and original signals.",
                                       "Filter: Lets you listen to the detector filter." };

    for (int i = 0; i < outputModeButtons.buttons.size(); ++i)
    {
        auto* button = outputModeButtons.buttons[i];
        button->setColour (juce::TextButton::buttonColourId, buttonColour);
        button->setColour (juce::TextButton::textColourOffId, buttonTextColour);
        button->getProperties().set (SmallControl, true);
        button->setTooltip (outputModeTooltips[juce::jmin (i, 1)]);
        addAndMakeVisible (button);
    }

    addAndMakeVisible (footer);

    // Last, in front of everything; the power button shows it while bypassed.
    addChildComponent (powerButton.bypassOverlay);
}

MainComponent::~MainComponent()
{
    meterController.removeListener (&inputMeter);
    meterController.removeListener (&outputMeter);
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (findColour (CalventLookAndFeelV1::paletteColourId (14)));
    const auto headerHeight = juce::jmin (h, (int) (u * 1.83f));
    // The footer takes at most what the header leaves, so the bands never overlap in a very low
    // window. With u = 20 they are 22 and 36 pixels high, as in resized.
    const auto footerHeight = juce::jmin (h - headerHeight, (int) (u * 1.1f));
    g.fillRect (0, 0, w, headerHeight);
    g.fillRect (0, h - footerHeight, w, footerHeight);

    g.setColour (findColour (CalventLookAndFeelV1::paletteColourId (1)));
    const auto leftStripe = juce::jmin (w, (int) (u * 0.3f));
    const auto rightStripe = juce::jmin (w - leftStripe, (int) (u * 0.3f));
    // Drawn last and over the full height, so the stripes also cover the ends of both bands.
    g.fillRect (0, 0, leftStripe, h);
    g.fillRect (w - rightStripe, 0, rightStripe, h);
}

void MainComponent::resized()
{
    const auto u = CalventLookAndFeelV1::getUnit (getLookAndFeel());
    const auto e = (int) u;
    const auto g = u * 0.575f;

    // The side margin is one unit, wider than the stripes paint draws: with u = 20 the controls
    // start at 20 and the stripe ends at 6. The clamps keep a tiny window from producing a
    // negative size.
    auto area = juce::Rectangle<int> (e, 0, juce::jmax (0, getWidth() - 2 * e), juce::jmax (0, getHeight()));

    // Header: title across it, the menu button, A/B and power switch from the right.
    const auto header = area.removeFromTop ((int) (u * 1.83f));
    title.setBounds (header);

    // Centres a row one unit high in the header: with u = 20 the header is 36 high and the row
    // starts at y = 8.
    auto row = juce::Rectangle<int> (header.getX(), (header.getHeight() - e) / 2, header.getWidth(), e);
    const auto menu = row.removeFromRight ((int) (u * 0.885f));
    mainMenuButton.setBounds (menu);

    const auto badgeSize = (int) (u * 0.36f);
    notificationBadge.setSize (badgeSize, badgeSize);
    // The centre lies on the menu button's right edge, so half of the badge hangs over it.
    notificationBadge.setCentrePosition (menu.getRight(), menu.getY() + (int) (u * 0.17f));

    row.removeFromRight ((int) g);
    const auto ab = row.removeFromRight ((int) (u * 1.474f));
    abComponent.setBounds (ab.getX(), row.getY() + (int) ((u * 1.83f) * 0.02f), ab.getWidth(), e);

    row.removeFromRight ((int) g);
    auto power = row.removeFromRight ((int) (u * 0.885f)).withY (row.getY() - (int) (g * 0.1f)).withHeight (e);
    // Negative, so expanded shrinks the box. The cast rounds toward zero: u = 20 gives 0 and no
    // change, u = 60 gives -2, two pixels less on each side.
    const auto inset = (int) (u * -0.04f);
    powerButton.setBounds (power.expanded (inset));

    // Footer; what is left is the body, which the bypass overlay covers.
    footer.setBounds (area.removeFromBottom ((int) (u * 1.1f)));
    auto body = area;
    // Set before body is carved up, so the overlay covers everything between header and footer.
    powerButton.bypassOverlay.setBounds (body);

    // Bottom row: the two small knobs, then the range buttons over their caption.
    body.removeFromBottom ((int) (g * 1.15f));
    auto bottomRow = body.removeFromBottom ((int) (u * 4.0f));
    intensityKnob.setBounds (bottomRow.removeFromLeft ((int) (u * 3.45f)));
    bottomRow.removeFromLeft ((int) (g * 0.75f));
    sharpnessKnob.setBounds (bottomRow.removeFromLeft ((int) (u * 3.45f)));
    bottomRow.removeFromLeft ((int) (g * 1.15f));
    auto column = bottomRow;

    frequencyRangeLabel.setBounds (column.removeFromBottom ((int) (u * 0.83f)));
    column.removeFromBottom ((int) (g * 0.5f));

    // Leaves a gap of about 0.4 g between two equal columns. With u = 20 and a column of 201, the
    // buttons are 98 wide and 5 pixels remain between them.
    const auto buttonWidth = (int) ((float) (column.getWidth() - (int) (g * 0.4f)) * 0.5f);
    auto& rangeButtons = frequencyRangeButtons.buttons;

    if (rangeButtons.size() >= 4)
    {
        auto lower = column.removeFromBottom ((int) (u * 1.2f));
        // Both cuts shrink lower, and the width that remains is the column gap, which the row gap
        // below reuses. The cuts therefore have to come first.
        rangeButtons[0]->setBounds (lower.removeFromLeft (buttonWidth));
        rangeButtons[1]->setBounds (lower.removeFromRight (buttonWidth));
        // The gap between the rows equals the gap between the columns.
        column.removeFromBottom (lower.getWidth());

        const auto upper = column.removeFromBottom ((int) (u * 1.2f));
        // The upper row copies x and width from the lower one, so the columns line up whatever the
        // rounding. Buttons 0 and 1 form the lower row, 2 and 3 the upper.
        rangeButtons[2]->setBounds (rangeButtons[0]->getBounds().withY (upper.getY()).withHeight (upper.getHeight()));
        rangeButtons[3]->setBounds (rangeButtons[1]->getBounds().withY (upper.getY()).withHeight (upper.getHeight()));
    }

    // The big knob spans the body as it stands, overlapping its neighbours' corners.
    {
        // Works from body without cutting it, so the rows and meters placed below share the knob's
        // space. With u = 20 and a body 360 wide starting at x = 20, the knob is 259 wide and
        // starts at x = 70.
        const auto top = body.getY() + juce::jmin (body.getHeight(), (int) (g * 1.5f));
        auto remaining = body.getBottom() - top;
        // Leaves a gap below the knob, but takes no more than there is, so the height never goes
        // below 0.
        remaining -= juce::jmin (remaining, (int) g);
        const auto knobWidth = (int) ((float) body.getWidth() * 0.72f);
        processingKnob.setBounds (body.getX() + (body.getWidth() - knobWidth) / 2, top, knobWidth, remaining);
        // No bounds are set for the ring in this method. It was built with a reference to the
        // knob, so its layout is run by hand once the knob has its new place.
        processingMeter.resized();
    }

    body.removeFromTop ((int) (g * 0.5f));
    auto topRow = body.removeFromTop ((int) (u * 0.95f));
    qualityBox.setBounds (topRow.removeFromLeft ((int) (u * 4.25f)));
    mixSlider.setBounds (topRow.removeFromRight ((int) (u * 4.25f)));

    // From here on the cuts do change body: the top row is already gone, and the makeup row goes
    // next, so that the meters can take what is left.
    body.removeFromBottom ((int) (g * 1.5f));
    auto makeupRow = body.removeFromBottom ((int) (u + u));
    makeupGainSlider.setBounds (makeupRow.removeFromLeft ((int) (u * 2.64f)));
    auto outputModeColumn = makeupRow.removeFromRight ((int) (u * 2.64f));

    if (outputModeButtons.buttons.size() >= 2)
    {
        // Filled from the bottom, so button 1 (Filter) is lowest and button 0 (Diff) sits above
        // it. With fewer than two buttons none is placed.
        outputModeButtons.buttons[1]->setBounds (outputModeColumn.removeFromBottom ((int) (u * 0.65f)));
        outputModeColumn.removeFromBottom ((int) (g * 0.5f));
        outputModeButtons.buttons[0]->setBounds (outputModeColumn.removeFromBottom ((int) (u * 0.65f)));
    }

    body.removeFromBottom ((int) (g * 0.5f));
    body.removeFromTop ((int) (g * 0.5f));
    // The meters come last and take the full height left between the top row and the makeup row,
    // one at each edge, on both sides of the big knob's centre.
    inputMeter.setBounds (body.removeFromLeft ((int) (u * 3.1f)));
    outputMeter.setBounds (body.removeFromRight ((int) (u * 3.1f)));
}
