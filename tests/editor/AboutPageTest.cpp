/*
 * Tests the About page: its layout, its texts, its update button, its links and its two switches.
 * The page is built on the fixture's manager, which talks to a local stub server or to an address
 * that refuses connections; finishCheck lets a check end before the page is examined. Links that
 * get opened are captured by a RecordingOpener, so the tests can compare what would have been
 * launched.
 */
#include "tests/editor/RecordingOpener.h"
#include "tests/editor/UpdateFixture.h"

#include "editor/AboutComponent.h"

namespace
{
class AboutPage : public UpdateFixture
{
protected:
    std::unique_ptr<DetailedAboutComponent> makePage (const juce::String& base)
    {
        // Replaces the fixture's manager, so a page built on the previous one has to be gone by
        // then.
        makeManager (base);
        return std::make_unique<DetailedAboutComponent> (juce::URL ("https://example.invalid/manual"), *manager);
    }

    static UpdateButton& updateButtonOf (juce::Component& page) { return *childrenOfType<UpdateButton> (page)[0]; }

    // The offer link's text changes with the offer and may be empty, so it is found as the link
    // that is not the user manual. Throwing makes a missing link fail the test without a null
    // reference.
    static juce::HyperlinkButton& linkOf (juce::Component& page, bool userManual)
    {
        for (auto* link : childrenOfType<juce::HyperlinkButton> (page))
            if ((link->getButtonText() == "User manual") == userManual)
                return *link;
        throw std::runtime_error ("no such link");
    }

    static juce::ToggleButton& toggleOf (juce::Component& page, const juce::String& text)
    {
        for (auto* toggle : childrenOfType<juce::ToggleButton> (page))
            if (toggle->getButtonText() == text)
                return *toggle;
        throw std::runtime_error ("no such toggle");
    }

    // The index follows the order of the labels in the page: 0 is the title, 1 the version and 2
    // the notice at the bottom.
    static juce::Label& labelOf (juce::Component& page, int index) { return *childrenOfType<juce::Label> (page)[(size_t) index]; }
};

bool interceptsClicks (juce::Component& component)
{
    // JUCE reports both flags through references; only the one for the component itself matters
    // here.
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}

const auto accent = juce::Colour (0xffbfa575);
const auto grey = juce::Colour (0xff757575);
} // namespace

//==============================================================================
TEST_F (AboutPage, LayoutAtTheDesignSize)
{
    auto page = makePage (StubServer::refusingBaseAddress());
    page->setSize (400, 580);

    // The frame's parts meet without gaps: 48 + 30 = 78 is the top of the content, and 78 + 473 =
    // 551 is the top of the notice.
    EXPECT_EQ (labelOf (*page, 0).getBounds(), juce::Rectangle<int> (0, 0, 400, 48));
    EXPECT_EQ (labelOf (*page, 1).getBounds(), juce::Rectangle<int> (0, 48, 200, 30));
    EXPECT_EQ (labelOf (*page, 2).getBounds(), juce::Rectangle<int> (0, 551, 400, 29));
    EXPECT_EQ (page->getContentArea(), juce::Rectangle<int> (0, 78, 400, 473));

    // Inside the content the rows are 27 pixels apart: the link starts at 78 + 27 = 105 and ends
    // at 135, the button runs from 162 to 231, and the first toggle starts at 258. Widths of the
    // links are left out of the checks.
    EXPECT_EQ (linkOf (*page, false).getY(), 105);
    EXPECT_EQ (linkOf (*page, false).getHeight(), 30);
    EXPECT_EQ (updateButtonOf (*page).getBounds(), juce::Rectangle<int> (0, 162, 400, 69));
    EXPECT_EQ (toggleOf (*page, "Check for updates").getBounds(), juce::Rectangle<int> (0, 258, 167, 27));
    EXPECT_EQ (linkOf (*page, true).getPosition(), juce::Point<int> (300, 256));
    EXPECT_EQ (linkOf (*page, true).getHeight(), 30);
    EXPECT_EQ (toggleOf (*page, "Check for offers").getBounds(), juce::Rectangle<int> (0, 296, 400, 27));
}

