#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Names of the properties that select drawing variants of single controls.
    A control stores them in its own property set; the look-and-feel and the
    meters read them while drawing or laying out, so a variant needs neither a
    subclass nor a look-and-feel method. Nothing removes a property once set.
*/
// Flags: stored as true; a reader treats a flag as on when it is present.
extern const juce::Identifier SmallControl;
extern const juce::Identifier OffsetControl;
extern const juce::Identifier InvertRange;
extern const juce::Identifier DisableLabel;
extern const juce::Identifier FlipLabel;
extern const juce::Identifier NoBorder;
extern const juce::Identifier BoldFont;

// Texts.
extern const juce::Identifier OptimalValueText;
extern const juce::Identifier LongestValueText;

// Numbers; the ...InUnits ones are lengths in layout units.
extern const juce::Identifier textBoxHeightInUnits;
extern const juce::Identifier markWidthInUnits;
extern const juce::Identifier fontSizeInUnits;
extern const juce::Identifier meterWidthFactor;
extern const juce::Identifier meterGapFactor;
extern const juce::Identifier cornerSizeInUnits;

//==============================================================================
/** Reading and writing by the rules above. */
namespace ComponentProperties
{
/** Stores a flag on the component (no repaint). */
void setFlag (juce::Component& component, const juce::Identifier& flag);

/** True when the flag is present, whatever its value. */
bool hasFlag (const juce::Component& component, const juce::Identifier& flag);

/** The stored value converted to bool, false when absent. */
bool getFlagValue (const juce::Component& component, const juce::Identifier& flag);

/** The stored number (double, then float), or the fallback when absent. */
float getNumber (const juce::Component& component, const juce::Identifier& name, float fallback);

/** The stored text, or the fallback when absent. */
juce::String getText (const juce::Component& component, const juce::Identifier& name, const juce::String& fallback);
} // namespace ComponentProperties
