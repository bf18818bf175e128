/*
 * Turns a detector signal into one gain per sample: its level in decibels goes through a static
 * curve with a soft knee, the resulting reduction is smoothed by the ballistics, and the envelope
 * becomes a linear factor. There are two routes to that gain. Sample by sample, step advances the
 * parameters and computeGain then runs for each channel; for a whole block, process does both and
 * multiplies the main signal by the result. The routes share the parameter smoothers, the current
 * curve values and the ballistics states, so a sample must take one route, not both. prepare comes
 * first, because process works in the buffers that it sizes.
 */
#include "core/GainComputer.h"

#if PELLOMIR2_HAS_SLEEF && JUCE_USE_SSE_INTRINSICS
 #include <sleef.h>

 #if defined (__GNUC__) && ! defined (__AVX__)
  // SLEEF's eight-wide forms, taken where the processor has AVX2; sleef.h
  // declares them only for a file built for AVX throughout.
  #define PELLOMIR2_SLEEF_AVX2 1
// u10 in SLEEF's names stands for an error bound of 1.0 ULP, so results can differ from the C
// library's in the last bits.
extern "C" __attribute__ ((target ("avx2"))) __m256 Sleef_log10f8_u10avx2 (__m256);
extern "C" __attribute__ ((target ("avx2"))) __m256 Sleef_exp10f8_u10avx2 (__m256);
 #endif
#endif

void GainComputer::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    ballistics.prepare (processSpec);
    // Rows 0 to 3 take the gliding threshold, slope, knee and quiet bound from stepBlock, rows 4
    // and 5 the attack and release coefficients from process.
    glide.setSize (6, (int) processSpec.maximumBlockSize);
    // One row per channel, overwritten in turn by level, reduction, envelope and gain.
    work.setSize ((int) processSpec.numChannels, (int) processSpec.maximumBlockSize);

    for (auto* smoother : { &threshold, &knee, &attackMs, &releaseMs })
        smoother->reset (processSpec.sampleRate, 0.05);
    ratio.reset (processSpec.sampleRate, 0.05);

    snapSmoothers();
}

// Ends the glides but leaves thresholdDb, slope, kneeDb and the quiet bound as they were; these
// follow with the next step or stepBlock.
void GainComputer::snapSmoothers()
{
    for (auto* smoother : { &threshold, &knee, &attackMs, &releaseMs })
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    ratio.setCurrentAndTargetValue (ratio.getTargetValue());
}

// Call once per sample, before computeGain runs for the channels. Calling it once per channel
// would make a stereo glide run twice as fast.
void GainComputer::step() noexcept
{
    thresholdDb = threshold.getNextValue();
    // A ratio of 4 gives 0.75: a level 10 dB over the threshold is reduced by 7.5 dB and stays 2.5
    // dB over. A ratio of 1 gives 0, no reduction.
    slope = 1.0f - 1.0f / ratio.getNextValue();
    kneeDb = knee.getNextValue();
    updateQuietBound();
    ballistics.setAttackTime (attackMs.getNextValue());
    ballistics.setReleaseTime (releaseMs.getNextValue());
}

namespace
{
// Returns the reduction as a positive number of decibels. kneeDb is half the knee's width, as the
// knee reaches that far to both sides of the threshold. With a knee of 0 the two tests below cover
// every level between them, so the division by kneeDb is not reached.
float reductionFor (float levelDb, float thresholdDb, float slope, float kneeDb) noexcept
{
    if (levelDb <= thresholdDb - kneeDb)
        return 0.0f;
    if (levelDb >= thresholdDb + kneeDb)
        return (levelDb - thresholdDb) * slope;

    // Inside the knee: a parabola that meets both straight parts.
    const auto intoKnee = levelDb - thresholdDb + kneeDb;
    // With threshold -20, knee 6 and slope 0.75, a level of -20 gives 0.75 x 0.25 x 36 / 6 = 1.125
    // dB. At the upper edge, -14, it gives 4.5 dB, the same as the straight part's 6 x 0.75.
    return slope * 0.25f * (intoKnee * intoKnee) / kneeDb;
}
} // namespace

float GainComputer::staticReduction (float levelDb) const noexcept
{
    return reductionFor (levelDb, thresholdDb, slope, kneeDb);
}

