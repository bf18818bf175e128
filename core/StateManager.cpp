#include "core/StateManager.h"
#include "core/XmlReader.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if JUCE_MAC || JUCE_IOS
 #include <xlocale.h>
#elif ! JUCE_WINDOWS
 #include <locale.h>
#endif

juce::InterProcessLock settingsLock { juce::String (JucePlugin_Manufacturer) + JucePlugin_Name + "Settings" };

const juce::String presetFileWildcard { "*.preset" };

bool isPresetFileName (const juce::String& fileName)
{
    return fileName.matchesWildcard (presetFileWildcard, ! juce::File::areFileNamesCaseSensitive());
}

juce::File withPresetSuffix (const juce::File& chosen)
{
    if (isPresetFileName (chosen.getFileName()))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + presetFileWildcard.fromLastOccurrenceOf ("*", false, false));
}

namespace
{
constexpr juce::uint32 chunkMagic = 0x21324356; // "VC2!" read little-endian
constexpr int chunkHeaderBytes = 8;

// A preset is well under a kilobyte; anything far larger is not one.
constexpr int maxPresetFileBytes = 1 << 20;

juce::uint32 readLittleEndian32 (const juce::uint8* bytes)
{
    return (juce::uint32) bytes[0] | ((juce::uint32) bytes[1] << 8) | ((juce::uint32) bytes[2] << 16)
           | ((juce::uint32) bytes[3] << 24);
}

// Our documents are two levels deep; the element tree is freed recursively,
// so nothing much deeper is taken in.
constexpr int maxElementNesting = 32;

// The framework's number reading overflows on long exponents; the C library's
// conversion saturates to infinity or 0 instead. The C locale keeps a host's
// decimal comma out of it. Text that does not start with a number reads as 0.
double readNumber (const juce::String& text)
{
#if JUCE_WINDOWS
    static const auto cLocale = _create_locale (LC_NUMERIC, "C");
    const auto convert = [] (const char* s, char** end) { return _strtod_l (s, end, cLocale); };
#else
    static const auto cLocale = newlocale (LC_NUMERIC_MASK, "C", (locale_t) nullptr);
    const auto convert = [] (const char* s, char** end) { return strtod_l (s, end, cLocale); };
#endif

    const auto* start = text.toRawUTF8();
    auto* p = start;

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;

    if (*p == '+' || *p == '-')
        ++p;

    // Hexadecimal was never part of the format: "0x10" is the number 0 followed by text.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return 0.0;

    char* end = nullptr;
    const auto value = convert (start, &end);
    return end == start ? 0.0 : value;
}

// A value that is not a number reads as 0; everything else is clamped in double
// first, so that no out-of-range double is narrowed to float.
float legalValue (const juce::NormalisableRange<float>& range, double value)
{
    if (std::isnan (value))
        value = 0.0;

    const auto clamped = juce::jlimit ((double) range.start, (double) range.end, value);
    return range.snapToLegalValue ((float) clamped);
}
} // namespace

//==============================================================================
StateManager::StateManager (juce::AudioProcessorValueTreeState& tree, juce::StringArray excluded)
    : juce::PropertiesFile (withoutOwnSaving (makeSettingsOptions())),
      scaleSetting { "ScaleSetting",
                     1.0,
                     { { "50%", 0.5 },
                       { "75%", 0.75 },
                       { "90%", 0.9 },
                       { "100%", 1.0 },
                       { "110%", 1.1 },
                       { "125%", 1.25 },
                       { "150%", 1.5 } } },
      tooltipSetting { "TooltipSetting", false },
      updatesSetting { "UpdatesSetting", true },
      offersSetting { "OffersSetting", true },
      apvts (tree),
      excludedIDs (std::move (excluded))
{
    lastSeenSettings = getAllProperties();
    defaultState = getState (true);

    presetsFolder = getFile().getParentDirectory().getChildFile ("Presets");
    presetsFolder.createDirectory();

    savePresetChooser = makePresetChooser ("Save Preset");
    loadPresetChooser = makePresetChooser ("Load Preset");
}

StateManager::~StateManager()
{
    delayedSave.stopTimer();
    saveChangedSettings();
}

