// Loads the built VST3 and LV2 bundles through the framework's own plug-in
// hosting, as a host would, and checks what a host sees of them.
#include "hosts/RenderCases.h"
#include "support/AllocationCounter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <juce_audio_utils/juce_audio_utils.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <limits>

namespace
{
using renders::findParameter;

// Runs the message loop for a while, since wrappers and hosting code deliver parameter, latency
// and editor changes as messages that would otherwise wait.
void pump (int milliseconds = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

struct Format
{
    const char* name;
    bool isVst3;
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo (const Format& format, std::ostream* stream) { *stream << format.name; }

// Finds the plug-in in the built bundle and creates an instance. On failure it records a test
// failure and returns null, so callers have to check before use.
std::unique_ptr<juce::AudioPluginInstance> load (const Format& format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;

    if (format.isVst3)
    {
        pluginFormat = std::make_unique<juce::VST3PluginFormat>();
        pluginFormat->findAllTypesForFile (found, PELLOMIR2_VST3_BUNDLE);
    }
    else
    {
        // Only our bundle's folder: scanning every system folder loads unrelated plug-ins.
        pluginFormat = std::make_unique<juce::LV2PluginFormat>();
        const juce::File bundle (PELLOMIR2_LV2_BUNDLE);
        // An LV2 plug-in is looked up by its URI, not by file, so the bundle's folder has to be
        // searched before the URI can be found.
        pluginFormat->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                             false, false);
        pluginFormat->findAllTypesForFile (found, PELLOMIR2_LV2_URI);
    }

    if (found.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in the " << format.name << " bundle";
        return {};
    }

    juce::String error;
    auto instance = pluginFormat->createInstanceFromDescription (*found[0], renders::sampleRate, renders::blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << error;
    // Lets messages posted while the instance was created arrive before a test looks at it.
    pump();
    return instance;
}

/** Offset of the first "VC2!" in the blob, or -1. */
int findChunk (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    // Written as i + 4 <= size because size - 4 would wrap round for a block of fewer than four
    // bytes.
    for (size_t i = 0; i + 4 <= block.getSize(); ++i)
        if (std::memcmp (bytes + i, "VC2!", 4) == 0)
            return (int) i;
    return -1;
}

/** Both wrappers store the plug-in's chunk as the framework's base-64 text
    ("size.data") inside their own container: find and decode it. */
juce::MemoryBlock pluginChunk (const juce::MemoryBlock& hostState)
{
    // The VST3 host keeps the component's state under "IComponent".
    if (const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        // A blob that is not in the framework's binary XML form gives no outer element, and a
        // component text that fails to decode falls through too; both end up in the search below.
        juce::MemoryBlock decoded;
        if (auto* component = outer->getChildByName ("IComponent"))
            if (decoded.fromBase64Encoding (component->getAllSubText()))
                return decoded;
    }

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (hostState.getData()), (int) hostState.getSize());
    for (int start = 0; start < text.length(); ++start)
    {
        // The text wanted starts with its size, so only the first digit of a number is a
        // candidate: in "412.Zk" the search starts at the 4, never at the 1 or the 2.
        if (! juce::CharacterFunctions::isDigit (text[start]) || (start > 0 && juce::CharacterFunctions::isDigit (text[start - 1])))
            continue;
        auto end = start;
        while (end < text.length() && (juce::CharacterFunctions::isLetterOrDigit (text[end]) || text[end] == '.' || text[end] == '+' || text[end] == '/'))
            ++end;
        juce::MemoryBlock decoded;
        // Other runs of characters may decode by chance, so the result counts only when it holds
        // the chunk marker. Runs of 16 characters or fewer are not tried.
        if (end - start > 16 && decoded.fromBase64Encoding (text.substring (start, end)) && findChunk (decoded) >= 0)
            return decoded;
        // Continues after the whole run, so digits in the middle of a rejected run are not tried
        // as new starts.
        start = end;
    }
    return {};
}

/** The plug-in's own state chunk (the state XML) inside the host's blob, as text. */
juce::String pluginStateText (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto state = pluginChunk (hostState);
    const auto offset = findChunk (state);
    // No chunk gives an empty string, which callers must tell apart from a real state: two empty
    // strings would compare as equal.
    if (offset < 0)
        return {};

    const auto* bytes = static_cast<const char*> (state.getData()) + offset;
    juce::uint32 length = 0;
    // The length follows the four marker bytes and the text starts at byte 8. It is copied out
    // because the chunk may start at an address not aligned for a 32-bit read.
    std::memcpy (&length, bytes + 4, 4);
    // The stored length is limited to what follows the header: in a block of 100 bytes with the
    // chunk at 0, a length of 500 yields 92 bytes.
    return juce::String::fromUTF8 (bytes + 8, (int) juce::jmin ((size_t) length, state.getSize() - (size_t) offset - 8));
}

void fillWithTone (juce::AudioBuffer<float>& block, int blockIndex)
{
    // The phase runs on from block to block, so consecutive indices join without a jump. The
    // channel number shifts the phase, which makes the two channels differ.
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (c, i, 0.5f * std::sin (0.3f * (float) (blockIndex * block.getNumSamples() + i) + (float) c));
}

class HostHarness : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        // Loading happens here and not in a constructor, since a fatal failure in SetUp keeps the
        // test body from running. The tests can therefore use the plug-in without a null check.
        plugin = load (GetParam());
        ASSERT_NE (plugin, nullptr) << "could not load the " << GetParam().name << " bundle";
    }

