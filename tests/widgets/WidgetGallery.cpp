// Draws every control and the look-and-feel's pieces into PNG files, one per
// GUI scale, so that anyone can look at them. Usage: WidgetGallery [folder]

#include "core/Parameters.h"
#include "tests/support/GalleryOutput.h"
#include "tests/support/ParameterTree.h"
#include "widgets/CalventLookAndFeelV1.h"
#include "widgets/ComponentProperties.h"
#include "widgets/KnobMeter.h"
#include "widgets/LabelButton.h"
#include "widgets/LevelAndDifferenceMeter.h"
#include "widgets/ParameterButtonGroups.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterToggle.h"
#include "widgets/ShapeButtons.h"

namespace
{
// Swatch ids run from 1 to this number, both included. The spacing, the drawing and the fit check
// all use it, so a change here moves and shrinks the swatches and the check follows.
constexpr int numPaletteColours = 20;

// Palette swatch n (1 to 20) in one row across the panel, whatever its width.
juce::Rectangle<float> paletteSwatchBounds (int id, float u, int panelWidth)
{
    // The pitch is 0.92 units unless the row would then overrun the panel; the smaller of the two
    // wins. With u = 27.84 and a 500 px panel, the margin is 13.92, 0.92 units would be 25.61, and
    // the width allows (500 - 27.84) / 20 = 23.61, so 23.61 is used.
    const auto margin = u * 0.5f;
    const auto pitch = juce::jmin (u * 0.92f, ((float) panelWidth - 2.0f * margin) / (float) numPaletteColours);
    // Dividing by 1.15 leaves a gap between neighbours: a pitch of 23.61 gives squares of 20.53.
    // Swatch 20 then starts at 13.92 + 19 * 23.61 = 462.5 and ends near 483, inside a 500 px
    // panel.
    const auto side = pitch / 1.15f;
    return { margin + (float) (id - 1) * pitch, u * 0.4f, side, side };
}

// Palette swatches 1 to 20, with the base window background behind them.
void drawPaletteSwatches (juce::Graphics& g, juce::Component& panel, float u)
{
    for (int id = 1; id <= numPaletteColours; ++id)
    {
        g.setColour (panel.findColour (CalventLookAndFeelV1::paletteColourId (id)));
        g.fillRect (paletteSwatchBounds (id, u, panel.getWidth()));
    }
}

// A panel laid out in units at the base size 500 pixels wide, like the editor.
class GalleryPanel : public juce::Component
{
public:
    // The controls are bound to their parameters in the initialiser list, and the body then gives
    // them fixed states to draw. Nearly everything reads its data from tree; only the power icon
    // uses switchedOnTree, so one image can show the "On" parameter in two states. The trees and
    // the look-and-feel are held by reference and must outlive the panel.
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
        // The unit is one value shared through the look-and-feel, and building a panel overwrites
        // it. A panel must therefore be drawn before one of another scale is built. The inner cast
        // makes the unit follow the whole pixel width that setSize() uses: scale 0.5 gives 250 /
        // 500 * 27.84 = 13.92.
        lookAndFeel.unit = (float) (int) (500.0f * scale) / 500.0f * 27.84f;

        intensity.setOptimalValueText ("5.0:1");
        intensity.setLongestValueText ("5.0:1");
        sharpness.setOptimalValueText ("10dB");
        sharpness.setLongestValueText ("20dB");
        // The justification is assigned before lookAndFeelChanged() is called by hand, so that
        // whatever the call refreshes can already read the new value.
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
        // Size settings travel as component properties, counted in units rather than pixels, so
        // the same number serves at any scale.
        textButtons[0].getProperties().set (fontSizeInUnits, 0.7);
        textButtons[1].setButtonText ("High");
        textButtons[1].getProperties().set (fontSizeInUnits, 0.7);
        // dontSendNotification sets the drawn state without running click or state listeners; only
        // the picture matters here.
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