// Advances the channel's ballistics by one sample, so it must run exactly once per channel and
// sample.
float GainComputer::computeGain (int channel, float detectorSample) noexcept
{
    const auto magnitude = std::abs (detectorSample);

    // Below the knee (with a margin far wider than any rounding) the reduction
    // is 0 whatever the exact level, so the logarithm can be skipped.
    const auto reduction = magnitude < quietBelow ? 0.0f : staticReduction (levelInDecibels (magnitude));

    // Runs for a reduction of 0 too, since the envelope still has to fall back after a loud
    // passage.
    const auto envelope = ballistics.processSample (channel, reduction);

    // 10^0 is exactly 1: no power needed while nothing is reduced.
    return envelope == 0.0f ? 1.0f : juce::Decibels::decibelsToGain (-envelope, floorDb);
}

float GainComputer::levelInDecibels (float magnitude) const noexcept
{
    return magnitude > 0.0f ? juce::jmax (20.0f * std::log10 (magnitude), floorDb) : floorDb;
}

// The power is costly and the parameters mostly stand still, so it is taken again only when the
// threshold or knee differs from the pair it was last computed for.
void GainComputer::updateQuietBound() noexcept
{
    if (thresholdDb == boundThresholdDb && kneeDb == boundKneeDb)
        return;

    boundThresholdDb = thresholdDb;
    boundKneeDb = kneeDb;
    // Threshold -20 and knee 6 put the bound at -26.01 dB, a magnitude of about 0.05006, just
    // under the knee's start at about 0.05012.
    quietBelow = (float) std::pow (10.0, ((double) thresholdDb - (double) kneeDb - 0.01) / 20.0);
}

//==============================================================================

bool GainComputer::hasVectorMath() noexcept
{
   #if PELLOMIR2_HAS_SLEEF && JUCE_USE_SSE_INTRINSICS
    // Settled at build time. Whether the eight-wide forms run is a separate choice, made at run
    // time through cpuHasAvx2.
    return true;
   #else
    return false;
   #endif
}

// Readers index every pointer with k * stride, so one loop serves both cases. The pointers lead
// into glide or to the members themselves, so the next step or stepBlock changes what they show.
struct GainComputer::BlockParameters
{
    // Each points at a constant (stride 0) or at one value per sample (stride 1).
    const float* thresholdDb;
    const float* slope;
    const float* kneeDb;
    const float* quietBelow;
    size_t stride;
};

// Call once per block, not per channel, as it moves the glides on by numSamples. The attack and
// release times are not advanced here; process does that after the curve.
GainComputer::BlockParameters GainComputer::stepBlock (size_t numSamples) noexcept
{
    // What step() does per sample; without a glide every sample gets the same values.
    if (threshold.isSmoothing() || ratio.isSmoothing() || knee.isSmoothing())
    {
        // One gliding parameter is enough to fill all four rows, because the stride is common to
        // them.
        auto* thresholds = glide.getWritePointer (0);
        auto* slopes = glide.getWritePointer (1);
        auto* knees = glide.getWritePointer (2);
        auto* quiet = glide.getWritePointer (3);
        for (size_t k = 0; k < numSamples; ++k)
        {
            // If a glide ends inside the block, the smoother keeps returning its target, so the
            // rows stay valid to the end.
            thresholdDb = threshold.getNextValue();
            slope = 1.0f - 1.0f / ratio.getNextValue();
            kneeDb = knee.getNextValue();
            updateQuietBound();
            thresholds[k] = thresholdDb;
            slopes[k] = slope;
            knees[k] = kneeDb;
            quiet[k] = quietBelow;
        }
        return { thresholds, slopes, knees, quiet, 1 };
    }

    // A smoother at rest returns its target and does not move, so one call stands for the whole
    // block.
    thresholdDb = threshold.getNextValue();
    slope = 1.0f - 1.0f / ratio.getNextValue();
    kneeDb = knee.getNextValue();
    updateQuietBound();
    return { &thresholdDb, &slope, &kneeDb, &quietBelow, 0 };
}

