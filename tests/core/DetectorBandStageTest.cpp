/*
 * Checks a filter stage, a high-pass followed by a low-pass with gliding corners, against worked
 * numbers and slower reference renderings. Corners set before prepare are in force at once, while
 * those set afterwards glide over 50 ms as samples are processed. The early tests read the corner
 * smoothers or measure levels, and the last two compare output sample by sample. Filter states and
 * ramp positions carry over between blocks, so both sides of a comparison must see the same calls
 * in the same order.
 */
#include "core/DetectorBandStage.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

namespace
{
juce::dsp::ProcessSpec specAt (double rate, juce::uint32 channels = 1, juce::uint32 block = 4096)
{
    return { rate, block, channels };
}

// Filters in place, so a caller that needs the input afterwards has to copy it first.
void process (DetectorBandStage& stage, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
}
} // namespace

TEST (DetectorBandStage, CornersAreClamped)
{
    // Neither corner goes below 5 Hz or above 0.475 of the sample rate, and the high corner never
    // falls below the low one. At 22050 Hz the ceiling is 0.475 x 22050 = 10473.75 Hz.
    struct Row { double rate; float low, high, expectedLow, expectedHigh; };
    const Row rows[] = {
        { 44100.0, 3.0f, 100.0f, 5.0f, 100.0f },
        { 22050.0, 3000.0f, 20000.0f, 3000.0f, 10473.75f },
        { 44100.0, 12000.0f, 10000.0f, 12000.0f, 12000.0f },
        { 32000.0, 3000.0f, 20000.0f, 3000.0f, 15200.0f },
        { 22050.0, 3000.0f, 13500.0f, 3000.0f, 10473.75f },
        { 44100.0, 700.0f, 6400.0f, 700.0f, 6400.0f },
        { 44100.0, 3000.0f, 20000.0f, 3000.0f, 20000.0f },
        { 22050.0, 30000.0f, 100.0f, 10473.75f, 10473.75f },
    };
    for (const auto& row : rows)
    {
        DetectorBandStage stage;
        stage.prepareStage (specAt (row.rate));
        stage.setCorners (row.low, row.high);
        SCOPED_TRACE (juce::String (row.low) + ", " + juce::String (row.high) + " at " + juce::String (row.rate));
        // Targets are read, not current values: no sample has been processed, so the glide has not
        // begun.
        EXPECT_FLOAT_EQ (stage.lowCorner.getTargetValue(), row.expectedLow);
        EXPECT_FLOAT_EQ (stage.highCorner.getTargetValue(), row.expectedHigh);
    }
}

TEST (DetectorBandStage, PrepareReclampsTargetsForTheNewRate)
{
    DetectorBandStage stage;
    stage.prepareStage (specAt (48000.0));
    stage.setCorners (3000.0f, 20000.0f);
    // At 48000 Hz the ceiling is 22800 Hz and 20000 Hz was kept; this prepare has to lower it, and
    // to land there without a ramp.
    stage.prepareStage (specAt (22050.0));
    EXPECT_FLOAT_EQ (stage.highCorner.getCurrentValue(), 10473.75f);
    EXPECT_FALSE (stage.highCorner.isSmoothing());
}

