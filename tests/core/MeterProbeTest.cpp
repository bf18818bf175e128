/*
 * Checks peak and RMS metering block by block, with a plain probe on a reference signal and a
 * difference probe that reports processed level divided by reference level. Signal makes the
 * audio, ProbePair prepares and enables both probes and pushes the reference ahead of the
 * processed block, and the tests then take readings from the channels. Taking a reading resets it,
 * to 0 for the plain probe and to 1 for the difference probe, so the order of takes within a test
 * matters. The RMS covers a sliding window that starts silent, so a short block in a 0.3 s window
 * reads well below its own level.
 */
#include "core/MeterProbe.h"
#include "core/Parameters.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// The maximum block size stays at 4096, although the recount test also pushes blocks of 20000
// samples. The cast is needed because brace initialisation refuses to narrow an int to an unsigned
// type.
juce::dsp::ProcessSpec specFor (double sampleRate, int numChannels = 2)
{
    return { sampleRate, 4096, (juce::uint32) numChannels };
}

// Holds one block of audio for pushing; each channel filled by a function of the sample index.
struct Signal
{
    // AudioBuffer leaves new samples uninitialised, and tests that fill no channel rely on this
    // clear for their silence.
    Signal (int numChannels, int numSamples) : buffer (numChannels, numSamples) { buffer.clear(); }

    // The function gets the index within this block only, so a signal that runs on across blocks
    // has to add its own offset, as the sine test does. Returning the Signal lets calls for
    // several channels be chained.
    template <typename Function>
    Signal& fill (int channel, Function f)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, f (i));
        return *this;
    }

    Signal& constant (int channel, float value)
    {
        return fill (channel, [value] (int) { return value; });
    }

    /** The same level on every channel. */
    static Signal steady (int numChannels, int numSamples, float value)
    {
        Signal s (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            s.constant (c, value);
        return s;
    }

    // The result is a view of the buffer's memory and owns nothing, so the Signal must outlive its
    // use.
    juce::dsp::AudioBlock<float> block() { return juce::dsp::AudioBlock<float> (buffer); }

    juce::AudioBuffer<float> buffer;
};

// The program's input and reduction probes: 30 Hz, 0.3 s window, initial
// value 0, enabled as an open editor would.
struct ProbePair
{
    explicit ProbePair (double sampleRate, int numChannels = 2)
        : input (30.0f, 0.3f, 0.0f, numChannels), reduction (input, 30.0f, 0.3f, 0.0f)
    {
        input.prepare (specFor (sampleRate, numChannels));
        reduction.prepare (specFor (sampleRate, numChannels));
        // A disabled probe ignores what is pushed, so without these two lines the readings would
        // stay at 0 and 1.
        input.disabled = false;
        reduction.disabled = false;
    }

    void push (Signal& reference, Signal& processed)
    {
        // The reference first, as the audio callback does.
        input.push (reference.block());
        // This push receives only the processed block, so the reference level has to come from
        // what input measured just before. In the opposite order the ratio would be formed with
        // the preceding reference block.
        reduction.push (processed.block());
    }

    // reduction is constructed from input, and members are initialised in the order of their
    // declaration, so input has to stay first.
    MeterProbe input;
    DifferenceMeterProbe reduction;
};

// A channel's block peaks: a single sample of the given size in an otherwise silent block.
Signal blockWithPeak (float value)
{
    Signal s (1, 64);
    s.buffer.setSample (0, 10, value);
    return s;
}
} // namespace

//==============================================================================
TEST (MeterProbe, DisabledProbeMeasuresNothing)
{
    ProbePair probes (48000.0);
    auto quiet = Signal::steady (2, 512, 0.25f);
    auto loud = Signal::steady (2, 512, 1.0f);

    probes.push (quiet, quiet);
    // Taking the RMS resets both RMS readings while the peaks stay untaken. After the disabled
    // push the peak must therefore still be 0.25 and the RMS must still be at its reset value.
    const auto rmsBefore = probes.input.channels[0]->takeRms();
    probes.reduction.channels[0]->takeRms();

    probes.input.disabled = true;
    probes.reduction.disabled = true;
    probes.push (loud, quiet);

    // Had the loud block been measured, the peak would be 1.0 and the RMS above 0, and the quiet
    // output against it would have given a ratio of 0.25 instead of 1.
    EXPECT_FLOAT_EQ (probes.input.channels[0]->takePeak(), 0.25f);
    EXPECT_FLOAT_EQ (probes.input.channels[0]->takeRms(), 0.0f);
    EXPECT_FLOAT_EQ (probes.reduction.channels[0]->takePeak(), 1.0f);
    EXPECT_FLOAT_EQ (probes.reduction.channels[0]->takeRms(), 1.0f);
    EXPECT_GT (rmsBefore, 0.0f);
}

