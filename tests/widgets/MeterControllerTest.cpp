/*
 * Drives a MeterController one tick at a time through refresh() and checks the table it hands out:
 * one row per registered probe, in order of registration, with peak and RMS in dB for each
 * channel. Readings come from a scripted probe or from constant buffers pushed through real ones.
 * Taking a reading resets the probe, so audio has to be pushed before the tick that should show
 * it. Listeners write their calls to a shared log, which makes their order comparable. One test
 * runs the message loop instead, so that the timer itself ticks.
 */
#include "support/AllocationCounter.h"
#include "widgets/MeterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr auto infinity = std::numeric_limits<float>::infinity();
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

juce::dsp::ProcessSpec specFor (int numChannels) { return { 44100.0, 512, (juce::uint32) numChannels }; }

// Every sample has the same value, so the expected peak is known without calculation.
void pushConstant (MeterProbe& probe, int numChannels, float value, int numSamples = 512)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
    // The block only points into the local buffer, so it must not be used after push returns.
    probe.push (juce::dsp::AudioBlock<float> (buffer));
}

// Records every call of a tick, in order.
struct CallLog
{
    std::vector<std::string> calls;
    // Gets one entry per call, parallel to calls.
    std::vector<size_t> rowCounts;
};

// The program's input probe and the reduction probe measured against it,
// registered reduction first as the editor does (rows 0 and 1).
struct InputAndReduction
{
    InputAndReduction()
    {
        // Both probes are prepared for two channels before the controller gets to read them.
        input.prepare (specFor (2));
        reduction.prepare (specFor (2));
        controller.addProbe (reduction);
        controller.addProbe (input);
    }

    // Input goes first, because the processed block is measured against it: 0.25 after 0.5 is a
    // ratio of 0.5, or -6.02 dB.
    void feed (float inputLevel, float processedLevel)
    {
        pushConstant (input, 2, inputLevel);
        pushConstant (reduction, 2, processedLevel);
    }

    // The order of these members matters: reduction is built on input, and the controller,
    // declared last, is destroyed first, while both probes still exist.
    MeterProbe input { 30.0f, 0.3f, 0.0f, 2 };
    DifferenceMeterProbe reduction { input, 30.0f, 0.3f, 0.0f };
    MeterController controller;
};

struct RecordingListener : MeterController::Listener
{
    RecordingListener (CallLog& l, std::string n) : log (l), name (std::move (n)) {}

    void levelsUpdated (const MeterController::LevelTable& levels) override
    {
        log.calls.push_back (name);
        log.rowCounts.push_back (levels.size());
        // Keeps a copy, so a test can read the table after the tick has ended.
        last = levels;
        // Runs after the call is logged, so a listener that removes itself here still appears in
        // the log.
        if (onCall)
            onCall();
    }

    CallLog& log;
    std::string name;
    MeterController::LevelTable last;
    std::function<void()> onCall;
};
} // namespace

//==============================================================================
TEST (MeterController, ConvertsReadingsToDbWithAFloorAndNoCeiling)
{
    struct Case { float gain, expectedDb; };
    // A gain of 0.5 is 20 × log10 (0.5) = -6.02 dB. 1.0e-5 would be -100 and is raised to the
    // floor of -90, while 2.0 passes 0 dB unclipped. Negative and non-finite gains end at the
    // floor as well.
    const Case cases[] = {
        { 1.0f, 0.0f }, { 0.5f, -6.0206f }, { 2.0f, 6.0206f }, { 1.0e-5f, -90.0f }, { 0.0f, -90.0f },
        { -0.5f, -90.0f }, { notANumber, -90.0f }, { infinity, -90.0f }, { -infinity, -90.0f },
    };

    MeterController controller;
    ScriptedProbe probe (1);
    controller.addProbe (probe);
    CallLog log;
    RecordingListener listener (log, "meter");
    controller.addListener (&listener);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("gain " + std::to_string (c.gain));
        probe.channel (0).nextPeak = c.gain;
        probe.channel (0).nextRms = c.gain;
        controller.refresh();

        // Both sizes are asserted before the table is indexed.
        ASSERT_EQ (listener.last.size(), 1u);
        ASSERT_EQ (listener.last[0].size(), 1u);
        EXPECT_NEAR (listener.last[0][0].peakDb, c.expectedDb, 1.0e-4f);
        EXPECT_NEAR (listener.last[0][0].rmsDb, c.expectedDb, 1.0e-4f);
    }
}

