#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The one way the program opens a link or a folder outside itself.

    Links come from the maker's service as well as from the build, so they
    are treated as outside text: only plain http or https addresses with a
    host are opened, and on Linux the opener is started directly with the
    address as its single argument. The framework's own launcher hands the
    text to a shell there, where a well-formed address holding $(...) would
    run a command.

    On Linux the opener is started detached: it is no child of the host's,
    so it never stays behind as a zombie, however long it runs.
*/
class LinkLauncher
{
public:
    /** Longest address that is opened; longer ones are refused. */
    static constexpr int maximumAddressLength = 2048;

    /** True for an http or https address with a host, at most maximumAddressLength long,
        without quotes, backslashes, backticks, '$', blanks or control characters. */
    static bool isSafeWebAddress (const juce::String& address);

    /** Opens the address in the default browser when it is safe. False when it was refused
        or no opener could be started. Message thread. */
    static bool openWebAddress (const juce::String& address);
    static bool openWebAddress (const juce::URL& url);

    /** Opens an existing folder in the file manager. False when it is not a folder or no
        opener could be started. Message thread. */
    static bool openFolder (const juce::File& folder);

private:
    // True once xdg-open itself is running, false when it could not be started.
    static bool startOpener (const juce::String& argument);
};

//==============================================================================
/** A hyperlink that opens its address through LinkLauncher instead of the framework's launcher. */
// Only the framework's clicked() is replaced; its private overload with modifiers calls it.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Woverloaded-virtual")
class SafeHyperlinkButton : public juce::HyperlinkButton
{
public:
    using juce::HyperlinkButton::HyperlinkButton;

protected:
    void clicked() override;
};
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