        // The overlay belongs to plainPower but becomes a child of this panel, so its bounds are
        // in panel coordinates. addChildComponent() does not make it visible, unlike
        // addAndMakeVisible(), so it appears only if something else shows it. Being added last
        // puts it in front of the other controls.
        addChildComponent (plainPower.bypassOverlay);
        // This comes last because the first size change calls resized(), which needs the unit to
        // be set. The height of 650 px at scale 1.0 is about 23.3 units.
        setSize ((int) (500.0f * scale), (int) (650.0f * scale));
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));

        const auto u = lookAndFeel.unit;
        drawPaletteSwatches (g, *this, u);

        g.setColour (findColour (CalventLookAndFeelV1::paletteColourId (1)));
        g.setFont (juce::Font (lookAndFeel.getAccentTypeface()).withHeight (u * 1.1f));
        // The title takes the band from 1.5 to 2.7 units. The swatches above end near 1.14 units
        // and the first knobs start at 3.0, so the three rows stay apart.
        g.drawText ("Pellomir 2", juce::Rectangle<float> (u * 0.5f, u * 1.5f, u * 10.0f, u * 1.2f),
                    juce::Justification::centredLeft);
    }

    void resized() override
    {
        const auto u = lookAndFeel.unit;
        // Turns a place given in units into whole pixels, rounding position and size separately.
        // At scale 1.0 the first knob's (0.5, 3.0, 4.31, 5.75) is (13.92, 83.52, 119.99, 160.08)
        // and becomes (14, 84, 120, 160).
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

        // Five buttons 3.1 wide at a pitch of 3.4 leave gaps of 0.3 units. The last runs from 14.1
        // to 17.2, and the panel is about 17.96 units wide, so a sixth would not fit in this row.
        for (int i = 0; i < (int) textButtons.size(); ++i)
            textButtons[(size_t) i].setBounds (at (0.5f + (float) i * 3.4f, 11.2f, 3.1f, 1.1f));

        // Fills a grid of two columns row by row: i % 2 picks the column and the integer division
        // i / 2 the row. Index 3 lands in column 1, row 1, at x = 9.0 and y = 13.9.
        for (int i = 0; i < (int) toggles.size(); ++i)
            toggles[(size_t) i].setBounds (at (0.5f + (float) (i % 2) * 8.5f, 12.8f + (float) (i / 2) * 1.1f, 8.0f, 1.0f));

        label.setBounds (at (0.5f, 15.3f, 6.0f, 1.2f));
        // These bounds enclose the label's on purpose of the layout: the label spans 0.5 to 6.5 by
        // 15.3 to 16.5 units, the overlay 0.3 to 8.8 by 14.9 to 16.9. A visible overlay is thus
        // drawn over other content. Move the two together.
        plainPower.bypassOverlay.setBounds (at (0.3f, 14.9f, 8.5f, 2.0f));
    }

    // Call this after construction. JUCE works out a button's state afresh from the mouse when its
    // visibility changes, so a state forced before addAndMakeVisible() would be lost.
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

// Every swatch lies wholly inside the panel; says which one does not.
bool swatchesFit (const juce::Component& panel, float u)
{
    // Tests the same rectangles that the drawing code fills, so the check cannot drift from the
    // picture. It stops at the first swatch that fails, and the u passed in must be the one the
    // panel was laid out with.
    for (int id = 1; id <= numPaletteColours; ++id)
        if (! panel.getLocalBounds().toFloat().contains (paletteSwatchBounds (id, u, panel.getWidth())))
        {
            std::fprintf (stderr, "palette swatch %d lies outside the %d px panel\n", id, panel.getWidth());
            return false;
        }

    return true;
}

//==============================================================================
// The meters after a few fixed sequences of controller ticks, one column per
// sequence: input meter, output meter, and the ring around a Processing knob.
using LevelTable = MeterController::LevelTable;

// Rows as the editor registers its probes: reduction, input, output, detector band.
LevelTable meterTick (float reductionDb, float inputDb, float outputDb, float bandDb)
{
    // Makes two identical channels, each with a second level 8 dB under the peak: a peak of -12
    // gives { -12, -20 } twice. With a silent row the second level falls 8 dB below the meter
    // floor.
    const auto row = [] (float peakDb) { return std::vector<MeterController::ChannelLevel> (2, { peakDb, peakDb - 8.0f }); };
    // The row order is a contract with the meters in MeterGalleryPanel::Column, which pick their
    // rows by index. Swapping rows here would feed a meter the wrong signal without any compile
    // error.
    return { row (reductionDb), row (inputDb), row (outputDb), row (bandDb) };
}

