/*
 * Checks the text and colour of the editor's About menu item for combinations of the two check
 * settings and the service's reply. Each row stores the settings, starts a stub server with its
 * reply, builds a manager on it and waits for the check to end before asking for the item.
 */
#include "tests/editor/UpdateFixture.h"

#include "editor/Pellomir2AudioProcessorEditor.h"

namespace
{
// An open editor, asked for its About item with a manager that has talked to a stub.
class AboutItem : public UpdateFixture
{
protected:
    // The caller owns what createEditor returns. The cast gives null for an editor of another
    // type, which the test asserts first.
    AboutItem() : editor (dynamic_cast<Pellomir2AudioProcessorEditor*> (processor.createEditor())) { pump(); }

    ~AboutItem() override
    {
        // Destroyed here so that pump still runs while the processor exists.
        editor.reset();
        pump();
    }

    static std::string newerWithOffer()
    {
        return reply (R"({"version": "1.0.1", "updateLink": "https://example.invalid/download", "isEnabled": true,)"
                      R"( "title": "Sale", "promoLink": "https://example.invalid/sale"})");
    }

    Pellomir2AudioProcessor processor;
    std::unique_ptr<Pellomir2AudioProcessorEditor> editor;
};
} // namespace

TEST_F (AboutItem, NoteAndAccentFollowTheChecksThatAreOn)
{
    ASSERT_NE (editor, nullptr);
    const juce::Colour accent (0xffbfa575), none;

    struct Row
    {
        const char* name;
        bool updatesOn, offersOn;
        std::string reply;
        const char* text;
        juce::Colour colour;
    };
    // An update takes precedence over an offer when both are on. With both off the reply is still
    // fetched, so the plain text shows that the settings, and not a lack of data, hide the note.
    const Row rows[] = {
        { "both on, update and offer", true, true, newerWithOffer(), "About\n[Update Available]", accent },
        { "only offers on, update and offer", false, true, newerWithOffer(), "About\n[Offer Available]", accent },
        { "both off, update and offer", false, false, newerWithOffer(), "About", none },
        { "only updates on, offer", true, false, offerOnly(), "About", none },
        { "both on, offer", true, true, offerOnly(), "About\n[Offer Available]", accent },
        { "both on, up to date", true, true, current(), "About", none },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Stored before the manager is made, because a new manager already acts on them.
        state.setValue (state.updatesSetting.key, row.updatesOn);
        state.setValue (state.offersSetting.key, row.offersOn);
        StubServer stub ({ row.reply });
        makeManager (stub.baseAddress());

        // A manager with a check switched on starts one by itself.
        if (! row.updatesOn && ! row.offersOn)
            manager->checkNow();

        finishCheck();
        const auto item = editor->createAboutItem (*manager);
        EXPECT_EQ (item.text, row.text);
        EXPECT_EQ (item.colour, row.colour);
        EXPECT_TRUE (item.isEnabled);
    }
}
