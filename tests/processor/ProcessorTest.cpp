/*
 * Drives the whole processor as a host would and checks what comes out: latency, output modes,
 * meters, both bypasses, transport starts, saved state, block sizes, allocations and envelope
 * times. Inputs are built so that the expected output is known by arithmetic, mostly as the input
 * 70 samples late, or so that two renders can be compared sample by sample. The fixture gives each
 * test a new processor; where a test needs several independent histories it makes its own
 * instances and feeds them through the block helpers below. The usual order is to set parameters,
 * prepare, settle the 50 ms ramps with silence, then render and measure. Comparisons are exact
 * where the path does no arithmetic that could round differently, and otherwise carry a small
 * tolerance.
 */
#include "core/DetectorBandStage.h"
#include "processor/ProcessorFixture.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <cstring>
#include <random>

namespace
{
// The generator is seeded anew on each call, so equal arguments give equal signals, which lets two
// instances be fed the same noise. One channel is filled completely before the next, so the
// channels differ from each other, and a different length changes what the second channel holds.
juce::AudioBuffer<float> noise (int channels, int length, float amplitude, unsigned seed = 3)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, distribution (generator));
    return buffer;
}

using Settings = std::vector<std::pair<const char*, float>>;

// Values are given in each parameter's own units and normalised here, because the host-facing
// setter takes 0 to 1. The pairs are applied in order, so a later pair with the same id wins. Each
// id must exist, as the looked-up pointer is used directly.
void setParameters (Pellomir2AudioProcessor& target, const Settings& settings)
{
    for (const auto& [id, value] : settings)
    {
        auto* parameter = target.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

/** Runs the buffer through the processor in place, in consecutive blocks of the given sizes. */
void processInBlocks (Pellomir2AudioProcessor& target, juce::AudioBuffer<float>& buffer, const std::vector<int>& sizes,
                      bool hostBypass = false)
{
    juce::MidiBuffer midi;
    auto start = 0;
    for (const auto size : sizes)
    {
        // This block is a view onto the buffer's own memory, so processing it changes the buffer
        // in place. The sizes must not add up to more than the buffer's length; if they add up to
        // less, the tail stays as it was. A size of 0 makes an empty call and leaves the start
        // where it is.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, size);
        if (hostBypass)
            target.processBlockBypassed (block, midi);
        else
            target.processBlock (block, midi);
        start += size;
    }
}

// Works on a copy, so one input can feed several renders and still serve as the reference
// afterwards.
juce::AudioBuffer<float> renderInBlocks (Pellomir2AudioProcessor& target, const juce::AudioBuffer<float>& input,
                                         const std::vector<int>& sizes, bool hostBypass = false)
{
    juce::AudioBuffer<float> output (input);
    processInBlocks (target, output, sizes, hostBypass);
    return output;
}

// The division drops a remainder: a length of 1000 in blocks of 512 would give one block and leave
// 488 samples unprocessed, so the length must be a multiple of the block size, as in 4096 / 64 =
// 64 blocks. The round brackets select the constructor taking a count and a value; braces would
// ask for a list of two sizes.
std::vector<int> evenBlocks (int length, int blockSize) { return std::vector<int> ((size_t) (length / blockSize), blockSize); }

// A transport under the test's control. It reports whether it is playing and leaves the other
// position fields at their defaults.
class PlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        ++reads;
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

    bool playing = false;
    // Counts the position queries, so a test can prove that none happened during a prepare. It is
    // mutable because the overridden method is const.
    mutable int reads = 0;
};
} // namespace

// These are asked before any prepare, as a host may do while scanning, so the answers have to hold
// from construction on.
TEST_F (ProcessorFixture, HostFacingAnswers)
{
    EXPECT_EQ (processor.getName(), "Pellomir 2");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi() || processor.producesMidi() || processor.isMidiEffect());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 70) << "latency before the first prepare";
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

// A layout is accepted when input and output are the same set and that set is mono or stereo. The
// rows try both accepted pairs, both mixed pairs, a matching pair with too many channels, and a
// disabled input.
TEST_F (ProcessorFixture, BusRuleAcceptsMonoAndStereoOnly)
{
    using Set = juce::AudioChannelSet;
    struct Row { Set in, out; bool accepted; };
    const Row rows[] = {
        { Set::mono(), Set::mono(), true },       { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },    { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::disabled(), Set::stereo(), false },
    };
    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.accepted)
            << row.in.getDescription() << " -> " << row.out.getDescription();
    }
}

// The processor is prepared once, so each change of "Quality" below is a live switch. With the
// threshold at 0 dB an impulse of 0.1 (-20 dB) is not reduced, and its position shows the true
// delay rather than just the reported one.
TEST_F (ProcessorFixture, LatencyIsSeventyAtEveryQualityAndAcrossLiveSwitches)
{
    set ("Processing", 0.0f);
    prepare();
    // Ties the reported latency to the constant, while the literal 70 further down pins the
    // constant's value.
    EXPECT_EQ (processor.getLatencySamples(), totalLatencySamples);

    // The order jumps both up and down, by one step and by several, and returns to two of the
    // qualities from a different neighbour.
    for (const auto quality : { 0, 3, 1, 2, 0, 2 })
    {
        set ("Quality", (float) quality);
        settle();
        const auto out = render (impulse (2, 512, 10, 0.1f));
        EXPECT_EQ (processor.getLatencySamples(), 70) << "quality " << quality;
        EXPECT_EQ (loudestSample (out, 0), 10 + 70) << "quality " << quality;
        // The oversampling filters spread an impulse over neighbouring samples, so the peak may
        // fall below 0.1, but at least 70 % of it has to stay at sample 10 + 70 = 80. Checking the
        // second channel here and the first above covers both.
        EXPECT_GT (out.getSample (1, 80), 0.07f) << "quality " << quality;
    }
}

