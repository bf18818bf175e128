#include "processor/ProcessorFixture.h"

#include <limits>
#include <random>

// Values no parameter can take, as a host or a broken automation lane sends
// them: each must leave the parameter readable and the output finite.
namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

juce::AudioBuffer<float> noise (int length)
{
    std::mt19937 generator (11);
    std::uniform_real_distribution<float> distribution (-0.8f, 0.8f);
    juce::AudioBuffer<float> buffer (2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, distribution (generator));
    return buffer;
}

/** Index of the first sample that is not finite, or -1. */
int firstBrokenSample (const juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (! std::isfinite (buffer.getSample (c, i)))
                return i;
    return -1;
}

juce::String describe (float value) { return std::isnan (value) ? "NaN" : juce::String (value); }
} // namespace

class HostParameterValues : public ProcessorFixture
{
protected:
    void SetUp() override { prepare(); }

    /** Long enough for every 50 ms ramp to finish after a change. */
    const juce::AudioBuffer<float> input = noise (6 * maxBlock + 2400);
};

TEST_F (HostParameterValues, NormalisedValuesNoParameterCanTake)
{
    // A valid value that is no parameter's default, so that "kept" is told apart from "reset".
    constexpr float before = 0.25f;

    struct Row { float sent; bool keepsTheValue; float limitedTo; };
    const Row rows[] = { { notANumber, true, 0.0f }, { inf, true, 0.0f }, { -inf, true, 0.0f },
                         { -0.5f, false, 0.0f }, { 1.5f, false, 1.0f } };

    for (auto* parameter : processor.getParameters())
    {
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto* raw = processor.apvts.getRawParameterValue (ranged.getParameterID());

        for (const auto& row : rows)
        {
            SCOPED_TRACE (ranged.getParameterID() + " sent " + describe (row.sent));
            ranged.setValueNotifyingHost (before);
            const auto expected = row.keepsTheValue ? ranged.getValue() : row.limitedTo;

            ranged.setValueNotifyingHost (row.sent);
            EXPECT_EQ (ranged.getValue(), expected);
            EXPECT_EQ (raw->load(), ranged.convertFrom0to1 (expected)) << "the value the audio path reads";
            const auto during = render (input);

            ranged.setValueNotifyingHost (before);
            const auto after = render (input);

            EXPECT_EQ (firstBrokenSample (during), -1);
            EXPECT_EQ (firstBrokenSample (after), -1) << "after a valid value";
        }
        // The next parameter's rows play with every other one at its default.
        ranged.setValueNotifyingHost (ranged.getDefaultValue());
    }
}

TEST_F (HostParameterValues, AudioPathLimitsWhatItReadsFromTheTree)
{
    // Raw values written past the parameters' own checks: whatever sits in the
    // tree, the audio path reads a value in range, and a valid value that
    // follows leaves nothing broken behind in the ramps and filters.
    for (const auto* id : parameterIDs)
    {
        auto& parameter = *processor.apvts.getParameter (id);
        const auto& range = parameter.getNormalisableRange();
        const auto span = range.end - range.start;
        auto* raw = processor.apvts.getRawParameterValue (id);
        const auto valid = raw->load();

        for (const auto bad : { notANumber, inf, -inf, range.start - 0.5f * span, range.end + 0.5f * span })
        {
            SCOPED_TRACE (juce::String (id) + " raw " + describe (bad));
            raw->store (bad);
            const auto during = render (input);
            raw->store (valid);
            const auto after = render (input);

            EXPECT_EQ (firstBrokenSample (during), -1);
            EXPECT_EQ (firstBrokenSample (after), -1);
        }
    }
}
