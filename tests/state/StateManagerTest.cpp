#include "core/StateManager.h"
#include "state/ScopedFreshHome.h"
#include "support/ParameterTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Values = std::map<juce::String, float>;

const Values layoutDefaults {
    { "On", 1.0f },        { "Processing", -20.0f }, { "Intensity", 4.0f }, { "Sharpness", -10.0f }, { "FrequencyRange", 2.0f },
    { "Quality", 1.0f },   { "Mix", 100.0f },        { "MakeupGain", 0.0f }, { "OutputMode", 0.0f },
};

const Values otherValues {
    { "On", 0.0f },      { "Processing", -33.3f }, { "Intensity", 7.5f },  { "Sharpness", -2.5f }, { "FrequencyRange", 0.0f },
    { "Quality", 3.0f }, { "Mix", 42.0f },         { "MakeupGain", 6.5f }, { "OutputMode", 2.0f },
};

bool isExcluded (const juce::String& id) { return getExcludedParameterIDs().contains (id); }

std::unique_ptr<juce::XmlElement> xml (const juce::String& text) { return juce::parseXML (text); }

// Found through the source folder the build names, since __FILE__ may be relative to the build folder.
juce::File goldenPresetFile() { return juce::File (PELLOMIR2_TESTS_SOURCE_DIR).getChildFile ("state/default.preset"); }

// Deep enough to overflow the stack of a recursive parser.
juce::String deeplyNested()
{
    return "<Pellomir2>" + juce::String::repeatedString ("<PARAM>", 100000);
}

juce::MemoryBlock chunkAround (const std::string& bytes)
{
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream out (chunk, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) bytes.size()); // little-endian
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    out.flush();
    return chunk;
}

juce::MemoryBlock chunkAround (const juce::String& text) { return chunkAround (text.toStdString()); }

juce::MemoryBlock chunkOf (StateManager& state)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*state.getState (false), chunk);
    return chunk;
}

// Records the change gestures that a host would see.
struct GestureRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        events.push_back ("begin " + p->getParameters()[index]->getName (100));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        events.push_back ("end " + p->getParameters()[index]->getName (100));
    }

    std::vector<juce::String> events;
};

// Long enough for the tree's timer to hand the changes to the undo manager.
void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (300); }

class StateTest : public ::testing::Test
{
protected:
    void set (const Values& values)
    {
        for (const auto& [id, value] : values)
        {
            auto& p = host.parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }
    }

    void expectValues (const Values& expected)
    {
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (host.value (id), value, 1.0e-4f) << id;
    }

    Values valuesWith (const Values& base, const Values& changes)
    {
        auto result = base;
        for (const auto& [id, value] : changes)
            result[id] = value;
        return result;
    }

    juce::File scratch (const juce::String& name) { return presetsFolder().getChildFile (name); }
    juce::File presetsFolder() { return state.presetsFolder; }

    ScopedFreshHome home;
    ParameterTreeHost host;
    StateManager state { host.apvts, getExcludedParameterIDs() };
};
} // namespace

