/*
 * Fixes what a host sees of the parameters (ids, order, defaults, ranges and texts) and the
 * constants that go with them. Tests that need live parameters build their own ParameterTreeHost,
 * so they start from untouched defaults; the others compare lists and functions directly. JUCE
 * passes parameter values and texts through a normalised 0 to 1 scale, so the tests convert to and
 * from real units around those calls.
 */
#include "support/ParameterTree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The host's list holds the base parameter type, which offers neither the id nor the range, hence
// the cast. The index must belong to a ranged parameter.
juce::RangedAudioParameter& parameterAt (ParameterTreeHost& host, int index)
{
    return *dynamic_cast<juce::RangedAudioParameter*> (host.getParameters()[index]);
}
} // namespace

TEST (Parameters, HostOrderNamesDefaultsAndAutomation)
{
    ParameterTreeHost host;

    struct Row
    {
        const char* id;
        const char* name;
        float defaultValue;
        const char* label;
        bool automatable;
    };
    const Row rows[] = {
        { "On", "On", 1.0f, "", true },
        { "Processing", "Processing", -20.0f, " dB", true },
        { "Intensity", "Intensity", 4.0f, "", true },
        { "Sharpness", "Sharpness", -10.0f, "dB", true },
        { "FrequencyRange", "Frequency Range", 2.0f, "", true },
        { "Quality", "quality", 1.0f, "", false },
        { "Mix", "mix", 100.0f, " %", true },
        { "MakeupGain", "Make Up", 0.0f, " dB", true },
        { "OutputMode", "Output Mode", 0.0f, "", false },
    };

    // An assertion, because the loop below must not run with a shorter list.
    ASSERT_EQ (host.getParameters().size(), 9);
    for (int i = 0; i < 9; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        auto& p = parameterAt (host, i);
        EXPECT_EQ (p.getParameterID(), row.id);
        EXPECT_EQ (p.getName (100), row.name);
        EXPECT_EQ (p.getLabel(), row.label);
        EXPECT_EQ (p.isAutomatable(), row.automatable);
        EXPECT_EQ (p.getVersionHint(), 1);
        EXPECT_FALSE (p.isMetaParameter());
        // Looks the value up by id while p was found by index, so the default is checked along a
        // second path.
        EXPECT_FLOAT_EQ (host.value (row.id), row.defaultValue);
    }
}

TEST (Parameters, CachedOrderPutsMixBeforeQuality)
{
    const char* expected[] = { "On", "Processing", "Intensity", "Sharpness", "FrequencyRange",
                               "Mix", "Quality", "MakeupGain", "OutputMode" };
    // Here Mix is at index 5 and Quality at 6, while the host order above has them the other way
    // round. An index into one list must not be used for the other.
    for (size_t i = 0; i < parameterIDs.size(); ++i)
        EXPECT_STREQ (parameterIDs[i], expected[i]) << i;
}

TEST (Parameters, ExcludedIdsAreNeverEmpty)
{
    // StringArray compares entry by entry, so this order counts too; it follows neither of the two
    // orders above.
    EXPECT_EQ (getExcludedParameterIDs(), (juce::StringArray { "On", "OutputMode", "Quality" }));
}

// Built during static initialisation of this file: must see the ids already.
static const juce::StringArray excludedAtStaticInit = getExcludedParameterIDs();

// The order of initialisation between source files is not fixed by C++. If the ids were set up at
// run time in another file, the array built above could have caught them empty.
TEST (Parameters, ExcludedIdsAreReadyDuringStaticInitialisation)
{
    EXPECT_EQ (excludedAtStaticInit, (juce::StringArray { "On", "OutputMode", "Quality" }));
}

// A choice parameter's value is its position in the list, so the order matters as much as the
// words: the defaults 2, 1 and 0 select "High", "good" and "normal".
TEST (Parameters, ChoiceLists)
{
    EXPECT_EQ (frequencyRangeChoices, (juce::StringArray { "Low-Hi", "Mid-Hi", "High", "Hi-End" }));
    EXPECT_EQ (qualityChoices, (juce::StringArray { "standard", "good", "great", "ultra" }));
    EXPECT_EQ (outputModeChoices, (juce::StringArray { "normal", "diff", "filter" }));
}

