/*
 * Both listener callbacks take one path: they post a message, and the posted lambda works
 * visibility out from the manager's state at that moment instead of carrying a value along, so
 * late or repeated messages settle on the same result.
 */
#include "editor/NotificationBadge.h"

NotificationBadge::NotificationBadge (UpdateManager& manager, juce::Colour c) : colour (c), updateManager (manager)
{
    setInterceptsMouseClicks (false, false);
    // Made now, so that the update thread only ever copies the shared pointer.
    masterReference.getSharedPointer (this);
    updateManager.addListener (this);
}

NotificationBadge::~NotificationBadge()
{
    // Unregistering takes the listener lock, so no notification is half-way through afterwards.
    updateManager.removeListener (this);
    // After removeListener, so that no callback can be copying the reference while it is cleared;
    // queued lambdas then find null.
    masterReference.clear();
}

void NotificationBadge::updateVisibility()
{
    setVisible (updateManager.updatesEnabled && updateManager.isUpdateAvailable());
}

void NotificationBadge::paint (juce::Graphics& g)
{
    // The shorter side is the diameter, centred on the longer one: 20 by 12 gives a circle of 12
    // at x = 4, y = 0.
    const auto side = (float) juce::jmin (getWidth(), getHeight());

    g.setColour (colour);
    g.fillEllipse (((float) getWidth() - side) * 0.5f, ((float) getHeight() - side) * 0.5f, side, side);
}

void NotificationBadge::settingsChanged() { postVisibilityUpdate(); }
void NotificationBadge::checkCompleted() { postVisibilityUpdate(); }

void NotificationBadge::postVisibilityUpdate()
{
    juce::MessageManager::callAsync ([badge = juce::WeakReference<NotificationBadge> (this)]
                                     {
                                         if (badge != nullptr)
                                             badge->updateVisibility();
                                     });
}