// One column of the meter image: its caption and the ticks to play, oldest first. The name is a
// bare pointer that is not copied, so it should point to a string literal.
struct MeterSequence
{
    const char* name;
    std::vector<LevelTable> ticks;
};

std::vector<MeterSequence> meterSequences()
{
    constexpr auto silent = MeterController::meterFloorDb;
    // Appends count copies of tick to the ticks it is given and returns the result. The list is
    // taken by value, so a sequence can start with a different tick: "Peak -3 dB, falling" is one
    // loud tick plus 6 silent ones, 7 in total.
    const auto repeated = [] (std::vector<LevelTable> ticks, const LevelTable& tick, int count)
    {
        ticks.insert (ticks.end(), (size_t) count, tick);
        return ticks;
    };

    return {
        { "Silence", { meterTick (0.0f, silent, silent, silent) } },
        { "Steady -12 dB", repeated ({}, meterTick (-3.5f, -12.0f, -15.5f, -24.0f), 20) },
        { "Peak -3 dB, falling", repeated ({ meterTick (-8.0f, -3.04f, -11.0f, -6.0f) },
                                          meterTick (0.0f, silent, silent, silent), 6) },
        { "Over 0 dB", { meterTick (-0.05f, 0.5f, 1.5f, 0.0f) } },
        { "Reduction fading", repeated ({ meterTick (-6.0f, -6.0f, -12.0f, -10.0f) },
                                        meterTick (0.0f, -20.0f, -20.0f, -40.0f), 50) },
    };
}

