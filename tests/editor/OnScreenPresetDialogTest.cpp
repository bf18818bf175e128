// The save dialog as the user meets it on a virtual display: a name typed into
// the framework's own dialog, Return, and, when a file is in the way, the
// question whether to replace it, answered from the keyboard.

#include "EditorFixture.h"
#include "support/OnScreen.h"

#include <map>

namespace
{
class OnScreenPresetDialog : public EditorFixture
{
protected:
    OnScreenPresetDialog()
    {
        openEditor();
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        EXPECT_TRUE (waitFor ([this] { return editor->isShowing(); }));
    }

    ~OnScreenPresetDialog() override
    {
        // What a failed case left open must not outlive the editor.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pump();
    }

    static bool waitFor (const std::function<bool()>& condition) { return OnScreen::waitUntil (condition); }

    /** Waits until the server shows the window and gives it the X focus: with no
        window manager nothing focuses a new window. */
    static bool readyForInput (juce::Component& window)
    {
        return OnScreen::waitUntilViewable (window) && OnScreen::focusWindow (window);
    }

    /** The shown top-level window of this type, or null. */
    template <typename Window>
    static Window* shownWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = dynamic_cast<Window*> (desktop.getComponent (i)); window != nullptr && window->isShowing())
                return window;

        return nullptr;
    }

    static juce::TextEditor* fileNameBox (juce::Component& dialog)
    {
        for (auto* browser : childrenOfTypeDeep<juce::FileBrowserComponent> (dialog))
            for (auto* child : browser->getChildren())
                if (auto* box = dynamic_cast<juce::TextEditor*> (child); box != nullptr && box->isShowing())
                    return box;

        return nullptr;
    }

    template <typename Type>
    static std::vector<Type*> childrenOfTypeDeep (juce::Component& parent)
    {
        std::vector<Type*> found;

        for (auto* child : parent.getChildren())
        {
            if (auto* typed = dynamic_cast<Type*> (child))
                found.push_back (typed);

            for (auto* inner : childrenOfTypeDeep<Type> (*child))
                found.push_back (inner);
        }

        return found;
    }

    /** Opens the save dialog and types the name into it, then presses Return. */
    void typeIntoSaveDialog (const juce::String& name)
    {
        processor.stateManager.launchSavePresetDialogAsync();

        juce::TextEditor* box = nullptr;
        ASSERT_TRUE (waitFor ([&box]
                              {
                                  auto* dialog = shownWindow<juce::FileChooserDialogBox>();
                                  box = dialog != nullptr ? fileNameBox (*dialog) : nullptr;
                                  return box != nullptr;
                              }))
            << "the save dialog did not open";

        ASSERT_TRUE (readyForInput (*box->getTopLevelComponent())) << "the dialog did not appear as laid out";

        ASSERT_TRUE (OnScreen::clickAt (box->getScreenBounds().getCentre()));
        ASSERT_TRUE (waitFor ([box] { return box->hasKeyboardFocus (false); })) << "the name box took no focus";

        ASSERT_TRUE (OnScreen::xdotool ({ "type", "--delay", "20", name }));
        ASSERT_TRUE (waitFor ([box, name] { return box->getText() == name; })) << "typed: " << box->getText();

        ASSERT_TRUE (OnScreen::pressKey ("Return"));
        ASSERT_TRUE (waitFor ([] { return shownWindow<juce::FileChooserDialogBox>() == nullptr; })) << "the dialog did not close";
    }

    /** Waits for the question, checks that it names the file, and gives the answer. */
    void answerOverwriteQuestion (const juce::File& file, const juce::String& answer)
    {
        juce::AlertWindow* question = nullptr;
        ASSERT_TRUE (waitFor ([&question] { return (question = shownWindow<juce::AlertWindow>()) != nullptr; }))
            << "no question was asked";
        EXPECT_TRUE (question->getDescription().contains (file.getFullPathName() + "\n")) << question->getDescription();

        const auto buttons = childrenOfTypeDeep<juce::TextButton> (*question);
        ASSERT_EQ (buttons.size(), 2u);
        EXPECT_EQ (buttons[0]->getButtonText(), "Overwrite");
        EXPECT_EQ (buttons[1]->getButtonText(), "Cancel");

        // Return answers with the first button, Escape with the last.
        ASSERT_TRUE (readyForInput (*question)) << "the question did not appear as laid out";
        ASSERT_TRUE (OnScreen::pressKey (answer == "Overwrite" ? "Return" : "Escape"));
        ASSERT_TRUE (waitFor ([] { return shownWindow<juce::AlertWindow>() == nullptr; })) << "the question stayed open";
    }

    // What lies in the folder before the save, the name typed, the file it must be saved
    // as, and the button clicked in the question about replacing it (none may be asked
    // when this is empty). Every other file stays as it was.
    struct Case
    {
        const char* name;
        std::map<juce::String, juce::String> before;
        juce::String typed;
        juce::String savedAs;
        juce::String answer;
    };

    void run (const Case& c)
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pump();
        presets().deleteRecursively();
        ASSERT_TRUE (presets().createDirectory());

        for (const auto& [name, text] : c.before)
            ASSERT_TRUE (presets().getChildFile (name).replaceWithText (text));

        const auto target = presets().getChildFile (c.savedAs);
        ASSERT_NO_FATAL_FAILURE (typeIntoSaveDialog (c.typed));

        if (c.answer.isNotEmpty())
        {
            ASSERT_NO_FATAL_FAILURE (answerOverwriteQuestion (target, c.answer));
        }

        const auto kept = c.answer == "Cancel";

        if (! kept)
        {
            EXPECT_TRUE (waitFor ([target] { return isSavedPreset (target); })) << c.savedAs << " was not written";
        }

        // Saved or refused: no question may be open now, and no other file was written.
        EXPECT_EQ (shownWindow<juce::AlertWindow>(), nullptr) << "a question was asked";

        juce::StringArray expectedNames (c.savedAs);
        for (const auto& [name, text] : c.before)
        {
            expectedNames.addIfNotAlreadyThere (name);

            if (name != c.savedAs || kept)
            {
                EXPECT_EQ (presets().getChildFile (name).loadFileAsString(), text) << name;
            }
        }

        juce::StringArray names;
        for (const auto& file : presets().findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());

        names.sort (false);
        expectedNames.sort (false);
        EXPECT_EQ (names, expectedNames);
    }

    juce::File presets() const { return processor.stateManager.presetsFolder; }

    static bool isSavedPreset (const juce::File& file) { return file.loadFileAsString().startsWith ("<?xml"); }
};
} // namespace

TEST_F (OnScreenPresetDialog, NameIsSavedWithThePresetSuffix)
{
    const Case cases[] = {
        { "typed without the suffix", {}, "Vocal Soft", "Vocal Soft.preset", {} },
        { "typed with the suffix", {}, "Mine.preset", "Mine.preset", {} },
        { "a file without the suffix has the typed name", { { "Vocal Soft", "notes" } }, "Vocal Soft", "Vocal Soft.preset", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        run (c);

        if (HasFatalFailure())
            return;
    }
}

TEST_F (OnScreenPresetDialog, QuestionIsAboutTheFileThatIsWritten)
{
    const Case cases[] = {
        { "replaced, typed without the suffix", { { "Vocal Soft.preset", "old" } }, "Vocal Soft", "Vocal Soft.preset", "Overwrite" },
        { "kept, typed without the suffix", { { "Vocal Soft.preset", "old" } }, "Vocal Soft", "Vocal Soft.preset", "Cancel" },
        { "replaced, typed with the suffix: asked once", { { "Mine.preset", "old" } }, "Mine.preset", "Mine.preset", "Overwrite" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        run (c);

        if (HasFatalFailure())
            return;
    }
}
