#pragma once

namespace juce
{
class ComponentPeer;
}

namespace zarvin::platform
{

/** The window system's events that the GUI library read but did not hand on.

    On X11 the library's event loop reads its connection only when the
    connection's socket has new data. Its own paint bookkeeping also reads the
    connection (to find out when a window's last picture was taken), and any
    other events that come with it wait in the client's queue, unseen, until
    some later event arrives: the exposed area under a menu or dialog that has
    just gone is not painted again, and the menu's picture stays on the window
    while the mouse is still.

    deliverWaitingEvents hands them on: when events wait, it sends the window
    one event that the library ignores; its arrival makes the socket readable,
    and the event loop then takes every waiting event. Cheap enough to call on
    every frame of a window. Message thread. Nothing happens on other systems. */
namespace WindowSystemEvents
{
/** True when it had to wake the event loop. The handle is the window's native one. */
bool deliverWaitingEvents (void* nativeWindowHandle);

/** Paints the window's waiting repaints at once, while the message loop is held
    up (a long load). The library paints a window again only once the window
    system has taken its last picture, which it learns from an event that the
    held-up loop would not read: this waits for the window system and reads
    that event first. Other events read with it wait for deliverWaitingEvents. */
void paintNow (juce::ComponentPeer& peer);
} // namespace WindowSystemEvents

} // namespace zarvin::platform
