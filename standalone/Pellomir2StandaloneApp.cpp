/*
 * Runs the standalone program from its settings file to its last save. The constructor fixes where
 * settings are stored, initialise() opens the window on them, and quitting saves the plug-in's
 * state, closes dialogs and only then lets shutdown() destroy the window.
 */
#include "standalone/Pellomir2StandaloneApp.h"

Pellomir2StandaloneApp::Pellomir2StandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
   #endif

    // Has to come before initialise() asks for the user settings, which are opened from these
    // options.
    appProperties.setStorageParameters (options);
}

const juce::String Pellomir2StandaloneApp::getApplicationName()
{
    return juce::CharPointer_UTF8 (JucePlugin_Name);
}

const juce::String Pellomir2StandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void Pellomir2StandaloneApp::initialise (const juce::String&)
{
    // Made before any editor opens: the background is the framework's.
    mainWindow = std::make_unique<Pellomir2StandaloneWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        appProperties.getUserSettings());
    mainWindow->setVisible (true);
}

void Pellomir2StandaloneApp::shutdown()
{
    // The window goes first: it holds a plain pointer to the settings, and anything it writes
    // while closing is still saved below.
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void Pellomir2StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    // Open dialogs close first; then ask again.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // The delay lets the cancelled dialogs unwind on the message loop. Each retry saves the
        // state again, and the application may be gone by then, hence the null test.
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
    }
    else
    {
        quit();
    }
}

JUCE_CREATE_APPLICATION_DEFINE (Pellomir2StandaloneApp)
