// Our processor against an open de-esser (the Calf Deesser LV2 from Debian's
// calf-plugins), the same signal through both in one process: real-time
// factors and their ratio at every "Quality", meter probes off and on, three
// sample rates and two block sizes.
//
// The machine may be shared, so ours (probes off), the peer and ours (probes
// on) are measured in alternating rounds and each figure is the median of its
// rounds, ratios taken within a round; only the thread's CPU time spent in the
// process calls counts.
//
//   PeerBench [--rounds N] [--seconds S] [--rate R] [--block B]
#include "core/Pellomir2AudioProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr auto peerUri = "http://calf.sourceforge.net/plugins/Deesser";

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

/** Noise at -12 dBFS RMS with 6 kHz bursts (120 ms of every 400 ms), so that both de-essers work. */
juce::AudioBuffer<float> testSignal (double sampleRate, int numSamples)
{
    std::mt19937 generator (2);
    std::normal_distribution<float> noise (0.0f, juce::Decibels::decibelsToGain (-12.0f));
    juce::AudioBuffer<float> signal (2, numSamples);
    const auto period = (int) (0.4 * sampleRate);
    const auto burst = (int) (0.12 * sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto inBurst = i % period < burst;
        const auto tone = inBurst ? 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 6000.0 * i / sampleRate) : 0.0f;
        for (int c = 0; c < 2; ++c)
            signal.setSample (c, i, noise (generator) + tone);
    }
    return signal;
}

/** Runs the signal through in blocks of blockSize; returns seconds of audio per CPU second. */
double realTimeFactor (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& signal, int blockSize,
                       double sampleRate)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto blocks = signal.getNumSamples() / blockSize;

    const auto start = threadSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, signal, c, b * blockSize, blockSize);
        processor.processBlock (block, midi);
    }
    const auto elapsed = threadSeconds() - start;
    return (double) blocks * blockSize / sampleRate / juce::jmax (elapsed, 1.0e-9);
}

std::unique_ptr<juce::AudioPluginInstance> loadPeer (juce::AudioPluginFormat& format, double sampleRate, int blockSize)
{
    // By URI only: the format finds the bundle without a scan of every folder.
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, peerUri);
    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
    return instance;
}

struct Options
{
    int rounds = 5;
    double seconds = 2.0;
    std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    std::vector<int> blocks { 32, 512 };
};

Options parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String name (argv[i]), value (argv[i + 1]);
        if (name == "--rounds")
            options.rounds = juce::jmax (1, value.getIntValue());
        else if (name == "--seconds")
            options.seconds = juce::jmax (0.05, value.getDoubleValue());
        else if (name == "--rate")
            options.rates = { value.getDoubleValue() };
        else if (name == "--block")
            options.blocks = { value.getIntValue() };
    }
    return options;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    juce::ScopedJuceInitialiser_GUI gui;
    juce::LV2PluginFormat lv2;

    std::printf ("%d rounds of %.2f s of audio each, medians; load average at start: %s\n", options.rounds,
                 options.seconds, juce::File ("/proc/loadavg").loadFileAsString().trim().toRawUTF8());
    // "x": seconds of audio per CPU second; "ratio": ours / peer; "probes %": extra time with the probes on.
    std::printf ("%8s %6s %8s %9s %9s %9s %8s %8s %8s\n", "rate", "block", "quality", "off x", "on x", "peer x",
                 "ratio", "ratio on", "probes %");

    const char* qualityNames[] = { "standard", "good", "great", "ultra" };

    for (const auto rate : options.rates)
    {
        for (const auto blockSize : options.blocks)
        {
            auto peer = loadPeer (lv2, rate, blockSize);
            if (peer == nullptr)
            {
                std::fprintf (stderr, "%s not found: install calf-plugins\n", peerUri);
                return 1;
            }
            peer->setRateAndBufferSizeDetails (rate, blockSize);
            peer->prepareToPlay (rate, blockSize);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            const auto signal = testSignal (rate, (int) (options.seconds * rate));

            for (int quality = 0; quality < 4; ++quality)
            {
                // Probes off and on in two instances, measured in the same rounds as the peer.
                Pellomir2AudioProcessor probesOff, probesOn;
                for (auto* ours : { &probesOff, &probesOn })
                {
                    auto* qualityParameter = ours->apvts.getParameter ("Quality");
                    qualityParameter->setValueNotifyingHost (qualityParameter->convertTo0to1 ((float) quality));
                    ours->setRateAndBufferSizeDetails (rate, blockSize);
                    ours->prepareToPlay (rate, blockSize);
                    for (auto* probe : { &ours->inputProbe, static_cast<MeterProbe*> (&ours->reductionProbe),
                                         &ours->outputProbe, &ours->filterProbe })
                        probe->disabled = ours == &probesOff;
                }

                std::vector<double> offFactors, onFactors, peerFactors, offRatios, onRatios, probeCosts;
                for (int round = 0; round < options.rounds; ++round)
                {
                    offFactors.push_back (realTimeFactor (probesOff, signal, blockSize, rate));
                    peerFactors.push_back (realTimeFactor (*peer, signal, blockSize, rate));
                    onFactors.push_back (realTimeFactor (probesOn, signal, blockSize, rate));
                    offRatios.push_back (offFactors.back() / peerFactors.back());
                    onRatios.push_back (onFactors.back() / peerFactors.back());
                    probeCosts.push_back (100.0 * (offFactors.back() / onFactors.back() - 1.0));
                }

                std::printf ("%8.0f %6d %8s %9.1f %9.1f %9.1f %8.2f %8.2f %8.1f\n", rate, blockSize, qualityNames[quality],
                             median (offFactors), median (onFactors), median (peerFactors), median (offRatios),
                             median (onRatios), median (probeCosts));
                std::fflush (stdout);
            }

            peer->releaseResources();
        }
    }
    return 0;
}
