#pragma once

#include "core/UpdateManager.h"
#include "editor/LinkLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "User manual" link: a fixed path on the maker's short-link host. */
extern const juce::URL helpLinkUrl;

//==============================================================================
/*  The frame of an About page: the title and version at the top, the legal
    notice at the bottom, and the free area between them (contentArea) that a
    derived page fills. Colours, fonts and the notice's height factor come
    from the look-and-feel found at construction (the default one, since the
    page has no parent yet); the layout reads the unit at every resize.
*/
class AboutComponentBase : public juce::Component
{
public:
    AboutComponentBase();

    /** "© <year> Quorvane", with the year of the build, not of today. */
    static juce::String getLegalNoticeText();

    juce::Rectangle<int> getContentArea() const noexcept { return contentArea; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::Label titleLabel;
    juce::Label versionLabel;
    juce::Label legalNoticeLabel;
    juce::Rectangle<int> contentArea;
    float legalNoticeHeightFactor = 1.1f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponentBase)
};

//==============================================================================
/*  The button that shows the update status, with a "refresh" icon while a
    click would start a check. Its own button text stays empty; the status is
    drawn over the look-and-feel's background.
*/
class UpdateButton : public juce::TextButton
{
public:
    /** The icon is the program's own drawing; other text is for tests. A text that is not
        a valid SVG leaves the button without its icon. */
    explicit UpdateButton (const juce::String& svgText = getDefaultIconSvgText());

    static juce::String getDefaultIconSvgText();

    bool hasIcon() const noexcept { return icon != nullptr; }

    /** Where the icon and the status text go, and the text's height, at the current size. */
    struct Layout
    {
        juce::Rectangle<int> iconBox, textArea;
        float fontHeight = 0.0f;
    };
    Layout getLayout() const;

    void paintOverChildren (juce::Graphics&) override;

    bool showIcon = true;
    juce::String statusText;

private:
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour { juce::Colours::black };
    juce::Font font;
    juce::String iconSvgText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateButton)
};

//==============================================================================
/*  The About page the program shows: product, version and legal notice, the
    offer link, the update button, "Check for updates", "Check for offers"
    and the "User manual" link. It follows the UpdateManager as a listener;
    the update thread's calls reach it only through a weak reference, so a
    call still queued after the page has closed does nothing. Every link goes
    through LinkLauncher. Message thread, but for the listener calls.
*/
class DetailedAboutComponent : public AboutComponentBase,
                               public UpdateManager::Listener
{
public:
    DetailedAboutComponent (const juce::URL& userManualUrl, UpdateManager& updateManager);
    ~DetailedAboutComponent() override;

    /** Shows the manager's current state: status, update link or check, and the offer. */
    void refresh();

    void resized() override;

    // Called on the "UpdateChecker" thread: they only post.
    void checkStarted() override;
    void checkCompleted() override;

private:
    void setToggleColour (juce::ToggleButton& toggle);

    UpdateManager& updateManager;
    juce::URL updateUrl;
    SafeHyperlinkButton userManualLink;
    SafeHyperlinkButton offerLink;
    juce::ToggleButton checkOffersToggle;
    juce::ToggleButton checkUpdatesToggle;
    UpdateButton updateButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DetailedAboutComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailedAboutComponent)
};