//==============================================================================
TEST_F (StateTest, FreshSettingsReadDefaultsAndTheFileWaitsForAChange)
{
    const auto settingsFile = state.getFile();
    EXPECT_EQ (settingsFile.getFullPathName(),
               juce::File ("~").getChildFile ("Quorvane/Pellomir 2/Pellomir 2.settings").getFullPathName());
    EXPECT_TRUE (settingsFile.isAChildOf (juce::File ("~")));

    EXPECT_EQ (state.getDoubleValue (state.scaleSetting.key, state.scaleSetting.defaultValue), 1.0);
    EXPECT_FALSE (state.getBoolValue (state.tooltipSetting.key, state.tooltipSetting.defaultValue));
    EXPECT_TRUE (state.getBoolValue (state.updatesSetting.key, state.updatesSetting.defaultValue));
    EXPECT_TRUE (state.getBoolValue (state.offersSetting.key, state.offersSetting.defaultValue));

    EXPECT_EQ (state.presetsFolder, settingsFile.getSiblingFile ("Presets"));
    EXPECT_TRUE (state.presetsFolder.isDirectory());
    EXPECT_FALSE (settingsFile.exists());

    // Written once, when 3 s have passed since the change.
    const auto changed = juce::Time::getMillisecondCounter();
    state.setValue (state.scaleSetting.key, 1.25);

    while (! settingsFile.exists() && juce::Time::getMillisecondCounter() - changed < 6000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    ASSERT_TRUE (settingsFile.exists());
    EXPECT_GE (juce::Time::getMillisecondCounter() - changed, 2950u);

    juce::PropertiesFile reread (StateManager::makeSettingsOptions());
    EXPECT_EQ (reread.getDoubleValue ("ScaleSetting"), 1.25);
    EXPECT_FALSE (reread.containsKey ("TooltipSetting"));
}

TEST (StateSettings, DestructionSavesAPendingChange)
{
    ScopedFreshHome home;
    ParameterTreeHost host;
    juce::File settingsFile;
    {
        StateManager state (host.apvts, getExcludedParameterIDs());
        settingsFile = state.getFile();
        state.setValue ("TooltipSetting", true);
        ASSERT_FALSE (settingsFile.exists());
    }
    ASSERT_TRUE (settingsFile.exists());

    StateManager reread (host.apvts, getExcludedParameterIDs());
    EXPECT_TRUE (reread.getBoolValue ("TooltipSetting", false));
}

// Each instance reads the file once; a save writes only what that instance changed.
TEST (StateSettings, InstancesKeepEachOthersChanges)
{
    ScopedFreshHome home;
    ParameterTreeHost host;
    auto earlier = std::make_unique<StateManager> (host.apvts, getExcludedParameterIDs());
    earlier->setValue ("OffersSetting", false);

    {
        StateManager later (host.apvts, getExcludedParameterIDs());
        later.setValue ("ScaleSetting", 1.25);
        later.setValue ("UpdatesSetting", false);
        later.setValue ("UpdatesSetting", true); // changed back: still this instance's choice
    }

    // Saved after its delay, on top of what the later instance wrote meanwhile.
    earlier->setValue ("TooltipSetting", true);
    const auto settingsFile = earlier->getFile();
    const auto changed = juce::Time::getMillisecondCounter();

    const auto reread = [&] { return std::make_unique<juce::PropertiesFile> (StateManager::makeSettingsOptions()); };

    while (! reread()->containsKey ("TooltipSetting") && juce::Time::getMillisecondCounter() - changed < 6000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (earlier->getDoubleValue ("ScaleSetting", 1.0), 1.0) << "read once, at construction";
    earlier.reset();

    const auto saved = reread();
    EXPECT_TRUE (saved->getBoolValue ("TooltipSetting", false));
    EXPECT_FALSE (saved->getBoolValue ("OffersSetting", true));
    EXPECT_EQ (saved->getDoubleValue ("ScaleSetting", 1.0), 1.25);
    EXPECT_TRUE (saved->getBoolValue ("UpdatesSetting", false));
    EXPECT_TRUE (saved->containsKey ("UpdatesSetting"));
}

namespace
{
juce::File settingsFile() { return StateManager::makeSettingsOptions().getDefaultFile(); }

void writeSettingsFile (const std::string& bytes)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));
}

std::string settingsFileBytes()
{
    juce::MemoryBlock bytes;
    settingsFile().loadFileAsData (bytes);
    return bytes.toString().toStdString();
}
} // namespace