    void TearDown() override
    {
        // The instance goes first and the loop runs after it, so messages left by its destruction
        // do not spill into the next test.
        plugin.reset();
        pump();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_P (HostHarness, Identity)
{
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Pellomir 2");
    EXPECT_EQ (description.manufacturerName, "Quorvane");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    if (GetParam().isVst3)
    {
        EXPECT_EQ (description.version, "1.0.0");
        EXPECT_TRUE (description.category.contains ("Dynamics")) << description.category;
    }
}

TEST_P (HostHarness, ParametersAsTheHostSeesThem)
{
    // The field "listed" marks the choices whose text is checked in both formats; the field
    // "automatable" is compared for VST3 only.
    struct Row { const char* name; const char* text; bool automatable; bool listed; };
    const Row rows[] = {
        { "On", "On", true, true },
        { "Processing", "-20.0", true, false },
        { "Intensity", "4.0:1", true, false },
        { "Sharpness", "10", true, false },
        { "Frequency Range", "High", true, true },
        { "quality", "good", false, true },
        { "mix", "100.0", true, false },
        { "Make Up", "0.0", true, false },
        { "Output Mode", "normal", false, true },
    };

    // LV2 has no parameter order of its own, and JUCE's LV2 hosting formats
    // values itself: order, texts and automation are the VST3 host's to check,
    // except the listed choices, whose labels an LV2 host reads from the bundle.
    const auto& parameters = plugin->getParameters();
    // Nine parameters of the plug-in plus the wrapper's bypass. The loop stops at 9, so the bypass
    // is checked by itself at the end.
    ASSERT_EQ (parameters.size(), 10);
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (rows[i].name);
        auto* parameter = findParameter (*plugin, rows[i].name);
        ASSERT_NE (parameter, nullptr);
        if (GetParam().isVst3)
        {
            // Comparing pointers shows that the parameter found by name also stands at this index
            // in the host's list.
            EXPECT_EQ (parameters[i], parameter) << "host order";
            EXPECT_EQ (parameter->getCurrentValueAsText(), rows[i].text);
            EXPECT_EQ (parameter->isAutomatable(), rows[i].automatable);
        }
        else if (rows[i].listed)
        {
            EXPECT_EQ (parameter->getCurrentValueAsText(), rows[i].text);
        }
    }

    // The wrapper adds its own bypass; the processor offers none.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_TRUE (bypass->getName (100).containsIgnoreCase ("bypass")) << bypass->getName (100);
}

TEST_P (HostHarness, LatencyAndHostBypass)
{
    plugin->setRateAndBufferSizeDetails (renders::sampleRate, renders::blockSize);
    plugin->prepareToPlay (renders::sampleRate, renders::blockSize);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, renders::blockSize);
    block.clear();
    plugin->processBlock (block, midi); // LV2 reports its latency through an output port
    // A latency change reaches the host side through the message loop, so the value is read only
    // after it has run.
    pump (300);
    EXPECT_EQ (plugin->getLatencySamples(), 70);

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    // Four silent blocks let the bypass take effect and push earlier audio out of the delay before
    // the impulse is sent.
    for (int i = 0; i < 4; ++i)
    {
        block.clear();
        plugin->processBlock (block, midi);
    }
    block.clear();
    block.setSample (0, 10, 0.5f);
    block.setSample (1, 10, -0.25f);
    plugin->processBlock (block, midi);
    // A bypassed plug-in still has to delay by its latency: the impulse at sample 10 comes out at
    // 10 + 70 = 80. The comparison is exact, so bypass may not alter the samples, and the 80
    // samples before it must be pure zero.
    EXPECT_EQ (block.getSample (0, 80), 0.5f);
    EXPECT_EQ (block.getSample (1, 80), -0.25f);
    EXPECT_EQ (block.getMagnitude (0, 0, 80), 0.0f);
    plugin->releaseResources();
}

