/*
 * Feeds hand-built level tables to bar meters, a reduction meter and a knob ring, then checks the
 * bounds, bar levels, label texts, repaints and pixels that follow. One call of levelsUpdated is
 * one tick, so time is counted in calls and no test here waits for a timer. A meter reads its rows
 * by the indices given to its constructor, so each table has to put its values in those rows. The
 * last constructor argument is the tick rate: at 30 a fall takes 15 ticks and a reduction is held
 * for 60. Peaks and reductions are held over ticks, so the order of the calls within a test
 * matters.
 */
#include "WidgetTestSupport.h"

#include "core/Parameters.h"
#include "widgets/ComponentProperties.h"
#include "widgets/KnobMeter.h"
#include "widgets/LevelAndDifferenceMeter.h"
#include "widgets/MeterTestSupport.h"
#include "widgets/ParameterSlider.h"

#include <cmath>

using MeterComponentsTest = WidgetFixture;
using Table = MeterController::LevelTable;

namespace
{
// Bars clamp to the start of this range, so a silentDb reading shows as -48 on a bar and as "-Inf"
// on the value label.
const juce::NormalisableRange<float> meterRange (-48.0f, 0.0f);
constexpr float silentDb = MeterController::meterFloorDb;

/** Row 0 the reduction, row 1 the output levels, as the editor registers them. */
Table outputTable (float reductionDb, float levelDb = silentDb)
{
    // Both channels get the same value; a test that needs them to differ builds its own table. For
    // row 0 the neutral value is 0 dB, not the floor.
    return { peaksRow ({ reductionDb, reductionDb }), peaksRow ({ levelDb, levelDb }) };
}

/** Counts repaint requests reaching a component (and, through it, its children). */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Returning true lets the request travel on to the parent. That is also how a child's repaint
    // gets counted here: it passes through the component that holds this image.
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

    int count = 0;
};

// The component takes ownership of the counter, so the returned reference is valid only while the
// component lives and keeps this cached image.
RepaintCounter& countRepaints (juce::Component& component)
{
    auto* counter = new RepaintCounter();
    component.setCachedComponentImage (counter);
    // Installing a cached image makes JUCE repaint the component, which would already count as a
    // request.
    counter->count = 0;
    return *counter;
}

juce::Colour palette (CalventLookAndFeelV1& lf, int id) { return lf.findColour (CalventLookAndFeelV1::paletteColourId (id)); }

// The index has to be that of a level bar, because the result of the cast is dereferenced at once.
const LevelMeter::Channel& levelBar (const LevelMeter& meter, int index)
{
    return *dynamic_cast<const LevelMeter::Channel*> (meter.getBar (index));
}

// A click on the value label, as its mouse listener receives it.
struct ClickableOutputMeter : LevelAndDifferenceMeter
{
    // Level row 1, reduction row 0 and two channels, which matches the tables from outputTable.
    ClickableOutputMeter() : LevelAndDifferenceMeter (1, 0, 2, meterRange, 30.0f) {}

    // Hands the event straight to the label's listener, so the test needs no window, no mouse
    // position and no message loop.
    void clickValueLabel()
    {
        const auto now = juce::Time::getCurrentTime();
        // One click without modifiers or dragging; the event time and the mouse-down time are
        // equal.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, &valueLabel, &valueLabel, now, {}, now, 1, false);
        valueLabelInvoker.mouseDown (event);
    }
};
} // namespace