// At standard quality nothing spreads the impulse, so the three ways through the processor can be
// compared exactly with a pure delay. Any difference in latency between them would be heard as a
// jump when the bypass is switched.
TEST_F (ProcessorFixture, ImpulseComesOutExactlyAtSeventy)
{
    set ("Quality", 0.0f);
    set ("Processing", 0.0f);

    struct Row { const char* name; bool on; bool hostBypass; };
    const Row rows[] = { { "normal", true, false }, { "On off", false, false }, { "host bypass", true, true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        set ("On", row.on ? 1.0f : 0.0f);
        prepare();
        settle();
        // With blocks of 64, an impulse at sample 5 leaves at 75, which is index 11 of the second
        // block. The delay must therefore carry its contents over a block boundary.
        const auto out = render (impulse (2, 256, 5, 0.25f), 64, row.hostBypass);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (c, i), i == 75 ? 0.25f : 0.0f) << "channel " << c << " sample " << i;
    }
}

// Difference mode plays what was taken away, so it has to be exactly zero when the mix equals the
// delayed input. The full-mix row is tried at quality 0 alone, because the oversampling filters at
// the others alter the signal slightly even without reduction. At Mix 0 the processed signal has
// no share, so all four qualities must cancel.
TEST_F (ProcessorFixture, DifferenceIsSilentWhenNothingIsRemoved)
{
    set ("OutputMode", 1.0f);
    const auto input = noise (2, 9600, 0.9f);

    struct Row { int quality; float mix; };
    const Row rows[] = { { 0, 100.0f }, { 0, 0.0f }, { 1, 0.0f }, { 2, 0.0f }, { 3, 0.0f } };
    for (const auto& row : rows)
    {
        set ("Quality", (float) row.quality);
        set ("Mix", row.mix);
        // Above every level at standard; at Mix 0 the gain computer works but is not heard.
        set ("Processing", row.mix > 0.0f ? 0.0f : -60.0f);
        // Without a knee, reduction starts at the threshold itself. A wide knee would begin below
        // it and could already reduce noise that peaks at 0.9, about -0.9 dB.
        set ("Sharpness", 0.0f);
        prepare();
        settle();
        const auto out = render (input, 480);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (c, i), 0.0f) << "quality " << row.quality << " mix " << row.mix << " at " << i;
    }
}

TEST_F (ProcessorFixture, DifferenceIgnoresMakeUpGainAndNormalAppliesIt)
{
    juce::AudioBuffer<float> input (2, 9600);
    signals::fillSine (input, 6000.0, rate, 0.5f);

    const auto renderWith = [&] (float mode, float makeup)
    {
        set ("OutputMode", mode);
        set ("MakeupGain", makeup);
        // The four renders share one processor. Preparing, releasing and preparing again starts
        // each from cleared histories with the new settings, which the exact comparison of the two
        // difference renders relies on.
        prepare();
        processor.releaseResources();
        prepare();
        return render (input);
    };

    const auto diffFlat = renderWith (1.0f, 0.0f);
    const auto diffLoud = renderWith (1.0f, 10.0f);
    const auto normalFlat = renderWith (0.0f, 0.0f);
    const auto normalLoud = renderWith (0.0f, 10.0f);

    // Two silent renders would also be equal, so this first makes sure that the difference signal
    // carries something to compare.
    EXPECT_GT (signals::rmsDb (diffFlat, 0, 4800, 9600), -20.0f) << "something is removed";
    // The first 4800 samples are 100 ms, twice the length of the 50 ms ramps, and are skipped. The
    // factor for 10 dB of make-up is 10 to the power 10 / 20, about 3.162.
    for (int i = 4800; i < 9600; ++i)
    {
        ASSERT_EQ (diffLoud.getSample (0, i), diffFlat.getSample (0, i)) << i;
        ASSERT_NEAR (normalLoud.getSample (0, i), normalFlat.getSample (0, i) * std::pow (10.0f, 0.5f), 1e-5f) << i;
    }
}

// Rebuilds the detector band from three stages in series and compares it with what the processor
// plays in this mode. It pins the corner frequencies of each range and shows that mix and make-up
// gain have no part in the result.
TEST_F (ProcessorFixture, FilterModePlaysTheDetectorBandDelayed)
{
    // Low and high corner in hertz, indexed by the value of "FrequencyRange", so the order must
    // match that of the parameter's choices.
    const std::pair<float, float> corners[] = { { 700.0f, 6400.0f }, { 1200.0f, 6400.0f },
                                                { 3000.0f, 13500.0f }, { 3000.0f, 20000.0f } };
    const auto input = noise (2, 19200, 0.5f);

    for (int range = 0; range < 4; ++range)
    {
        SCOPED_TRACE (frequencyRangeChoices[range]);
        // A new instance for each range starts with empty filters, just as the cascade below does.
        // A reused one would bring along the previous range's history and a glide from its
        // settings.
        Pellomir2AudioProcessor fresh;
        const auto setOn = [&] (const char* id, float value)
        {
            auto* parameter = fresh.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        };
        setOn ("OutputMode", 2.0f);
        setOn ("Mix", 30.0f);
        setOn ("MakeupGain", 12.0f);
        setOn ("FrequencyRange", (float) range);
        fresh.setRateAndBufferSizeDetails (rate, maxBlock);
        fresh.prepareToPlay (rate, maxBlock);

        const juce::dsp::ProcessSpec processSpec { rate, (juce::uint32) maxBlock, 2 };
        std::array<DetectorBandStage, 3> cascade;
        for (auto& stage : cascade)
        {
            stage.prepareStage (processSpec);
            stage.setCorners (corners[range].first, corners[range].second);
        }

        juce::AudioBuffer<float> out (input), band (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < out.getNumSamples(); start += maxBlock)
        {
            const auto length = juce::jmin (maxBlock, out.getNumSamples() - start);
            juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, start, length);
            fresh.processBlock (part, midi);
            // Refers to the same stretch of samples in the reference buffer, so the three stages
            // run over it in place, one after the other. The reference is not delayed, which is
            // why the comparison looks 70 samples back.
            auto bandPart = juce::dsp::AudioBlock<float> (band).getSubBlock ((size_t) start, (size_t) length);
            for (auto& stage : cascade)
                stage.process (juce::dsp::ProcessContextReplacing<float> (bandPart));
        }

        // After the mode's own 50 ms crossfade the output is the band, 70 samples late.
        for (int c = 0; c < 2; ++c)
            for (int i = 4800; i < out.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (c, i), band.getSample (c, i - 70), 1e-6f) << i;
    }

    // "On" off still plays the plain input.
    set ("OutputMode", 2.0f);
    set ("On", 0.0f);
    prepare();
    // The fixture's own processor has rendered nothing so far in this test. Exact equality with
    // the delayed input shows that the soft bypass outranks the output mode.
    const auto more = noise (2, 9600, 0.5f, 9);
    const auto bypassed = render (more);
    for (int i = 4800; i < 9600; ++i)
        ASSERT_EQ (bypassed.getSample (0, i), more.getSample (0, i - 70)) << i;
}

