#pragma once

#include "core/MeterProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/*  The message-thread half of the metering chain. On a 33 ms timer it takes
    every registered probe channel's peak and RMS, converts them to dB and hands
    the whole table first to onLevels, then to the listeners (the meters) in the
    order they registered.

    A probe's position in the registration order is its meter index: the row of
    the table a meter reads. Registering a probe switches it on; destroying the
    controller switches all its probes off again, so the audio thread measures
    only while an editor exists. Everything here runs on the message thread; the
    only contact with the audio thread is through the probes' atomics.
*/
class MeterController : private juce::Timer
{
public:
    /** One channel's reading, in dB, never below meterFloorDb. */
    struct ChannelLevel
    {
        float peakDb = 0.0f;
        float rmsDb = 0.0f;
    };

    /** One row per registered probe in registration order, one entry per channel. */
    using LevelTable = std::vector<std::vector<ChannelLevel>>;

    /** A meter fed by the controller's ticks. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Message thread, once per tick, while the controller holds its lock. */
        virtual void levelsUpdated (const LevelTable& levels) = 0;
    };

    static constexpr int meterTimerIntervalMs = 33;
    static constexpr float meterFloorDb = -90.0f;

    //==============================================================================
    /** Starts the timer at once; until a probe registers, ticks pass an empty table. */
    MeterController();

    /** Switches every registered probe off again; they are neither reset nor deleted. */
    ~MeterController() override;

    //==============================================================================
    /** Appends the probe (not owned, must outlive the controller) and switches it on.
        A probe added twice gets two rows. */
    void addProbe (MeterProbe& probe);

    /** Message thread. Null and already registered listeners are ignored. */
    void addListener (Listener* listener);

    /** Message thread. Also safe while a tick is calling the listeners: it skips this one from then on. */
    void removeListener (Listener* listener);

    /** Message thread: one tick now, as the timer does it. */
    void refresh();

    /** The period the timer was started with, in ms; 0 once stopped. */
    int getTickIntervalMs() const noexcept { return getTimerInterval(); }

    /** A probe value (linear gain or ratio) in dB; zero, negative and non-finite values give the floor. */
    static float toDb (float gain) noexcept;

    /** Called with the table before the listeners; set by the owner. */
    std::function<void (const LevelTable&)> onLevels;

private:
    void timerCallback() override;

    // A walk over the listeners in progress. Removal during a walk moves its
    // position back, so that no listener is skipped or called after removal;
    // nested walks (a listener that ticks again) are chained on the stack.
    struct ListenerWalk
    {
        int next = 0;
        ListenerWalk* outer = nullptr;
    };

    std::vector<MeterProbe*> probes;
    LevelTable levels;
    juce::CriticalSection lock;

    // Our own list rather than juce::ListenerList, which calls in reverse order of registration.
    juce::Array<Listener*> listeners;
    ListenerWalk* currentWalk = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterController)
};
