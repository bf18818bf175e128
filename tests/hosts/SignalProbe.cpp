// Writes the voice-and-sibilance signal that a host session plays, and checks
// what the host rendered from it against the processor rendered in-process.
//
//   Pellomir2SignalProbe write INPUT.wav      (prints its length in samples)
//   Pellomir2SignalProbe check INPUT.wav OUTPUT.wav REPORTED_LATENCY [ID=VALUE ...]
#include "core/Pellomir2AudioProcessor.h"
#include "support/TestEnvironment.h"

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int leadInSamples = 24000;   // voice alone while the host's transport settles
constexpr int segmentSamples = 12000;  // burst and gap alternate every 250 ms
constexpr int segmentCount = 8;
// Comes to 24000 + 8 * 12000 + 4800 = 124800 samples, or 2.6 s. The 4800 at the end are voice
// alone and leave room for the last segment's window once it is shifted by the delay.
constexpr int totalSamples = leadInSamples + segmentCount * segmentSamples + 4800;
constexpr int settleSamples = 2400;    // left out after each edge: the envelope moves there
// Lags from 0 to 1023 are tried, so a delay of 1024 samples or more cannot be found.
constexpr int maximumLag = 1024;

// Segments 0, 2, 4 and 6 carry a burst, so the first one begins right where the lead-in ends.
bool isBurst (int segment) { return segment % 2 == 0; }

/** Kept equal to the host session's player (ardour-player.lua), which computes it again. */
juce::AudioBuffer<float> makeSignal()
{
    juce::AudioBuffer<float> buffer (2, totalSamples);
    const auto twoPi = juce::MathConstants<double>::twoPi;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < totalSamples; ++i)
        {
            const auto t = (double) i / sampleRate;
            double value = 0.0;
            // The harmonics add up to at most about 0.33 and the six burst partials to 0.6, so the
            // sum stays below full scale. Adding c shifts the voice by one radian on the second
            // channel, while the burst is the same on both.
            for (int h = 1; h <= 8; ++h) // a 180 Hz voice with falling harmonics up to 1.4 kHz
                value += 0.12 / h * std::sin (twoPi * 180.0 * h * t + 0.7 * h + c);

            // Integer division rounds towards zero, so sample 23999 also gives segment 0. The
            // check against leadInSamples below is what keeps the burst out of the lead-in.
            const auto segment = (i - leadInSamples) / segmentSamples;
            if (i >= leadInSamples && segment < segmentCount && isBurst (segment))
                for (int k = 0; k < 6; ++k) // partials spread over 4 to 9 kHz
                    value += 0.1 * std::sin (twoPi * (4200.0 + 900.0 * k) * t + 0.7 * (9 + k));

            buffer.setSample (c, i, (float) value);
        }
    return buffer;
}

bool writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file)
{
    // A JUCE file output stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // At 32 bits the WAV writer stores floats, so the samples are not rounded to integers.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), sampleRate, 2, 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels < 2)
        return std::nullopt;
    juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// Starts from a fresh processor, so parameters that settings leaves out keep their defaults.
// Values are in each parameter's own units and must be numeric, since getFloatValue turns other
// text into 0; an unknown ID is skipped.
juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, const juce::StringArray& settings)
{
    Pellomir2AudioProcessor processor;
    for (const auto& setting : settings)
        if (auto* parameter = processor.apvts.getParameter (setting.upToFirstOccurrenceOf ("=", false, false)))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue()));

    constexpr int blockSize = 512;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // processBlock works in place, so it runs on a copy and the input stays intact for the level
    // comparison.
    auto output = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // Refers to the samples in output without copying them. The last block may be shorter:
        // 124800 samples make 243 full blocks and one of 384.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (blockSize, output.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
    return output;
}