TEST_F (ProcessorFixture, KneeIsTheMagnitudeOfSharpness)
{
    // A 6 kHz tone a little under the threshold: inside a 10 dB knee it is
    // reduced a little; with no knee it passes untouched.
    set ("Quality", 0.0f);
    juce::AudioBuffer<float> input (2, 24000);
    signals::fillSine (input, 6000.0, rate, juce::Decibels::decibelsToGain (-25.0f));

    const std::pair<float, bool> rows[] = { { -10.0f, true }, { 0.0f, false } };
    for (const auto& [sharpness, reduced] : rows)
    {
        set ("Sharpness", sharpness);
        prepare();
        settle();
        const auto out = render (input);
        // The output window starts 70 samples after the input window, so both cover the same 11000
        // samples of the tone. This is what allows a reduction of exactly 0 dB to be expected when
        // there is no knee.
        const auto reductionDb = signals::rmsDb (input, 0, 12000, 23000) - signals::rmsDb (out, 0, 12070, 23070);
        if (reduced)
            EXPECT_GT (reductionDb, 0.05f) << "sharpness " << sharpness;
        else
            EXPECT_EQ (reductionDb, 0.0f) << "sharpness " << sharpness;
    }
}

// Each meter taps the signal at a different point. With "On" off the audible output is the plain
// input, so a meter placed after the bypass would read differently from one placed before it.
TEST_F (ProcessorFixture, MetersAreFedWhereTheyShouldBe)
{
    set ("Quality", 0.0f);
    set ("Processing", -60.0f);
    set ("MakeupGain", 20.0f);
    set ("On", 0.0f);
    prepare();
    // The cast gives the list a single element type: the reduction probe is of another type than
    // the rest, and a braced list in a range-for cannot deduce a common base by itself.
    for (auto* probe : { &processor.inputProbe, static_cast<MeterProbe*> (&processor.reductionProbe),
                         &processor.outputProbe, &processor.filterProbe })
        probe->disabled = false;

    // The input meter hears the input 70 samples late; the detector meter at once.
    settle();
    // Empties the peaks left from settling, so that the readings below belong to the impulse.
    for (auto* probe : { &processor.inputProbe, &processor.filterProbe })
        probe->channels[0]->takePeak();
    // The impulse at sample 10 is due at 80, beyond this block of 64 samples, so the delayed input
    // meter must still read 0. The next block covers 64 to 127 and contains it at index 16.
    render (impulse (2, 64, 10, 0.5f), 64);
    EXPECT_EQ (processor.inputProbe.channels[0]->takePeak(), 0.0f);
    EXPECT_GT (processor.filterProbe.channels[0]->takePeak(), 0.0f);
    render (silence (2, 64), 64);
    EXPECT_EQ (processor.inputProbe.channels[0]->takePeak(), 0.5f);

    // The detector meter hears the detector band only: a tone far below it barely registers.
    juce::AudioBuffer<float> low (2, 4800);
    signals::fillSine (low, 200.0, rate, 0.5f);
    render (low);
    // The first pass holds the onset of the tone, which the band filters answer with a transient.
    // Its peak is discarded, and the second pass measures the steady tone. At 200 Hz the 4800
    // samples are 20 whole periods, so the repeat joins without a step.
    processor.filterProbe.channels[0]->takePeak();
    render (low);
    EXPECT_LT (processor.filterProbe.channels[0]->takePeak(), 0.01f);

    // The output meter is before the soft bypass, and the reduction meter
    // compares the mix with the input, before make-up gain, in every mode.
    juce::AudioBuffer<float> input (2, 9600);
    signals::fillSine (input, 6000.0, rate, 0.5f);
    for (const auto mode : { 0.0f, 1.0f })
    {
        set ("OutputMode", mode);
        render (input);
        // The first render absorbs the change of mode and the onset of the reduction. The
        // measurement then takes the second half of this one; getRMSLevel wants a start and a
        // count, so 4800, 4800 ends at 9600.
        const auto out = render (input);
        EXPECT_NEAR (out.getRMSLevel (0, 4800, 4800), input.getRMSLevel (0, 4800, 4800), 1e-5f) << "On off plays the input";
        // About 40 dB of reduction; counting the 20 dB of make-up it would read 0.1.
        EXPECT_LT (processor.reductionProbe.channels[0]->takeRms(), 0.05f) << "mode " << mode;
        // In difference mode the output meter would show the removed part, which at 40 dB of
        // reduction is nearly the whole input, so the limit of half the input level applies to
        // normal mode alone.
        if (mode == 0.0f)
        {
            EXPECT_LT (processor.outputProbe.channels[0]->takeRms(), 0.5f * input.getRMSLevel (0, 0, 9600))
                << "the output meter shows the processed signal, not the bypassed one";
        }
    }
}