// Every instance reads the file as it is made, so a damaged one must neither crash nor hang it.
TEST (StateSettings, DamagedFilesReadAsDefaultsAndStayUntilASettingChanges)
{
    const std::string valid = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                              "  <VALUE name=\"ScaleSetting\" val=\"1.25\"/>\r\n  <VALUE name=\"UpdatesSetting\" val=\"0\"/>\r\n"
                              "</PROPERTIES>\r\n";
    std::string deep = "<PROPERTIES>";
    for (int i = 0; i < 100000; ++i)
        deep += "<VALUE>";

    struct Row
    {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        { "self-referencing entity", R"(<!DOCTYPE PROPERTIES [<!ENTITY a "x&a;">]><PROPERTIES><VALUE name="ScaleSetting" val="&a;"/></PROPERTIES>)" },
        { "nested 100000 deep", deep },
        { "processing instruction followed by text", valid + "<?note?>x" },
        { "invalid UTF-8 lead byte at the end", "<E a=\"\xff" },
        { "cut short", valid.substr (0, valid.size() / 2) },
        { "empty", "" },
        { "another root", R"(<SETTINGS><VALUE name="ScaleSetting" val="1.25"/></SETTINGS>)" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ScopedFreshHome home;
        ParameterTreeHost host;
        writeSettingsFile (row.bytes);

        {
            StateManager state (host.apvts, getExcludedParameterIDs());
            EXPECT_EQ (state.getAllProperties().size(), 0);
            EXPECT_EQ (state.getDoubleValue (state.scaleSetting.key, 1.0), 1.0);
            EXPECT_TRUE (state.getBoolValue (state.updatesSetting.key, true));
        }

        EXPECT_TRUE (settingsFileBytes() == row.bytes) << "kept while nothing changed";

        {
            StateManager state (host.apvts, getExcludedParameterIDs());
            state.setValue (state.offersSetting.key, false);
        }

        juce::PropertiesFile reread (StateManager::makeSettingsOptions());
        EXPECT_EQ (reread.getAllProperties().size(), 1);
        EXPECT_EQ (reread.getValue ("OffersSetting"), "0");
    }
}

// Existing users' files read here, and files written here read in the framework.
TEST (StateSettings, FileFormatIsTheFrameworksBothWays)
{
    ScopedFreshHome home;
    ParameterTreeHost host;
    juce::XmlElement xmlValue ("Window");
    xmlValue.setAttribute ("bounds", "1 2 3 4");

    {
        juce::PropertiesFile framework (StateManager::makeSettingsOptions());
        framework.setValue ("ScaleSetting", 1.1);
        framework.setValue ("TooltipSetting", true);
        framework.setValue ("Other", "kept <&> \"as\" \u00e9crit");
        framework.setValue ("AsXml", &xmlValue);
        ASSERT_TRUE (framework.save());
    }

    const auto frameworkValues = juce::PropertiesFile (StateManager::makeSettingsOptions()).getAllProperties();

    {
        StateManager state (host.apvts, getExcludedParameterIDs());
        EXPECT_TRUE (state.getAllProperties() == frameworkValues) << state.getAllProperties().getDescription();
        EXPECT_EQ (state.getDoubleValue (state.scaleSetting.key, 1.0), 1.1);
        EXPECT_TRUE (state.getBoolValue (state.tooltipSetting.key, false));
        state.setValue (state.offersSetting.key, false);
    }

    const auto ours = settingsFileBytes();
    juce::PropertiesFile framework (StateManager::makeSettingsOptions());
    auto expected = frameworkValues;
    expected.set ("OffersSetting", "0");
    EXPECT_TRUE (framework.getAllProperties() == expected) << framework.getAllProperties().getDescription();

    ASSERT_TRUE (framework.save());
    EXPECT_EQ (settingsFileBytes(), ours) << "written byte for byte as the framework writes it";
}

namespace
{
// Another process holding the settings lock, as one that hangs or is slow inside it would.
// flock(1) takes the same kind of lock as the program.
class LockHolder
{
public:
    explicit LockHolder (const juce::File& lockFile)
    {
        held.create();
        const juce::StringArray command { "flock", "-x", lockFile.getFullPathName(), "sh", "-c",
                                          "echo locked; while [ -e \"$1\" ]; do sleep 0.05; done", "sh",
                                          held.getFullPathName() };
        char answer[8] {};
        holding = process.start (command, juce::ChildProcess::wantStdOut) && process.readProcessOutput (answer, 7) == 7
                  && juce::String (answer) == "locked\n";
    }

    ~LockHolder() { release(); }

    void release()
    {
        held.deleteFile();
        process.waitForProcessToFinish (5000);
    }

    bool isHolding() const { return holding; }

private:
    juce::File held { juce::File::createTempFile ("held") };
    juce::ChildProcess process;
    bool holding = false;
};

double millisecondsSince (double start) { return juce::Time::getMillisecondCounterHiRes() - start; }

void pumpFor (double milliseconds, std::function<bool()> until = [] { return false; })
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    while (millisecondsSince (start) < milliseconds && ! until())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace

TEST (StateSettings, ALockHeldByAnotherProcessDelaysInstancesOnlyBriefly)
{
    ScopedFreshHome home;
    ParameterTreeHost host;
    writeSettingsFile (R"(<PROPERTIES><VALUE name="ScaleSetting" val="1.25"/></PROPERTIES>)");
    const auto savedTooltips = [] { return juce::String (settingsFileBytes()).contains ("TooltipSetting"); };

    // One lock per user, beside the file.
    LockHolder holder (settingsFile().getSiblingFile ("Pellomir 2.settings.lock"));
    ASSERT_TRUE (holder.isHolding());

    const auto constructing = juce::Time::getMillisecondCounterHiRes();
    auto state = std::make_unique<StateManager> (host.apvts, getExcludedParameterIDs());
    EXPECT_LT (millisecondsSince (constructing), 2000.0);
    EXPECT_EQ (state->getDoubleValue (state->scaleSetting.key, 1.0), 1.25) << "read without the lock in the end";

    // The delayed save (3 s) waits about a second for the lock, gives up, and tries again later.
    state->setValue (state->tooltipSetting.key, true);
    pumpFor (4500.0);
    EXPECT_FALSE (savedTooltips()) << "written while another process held the lock";

    holder.release();
    pumpFor (6000.0, savedTooltips);
    EXPECT_TRUE (savedTooltips()) << "not written once the lock was free";

    // The save at destruction does not wait for long either.
    LockHolder again (settingsFile().getSiblingFile ("Pellomir 2.settings.lock"));
    ASSERT_TRUE (again.isHolding());
    state->setValue (state->offersSetting.key, false);
    const auto destroying = juce::Time::getMillisecondCounterHiRes();
    state.reset();
    EXPECT_LT (millisecondsSince (destroying), 2000.0);
}

// The framework's number reading overflows on long exponents; settings read as the state does.
TEST (StateSettings, NumbersReadAsTheStatesNumbers)
{
    ScopedFreshHome home;
    ParameterTreeHost host;
    StateManager state (host.apvts, getExcludedParameterIDs());
    const auto infinity = std::numeric_limits<double>::infinity();

    struct Row
    {
        const char* text;
        double number;
    };
    const Row rows[] = {
        { "1.25", 1.25 },
        { "0.9", 0.9 },
        { "1e2147483648", infinity },
        { "-1e2147483648", -infinity },
        { "1e-2147483648", 0.0 },
        { " +1.1x", 1.1 },
        { "abc", 0.0 },
        { "0x10", 0.0 },
        { "", 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        state.setValue ("Key", row.text);
        EXPECT_EQ (state.getDoubleValue ("Key", 7.0), row.number);
    }

    EXPECT_EQ (state.getDoubleValue ("Absent", 7.0), 7.0);
}

//==============================================================================
TEST_F (StateTest, FreshChunkLayout)
{
    const auto chunk = chunkOf (state);
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    const auto size = chunk.getSize();

    ASSERT_GT (size, 9u);
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    const auto length = (size_t) bytes[4] | ((size_t) bytes[5] << 8) | ((size_t) bytes[6] << 16) | ((size_t) bytes[7] << 24);
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) length);
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <Pellomir2 VersionNumber="65536">)")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.endsWith ("</Pellomir2>"));

    const auto root = xml (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumChildElements(), 9);
    for (const auto& [id, value] : layoutDefaults)
    {
        auto* child = root->getChildByAttribute ("id", id);
        ASSERT_NE (child, nullptr) << id;
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), value) << id;
    }
}

