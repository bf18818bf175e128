/*
 * Checks a gain computer in which a level in dB passes a soft-knee curve, the reduction passes
 * three attack and release stages in a row, and the result becomes a linear gain. Smoothers feed
 * the curve and the times; step() advances them once per frame, before computeGain() is called for
 * the channels, while process() handles a whole block. Early tests check single parts against
 * worked values, later ones compare outputs with a plain reference. Envelope states are kept per
 * stage and channel and carry over from sample to sample.
 */
#include "core/GainComputer.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
juce::dsp::ProcessSpec specAt (double rate, juce::uint32 channels = 2) { return { rate, 512, channels }; }

// A computer settled at threshold T, knee W, ratio R, with the given times.
GainComputer settled (float thresholdDb, float kneeWidthDb, float ratioValue, float attack = 2.0f,
                      float release = 10.0f, double rate = 96000.0)
{
    // Targets are set before prepare, which puts the smoothers straight on them; set afterwards,
    // they would glide there.
    GainComputer computer;
    computer.threshold.setTargetValue (thresholdDb);
    computer.ratio.setTargetValue (ratioValue);
    computer.knee.setTargetValue (kneeWidthDb);
    computer.attackMs.setTargetValue (attack);
    computer.releaseMs.setTargetValue (release);
    computer.prepare (specAt (rate));
    // This step passes the settled values on to the slope and the coefficients, which several
    // tests read without stepping themselves.
    computer.step();
    return computer;
}
} // namespace

TEST (GainComputer, StaticCurveAcrossTheKnee)
{
    // The knee reaches 10 dB to either side of the threshold. Within it the reduction is slope x
    // (level - T + W)^2 / (4 W), so -25 dB gives 0.75 x 5^2 / 40 = 0.46875 dB.
    auto computer = settled (-20.0f, 10.0f, 4.0f);
    EXPECT_FLOAT_EQ (computer.slope, 0.75f);

    // Curve and line meet at the upper end of the knee: at -10 dB, 0.75 x 20^2 / 40 and 0.75 x 10
    // both give 7.5 dB.
    const std::pair<float, float> rows[] = {
        { -100.0f, 0.0f }, { -30.0f, 0.0f }, { -25.0f, 0.46875f }, { -20.0f, 1.875f },
        { -10.0f, 7.5f },  { 0.0f, 15.0f },  { 6.0f, 19.5f },
    };
    for (const auto& [level, reduction] : rows)
        EXPECT_FLOAT_EQ (computer.staticReduction (level), reduction) << "level " << level;
}

TEST (GainComputer, HardKneeAndUnityRatio)
{
    // With a width of zero the knee formula would become 0 / 0 at the threshold, yet the result
    // there has to be a plain zero.
    auto hard = settled (-20.0f, 0.0f, 4.0f);
    EXPECT_EQ (hard.staticReduction (-20.0f), 0.0f);
    EXPECT_FLOAT_EQ (hard.staticReduction (-19.0f), 0.75f);
    EXPECT_TRUE (std::isfinite (hard.staticReduction (-20.0f)));

    // Ratio 1 makes the slope 1 - 1/1 = 0, so even 20 dB over the threshold gives no reduction.
    auto unity = settled (-20.0f, 10.0f, 1.0f);
    EXPECT_EQ (unity.staticReduction (0.0f), 0.0f);
}

TEST (GainComputer, EnvelopeCoefficients)
{
    struct Row { double rate; float ms; float coefficient; };
    // The coefficient is exp (-2 pi x 1000 / (rate x ms)): 2 ms at 96000 Hz gives exp (-0.032725)
    // = 0.96780. The last row expects 0, where the envelope follows its input at once.
    const Row rows[] = {
        { 96000.0, 2.0f, 0.96780f }, { 96000.0, 10.0f, 0.99348f },
        { 48000.0, 2.0f, (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / (48000.0 * 2.0)) },
        { 96000.0, 0.0009f, 0.0f },
    };
    for (const auto& row : rows)
    {
        auto computer = settled (-20.0f, 10.0f, 4.0f, row.ms, row.ms, row.rate);
        EXPECT_NEAR (computer.ballistics.getAttackCoefficient(), row.coefficient, 5e-6f) << row.ms << " ms at " << row.rate;
        EXPECT_NEAR (computer.ballistics.getReleaseCoefficient(), row.coefficient, 5e-6f);
    }
}

