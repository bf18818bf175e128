// The main menu and its presets submenu, built afresh at every click of the
// menu button from the undo history, the settings, the update state and the
// presets folder on disk.
//
// The framework runs a chosen item's action later, through the message queue,
// and closing the menus does not cancel an action already posted: every action
// holds a safe pointer to the editor and does nothing once it is gone.

#include "editor/Pellomir2AudioProcessorEditor.h"

#include "editor/LinkLauncher.h"
#include "editor/PresetTree.h"

namespace
{
using SafeEditor = juce::Component::SafePointer<Pellomir2AudioProcessorEditor>;
} // namespace

const juce::String Pellomir2AudioProcessorEditor::supportPageUrl = juce::String (PELLOMIR2_WEBSITE_URL) + "/support/";

//==============================================================================
juce::String Pellomir2AudioProcessorEditor::aboutItemText (bool updateKnown, bool offerKnown)
{
    // One note at most; a new version matters more than an offer.
    if (updateKnown)
        return "About\n[Update Available]";

    if (offerKnown)
        return "About\n[Offer Available]";

    return "About";
}

juce::PopupMenu::Item Pellomir2AudioProcessorEditor::createAboutItem (const UpdateManager& updates)
{
    // Each result counts only while its own switch is on: with updates off, a known update gives
    // no note and an available offer can still take its place.
    const auto aboutText = aboutItemText (updates.updatesEnabled && updates.isUpdateAvailable(),
                                          updates.offersEnabled && updates.isOfferAvailable());

    // Made with its text: a default-made item has id 0 and can never be chosen.
    juce::PopupMenu::Item about (aboutText);
    const SafeEditor safeThis (this);
    about.setAction ([safeThis]
                     {
                         if (safeThis != nullptr)
                             safeThis->showAboutPage();
                     });

    // The line break occurs only in the texts with a note, so it serves as the test for one; a
    // note written without it would lose the accent colour.
    if (aboutText.containsChar ('\n'))
        about.setColour (findColour (CalventLookAndFeelV1::paletteColourId (1)));

    return about;
}

juce::PopupMenu Pellomir2AudioProcessorEditor::createMainMenu()
{
    auto& settings = processor.stateManager;
    auto& undoManager = processor.undoManager;
    const SafeEditor safeThis (this);

    juce::PopupMenu menu;

    // Whether undo and redo are enabled is settled here, as the menu is built; the action asks the
    // processor's undo manager again through the safe pointer, not through the local reference.
    menu.addItem ("Undo", undoManager.canUndo(), false,
                  [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->processor.undoManager.undo();
                  });
    menu.addItem ("Redo", undoManager.canRedo(), false,
                  [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->processor.undoManager.redo();
                  });
    menu.addSeparator();

    juce::PopupMenu presetsMenu;
    // The folder is scanned at this point, on the message thread, so the menu opens only after the
    // whole tree has been read.
    addPresetDirectoryToMenu (settings.presetsFolder, presetsMenu);
    // With no presets and no subfolders the submenu has no items, and JUCE then shows the entry
    // disabled in spite of the true.
    menu.addSubMenu ("Presets", presetsMenu, true);

    menu.addItem ("Save preset as...",
                  [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->processor.stateManager.launchSavePresetDialogAsync();
                  });
    menu.addItem ("Load preset...",
                  [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->processor.stateManager.launchLoadPresetDialogAsync();
                  });
    menu.addItem ("Open preset folder",
                  [safeThis]
                  {
                      // The folder is looked up at the click, not when the menu was built; if it
                      // does not exist by then, nothing opens.
                      if (safeThis != nullptr)
                          if (const auto folder = safeThis->processor.stateManager.presetsFolder; folder.isDirectory())
                              LinkLauncher::openFolder (folder);
                  });
    menu.addItem ("Default preset",
                  [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->processor.stateManager.recallDefault();
                  });
    menu.addSeparator();

    // This is the stored value, before limitScale. The tick needs an exact match, so a stored
    // value that equals none of the options leaves them all unticked.
    const auto currentScale = settings.getDoubleValue (settings.scaleSetting.key, (double) settings.scaleSetting.defaultValue);
    juce::PopupMenu scaleMenu;

    for (const auto& option : settings.scaleSetting.options)
    {
        // An option's key is the text shown, and its defaultValue is the scale that choosing it
        // applies.
        const auto value = (double) option.defaultValue;

        scaleMenu.addItem (option.key, true, value == currentScale,
                           [safeThis, value]
                           {
                               if (safeThis != nullptr)
                               {
                                   safeThis->setScale ((float) value);
                                   auto& s = safeThis->processor.stateManager;
                                   // Stores the double, not the float given to setScale: 1.1
                                   // narrowed to float comes back as about 1.10000002 and would no
                                   // longer equal its option when the next menu looks for the
                                   // tick.
                                   s.setValue (s.scaleSetting.key, value);
                               }
                           });
    }

    menu.addSubMenu ("GUI Scale", scaleMenu, true);

    // Captured by the action as well, so the item does what its text says: one reading "Hide
    // Tooltips" turns them off even if the setting has changed since the menu was built.
    const auto tooltipsWereOn = settings.getBoolValue (settings.tooltipSetting.key, (bool) settings.tooltipSetting.defaultValue);
    menu.addItem (tooltipsWereOn ? "Hide Tooltips" : "Show Tooltips",
                  [safeThis, tooltipsWereOn]
                  {
                      if (safeThis != nullptr)
                      {
                          safeThis->setTooltipsEnabled (! tooltipsWereOn);
                          auto& s = safeThis->processor.stateManager;
                          s.setValue (s.tooltipSetting.key, ! tooltipsWereOn);
                      }
                  });
    menu.addSeparator();

    menu.addItem (createAboutItem (processor.updateManager));

    // Touches nothing of the editor, the address being static, so this action needs no safe
    // pointer.
    menu.addItem ("Support", [] { LinkLauncher::openWebAddress (supportPageUrl); });

    // Set explicitly so that the menu does not depend on the process default, which another editor
    // resets when it closes. Submenus take it over from the menu that opens them.
    menu.setLookAndFeel (&lookAndFeel);
    return menu;
}