TEST_P (HostHarness, StateChunkAndRoundTripIntoASecondInstance)
{
    auto* processing = findParameter (*plugin, "Processing");
    ASSERT_NE (processing, nullptr);
    // The host sets values from 0 to 1, so the parameter itself converts the text "-45" first.
    processing->setValueNotifyingHost (processing->getValueForText ("-45"));
    // A wrapper may take the change on its next block.
    plugin->prepareToPlay (renders::sampleRate, renders::blockSize);
    juce::AudioBuffer<float> block (2, renders::blockSize);
    block.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);
    plugin->releaseResources();
    pump();

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto state = pluginChunk (hostState);
    const auto offset = findChunk (state);
    ASSERT_GE (offset, 0) << "no state chunk inside the host's blob";

    const auto* bytes = static_cast<const char*> (state.getData()) + offset;
    juce::uint32 length = 0;
    std::memcpy (&length, bytes + 4, 4);
    // The chunk is 8 bytes of header, the text and one closing zero, so 9 + length bytes. With a
    // text of 1000 bytes the zero lies at byte 1008 and the chunk ends at 1009.
    ASSERT_LE ((size_t) offset + 9 + length, state.getSize());
    EXPECT_EQ (bytes[8 + length], 0);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) length));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Pellomir2");
    // One child for each of the plug-in's own parameters; the wrapper's bypass is not part of this
    // state.
    EXPECT_EQ (xml->getNumChildElements(), 9);
    EXPECT_EQ (xml->getChildByAttribute ("id", "Processing")->getDoubleAttribute ("value"), -45.0);
    EXPECT_TRUE (juce::String::fromUTF8 (bytes + 8, (int) length).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Pellomir2"));

    auto second = load (GetParam());
    ASSERT_NE (second, nullptr);
    second->setStateInformation (hostState.getData(), (int) hostState.getSize());
    pump();

    juce::MemoryBlock secondHostState;
    second->getStateInformation (secondHostState);
    const auto again = pluginChunk (secondHostState);
    const auto secondOffset = findChunk (again);
    ASSERT_GE (secondOffset, 0);
    // Compares from the marker through the closing zero, leaving out the host's container around
    // it. The length field is inside this range, so a longer or shorter text fails as well.
    EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (again.getData()) + secondOffset, 9 + length),
               juce::MemoryBlock (bytes, 9 + length))
        << "the chunk changed on its way through a second instance";
    second.reset();
}

TEST_P (HostHarness, RendersLikeTheProcessorInProcess)
{
    const juce::File references (PELLOMIR2_REFERENCE_RENDERS);
    for (const auto& renderCase : renders::cases())
    {
        // Cases not marked as exact in LV2 are compared through VST3 only.
        if (! GetParam().isVst3 && ! renderCase.exactInLv2)
            continue;
        SCOPED_TRACE (renderCase.name);
        // Each case gets an instance of its own, so no settings or audio left from the case before
        // can reach the result.
        auto instance = load (GetParam());
        ASSERT_NE (instance, nullptr);
        const auto hosted = renders::render (*instance, renderCase, [] { pump (100); });
        const auto expected = renders::read (references.getChildFile (renderCase.name), 2);
        // Must hold before the loop below, which uses one index for both buffers.
        ASSERT_EQ (expected.getNumSamples(), hosted.getNumSamples());

        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < hosted.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (hosted.getSample (c, i) - expected.getSample (c, i)));
        EXPECT_LT (largest, 1.0e-6f);
        // Two silent buffers would also agree, so the render has to contain sound too.
        EXPECT_GT (hosted.getMagnitude (0, 0, hosted.getNumSamples()), 0.01f) << "silent render";
    }
}

// A NaN from the host reaches the plug-in through the VST3 controller's
// setParamNormalized and the process call's parameter changes, and through the
// LV2 wrapper's messages: the plug-in keeps its last value and plays on.
// The framework's LV2 wrapper rounds a choice's NaN to the first choice before
// the plug-in sees it, so there only the continuous and on/off ones are sent NaN.
TEST_P (HostHarness, NaNFromTheHostLeavesTheLastValue)
{
    plugin->setRateAndBufferSizeDetails (renders::sampleRate, renders::blockSize);
    plugin->prepareToPlay (renders::sampleRate, renders::blockSize);
    juce::AudioBuffer<float> block (2, renders::blockSize);
    juce::MidiBuffer midi;
    auto blockIndex = 0;
    // Plays blocks of tone, runs the message loop and returns how many samples were NaN or
    // infinite. The block index lives outside, so the tone continues from one call to the next.
    const auto play = [&] (int blocks)
    {
        auto broken = 0;
        for (int b = 0; b < blocks; ++b)
        {
            fillWithTone (block, blockIndex++);
            plugin->processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    broken += std::isfinite (block.getSample (c, i)) ? 0 : 1;
        }
        pump();
        return broken;
    };

    for (auto* parameter : plugin->getParameters())
    {
        // On/off parameters may count as discrete too, hence the extra isBoolean test that keeps
        // them in for LV2.
        if (parameter == plugin->getBypassParameter()
            || (! GetParam().isVst3 && parameter->isDiscrete() && ! parameter->isBoolean()))
            continue;

        SCOPED_TRACE (parameter->getName (100));
        // Sets a valid value and plays it in before the state is recorded, so the text holds the
        // value that has to survive the NaN.
        parameter->setValueNotifyingHost (0.25f);
        play (2);
        const auto before = pluginStateText (*plugin);
        ASSERT_TRUE (before.isNotEmpty());

        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (play (4), 0) << "samples not finite";
        // The whole state is compared, so a NaN that disturbed a different parameter would show as
        // well.
        EXPECT_EQ (pluginStateText (*plugin), before) << "the NaN changed the plug-in's values";

        // Puts the parameter back before the next one is tried, and shows that a valid value is
        // still handled after a NaN.
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        EXPECT_EQ (play (4), 0) << "samples not finite after a valid value";
    }
    plugin->releaseResources();
}