class MeterGalleryPanel : public juce::Component
{
public:
    MeterGalleryPanel (CalventLookAndFeelV1& lf, juce::AudioProcessorValueTreeState& tree, float scale)
        : lookAndFeel (lf)
    {
        // Set before the columns are built and before the size below is worked out, since both
        // come after it in using the shared look-and-feel.
        lookAndFeel.unit = (float) (int) (500.0f * scale) / 500.0f * 27.84f;

        for (const auto& sequence : meterSequences())
        {
            // The OwnedArray takes ownership of the new column. The components inside it stay at a
            // fixed address while the array grows, which they need as children of this panel.
            auto& column = *columns.add (new Column (tree, sequence.name));
            for (auto* c : std::initializer_list<juce::Component*> { &column.caption, &column.input, &column.output,
                                                                     &column.knob, &column.ring })
                addAndMakeVisible (c);
            // toBehind() works among siblings, so it must follow the loop that adds both
            // components. That loop adds the ring last, which would otherwise leave it in front of
            // the knob.
            column.ring.toBehind (&column.knob); // as the editor draws it

            // Calls the listeners directly, with no timer or controller between, so the state
            // reached depends only on the ticks and their order. The meters still have empty
            // bounds at this point; layout follows in setSize().
            for (const auto& tick : sequence.ticks)
                for (auto* meter : std::initializer_list<MeterController::Listener*> { &column.input, &column.output,
                                                                                       &column.ring })
                    meter->levelsUpdated (tick);
        }

        const auto u = lookAndFeel.unit;
        // The width depends on the number of columns, so this must come after the loop. At scale
        // 1.0 five columns give 5 * 7 * 27.84 + 27.84 = 1002.24, cut to 1002 px, by 584 px high.
        setSize ((int) ((float) columns.size() * columnWidth * u + u), (int) (21.0f * u));
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    void resized() override
    {
        const auto u = lookAndFeel.unit;
        const auto at = [u] (float x, float y, float w, float h)
        { return juce::Rectangle<float> (x * u, y * u, w * u, h * u).toNearestInt(); };

        for (int i = 0; i < columns.size(); ++i)
        {
            auto& column = *columns[i];
            const auto x = 0.5f + (float) i * columnWidth;
            column.caption.setBounds (at (x, 0.4f, columnWidth - 0.2f, 1.0f));
            column.input.setBounds (at (x, 1.6f, 3.09f, 11.2f));
            column.output.setBounds (at (x + 3.3f, 1.6f, 3.09f, 11.2f));
            column.knob.setBounds (at (x + 1.0f, 14.0f, 4.31f, 5.75f));
            // The ring gets no bounds from this panel. Its resized() is called directly instead,
            // and only after the knob has been placed, so that it can work from the knob's new
            // bounds.
            column.ring.resized();
        }
    }

private:
    // The distance between columns, in units. The two meters of a column end at 3.3 + 3.09 = 6.39,
    // which leaves about 0.6 before the next column.
    static constexpr float columnWidth = 7.0f;

    struct Column
    {
        // The ring is built around this column's own knob and takes index 3, the detector band row
        // of meterTick().
        Column (juce::AudioProcessorValueTreeState& tree, const char* name)
            : knob (tree, "Processing"), ring (knob, 3, processingRange, 30.0f)
        {
            caption.setText (name, juce::dontSendNotification);
            // The caption has no parent yet, so getLookAndFeel() returns the default one, which
            // main() installs beforehand. With any other type the cast gives null and the caption
            // keeps its standard font.
            if (auto* lf = dynamic_cast<CalventLookAndFeelV1*> (&caption.getLookAndFeel()))
                caption.setFont (juce::Font (lf->getRegularTypeface()));
            input.setLabelText ("Input Level");
            input.setLabelJustification (juce::Justification::centredLeft);
            output.setLabelText ("Output Level");
            output.setLabelJustification (juce::Justification::centredRight);
        }

        juce::Label caption;
        // The leading numbers match the row order of meterTick(): 1 is the input row here, while
        // the output meter below takes row 2 together with row 0, the reduction.
        LevelMeter input { 1, 2, { -48.0f, 0.0f }, 30.0f };
        LevelAndDifferenceMeter output { 2, 0, 2, { -48.0f, 0.0f }, 30.0f };
        // Must stay declared before the ring, whose constructor takes it by reference. Members are
        // built in this order and destroyed in reverse, so the knob outlives the ring.
        ParameterKnob knob;
        KnobMeter ring;
    };

    CalventLookAndFeelV1& lookAndFeel;
    juce::OwnedArray<Column> columns;
};

bool writeMeterImages (CalventLookAndFeelV1& lookAndFeel, juce::AudioProcessorValueTreeState& tree,
                       const juce::File& folder)
{
    auto ok = true;

    // A panel lives for one pass only, so the shared unit still belongs to it while it is drawn.
    // The files are named by percentage: scale 0.5 gives meters-50.png.
    for (const auto scale : { 0.5f, 1.0f, 1.5f })
    {
        MeterGalleryPanel panel (lookAndFeel, tree, scale);
        const auto file = folder.getChildFile ("meters-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
        // The write stands to the left of && so that it still runs after an earlier failure; ok &&
        // write(...) would skip the remaining images.
        ok = GalleryOutput::write (panel, file) && ok;
    }

    return ok;
}

//==============================================================================
// A pop-up menu drawn item by item as the framework's menu window lays it out:
// border, ideal item heights, standard item height from the look-and-feel.
class MenuPreview : public juce::Component
{
public:
    struct Entry
    {
        juce::PopupMenu::Item item;
        bool highlighted = false;
    };

    explicit MenuPreview (CalventLookAndFeelV1& lf) : lookAndFeel (lf) {}

    // Measures the entries and sizes the component to fit: the widest item sets the width, the sum
    // of the heights sets the height. Call it once the look-and-feel holds the right unit, as
    // nothing is measured again later. With no entries, only the border and minimumWidth are left.
    void setEntries (std::vector<Entry> newEntries, int minimumWidth = 0)
    {
        entries = std::move (newEntries);
        options = juce::PopupMenu::Options().withStandardItemHeight (lookAndFeel.getPopupMenuItemHeight());

        const auto border = lookAndFeel.getPopupMenuBorderSizeWithOptions (options);
        int width = 0, height = 0;
        itemHeights.clear();

        for (auto& entry : entries)
        {
            int w = 0, h = 0;
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions (entry.item.text, entry.item.isSeparator,
                                                              options.getStandardItemHeight(), w, h, options);
            width = juce::jmax (width, w);
            height += h;
            // Kept for paint(), which needs one height per entry at the same index. With a border
            // of 2 and heights 20, 8 and 20, the component is 52 high and the items are drawn at y
            // = 2, 22 and 30.
            itemHeights.push_back (h);
        }

        // Items span the whole column, border included, as in the framework's menu window.
        setSize (juce::jmax (minimumWidth, width + 2 * border), height + 2 * border);
    }

    void paint (juce::Graphics& g) override
    {
        lookAndFeel.drawPopupMenuBackgroundWithOptions (g, getWidth(), getHeight(), options);

        const auto border = lookAndFeel.getPopupMenuBorderSizeWithOptions (options);
        auto y = border;

        for (size_t i = 0; i < entries.size(); ++i)
        {
            const juce::Rectangle<int> area (0, y, getWidth(), itemHeights[i]);
            lookAndFeel.drawPopupMenuItemWithOptions (g, area, entries[i].highlighted, entries[i].item, options);
            y += itemHeights[i];
        }
    }

private:
    CalventLookAndFeelV1& lookAndFeel;
    std::vector<Entry> entries;
    std::vector<int> itemHeights;
    juce::PopupMenu::Options options;
};

/** A tooltip as its window would show it below and right of the mouse. */
class TooltipPreview : public juce::Component
{
public:
    // Measures the text once, with whatever state the look-and-feel holds at construction. In
    // ButtonsAndMenusPanel that is before the constructor's body sets the unit; main() has just
    // built a GalleryPanel at the same scale, which leaves the same unit behind. Keep that order.
    TooltipPreview (CalventLookAndFeelV1& lf, juce::String tipText) : lookAndFeel (lf), tip (std::move (tipText))
    {
        // Only the size is wanted, so the mouse position is simply the origin and the resulting
        // position is dropped.
        setSize (lookAndFeel.getTooltipBounds (tip, {}, { 0, 0, 2000, 2000 }).getWidth(),
                 lookAndFeel.getTooltipBounds (tip, {}, { 0, 0, 2000, 2000 }).getHeight());
    }

    void paint (juce::Graphics& g) override { lookAndFeel.drawTooltip (g, tip, getWidth(), getHeight()); }

private:
    CalventLookAndFeelV1& lookAndFeel;
    juce::String tip;
};

// The button groups, the plain buttons, a document window's title bar, menus,
// a combo box and tooltips.
class ButtonsAndMenusPanel : public juce::Component
{
public:
    ButtonsAndMenusPanel (CalventLookAndFeelV1& lf, juce::AudioProcessorValueTreeState& tree, float scale)
        : lookAndFeel (lf),
          frequencyRange (tree, "FrequencyRange"),
          outputMode (tree, "OutputMode"),
          quality (tree, "Quality"),
          menu (lf),
          comboList (lf),
          tooltip (lf, "Reduction of the sibilance in dB"),
          longTooltip (lf, "Listen to what the detector hears: the band that triggers the reduction, "
                           "soloed, so that the frequency range can be set by ear."),
          document ("Preset", lf.findColour (CalventLookAndFeelV1::paletteColourId (14)),
                    juce::DocumentWindow::allButtons, false)
    {
        lookAndFeel.unit = (float) (int) (500.0f * scale) / 500.0f * 27.84f;

        // The groups hold the buttons and are not added themselves, so the panel adopts the
        // buttons one by one and also places them in resized().
        for (auto* group : { &frequencyRange.buttons, &outputMode.buttons })
            for (auto* button : *group)
            {
                button->getProperties().set (fontSizeInUnits, 0.7);
                addAndMakeVisible (button);
            }

        for (auto* c : std::initializer_list<juce::Component*> { &mainMenu, &close, &fixedClose, &quality, &noChoice,
                                                                 &menu, &comboList, &tooltip, &longTooltip, &document })
            addAndMakeVisible (c);

        // The order matters: showButtonStates() forces the hovered state on index 1 and the
        // pressed state on index 2, and index 3 is disabled below. There must be a text for each
        // element of labelButtons, whose size drives the loop.
        const char* labelTexts[] { "Label button", "hovered", "pressed", "disabled" };
        for (size_t i = 0; i < labelButtons.size(); ++i)
        {
            labelButtons[i].setButtonText (labelTexts[i]);
            addAndMakeVisible (labelButtons[i]);
        }
        labelButtons[3].setEnabled (false);

        noChoice.setTitle ("Preset");
        // Nothing is selected after adding the item, so the box shows this text rather than
        // "Default".
        noChoice.setTextWhenNothingSelected ("none");
        noChoice.addItem ("Default", 1);

        juce::PopupMenu subMenu;
        subMenu.addItem ("Inner", [] {});
        std::vector<MenuPreview::Entry> entries;
        const auto add = [&entries] (juce::PopupMenu::Item item, bool highlighted = false)
        {
            // An item built from text alone has ID 0, which JUCE keeps for "nothing chosen", so it
            // gets 1 instead. Several items then share an ID, which is enough for a menu that is
            // drawn but never asked for a result.
            item.itemID = item.itemID == 0 ? 1 : item.itemID;
            entries.push_back ({ std::move (item), highlighted });
        };
        add (juce::PopupMenu::Item ("Load preset"));
        add (juce::PopupMenu::Item ("Save preset"), true);
        add (juce::PopupMenu::Item ("Delete preset").setEnabled (false));
        juce::PopupMenu::Item separator;
        separator.isSeparator = true;
        add (separator);
        add (juce::PopupMenu::Item ("Default").setTicked (true));
        add (juce::PopupMenu::Item ("Colour").setColour (lf.findColour (CalventLookAndFeelV1::paletteColourId (12))));
        juce::PopupMenu::Item more ("More");
        // An item owns its submenu through a unique_ptr, so it gets a copy on the heap. The
        // submenu is never opened; it is there so that the parent item is drawn as one that has a
        // submenu.
        more.subMenu = std::make_unique<juce::PopupMenu> (subMenu);
        add (std::move (more));
        // The line break gives one item with two lines of text, to show how such an item is
        // measured and drawn.
        add (juce::PopupMenu::Item ("About\nupdate available"));
        menu.setEntries (std::move (entries));

        std::vector<MenuPreview::Entry> choices;
        for (int i = 0; i < qualityChoices.size(); ++i)
        {
            juce::PopupMenu::Item item (qualityChoices[i]);
            item.itemID = i + 1;
            // IDs count from 1 while the list counts from 0, so a selected ID of 2 ticks the entry
            // at index 1. The fourth entry is highlighted whatever is selected, so tick and
            // highlight can be seen apart.
            item.isTicked = i + 1 == quality.getSelectedId();
            choices.push_back ({ std::move (item), i == 3 });
        }
        // The list is at least about as wide as the 7 units given to the combo box in resized(): 7
        // * 27.84 = 194.88, cut to 194 px at scale 1.0.
        comboList.setEntries (std::move (choices), (int) (lookAndFeel.unit * 7.0f));

        document.setTitleBarHeight ((int) (lookAndFeel.unit * 1.2f));
        setSize ((int) (500.0f * scale), (int) (740.0f * scale));
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    void resized() override
    {
        const auto u = lookAndFeel.unit;
        const auto at = [u] (float x, float y, float w, float h)
        { return juce::Rectangle<float> (x * u, y * u, w * u, h * u).toNearestInt(); };

        for (int i = 0; i < frequencyRange.buttons.size(); ++i)
            frequencyRange.buttons[i]->setBounds (at (0.5f + (float) i * 2.6f, 0.5f, 2.5f, 1.1f));
        for (int i = 0; i < outputMode.buttons.size(); ++i)
            outputMode.buttons[i]->setBounds (at (11.5f + (float) i * 2.6f, 0.5f, 2.5f, 1.1f));

        mainMenu.setBounds (at (0.5f, 2.2f, 1.2f, 1.2f));
        close.setBounds (at (2.2f, 2.2f, 1.2f, 1.2f));
        fixedClose.setBounds (at (3.9f, 2.2f, 1.2f, 1.2f));

        for (size_t i = 0; i < labelButtons.size(); ++i)
            labelButtons[i].setBounds (at (5.8f + (float) i * 2.9f, 2.2f, i == 0 ? 3.4f : 2.6f, 1.0f).translated (i == 0 ? 0 : (int) (0.6f * u), 0));

        quality.setBounds (at (0.5f, 4.0f, 7.0f, 1.0f));
        noChoice.setBounds (at (8.5f, 4.0f, 7.0f, 1.0f));
        document.setBounds (at (0.5f, 5.5f, 16.5f, 3.0f));

        // The menus and tooltips have already sized themselves, so only their positions are set;
        // the zero width and height are ignored. Calling setBounds() here would discard the
        // measured sizes.
        menu.setTopLeftPosition (at (0.5f, 9.0f, 0.0f, 0.0f).getPosition());
        comboList.setTopLeftPosition (at (9.5f, 9.0f, 0.0f, 0.0f).getPosition());
        tooltip.setTopLeftPosition (at (9.5f, 16.0f, 0.0f, 0.0f).getPosition());
        longTooltip.setTopLeftPosition (at (0.5f, 23.0f, 0.0f, 0.0f).getPosition());
    }

    // Kept out of the constructor's set-up and called on the finished panel, for the same reason
    // as GalleryPanel::pressPowerIcon(): showing a button resets its state.
    void showButtonStates()
    {
        labelButtons[1].setState (juce::Button::buttonOver);
        labelButtons[2].setState (juce::Button::buttonDown);
        close.setState (juce::Button::buttonOver);
    }

    CalventLookAndFeelV1& lookAndFeel;
    ParameterRadioGroup frequencyRange;
    ParameterOptionalGroup outputMode;
    MainMenuButton mainMenu;
    CloseButton close;
    FixedSizeCloseButton fixedClose;
    std::array<LabelButton, 4> labelButtons;
    ParameterComboBox quality;
    juce::ComboBox noChoice;
    MenuPreview menu, comboList;
    TooltipPreview tooltip, longTooltip;
    juce::DocumentWindow document;
};

bool writeButtonsAndMenus (CalventLookAndFeelV1& lookAndFeel, juce::AudioProcessorValueTreeState& tree, float scale,
                           const juce::File& folder)
{
    ButtonsAndMenusPanel panel (lookAndFeel, tree, scale);
    panel.showButtonStates();
    const auto file = folder.getChildFile ("buttons-and-menus-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
    const auto ok = GalleryOutput::write (panel, file);
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last: JUCE's GUI services must be running while
    // components exist.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = GalleryOutput::folder (argc, argv);

    // Two separate parameter sets. switchedOnHost is left at its defaults, so the changes made to
    // host below do not reach the power icon bound to it.
    ParameterTreeHost host, switchedOnHost;
    // Bypassed, so the plain power button's overlay shows.
    host.parameter ("On").setValueNotifyingHost (0.0f);
    // setValueNotifyingHost() takes a normalised value from 0 to 1, so this is 60 percent of the
    // knob's travel and not 0.6 in the parameter's own scale.
    host.parameter ("Processing").setValueNotifyingHost (0.6f);
    // Here the parameter's own value 1 is wanted, so it is converted first. On a linear range from
    // 0 to 2, for example, 1 would become 0.5.
    host.parameter ("OutputMode").setValueNotifyingHost (host.parameter ("OutputMode").convertTo0to1 (1.0f));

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
        // Reads the unit while it is still the one this panel set, before the next panel is built.
        ok = swatchesFit (panel, lookAndFeel.unit) && ok;

        ok = writeButtonsAndMenus (lookAndFeel, host.apvts, scale, folder) && ok;
    }

    ok = writeMeterImages (lookAndFeel, host.apvts, folder) && ok;
    // JUCE does not own the default look-and-feel, and this one is a local that dies when main()
    // returns. Resetting it here, after the panels are gone, keeps JUCE from holding on to a
    // destroyed object.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // The exit code is 1 if an image could not be written or a swatch did not fit, so a script can
    // notice a failure without looking at the pictures.
    return ok ? 0 : 1;
}