//==============================================================================
TEST_F (MeterComponentsTest, BarMeterLayout)
{
    struct Case
    {
        const char* name;
        bool withDifference;
        int justification;
        float unit;
        int width;
        juce::Rectangle<int> valueLabel, nameLabel, spare;
        std::vector<juce::Rectangle<int>> bars; // level bars in index order, then the difference bar
    };

    // Expected pixels for each justification. The difference bar has the last index although it
    // lies leftmost in "output meter": x 62, beside the level bars at 71 and 80. The spare area is
    // what remains next to the bars, except when centred, where it spans the full width. In a
    // meter that is too narrow, left and right layouts shrink bars down to width 0, while the
    // centred one lets them run past the edges, as from -5 to 10 in a width of 4.
    const Case cases[] = {
        { "input meter", false, juce::Justification::centredLeft, 27.84f, 86,
          { 0, 3, 86, 20 }, { 0, 288, 86, 20 }, { 19, 33, 67, 249 },
          { { 1, 33, 5, 249 }, { 10, 33, 5, 249 } } },
        { "output meter", true, juce::Justification::centredRight, 27.84f, 86,
          { 0, 3, 86, 20 }, { 0, 288, 86, 20 }, { 0, 33, 58, 249 },
          { { 71, 33, 5, 249 }, { 80, 33, 5, 249 }, { 62, 33, 5, 249 } } },
        { "centred", false, juce::Justification::centred, 27.84f, 86,
          { 0, 3, 86, 20 }, { 0, 288, 86, 20 }, { 0, 33, 86, 249 },
          { { 35, 33, 5, 249 }, { 45, 33, 5, 249 } } },
        { "bars 6 px wide from a larger unit on", false, juce::Justification::centredLeft, 41.76f, 129,
          { 0, 5, 129, 31 }, { 0, 432, 129, 31 }, { 21, 51, 108, 371 },
          { { 1, 51, 6, 371 }, { 11, 51, 6, 371 } } },
        { "narrow, left: bars shrink", false, juce::Justification::centredLeft, 27.84f, 8,
          { 0, 3, 8, 20 }, { 0, 288, 8, 20 }, { 8, 33, 0, 249 },
          { { 1, 33, 5, 249 }, { 8, 33, 0, 249 } } },
        { "narrow, right: bars shrink", true, juce::Justification::centredRight, 27.84f, 8,
          { 0, 3, 8, 20 }, { 0, 288, 8, 20 }, { 0, 33, 0, 249 },
          { { 0, 33, 0, 249 }, { 2, 33, 5, 249 }, { 0, 33, 0, 249 } } },
        { "narrow, centred: bars keep their width", false, juce::Justification::centred, 27.84f, 4,
          { 0, 3, 4, 20 }, { 0, 288, 4, 20 }, { 0, 33, 4, 249 },
          { { -5, 33, 5, 249 }, { 5, 33, 5, 249 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The layout reads the unit, so it has to be set before setBounds triggers resized.
        lookAndFeel.unit = c.unit;
        // The larger unit is 1.5 times the smaller one (41.76 to 27.84), and the meter's height
        // grows with it from 312 to 468.
        const auto height = c.unit > 30.0f ? 468 : 312;

        std::unique_ptr<LevelMeter> meter;
        // No levels are fed in this test, so the row indices passed here have no effect on the
        // result.
        if (c.withDifference)
            meter = std::make_unique<LevelAndDifferenceMeter> (2, 0, 2, meterRange, 30.0f);
        else
            meter = std::make_unique<LevelMeter> (1, 2, meterRange, 30.0f);

        meter->setLabelJustification (c.justification);
        meter->setBounds (0, 0, c.width, height);

        EXPECT_EQ (meter->getValueLabel().getBounds(), c.valueLabel);
        EXPECT_EQ (meter->getNameLabel().getBounds(), c.nameLabel);
        EXPECT_EQ (meter->getSpareArea(), c.spare);
        // Has to stop the test on a mismatch, since the loop below indexes the expected bars by
        // the meter's own count.
        ASSERT_EQ (meter->getNumBars(), (int) c.bars.size());
        for (int i = 0; i < meter->getNumBars(); ++i)
            EXPECT_EQ (meter->getBar (i)->getBounds(), c.bars[(size_t) i]) << "bar " << i;

        if (auto* output = dynamic_cast<LevelAndDifferenceMeter*> (meter.get()))
        {
            // The difference label takes the top of the spare area, 0.75 units high and cut to
            // whole pixels: 0.75 × 27.84 = 20.88 gives 20. It is never higher than the spare area
            // itself.
            const auto expected = c.spare.withHeight (juce::jmin (c.spare.getHeight(), (int) (0.75f * c.unit)));
            EXPECT_EQ (output->getDifferenceLabel().getBounds(), expected);
        }
    }
}

TEST_F (MeterComponentsTest, BarWidthAndGapFollowTheMeterProperties)
{
    LevelMeter meter (0, 2, meterRange, 30.0f);
    // Both factors are set before setBounds, so that the layout it triggers already finds them.
    meter.getProperties().set (meterWidthFactor, 2.0);
    meter.getProperties().set (meterGapFactor, 0.5);
    meter.setBounds (0, 0, 86, 312);

    // 5.568 × 2 = 11.136 wide, gap 5.568.
    EXPECT_EQ (meter.getBar (0)->getBounds(), juce::Rectangle<int> (1, 33, 11, 249));
    // In whole pixels the first bar ends at 1 + 11 = 12 and a gap of 5 follows, so the second
    // starts at 17.
    EXPECT_EQ (meter.getBar (1)->getBounds(), juce::Rectangle<int> (17, 33, 11, 249));
}

//==============================================================================
TEST_F (MeterComponentsTest, FirstSilentTickShowsEmptyBarsAndNeutralLabels)
{
    LevelAndDifferenceMeter meter (1, 0, 2, meterRange, 30.0f);
    // A reduction of 0 dB and silent outputs: nothing is held yet, so the labels have to show
    // their resting state.
    meter.levelsUpdated (outputTable (0.0f));

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (levelBar (meter, i).getPeakDb(), -48.0f);
        EXPECT_EQ (levelBar (meter, i).getRmsDb(), -48.0f);
    }
    EXPECT_EQ (meter.getValueLabel().getText(), "-Inf");
    EXPECT_EQ (meter.getValueLabel().findColour (juce::Label::textColourId), palette (lookAndFeel, 19));
    EXPECT_EQ (meter.getDifferenceLabel().getText(), "0.0 dB");
    // The fade applies to a held reduction only; at rest the label is fully opaque.
    EXPECT_EQ (meter.getDifferenceLabel().getAlpha(), 1.0f);
    EXPECT_EQ (meter.getDifferenceLabel().findColour (juce::Label::textColourId), palette (lookAndFeel, 10));
}

TEST_F (MeterComponentsTest, APeakShowsAtOnceGlidesDownAndStaysHeldUntilClicked)
{
    ClickableOutputMeter meter;
    meter.levelsUpdated (outputTable (0.0f, -3.04f));

    // A rise skips the glide, so the bar has the new level after a single tick.
    EXPECT_FLOAT_EQ (levelBar (meter, 0).getPeakDb(), -3.04f);
    EXPECT_EQ (meter.getValueLabel().getText(), "-3.0 dB");

    // The floor is reached on the 15th silent tick, not before.
    for (int tick = 1; tick <= 15; ++tick)
    {
        meter.levelsUpdated (outputTable (0.0f));
        // A straight line from the last level to the floor: 44.96 dB in 15 steps is about 3 dB per
        // tick, so tick 1 shows about -6.04.
        const auto expected = -3.04f + (-48.0f + 3.04f) * (float) tick / 15.0f;
        EXPECT_NEAR (levelBar (meter, 0).getPeakDb(), expected, 1.0e-3f) << "tick " << tick;
    }
    // Compared exactly, because the glide has to end on the floor itself and not a rounding error
    // beside it.
    EXPECT_EQ (levelBar (meter, 0).getPeakDb(), -48.0f);
    // The label keeps the highest peak while the bar falls; only a louder peak or a click changes
    // it.
    EXPECT_EQ (meter.getValueLabel().getText(), "-3.0 dB");

    // A rise while gliding shows at once again.
    meter.levelsUpdated (outputTable (0.0f, -10.0f));
    // The fall from -10 to -20 gets its own 15 steps, so this first one moves 10 / 15 dB, to about
    // -10.67.
    meter.levelsUpdated (outputTable (0.0f, -20.0f));
    EXPECT_NEAR (levelBar (meter, 0).getPeakDb(), -10.0f - 10.0f / 15.0f, 1.0e-3f) << "a fresh ramp to the new target";

    // Takes effect at once, without a tick, and although the bar still shows a level well above
    // the floor.
    meter.clickValueLabel();
    EXPECT_EQ (meter.getValueLabel().getText(), "-Inf");
}

TEST_F (MeterComponentsTest, RmsBarAndKnobRingRiseAtOnceAndGlideDown)
{
    // The host owns the parameter tree that the knob attaches to, and the ring refers to the knob.
    // This order of declaration destroys them in reverse, users first.
    ParameterTreeHost host;
    ParameterKnob knob (host.apvts, "Processing");
    LevelMeter input (1, 2, meterRange, 30.0f);
    KnobMeter ring (knob, 3, processingRange, 30.0f);

    // Row 1 carries the RMS to the input meter, row 3 the peak to the ring.
    const auto rmsTable = [] (float db)
    {
        // A channel is written as peak, then RMS. The peak stays silent, so only the RMS value can
        // move the bar that is read.
        return Table { {}, { { silentDb, db }, { silentDb, db } } };
    };
    const auto ringTable = [] (float db) { return Table { {}, {}, {}, peaksRow ({ db, db }) }; };

    // Wraps feeding and reading in two functions, so that one loop can put both kinds of meter
    // through the same ramp.
    struct Case
    {
        const char* name;
        std::function<void (float)> tick;
        std::function<float()> shown;
        float floorDb;
    };

    const Case cases[] {
        { "RMS bar", [&] (float db) { input.levelsUpdated (rmsTable (db)); },
          [&] { return levelBar (input, 0).getRmsDb(); }, meterRange.start },
        { "knob ring", [&] (float db) { ring.levelsUpdated (ringTable (db)); }, [&] { return ring.getLevelDb(); },
          processingRange.start },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.tick (-12.0f);
        EXPECT_FLOAT_EQ (c.shown(), -12.0f) << "a rise shows at once";

        // Down to the floor in 15 equal steps, one per silent tick.
        for (int tick = 1; tick <= 15; ++tick)
        {
            c.tick (silentDb);
            // For the RMS bar this is (-48 + 12) / 15 = -2.4 dB per tick, so tick 1 shows -14.4.
            // The ring falls to the start of its own range in the same number of ticks.
            EXPECT_NEAR (c.shown(), -12.0f + (c.floorDb + 12.0f) * (float) tick / 15.0f, 1.0e-3f) << "tick " << tick;
        }
        EXPECT_EQ (c.shown(), c.floorDb);
    }
}

TEST_F (MeterComponentsTest, PeakLabelTextAndColour)
{
    struct Case { float peakDb; const char* text; int paletteId; };
    // Exactly 0 dB still has the normal colour and anything above it the other one. A peak exactly
    // at the start of the range already reads "-Inf".
    const Case cases[] = {
        { -3.04f, "-3.0 dB", 19 }, { 0.0f, "0.0 dB", 19 }, { 0.5f, "0.5 dB", 1 }, { 12.0f, "12.0 dB", 1 },
        { -60.0f, "-Inf", 19 }, { -48.0f, "-Inf", 19 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peakDb);
        // A new meter for each case, because a held peak would hide the quieter cases that come
        // after it.
        LevelMeter meter (0, 1, meterRange, 30.0f);
        meter.levelsUpdated ({ peaksRow ({ c.peakDb }) });

        EXPECT_EQ (meter.getValueLabel().getText(), c.text);
        EXPECT_EQ (meter.getValueLabel().findColour (juce::Label::textColourId), palette (lookAndFeel, c.paletteId));
    }
}

TEST_F (MeterComponentsTest, NonFiniteLevelsCountAsTheFloor)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    for (const auto level : { infinity, -infinity, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (level);
        LevelAndDifferenceMeter meter (1, 0, 2, meterRange, 30.0f);
        // Row 0 carries the bad value as a reduction, row 1 as both peak and RMS, so one tick
        // covers every conversion in the meter.
        meter.levelsUpdated ({ peaksRow ({ level, level }), { { level, level }, { level, level } } });

        // Positive infinity also counts as silence, not as a very loud peak.
        EXPECT_EQ (meter.getValueLabel().getText(), "-Inf");
        EXPECT_EQ (levelBar (meter, 0).getPeakDb(), -48.0f);
        EXPECT_EQ (levelBar (meter, 0).getRmsDb(), -48.0f);
        // For a reduction the fallback is the neutral 0 dB, so a bad reading does not look like a
        // full-scale reduction.
        EXPECT_EQ (meter.getDifferenceChannel().getLevelDb(), 0.0f);
        EXPECT_EQ (meter.getDifferenceLabel().getText(), "0.0 dB");
    }

    // And through the controller, where a probe's reading is converted.
    MeterController controller;
    ScriptedProbe probe (1);
    controller.addProbe (probe);
    LevelMeter meter (0, 1, meterRange, 30.0f);
    controller.addListener (&meter);
    // The probe delivers the value as a linear gain; refresh then runs one whole tick, from the
    // probe through the dB conversion to the meter.
    probe.channel (0).nextPeak = infinity;
    controller.refresh();
    EXPECT_EQ (meter.getValueLabel().getText(), "-Inf");
}

//==============================================================================
TEST_F (MeterComponentsTest, AReductionIsHeldFadedAndCleared)
{
    LevelAndDifferenceMeter meter (1, 0, 2, meterRange, 30.0f);
    const auto& bar = meter.getDifferenceChannel();
    const auto& label = meter.getDifferenceLabel();

    // A deeper reduction shows at once, just as a rising level does on the other bars.
    meter.levelsUpdated (outputTable (-6.0f));
    EXPECT_EQ (bar.getLevelDb(), -6.0f);

    // The hold lasts 60 ticks, so tick 61 is the first one on which the label is cleared.
    for (int tick = 1; tick <= 61; ++tick)
    {
        SCOPED_TRACE ("tick " + juce::String (tick) + " after the reduction");
        meter.levelsUpdated (outputTable (0.0f));

        // The bar climbs back by 6 / 15 = 0.4 dB per tick and does not wait for the label's hold.
        if (tick < 15)
            EXPECT_NEAR (bar.getLevelDb(), -6.0f + 6.0f * (float) tick / 15.0f, 1.0e-4f);
        else
            EXPECT_EQ (bar.getLevelDb(), 0.0f);

        // The alpha follows the ticks left, 60 - tick, times 3.030303 / 60. Tick 40 would give
        // 1.01 and is capped at 1; tick 41 gives 0.96, tick 50 about 0.5 and tick 60 exactly 0,
        // with the old text still set.
        if (tick <= 60)
        {
            EXPECT_EQ (label.getText(), "-6.0 dB");
            // Full for 40 ticks, then down to 0 over the last 20.
            const auto expectedAlpha = tick <= 40 ? 1.0f : (float) (60 - tick) * 3.030303f / 60.0f;
            EXPECT_NEAR (label.getAlpha(), expectedAlpha, 0.5f / 255.0f) << "a component keeps its alpha in 8 bits";
        }
        else
        {
            // Text and alpha have to change back together, otherwise the neutral "0.0 dB" would
            // stay invisible.
            EXPECT_EQ (label.getText(), "0.0 dB");
            EXPECT_EQ (label.getAlpha(), 1.0f);
        }
    }
}

TEST_F (MeterComponentsTest, TheReductionBarRepaintsWhileItsHoldMarkFades)
{
    LevelAndDifferenceMeter meter (1, 0, 2, meterRange, 30.0f);
    // Without a size the bar would have no area to repaint.
    meter.setBounds (0, 0, 86, 312);
    auto* bar = meter.getBar (meter.getNumBars() - 1);
    ASSERT_EQ (bar, &meter.getDifferenceChannel());
    // The counter sits on the bar and not on the meter, so repaints of the fading label beside it
    // do not count.
    auto& repaints = countRepaints (*bar);

    meter.levelsUpdated (outputTable (-6.0f));

    // The bar is back at 0 dB after 15 ticks; the mark fades until the hold runs out.
    for (int tick = 1; tick < meter.getDifferenceChannel().getHoldLength(); ++tick)
    {
        // Reset on each tick, so that every single tick has to repaint. From tick 16 on the level
        // no longer moves, and the fading mark is the only reason left.
        repaints.count = 0;
        meter.levelsUpdated (outputTable (0.0f));
        EXPECT_GT (repaints.count, 0) << "tick " << tick << ", level " << meter.getDifferenceChannel().getLevelDb();
    }
}

TEST_F (MeterComponentsTest, ADeeperReductionRestartsTheHold)
{
    LevelAndDifferenceMeter meter (1, 0, 2, meterRange, 30.0f);
    meter.levelsUpdated (outputTable (-3.0f));
    for (int tick = 0; tick < 30; ++tick)
        meter.levelsUpdated (outputTable (-1.0f));
    // Shallower reductions do not restart the hold: 30 of its 60 ticks have gone although -1 dB
    // was present on each of them.
    EXPECT_EQ (meter.getDifferenceChannel().getHoldCountdown(), 30);

    meter.levelsUpdated (outputTable (-4.0f));
    // A value deeper than the held one replaces it and starts the full 60 ticks again.
    EXPECT_EQ (meter.getDifferenceChannel().getHoldCountdown(), 60);
    EXPECT_EQ (meter.getDifferenceLabel().getText(), "-4.0 dB");
}

TEST_F (MeterComponentsTest, ReductionLabelText)
{
    // The bar gets the unrounded value while the text has one decimal, hence a separate
    // expectation for each: -0.05 moves the bar but reads "0.0 dB".
    struct Case { std::vector<float> channelsDb; const char* text; float barDb; };
    const Case cases[] = {
        { { -0.05f, -0.05f }, "0.0 dB", -0.05f },
        { { -0.1f, 0.0f }, "-0.1 dB", -0.1f },
        { { -2.0f, -7.25f }, "-7.2 dB", -7.25f }, // the deepest channel
        { { 2.0f, 3.0f }, "0.0 dB", 0.0f },       // louder out than in is no reduction
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        LevelAndDifferenceMeter meter (1, 0, 2, meterRange, 30.0f);
        // The values go in as peaks, with an RMS of 0 dB, and the channels may differ, which
        // outputTable does not allow.
        std::vector<MeterController::ChannelLevel> reduction;
        for (auto db : c.channelsDb)
            reduction.push_back ({ db, 0.0f });
        meter.levelsUpdated ({ reduction, peaksRow ({ silentDb, silentDb }) });

        EXPECT_EQ (meter.getDifferenceLabel().getText(), c.text);
        EXPECT_FLOAT_EQ (meter.getDifferenceChannel().getLevelDb(), c.barDb);
    }
}

TEST_F (MeterComponentsTest, ClickingTheOutputValueLabelClearsPeakAndReduction)
{
    ClickableOutputMeter meter;
    meter.levelsUpdated (outputTable (-6.0f, -2.0f));
    ASSERT_EQ (meter.getValueLabel().getText(), "-2.0 dB");

    meter.clickValueLabel();
    EXPECT_EQ (meter.getValueLabel().getText(), "-Inf");
    // The click clears the peak label directly, but the reduction only when the next table
    // arrives.
    EXPECT_EQ (meter.getDifferenceLabel().getText(), "-6.0 dB") << "follows at the next tick";

    // Without the click, "-6.0 dB" would stay for 60 silent ticks; here one is enough.
    meter.levelsUpdated (outputTable (0.0f));
    EXPECT_EQ (meter.getDifferenceLabel().getText(), "0.0 dB");
    EXPECT_EQ (meter.getDifferenceLabel().getAlpha(), 1.0f);
}

TEST_F (MeterComponentsTest, AHoldLengthOfAtLeastOneTickAtAnyRefreshRate)
{
    // None of these rates gives a usable tick count, so the hold falls back to its minimum of one
    // tick.
    for (const auto rate : { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (rate);
        LevelAndDifferenceMeter meter (1, 0, 2, meterRange, rate);
        EXPECT_EQ (meter.getDifferenceChannel().getHoldLength(), 1);

        // No glide: the bar follows at once; the label holds one tick, fades and clears.
        const struct { float reductionDb; const char* text; float alpha; float barDb; } ticks[] = {
            { -6.0f, "-6.0 dB", 1.0f, -6.0f },
            { 0.0f, "-6.0 dB", 0.0f, 0.0f },
            { 0.0f, "0.0 dB", 1.0f, 0.0f },
        };

        for (const auto& t : ticks)
        {
            meter.levelsUpdated (outputTable (t.reductionDb));
            EXPECT_EQ (meter.getDifferenceLabel().getText(), t.text);
            // An exact comparison works here, because 0 and 1 survive the 8-bit storage of a
            // component's alpha.
            EXPECT_EQ (meter.getDifferenceLabel().getAlpha(), t.alpha);
            EXPECT_EQ (meter.getDifferenceChannel().getLevelDb(), t.barDb);
        }
    }
}

//==============================================================================
TEST_F (MeterComponentsTest, MetersSkipRowsTheTableDoesNotHave)
{
    ParameterTreeHost host;
    ParameterKnob knob (host.apvts, "Processing");
    LevelMeter input (1, 2, meterRange, 30.0f);
    LevelAndDifferenceMeter output (2, 0, 2, meterRange, 30.0f);
    KnobMeter ring (knob, 3, processingRange, 30.0f);

    // Ticks before any probe is registered pass an empty table.
    MeterController controller;
    // The list names its element type because the three pointers have different types and need the
    // common base.
    for (auto* meter : std::initializer_list<MeterController::Listener*> { &input, &output, &ring })
        controller.addListener (meter);
    // The meters get a table without rows here and have to leave their state as it was.
    controller.refresh();

    // A table shorter than the output meter's level row: its reduction still shows.
    output.levelsUpdated ({ peaksRow ({ -6.0f, -6.0f }) });
    input.levelsUpdated ({ peaksRow ({ -6.0f, -6.0f }) });
    ring.levelsUpdated ({ peaksRow ({ -6.0f, -6.0f }) });

    EXPECT_EQ (input.getValueLabel().getText(), "-Inf");
    EXPECT_EQ (output.getValueLabel().getText(), "-Inf");
    EXPECT_EQ (output.getDifferenceLabel().getText(), "-6.0 dB");
    // A ring that has not received a level yet stands at the start of its range.
    EXPECT_EQ (ring.getLevelDb(), processingRange.start);
}

TEST_F (MeterComponentsTest, RowsAndBarsOfDifferentCounts)
{
    LevelMeter meter (0, 2, meterRange, 30.0f);
    meter.levelsUpdated ({ peaksRow ({ -12.0f }) });
    EXPECT_EQ (levelBar (meter, 0).getPeakDb(), -12.0f);
    EXPECT_EQ (levelBar (meter, 1).getPeakDb(), -48.0f) << "a short row leaves the extra bar alone";

    // The label takes the highest of the first two entries; the 6 dB in the third has no bar and
    // must not reach it.
    meter.levelsUpdated ({ peaksRow ({ -12.0f, -9.0f, 6.0f }) });
    EXPECT_EQ (meter.getValueLabel().getText(), "-9.0 dB") << "entries beyond the bars are ignored";

    LevelMeter empty (0, 0, meterRange, 30.0f);
    // Runs the layout with no bars at all, so nothing in it may rely on a first bar.
    empty.setBounds (0, 0, 86, 312);
    empty.levelsUpdated ({ peaksRow ({ -12.0f }) });
    EXPECT_EQ (empty.getNumBars(), 0);
    EXPECT_EQ (empty.getValueLabel().getText(), "-Inf");
}

TEST_F (MeterComponentsTest, ASilentSignalCausesNoRepaint)
{
    ParameterTreeHost host;
    ParameterKnob knob (host.apvts, "Processing");
    knob.setBounds (89, 74, 321, 401);
    LevelMeter input (1, 2, meterRange, 30.0f);
    LevelAndDifferenceMeter output (2, 0, 2, meterRange, 30.0f);
    KnobMeter ring (knob, 3, processingRange, 30.0f);
    // The ring derives its bounds from the knob's, so this has to follow knob.setBounds.
    ring.resized();
    input.setBounds (0, 0, 86, 312);
    output.setBounds (0, 0, 86, 312);

    // Four filled rows, so that each of the three meters finds the row it was built for.
    const Table loud { peaksRow ({ -6.0f, -6.0f }), peaksRow ({ -6.0f, -6.0f }),
                       peaksRow ({ -6.0f, -6.0f }), peaksRow ({ -6.0f, -6.0f }) };
    // Silence means 0 dB in the reduction row but the floor in the level rows.
    const Table silent { peaksRow ({ 0.0f, 0.0f }), peaksRow ({ silentDb, silentDb }),
                         peaksRow ({ silentDb, silentDb }), peaksRow ({ silentDb, silentDb }) };

    for (auto* meter : std::initializer_list<juce::Component*> { &input, &output, &ring })
    {
        // A cast across the hierarchy: each meter is both a component and a listener, and the loop
        // needs both sides.
        auto* listener = dynamic_cast<MeterController::Listener*> (meter);
        // JUCE drops repaint requests of an invisible component before they reach the cached
        // image, and components start out invisible.
        meter->setVisible (true);
        auto& repaints = countRepaints (*meter);

        listener->levelsUpdated (loud);
        EXPECT_GT (repaints.count, 0) << "a level repaints";

        // Until the ramps and the reduction hold have run out.
        for (int tick = 0; tick < 62; ++tick)
            listener->levelsUpdated (silent);

        // The label still holds its peak of -6 dB here; a held value that does not change must not
        // cause repaints either.
        repaints.count = 0;
        for (int tick = 0; tick < 30; ++tick)
            listener->levelsUpdated (silent);
        EXPECT_EQ (repaints.count, 0) << meter->getName();
    }
}

//==============================================================================
TEST_F (MeterComponentsTest, LevelBarsGrowFromTheBottom)
{
    LevelMeter meter (0, 1, meterRange, 30.0f);
    meter.setBounds (0, 0, 86, 312);
    meter.levelsUpdated ({ { { -24.0f, -36.0f } } }); // half and a quarter of the range

    auto* bar = meter.getBar (0);
    const auto image = bar->createComponentSnapshot (bar->getLocalBounds(), true, 1.0f);
    const auto h = image.getHeight(); // 249
    // Inside a bar that is 5 px wide, away from its edges.
    const auto x = 2;

    // The samples lie 5 px or more from each edge between colours. With a height of 249, the peak
    // colour is read at y 129, just below the half, and the RMS colour at y 191, just below the
    // three-quarter line, where it covers the peak.
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (x, 10), lookAndFeel.findColour (juce::Slider::backgroundColourId)));
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (x, h / 2 + 5), palette (lookAndFeel, 3)));
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (x, h * 3 / 4 + 5), palette (lookAndFeel, 2)));
}