namespace
{
#if PELLOMIR2_SLEEF_AVX2
// Read once while the library loads, not on the audio thread.
const bool cpuHasAvx2 = juce::SystemStats::hasAVX2();

// Returns how many samples it converted, a multiple of 8, and leaves the rest to the caller. Call
// it only when cpuHasAvx2 is true, as other processors cannot execute these instructions. Of 13
// samples this takes 8, the four-wide loop 4 and the scalar loop 1.
__attribute__ ((target ("avx2"))) size_t levelsInDecibelsAvx2 (const float* magnitudes, float* levels, size_t numSamples,
                                                               float floorDb) noexcept
{
    const auto twenty = _mm256_set1_ps (20.0f);
    const auto floor = _mm256_set1_ps (floorDb);
    size_t k = 0;
    for (; k + 8 <= numSamples; k += 8)
    {
        const auto level = _mm256_mul_ps (twenty, Sleef_log10f8_u10avx2 (_mm256_loadu_ps (magnitudes + k)));
        // The operand order matters: max returns its second operand when one is NaN, so a NaN
        // level becomes the floor, as in the scalar form, where NaN > 0 is false.
        _mm256_storeu_ps (levels + k, _mm256_max_ps (level, floor));
    }
    return k;
}

// Replaces envelopes by gains in place and returns the number of samples done, under the same
// conditions as the level function above.
__attribute__ ((target ("avx2"))) size_t gainsFromEnvelopesAvx2 (float* values, size_t numSamples, float floorDb) noexcept
{
    const auto zero = _mm256_setzero_ps();
    const auto one = _mm256_set1_ps (1.0f);
    const auto floor = _mm256_set1_ps (floorDb);
    const auto minusOneTwentieth = _mm256_set1_ps (-0.05f);
    size_t k = 0;
    for (; k + 8 <= numSamples; k += 8)
    {
        const auto envelope = _mm256_loadu_ps (values + k);
        const auto decibels = _mm256_sub_ps (zero, envelope);
        auto gain = Sleef_exp10f8_u10avx2 (_mm256_mul_ps (envelope, minusOneTwentieth));
        // A gain at or below the floor becomes 0, matching decibelsToGain.
        gain = _mm256_and_ps (gain, _mm256_cmp_ps (decibels, floor, _CMP_GT_OS));
        const auto unreduced = _mm256_cmp_ps (envelope, zero, _CMP_EQ_OQ);
        // An envelope of 0 yields exactly 1, so an unreduced signal passes bit for bit.
        _mm256_storeu_ps (values + k, _mm256_blendv_ps (gain, one, unreduced));
    }
    return k;
}
#endif

// The C library's 20 log10 and 10^x, or SLEEF's, four or eight at a time, over a run.
void levelsInDecibels (const float* magnitudes, float* levels, size_t numSamples, float floorDb, bool vector) noexcept
{
    // k runs on through the loops of falling width, each starting where the one before stopped.
    size_t k = 0;
   #if PELLOMIR2_HAS_SLEEF && JUCE_USE_SSE_INTRINSICS
    if (vector)
    {
       #if PELLOMIR2_SLEEF_AVX2
        if (cpuHasAvx2)
            k = levelsInDecibelsAvx2 (magnitudes, levels, numSamples, floorDb);
       #endif
        const auto twenty = _mm_set1_ps (20.0f);
        const auto floor = _mm_set1_ps (floorDb);
        for (; k + 4 <= numSamples; k += 4)
        {
            // log10 (0) is -inf, which the floor replaces as the scalar form does.
            const auto level = _mm_mul_ps (twenty, Sleef_log10f4_u10 (_mm_loadu_ps (magnitudes + k)));
            _mm_storeu_ps (levels + k, _mm_max_ps (level, floor));
        }
    }
   #else
    juce::ignoreUnused (vector);
   #endif
    // Takes the last samples of a vector run, or the whole run without vector math. Zero is tested
    // first, so the logarithm never sees it.
    for (; k < numSamples; ++k)
        levels[k] = magnitudes[k] > 0.0f ? juce::jmax (20.0f * std::log10 (magnitudes[k]), floorDb) : floorDb;
}

// Works in place: envelopes in decibels go in, linear factors come out. With vector false the
// scalar loop does everything.
void gainsFromEnvelopes (float* values, size_t numSamples, float floorDb, bool vector) noexcept
{
    size_t k = 0;
   #if PELLOMIR2_HAS_SLEEF && JUCE_USE_SSE_INTRINSICS
    if (vector)
    {
       #if PELLOMIR2_SLEEF_AVX2
        if (cpuHasAvx2)
            k = gainsFromEnvelopesAvx2 (values, numSamples, floorDb);
       #endif
        const auto zero = _mm_setzero_ps();
        const auto one = _mm_set1_ps (1.0f);
        const auto floor = _mm_set1_ps (floorDb);
        const auto minusOneTwentieth = _mm_set1_ps (-0.05f);
        for (; k + 4 <= numSamples; k += 4)
        {
            const auto envelope = _mm_loadu_ps (values + k);
            const auto decibels = _mm_sub_ps (zero, envelope);
            auto gain = Sleef_exp10f4_u10 (_mm_mul_ps (envelope, minusOneTwentieth));
            gain = _mm_and_ps (gain, _mm_cmpgt_ps (decibels, floor));
            const auto unreduced = _mm_cmpeq_ps (envelope, zero);
            // Selects 1 or the gain per lane with masks, since SSE2 has no blend instruction.
            _mm_storeu_ps (values + k, _mm_or_ps (_mm_and_ps (unreduced, one), _mm_andnot_ps (unreduced, gain)));
        }
    }
   #else
    juce::ignoreUnused (vector);
   #endif
    for (; k < numSamples; ++k)
        values[k] = values[k] == 0.0f ? 1.0f : juce::Decibels::decibelsToGain (-values[k], floorDb);
}
} // namespace

