#include "widgets/MouseEventInvoker.h"

MouseEventInvoker::MouseEventInvoker() = default;
MouseEventInvoker::~MouseEventInvoker() = default;

void MouseEventInvoker::mouseMove (const juce::MouseEvent& e)
{
    if (onMouseMove)
        onMouseMove (e);
}

void MouseEventInvoker::mouseEnter (const juce::MouseEvent& e)
{
    if (onMouseEnter)
        onMouseEnter (e);
}

void MouseEventInvoker::mouseExit (const juce::MouseEvent& e)
{
    if (onMouseExit)
        onMouseExit (e);
}

void MouseEventInvoker::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

void MouseEventInvoker::mouseDrag (const juce::MouseEvent& e)
{
    if (onMouseDrag)
        onMouseDrag (e);
}

void MouseEventInvoker::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp)
        onMouseUp (e);
}

void MouseEventInvoker::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (onMouseDoubleClick)
        onMouseDoubleClick (e);
}

void MouseEventInvoker::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (onMouseWheelMove)
        onMouseWheelMove (e, wheel);
}

void MouseEventInvoker::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    if (onMouseMagnify)
        onMouseMagnify (e, scaleFactor);
}
