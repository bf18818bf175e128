/*
 * Passes each mouse callback straight on, synchronously and with its arguments unchanged, to the
 * function object set for it; an event with none set is dropped.
 */
#include "widgets/MouseEventInvoker.h"

namespace
{
// Calling an empty std::function throws std::bad_function_call, so the test lets an owner set just
// the callbacks it needs. The function is called in place, not from a copy, so a callback must not
// reassign itself or destroy the invoker while it runs.
template <typename Function, typename... Args>
void invokeIfSet (const Function& function, const Args&... args)
{
    if (function)
        function (args...);
}
} // namespace

MouseEventInvoker::MouseEventInvoker() = default;
MouseEventInvoker::~MouseEventInvoker() = default;

void MouseEventInvoker::mouseMove (const juce::MouseEvent& e) { invokeIfSet (onMouseMove, e); }
void MouseEventInvoker::mouseEnter (const juce::MouseEvent& e) { invokeIfSet (onMouseEnter, e); }
void MouseEventInvoker::mouseExit (const juce::MouseEvent& e) { invokeIfSet (onMouseExit, e); }
void MouseEventInvoker::mouseDown (const juce::MouseEvent& e) { invokeIfSet (onMouseDown, e); }
void MouseEventInvoker::mouseDrag (const juce::MouseEvent& e) { invokeIfSet (onMouseDrag, e); }
void MouseEventInvoker::mouseUp (const juce::MouseEvent& e) { invokeIfSet (onMouseUp, e); }
void MouseEventInvoker::mouseDoubleClick (const juce::MouseEvent& e) { invokeIfSet (onMouseDoubleClick, e); }

void MouseEventInvoker::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    invokeIfSet (onMouseWheelMove, e, wheel);
}

void MouseEventInvoker::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    invokeIfSet (onMouseMagnify, e, scaleFactor);
}
