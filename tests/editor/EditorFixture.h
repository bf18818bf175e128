#pragma once

#include "core/Pellomir2AudioProcessor.h"
#include "editor/MainComponent.h"
#include "editor/Pellomir2AudioProcessorEditor.h"

#include <gtest/gtest.h>

/*  A processor with its editor open, as a host holds them, and the means to
    read the main menu's structure without showing it.
*/
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture() { pump(); }

    ~EditorFixture() override
    {
        editor.reset();
        pump();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<Pellomir2AudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        pump();
    }

    MainComponent& panel()
    {
        for (auto* child : editor->getChildren())
            if (auto* main = dynamic_cast<MainComponent*> (child))
                return *main;

        throw std::runtime_error ("no main panel");
    }

    // The parameter tree reaches its undo manager on a timer.
    static void pump (int ms = 80) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** One line per item: text, then [off] when disabled, [x] when ticked, {...} for a submenu. */
    static std::vector<std::string> describe (const juce::PopupMenu& menu)
    {
        std::vector<std::string> lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
            {
                lines.push_back ("---");
                continue;
            }

            auto line = item.text.replace ("\n", "/");
            if (! item.isEnabled)
                line << " [off]";
            if (item.isTicked)
                line << " [x]";
            if (item.subMenu != nullptr)
            {
                juce::StringArray inner;
                for (const auto& s : describe (*item.subMenu))
                    inner.add (s);
                line << " {" << inner.joinIntoString (", ") << "}";
            }

            lines.push_back (line.toStdString());
        }

        return lines;
    }

    /** The first item of the menu, or of a submenu path such as {"Presets", "A"}, with this text. */
    static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::StringArray& path)
    {
        const juce::PopupMenu* current = &menu;

        for (int i = 0; i < path.size(); ++i)
        {
            const juce::PopupMenu::Item* found = nullptr;

            for (juce::PopupMenu::MenuItemIterator it (*current); it.next();)
                if (it.getItem().text == path[i])
                {
                    found = &it.getItem();
                    break;
                }

            if (found == nullptr || i == path.size() - 1)
                return found;

            if (found->subMenu == nullptr)
                return nullptr;

            current = found->subMenu.get();
        }

        return nullptr;
    }

    /** Runs an item's action the way the framework does: posted, after the menu has gone. */
    static void choose (const juce::PopupMenu::Item& item)
    {
        ASSERT_TRUE (item.action != nullptr);
        juce::MessageManager::callAsync (item.action);
        pump();
    }

    Pellomir2AudioProcessor processor;
    std::unique_ptr<Pellomir2AudioProcessorEditor> editor;
};