TEST (GainComputer, ThreeStagesRiseWithAttackAndFallWithRelease)
{
    BipolarBallisticFilter<3> filter;
    filter.prepare (specAt (96000.0, 1));
    filter.setAttackTime (2.0f);
    filter.setReleaseTime (10.0f);
    const auto a = filter.getAttackCoefficient();
    const auto r = filter.getReleaseCoefficient();

    // Reference: three one-poles, each choosing by its own input against its own state.
    float s[3] = {};
    // Each stage takes the output of the one before as its input. The terms must keep this
    // arrangement, since another could round differently and the comparison is exact.
    const auto reference = [&] (float x)
    {
        for (auto& state : s)
        {
            state = x + (state - x) * (x > state ? a : r);
            x = state;
        }
        return x;
    };

    for (int i = 0; i < 2000; ++i)
    {
        // A thousand samples of rise and a thousand of fall bring both coefficients into play.
        const auto x = i < 1000 ? 10.0f : 0.0f;
        ASSERT_EQ (filter.processSample (0, x), reference (x)) << i;
    }

    // After one attack sample only the first stage has moved a full step.
    BipolarBallisticFilter<3> fresh;
    fresh.prepare (specAt (96000.0, 1));
    fresh.setAttackTime (2.0f);
    fresh.setReleaseTime (10.0f);
    fresh.processSample (0, 10.0f);
    // With a = 0.96780 the first stage moves to 10 x 0.0322 = 0.322, and the second to 0.0322 of
    // that, about 0.0104.
    EXPECT_FLOAT_EQ (fresh.getState (0, 0), 10.0f * (1.0f - a));
    EXPECT_NEAR (fresh.getState (1, 0), 10.0f * (1.0f - a) * (1.0f - a), 1e-7f);
}

TEST (GainComputer, ChannelsAreNotLinked)
{
    auto computer = settled (-20.0f, 10.0f, 4.0f);
    for (int i = 0; i < 1000; ++i)
    {
        computer.step();
        // Channel 0 gets full scale and channel 1 silence in the same frame; any shared level or
        // state would pull channel 1 below its exact gain of 1.
        computer.computeGain (0, 1.0f);
        EXPECT_EQ (computer.computeGain (1, 0.0f), 1.0f);
    }
    // The settled reduction is 15 dB, a gain of 0.178. The 1000 samples last about 10 ms, ample
    // for a 2 ms attack.
    EXPECT_LT (computer.computeGain (0, 1.0f), 0.2f);
}

TEST (GainComputer, ZeroAttackFollowsTheStaticCurveAtOnce)
{
    auto computer = settled (-20.0f, 10.0f, 4.0f, 0.0f, 0.0f);
    // 0 dBFS: 15 dB of reduction straight away.
    EXPECT_FLOAT_EQ (computer.computeGain (0, 1.0f), std::pow (10.0f, -0.75f));
    // With zero release the 15 dB are gone on the very next sample.
    EXPECT_EQ (computer.computeGain (0, 0.0f), 1.0f);
}

TEST (GainComputer, EnvelopeOfAHundredDecibelsMutes)
{
    auto computer = settled (-60.0f, 0.0f, 1000.0f, 0.0f, 0.0f);
    // 120 dB over the threshold at slope 0.999: more than 100 dB of reduction.
    computer.threshold.setCurrentAndTargetValue (-100.0f);
    // The threshold reaches the curve through step(), and without a glide because current and
    // target value were set together.
    computer.step();
    // An input of 10 is 20 dB, so the reduction is 0.999 x 120 = 119.88 dB. From 100 dB on, the
    // gain is exactly 0 instead of a tiny factor.
    EXPECT_EQ (computer.computeGain (0, 10.0f), 0.0f);
}

TEST (GainComputer, SnapToZeroKeepsOnlyStatesThatMatter)
{
    BipolarBallisticFilter<3> filter;
    filter.prepare (specAt (48000.0, 5));
    // With zero times the states take on the input directly, so one sample carries the chosen
    // number through to the last stage.
    filter.setReleaseTime (0.0f);
    filter.setAttackTime (0.0f);
    filter.processSample (0, 1.0e-8f);
    filter.processSample (1, -1.0e-8f);
    filter.processSample (2, 2.0e-8f);
    // A state that is not a number would otherwise hold the channel for good.
    filter.processSample (3, std::numeric_limits<float>::quiet_NaN());
    filter.processSample (4, std::numeric_limits<float>::infinity());
    filter.snapToZero();
    // The limit of 1e-8 itself is still cleared, with either sign, while twice that is kept.
    EXPECT_EQ (filter.getState (2, 0), 0.0f);
    EXPECT_EQ (filter.getState (2, 1), 0.0f);
    EXPECT_EQ (filter.getState (2, 2), 2.0e-8f);
    for (int stage = 0; stage < 3; ++stage)
        for (int channel = 3; channel < 5; ++channel)
            EXPECT_EQ (filter.getState (stage, channel), 0.0f) << "stage " << stage << " channel " << channel;
}