TEST (MeterProbe, SilenceReadsZeroAndNoReduction)
{
    ProbePair probes (44100.0);
    Signal silence (2, 512);
    // 40 blocks of 512 are 20480 samples, more than the 13230 of the window, so the whole window
    // has been overwritten by pushed silence.
    for (int i = 0; i < 40; ++i)
        probes.push (silence, silence);

    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        EXPECT_EQ (probes.input.channels[c]->takePeak(), 0.0f);
        EXPECT_EQ (probes.input.channels[c]->takeRms(), 0.0f);
        // Zero divided by zero would be NaN; silence against silence has to read 1, which is 0 dB.
        EXPECT_EQ (probes.reduction.channels[c]->takePeak(), 1.0f);
        EXPECT_EQ (probes.reduction.channels[c]->takeRms(), 1.0f);
    }
}

TEST (MeterProbe, SineGivesCrestPeakAndRmsOfHalfSquareRoot)
{
    // 1 kHz at 48 kHz: 48 samples per period, a sample on every crest, and the
    // 14400-sample window holds whole periods.
    ProbePair probes (48000.0);
    int position = 0;
    // position is captured by reference, so each step of the loop below moves the phase on and the
    // sine continues across blocks without a jump.
    const auto sine = [&position] (float amplitude) {
        return [&position, amplitude] (int i) {
            return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * (position + i) / 48.0);
        };
    };

    // 60 blocks of ten periods each fill the window twice, so nothing of its silent start is left
    // when the readings are taken.
    for (; position < 2 * 14400; position += 480)
    {
        Signal in (2, 480), out (2, 480);
        in.fill (0, sine (1.0f)).fill (1, sine (1.0f));
        // The two channels get different gains, so that a mix-up between them would show.
        out.fill (0, sine (0.5f)).fill (1, sine (0.25f));
        probes.push (in, out);
    }

    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        EXPECT_FLOAT_EQ (probes.input.channels[c]->takePeak(), 1.0f);
        EXPECT_NEAR (probes.input.channels[c]->takeRms(), 0.70710678f, 1e-5f);
        // Ratios of the last block and of the window.
        const auto gain = c == 0 ? 0.5f : 0.25f;
        EXPECT_NEAR (probes.reduction.channels[c]->takePeak(), gain, 1e-6f);
        EXPECT_NEAR (probes.reduction.channels[c]->takeRms(), gain, 1e-5f);
    }
}

TEST (MeterProbe, ReferenceAtOrBelowFloorMeansNoReduction)
{
    struct Row
    {
        float referencePeak;
        float expectedRatio;
    };
    // The output is half the reference, so a row that reads 1 shows that the quotient was not
    // used. nextafter gives the smallest float above the floor, which pins the comparison as
    // strict: a peak exactly at the floor still counts as silence.
    const Row rows[] = {
        { 0.0f, 1.0f },
        { referenceFloorGain, 1.0f },
        { std::nextafter (referenceFloorGain, 1.0f), 0.5f },
        { 0.5f, 0.5f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.referencePeak);
        ProbePair probes (48000.0, 1);

        auto in = blockWithPeak (row.referencePeak);
        auto out = blockWithPeak (0.5f * row.referencePeak);
        probes.push (in, out);

        EXPECT_FLOAT_EQ (probes.reduction.channels[0]->takePeak(), row.expectedRatio);
    }
}

