/*
 * Holds the property keys that widgets and drawing code share, and the few functions that store
 * and read them on a component. Readers look the value up on each call, so a change shows at the
 * next layout or paint that asks for it.
 */
#include "widgets/ComponentProperties.h"

// These objects are built during static initialisation, so initialisers of globals in other source
// files must not rely on them.
const juce::Identifier SmallControl { "SmallControl" };
const juce::Identifier OffsetControl { "OffsetControl" };
const juce::Identifier InvertRange { "InvertRange" };
const juce::Identifier DisableLabel { "DisableLabel" };
const juce::Identifier FlipLabel { "FlipLabel" };
const juce::Identifier NoBorder { "NoBorder" };
const juce::Identifier BoldFont { "BoldFont" };

const juce::Identifier OptimalValueText { "OptimalValueText" };
const juce::Identifier LongestValueText { "LongestValueText" };

const juce::Identifier textBoxHeightInUnits { "textBoxHeightInUnits" };
const juce::Identifier markWidthInUnits { "markWidthInUnits" };
const juce::Identifier fontSizeInUnits { "fontSizeInUnits" };
const juce::Identifier meterWidthFactor { "meterWidthFactor" };
const juce::Identifier meterGapFactor { "meterGapFactor" };
const juce::Identifier cornerSizeInUnits { "cornerSizeInUnits" };

namespace ComponentProperties
{
void setFlag (juce::Component& component, const juce::Identifier& flag)
{
    component.getProperties().set (flag, true);
}

bool hasFlag (const juce::Component& component, const juce::Identifier& flag)
{
    return component.getProperties().contains (flag);
}

// Differs from hasFlag for a stored false, which counts as on there and as off here.
bool getFlagValue (const juce::Component& component, const juce::Identifier& flag)
{
    if (const auto* value = component.getProperties().getVarPointer (flag))
        return static_cast<bool> (*value);

    return false;
}

// The fallback covers only a missing property; stored text that is not a number converts to 0.
float getNumber (const juce::Component& component, const juce::Identifier& name, float fallback)
{
    if (const auto* value = component.getProperties().getVarPointer (name))
        return (float) static_cast<double> (*value);

    return fallback;
}

juce::String getText (const juce::Component& component, const juce::Identifier& name, const juce::String& fallback)
{
    // A stored empty text is returned as it is, not replaced by the fallback.
    if (const auto* value = component.getProperties().getVarPointer (name))
        return value->toString();

    return fallback;
}
} // namespace ComponentProperties