TEST (GainComputer, NewRateKeepsTimesAndRestartsStates)
{
    auto computer = settled (-20.0f, 10.0f, 4.0f);
    for (int i = 0; i < 100; ++i)
        computer.computeGain (0, 1.0f);
    // Without a state above zero here, the restart checked below would prove nothing.
    ASSERT_GT (computer.ballistics.getState (2, 0), 0.0f);

    // No step() follows, so prepare itself must fit the coefficient to the new rate: the same 2 ms
    // now give 0.93665 instead of 0.96780.
    computer.prepare (specAt (48000.0));
    EXPECT_EQ (computer.ballistics.getState (2, 0), 0.0f);
    EXPECT_FLOAT_EQ (computer.ballistics.getAttackCoefficient(),
                     (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / (48000.0 * 2.0)));
}

TEST (GainComputer, SmoothersGlideOverFiftyMilliseconds)
{
    auto computer = settled (-20.0f, 10.0f, 4.0f, 2.0f, 10.0f, 1000.0);
    computer.threshold.setTargetValue (-30.0f);
    computer.ratio.setTargetValue (8.0f);

    // floor (0.05 x 1000) = 50 steps; the ratio moves geometrically.
    for (int i = 0; i < 25; ++i)
        computer.step();
    EXPECT_NEAR (computer.thresholdDb, -25.0f, 1e-4f);
    // The slope is 1 - 1/R, so the ratio comes back as 1 / (1 - slope). Halfway from 4 to 8 it is
    // sqrt (4 x 8) = 5.657; a linear glide would give 6.
    EXPECT_NEAR (1.0f / (1.0f - computer.slope), std::sqrt (32.0f), 1e-3f);
    for (int i = 0; i < 25; ++i)
        computer.step();
    EXPECT_FLOAT_EQ (computer.thresholdDb, -30.0f);
    EXPECT_FLOAT_EQ (computer.slope, 1.0f - 1.0f / 8.0f);
}

// The envelope skips recomputing a coefficient whose time has not changed, and
// the level and gain are not computed where they cannot matter; the output must
// be bit-identical to computing everything on every sample.
TEST (GainComputer, CachedCoefficientsMatchPerSampleRecomputation)
{
    constexpr double rate = 96000.0;
    GainComputer computer;
    computer.threshold.setTargetValue (-30.0f);
    computer.ratio.setTargetValue (4.0f);
    computer.knee.setTargetValue (10.0f);
    computer.prepare ({ rate, 512, 1 });
    // As on a first prepare: the times glide up from 0 ms.
    computer.attackMs.setTargetValue (2.0f);
    computer.releaseMs.setTargetValue (10.0f);

    juce::SmoothedValue<float> attack { 0.0f }, release { 0.0f };
    attack.reset (rate, 0.05);
    release.reset (rate, 0.05);
    attack.setTargetValue (2.0f);
    release.setTargetValue (10.0f);
    const auto expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / rate;
    // Times under 0.001 ms count as zero. The attack climbs by 2 / 4800 = 0.000417 ms per sample,
    // so its first two steps give 0 and the third, at 0.00125 ms, a real coefficient.
    const auto coefficient = [&] (float ms) { return ms < 0.001f ? 0.0f : (float) std::exp (expFactor / (double) ms); };
    float states[3] = {};

    std::mt19937 generator (7);
    std::uniform_real_distribution<float> decibels (-70.0f, 6.0f);
    // The knee starts at -30 - 10 = -40 dB. Levels this close to it would show a reduction that
    // was skipped by mistake.
    std::uniform_real_distribution<float> nearKnee (-40.05f, -39.95f);
    for (int i = 0; i < 40000; ++i)
    {
        if (i == 20000)
            computer.threshold.setTargetValue (-45.5f); // the knee's foot moves while smoothing
        const auto db = i % 4 == 0 ? nearKnee (generator) : decibels (generator);
        // The first 300 of every 5000 samples are silent. The sign alternates because the level
        // must depend on the magnitude alone.
        const auto x = (i % 2 == 0 ? 1.0f : -1.0f) * (i % 5000 < 300 ? 0.0f : std::pow (10.0f, db / 20.0f));
        computer.step();
        const auto gain = computer.computeGain (0, x);

        const auto a = coefficient (attack.getNextValue());
        const auto r = coefficient (release.getNextValue());
        // Silence becomes -100 dB without a logarithm of 0, and quieter input is raised to the
        // same floor.
        const auto level = std::abs (x) > 0.0f ? juce::jmax (20.0f * std::log10 (std::abs (x)), -100.0f) : -100.0f;
        // Has to run before the next step(), because it reads the computer's present threshold,
        // slope and knee.
        auto e = computer.staticReduction (level);
        for (auto& s : states)
        {
            s = e + (s - e) * (e > s ? a : r);
            e = s;
        }
        ASSERT_EQ (gain, juce::Decibels::decibelsToGain (-e, -100.0f)) << i;
    }
}