TEST (MeterController, ATickWithoutAudioReadsTheResetValues)
{
    InputAndReduction probes;
    auto& controller = probes.controller;
    CallLog log;
    RecordingListener listener (log, "meter");
    controller.addListener (&listener);

    probes.feed (0.5f, 0.25f);
    controller.refresh();

    ASSERT_EQ (listener.last.size(), 2u);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (listener.last[0][(size_t) c].peakDb, -6.0206f, 1.0e-3f) << "reduction: half the input";
        EXPECT_NEAR (listener.last[1][(size_t) c].peakDb, -6.0206f, 1.0e-3f) << "input";
    }

    // Nothing was pushed since the last tick, so both probes return what they were reset to: a
    // ratio of 1 for the reduction, 0 for the input.
    controller.refresh();

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FLOAT_EQ (listener.last[0][(size_t) c].peakDb, 0.0f) << "a difference probe's neutral ratio";
        EXPECT_FLOAT_EQ (listener.last[0][(size_t) c].rmsDb, 0.0f);
        EXPECT_FLOAT_EQ (listener.last[1][(size_t) c].peakDb, -90.0f);
        EXPECT_FLOAT_EQ (listener.last[1][(size_t) c].rmsDb, -90.0f);
    }
}

TEST (MeterController, CallsOnLevelsFirstThenListenersInRegistrationOrder)
{
    MeterController controller;
    CallLog log;
    RecordingListener a (log, "a"), b (log, "b"), c (log, "c"), unregistered (log, "x");

    controller.onLevels = [&log] (const MeterController::LevelTable& levels)
    {
        log.calls.push_back ("onLevels");
        log.rowCounts.push_back (levels.size());
    };

    // Adding a second time, adding null and removing a listener that was never added must all
    // leave the list as a, b, c.
    controller.addListener (&a);
    controller.addListener (&b);
    controller.addListener (&a);
    controller.addListener (nullptr);
    controller.addListener (&c);
    controller.removeListener (&unregistered);

    controller.refresh();
    EXPECT_EQ (log.calls, (std::vector<std::string> { "onLevels", "a", "b", "c" }));
    // One entry for onLevels and one for each of the three listeners.
    EXPECT_EQ (log.rowCounts, (std::vector<size_t> (4, 0))) << "before any probe: an empty table";

    log.calls.clear();
    // An empty onLevels has to be skipped, since calling an empty std::function throws.
    controller.onLevels = nullptr;
    controller.removeListener (&b);
    controller.refresh();
    EXPECT_EQ (log.calls, (std::vector<std::string> { "a", "c" }));
}