TEST (DetectorBandStage, CascadeAttenuatesEighteenDecibelsAtTheLowCorner)
{
    constexpr double rate = 96000.0;
    std::array<DetectorBandStage, 3> cascade;
    for (auto& stage : cascade)
    {
        // Set before prepare, so that no sweep enters the measurement. The 40 kHz low-pass stays
        // under the ceiling of 45600 Hz and leaves 1 kHz practically untouched.
        stage.setCorners (1000.0f, 40000.0f);
        stage.prepareStage (specAt (rate));
    }

    // A fourth-order Linkwitz-Riley filter is 6.02 dB down at its corner, three in a row 18.06 dB.
    // The 250 Hz row is an upper bound of -72 - 18.06 + 0.5 = -89.56 dB.
    const std::pair<double, float> rows[] = { { 1000.0, -18.06f }, { 250.0, -72.0f - 18.06f + 0.5f } };
    for (const auto& [frequency, expectedDb] : rows)
    {
        for (auto& stage : cascade)
            stage.resetStage();
        juce::AudioBuffer<float> buffer (1, 4096 * 4);
        signals::fillSine (buffer, frequency, rate);
        for (auto& stage : cascade)
            process (stage, buffer);
        // Measures samples 8192 to 16383, after the onset of the filters has died away.
        const auto gainDb = signals::rmsDb (buffer, 0, buffer.getNumSamples() / 2, buffer.getNumSamples())
                            + 3.0103f; // RMS of a unit sine
        if (frequency == 1000.0)
            EXPECT_NEAR (gainDb, expectedDb, 0.15f) << frequency << " Hz";
        else
            EXPECT_LT (gainDb, expectedDb) << frequency << " Hz"; // 72 dB per octave below the corner
    }
}

TEST (DetectorBandStage, RangeChangeSweepsInsteadOfJumping)
{
    constexpr double rate = 48000.0;
    DetectorBandStage stage;
    stage.setCorners (700.0f, 6400.0f);
    stage.prepareStage (specAt (rate, 1, 4800));

    stage.setCorners (3000.0f, 20000.0f);
    // floor (0.05 x 48000) = 2400 samples, exactly one ramp: the corner must arrive with the last
    // sample of this block.
    const auto rampLength = (int) std::floor (0.05 * rate);
    juce::AudioBuffer<float> buffer (1, rampLength);
    buffer.clear();
    process (stage, buffer);
    EXPECT_FALSE (stage.lowCorner.isSmoothing());
    EXPECT_FLOAT_EQ (stage.lowCorner.getCurrentValue(), 3000.0f);

    // Halfway through a second sweep the corners stand halfway.
    stage.setCorners (700.0f, 6400.0f);
    juce::AudioBuffer<float> half (1, rampLength / 2);
    half.clear();
    process (stage, half);
    // After 1200 of 2400 samples the linear ramps stand at (3000 + 700) / 2 = 1850 Hz and (20000 +
    // 6400) / 2 = 13200 Hz.
    EXPECT_NEAR (stage.lowCorner.getCurrentValue(), 1850.0f, 0.5f);
    EXPECT_NEAR (stage.highCorner.getCurrentValue(), 13200.0f, 0.5f);
}

TEST (DetectorBandStage, BypassedContextIsLeftAlone)
{
    DetectorBandStage stage;
    stage.prepareStage (specAt (48000.0));
    // Setting the corners after prepare leaves a ramp pending, which the last two checks rely on.
    stage.setCorners (3000.0f, 13500.0f);

    juce::AudioBuffer<float> buffer (1, 64);
    signals::fillSine (buffer, 1000.0, 48000.0);
    juce::AudioBuffer<float> original (buffer);

    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    context.isBypassed = true;
    stage.process (context);

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), original.getSample (0, i));
    // Bypass must hold the ramp as well as the filters: the low corner still has its value from
    // before setCorners.
    EXPECT_TRUE (stage.lowCorner.isSmoothing());
    EXPECT_FLOAT_EQ (stage.lowCorner.getCurrentValue(), 5.0f);
}

