/*
 * Replaces the Options menu of the base window and gives the dialogs it opens the framework's
 * look-and-feel. Both ways to a dialog end in handOverDialogsOpenedAfter(): the menu compares the
 * count of modal components before and after the choice, the banner's button counts from zero. The
 * banner's hook sits on a child of the content component, so it has to be set again whenever that
 * content is rebuilt.
 */
#include "standalone/Pellomir2StandaloneWindow.h"

Pellomir2StandaloneWindow::Pellomir2StandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                                                      juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title, backgroundColour, settings, false)
{
    setLookAndFeel (&frameworkLookAndFeel);
    hookBannerSettingsButton();
}

Pellomir2StandaloneWindow::~Pellomir2StandaloneWindow()
{
    // The member is destroyed before the base window, which must not still be using it then.
    setLookAndFeel (nullptr);
}

//==============================================================================
void Pellomir2StandaloneWindow::buttonClicked (juce::Button*)
{
    showOptionsMenu();
}

void Pellomir2StandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (saveState, TRANS ("Save current state..."));
    menu.addItem (loadState, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetState, TRANS ("Reset to default state"));

    // The menu returns at once and the window may be deleted before a choice is made. A choice of
    // 0 means the menu was dismissed.
    const juce::Component::SafePointer<Pellomir2StandaloneWindow> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis] (int choice)
                        {
                            if (safeThis != nullptr && choice != 0)
                                safeThis->runOptionsChoice (choice);
                        });
}

void Pellomir2StandaloneWindow::runOptionsChoice (int choice)
{
    // Taken before the choice is handled, so dialogs already open are left alone.
    const auto numModalWindowsBefore = juce::ModalComponentManager::getInstance()->getNumModalComponents();

    handleMenuResult (choice);
    handOverDialogsOpenedAfter (numModalWindowsBefore);

    // A reset builds a new content component, banner included.
    if (choice == resetState)
        hookBannerSettingsButton();
}

void Pellomir2StandaloneWindow::handOverDialogsOpenedAfter (int numModalWindowsBefore)
{
    // The framework's dialogs open modally and synchronously: the newest are at the top of the stack.
    auto& modal = *juce::ModalComponentManager::getInstance();

    // Index 0 is the topmost. With 1 modal component before and 3 now, indices 1 and 0 are
    // restyled and 2 is not; with nothing new the loop does not run.
    for (int i = modal.getNumModalComponents() - numModalWindowsBefore; --i >= 0;)
        if (auto* window = modal.getModalComponent (i))
            window->setLookAndFeel (&frameworkLookAndFeel);
}

void Pellomir2StandaloneWindow::hookBannerSettingsButton()
{
    auto* content = getContentComponent();
    if (content == nullptr)
        return;

    // The banner's button opens the settings dialog from its listener, before onClick runs.
    // While a dialog is open the banner can't be clicked, so the dialogs above none are new.
    std::function<void (juce::Component&)> hook = [this, &hook] (juce::Component& component)
    {
        // Searches the whole tree below the content, as the button is known only by its translated
        // text. The lambda calls itself through a reference that is valid only during this call,
        // so onClick captures the safe pointer and not the hook. Assigning onClick replaces an
        // earlier handler, so hooking twice does no harm.
        for (auto* child : component.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                button != nullptr && button->getButtonText() == TRANS ("Settings..."))
            {
                const juce::Component::SafePointer<Pellomir2StandaloneWindow> safeThis (this);
                button->onClick = [safeThis]
                {
                    if (safeThis != nullptr)
                        safeThis->handOverDialogsOpenedAfter (0);
                };
            }

            hook (*child);
        }
    };

    hook (*content);
}