TEST (MeterController, ListenersRemovedDuringATickAreSkippedAndNoOtherIsMissed)
{
    struct Case { const char* remover; const char* removed; std::vector<std::string> expected; };
    // If b removes a, the later entries move down one place; a loop that just went on to the next
    // index would then miss c.
    const Case cases[] = {
        { "a", "a", { "a", "b", "c" } },  // itself: the next one still runs
        { "a", "b", { "a", "c" } },       // a later one: not called any more
        { "b", "a", { "a", "b", "c" } },  // an earlier one: c is not skipped
        { "c", "c", { "a", "b", "c" } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (std::string (test.remover) + " removes " + test.removed);
        MeterController controller;
        CallLog log;
        RecordingListener a (log, "a"), b (log, "b"), c (log, "c");
        std::map<std::string, RecordingListener*> byName { { "a", &a }, { "b", &b }, { "c", &c } };

        for (auto* l : { &a, &b, &c })
            controller.addListener (l);

        auto* removed = byName[test.removed];
        // Called from inside refresh, so the list changes while the controller is going through
        // it.
        byName[test.remover]->onCall = [&controller, removed] { controller.removeListener (removed); };

        controller.refresh();
        EXPECT_EQ (log.calls, test.expected);
    }
}

TEST (MeterController, AProbeRegisteredTwiceFillsTwoRowsFromTheSameChannels)
{
    MeterProbe probe (30.0f, 0.3f, 0.0f, 2);
    probe.prepare (specFor (2));

    MeterController controller;
    controller.addProbe (probe);
    controller.addProbe (probe);
    CallLog log;
    RecordingListener listener (log, "meter");
    controller.addListener (&listener);

    // A single push for two rows: the first row takes the peak of 1.0 (0 dB) and so resets the
    // channel before the second row reads it.
    pushConstant (probe, 2, 1.0f);
    controller.refresh();

    ASSERT_EQ (listener.last.size(), 2u);
    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (listener.last[0][c].peakDb, 0.0f, 1.0e-4f);
        EXPECT_FLOAT_EQ (listener.last[1][c].peakDb, -90.0f) << "the first row's take left the reset value";
    }
}

TEST (MeterController, ProbesMeasureOnlyWhileAControllerHasThem)
{
    MeterProbe probe (30.0f, 0.3f, 0.0f, 1);
    probe.prepare (specFor (1));

    {
        // The inner scope ends the controller's life while the probe lives on; its destruction is
        // what disables the probe again.
        MeterController controller;
        controller.addProbe (probe);
        EXPECT_FALSE (probe.disabled.load());
    }

    EXPECT_TRUE (probe.disabled.load());
    pushConstant (probe, 1, 0.5f);
    // Reads the channel directly, as there is no controller left to do it.
    EXPECT_EQ (probe.channels[0]->takePeak(), 0.0f) << "a push after the controller went was measured";

    MeterController another;
    // Registering with a new controller enables the same probe again without another prepare.
    another.addProbe (probe);
    pushConstant (probe, 1, 0.5f);
    EXPECT_EQ (probe.channels[0]->takePeak(), 0.5f);
}

TEST (MeterController, ItsTimerTicksOnTheMessageThread)
{
    MeterController controller;
    auto ticks = 0;
    auto onMessageThread = true;
    controller.onLevels = [&] (const MeterController::LevelTable&)
    {
        ++ticks;
        // Once false it stays false, so a single tick on another thread is enough to fail the
        // test.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    };

    // Runs the message loop for 200 ms. At 33 ms that is about 6 ticks; the bounds of 1 and 8
    // leave room for a busy machine.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    EXPECT_GE (ticks, 1);
    EXPECT_LE (ticks, 8) << "a 33 ms period";
    EXPECT_TRUE (onMessageThread);
}

TEST (MeterController, TicksAtThePeriodTheMetersAreTimedFor)
{
    // The meters' ramps and holds count ticks at 30 Hz; read as configured, not timed.
    MeterController controller;
    // 1000 / 30 = 33.3, in whole milliseconds 33.
    EXPECT_EQ (controller.getTickIntervalMs(), 33);
}

TEST (MeterController, ATickAllocatesNothing)
{
    InputAndReduction probes;
    auto& controller = probes.controller;
    auto calls = 0;
    // Set before counting starts, as are the pushed buffers, because both may allocate.
    controller.onLevels = [&calls] (const MeterController::LevelTable&) { ++calls; };
    probes.feed (0.5f, 0.25f);

    std::int64_t allocations = 0;
    {
        // Two ticks run under the check, the first with audio and the second without. The count is
        // read inside the scope but compared after it, so that the test macros cannot add to it.
        ScopedAllocationCheck check;
        controller.refresh();
        controller.refresh();
        allocations = check.getNumAllocations();
    }

    EXPECT_EQ (allocations, 0);
    // Shows that both ticks really delivered a table, so a count of 0 does not come from ticks
    // that did nothing.
    EXPECT_EQ (calls, 2);
}