// The stage redesigns a filter only when its corner moved; the output must be
// bit-identical to redesigning both on every sample.
TEST (DetectorBandStage, SkippedRedesignsMatchPerSampleRedesign)
{
    constexpr double rate = 44100.0;
    const juce::dsp::ProcessSpec processSpec { rate, 256, 2 };
    DetectorBandStage stage;
    // These corners and the pairs set later lie below 0.475 x 44100 = 20947.5 Hz, so the reference
    // needs no clamping.
    stage.setCorners (700.0f, 6400.0f);
    stage.prepareStage (processSpec);

    juce::dsp::LinkwitzRileyFilter<float> highPass, lowPass;
    highPass.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
    lowPass.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    highPass.prepare (processSpec);
    lowPass.prepare (processSpec);
    juce::SmoothedValue<float> low { 700.0f }, high { 6400.0f };
    low.reset (rate, 0.05);
    high.reset (rate, 0.05);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 40; ++block)
    {
        // A glide takes 2205 samples, about nine blocks, so the first is over before block 20
        // starts the second. Moving and resting corners are both compared.
        if (block == 5 || block == 20)
        {
            const auto corners = block == 5 ? std::pair { 3000.0f, 20000.0f } : std::pair { 1200.0f, 6400.0f };
            stage.setCorners (corners.first, corners.second);
            low.setTargetValue (corners.first);
            high.setTargetValue (corners.second);
        }
        signals::fillSine (buffer, 2500.0 + 100.0 * block, rate, 0.5f, block * 256);
        juce::AudioBuffer<float> expected (buffer);
        process (stage, buffer);

        for (int i = 0; i < 256; ++i)
        {
            // One ramp step per frame, before the channels are filtered; stepping inside the
            // channel loop would double the speed.
            highPass.setCutoffFrequency (low.getNextValue());
            lowPass.setCutoffFrequency (high.getNextValue());
            for (int c = 0; c < 2; ++c)
                expected.setSample (c, i, lowPass.processSample (c, highPass.processSample (c, expected.getSample (c, i))));
        }
        // Tiny states are flushed once per block. Flushing at another point could make the states
        // part and the exact comparison fail.
        highPass.snapToZero();
        lowPass.snapToZero();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i)) << "block " << block << " sample " << i;
    }
}

// The cascade with all sections side by side against the stages one after
// another, bit for bit: mono and stereo, blocks shorter and longer than the
// cascade's twelve sections, corner glides in between and mono blocks into a
// stereo cascade, so that the hand-over of states between both forms counts too.
TEST (DetectorBandStage, CascadeSideBySideMatchesTheStagesInTurn)
{
    constexpr int maxBlock = 300;
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE ("channels " + std::to_string (channels));
        std::array<DetectorBandStage, 3> together, inTurn;
        for (auto* cascade : { &together, &inTurn })
            for (auto& stage : *cascade)
            {
                stage.setCorners (3000.0f, 13500.0f);
                stage.prepareStage (specAt (44100.0, (juce::uint32) channels, maxBlock));
            }

        std::mt19937 generator (4);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        std::uniform_int_distribution<int> length (0, maxBlock);
        const std::pair<float, float> ranges[] = { { 700.0f, 6400.0f }, { 3000.0f, 20000.0f }, { 1200.0f, 6400.0f } };

        for (int block = 0; block < 400; ++block)
        {
            if (block % 100 == 50)
                for (auto* cascade : { &together, &inTurn })
                    for (auto& stage : *cascade)
                        stage.setCorners (ranges[block / 100].first, ranges[block / 100].second);

            // Every seventh block has 0 to 12 samples, no more than there are sections; block 0,
            // for one, is empty.
            const auto n = block % 7 == 0 ? block % 13 : length (generator);
            juce::AudioBuffer<float> a (channels, n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    a.setSample (c, i, sample (generator));
            juce::AudioBuffer<float> b (a);

            // Now and then a stereo cascade gets a mono block, as from a host that passes fewer channels.
            const auto blockChannels = (size_t) (channels == 2 && block % 9 == 4 ? 1 : channels);
            auto blockA = juce::dsp::AudioBlock<float> (a).getSubsetChannelBlock (0, blockChannels);
            auto blockB = juce::dsp::AudioBlock<float> (b).getSubsetChannelBlock (0, blockChannels);
            DetectorBandStage::processCascade (together, blockA);
            for (auto& stage : inTurn)
                stage.process (juce::dsp::ProcessContextReplacing<float> (blockB));

            // Goes over the full channel count, so the second channel must also match when a mono
            // block was processed.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const auto x = a.getSample (c, i), y = b.getSample (c, i);
                    // Bit patterns are compared because == would accept 0 and -0 as equal.
                    ASSERT_EQ (std::memcmp (&x, &y, sizeof x), 0) << "block " << block << " of " << n << ", channel " << c << " at " << i;
                }
        }
    }
}
