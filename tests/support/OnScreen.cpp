#include "support/OnScreen.h"

// Xlib's macros (KeyPress, Window, None...) clash with the framework's names: kept to this file.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
// A connection of our own to the framework's server, for queries and test input.
Display* display()
{
    static const std::unique_ptr<Display, int (*) (Display*)> connection (XOpenDisplay (nullptr), XCloseDisplay);
    return connection.get();
}

::Window windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

// The server's view of the component's desktop window; false when it has none.
bool getAttributes (const juce::Component& window, XWindowAttributes& attributes)
{
    const auto handle = windowOf (window);
    return display() != nullptr && handle != 0 && XGetWindowAttributes (display(), handle, &attributes) != 0;
}

bool hasInputFocus (const juce::Component& component)
{
    ::Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (display(), &focused, &revertTo);
    return focused != 0 && focused == windowOf (component);
}

// The framework reads its X events only when its connection's socket has data.
// Its own round trips made outside that reading (closing a window, taking the
// focus, a test asking a peer something) pull the events that have arrived
// into the connection's queue, where they wait until the next event comes.
// A desktop sends events all the time; a bare virtual display does not, so
// every turn of a wait sends one: a change of a property of our own on one of
// the framework's windows, which it reads and ignores.
void wakeTheFrameworksConnection()
{
    if (display() == nullptr || juce::ComponentPeer::getNumPeers() == 0)
        return;

    static const auto property = XInternAtom (display(), "PELLOMIR2_TEST_WAKE", False);
    const auto window = (::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (0)->getNativeHandle();
    const unsigned char value = 0;

    // A window closed meanwhile gives an X error that the framework's handler ignores.
    XChangeProperty (display(), window, property, XA_INTEGER, 8, PropModeReplace, &value, 1);
    XFlush (display());
}

juce::MouseInputSource mouse() { return juce::Desktop::getInstance().getMainMouseSource(); }

bool mouseIsAt (juce::Point<int> screen) { return mouse().getScreenPosition().roundToInt() == screen; }

// The framework ignores a mouse-up this soon after a menu window was built (PopupMenu's MouseSourceState).
constexpr juce::uint32 menuMouseUpGuardMs = 250;
const juce::Identifier firstSeenProperty ("onScreenFirstSeenMs");
} // namespace

namespace OnScreen
{
bool waitUntil (const std::function<bool()>& condition, int timeout)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeout;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();

        wakeTheFrameworksConnection();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

bool isViewable (const juce::Component& window)
{
    XWindowAttributes attributes;
    return getAttributes (window, attributes) && attributes.map_state == IsViewable;
}

bool waitUntilViewable (const juce::Component& window)
{
    return waitUntil ([&window] { return window.isShowing() && isViewable (window); });
}

bool waitUntilViewableAtItsSize (const juce::Component& window)
{
    return waitUntil ([&window]
    {
        XWindowAttributes attributes;
        return window.isShowing() && getAttributes (window, attributes) && attributes.map_state == IsViewable
               && attributes.width == window.getWidth() && attributes.height == window.getHeight();
    });
}

bool focusWindow (juce::Component& window)
{
    if (! waitUntilViewable (window))
        return false;

    XSetInputFocus (display(), windowOf (window), RevertToParent, CurrentTime);
    XSync (display(), False);

    // The server has moved the focus; the other two change only once the
    // framework has handled the focus-in, which is when a key may follow.
    return waitUntil ([&window]
    {
        return hasInputFocus (window) && juce::Process::isForegroundProcess() && window.hasKeyboardFocus (true);
    });
}

bool waitUntilMenuTakesClicks (juce::Component& menuWindow)
{
    // The guard runs from the window's construction, which came before any caller saw it.
    auto& properties = menuWindow.getProperties();
    if (! properties.contains (firstSeenProperty))
        properties.set (firstSeenProperty, (int) juce::Time::getMillisecondCounter());

    const auto readyAt = (juce::uint32) (int) properties[firstSeenProperty] + menuMouseUpGuardMs + 50;
    juce::Component::SafePointer<juce::Component> safeMenu (&menuWindow);

    return waitUntil ([safeMenu, readyAt]
    {
        return safeMenu != nullptr && isViewable (*safeMenu) && juce::Time::getMillisecondCounter() > readyAt;
    });
}

bool movePointerTo (juce::Point<int> screen)
{
    if (display() == nullptr)
        return false;

    XTestFakeMotionEvent (display(), -1, screen.x, screen.y, CurrentTime);
    XSync (display(), False);
    return waitUntil ([screen] { return mouseIsAt (screen); });
}

bool clickAt (juce::Point<int> screen)
{
    if (! movePointerTo (screen))
        return false;

    const auto pressesBefore = mouse().getLastMouseDownTime();

    XTestFakeButtonEvent (display(), 1, True, CurrentTime);
    XSync (display(), False);
    if (! waitUntil ([pressesBefore] { return mouse().isDragging() && mouse().getLastMouseDownTime() != pressesBefore; }))
        return false;

    XTestFakeButtonEvent (display(), 1, False, CurrentTime);
    XSync (display(), False);
    return waitUntil ([] { return ! mouse().isDragging(); });
}

bool pressKey (const juce::String& keyName, bool withShift)
{
    const auto symbol = XStringToKeysym (keyName.toRawUTF8());
    if (display() == nullptr || symbol == NoSymbol)
        return false;

    const auto shift = XKeysymToKeycode (display(), XK_Shift_L);
    const auto code = XKeysymToKeycode (display(), symbol);

    if (withShift)
        XTestFakeKeyEvent (display(), shift, True, CurrentTime);
    XTestFakeKeyEvent (display(), code, True, CurrentTime);
    XTestFakeKeyEvent (display(), code, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent (display(), shift, False, CurrentTime);

    XSync (display(), False);
    return true;
}

bool run (const juce::StringArray& command, int timeout)
{
    juce::ChildProcess process;

    if (! process.start (command, 0))
        return false;

    if (! waitUntil ([&process] { return ! process.isRunning(); }, timeout))
    {
        process.kill();
        return false;
    }

    return process.getExitCode() == 0;
}

bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command ("xdotool");
    command.addArray (arguments);
    return run (command);
}
} // namespace OnScreen
