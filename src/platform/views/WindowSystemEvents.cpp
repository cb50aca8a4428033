/*
 * Keeps a window up to date with the X server on Linux: one function gets events moving that the
 * client library has already read, the other settles a window's pending paints at once. Both work
 * on JUCE's own X connection. Elsewhere the first does nothing and the second only performs the
 * pending repaints.
 */
#include "platform/views/WindowSystemEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
// The library's own view of its X connection, with the headers it needs, in
// the order the library includes them itself.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xmd.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#if JUCE_USE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#if JUCE_USE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif
#if JUCE_USE_XSHM
#include <X11/extensions/XShm.h>
#endif
#if JUCE_USE_XRENDER
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrender.h>
#endif
#if JUCE_USE_XCURSOR
#include <X11/Xcursor/Xcursor.h>
#endif
#undef SIZEOF
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_X11_Symbols.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>
#endif

namespace zarvin::platform::WindowSystemEvents
{

bool deliverWaitingEvents (void* nativeWindowHandle)
{
#if JUCE_LINUX
    JUCE_ASSERT_MESSAGE_THREAD

    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindowHandle;

    if (display == nullptr || window == 0)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only what is already in the client's queue: no reading, no round trip.
    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return false;

    // Looked up once, as interning an atom asks the server; later calls reuse it.
    static const auto wakeAtom = x->xInternAtom (display, "ZARVIN_WAKE", False);

    // Events already queued do not make the connection readable, so a loop waiting on it could
    // sleep beside them. This message comes back from the server and wakes it; its data stays
    // zero.
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.display = display;
    wake.xclient.window = window;
    wake.xclient.message_type = wakeAtom;
    wake.xclient.format = 32;
    x->xSendEvent (display, window, False, NoEventMask, &wake);
    // Sending only buffers the request; without the flush it could stay in this process.
    x->xFlush (display);
    return true;
#else
    juce::ignoreUnused (nativeWindowHandle);
    return false;
#endif
}

void paintNow (juce::ComponentPeer& peer)
{
    JUCE_ASSERT_MESSAGE_THREAD

#if JUCE_LINUX
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();

    if (system != nullptr && system->getDisplay() != nullptr && system->getNumPaintsPendingForWindow (window) > 0)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            // Waits until the server has handled the requests so far, so the events they caused
            // are queued for the next step; False keeps queued events instead of discarding them.
            juce::X11Symbols::getInstance()->xSync (system->getDisplay(), False);
        }

        system->processPendingPaintsForWindow (window);
    }
#endif

    peer.performAnyPendingRepaintsNow();
}

} // namespace zarvin::platform::WindowSystemEvents
