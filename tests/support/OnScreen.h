#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*  Steps on the virtual display that each wait for the state the next step
    needs, never for a stretch of time: a window mapped, the X focus on a window
    and taken by the framework, a click delivered, a menu ready for one. Every
    wait keeps the message loop running and returns as soon as its state holds;
    the time-out only ends a run that is broken. Message thread only.

    The input goes through the X server's test extension, like a user's mouse
    and keyboard. A test process finds its display through the file that the
    display's start step writes (see TestEnvironment), so these talk to the
    same server as the framework.

    Link Pellomir2OnScreenSupport (pellomir2_add_display_tests does).
*/
namespace OnScreen
{
/** Long enough for a machine under full load; a passing wait never runs it out. */
constexpr int timeoutMs = 20000;

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
bool waitUntil (const std::function<bool()>& condition, int timeout = timeoutMs);

/** True when the component's desktop window is mapped and viewable on the X server. */
bool isViewable (const juce::Component& window);

/** Waits until the component's desktop window is viewable. */
bool waitUntilViewable (const juce::Component& window);

/** Waits until the component's desktop window is viewable at the component's own size (after a resize). */
bool waitUntilViewableAtItsSize (const juce::Component& window);

/** Gives the window the X input focus and waits until the framework has taken it in. */
bool focusWindow (juce::Component& window);

/** Waits until a menu's window is viewable and old enough that the framework
    no longer ignores a mouse-up on it (it does at first, so that a press on the
    menu's button can be dragged onto an item). */
bool waitUntilMenuTakesClicks (juce::Component& menuWindow);

/** Moves the pointer and waits until the framework has seen it there (screen coordinates). */
bool movePointerTo (juce::Point<int> screen);

/** Moves there, presses and releases the left button, waiting until the framework has seen each step. */
bool clickAt (juce::Point<int> screen);

/** Presses and releases a key named as X names it ("Escape", "a"), with Shift held if asked.
    Returns once the server has sent them; wait for what the key leads to. */
bool pressKey (const juce::String& keyName, bool withShift = false);

/** Runs a program (no shell) with the message loop running until it ends; true when it exits with 0. */
bool run (const juce::StringArray& command, int timeout = timeoutMs);

/** Types text or key names with xdotool ("type", "Mine" or "key", "Return"), waiting until it has sent them. */
bool xdotool (const juce::StringArray& arguments);
} // namespace OnScreen
