#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** File pattern of presets, shared by the dialogs and the presets menu. */
extern const juce::String presetFileWildcard;

/** True for a file name that the presets menu lists: one that matches the pattern,
    letter case compared as the file system does. */
bool isPresetFileName (const juce::String& fileName);

/** The file that a name chosen in the save dialog is saved as: with ".preset" added
    when the name lacks it, so that the menu and the load dialog show it. */
juce::File withPresetSuffix (const juce::File& chosen);

/*  Everything of the plug-in that outlives a single parameter change: the
    per-user settings file (with its delayed save), the presets folder and its
    dialogs, the default preset and the two A/B snapshots. All of them share
    one conversion between the parameter tree and XML.

    The processor owns one, built after its parameter tree. The host's state
    calls use it on the host's thread; the editor, menus and the A/B control
    on the message thread.
*/
class StateManager : public juce::PropertiesFile
{
public:
    /** A settings key and the value read while it is absent (or, as an option, a label and its value). */
    struct Setting
    {
        const char* key;
        juce::var defaultValue;
    };

    /** A setting with the options that its menu offers. */
    struct ChoiceSetting
    {
        const char* key;
        juce::var defaultValue;
        std::vector<Setting> options;
    };

    //==============================================================================
    /** Reads the settings file and takes the default preset from the tree's current (layout) values. */
    StateManager (juce::AudioProcessorValueTreeState& apvts, juce::StringArray excludedIDs);

    /** Writes the settings changed here and not yet saved. */
    ~StateManager() override;

    /** Where the settings file lies and its format; files written here read with these options in the framework. */
    static juce::PropertiesFile::Options makeSettingsOptions();

    /** How long the settings file's lock is waited for, in ms: past it a read goes ahead
        without the lock and a save is tried again later. */
    static constexpr int settingsLockTimeoutMs = 1000;

    //==============================================================================
    /** The settings file; hides the framework's. The base holds no file: the file is read and
        written here, through the program's own XML reader and under a lock that is never waited
        for without end, so the base's own reading and saving do nothing. */
    const juce::File& getFile() const noexcept { return settingsFile; }

    /** A setting read as the state's numbers are; hides the framework's, whose reading overflows
        on long exponents, which a hand-edited file may hold. Any thread. */
    double getDoubleValue (juce::StringRef keyName, double defaultValue = 0.0) const;

    //==============================================================================
    /** The current state; without the excluded parameters when excludeListed is true. Any thread. */
    std::unique_ptr<juce::XmlElement> getState (bool excludeListed);

    /** Applies the listed parameter values as one undoable, host-notified change. Any thread. */
    void setState (const juce::XmlElement* state);

    /** The state XML inside a host chunk, or nothing when the chunk is malformed. */
    static std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes);

    //==============================================================================
    /** A/B snapshots and the default preset. Message thread. */
    void storeA();
    void storeB();
    void recallA();
    void recallB();
    void recallDefault();

    //==============================================================================
    /** Open the preset dialogs and return at once. Message thread. */
    void launchSavePresetDialogAsync();
    void launchLoadPresetDialogAsync();

    /** What the dialogs do with the chosen file. A failed write or a bad file is ignored. */
    void savePreset (const juce::File& presetFile);
    void loadPreset (const juce::File& presetFile);

    /** The text layout of preset files. */
    static juce::XmlElement::TextFormat presetTextFormat();

    //==============================================================================
    ChoiceSetting scaleSetting;
    Setting tooltipSetting;
    Setting updatesSetting;
    Setting offersSetting;

    juce::AudioProcessorValueTreeState& apvts;
    std::unique_ptr<juce::XmlElement> defaultState;
    std::unique_ptr<juce::XmlElement> stateA;
    std::unique_ptr<juce::XmlElement> stateB;
    bool isA = true;
    juce::StringArray excludedIDs;
    juce::File presetsFolder;

private:
    // Saves only ever go through saveChangedSettings: the framework's own save would write
    // this instance's whole copy of the file over the changes of every other instance.
    struct DelayedSave : juce::Timer
    {
        explicit DelayedSave (StateManager& s) : owner (s) {}
        void timerCallback() override;
        StateManager& owner;
    };

    static juce::PropertiesFile::Options withoutOwnSaving (juce::PropertiesFile::Options options);
    void propertyChanged() override;

    // A file that does not read leaves every setting at its default.
    void loadSettings();

    // Writes the settings changed in this instance into the file as it is now, keeping
    // what other instances wrote since this one read it. False when it must be tried again.
    bool saveChangedSettings();
    juce::File getLockFile() const;
    std::unique_ptr<juce::FileChooser> makePresetChooser (const juce::String& title) const;

    // Saves at once, or first asks whether an existing file may be replaced.
    void saveChosenPreset (const juce::File& presetFile, bool askBeforeReplacing);

    const juce::File settingsFile { makeSettingsOptions().getDefaultFile() };
    juce::StringPairArray lastSeenSettings { false };
    juce::StringArray changedSettingKeys;
    DelayedSave delayedSave { *this };

    std::unique_ptr<juce::FileChooser> savePresetChooser;
    std::unique_ptr<juce::FileChooser> loadPresetChooser;
    std::unique_ptr<juce::AlertWindow> overwriteQuestion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateManager)
};