TEST_F (StateTest, ChunkReadingRules)
{
    const auto good = chunkOf (state);

    const auto withLength = [&] (juce::uint32 length)
    {
        auto chunk = good;
        auto* bytes = static_cast<juce::uint8*> (chunk.getData());
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = (juce::uint8) (length >> (8 * i));
        return chunk;
    };
    const auto truncated = [&] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    const auto withByte = [&] (size_t index, char value)
    {
        auto chunk = good;
        static_cast<char*> (chunk.getData())[index] = value;
        return chunk;
    };
    const auto xmlLength = (juce::uint32) good.getSize() - 9;
    const juce::String tail = "</Pellomir2>";

    // The offset of the n-th parameter element in the chunk.
    const auto paramOffset = [&] (int n)
    {
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, (int) xmlLength);
        int index = -1;
        for (int i = 0; i < n; ++i)
            index = text.indexOf (index + 1, "<PARAM");
        return (size_t) (8 + index);
    };
    const auto withTrailer = [&]
    {
        auto chunk = withLength (xmlLength + 1 + 4);
        chunk.append ("<x/>", 4);
        return chunk;
    };

    struct Row
    {
        const char* name;
        juce::MemoryBlock chunk;
        int children; // -1: ignored
    };
    const Row rows[] = {
        { "well formed", good, 9 },
        { "8 bytes", truncated (8), -1 },
        { "empty", juce::MemoryBlock(), -1 },
        { "wrong magic", withByte (3, '?'), -1 },
        { "length 0", withLength (0), -1 },
        { "length with the top bit set", withLength (0x80000000u | xmlLength), -1 },
        { "length past the data", withLength (xmlLength + 1000), 9 },
        { "length short of the text", withLength (xmlLength - (juce::uint32) tail.length()), -1 },
        { "NUL inside the text", withByte (paramOffset (4), 0), -1 },
        { "length covering bytes after the NUL", withTrailer(), 9 },
        { "text not XML", [] { juce::MemoryBlock c ("VC2!\x05\0\0\0hello\0", 14); return c; }(), -1 },
        { "elements nested 100000 deep", chunkAround (deeplyNested()), -1 },
        // Crafted text that made the framework's parser overrun, recurse or hang.
        { "invalid UTF-8", chunkAround (std::string ("<Pellomir2>\xff")), -1 },
        { "invalid UTF-8 in a value", chunkAround (std::string ("<Pellomir2><PARAM id=\"Mix\" value=\"5\xc3\"/></Pellomir2>")), -1 },
        { "character reference cut off", chunkAround (std::string ("<Pellomir2>&#x")), -1 },
        { "self-referencing entity", chunkAround (std::string (R"(<!DOCTYPE r [<!ENTITY a "x&a;">]><Pellomir2>&a;</Pellomir2>)")), -1 },
        { "processing instruction without a target", chunkAround (std::string ("<Pellomir2><?" "?>x</Pellomir2>")), -1 },
        { "entity never declared", chunkAround (std::string (R"(<Pellomir2><PARAM id="Mix" value="&half;"/></Pellomir2>)")), -1 },
        { "processing instruction, comment and text inside", chunkAround (std::string (
              R"(<Pellomir2><?note x?><!-- c --> text <PARAM id="Mix" value="5"/></Pellomir2>)")), 2 },
        { "another declared encoding is read as UTF-8", chunkAround (std::string (
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Pellomir2><PARAM id=\"\xc3\xa9\"/></Pellomir2>")), 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto result = StateManager::readStateChunk (row.chunk.getData(), (int) row.chunk.getSize());
        EXPECT_EQ (result != nullptr ? result->getNumChildElements() : -1, row.children);
    }

    EXPECT_EQ (StateManager::readStateChunk (nullptr, 100), nullptr);
    EXPECT_EQ (StateManager::readStateChunk (good.getData(), -1), nullptr);
}