TEST_F (ProcessorFixture, TransportStartSettlesTheGainComputerAtOnce)
{
    juce::AudioBuffer<float> tone (2, 9600);
    signals::fillSine (tone, 6000.0, rate, 0.5f);
    // A fresh instance with the settings, fed the tone in blocks; the change is
    // made before the last block, in which the transport starts or not.
    // Returns that block.
    const auto lastBlock = [&] (const Settings& settings, const Settings& change, bool startTransport)
    {
        Pellomir2AudioProcessor fresh;
        setParameters (fresh, settings);
        PlayHead head;
        fresh.setPlayHead (&head);
        fresh.setRateAndBufferSizeDetails (rate, maxBlock);
        fresh.prepareToPlay (rate, maxBlock);

        // Sixteen blocks of 512 are 8192 samples or about 171 ms, enough for the ramps of the
        // first settings to end. With the final block 8704 samples are used, which fits into the
        // 9600 of the tone.
        constexpr int blocksBefore = 16;
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (2, maxBlock);
        for (int i = 0; i <= blocksBefore; ++i)
        {
            if (i == blocksBefore)
            {
                setParameters (fresh, change);
                head.playing = startTransport;
            }
            // Processing overwrote the block, so it is filled afresh with the next stretch of the
            // tone each time.
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, tone, c, i * maxBlock, maxBlock);
            fresh.processBlock (block, midi);
        }
        return block;
    };
    const auto levelDb = [] (const juce::AudioBuffer<float>& block)
    {
        // Measures samples 300 to 511. By then the 70 samples of latency are over and the envelope
        // has had time to follow a setting that was snapped, whereas a 2400-sample ramp has
        // covered at most 512 / 2400, about 21 %, of its way.
        return juce::Decibels::gainToDecibels (block.getRMSLevel (0, 300, maxBlock - 300));
    };

    // Each smoothed setting, changed just before the start: snapped, it holds
    // from the first sample; gliding, it has moved a fifth of the way.
    struct Row { const char* what; Settings settings; Settings change; };
    // Each row starts from settings under which its one changed value makes a clear difference to
    // the level of this tone, and leaves the other two alone.
    const Row rows[] = {
        { "threshold", {}, { { "Processing", -60.0f } } },
        { "ratio", { { "Processing", -40.0f }, { "Intensity", 1.0f } }, { { "Intensity", 10.0f } } },
        { "knee", { { "Processing", -8.0f }, { "Intensity", 10.0f }, { "Sharpness", 0.0f } }, { { "Sharpness", -20.0f } } },
    };
    for (const auto& row : rows)
    {
        const auto snapped = levelDb (lastBlock (row.settings, row.change, true));
        const auto gliding = levelDb (lastBlock (row.settings, row.change, false));
        EXPECT_GT (std::abs (snapped - gliding), 1.0f) << row.what << ": " << snapped << " dB against " << gliding;
    }
}

// Writing to the raw value skips the parameter's notification, so the audio thread sees a
// "Quality" for which no switch was requested. The output must then be the exact impulse of
// standard quality; a switched oversampler would have spread it.
TEST_F (ProcessorFixture, RealtimeAudioThreadNeverSwitchesOversamplingItself)
{
    set ("Quality", 0.0f);
    set ("Processing", 0.0f);
    prepare();
    settle();

    // A value that reaches the raw store without notifying the oversampler.
    processor.apvts.getRawParameterValue ("Quality")->store (3.0f);
    const auto out = render (impulse (2, 256, 10, 0.1f));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (out.getSample (0, i), i == 80 ? 0.1f : 0.0f) << i;
}

// With the threshold at 0 dB the quiet noise passes unchanged, so the processed path is a plain
// delay whose contents can be read off afterwards.
TEST_F (ProcessorFixture, HostBypassAdvancesOnlyItsOwnDelay)
{
    set ("Quality", 0.0f);
    set ("Processing", 0.0f);
    prepare();
    settle();

    const auto before = noise (2, 512, 0.05f, 21);
    render (before);
    // Another seed makes this noise distinct from the first, so bypassed samples that entered the
    // processed path's delay would show up below.
    render (noise (2, 1024, 0.05f, 22), maxBlock, true);

    // Leaving bypass, the processed path resumes with what it held before.
    const auto after = render (silence (2, 128));
    // The delay still holds the last 70 of the 512 samples, numbers 442 to 511, and plays them
    // first, although 1024 bypassed samples went by in between.
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ (after.getSample (0, i), before.getSample (0, 512 - 70 + i)) << i;
}

// The low threshold keeps the gain computer busy, so any share of the processed signal left at Mix
// 0 would be visible. The first 100 ms are skipped for the ramps; 6 dB is a factor of about 1.995.
TEST_F (ProcessorFixture, MixZeroPlaysTheDelayedInputTimesMakeUp)
{
    set ("Mix", 0.0f);
    set ("MakeupGain", 6.0f);
    set ("Processing", -60.0f);
    prepare();
    const auto input = noise (2, 9600, 0.5f);
    const auto out = render (input);
    const auto gain = juce::Decibels::decibelsToGain (6.0f);
    for (int i = 4800; i < 9600; ++i)
        ASSERT_NEAR (out.getSample (1, i), input.getSample (1, i - 70) * gain, 1e-6f) << i;
}

TEST_F (ProcessorFixture, MonoLayout)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout has to change before the prepare, and settling then follows it, since the fixture
    // asks the processor for its channel count.
    ASSERT_TRUE (processor.setBusesLayout (mono));

    set ("Processing", 0.0f);
    set ("Quality", 0.0f);
    prepare();
    settle();
    const auto out = render (impulse (1, 256, 3, 0.5f));
    EXPECT_EQ (out.getSample (0, 73), 0.5f);
    EXPECT_EQ (loudestSample (out, 0), 73);

    // The de-esser still works in mono.
    set ("Processing", -20.0f);
    settle();
    juce::AudioBuffer<float> sibilance (1, 9600);
    signals::fillSine (sibilance, 6000.0, rate, 0.5f);
    const auto reduced = render (sibilance);
    // The windows need no shift by the latency here, because a steady tone has the same level 70
    // samples later.
    EXPECT_LT (signals::rmsDb (reduced, 0, 4800, 9600), signals::rmsDb (sibilance, 0, 4800, 9600) - 6.0f);
}