/** The lag at which the output best matches the input, by cross-correlation. */
int measureDelay (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    // Stays -1 when no lag correlates positively, as with a silent output.
    int bestLag = -1;
    double best = 0.0;
    // Leaving out maximumLag samples keeps i + lag inside the output at the largest lag. With
    // buffers shorter than that, the sum never runs and the result is -1.
    const auto length = juce::jmin (input.getNumSamples(), output.getNumSamples()) - maximumLag;
    for (int lag = 0; lag < maximumLag; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < length; i += 2)
            sum += (double) input.getSample (0, i) * output.getSample (0, i + lag);
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

double rms (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    double sum = 0.0;
    // The index is held at the last sample, so a window reaching past the end of a buffer repeats
    // that sample instead of reading out of bounds.
    for (int c = 0; c < 2; ++c)
        for (int i = start; i < start + length; ++i)
            sum += juce::square ((double) buffer.getSample (c, juce::jmin (i, buffer.getNumSamples() - 1)));
    return std::sqrt (sum / (2.0 * length));
}

/** Level of each segment of the output against the same segment of the input, in dB. */
std::vector<double> segmentChanges (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int delay)
{
    std::vector<double> changes;
    for (int segment = 0; segment < segmentCount; ++segment)
    {
        // Segment 0 is measured from sample 26400 for 9600 samples, ending exactly at its edge at
        // 36000. The output window is shifted by the delay to cover the same audio.
        const auto start = leadInSamples + segment * segmentSamples + settleSamples;
        const auto length = segmentSamples - settleSamples;
        // The floor of -200 dB keeps a silent output finite, so differences between two results
        // can still be taken.
        changes.push_back (juce::Decibels::gainToDecibels (rms (output, start + delay, length) / rms (input, start, length), -200.0));
    }
    return changes;
}

int check (const juce::File& inputFile, const juce::File& outputFile, int reportedLatency, const juce::StringArray& settings)
{
    const auto input = readWav (inputFile);
    const auto hosted = readWav (outputFile);
    if (! input || ! hosted)
    {
        std::cout << "FAIL cannot read " << (input ? outputFile : inputFile).getFullPathName() << "\n";
        return 1;
    }

    int failures = 0;
    // Counts a failure and carries on, so one run prints every result in its group.
    const auto expect = [&failures] (bool condition, const juce::String& what)
    {
        std::cout << (condition ? "ok   " : "FAIL ") << what << "\n";
        failures += condition ? 0 : 1;
    };

    const auto reference = renderInProcess (*input, settings);
    const auto delay = measureDelay (*input, *hosted);
    expect (reportedLatency == totalLatencySamples, "reported latency " + juce::String (reportedLatency));
    expect (delay == totalLatencySamples, "measured delay " + juce::String (delay));
    expect (hosted->getNumSamples() >= totalSamples, "length " + juce::String (hosted->getNumSamples()));
    // The level comparison needs the right delay and a full-length output, so it is not attempted
    // without them.
    if (failures > 0)
        return 1;

    const auto expected = segmentChanges (*input, reference, totalLatencySamples);
    const auto actual = segmentChanges (*input, *hosted, delay);
    for (size_t segment = 0; segment < actual.size(); ++segment)
    {
        // A burst at -6.1 dB against -6.0 in-process passes, but one at -0.8 dB fails even if both
        // agree, because the processor must be seen to reduce it.
        const auto burst = isBurst ((int) segment);
        const auto what = juce::String (burst ? "burst " : "voice ") + juce::String (segment) + ": "
                          + juce::String (actual[segment], 2) + " dB, in-process " + juce::String (expected[segment], 2) + " dB";
        // The voice passes untouched; the bursts come out reduced, as far as in-process.
        expect (std::abs (actual[segment] - expected[segment]) < 0.25
                    && (burst ? actual[segment] < -1.0 : std::abs (actual[segment]) < 0.1),
                what);
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    TestEnvironment environment;
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::String command (argc > 1 ? argv[1] : "");

    if (command == "write" && argc == 3)
    {
        if (! writeWav (makeSignal(), juce::File (juce::String::fromUTF8 (argv[2]))))
            return 1;
        std::cout << totalSamples << "\n";
        return 0;
    }

    if (command == "check" && argc >= 5)
    {
        juce::StringArray settings;
        // Settings are optional and begin at the sixth argument.
        for (int i = 5; i < argc; ++i)
            settings.add (juce::String::fromUTF8 (argv[i]));
        return check (juce::File (juce::String::fromUTF8 (argv[2])), juce::File (juce::String::fromUTF8 (argv[3])),
                      juce::String (argv[4]).getIntValue(), settings);
    }

    std::cerr << "usage: Pellomir2SignalProbe write INPUT.wav | check INPUT.wav OUTPUT.wav LATENCY [ID=VALUE ...]\n";
    // Wrong usage gives 2, which sets it apart from the 1 of a failed check or write.
    return 2;
}