TEST (MeterProbe, DifferencePeakKeepsTheRatioFarthestFromNoChange)
{
    struct Row
    {
        float storedRatio;
        float newRatio;
        float expected;
    };
    // Distance is measured from a ratio of 1. In the first row 0.5 and 1.5 are both 0.5 away; 0.4
    // is 0.6 away and replaces 0.5, while 0.8 is only 0.2 away and does not. In the last row 2.0
    // wins with 1.0 against 0.2, so boosts count as well as cuts.
    const Row rows[] = {
        { 0.5f, 1.5f, 0.5f }, // a tie keeps the stored value
        { 0.5f, 0.4f, 0.4f },
        { 0.5f, 0.8f, 0.5f },
        { 1.2f, 2.0f, 2.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.storedRatio << " then " << row.newRatio);
        ProbePair probes (48000.0, 1);

        auto in = blockWithPeak (1.0f);
        // Nothing is taken between the two pushes, so the second ratio has to compete with the
        // stored first one. The reference peak of 1 makes the output peak equal to the ratio.
        for (auto ratio : { row.storedRatio, row.newRatio })
        {
            auto out = blockWithPeak (ratio);
            probes.push (in, out);
        }

        EXPECT_FLOAT_EQ (probes.reduction.channels[0]->takePeak(), row.expected);
    }
}

TEST (MeterProbe, TakesReturnTheReadingAndResetIt)
{
    ProbePair probes (48000.0);
    auto in = Signal::steady (2, 512, 0.8f);
    auto out = Signal::steady (2, 512, 0.4f);
    probes.push (in, out);

    auto& plain = *probes.input.channels[0];
    auto& difference = *probes.reduction.channels[0];

    EXPECT_FLOAT_EQ (plain.takePeak(), 0.8f);
    // Only 512 of the 14400 window samples are filled, so this RMS is about 0.15 and not 0.8. The
    // ratio below is still 0.5, because the silent part is equally long in both windows.
    EXPECT_GT (plain.takeRms(), 0.0f);
    EXPECT_FLOAT_EQ (difference.takePeak(), 0.5f);
    EXPECT_FLOAT_EQ (difference.takeRms(), 0.5f);

    // A second take with no push in between must find the reset value and not the old reading.
    EXPECT_EQ (plain.takePeak(), 0.0f);
    EXPECT_EQ (plain.takeRms(), 0.0f);
    EXPECT_EQ (difference.takePeak(), 1.0f);
    EXPECT_EQ (difference.takeRms(), 1.0f);
}

TEST (MeterProbe, ResetAllClearsTheWindowAndReadings)
{
    ProbePair probes (48000.0);
    auto in = Signal::steady (2, 512, 0.8f);
    auto out = Signal::steady (2, 512, 0.4f);
    probes.push (in, out);

    probes.input.resetAll();
    probes.reduction.resetAll();
    EXPECT_EQ (probes.input.channels[0]->takePeak(), 0.0f);
    EXPECT_EQ (probes.reduction.channels[0]->takeRms(), 1.0f);

    // The window starts silent again: one quiet block alone makes the RMS.
    auto quiet = Signal::steady (2, 144, 1.0f);
    // 144 ones among 14400 samples give sqrt (0.01) = 0.1. Had the 512 samples at 0.8 stayed in
    // the window, the result would be about 0.18.
    probes.input.push (quiet.block());
    EXPECT_NEAR (probes.input.channels[0]->takeRms(), std::sqrt (144.0f / 14400.0f), 1e-6f);
}

TEST (MeterProbe, BlockLongerThanTheWindowKeepsOnlyItsLastWindow)
{
    // 10 ms at 1 kHz: a 10-sample window.
    MeterProbe probe (30.0f, 0.01f, 0.0f, 1);
    probe.prepare (specFor (1000.0, 1));
    probe.disabled = false;

    Signal longBlock (1, 25);
    // Samples 15 to 24, the last ten, are 0.5 and fill the window alone. The peak covers the whole
    // block, so it still sees the 1.0 that came before them.
    longBlock.fill (0, [] (int i) { return i < 15 ? 1.0f : 0.5f; });
    probe.push (longBlock.block());
    EXPECT_FLOAT_EQ (probe.channels[0]->takeRms(), 0.5f);
    EXPECT_FLOAT_EQ (probe.channels[0]->takePeak(), 1.0f);

    // The ring now continues mid-way: three silent samples replace the oldest three.
    Signal silence (1, 3);
    probe.push (silence.block());
    // Seven samples of 0.5 remain, each with a square of 0.25, and the sum is divided by the full
    // ten: sqrt (0.175), about 0.418.
    EXPECT_FLOAT_EQ (probe.channels[0]->takeRms(), std::sqrt (7.0f * 0.25f / 10.0f));
}