TEST_F (ProcessorFixture, TransportStartIsRaisedOncePerStart)
{
    PlayHead head;
    processor.setPlayHead (&head);
    prepare();

    const auto block = [&] { render (silence (2, 64)); };
    // Reads and clears the flag in one step, as a consumer of it would, so each check sees just
    // the starts since the previous one.
    const auto taken = [&] { return processor.transportStarted.exchange (false); };

    block();
    EXPECT_FALSE (taken());
    head.playing = true;
    block();
    EXPECT_TRUE (taken());
    block();
    EXPECT_FALSE (taken()) << "still playing";

    // A block without a play head leaves the transport state alone.
    processor.setPlayHead (nullptr);
    block();
    processor.setPlayHead (&head);
    block();
    EXPECT_FALSE (taken());

    head.playing = false;
    block();
    head.playing = true;
    block();
    EXPECT_TRUE (taken()) << "second start";

    // A new prepare forgets that the host was playing; the play head may be
    // read only while a block is processed.
    head.reads = 0;
    // The play head still says playing here. As the prepare drops the remembered state, the next
    // block sees a change from stopped to playing and raises the flag again.
    prepare();
    EXPECT_EQ (head.reads, 0);
    EXPECT_FALSE (taken());
    block();
    EXPECT_TRUE (taken());
}

// Sample 81 lies right behind the peak at 10 + 70 = 80, so it tells the two qualities apart: 0 at
// standard, something else once filters spread the impulse. Nothing is rendered between the change
// and the second impulse, so the switch has to be complete in that very block.
TEST_F (ProcessorFixture, OfflineQualityChangeTakesEffectAtTheNextBlock)
{
    processor.setNonRealtime (true);
    set ("Quality", 0.0f);
    set ("Processing", 0.0f);
    prepare();
    settle();

    // At standard the impulse passes exactly; at ultra the oversampling filters spread it.
    auto out = render (impulse (2, 256, 10, 0.1f));
    EXPECT_EQ (out.getSample (0, 81), 0.0f);

    set ("Quality", 3.0f);
    out = render (impulse (2, 256, 10, 0.1f));
    EXPECT_NE (out.getSample (0, 81), 0.0f);
    EXPECT_EQ (loudestSample (out, 0), 80);
    EXPECT_EQ (processor.getLatencySamples(), 70);
}

// Hosts may prepare while still rendering offline and then play in real time
// without preparing again (the DAW of the host tests does so after every
// export): "Quality" must still be followed.
TEST_F (ProcessorFixture, RealtimePlayAfterAnOfflinePrepareFollowsQuality)
{
    processor.setNonRealtime (true);
    set ("Quality", 0.0f);
    set ("Processing", 0.0f);
    prepare();
    // The mode changes without another prepare, so whatever the prepare set up while offline must
    // also serve playback in real time.
    processor.setNonRealtime (false);
    settle();

    set ("Quality", 3.0f);
    const auto out = render (impulse (2, 256, 10, 0.1f));
    EXPECT_NE (out.getSample (0, 81), 0.0f) << "ultra spreads an impulse; standard would not";
    EXPECT_EQ (loudestSample (out, 0), 80);
}

// Runs at the default settings. The bounds are wide for the 6 kHz tone, which must lose between 6
// and 15 dB, and tight for 1 kHz, which may change by no more than 0.1 dB.
TEST_F (ProcessorFixture, ReducesSibilanceAndLeavesTheRestAlone)
{
    prepare();
    struct Row { double frequency; float minimumReductionDb, maximumReductionDb; };
    const Row rows[] = { { 6000.0, 6.0f, 15.0f }, { 1000.0, -0.1f, 0.1f } };
    for (const auto& row : rows)
    {
        // Clears what the previous tone left behind, so each row starts from silence without a new
        // prepare.
        processor.releaseResources();
        juce::AudioBuffer<float> input (2, 24000);
        signals::fillSine (input, row.frequency, rate, 0.5f);
        const auto out = render (input);
        // Samples 12000 to 23929 of the input are compared with 12070 to 23999 of the output,
        // which is the same 11930 samples after the latency.
        const auto reductionDb = signals::rmsDb (input, 0, 12000, 24000 - 70) - signals::rmsDb (out, 0, 12070, 24000);
        EXPECT_GT (reductionDb, row.minimumReductionDb) << row.frequency << " Hz";
        EXPECT_LT (reductionDb, row.maximumReductionDb) << row.frequency << " Hz";
    }
}

TEST_F (ProcessorFixture, BlocksOfAnySizeUpToTheMaximum)
{
    prepare();
    const auto input = noise (2, 4096, 0.8f);
    // One instance takes the sizes in turn, so each block follows on from the state left by a
    // larger, smaller or empty one. The empty block has no samples to check and simply has to
    // return.
    for (const auto size : { 512, 1, 0, 37, 512, 1 })
    {
        juce::AudioBuffer<float> block (2, size);
        for (int c = 0; c < 2; ++c)
            if (size > 0)
                block.copyFrom (c, 0, input, c, 0, size);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i)));
    }
}