TEST_F (StateTest, ChunkRoundTripIsByteExact)
{
    set (otherValues);
    const auto saved = chunkOf (state);

    ParameterTreeHost other;
    StateManager otherState (other.apvts, getExcludedParameterIDs());
    auto restored = StateManager::readStateChunk (saved.getData(), (int) saved.getSize());
    ASSERT_NE (restored, nullptr);
    otherState.setState (restored.get());

    EXPECT_EQ (chunkOf (otherState), saved);
    for (const auto& [id, value] : otherValues)
        EXPECT_NEAR (other.value (id), value, 1.0e-4f) << id;
}

//==============================================================================
TEST_F (StateTest, SetStateRules)
{
    struct Row
    {
        const char* name;
        const char* document;
        Values changes; // from the layout defaults
    };
    const Row rows[] = {
        { "root and PARAM in another case", R"(<pellomir2><param id="Mix" value="50"/><Param id="Processing" value="-30"/></pellomir2>)",
          { { "Mix", 50.0f }, { "Processing", -30.0f } } },
        { "another root", R"(<Pellomir3><PARAM id="Mix" value="50"/></Pellomir3>)", {} },
        { "other child tags", R"(<Pellomir2><PARAMS id="Mix" value="50"/><X><PARAM id="Mix" value="7"/></X></Pellomir2>)", {} },
        { "missing value is 0, clamped", R"(<Pellomir2><PARAM id="Intensity"/><PARAM id="Processing"/></Pellomir2>)",
          { { "Intensity", 1.0f }, { "Processing", 0.0f } } },
        { "clamped", R"(<Pellomir2><PARAM id="Mix" value="250"/><PARAM id="Processing" value="-1e300"/></Pellomir2>)",
          { { "Mix", 100.0f }, { "Processing", -60.0f } } },
        { "snapped", R"(<Pellomir2><PARAM id="Processing" value="-20.04"/><PARAM id="Intensity" value="4.006"/></Pellomir2>)",
          { { "Processing", -20.0f }, { "Intensity", 4.01f } } },
        { "not a number", R"(<Pellomir2><PARAM id="Mix" value="nan"/><PARAM id="MakeupGain" value="abc"/></Pellomir2>)",
          { { "Mix", 0.0f }, { "MakeupGain", 0.0f } } },
        { "infinite", R"(<Pellomir2><PARAM id="Mix" value="inf"/><PARAM id="MakeupGain" value="-inf"/></Pellomir2>)",
          { { "Mix", 100.0f }, { "MakeupGain", -10.0f } } },
        { "unknown and missing ids", R"(<Pellomir2><PARAM id="mix" value="5"/><PARAM id="Gain" value="5"/><PARAM value="5"/></Pellomir2>)",
          {} },
        { "excluded ids listed by hand", R"(<Pellomir2><PARAM id="On" value="0"/><PARAM id="Quality" value="3"/><PARAM id="OutputMode" value="2"/></Pellomir2>)",
          { { "On", 0.0f }, { "Quality", 3.0f }, { "OutputMode", 2.0f } } },
        { "choice index snapped", R"(<Pellomir2><PARAM id="FrequencyRange" value="0.6"/></Pellomir2>)",
          { { "FrequencyRange", 1.0f } } },
        { "exponents past the double range", R"(<Pellomir2><PARAM id="Mix" value="1e4294967296"/><PARAM id="MakeupGain" value="1e2147483648"/>)"
                                             R"(<PARAM id="Processing" value="-1e99999999999"/><PARAM id="Sharpness" value="1e-4294967296"/></Pellomir2>)",
          { { "Mix", 100.0f }, { "MakeupGain", 20.0f }, { "Processing", -60.0f }, { "Sharpness", 0.0f } } },
        { "blanks, signs and trailing text", R"(<Pellomir2><PARAM id="Mix" value=" +42.5%"/><PARAM id="MakeupGain" value="-.5e1dB"/></Pellomir2>)",
          { { "Mix", 42.5f }, { "MakeupGain", -5.0f } } },
        { "hexadecimal is not a number", R"(<Pellomir2><PARAM id="Mix" value="0x40"/><PARAM id="MakeupGain" value="0x1p3"/></Pellomir2>)",
          { { "Mix", 0.0f }, { "MakeupGain", 0.0f } } },
        { "character references", R"(<Pellomir2><PARAM id="&#x4d;ix" value="&#52;2"/></Pellomir2>)", { { "Mix", 42.0f } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ParameterTreeHost fresh;
        StateManager freshState (fresh.apvts, getExcludedParameterIDs());
        const auto document = xml (row.document);
        ASSERT_NE (document, nullptr);
        freshState.setState (document.get());

        for (const auto& [id, value] : valuesWith (layoutDefaults, row.changes))
            EXPECT_NEAR (fresh.value (id), value, 1.0e-4f) << id;
    }
}

// Hosts often run with the user's locale, where the decimal separator may be a comma.
TEST_F (StateTest, NumbersIgnoreTheHostsLocale)
{
    const auto locales = juce::File::createTempFile ("locales");
    locales.createDirectory();
    juce::ChildProcess localedef;
    const juce::StringArray command { "localedef", "-i", "de_DE", "-f", "UTF-8",
                                      locales.getChildFile ("de_DE.UTF-8").getFullPathName() };

    if (! localedef.start (command) || ! localedef.waitForProcessToFinish (60000) || localedef.getExitCode() != 0)
        GTEST_SKIP() << "no de_DE locale sources (Debian package locales)";

    setenv ("LOCPATH", locales.getFullPathName().toRawUTF8(), 1);
    ASSERT_NE (std::setlocale (LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ASSERT_EQ (std::localeconv()->decimal_point[0], ',');

    const auto document = xml (R"(<Pellomir2><PARAM id="Mix" value="42.5"/><PARAM id="MakeupGain" value="-2,5"/></Pellomir2>)");
    state.setState (document.get());

    std::setlocale (LC_NUMERIC, "C");
    locales.deleteRecursively();
    EXPECT_NEAR (host.value ("Mix"), 42.5f, 1.0e-4f);
    EXPECT_NEAR (host.value ("MakeupGain"), -2.0f, 1.0e-4f) << "the comma ends the number";
}

TEST_F (StateTest, OneUndoTransactionAndAGesturePerNamedParameter)
{
    GestureRecorder gestures;
    host.addListener (&gestures);
    pump();

    const auto first = xml (R"(<Pellomir2><PARAM id="Mix" value="50"/><PARAM id="Sharpness" value="-5"/></Pellomir2>)");
    state.setState (first.get());
    pump();
    gestures.events.clear();

    // Mix keeps its value, Gain does not exist, X is not a parameter element.
    const auto second = xml (R"(<Pellomir2><PARAM id="Processing" value="-40"/><X id="Intensity" value="2"/>)"
                             R"(<PARAM id="Gain" value="1"/><PARAM id="Mix" value="50"/><PARAM id="Sharpness" value="-1"/></Pellomir2>)");
    state.setState (second.get());
    pump();

    EXPECT_EQ (gestures.events, (std::vector<juce::String> { "begin Processing", "end Processing", "begin mix", "end mix",
                                                             "begin Sharpness", "end Sharpness" }));

    // One undo step takes the whole document back.
    host.undoManager.undo();
    pump();
    expectValues (valuesWith (layoutDefaults, { { "Mix", 50.0f }, { "Sharpness", -5.0f } }));

    // A document that is not ours opens no transaction and shows no gesture.
    gestures.events.clear();
    const auto foreign = xml (R"(<Other><PARAM id="Mix" value="1"/></Other>)");
    state.setState (foreign.get());
    EXPECT_TRUE (gestures.events.empty());

    host.removeListener (&gestures);
}

//==============================================================================
TEST_F (StateTest, SavedPresetMatchesTheGoldenFile)
{
    const auto preset = scratch ("Default.preset");
    state.savePreset (preset);

    juce::MemoryBlock written, golden;
    ASSERT_TRUE (preset.loadFileAsData (written));
    ASSERT_TRUE (goldenPresetFile().loadFileAsData (golden));
    EXPECT_EQ (written.toString(), golden.toString());
    EXPECT_EQ (written, golden);
}

// What the golden file must hold, derived from the layout rather than copied from the writer.
TEST (StatePresetFormat, GoldenFileIsTheExcludedStateInPresetLayout)
{
    juce::String golden = goldenPresetFile().loadFileAsString();

    ASSERT_TRUE (golden.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Pellomir2 VersionNumber=\"65536\">\r\n"));
    ASSERT_TRUE (golden.endsWith ("\r\n</Pellomir2>\r\n"));
    EXPECT_EQ (golden.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "a bare line break";

    auto lines = juce::StringArray::fromTokens (golden, "\n", "");
    lines.removeEmptyStrings();
    for (const auto& line : lines)
        EXPECT_LE (line.length(), 61) << line;

    const auto root = xml (golden);
    ASSERT_NE (root, nullptr);
    int index = 0;
    juce::StringArray ids;
    for (auto* child : root->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        SCOPED_TRACE (id);
        ids.add (id);
        EXPECT_FALSE (isExcluded (id));
        ASSERT_EQ (layoutDefaults.count (id), 1u);
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), layoutDefaults.at (id));
        EXPECT_TRUE (golden.contains ("\r\n  <PARAM id=\"" + id + "\" value=\"")) << "one indented line per parameter";
        ++index;
    }
    EXPECT_EQ (index, 6);
    auto sorted = ids;
    sorted.sort (false);
    EXPECT_EQ (ids, sorted) << "the tree keeps its children in id order";
}

TEST_F (StateTest, LoadingAPresetLeavesTheExcludedParametersAlone)
{
    const auto preset = scratch ("Mine.preset");
    set (otherValues);
    state.savePreset (preset);

    const auto saved = preset.loadFileAsString();
    for (const auto& id : getExcludedParameterIDs())
        EXPECT_FALSE (saved.contains ("\"" + id + "\"")) << id;

    set (layoutDefaults);
    state.loadPreset (preset);

    for (const auto& [id, value] : otherValues)
        EXPECT_NEAR (host.value (id), isExcluded (id) ? layoutDefaults.at (id) : value, 1.0e-4f) << id;
}

TEST_F (StateTest, BadPresetFilesChangeNothing)
{
    set (otherValues);

    // An external DTD beside the preset must not be read: it would set Mix to 50.
    scratch ("entities.dtd").replaceWithText (R"(<!ENTITY half "50">)");

    struct Row
    {
        const char* name;
        const char* content; // null: no file
    };
    const Row rows[] = {
        { "missing", nullptr },
        { "empty", "" },
        { "only the byte-order mark", "\xef\xbb\xbf" },
        { "character reference cut off", R"(<Pellomir2><PARAM id="Mix" value="&#x)" },
        { "self-referencing entity", R"(<!DOCTYPE r [<!ENTITY a "5&a;">]><Pellomir2><PARAM id="Mix" value="&a;"/></Pellomir2>)" },
        { "processing instruction without a target", R"(<Pellomir2><??><PARAM id="Mix" value="50"/></Pellomir2>)" },
        { "not XML", "Mix = 50" },
        { "another root", R"(<Preset><PARAM id="Mix" value="50"/></Preset>)" },
        { "cut short", R"(<Pellomir2><PARAM id="Mix" value="50"/>)" },
        { "external DTD", R"(<!DOCTYPE Pellomir2 SYSTEM "entities.dtd"><Pellomir2><PARAM id="Mix" value="&half;"/></Pellomir2>)" },
        { "nested 100000 deep", nullptr },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto preset = scratch (juce::String (row.name) + ".preset");
        if (row.content != nullptr)
            preset.replaceWithData (row.content, std::strlen (row.content));
        else if (juce::String (row.name).startsWith ("nested"))
            preset.replaceWithText (deeplyNested() + R"(<PARAM id="Mix" value="50"/>)");

        state.loadPreset (preset);
        if (juce::String (row.name) == "external DTD")
            EXPECT_NE (host.value ("Mix"), 50.0f);
        else
            expectValues (otherValues);
        set (otherValues);
    }

    state.loadPreset (presetsFolder());
    expectValues (otherValues);
}

// A pipe would hold open() until a writer came: swapped in after the menu's scan, or chosen in
// the load dialog, it must not block the message thread.
TEST_F (StateTest, PresetsThatAreNotRegularFilesAreRefusedWithoutWaiting)
{
    set (otherValues);
    const auto pipe = scratch ("pipe.preset");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToPipe = scratch ("link to a pipe.preset");
    ASSERT_TRUE (pipe.createSymbolicLink (linkToPipe, true));
    const auto linkToDevice = scratch ("link to a device.preset");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToDevice, true));

    for (const auto& preset : { pipe, linkToPipe, linkToDevice, presetsFolder() })
    {
        SCOPED_TRACE (preset.getFileName());
        auto loading = std::async (std::launch::async, [&] { state.loadPreset (preset); });

        if (loading.wait_for (std::chrono::seconds (2)) != std::future_status::ready)
        {
            ADD_FAILURE() << "waited for a writer";

            // A writer that comes and goes lets the waiting open() return.
            const auto writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close (writer);
        }

        loading.wait();
        expectValues (otherValues);
    }
}