// Smooths the reductions in the work rows in place. A fixedChannels of 0 takes the count at run
// time; any other value makes it a constant, so the compiler can unroll the channel loop. A stride
// of 0 reads one coefficient for the whole run, a stride of 1 reads one per sample.
template <size_t fixedChannels>
void GainComputer::envelopes (size_t numChannels, size_t numSamples, const float* attack, size_t attackStride,
                              const float* release, size_t releaseStride) noexcept
{
    // The recursion runs the channels side by side, so their dependency chains overlap.
    constexpr size_t maxChannels = 8;
    constexpr int stages = 3;
    const auto channels = fixedChannels > 0 ? fixedChannels : juce::jmin (numChannels, maxChannels);

    // The states live in local arrays during the loop and go back to the ballistics at the end,
    // where the next block picks them up.
    float state[maxChannels][stages];
    float* rows[maxChannels];
    for (size_t c = 0; c < channels; ++c)
    {
        rows[c] = work.getWritePointer ((int) c);
        for (int s = 0; s < stages; ++s)
            state[c][s] = ballistics.getState (s, (int) c);
    }

    for (size_t k = 0; k < numSamples; ++k)
    {
        const auto attackCoefficient = attack[k * attackStride];
        const auto releaseCoefficient = release[k * releaseStride];
        for (size_t c = 0; c < channels; ++c)
        {
            auto x = rows[c][k];
            for (int s = 0; s < stages; ++s)
            {
                auto& y = state[c][s];
                // x is a reduction, so a rising value means more gain reduction and takes the
                // attack coefficient.
                const auto coefficient = x > y ? attackCoefficient : releaseCoefficient;
                // The coefficient is the share of the old distance that remains. From rest, an
                // input of 6 with 0.5 gives 6 + (0 - 6) x 0.5 = 3; the second stage then makes 1.5
                // of it and the third 0.75.
                y = x + (y - x) * coefficient;
                x = y;
            }
            rows[c][k] = x;
        }
    }

    for (size_t c = 0; c < channels; ++c)
        for (int s = 0; s < stages; ++s)
            ballistics.setState (s, (int) c, state[c][s]);
}

