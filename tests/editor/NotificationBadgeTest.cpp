/*
 * Checks when NotificationBadge shows itself, how it is drawn and that it takes no clicks. The
 * fixture supplies the stored state and an UpdateManager that asks a stub server, whose prepared
 * replies decide what each check finds. The manager's news reaches the badge through posted calls,
 * so a test has to finish the check or pump the message queue before it looks at the badge.
 */
#include "tests/editor/UpdateFixture.h"

#include "editor/NotificationBadge.h"

namespace
{
using Badge = UpdateFixture;

const auto badgeColour = juce::Colour (0xfffb4834);

// Counts its visibility changes in a counter that outlives it.
struct CountingBadge : NotificationBadge
{
    CountingBadge (UpdateManager& m, int& c) : NotificationBadge (m, badgeColour), changes (c) {}
    void visibilityChanged() override { ++changes; }
    int& changes;
};
} // namespace

//==============================================================================
TEST_F (Badge, VisibleExactlyWhileChecksAreOnAndANewerVersionIsKnown)
{
    struct Row
    {
        const char* name;
        bool updatesOn;
        std::string reply; // empty: nothing listens
        bool visible;
    };
    const Row rows[] = {
        { "on, newer version", true, newer(), true },
        { "on, up to date", true, current(), false },
        { "on, connection error", true, "", false },
        { "on, offer only", true, offerOnly(), false },
        { "off, newer version", false, newer(), false },
        { "off, up to date", false, current(), false },
        { "off, connection error", false, "", false },
        { "off, offer only", false, offerOnly(), false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The rows share one stored state. Starting with updates off makes them all begin alike,
        // so switching them on below is a real change.
        state.setValue (state.updatesSetting.key, false);
        StubServer stub ({ row.reply });
        makeManager (row.reply.empty() ? StubServer::refusingBaseAddress() : stub.baseAddress());

        NotificationBadge badge (*manager, badgeColour);
        badge.updateVisibility();
        // Until a check has ended no newer version is known, so even an explicit update leaves the
        // badge hidden.
        EXPECT_FALSE (badge.isVisible());

        // Switching updates on starts a check by itself. With updates off the check is started by
        // hand, so a newer version may be found and the badge must still stay hidden.
        if (row.updatesOn)
            manager->setUpdatesEnabled (true);
        else
            manager->checkNow();

        finishCheck();
        EXPECT_EQ (badge.isVisible(), row.visible);
    }
}

TEST_F (Badge, FollowsTheSettingAndLaterChecksOnlyThroughPostedCalls)
{
    // One reply for each of the three checks: the first switching on, the second switching on and
    // the checkNow() at the end.
    StubServer stub ({ newer(), newer(), failed() });
    makeManager (stub.baseAddress());
    NotificationBadge badge (*manager, badgeColour);

    manager->setUpdatesEnabled (true);
    finishCheck();
    ASSERT_TRUE (badge.isVisible());

    // Hidden only once the posted call has run.
    manager->setUpdatesEnabled (false);
    EXPECT_TRUE (badge.isVisible());
    pump();
    EXPECT_FALSE (badge.isVisible());

    // Back on: the known update shows at once, before the new check has ended.
    manager->setUpdatesEnabled (true);
    pump();
    EXPECT_TRUE (badge.isVisible());
    finishCheck();
    EXPECT_TRUE (badge.isVisible());

    // A failed check after an update had been found hides it.
    manager->checkNow();
    finishCheck();
    // Confirms that the check really failed, so the badge is hidden for that reason.
    EXPECT_EQ (manager->getStatusText(), "Connection error");
    EXPECT_FALSE (badge.isVisible());
}

TEST_F (Badge, CallPostedBeforeDestructionDoesNothing)
{
    StubServer stub ({ newer() });
    makeManager (stub.baseAddress());
    manager->setUpdatesEnabled (true);
    finishCheck();

    int liveChanges = 0;
    {
        // The control case: it shows that a posted call does change visibility, without which a
        // count of zero for the deleted badge would mean nothing.
        CountingBadge live (*manager, liveChanges);
        static_cast<UpdateManager::Listener&> (live).checkCompleted();
        pump();
        EXPECT_TRUE (live.isVisible());
    }

    int goneChanges = 0;
    {
        auto gone = std::make_unique<CountingBadge> (*manager, goneChanges);
        static_cast<UpdateManager::Listener&> (*gone).checkCompleted();
        static_cast<UpdateManager::Listener&> (*gone).settingsChanged();
        // Deleted while both calls are still waiting; the pump below is what runs them.
        gone.reset();
    }
    pump();

    EXPECT_GE (liveChanges, 1);
    EXPECT_EQ (goneChanges, 0);
}

TEST_F (Badge, DrawsACentredCircleAndLetsClicksThrough)
{
    makeManager (StubServer::refusingBaseAddress());
    NotificationBadge badge (*manager, badgeColour);

    struct Row
    {
        int width, height;
        juce::Rectangle<int> circle;
    };
    // The circle is as wide as the shorter side and centred along the longer one: at 30 x 10 it
    // starts at x = (30 - 10) / 2 = 10.
    for (const auto& row : { Row { 30, 10, { 10, 0, 10, 10 } }, Row { 10, 30, { 0, 10, 10, 10 } }, Row { 12, 12, { 0, 0, 12, 12 } } })
    {
        SCOPED_TRACE (juce::String (row.width) + " x " + juce::String (row.height));
        badge.setSize (row.width, row.height);
        const auto image = snapshot (badge);
        EXPECT_EQ (opaqueBounds (image, 60), row.circle);
        EXPECT_TRUE (coloursNear (image.getPixelAt (row.circle.getCentreX(), row.circle.getCentreY()), badgeColour));
    }

    juce::Component parent;
    juce::TextButton menuButton;
    parent.setSize (60, 60);
    parent.setVisible (true);
    menuButton.setBounds (0, 0, 40, 40);
    // Overlaps the button from x = 30 to 40 and is added last, so it lies in front. The point (35,
    // 5) is inside both and would find the badge if it took clicks.
    badge.setBounds (30, 0, 10, 10);
    parent.addAndMakeVisible (menuButton);
    parent.addAndMakeVisible (badge);

    EXPECT_EQ (parent.getComponentAt (35, 5), &menuButton);
}