juce::PropertiesFile::Options StateManager::makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.folderName = juce::String (JucePlugin_Manufacturer) + "/" + JucePlugin_Name;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = &settingsLock;
    return options;
}

juce::PropertiesFile::Options StateManager::withoutOwnSaving (juce::PropertiesFile::Options settingsOptions)
{
    settingsOptions.doNotSave = true;
    settingsOptions.millisecondsBeforeSaving = -1;
    return settingsOptions;
}

//==============================================================================
// Called under the settings set's lock after every change, whichever method made it.
void StateManager::propertyChanged()
{
    const auto& now = getAllProperties();
    const auto& keys = now.getAllKeys();
    const auto& seenKeys = lastSeenSettings.getAllKeys();

    for (int i = 0; i < keys.size(); ++i)
    {
        const auto seen = seenKeys.indexOf (keys[i]);

        if (seen < 0 || lastSeenSettings.getAllValues()[seen] != now.getAllValues()[i])
            changedSettingKeys.addIfNotAlreadyThere (keys[i]);
    }

    for (const auto& key : seenKeys)
        if (! keys.contains (key))
            changedSettingKeys.addIfNotAlreadyThere (key);

    lastSeenSettings = now;

    juce::PropertiesFile::propertyChanged();
    delayedSave.startTimer (makeSettingsOptions().millisecondsBeforeSaving);
}

void StateManager::DelayedSave::timerCallback()
{
    stopTimer();
    owner.saveChangedSettings();
}

bool StateManager::saveChangedSettings()
{
    // The framework's order: the set's lock first, then the file lock. The inter-process
    // lock does not keep this process's own threads apart, so a mutex does that.
    static juce::CriticalSection writing;

    const juce::ScopedLock setLock (getLock());

    if (changedSettingKeys.isEmpty())
        return true;

    const juce::ScopedLock writeLock (writing);
    const juce::InterProcessLock::ScopedLockType fileLock (settingsLock);

    if (! fileLock.isLocked())
        return false;

    auto fileOptions = makeSettingsOptions();
    fileOptions.millisecondsBeforeSaving = -1;
    juce::PropertiesFile onDisk (getFile(), fileOptions);

    for (const auto& key : changedSettingKeys)
    {
        if (containsKey (key))
            onDisk.setValue (key, getValue (key));
        else
            onDisk.removeValue (key);
    }

    if (! onDisk.save())
        return false;

    changedSettingKeys.clear();
    setNeedsToBeSaved (false);
    return true;
}