TEST (Parameters, RangesAndTheExactIntensitySkew)
{
    ParameterTreeHost host;
    const auto& intensity = host.parameter ("Intensity").getNormalisableRange();
    std::uint32_t bits = 0;
    std::memcpy (&bits, &intensity.skew, sizeof bits);
    // Compares the bits because a skew that is merely close would map positions to slightly
    // different values.
    EXPECT_EQ (bits, 0x3F2184A1u);
    // The default of 4 sits in the middle of the control's travel.
    EXPECT_NEAR (intensity.convertTo0to1 (4.0f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ (intensity.interval, 0.01f);

    struct Row { const char* id; float start, end, interval; };
    const Row rows[] = {
        { "Processing", -60.0f, 0.0f, 0.1f },
        { "Sharpness", -20.0f, 0.0f, 0.1f },
        { "Mix", 0.0f, 100.0f, 0.1f },
        { "MakeupGain", -10.0f, 20.0f, 0.1f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto& range = host.parameter (row.id).getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // A skew of 1 makes these ranges linear, unlike Intensity.
        EXPECT_EQ (range.skew, 1.0f);
    }
    EXPECT_EQ (processingRange.start, -60.0f);
    EXPECT_EQ (processingRange.end, 0.0f);
    EXPECT_FLOAT_EQ (processingRange.interval, 0.1f);
    EXPECT_FALSE (processingRange.symmetricSkew);
}

TEST (Parameters, IntensityTexts)
{
    ParameterTreeHost host;
    auto& p = host.parameter ("Intensity");
    const auto text = [&] (float v) { return p.getText (p.convertTo0to1 (v), 100); };

    // The boundary is the float 9.95: just below it still shows a decimal.
    const std::pair<float, const char*> rows[] = {
        { 1.0f, "1.0:1" }, { 4.0f, "4.0:1" }, { 9.9f, "9.9:1" },
        { 9.95f, "10:1" }, { 10.0f, "10:1" }, { 2.25f, "2.2:1" },
    };
    for (const auto& [value, expected] : rows)
        EXPECT_EQ (ratioValueToText (value, 0), expected) << value;
    // One float step lower, one decimal gives 9.9, so "10.0:1" is never shown at the boundary.
    EXPECT_EQ (ratioValueToText (std::nextafter (9.95f, 0.0f), 0), "9.9:1");
    EXPECT_EQ (text (4.0f), "4.0:1");

    // The ":1" ending is optional when typing.
    for (const char* typed : { "4.0:1", "4" })
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValueForText (typed)), 4.0f) << typed;
}

TEST (Parameters, SharpnessTexts)
{
    ParameterTreeHost host;
    auto& p = host.parameter ("Sharpness");

    // The sign is dropped and the value rounded to a whole number: -19.6 shows as 20, and -0.4 as
    // 0 without a minus.
    const std::pair<float, const char*> shown[] = { { -10.0f, "10" }, { -0.4f, "0" }, { 0.0f, "0" }, { -19.6f, "20" } };
    for (const auto& [value, expected] : shown)
        EXPECT_EQ (p.getText (p.convertTo0to1 (value), 100), expected) << value;

    // Typed numbers are negated and then held within -20 to 0. So 12 gives -12, -6 would give 6
    // and stops at 0, 25 stops at -20, and text without a number counts as 0.
    const std::pair<const char*, float> typed[] = { { "12", -12.0f }, { "-6", 0.0f }, { "soft", 0.0f }, { "25", -20.0f } };
    for (const auto& [text, expected] : typed)
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValueForText (text)), expected) << text;
}

TEST (Parameters, ReferenceFloorGainIsTheSinglePrecisionPower)
{
    EXPECT_EQ (referenceFloorGain, std::pow (10.0f, -3.6000001f));
    // The exponent is -72 dB / 20, computed in float. This shows that the product rounds to the
    // same float as the literal used above.
    EXPECT_EQ (-72.0f * 0.05f, -3.6000001f);
    EXPECT_NEAR (referenceFloorGain, 2.5119e-4f, 1e-8f);
}