// Hand-made presets in other encodings, and with a blank line before the declaration, still load.
TEST_F (StateTest, PresetEncodings)
{
    const juce::String document = R"(<Pellomir2><!-- caf\u00e9 --><PARAM id="Mix" value="42"/></Pellomir2>)";
    const auto latin1 = "<?xml version=\"1.0\"?>\n<Pellomir2><!-- caf\xe9 --><PARAM id=\"Mix\" value=\"42\"/></Pellomir2>";

    const auto utf16 = [] (const juce::String& text, bool bigEndian)
    {
        juce::MemoryOutputStream out;
        out.writeByte (bigEndian ? (char) 0xfe : (char) 0xff);
        out.writeByte (bigEndian ? (char) 0xff : (char) 0xfe);
        for (auto c : text)
            bigEndian ? out.writeShortBigEndian ((short) c) : out.writeShort ((short) c);
        return out.getMemoryBlock();
    };

    struct Row
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    const Row rows[] = {
        { "UTF-8 with byte-order mark", [&] { juce::MemoryBlock b ("\xef\xbb\xbf", 3); b.append (document.toRawUTF8(), document.getNumBytesAsUTF8()); return b; }() },
        { "UTF-16 little-endian", utf16 (document, false) },
        { "UTF-16 big-endian", utf16 (document, true) },
        { "not UTF-8: single-byte text", juce::MemoryBlock (latin1, std::strlen (latin1)) },
        { "blank line before the declaration", [] { const char* t = "\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?><Pellomir2><PARAM id=\"Mix\" value=\"42\"/></Pellomir2>";
                                                    return juce::MemoryBlock (t, std::strlen (t)); }() },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        set (layoutDefaults);
        const auto preset = scratch ("encoded.preset");
        ASSERT_TRUE (preset.replaceWithData (row.bytes.getData(), row.bytes.getSize()));
        state.loadPreset (preset);
        EXPECT_NEAR (host.value ("Mix"), 42.0f, 1.0e-4f);
    }
}