TEST (MeterProbe, RmsRecoversFromNaNAndInfinity)
{
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        MeterProbe probe (30.0f, 0.01f, 0.0f, 1); // 10-sample window at 1 kHz
        probe.prepare (specFor (1000.0, 1));
        probe.disabled = false;

        // The 26 clean samples are more than two windows, so the bad one is gone well before the
        // reading. A running sum that merely subtracted the leaving sample would stay NaN, since
        // infinity minus infinity is NaN too.
        Signal glitch (1, 4), clean (1, 26);
        glitch.constant (0, 0.5f).buffer.setSample (0, 2, bad);
        clean.constant (0, 0.5f);
        probe.push (glitch.block());
        probe.push (clean.block());

        EXPECT_FLOAT_EQ (probe.channels[0]->takeRms(), 0.5f);
    }
}

TEST (MeterProbe, MonoBlockUpdatesOnlyTheFirstChannel)
{
    MeterProbe probe (30.0f, 0.3f, 0.0f, 2);
    probe.prepare (specFor (48000.0));
    probe.disabled = false;

    Signal stereo (2, 512);
    stereo.constant (0, 0.2f).constant (1, 0.8f);
    probe.push (stereo.block());
    // Resets the second channel's RMS but leaves its peak, so the checks below can tell an
    // untouched channel from one that was fed silence or stale data.
    probe.channels[1]->takeRms();

    Signal mono (1, 512);
    mono.constant (0, 0.5f);
    probe.push (mono.block());

    EXPECT_FLOAT_EQ (probe.channels[0]->takePeak(), 0.5f);
    EXPECT_FLOAT_EQ (probe.channels[1]->takePeak(), 0.8f);
    EXPECT_EQ (probe.channels[1]->takeRms(), 0.0f); // not updated by the mono block
}

TEST (MeterProbe, DifferenceProbeHasAtMostTwoChannels)
{
    const std::pair<int, int> rows[] = { { 4, 2 }, { 2, 2 }, { 1, 1 }, { 0, 0 } };
    for (const auto& [referenceChannels, expected] : rows)
    {
        SCOPED_TRACE (referenceChannels);
        MeterProbe reference (30.0f, 0.3f, 0.0f, referenceChannels);
        DifferenceMeterProbe difference (reference, 30.0f, 0.3f, 0.0f);
        EXPECT_EQ (difference.channels.size(), expected);
    }
}

TEST (MeterProbe, UnpreparedDifferenceChannelReadsNoChange)
{
    // A mono processor prepares one channel; the second one still reads 0 dB.
    MeterProbe input (30.0f, 0.3f, 0.0f, 2);
    // The second channel exists because input was constructed with two; preparing only one does
    // not remove it.
    DifferenceMeterProbe reduction (input, 30.0f, 0.3f, 0.0f);
    input.prepare (specFor (48000.0, 1));
    reduction.prepare (specFor (48000.0, 1));

    EXPECT_EQ (reduction.channels[1]->takePeak(), 1.0f);
    EXPECT_EQ (reduction.channels[1]->takeRms(), 1.0f);
}

TEST (MeterProbe, WindowIsThreeTenthsOfASecond)
{
    const std::pair<double, int> rows[] = {
        { 22050.0, 6615 }, { 44100.0, 13230 }, { 48000.0, 14400 }, { 96000.0, 28800 }, { 192000.0, 57600 },
    };

    MeterProbe probe (30.0f, 0.3f, 0.0f, 1);
    // Set once before the first prepare, so the readings below also depend on prepare leaving this
    // flag alone.
    probe.disabled = false;

    // Preparing the same probe again for each rate also proves that it resizes.
    for (const auto& [sampleRate, window] : rows)
    {
        SCOPED_TRACE (sampleRate);
        probe.prepare (specFor (sampleRate, 1));

        // An impulse stays in the window for exactly `window` samples.
        Signal impulse (1, 1), silence (1, window - 1), oneMore (1, 1);
        impulse.constant (0, 1.0f);
        probe.push (impulse.block());
        probe.push (silence.block());
        const auto rms = probe.channels[0]->takeRms();
        // One sample of 1 makes the mean square 1 / window, so the inverse of the squared RMS is
        // the window length, for example 6615 at 22050 Hz.
        EXPECT_EQ (juce::roundToInt (1.0 / ((double) rms * rms)), window);

        // One more sample pushes the impulse out. The expected value is exactly zero, so no
        // rounding may remain in the sum.
        probe.push (oneMore.block());
        EXPECT_EQ (probe.channels[0]->takeRms(), 0.0f);
    }
}