void Pellomir2AudioProcessorEditor::showMainMenu()
{
    auto menu = createMainMenu();
    // The unit is cut to a whole number before the multiplication and the product is cut again: a
    // unit of 12.7 and a height of 2 units give 24, not 25.
    const auto itemHeight = (int) ((float) (int) lookAndFeel.unit * lookAndFeel.getPopupItemHeightInUnits());

    auto options = juce::PopupMenu::Options().withStandardItemHeight (itemHeight);

    // findChildWithID searches direct children only, hence the two steps. If either id is not
    // found, the options keep no target and JUCE opens the menu at the mouse position.
    if (auto* panel = findChildWithID ("MainComponent"))
        if (auto* button = panel->findChildWithID ("MainMenuButton"))
            options = options.withTargetComponent (button);

    // The local menu may go out of scope right after this, because JUCE's menu window holds its
    // own copies of the items.
    menu.showMenuAsync (options);
}

//==============================================================================
void Pellomir2AudioProcessorEditor::addPresetDirectoryToMenu (juce::File folder, juce::PopupMenu& menu)
{
    addPresetTreeToMenu (PresetTree::scan (folder), menu);
}

// Calls itself once for each subfolder. Subfolders come first, then a separator, then the presets:
// two subfolders and three presets give two submenus, a line and three items.
void Pellomir2AudioProcessorEditor::addPresetTreeToMenu (const PresetTree& tree, juce::PopupMenu& menu)
{
    for (const auto& subfolder : tree.subfolders)
    {
        juce::PopupMenu submenu;
        // Filled before it is added, since addSubMenu takes the menu by value and items added to
        // the local one later would not appear.
        addPresetTreeToMenu (subfolder, submenu);
        menu.addSubMenu (subfolder.folder.getFileNameWithoutExtension(), submenu, true);
    }

    if (! tree.subfolders.empty())
        menu.addSeparator();

    const SafeEditor safeThis (this);

    // The action captures the file by value: the tree is a temporary of addPresetDirectoryToMenu
    // and is gone long before an item can be chosen.
    for (const auto& preset : tree.presets)
        menu.addItem (preset.getFileNameWithoutExtension(),
                      [safeThis, preset]
                      {
                          // The guarded reader: a preset may be a link to a device or nested without end.
                          if (safeThis != nullptr)
                              safeThis->processor.stateManager.loadPreset (preset);
                      });

    // Rather than have a folder look complete when a cap of the scan cut it short.
    if (tree.moreNotShown)
        menu.addItem ("More presets not shown", false, false, nullptr);
}