TEST_F (StateTest, PresetSaveReplacesAnExistingFile)
{
    const auto preset = scratch ("Again.preset");
    preset.replaceWithText ("old");
    state.savePreset (preset);
    EXPECT_TRUE (preset.loadFileAsString().startsWith ("<?xml"));
}

// The save dialog hands over the name as typed; what is written must be listed by the menu.
TEST (PresetSuffix, AddedWhenTheChosenNameLacksIt)
{
    const juce::File folder ("/tmp/presets");
    const struct
    {
        const char* chosen;
        const char* saved;
    } rows[] = {
        { "Vocal Soft", "Vocal Soft.preset" },
        { "Vocal Soft.preset", "Vocal Soft.preset" },
        { "Male.Vox", "Male.Vox.preset" },
        { "take.wav", "take.wav.preset" },
        { "Vocal.preset.bak", "Vocal.preset.bak.preset" },
        { ".preset", ".preset" },
        { "Loud.PRESET", juce::File::areFileNamesCaseSensitive() ? "Loud.PRESET.preset" : "Loud.PRESET" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.chosen);
        const auto saved = withPresetSuffix (folder.getChildFile (row.chosen));
        EXPECT_EQ (saved, folder.getChildFile (row.saved));
        EXPECT_TRUE (isPresetFileName (saved.getFileName()));
    }
}