TEST_F (MeterComponentsTest, TheReductionBarHangsFromZeroWithAHoldMark)
{
    LevelAndDifferenceMeter meter (1, 0, 2, meterRange, 30.0f);
    meter.setLabelJustification (juce::Justification::centredRight);
    meter.setBounds (0, 0, 86, 312);
    // The deeper value comes first, so that it is held as the mark while the bar moves to -12. The
    // 15 ticks that follow complete the glide but use up only part of the hold.
    meter.levelsUpdated (outputTable (-24.0f));
    for (int tick = 0; tick < 15; ++tick)
        meter.levelsUpdated (outputTable (-12.0f)); // settles at -12, hold mark at -24

    const auto& bar = meter.getDifferenceChannel();
    // Starts out fully transparent, so an alpha of 0 proves that the bar painted nothing at that
    // pixel.
    auto image = juce::Image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
    {
        juce::Graphics g (image);
        // The accessor returns a const reference, while painting a component needs a non-const
        // one.
        const_cast<LevelAndDifferenceMeter::DifferenceChannel&> (bar).paintEntireComponent (g, false);
    }
    const auto red = palette (lookAndFeel, 11);
    const auto h = image.getHeight(); // 249: 0 dB at the top, -12 at h/4, -24 at h/2

    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (2, 0), red)) << "0 dB line";
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (2, h / 8), red));
    // The bar ends at about y 62, so y 66 lies in the gap between it and the hold mark.
    EXPECT_EQ (image.getPixelAt (2, h / 4 + 4).getAlpha(), 0) << "below the bar";
    EXPECT_TRUE (opaqueColourNear (image.getPixelAt (2, h / 2 + 1), red)) << "hold mark, 0.35 of the width high";
    // The mark is 0.35 × 5 = 1.75 px high and starts near y 124.5, so y 125 is inside it and y 128
    // below it.
    EXPECT_EQ (image.getPixelAt (2, h / 2 + 4).getAlpha(), 0);
}

