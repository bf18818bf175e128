/*
 * Builds one processor for the life of the process and checks it by aborting, so a target needs no
 * result to test. The order of setup matters: the private home and the environment come first,
 * then the framework, then the settings file, and the processor last, since it has to find that
 * file. Static locals run each step once, on first use, and later calls return at once.
 */
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Short blocks: what is fuzzed is the state, and the filters' inner loops cost most of the time.
constexpr int renderedBlockSize = 64;

// Kept until the process ends: the framework's shutdown order at exit is not what is fuzzed here.
juce::ScopedJuceInitialiser_GUI* framework = nullptr;

// Not deleted, so the handler run at exit can still read the path.
juce::File* privateHome = nullptr;

// The abort signal is what makes the fuzzer report a crash and keep the input.
[[noreturn]] void fail (const juce::String& what)
{
    std::fprintf (stderr, "fuzz finding: %s\n", what.toRawUTF8());
    std::abort();
}

// In memory where the system offers it: targets write a file per input, and disk syncs
// would cost more than the parsing that is fuzzed.
juce::File makePrivateHome()
{
    // Both branches only choose a path; setUpOnce() creates the folder. The random 64-bit name
    // keeps fuzzers running side by side apart.
    const juce::File memory ("/dev/shm");

    if (! memory.isDirectory() || ! memory.hasWriteAccess())
        return juce::File::createTempFile ("fuzz-home");

    return memory.getChildFile ("fuzz-home-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
}

// Must run after HOME is changed, or it would write to the real user's settings.
void writeSettingsWithoutChecks()
{
    juce::PropertiesFile settings (StateManager::makeSettingsOptions());
    settings.setValue ("UpdatesSetting", false);
    settings.setValue ("OffersSetting", false);

    if (! settings.save())
        fail ("cannot write the settings file");
}
} // namespace

namespace fuzz
{
void setUpOnce()
{
    static const bool done = []
    {
        privateHome = new juce::File (makePrivateHome());
        privateHome->createDirectory();
        // Set before the framework starts, because the framework finds the user's folders through
        // HOME.
        setenv ("HOME", privateHome->getFullPathName().toRawUTF8(), 1);
        std::atexit ([] { privateHome->deleteRecursively(); });
        // A second barrier behind the settings: clients that honour these variables are sent to a
        // port on this machine.
        setenv ("http_proxy", "http://127.0.0.1:9", 1);
        setenv ("https_proxy", "http://127.0.0.1:9", 1);

        framework = new juce::ScopedJuceInitialiser_GUI();
        writeSettingsWithoutChecks();
        return true;
    }();

    juce::ignoreUnused (done);
}

Pellomir2AudioProcessor& processor()
{
    static auto* instance = []
    {
        setUpOnce();
        auto* p = new Pellomir2AudioProcessor();

        if (p->updateManager.updatesEnabled || p->updateManager.offersEnabled)
            fail ("the update check is on");

        // prepareToPlay() does not itself record the rate and block size in the base class, so
        // they are stored first.
        p->setRateAndBufferSizeDetails (sampleRate, blockSize);
        p->prepareToPlay (sampleRate, blockSize);
        return p;
    }();

    return *instance;
}

void resetParameters (Pellomir2AudioProcessor& p)
{
    // Both calls use the normalised 0 to 1 scale, so no conversion is needed.
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void checkParameters (Pellomir2AudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();
        const auto normalised = ranged->getValue();
        const auto raw = p.apvts.getRawParameterValue (id)->load();
        const auto& range = ranged->getNormalisableRange();

        // NaN compares false with both bounds and would pass the range test alone, hence isfinite.
        // The same holds for the raw value, which is in the parameter's own units.
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail (id + " normalised " + juce::String (normalised));

        if (! std::isfinite (raw) || raw < range.start || raw > range.end)
            fail (id + " value " + juce::String (raw));
    }
}

void renderAndCheck (Pellomir2AudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, renderedBlockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 3; ++block)
    {
        // The buffer is refilled each time because processing overwrites it. The sine runs on
        // across blocks, block 1 starting at sample 64, and the second channel is one radian
        // ahead.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < renderedBlockSize; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.7f * (float) (block * renderedBlockSize + i) + (float) c));

        p.processBlock (buffer, midi);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < renderedBlockSize; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    fail ("output not finite");
    }
}
} // namespace fuzz