TEST_F (ProcessorFixture, EmptyAndOversizedBlocksPlayAsIfCutToTheMaximum)
{
    // Hosts send empty blocks and some overshoot the size they announced: the
    // output must equal that of the same input in blocks of the prepared size.
    constexpr int prepared = 64;
    const auto input = noise (2, 4096, 0.8f);
    const auto renderCounting = [&] (const std::vector<int>& sizes, std::int64_t& allocations)
    {
        Pellomir2AudioProcessor fresh;
        setParameters (fresh, { { "Quality", 1.0f }, { "Processing", -40.0f } });
        fresh.setRateAndBufferSizeDetails (rate, prepared);
        fresh.prepareToPlay (rate, prepared);

        juce::AudioBuffer<float> output (input);
        // The counter starts after the instance, its prepare and the output copy, which may all
        // allocate, and is read before the buffer is returned. It thus covers the processing
        // alone.
        ScopedAllocationCheck check;
        processInBlocks (fresh, output, sizes);
        allocations = check.getNumAllocations();
        return output;
    };

    std::int64_t allocations = 0;
    const auto expected = renderCounting (evenBlocks (4096, prepared), allocations);

    // Debug builds report the framework's assertions on stderr; none may fire.
    ::testing::internal::CaptureStderr();
    // The sizes add up to 4096. Cut to 64 samples, the block of 1000 gives 15 full pieces and one
    // of 40, after which the cuts no longer line up with those of the reference. Equality
    // therefore also requires that the result does not depend on where blocks are cut.
    const auto actual = renderCounting ({ 0, 1000, 0, 64, 0, 1, 0, 3031 }, allocations);
    const auto messages = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (messages.find ("Assertion"), std::string::npos) << messages;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST_F (ProcessorFixture, DamagedStateChunks)
{
    // The saved chunk holds -33.3 while the live value becomes -12, so a damaged chunk that was
    // accepted after all would show in the parameter.
    set ("Processing", -33.3f);
    juce::MemoryBlock good;
    processor.getStateInformation (good);
    set ("Processing", -12.0f);

    // Faults of the header, and text cut short: each must be ignored.
    std::vector<juce::MemoryBlock> ignored;
    // A chunk starts with four bytes of magic and a four-byte text length, and the text follows at
    // offset 8. This one ends after the magic and the next after the length, with no text at all.
    ignored.emplace_back ("VC2!", 4);
    ignored.emplace_back (good.getData(), 8);
    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    ignored.push_back (wrongMagic);
    // A length of zero, and two that turn negative when read as a signed 32-bit number.
    for (const juce::uint32 length : { 0u, 0x80000000u, 0xffffffffu })
    {
        juce::MemoryBlock chunk (good);
        std::memcpy (static_cast<char*> (chunk.getData()) + 4, &length, 4);
        ignored.push_back (chunk);
    }
    // Cuts the chunk at 9, 22, 35 bytes and so on, while its length field still announces the full
    // text. Stopping 20 bytes before the end ensures that each cut loses part of the text.
    for (size_t size = 9; size < good.getSize() - 20; size += 13)
        ignored.emplace_back (good.getData(), size);

    for (const auto& chunk : ignored)
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    processor.setStateInformation (nullptr, 0);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("Processing")->load(), -12.0f);

    // Random damage inside the text may still parse; it must never crash or
    // put a parameter outside its range.
    std::mt19937 generator (5);
    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock chunk (good);
        // The offset runs from 8 to the size minus 2, so the header and the last byte stay whole
        // and the damage reaches the text parser instead of being turned away at the header.
        for (int k = 0; k < 4; ++k)
            static_cast<char*> (chunk.getData())[8 + generator() % (chunk.getSize() - 9)] = (char) generator();
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        // Written as two comparisons that must both hold, so a NaN fails as well.
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << parameter->getName (30);
    }
}

// Saving again from the second instance must give the same bytes, which compares the entire state
// at once. The threshold gets a tolerance because it passes through float conversions, while the
// choice has to come back exactly.
TEST_F (ProcessorFixture, StateRoundTripsThroughTheHostChunk)
{
    set ("Processing", -33.3f);
    set ("Quality", 3.0f);
    set ("OutputMode", 2.0f);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    Pellomir2AudioProcessor second;
    second.setStateInformation (chunk.getData(), (int) chunk.getSize());
    juce::MemoryBlock again;
    second.getStateInformation (again);
    EXPECT_EQ (again, chunk);
    EXPECT_NEAR (second.apvts.getRawParameterValue ("Processing")->load(), -33.3f, 1e-4f);
    EXPECT_EQ (second.apvts.getRawParameterValue ("Quality")->load(), 3.0f);
}

TEST_F (ProcessorFixture, ReleaseClearsHistory)
{
    set ("Quality", 0.0f); // the oversampler keeps its filters' history until the next prepare
    prepare();
    render (noise (2, 4096, 0.9f));
    processor.releaseResources();
    // There is no prepare after the release, so the silence meets whatever the release left. One
    // remaining sample in a delay or filter would make the magnitude differ from zero.
    const auto out = render (silence (2, 1024));
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (out.getMagnitude (c, 0, 1024), 0.0f);
}

