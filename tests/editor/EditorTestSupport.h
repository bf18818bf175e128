#pragma once

#include "tests/widgets/WidgetTestSupport.h"

#include <vector>

/** The direct children of the given type, in order. */
template <typename Type>
std::vector<Type*> childrenOfType (juce::Component& parent)
{
    std::vector<Type*> result;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            result.push_back (typed);
    return result;
}

/** The child with the given component name, or null. */
inline juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

/** Clicks through the framework's own path and lets the posted click run. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