//==============================================================================
// The window's sum is kept incrementally; its readings must match summing the
// whole window after every block, over a long run of blocks of mixed sizes
// (some longer than the window) and levels 110 dB apart, so that loud blocks
// leaving the window expose any rounding left in the running sum. 44.1 kHz
// leaves a short last chunk in the ring, 192 kHz many groups.
TEST (MeterProbe, RmsMatchesAFullRecountOfTheWindow)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz");
        // 0.3f lies slightly above 0.3, so the product is not whole: about 13230.0005 at 44.1 kHz,
        // rounded to 13230.
        const auto window = juce::roundToInt ((double) 0.3f * sampleRate);
        // The block of 20000 is longer than the windows of 13230 and 14400 samples, but not than
        // the 57600 at 192 kHz.
        const int blockSizes[] = { 1, 7, 32, 64, 480, 512, 1023, 4096, 20000, 31 };

        ProbePair probes (sampleRate, 1);

        // The fixed seed, set anew for each rate, makes a failing block repeatable with the same
        // standard library.
        std::mt19937 random (20261221);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        std::uniform_real_distribution<float> levelDb (-90.0f, 20.0f);

        std::vector<float> inHistory ((size_t) window, 0.0f), outHistory ((size_t) window, 0.0f); // starts with a silent window
        // The zeros at the front keep each history at least one window long. With fewer samples
        // the unsigned start index here would wrap round.
        const auto recount = [window] (const std::vector<float>& history) {
            double sum = 0.0;
            for (auto i = history.size() - (size_t) window; i < history.size(); ++i)
                sum += (double) (history[i] * history[i]);
            return (float) std::sqrt (sum / window);
        };

        for (int blockIndex = 0; blockIndex < 600; ++blockIndex)
        {
            const auto n = blockSizes[(size_t) blockIndex % std::size (blockSizes)];
            // decibelsToGain by default turns -100 dB and below into zero, so a lower limit of -90
            // dB keeps even the quietest blocks from being plain silence.
            const auto inLevel = juce::Decibels::decibelsToGain (levelDb (random));
            const auto outLevel = juce::Decibels::decibelsToGain (levelDb (random));

            Signal in (1, n), out (1, n);
            in.fill (0, [&] (int) { return inLevel * sample (random); });
            out.fill (0, [&] (int) { return outLevel * sample (random); });
            inHistory.insert (inHistory.end(), in.buffer.getReadPointer (0), in.buffer.getReadPointer (0) + n);
            outHistory.insert (outHistory.end(), out.buffer.getReadPointer (0), out.buffer.getReadPointer (0) + n);

            probes.push (in, out);

            const auto expectedIn = recount (inHistory);
            // Follows the floor rule for the RMS as well: with the reference at or below the
            // floor, a ratio of 1 is expected in place of the quotient.
            const auto expectedRatio = expectedIn > referenceFloorGain ? recount (outHistory) / expectedIn : 1.0f;
            const auto actualIn = probes.input.channels[0]->takeRms();
            const auto actualRatio = probes.reduction.channels[0]->takeRms();

            SCOPED_TRACE (testing::Message() << "block " << blockIndex << " of " << n << " samples");
            // The tolerance scales with the expected value, so quiet windows are checked as
            // strictly as loud ones. ASSERT stops at the first bad block, since an error in a
            // running sum would carry on into the next ones.
            ASSERT_NEAR (actualIn, expectedIn, 1e-6 * expectedIn);
            ASSERT_NEAR (actualRatio, expectedRatio, 1e-6 * expectedRatio);
        }
    }
}

TEST (MeterProbe, PushAllocatesNothing)
{
    ProbePair probes (192000.0);
    auto in = Signal::steady (2, 4096, 0.5f);
    auto out = Signal::steady (2, 4096, 0.25f);

    std::int64_t allocations = 0, deallocations = 0;
    {
        ScopedAllocationCheck check;
        // 20 blocks of 4096 are 81920 samples, more than the window of 57600, so old samples
        // leaving the window are covered too.
        for (int i = 0; i < 20; ++i)
            probes.push (in, out);
        // The counts are copied out so that the expectations run after the check has ended.
        allocations = check.getNumAllocations();
        deallocations = check.getNumDeallocations();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (deallocations, 0);
}