//==============================================================================
TEST_F (StateTest, DefaultPresetRestoresLayoutDefaultsButNotTheExcluded)
{
    // As when the host restores a different state right after construction.
    const auto chunk = [] {
        ParameterTreeHost other;
        StateManager otherState (other.apvts, getExcludedParameterIDs());
        for (const auto& [id, value] : otherValues)
            other.parameter (id).setValueNotifyingHost (other.parameter (id).convertTo0to1 (value));
        return chunkOf (otherState);
    }();
    auto restored = StateManager::readStateChunk (chunk.getData(), (int) chunk.getSize());
    state.setState (restored.get());
    expectValues (otherValues);

    state.recallDefault();

    for (const auto& [id, value] : otherValues)
        EXPECT_NEAR (host.value (id), isExcluded (id) ? value : layoutDefaults.at (id), 1.0e-4f) << id;
}

TEST_F (StateTest, SnapshotsAB)
{
    EXPECT_TRUE (state.isA);

    // Recalling an empty snapshot only switches sides.
    set (otherValues);
    state.recallB();
    EXPECT_FALSE (state.isA);
    expectValues (otherValues);

    state.storeB();
    set (layoutDefaults);
    state.storeA();

    // B's excluded values are not part of the snapshot.
    set ({ { "On", 0.0f }, { "Quality", 2.0f } });
    state.recallB();
    EXPECT_FALSE (state.isA);
    expectValues (valuesWith (otherValues, { { "On", 0.0f }, { "Quality", 2.0f }, { "OutputMode", 0.0f } }));

    state.recallA();
    EXPECT_TRUE (state.isA);
    expectValues (valuesWith (layoutDefaults, { { "On", 0.0f }, { "Quality", 2.0f } }));

    // Other restores leave the snapshots and the side alone.
    state.recallDefault();
    EXPECT_TRUE (state.isA);
    state.recallB();
    EXPECT_NEAR (host.value ("Mix"), otherValues.at ("Mix"), 1.0e-4f);
}