TEST_F (AboutPage, FrameLayoutTable)
{
    struct Row
    {
        const char* name;
        bool programLookAndFeel;
        int width, height;
        juce::Rectangle<int> title, version, notice, content;
    };
    // In the narrow row the notice sits at 553, yet the content still ends at 551, so it keeps its
    // size. At a height of 60 the title takes 48, the version gets the remaining 12, and the
    // notice and content are left with none.
    const Row rows[] = {
        { "notice too wide moves down", true, 60, 580, { 0, 0, 60, 48 }, { 0, 48, 30, 30 }, { 0, 553, 60, 27 }, { 0, 78, 60, 473 } },
        { "other look-and-feel", false, 400, 580, { 0, 0, 400, 48 }, { 0, 48, 200, 30 }, { 0, 550, 400, 30 }, { 0, 78, 400, 472 } },
        { "lower than the frame", true, 400, 60, { 0, 0, 400, 48 }, { 0, 48, 200, 12 }, { 0, 60, 400, 0 }, { 0, 60, 400, 0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::LookAndFeel_V4 other;
        // Has to come before the frame is built and sized, since the bounds are worked out under
        // the default look-and-feel of that moment.
        if (! row.programLookAndFeel)
            juce::LookAndFeel::setDefaultLookAndFeel (&other);

        AboutComponentBase frame;
        frame.setSize (row.width, row.height);
        // Put back before `other` goes out of scope at the end of the row, so the next row starts
        // from the fixture's look-and-feel.
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

        EXPECT_EQ (labelOf (frame, 0).getBounds(), row.title);
        EXPECT_EQ (labelOf (frame, 1).getBounds(), row.version);
        EXPECT_EQ (labelOf (frame, 2).getBounds(), row.notice);
        EXPECT_EQ (frame.getContentArea(), row.content);
    }
}

TEST_F (AboutPage, TextsAndColoursAtConstruction)
{
    auto page = makePage (StubServer::refusingBaseAddress());

    EXPECT_EQ (labelOf (*page, 0).getText(), "Quorvane Pellomir 2");
    EXPECT_EQ (labelOf (*page, 1).getText(), "Version 1.0.0");
    EXPECT_EQ (labelOf (*page, 2).getText(),
               juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + juce::String (juce::Time::getCompilationDate().getYear())
                   + " Quorvane");
    EXPECT_EQ (labelOf (*page, 0).findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (linkOf (*page, true).findColour (juce::HyperlinkButton::textColourId), accent);
    EXPECT_EQ (linkOf (*page, true).getURL().toString (true), "https://example.invalid/manual");

    EXPECT_EQ (updateButtonOf (*page).statusText, "Check for updates now");
    EXPECT_TRUE (updateButtonOf (*page).showIcon);
    EXPECT_TRUE (updateButtonOf (*page).hasIcon());
    EXPECT_EQ (toggleOf (*page, "Check for updates").findColour (juce::ToggleButton::textColourId), grey);

    // The build value makes an address the launcher accepts.
    EXPECT_TRUE (LinkLauncher::isSafeWebAddress (helpLinkUrl.toString (true)));
    EXPECT_TRUE (helpLinkUrl.toString (true).endsWith ("/qrnf9h"));
}

TEST_F (AboutPage, UpdateButtonStatesThroughRealChecks)
{
    // This server takes the request but does not answer, which holds the check in its running
    // state long enough to look at the button.
    StubServer silent (StubServer::Behaviour::silent);
    {
        auto page = makePage (silent.baseAddress());
        auto& button = updateButtonOf (*page);

        click (button);
        // Waiting for the request proves that the check is under way; pump then lets the button
        // receive the change. Clicks pass the button by meanwhile, so a second check can't be
        // asked for.
        ASSERT_TRUE (silent.waitForRequests (1, 10000));
        pump();
        EXPECT_EQ (button.statusText, "Checking...");
        EXPECT_FALSE (button.showIcon);
        EXPECT_FALSE (interceptsClicks (button));

        // Closed while the check runs: its later calls find the page gone.
        page.reset();
        // The page goes first and the manager after it, with the check still unanswered.
        manager.reset();
        pump();
    }

    RecordingOpener opener;
    // One reply for each of the two checks: the first click finds the current version, the second
    // a newer one.
    StubServer stub ({ current(), newer() });
    auto page = makePage (stub.baseAddress());
    auto& button = updateButtonOf (*page);

    click (button);
    finishCheck();
    EXPECT_EQ (button.statusText, "Up to date");
    EXPECT_TRUE (button.showIcon);
    EXPECT_TRUE (interceptsClicks (button));

    click (button);
    finishCheck();
    EXPECT_EQ (button.statusText, newVersionText);
    EXPECT_FALSE (button.showIcon);

    // Now the click opens the download link instead of checking.
    click (button);
    // No running thread means that this click started no third check.
    EXPECT_FALSE (manager->isThreadRunning());
    const auto starts = opener.starts (1);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_EQ (starts[0], juce::StringArray { "https://example.invalid/download" });
}

TEST_F (AboutPage, ConnectionErrorOffersANewCheck)
{
    auto page = makePage (StubServer::refusingBaseAddress());
    auto& button = updateButtonOf (*page);

    click (button);
    finishCheck();
    EXPECT_EQ (button.statusText, "Connection error");
    // The icon marks a button that starts a check when clicked, so after a failure the user can
    // simply try again.
    EXPECT_TRUE (button.showIcon);
}

TEST_F (AboutPage, PageBuiltDuringACheckShowsItsEnd)
{
    StubServer stub ({ newer() });
    makeManager (stub.baseAddress());
    // Switching updates on starts the check that uses the stub's reply. finishCheck waits until
    // after the page is built, so the page sees the result arrive.
    manager->setUpdatesEnabled (true);

    DetailedAboutComponent page (helpLinkUrl, *manager);
    finishCheck();
    EXPECT_EQ (updateButtonOf (page).statusText, newVersionText);
}

TEST_F (AboutPage, LinksFromTheServiceOpenOnlyThroughTheLauncher)
{
    struct Row
    {
        const char* name;
        std::string updateLink, promoLink;
        bool opens;
    };
    // A path for the touch command in the second row. If a shell expanded that link, this file
    // would appear.
    const auto m = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("ran").getFullPathName().toStdString();
    const Row rows[] = {
        { "https", "https://example.invalid/u", "https://example.invalid/p", true },
        { "command substitution", "https://example.invalid/$(touch " + m + ")", "https://example.invalid/$(touch " + m + ")", false },
        { "javascript", "javascript:alert(1)", "javascript:alert(1)", false },
        { "file", "file:///etc/passwd", "file:///etc/passwd", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        RecordingOpener opener;
        state.setValue (state.offersSetting.key, true);
        // The links are spliced into the JSON without escaping, so a row must not contain quotes
        // or backslashes. Version 1.0.1 is newer than the page's 1.0.0, so the update button opens
        // its link and does not start a check.
        StubServer stub ({ reply (R"({"version": "1.0.1", "updateLink": ")" + row.updateLink
                                  + R"(", "isEnabled": true, "title": "Sale", "promoLink": ")" + row.promoLink + "\"}") });
        makeManager (stub.baseAddress());
        finishCheck();
        DetailedAboutComponent page (helpLinkUrl, *manager);
        // The offer shows its title whatever its link is, so the click further down really reaches
        // a link in every row.
        ASSERT_EQ (linkOf (page, false).getButtonText(), "Sale");

        click (updateButtonOf (page));
        if (row.opens)
        {
            // Waits for the first start before the second click, which fixes the order of the
            // recorded starts.
            ASSERT_EQ (opener.starts (1).size(), 1u);
        }
        click (linkOf (page, false));

        // Each start must carry the whole address as a single argument. For a refused link the
        // shorter wait has to end with nothing recorded.
        if (row.opens)
            EXPECT_EQ (opener.starts (2), (std::vector<juce::StringArray> { { row.updateLink.c_str() }, { row.promoLink.c_str() } }));
        else
            EXPECT_TRUE (opener.starts (1, 300).empty());

        EXPECT_FALSE (opener.marker.exists());
    }
}

TEST_F (AboutPage, UserManualOpensThroughTheLauncher)
{
    RecordingOpener opener;
    // The manual's address is given to the page directly, so it opens even when the service can't
    // be reached.
    auto page = makePage (StubServer::refusingBaseAddress());

    click (linkOf (*page, true));
    const auto starts = opener.starts (1);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_EQ (starts[0], juce::StringArray { "https://example.invalid/manual" });
}

TEST_F (AboutPage, Switches)
{
    state.setValue (state.offersSetting.key, true);
    // This one reply serves all four checks of the test: the manager's own at the start, then
    // those after switching offers on, switching updates on and clicking the update button.
    StubServer stub ({ offerOnly() });
    makeManager (stub.baseAddress());
    finishCheck();
    DetailedAboutComponent page (helpLinkUrl, *manager);

    auto& offers = toggleOf (page, "Check for offers");
    auto& updates = toggleOf (page, "Check for updates");
    auto& offerLink = linkOf (page, false);
    EXPECT_EQ (offerLink.getButtonText(), "Sale");
    EXPECT_EQ (offers.findColour (juce::ToggleButton::textColourId), accent);

    // Off: the offer goes at once, though it is still known.
    click (offers);
    EXPECT_FALSE (manager->offersEnabled);
    EXPECT_EQ (offerLink.getButtonText(), "");
    EXPECT_EQ (offers.findColour (juce::ToggleButton::textColourId), grey);
    // Switching off only hides the offer; the manager keeps it, which is why the next click can
    // show it before any new reply.
    EXPECT_TRUE (manager->isOfferAvailable());

    // On: the stored offer shows at once and a check starts.
    click (offers);
    EXPECT_EQ (offerLink.getButtonText(), "Sale");
    EXPECT_TRUE (stub.waitForRequests (2, 10000));
    finishCheck();
    EXPECT_EQ (offerLink.getButtonText(), "Sale");

    // "Check for updates" off leaves the update button offering a check.
    auto& button = updateButtonOf (page);
    click (updates);
    // An ASSERT, because the next click would otherwise switch updates on instead of off and turn
    // the checks below around.
    ASSERT_TRUE (manager->updatesEnabled);
    finishCheck();
    click (updates);
    EXPECT_FALSE (manager->updatesEnabled);
    EXPECT_EQ (button.statusText, "Up to date");
    EXPECT_TRUE (button.showIcon);
    click (button);
    // Requests are counted from the start of the stub, so the fourth is the one from this click.
    EXPECT_TRUE (stub.waitForRequests (4, 10000));
    finishCheck();
}

TEST_F (AboutPage, UpdateButtonDrawing)
{
    UpdateButton button;
    button.setSize (400, 69);
    button.statusText = "Up to date";
    const auto layout = button.getLayout();
    // 0.8u in from each side, the icon 0.83u wide at the right, 0.575u between.
    EXPECT_EQ (layout.iconBox, juce::Rectangle<int> (355, 0, 23, 69));
    EXPECT_EQ (layout.textArea, juce::Rectangle<int> (22, 0, 317, 69));
    EXPECT_FLOAT_EQ (layout.fontHeight, 27.84f * 0.9f);

    // The icon is drawn in the text colour.
    const auto image = snapshot (button);
    // The text area ends at 339, left of the icon box, so pixels counted here belong to the icon.
    // Smoothed edge pixels that miss the colour by more than the tolerance are not counted.
    auto iconPixels = 0;
    for (int y = 0; y < 69; ++y)
        for (int x = layout.iconBox.getX(); x < layout.iconBox.getRight(); ++x)
            iconPixels += coloursNear (image.getPixelAt (x, y), juce::Colour (0xffc0c0c0), 12) ? 1 : 0;
    EXPECT_GT (iconPixels, 40);

    // Too wide: a smaller font, still one line.
    button.statusText = juce::String::repeatedString ("New version available! ", 4);
    const auto narrow = button.getLayout();
    EXPECT_LT (narrow.fontHeight, 27.84f * 0.9f);
    // Measured with the look-and-feel's own typeface at the reduced height; the extra pixel allows
    // for rounding.
    const juce::Font font (lookAndFeel.getRegularTypeface());
    EXPECT_LE (font.withHeight (narrow.fontHeight).getStringWidthFloat (button.statusText), (float) narrow.textArea.getWidth() + 1.0f);

    // A broken icon leaves the button without one, and it still draws.
    UpdateButton broken ("<html/>");
    broken.setSize (400, 69);
    broken.statusText = "Up to date";
    EXPECT_FALSE (broken.hasIcon());
    EXPECT_GT (maxAlpha (snapshot (broken)), 0);
}