TEST_F (ProcessorFixture, ReleasedInstancePlaysLikeAFreshOne)
{
    // A used instance, released while its ramps glide, must play a new signal
    // exactly as a fresh instance with the same settings. Each mode makes other
    // histories audible; the meters must have forgotten too. ("standard": the
    // oversampler keeps its filters' history until the next prepare.)
    struct Row { const char* what; float mode; float on; bool hostBypass; };
    const Row rows[] = { { "normal", 0.0f, 1.0f, false }, { "diff", 1.0f, 1.0f, false },
                         { "filter", 2.0f, 1.0f, false }, { "On off", 0.0f, 0.0f, false },
                         { "host bypass", 0.0f, 1.0f, true } };
    // The second set below leaves out "Quality", so both instances keep standard from here.
    const Settings before { { "Quality", 0.0f }, { "Mix", 70.0f }, { "Processing", -40.0f }, { "MakeupGain", 0.0f },
                            { "FrequencyRange", 2.0f }, { "OutputMode", 0.0f }, { "On", 1.0f } };
    const auto signal = noise (2, 2048, 0.5f, 9);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const Settings after { { "Mix", 50.0f }, { "Processing", -30.0f }, { "MakeupGain", 6.0f },
                               { "FrequencyRange", 0.0f }, { "OutputMode", row.mode }, { "On", row.on } };

        const auto prepared = [&] (Pellomir2AudioProcessor& target)
        {
            target.setRateAndBufferSizeDetails (rate, maxBlock);
            target.prepareToPlay (rate, maxBlock);
            for (auto* probe : { &target.inputProbe, static_cast<MeterProbe*> (&target.reductionProbe),
                                 &target.outputProbe, &target.filterProbe })
                probe->disabled = false;
        };

        Pellomir2AudioProcessor used;
        setParameters (used, before);
        prepared (used);
        renderInBlocks (used, noise (2, 4096, 0.9f), evenBlocks (4096, maxBlock));
        // Fills the delay of the host bypass too, which the blocks before do not reach; the last
        // row would expose it if the release skipped it.
        renderInBlocks (used, noise (2, 1024, 0.9f, 4), evenBlocks (1024, maxBlock), true);
        setParameters (used, after);
        // A single block of 512 samples is about a fifth of a 50 ms ramp, so the release catches
        // the changed settings halfway through their glide.
        renderInBlocks (used, noise (2, 512, 0.9f, 5), { 512 });
        used.releaseResources();

        Pellomir2AudioProcessor fresh;
        setParameters (fresh, before);
        // Both sets go in, in the same order as for the used instance, so the parameters end at
        // identical values.
        setParameters (fresh, after);
        prepared (fresh);
        // The new instance has to finish its ramps by playing silence, whereas the used one must
        // have been brought to its targets by the release.
        renderInBlocks (fresh, silence (2, 4800), evenBlocks (4800, 480));

        const auto expected = renderInBlocks (fresh, signal, evenBlocks (2048, maxBlock), row.hostBypass);
        const auto actual = renderInBlocks (used, signal, evenBlocks (2048, maxBlock), row.hostBypass);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 2048; ++i)
                ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;

        const auto probes = [] (Pellomir2AudioProcessor& target)
        {
            return std::vector<MeterProbe*> { &target.inputProbe, &target.reductionProbe, &target.outputProbe, &target.filterProbe };
        };
        for (size_t p = 0; p < 4; ++p)
        {
            auto* released = probes (used)[p]->channels[0];
            auto* unused = probes (fresh)[p]->channels[0];
            // The used instance played noise of up to 0.9 before its release, well above the 0.5
            // of this signal, so a meter that kept its old peak would differ here.
            EXPECT_EQ (released->takePeak(), unused->takePeak()) << "probe " << p;
            EXPECT_EQ (released->takeRms(), unused->takeRms()) << "probe " << p;
        }
    }
}

TEST_F (ProcessorFixture, NoAllocationInProcessBlockAtAnySetting)
{
    prepare();
    const auto input = noise (2, maxBlock, 0.8f);
    for (int quality = 0; quality < 4; ++quality)
        for (int mode = 0; mode < 3; ++mode)
        {
            set ("Quality", (float) quality);
            set ("OutputMode", (float) mode);
            juce::AudioBuffer<float> block (input);
            juce::MidiBuffer midi;

            // Setting the parameters and copying the input happen outside the counted scope, since
            // they may allocate. Inside it the two entry points alternate, so each is run right
            // after the other.
            std::int64_t allocations = 0;
            {
                // The first block picks up the new oversampler and re-prepares for its rate.
                ScopedAllocationCheck check;
                for (int i = 0; i < 8; ++i)
                {
                    processor.processBlock (block, midi);
                    processor.processBlockBypassed (block, midi);
                }
                allocations = check.getNumAllocations();
            }
            EXPECT_EQ (allocations, 0) << "quality " << quality << " mode " << mode;
        }
}

TEST_F (ProcessorFixture, EnvelopeTimesHoldAtEveryOversamplingFactor)
{
    // The gain computer runs at the oversampled rate and must be prepared for
    // it: the reduction of a sudden loud tone builds up, and falls away when
    // the tone turns quiet, equally fast at any "Quality", at 2 and 10 ms.
    struct Times { int attack, release; };
    // Measures, in samples, how long the reduction takes to reach half its final depth and how
    // long to fall back to half, for one quality on a new instance.
    const auto halfwayTimes = [&] (float quality)
    {
        Pellomir2AudioProcessor fresh;
        auto* parameter = fresh.apvts.getParameter ("Quality");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (quality));
        fresh.setRateAndBufferSizeDetails (rate, maxBlock);
        fresh.prepareToPlay (rate, maxBlock);

        // Silence, a loud tone, then the same tone 40 dB down, far below the threshold.
        constexpr int part = 2048;
        juce::AudioBuffer<float> input (2, 3 * part);
        input.clear();
        juce::AudioBuffer<float> tone (2, 2 * part);
        signals::fillSine (tone, 6000.0, rate, 0.5f);
        for (int c = 0; c < 2; ++c)
        {
            // Silence fills samples 0 to 2047, the loud tone 2048 to 4095 and the quiet one 4096
            // to 6143. The quiet part takes up the tone at the sample where the loud part stops,
            // so the level changes but the phase does not jump.
            input.copyFrom (c, part, tone, c, 0, part);
            input.addFrom (c, 2 * part, tone, c, part, part, 0.01f);
        }

        // Settle the times on silence first: they glide up on a first prepare.
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (2, maxBlock);
        // Ten blocks of 512 are 5120 samples, more than two 50 ms ramps.
        for (int i = 0; i < 10; ++i)
        {
            block.clear();
            fresh.processBlock (block, midi);
        }
        juce::AudioBuffer<float> out (input);
        for (int start = 0; start < out.getNumSamples(); start += maxBlock)
        {
            juce::AudioBuffer<float> piece (out.getArrayOfWritePointers(), 2, start, maxBlock);
            fresh.processBlock (piece, midi);
        }

        // Gain in dB over a window, output against the input 70 samples earlier.
        // Attack: the first 32-sample window past half the final reduction.
        // Release: the last one still short of halfway back (the oversampling
        // filters smear the loud tone into the first windows of the quiet one).
        const auto gainAt = [&] (int from, int length)
        {
            return juce::Decibels::gainToDecibels (out.getRMSLevel (0, from, length) / input.getRMSLevel (0, from - 70, length));
        };
        // The final reduction is taken over output samples 3584 to 4095, the end of the loud part,
        // and halved in decibels.
        const auto halfDb = 0.5f * gainAt (2 * part - 512, 512);
        // An attack equal to the part length means not found yet and ends the search loop at the
        // first hit. If no window qualifies it stays at 2048 and fails the expectation of about
        // 41.
        Times times { part, 0 };
        // Starts 70 samples into the part, when the step comes out. Any earlier and the matching
        // input window would reach into the silence, leaving little or nothing to divide by.
        for (int i = part + 70; i < 2 * part - 32 && times.attack == part; ++i)
            if (gainAt (i, 32) < halfDb)
                times.attack = i - (part + 70);
        // Runs to the end without stopping, so each later hit replaces the earlier one and the
        // last remains.
        for (int i = 2 * part + 70; i < 3 * part - 32; ++i)
            if (gainAt (i, 32) < halfDb)
                times.release = i - (2 * part + 70);
        return times;
    };

    // Three equal one-pole stages of time constant t / 2 pi reach half of a
    // step after 2.674 time constants.
    const auto halfway = [] (float ms) { return 2.674f * ms * 0.001f * (float) rate / juce::MathConstants<float>::twoPi; };
    const auto standard = halfwayTimes (0.0f);
    const auto ultra = halfwayTimes (3.0f);
    // For 2 ms the formula gives 2.674 x 96 / 6.283, about 41 samples, and for 10 ms about 204,
    // each allowed a quarter either way. Ultra is compared with the measured standard values; the
    // extra 8 samples leave room for its filters, which weigh more on the short attack.
    EXPECT_NEAR ((float) standard.attack, halfway (2.0f), 0.25f * halfway (2.0f));
    EXPECT_NEAR ((float) standard.release, halfway (10.0f), 0.25f * halfway (10.0f));
    EXPECT_NEAR ((float) ultra.attack, (float) standard.attack, 0.3f * (float) standard.attack + 8.0f);
    EXPECT_NEAR ((float) ultra.release, (float) standard.release, 0.3f * (float) standard.release + 8.0f);
}