// Needs constant coefficients: in one step the stages work on different samples, which would each
// need their own pair if the times were gliding.
void GainComputer::stereoEnvelopesSideBySide (size_t numSamples, float attack, float release) noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    // The three stages of both channels at once: stage k works on the sample k
    // steps behind the input, so each step waits for one stage instead of
    // three, and every sample still meets the stages in order with the same
    // arithmetic. Lanes: stage 0 and 1 of both channels, then stage 2 (and two
    // spare lanes).
    auto* left = work.getWritePointer (0);
    auto* right = work.getWritePointer (1);
    constexpr size_t lastStage = 2;
    const auto n = numSamples;

    auto front = _mm_setr_ps (ballistics.getState (0, 0), ballistics.getState (0, 1),
                              ballistics.getState (1, 0), ballistics.getState (1, 1));
    auto back = _mm_setr_ps (ballistics.getState (2, 0), ballistics.getState (2, 1), 0.0f, 0.0f);
    const auto attacks = _mm_set1_ps (attack);
    const auto releases = _mm_set1_ps (release);

    // The scalar recursion on four lanes, with the choice between attack and release made by a
    // mask.
    const auto stage = [&] (__m128 x, __m128 y) noexcept {
        const auto rising = _mm_cmpgt_ps (x, y);
        const auto coefficient = _mm_or_ps (_mm_and_ps (rising, attacks), _mm_andnot_ps (rising, releases));
        return _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (y, x), coefficient));
    };

    // Two extra steps drain the later stages. With n = 4, sample 0 passes stage 0 at t = 0, stage
    // 1 at t = 1 and stage 2 at t = 2; the last sample leaves at t = 5.
    for (size_t t = 0; t < n + lastStage; ++t)
    {
        const auto input = t < n ? _mm_setr_ps (left[t], right[t], 0.0f, 0.0f) : _mm_setzero_ps();
        // Stage 0 takes the new input and stage 1 what stage 0 produced in the previous step. Both
        // lines must read the old front, so front is replaced only after newBack is computed.
        auto newFront = stage (_mm_movelh_ps (input, front), front);
        // Stage 2 takes stage 1's previous output; the spare lanes feed on themselves and stay 0.
        auto newBack = stage (_mm_movehl_ps (back, front), back);

        if (t < lastStage || t >= n)
        {
            // Stages before the first sample or past the last keep their states.
            const auto active = [&] (size_t k) { return t >= k && t - k < n ? -1 : 0; };
            // -1 sets all bits of a lane and so lets the new state through. With n = 4, only stage
            // 0 is active at t = 0 and only stage 2 at t = 5.
            const auto frontActive = _mm_castsi128_ps (_mm_setr_epi32 (active (0), active (0), active (1), active (1)));
            const auto backActive = _mm_castsi128_ps (_mm_setr_epi32 (active (2), active (2), 0, 0));
            newFront = _mm_or_ps (_mm_and_ps (frontActive, newFront), _mm_andnot_ps (frontActive, front));
            newBack = _mm_or_ps (_mm_and_ps (backActive, newBack), _mm_andnot_ps (backActive, back));
        }
        front = newFront;
        back = newBack;

        // The output lies two samples behind the input, so writing in place does not overwrite
        // samples still to be read.
        if (t >= lastStage)
        {
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, back);
            left[t - lastStage] = lanes[0];
            right[t - lastStage] = lanes[1];
        }
    }

    alignas (16) float states[2][4];
    _mm_store_ps (states[0], front);
    _mm_store_ps (states[1], back);
    for (int c = 0; c < 2; ++c)
    {
        // Undoes the lane order of the loads: front holds stage 0 for both channels, then stage 1.
        ballistics.setState (0, c, states[0][c]);
        ballistics.setState (1, c, states[0][2 + c]);
        ballistics.setState (2, c, states[1][c]);
    }
   #else
    envelopes<2> (2, numSamples, &attack, 0, &release, 0);
   #endif
}