std::unique_ptr<juce::FileChooser> StateManager::makePresetChooser (const juce::String& title) const
{
    return std::make_unique<juce::FileChooser> (title, presetsFolder, presetFileWildcard, true, false, nullptr);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> StateManager::getState (bool excludeListed)
{
    auto xml = apvts.copyState().createXml();

    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (apvts.state.getType());

    xml->setAttribute ("VersionNumber", JucePlugin_VersionCode);

    if (excludeListed)
        for (const auto& id : excludedIDs)
            if (auto* child = xml->getChildByAttribute ("id", id))
                xml->removeChildElement (child, true);

    return xml;
}

void StateManager::setState (const juce::XmlElement* state)
{
    if (state == nullptr || ! state->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    if (apvts.undoManager != nullptr)
        apvts.undoManager->beginNewTransaction();

    for (auto* child : state->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        auto* parameter = apvts.getParameter (child->getStringAttribute ("id"));

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto value = legalValue (range, readNumber (child->getStringAttribute ("value")));

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (range.convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

std::unique_ptr<juce::XmlElement> StateManager::readStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < chunkHeaderBytes + 1)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (readLittleEndian32 (bytes) != chunkMagic)
        return {};

    const auto declaredLength = (juce::int32) readLittleEndian32 (bytes + 4);

    if (declaredLength <= 0)
        return {};

    // Read no further than the data, and stop at the first NUL.
    const auto* text = reinterpret_cast<const char*> (bytes + chunkHeaderBytes);
    const auto available = (size_t) juce::jmin (declaredLength, sizeInBytes - chunkHeaderBytes);
    const auto* nul = static_cast<const char*> (std::memchr (text, 0, available));
    const auto length = nul != nullptr ? (size_t) (nul - text) : available;

    return XmlReader::parse (text, length, XmlReader::Encoding::utf8, maxElementNesting);
}

//==============================================================================
void StateManager::storeA() { stateA = getState (true); }
void StateManager::storeB() { stateB = getState (true); }

void StateManager::recallA()
{
    isA = true;

    if (stateA != nullptr)
        setState (stateA.get());
}

void StateManager::recallB()
{
    isA = false;

    if (stateB != nullptr)
        setState (stateB.get());
}

void StateManager::recallDefault() { setState (defaultState.get()); }

//==============================================================================
juce::XmlElement::TextFormat StateManager::presetTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customHeader = {};
    format.addDefaultHeader = true;
    format.customEncoding = {};
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return format;
}

void StateManager::launchSavePresetDialogAsync()
{
    // On Linux the dialog adds no suffix, so its own overwrite question would be about
    // the name as typed, not the file written: the question is asked here instead.
    // Elsewhere the system's dialog adds the suffix and asks about the final name.
   #if JUCE_LINUX || JUCE_BSD
    constexpr auto dialogAsksAboutFinalName = false;
   #else
    constexpr auto dialogAsksAboutFinalName = true;
   #endif

    // canSelectFiles lets the dialog list the presets that are already there.
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | (dialogAsksAboutFinalName ? juce::FileBrowserComponent::warnAboutOverwriting : 0);

    savePresetChooser->launchAsync (flags,
                                    [this] (const juce::FileChooser& chooser)
                                    {
                                        const auto chosen = chooser.getResult();

                                        if (chosen == juce::File())
                                            return;

                                        const auto presetFile = withPresetSuffix (chosen);
                                        const auto asked = dialogAsksAboutFinalName && presetFile == chosen;
                                        saveChosenPreset (presetFile, ! asked);
                                    });
}

void StateManager::saveChosenPreset (const juce::File& presetFile, bool askBeforeReplacing)
{
    if (! askBeforeReplacing || ! presetFile.exists())
    {
        savePreset (presetFile);
        return;
    }

    // The framework's question, owned here so that it closes with this object.
    overwriteQuestion.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        TRANS ("File already exists"),
        TRANS ("There's already a file called: FLNM").replace ("FLNM", presetFile.getFullPathName()) + "\n\n"
            + TRANS ("Are you sure you want to overwrite it?"),
        TRANS ("Overwrite"), TRANS ("Cancel"), {}, juce::MessageBoxIconType::WarningIcon, 2, nullptr));

    const juce::Component::SafePointer<juce::Component> question (overwriteQuestion.get());
    overwriteQuestion->enterModalState (true,
                                        juce::ModalCallbackFunction::create (
                                            [this, question, presetFile] (int overwrite)
                                            {
                                                // Gone when this object went, or a newer question replaced it.
                                                if (question == nullptr)
                                                    return;

                                                overwriteQuestion.reset();

                                                if (overwrite != 0)
                                                    savePreset (presetFile);
                                            }),
                                        false);
}

void StateManager::launchLoadPresetDialogAsync()
{
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    loadPresetChooser->launchAsync (flags,
                                    [this] (const juce::FileChooser& chooser)
                                    {
                                        const auto chosen = chooser.getResult();

                                        if (chosen != juce::File())
                                            loadPreset (chosen);
                                    });
}

void StateManager::savePreset (const juce::File& presetFile)
{
    // The framework writes beside the target and replaces it only on success.
    getState (true)->writeTo (presetFile, presetTextFormat());
}

void StateManager::loadPreset (const juce::File& presetFile)
{
    // Read with a limit: a device file has no size to check beforehand.
    juce::FileInputStream in (presetFile);

    if (! in.openedOk())
        return;

    juce::MemoryBlock bytes;

    if (in.readIntoMemoryBlock (bytes, maxPresetFileBytes + 1) > (size_t) maxPresetFileBytes)
        return;

    if (auto xml = XmlReader::parse (bytes.getData(), bytes.getSize(), XmlReader::Encoding::detect, maxElementNesting))
        setState (xml.get());
}