TEST_F (ProcessorFixture, MakeUpGainGlidesOverFiftyMilliseconds)
{
    set ("Mix", 0.0f); // the output is the delayed input times the make-up gain
    prepare();
    settle();

    set ("MakeupGain", 12.0f);
    juce::AudioBuffer<float> ones (2, 4800);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 0.25f, 4800);
    const auto out = render (ones);

    const auto target = juce::Decibels::decibelsToGain (12.0f);
    // Dividing by the constant input gives the gain itself. This holds from sample 70 on, because
    // the samples before it still play the silence from settling.
    const auto gainAt = [&] (int i) { return out.getSample (0, i) / 0.25f; };
    // floor (0.05 x 48000) = 2400 samples of linear ramp from the change on.
    EXPECT_NEAR (gainAt (1199), 0.5f * (1.0f + target), 0.01f);
    // 12 dB is a gain of about 3.98. Sample 1199 is the 1200th of the 2400 steps, so the gain is
    // midway between 1 and 3.98, about 2.49, and the last step at 2399 has arrived.
    EXPECT_NEAR (gainAt (2399), target, 1e-4f);
}

TEST_F (ProcessorFixture, HostBypassLeavesTheParametersAndTransportAlone)
{
    PlayHead head;
    processor.setPlayHead (&head);
    prepare();
    head.playing = true;

    // Nothing but the bypass delay runs: not even the transport detection.
    render (silence (2, 1024), maxBlock, true);
    EXPECT_FALSE (processor.transportStarted.load());
    // The start seen during bypass was not used up: the first processed block still finds the
    // transport changed from stopped to playing and raises the flag.
    render (silence (2, 512));
    EXPECT_TRUE (processor.transportStarted.load());
}

TEST_F (ProcessorFixture, BrokenInputSamplesPlayAsSilence)
{
    // A bad sample from an earlier plug-in must cost no more than itself: the
    // output equals that of the same input with a zero in its place. Samples
    // near the float limit overflow the filters into NaN just the same.
    struct Row { float bad; float on; float mode; };
    const auto inf = std::numeric_limits<float>::infinity();
    // Covers the three output modes and the soft bypass, each with at least one bad value. The
    // largest float is about 3.4e38, so the last two rows are finite and would pass a test for NaN
    // and infinity alone.
    const Row rows[] = { { std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f },
                         { inf, 1.0f, 0.0f },
                         { -inf, 1.0f, 1.0f },
                         { inf, 1.0f, 2.0f },
                         { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f },
                         { 3.0e38f, 1.0f, 0.0f },
                         { -3.0e38f, 1.0f, 2.0f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.bad) + " on " + juce::String (row.on) + " mode " + juce::String (row.mode));
        auto clean = noise (2, 4096, 0.5f);
        // The copy is made before either buffer is changed, so the two differ in sample 1000 of
        // the first channel and nowhere else.
        auto dirty (clean);
        dirty.setSample (0, 1000, row.bad);
        clean.setSample (0, 1000, 0.0f);

        const auto run = [&] (const juce::AudioBuffer<float>& input)
        {
            Pellomir2AudioProcessor fresh;
            setParameters (fresh, { { "On", row.on }, { "OutputMode", row.mode }, { "Quality", 1.0f }, { "Processing", -40.0f } });
            fresh.setRateAndBufferSizeDetails (rate, maxBlock);
            fresh.prepareToPlay (rate, maxBlock);
            return renderInBlocks (fresh, input, evenBlocks (input.getNumSamples(), maxBlock));
        };

        const auto expected = run (clean);
        const auto actual = run (dirty);
        // Both channels are compared, so harm spreading from the first to the second is caught
        // too. A NaN in the output also fails, since it is not equal to anything.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
    }
}
