#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/*  The standalone program's main window: the framework's standalone window
    with the framework's own look-and-feel for its title bar, its Options
    button and its input-muted banner, and for every dialog that the Options
    menu or the banner opens (audio and MIDI settings, state file choosers).

    While the editor is open the program's look-and-feel is the process
    default; it draws the program's own controls, and the framework's generic
    combo boxes and labels would come out without frames, arrows or readable
    sizes. The Options menu keeps the default look-and-feel, which sizes a menu
    that sets no item height for the base unit. Message thread only.
*/
class Pellomir2StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    /** The settings (not owned, may be null) keep the device setup, the window
        position and the plug-in's last state. */
    Pellomir2StandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                               juce::PropertySet* settings);
    ~Pellomir2StandaloneWindow() override;

private:
    // Item ids of the Options menu, as the framework's window numbers them.
    enum OptionsChoice
    {
        audioSettings = 1,
        saveState = 2,
        loadState = 3,
        resetState = 4
    };

    // The framework's window calls this for its Options button.
    void buttonClicked (juce::Button*) override;

    void showOptionsMenu();
    void runOptionsChoice (int choice);
    void handOverDialogsOpenedAfter (int numModalWindowsBefore);
    void hookBannerSettingsButton();

    juce::LookAndFeel_V4 frameworkLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pellomir2StandaloneWindow)
};
