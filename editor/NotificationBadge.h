#pragma once

#include "core/UpdateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  A small filled circle at the corner of the main-menu button, visible
    exactly while update checks are on and a newer version is known (an
    offer never lights it). It ignores the mouse, so clicks reach the button
    beneath. The update thread's calls reach it only through a weak
    reference, so a call still queued after it has gone does nothing.
*/
class NotificationBadge : public juce::Component,
                          public UpdateManager::Listener
{
public:
    /** Registers with the manager; hidden until updateVisibility is called. Message thread. */
    NotificationBadge (UpdateManager& updateManager, juce::Colour colour);
    ~NotificationBadge() override;

    /** Shows the badge when update checks are on and an update is known. Message thread. */
    void updateVisibility();

    void paint (juce::Graphics&) override;

    // Both post, also the one that arrives on the message thread already.
    void settingsChanged() override;
    void checkCompleted() override;

private:
    void postVisibilityUpdate();

    juce::Colour colour;
    UpdateManager& updateManager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NotificationBadge)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationBadge)
};
