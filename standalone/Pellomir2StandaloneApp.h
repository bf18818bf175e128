#pragma once

#include "standalone/Pellomir2StandaloneWindow.h"

/*  The standalone program: the framework's standalone application with the
    program's own main window. Keeps the device setup, the window position and
    the plug-in's last state in "~/.config/Pellomir 2.settings", as the
    framework's application does.
*/
class Pellomir2StandaloneApp : public juce::JUCEApplication
{
public:
    Pellomir2StandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<Pellomir2StandaloneWindow> mainWindow;
};
