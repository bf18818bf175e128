#include "core/StateManager.h"

#include "core/FileLock.h"
#include "core/RegularFile.h"
#include "core/SettingsFile.h"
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
// Four bytes of magic, then four bytes of text length; the XML text starts right after them.
constexpr int chunkHeaderBytes = 8;

// A preset is well under a kilobyte; anything far larger is not one.
constexpr size_t maxPresetFileBytes = 1 << 20;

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
    // NaN compares false with both limits, so jlimit would let it through. In a range of 20 to
    // 20000 it becomes 0 here and 20 after clamping.
    if (std::isnan (value))
        value = 0.0;

    const auto clamped = juce::jlimit ((double) range.start, (double) range.end, value);
    return range.snapToLegalValue ((float) clamped);
}
} // namespace

//==============================================================================
StateManager::StateManager (juce::AudioProcessorValueTreeState& tree, juce::StringArray excluded)
    : juce::PropertiesFile (juce::File(), withoutOwnSaving (makeSettingsOptions())),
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
    loadSettings();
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

    // The framework would wait on its lock without end, in a folder that every user shares;
    // the file's own lock is taken here instead (getLockFile).
    options.processLock = nullptr;
    return options;
}

juce::PropertiesFile::Options StateManager::withoutOwnSaving (juce::PropertiesFile::Options settingsOptions)
{
    settingsOptions.doNotSave = true;
    settingsOptions.millisecondsBeforeSaving = -1;
    return settingsOptions;
}

juce::File StateManager::getLockFile() const
{
    // Beside the file: one lock per user, and only for the processes that share this file.
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock");
}

double StateManager::getDoubleValue (juce::StringRef keyName, double defaultValue) const
{
    const juce::ScopedLock setLock (getLock());
    return containsKey (keyName) ? readNumber (getValue (keyName)) : defaultValue;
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

    // A lock held elsewhere, or a full disk, may be gone by the next try.
    if (! owner.saveChangedSettings())
        startTimer (makeSettingsOptions().millisecondsBeforeSaving);
}

void StateManager::loadSettings()
{
    std::optional<juce::StringPairArray> values;

    {
        // Past the time-out the file is read anyway: every writer replaces it whole, so a
        // reader without the lock still never sees half a file.
        const FileLock fileLock (getLockFile(), settingsLockTimeoutMs);
        values = SettingsFile::read (settingsFile);
    }

    // The file stays as it is until a setting is changed.
    if (values.has_value())
        getAllProperties().addArray (*values);
}

bool StateManager::saveChangedSettings()
{
    juce::StringPairArray changes { false };
    juce::StringArray removals;

    {
        const juce::ScopedLock setLock (getLock());

        for (const auto& key : changedSettingKeys)
        {
            if (containsKey (key))
                changes.set (key, getValue (key));
            else
                removals.add (key);
        }
    }

    if (changes.size() == 0 && removals.isEmpty())
        return true;

    if (! settingsFile.getParentDirectory().createDirectory())
        return false;

    {
        // Held for the file's read and write only; the settings set stays free meanwhile.
        const FileLock fileLock (getLockFile(), settingsLockTimeoutMs);

        if (! fileLock.isLocked())
            return false;

        // A file that does not read is replaced by what this instance changed.
        auto onDisk = SettingsFile::read (settingsFile).value_or (juce::StringPairArray { false });

        onDisk.addArray (changes);

        for (const auto& key : removals)
            onDisk.remove (juce::StringRef (key));

        if (! SettingsFile::write (settingsFile, onDisk))
            return false;
    }

    // A key changed again while the file was written stays pending.
    const juce::ScopedLock setLock (getLock());

    for (int i = 0; i < changes.size(); ++i)
    {
        const auto& key = changes.getAllKeys()[i];

        if (containsKey (key) && getValue (key) == changes.getAllValues()[i])
            changedSettingKeys.removeString (key);
    }

    for (const auto& key : removals)
        if (! containsKey (key))
            changedSettingKeys.removeString (key);

    if (changedSettingKeys.isEmpty())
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
    // copyState returns a separate copy that includes the current parameter values, so removing
    // children below does not touch the live tree.
    auto xml = apvts.copyState().createXml();

    // Keeps the result non-null, which savePreset relies on when it dereferences it unchecked.
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (apvts.state.getType());

    // Stored for information: setState does not read it.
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
    // Set before the state is applied, so code that setState notifies already sees the new slot.
    // With no snapshot stored yet, only this flag changes. The slot being left is not saved here:
    // its edits are kept only if storeB was called first.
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
    // Fixed line ends keep the layout of a preset the same on each platform.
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
    const auto bytes = RegularFile::read (presetFile, maxPresetFileBytes);

    if (! bytes.has_value())
        return;

    if (auto xml = XmlReader::parse (bytes->getData(), bytes->getSize(), XmlReader::Encoding::detect, maxElementNesting))
        setState (xml.get());
}