TEST_F (MeterComponentsTest, KnobRingBoundsAndDrawing)
{
    ParameterTreeHost host;
    juce::Component parent;
    ParameterKnob knob (host.apvts, "Processing");
    KnobMeter ring (knob, 3, processingRange, 30.0f);
    parent.addAndMakeVisible (knob);
    parent.addAndMakeVisible (ring);
    knob.setBounds (89, 74, 321, 401);
    ring.resized();

    ASSERT_EQ (lookAndFeel.getSliderLayout (knob).sliderBounds.getHeight(), 367);
    // The ring reaches 7 px beyond the knob on each side: 321 + 2 × 7 = 335 wide, starting at 89 -
    // 7 = 82. It is square, so its height follows the knob's width.
    EXPECT_EQ (ring.getBounds(), juce::Rectangle<int> (82, 67, 335, 335));
    // Half of this, 1.6704, subtracted from 167.5 gives the radius to the middle of the stroke
    // used below.
    EXPECT_FLOAT_EQ (ring.getThickness(), 3.3408f);

    // Centre (167.5, 167.5), radius 165.8296: sample the middle of the ring's stroke.
    const auto c = 167.5f, r = 165.8296f;
    // Angle 0 is at the top and angles grow clockwise; the cosine is subtracted because y grows
    // downwards.
    const auto at = [&] (const juce::Image& image, float angle)
    { return image.getPixelAt ((int) std::floor (c + std::sin (angle) * r), (int) std::floor (c - std::cos (angle) * r)); };
    const auto pi = juce::MathConstants<float>::pi;
    const auto track = lookAndFeel.findColour (juce::Slider::backgroundColourId);
    const auto lit = palette (lookAndFeel, 3);

    struct Case { float levelDb; std::vector<std::pair<float, juce::Colour>> samples; };
    // The arc starts at the bottom and passes the left side (1.5 pi), then the top (0), then the
    // right (0.5 pi). At -30 dB it has to end by the top, so 0.02 just past it is still track. At
    // 0 dB even 0.95 pi, close to the end of the turn, is lit.
    const Case cases[] = {
        { processingRange.start, { { 1.5f * pi, track }, { 0.0f, track }, { 0.5f * pi, track } } },
        { -30.0f, { { 1.5f * pi, lit }, { 0.02f, track }, { 0.5f * pi, track } } }, // from the bottom, clockwise
        { 0.0f, { { 1.5f * pi, lit }, { 0.0f, lit }, { 0.5f * pi, lit }, { 0.95f * pi, lit } } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.levelDb);
        // A new meter for each case shows its level at once, with no glide from the case before.
        KnobMeter meter (knob, 0, processingRange, 30.0f);
        parent.addAndMakeVisible (meter);
        meter.resized();
        meter.levelsUpdated ({ peaksRow ({ silentDb, test.levelDb }) });
        ASSERT_EQ (meter.getLevelDb(), test.levelDb) << "the louder channel";

        const auto image = snapshot (meter);
        for (const auto& [angle, colour] : test.samples)
            EXPECT_TRUE (opaqueColourNear (at (image, angle), colour)) << "angle " << angle;

        // The notch at the bottom: (164.9944, 331.6592, 5.0112, 3.3408) in the window colour.
        EXPECT_TRUE (opaqueColourNear (image.getPixelAt (167, 333), lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId)));
    }
}