// The host gets the plug-in's own editor, at the size of the GUI scale setting.
TEST_P (HostHarness, EditorOpensAtItsBaseSize)
{
    // The framework's LV2 hosting builds the plug-in's UI as an X11 window.
    if (! GetParam().isVst3 && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the LV2 editor needs a display";

    ASSERT_TRUE (plugin->hasEditor());
    // The caller owns the editor that comes back, hence the unique_ptr.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    pump (200);
    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (editor->getHeight(), 650);
    // The editor has to be gone before TearDown deletes the plug-in it belongs to.
    editor.reset();
    pump();
}

// The last argument names the runs after the format, so a test ends in "/VST3" or "/LV2" instead
// of an index. Such names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Formats, HostHarness,
                          ::testing::Values (Format { "VST3", true }, Format { "LV2", false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The VST3's own process call, counted on its own: the harness fills in the
// process data before counting, so nothing of the host side is in the count.
TEST (Vst3ProcessCall, AllocatesNothing)
{
    auto plugin = load (Format { "VST3", true });
    ASSERT_NE (plugin, nullptr);
    plugin->setRateAndBufferSizeDetails (renders::sampleRate, renders::blockSize);
    plugin->prepareToPlay (renders::sampleRate, renders::blockSize);

    // The cast from a void pointer is valid only because this instance comes from the VST3 format.
    auto* component = static_cast<Steinberg::Vst::IComponent*> (plugin->getPlatformSpecificData());
    ASSERT_NE (component, nullptr);
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    // A successful query adds a reference, which the release call after the counting gives back.
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)),
               Steinberg::kResultOk);

    juce::AudioBuffer<float> input (2, renders::blockSize), output (2, renders::blockSize);
    output.clear();
    // The buses keep just a pointer to these arrays, so the arrays must live until the last
    // process call.
    std::array<float*, 2> inputChannels { input.getWritePointer (0), input.getWritePointer (1) };
    std::array<float*, 2> outputChannels { output.getWritePointer (0), output.getWritePointer (1) };
    Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputChannels.data();
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputChannels.data();

    // Parameter changes, events and context stay null as the constructor sets them, so the calls
    // measure audio alone.
    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = renders::blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;

    constexpr int blocks = 16;
    // Results are stored here and checked after the counting, because a failing expectation would
    // allocate memory itself.
    std::array<Steinberg::tresult, blocks> results {};
    std::int64_t allocations = 0, releases = 0;
    fillWithTone (input, 0);
    processor->process (data); // the first call may size what the wrapper keeps
    {
        const ScopedAllocationCheck check;
        for (auto& result : results)
            result = processor->process (data);
        // The counts are copied out while the check still exists; the expectations need them after
        // its scope has ended.
        allocations = check.getNumAllocations();
        releases = check.getNumDeallocations();
    }
    processor->release();

    for (const auto result : results)
        EXPECT_EQ (result, Steinberg::kResultTrue);
    EXPECT_EQ (allocations, 0) << "in " << blocks << " process calls";
    EXPECT_EQ (releases, 0) << "in " << blocks << " process calls";
    // A plug-in that did nothing would allocate nothing either, so the output must hold sound.
    EXPECT_GT (output.getMagnitude (0, renders::blockSize), 0.01f) << "the plug-in did not play";
    plugin->releaseResources();
}

int main (int argc, char** argv)
{
    // Created first, so it is destroyed last, after the framework's shutdown.
    TestEnvironment environment;
    ::testing::InitGoogleTest (&argc, argv);
    // Starts the message manager that pump relies on and keeps it alive until all tests have run.
    juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
