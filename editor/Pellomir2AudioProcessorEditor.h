#pragma once

#include "core/Pellomir2AudioProcessor.h"
#include "editor/MainComponent.h"
#include "editor/PopupOverlay.h"
#include "widgets/CalventLookAndFeelV1.h"

#include <juce_audio_processors/juce_audio_processors.h>

struct PresetTree;

/*  The plug-in's window: the main panel with the page overlay in front of it,
    sized from the GUI scale setting at a fixed aspect ratio, with the main
    menu and its presets submenu.

    The host creates it through createEditor and deletes it when the window
    closes; the processor outlives it. While it is open its look-and-feel is
    the process default, so that children built before they have a parent
    find it. Message thread only.
*/
class Pellomir2AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit Pellomir2AudioProcessorEditor (Pellomir2AudioProcessor&);
    ~Pellomir2AudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Index of the parameter whose id is the component's id, or -1. */
    int getControlParameterIndex (juce::Component&) override;

    //==============================================================================
    /** Sizes the editor for a GUI scale; a value outside the menu's range is limited to it. */
    void setScale (float scale);

    /** Creates or destroys the tooltip window. */
    void setTooltipsEnabled (bool enabled);
    bool areTooltipsEnabled() const noexcept { return tooltipWindow != nullptr; }

    /** Opens a new About page in the overlay. */
    void showAboutPage();

    //==============================================================================
    /** Builds the main menu afresh and opens it at the menu button; returns at once. */
    void showMainMenu();

    /** The menu that showMainMenu opens, as it would be built now. */
    juce::PopupMenu createMainMenu();

    /** Appends the submenus and preset items of one folder of the presets tree. */
    void addPresetDirectoryToMenu (juce::File folder, juce::PopupMenu& menu);

    /** Text of the About item: with a note when a newer version (else an offer) is known. */
    static juce::String aboutItemText (bool updateKnown, bool offerKnown);

    /** The main menu's About item for what these checks found, in the accent colour while it has a note. */
    juce::PopupMenu::Item createAboutItem (const UpdateManager& updates);

    /** The scale actually applied for a stored value: 1 when not finite, else limited to the options. */
    static float limitScale (double storedScale);

    static constexpr float editorBaseWidth = 500.0f;
    static constexpr float editorBaseHeight = 650.0f;
    static constexpr int tooltipDelayMs = 700;

    /** The maker's support page, opened by the menu's "Support". */
    static const juce::String supportPageUrl;

private:
    void addPresetTreeToMenu (const PresetTree& tree, juce::PopupMenu& menu);

    std::unique_ptr<MainComponent> mainComponent;
    PopupOverlay overlay;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    CalventLookAndFeelV1 lookAndFeel { 0 };
    Pellomir2AudioProcessor& processor;

    // While a page is shown, focus that returns to the window (when the menu
    // window closes, the framework refocuses the control clicked last, behind
    // the page) is handed to the overlay, so that Escape reaches it.
    struct OverlayFocusKeeper : private juce::FocusChangeListener
    {
        OverlayFocusKeeper (juce::Component& editor, juce::Component& overlay);
        ~OverlayFocusKeeper() override;
        void globalFocusChanged (juce::Component* focused) override;

        juce::Component& editor;
        juce::Component& overlay;
    };

    OverlayFocusKeeper overlayFocusKeeper { *this, overlay };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pellomir2AudioProcessorEditor)
};