// main is written only in the last loop, after the detector has been read completely, so both may
// refer to the same memory. The order of the passes is fixed: parameters, curve, envelopes, gains.
void GainComputer::process (const juce::dsp::AudioBlock<float>& main, const juce::dsp::AudioBlock<const float>& detector) noexcept
{
    // Samples and channels beyond the prepared size are left as they are in main.
    const auto numSamples = juce::jmin (main.getNumSamples(), (size_t) work.getNumSamples());
    const auto channels = juce::jmin (main.getNumChannels(), detector.getNumChannels(), (size_t) work.getNumChannels());
    jassert (main.getNumSamples() <= (size_t) work.getNumSamples()); // larger than prepared
    jassert (channels <= 8);
    const auto vector = vectorMath && hasVectorMath();

    // Comes before the curve, which in its four-wide form reads the updated members directly.
    const auto parameters = stepBlock (numSamples);

    // Static curve: the level's logarithm is needed only above the quiet bound.
    for (size_t c = 0; c < channels; ++c)
    {
        const auto* in = detector.getChannelPointer (c);
        auto* row = work.getWritePointer ((int) c);
        const auto stride = parameters.stride;

        if (vector)
        {
            for (size_t k = 0; k < numSamples; ++k)
                row[k] = std::abs (in[k]);
            levelsInDecibels (row, row, numSamples, floorDb, true);
        }
        else
        {
            for (size_t k = 0; k < numSamples; ++k)
            {
                const auto magnitude = std::abs (in[k]);
                // The floor is a mere filler here: the curve below tests the same quiet bound and
                // returns 0 without using the level.
                row[k] = magnitude < parameters.quietBelow[k * stride] ? floorDb : levelInDecibels (magnitude);
            }
        }

        // Gliding parameters have stride 1 and go through the scalar loop entirely; constant ones
        // leave it up to three samples.
        size_t k = 0;
       #if JUCE_USE_SSE_INTRINSICS
        if (stride == 0)
        {
            // The same three cases without branches, which noise would mispredict.
            const auto thresholdVector = _mm_set1_ps (thresholdDb);
            const auto below = _mm_set1_ps (thresholdDb - kneeDb);
            const auto above = _mm_set1_ps (thresholdDb + kneeDb);
            const auto width = _mm_set1_ps (kneeDb);
            const auto slopes = _mm_set1_ps (slope);
            const auto quarterSlope = _mm_set1_ps (slope * 0.25f);
            const auto quiet = _mm_set1_ps (quietBelow);
            // Clears the sign bit, which gives the absolute value.
            const auto magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            for (; k + 4 <= numSamples; k += 4)
            {
                const auto level = _mm_loadu_ps (row + k);
                const auto overThreshold = _mm_sub_ps (level, thresholdVector);
                const auto intoKnee = _mm_add_ps (overThreshold, width);
                // Computed for every lane, needed or not. A knee of 0 divides by zero here, but
                // each level then lies at or beyond one of the edges, so the masks below discard
                // the result.
                const auto inKnee = _mm_div_ps (_mm_mul_ps (quarterSlope, _mm_mul_ps (intoKnee, intoKnee)), width);
                const auto pastKnee = _mm_cmpge_ps (level, above);
                auto reduction = _mm_or_ps (_mm_and_ps (pastKnee, _mm_mul_ps (overThreshold, slopes)),
                                            _mm_andnot_ps (pastKnee, inKnee));
                const auto silent = _mm_or_ps (_mm_cmple_ps (level, below),
                                               _mm_cmplt_ps (_mm_and_ps (_mm_loadu_ps (in + k), magnitudeMask), quiet));
                // Applied last, so that a level meeting both edges, at the threshold with a knee
                // of 0, gives 0 as in reductionFor.
                reduction = _mm_andnot_ps (silent, reduction);
                _mm_storeu_ps (row + k, reduction);
            }
        }
       #endif
        for (; k < numSamples; ++k)
        {
            const auto i = k * stride;
            row[k] = std::abs (in[k]) < parameters.quietBelow[i]
                         ? 0.0f
                         : reductionFor (row[k], parameters.thresholdDb[i], parameters.slope[i], parameters.kneeDb[i]);
        }
    }

    // Envelope times glide only after a prepare; otherwise one coefficient pair serves the block.
    if (attackMs.isSmoothing() || releaseMs.isSmoothing())
    {
        auto* attack = glide.getWritePointer (4);
        auto* release = glide.getWritePointer (5);
        for (size_t k = 0; k < numSamples; ++k)
        {
            // The ballistics hold one pair of coefficients, so each sample's pair is copied out
            // for all channels to share. Advancing the times inside the channel loop would speed
            // up the glide.
            ballistics.setAttackTime (attackMs.getNextValue());
            ballistics.setReleaseTime (releaseMs.getNextValue());
            attack[k] = ballistics.getAttackCoefficient();
            release[k] = ballistics.getReleaseCoefficient();
        }
        if (channels == 2)
            envelopes<2> (channels, numSamples, attack, 1, release, 1);
        else
            envelopes<0> (channels, numSamples, attack, 1, release, 1);
    }
    else
    {
        ballistics.setAttackTime (attackMs.getNextValue());
        ballistics.setReleaseTime (releaseMs.getNextValue());
        const auto attack = ballistics.getAttackCoefficient();
        const auto release = ballistics.getReleaseCoefficient();
        // An empty stereo block goes to the plain form, whose sample loop then does not run and
        // whose states are written back unchanged.
        if (channels == 2 && numSamples > 0)
            stereoEnvelopesSideBySide (numSamples, attack, release);
        else if (channels == 2)
            envelopes<2> (channels, numSamples, &attack, 0, &release, 0);
        else
            envelopes<0> (channels, numSamples, &attack, 0, &release, 0);
    }

    // With threshold -20, ratio 4 and knee 6, a steady detector value of 0.5 is about -6.02 dB,
    // 13.98 over the threshold. The envelope settles at 13.98 x 0.75 = 10.48 dB, and main is
    // multiplied by about 0.30.
    for (size_t c = 0; c < channels; ++c)
    {
        auto* row = work.getWritePointer ((int) c);
        gainsFromEnvelopes (row, numSamples, floorDb, vector);
        juce::FloatVectorOperations::multiply (main.getChannelPointer (c), row, (int) numSamples);
    }
}