// The block form against the per-sample form, at random block sizes, while
// threshold, ratio and knee glide and the times glide up after prepare:
// identical with the C library's logarithm and power, within -120 dB of full
// scale with the vector ones. A main signal of ones makes the output the gain.
TEST (GainComputer, BlockFormMatchesThePerSampleForm)
{
    struct Case { size_t channels; bool vectorMath; };
    for (const auto& testCase : { Case { 2, false }, Case { 1, false }, Case { 3, false }, Case { 2, true }, Case { 3, true } })
    {
        SCOPED_TRACE ("channels " + std::to_string (testCase.channels) + (testCase.vectorMath ? ", vector" : ", C library"));
        constexpr double rate = 96000.0;
        constexpr int maxBlock = 1024;
        const auto channels = (juce::uint32) testCase.channels;

        GainComputer blockForm, perSample;
        for (auto* computer : { &blockForm, &perSample })
        {
            computer->threshold.setTargetValue (-30.0f);
            computer->ratio.setTargetValue (4.0f);
            computer->knee.setTargetValue (10.0f);
            // The curve settings come before prepare and start settled; the times come after it
            // and glide up from 0 ms.
            computer->prepare ({ rate, maxBlock, channels });
            computer->attackMs.setTargetValue (2.0f);
            computer->releaseMs.setTargetValue (10.0f);
        }
        blockForm.vectorMath = testCase.vectorMath;

        std::mt19937 generator (3);
        std::uniform_real_distribution<float> decibels (-80.0f, 6.0f);
        std::uniform_int_distribution<int> length (0, maxBlock);
        juce::AudioBuffer<float> detector ((int) channels, maxBlock), main ((int) channels, maxBlock);
        float largest = 0.0f;
        int position = 0;

        for (int block = 0; block < 300; ++block)
        {
            if (block == 100 || block == 200)
                for (auto* computer : { &blockForm, &perSample })
                {
                    computer->threshold.setTargetValue (block == 100 ? -45.5f : -12.0f);
                    computer->ratio.setTargetValue (block == 100 ? 8.0f : 1.5f);
                    computer->knee.setTargetValue (block == 100 ? 0.0f : 20.0f);
                }

            const auto n = length (generator);
            // The position runs on across channels and blocks, so bursts and silences fall at
            // different places in each channel.
            for (int c = 0; c < (int) channels; ++c)
                for (int i = 0; i < n; ++i, ++position)
                {
                    // Sibilant bursts, steady passages, and stretches of silence.
                    const auto db = (position / 3000) % 3 == 0 ? decibels (generator) : -20.0f - 10.0f * (float) c;
                    detector.setSample (c, i, (position % 7000 < 500 ? 0.0f : (i % 2 == 0 ? 1.0f : -1.0f) * std::pow (10.0f, db / 20.0f)));
                    main.setSample (c, i, 1.0f);
                }

            blockForm.process (juce::dsp::AudioBlock<float> (main).getSubBlock (0, (size_t) n),
                               juce::dsp::AudioBlock<float> (detector).getSubBlock (0, (size_t) n));

            for (int i = 0; i < n; ++i)
            {
                // One step serves the whole frame; inside the channel loop the smoothers would run
                // too fast.
                perSample.step();
                for (int c = 0; c < (int) channels; ++c)
                {
                    const auto expected = perSample.computeGain (c, detector.getSample (c, i));
                    if (testCase.vectorMath)
                        largest = juce::jmax (largest, std::abs (main.getSample (c, i) - expected));
                    else
                        ASSERT_EQ (main.getSample (c, i), expected) << "block " << block << " sample " << i << " channel " << c;
                }
            }
            // Both forms flush tiny states at the same block boundary, so that the next block
            // starts from matching envelopes.
            blockForm.ballistics.snapToZero();
            perSample.ballistics.snapToZero();
        }

        if (testCase.vectorMath)
        {
            // -120 dB is a gain difference of one millionth, taken at the worst sample. Identical
            // output would leave 0, which the floor turns into -200 dB.
            EXPECT_LT (juce::Decibels::gainToDecibels (largest, -200.0f), -120.0f);
        }
    }
}
