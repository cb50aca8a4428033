/*
 * Passes a tracker's frames on to controllers and their listeners. Controllers enter a shared list
 * when constructed and leave it when destroyed. For each published frame, every controller in that
 * list gets its own filtered copy, stores it as the latest and then calls its listeners, which can
 * read it back through frame(). The delivery lock guards the lists of controllers and listeners,
 * while each controller's frame lock guards only its pointer to the latest frame.
 */
#include "platform/HandTracker.h"

#include <algorithm>
#include <atomic>

namespace zarvin::platform::HandTracker
{
namespace
{
struct ServiceState
{
    // Held while controllers are added or removed and while a frame is
    // delivered, so a controller never goes during its listeners' calls.
    std::recursive_mutex deliveryLock;
    // Not owned: each controller takes its own pointer out in its destructor.
    std::vector<Controller*> controllers;
    std::atomic<bool> attached{false};
};

ServiceState& state()
{
    // Built on first use, so a controller constructed during static initialisation still finds it
    // ready.
    static ServiceState s;
    return s;
}
} // namespace

//==============================================================================
Hand HandList::frontmost() const noexcept
{
    const Hand* best = nullptr;

    // The comparison is strict, so the earlier hand wins a tie: z values of 10, 35 and 35 give the
    // second hand.
    for (const auto& hand : hands)
        if (best == nullptr || hand.palmPosition().z > best->palmPosition().z)
            best = &hand;

    return best == nullptr ? Hand() : *best;
}

Image::Image (int widthToUse, int heightToUse, int bytesPerPixelToUse, std::vector<uint8_t> pixels)
    : imageWidth (std::max (0, widthToUse))
    , imageHeight (std::max (0, heightToUse))
    , pixelBytes (std::max (1, bytesPerPixelToUse))
{
    // Widened before multiplying, so the product is not computed in int. A negative width or
    // height was clamped to 0, which makes needed 0 and the image invalid. A 640 x 240 picture
    // with 1 byte per pixel needs 153600 bytes; surplus bytes are accepted.
    const auto needed = (size_t) imageWidth * (size_t) imageHeight * (size_t) pixelBytes;
    valid = needed > 0 && pixels.size() >= needed;
    // Copies of an image share this one buffer, so copying a frame does not copy its pixels.
    bytes = std::make_shared<const std::vector<uint8_t>> (std::move (pixels));
}

//==============================================================================
Controller::Controller()
{
    Service::add (*this);
}

Controller::~Controller()
{
    // Waits for the delivery lock, and so for a publish running on another thread.
    Service::remove (*this);
}

void Controller::setPolicy (int policy)
{
    // Policies add up: setting 1 and then 2 leaves 3.
    policies.fetch_or (policy);
}

int Controller::getPolicies() const noexcept
{
    return policies.load();
}

void Controller::enableGesture (int gestureType, bool shouldEnable)
{
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined.
    if (gestureType < 0 || gestureType >= 32)
        return;

    const auto bit = 1u << (uint32_t) gestureType;

    if (shouldEnable)
        enabledGestures.fetch_or (bit);
    else
        enabledGestures.fetch_and (~bit);
}

bool Controller::isGestureEnabled (int gestureType) const noexcept
{
    return gestureType >= 0 && gestureType < 32 && (enabledGestures.load() & (1u << (uint32_t) gestureType)) != 0;
}

void Controller::addListener (Listener& listener)
{
    bool connected = false;
    {
        const std::lock_guard<std::recursive_mutex> lock (state().deliveryLock);

        if (std::find (listeners.begin(), listeners.end(), &listener) == listeners.end())
            listeners.push_back (&listener);

        // Read under the lock that attach holds while it sets the flag and calls listeners. A
        // listener added as the tracker attaches is therefore told by one of the two, not both.
        connected = isConnected();
    }

    // Runs on the caller's thread, after the lock taken above is released. Adding a listener that
    // is already listed tells it again.
    if (connected)
        listener.onConnect (*this);
}

void Controller::removeListener (Listener& listener)
{
    const std::lock_guard<std::recursive_mutex> lock (state().deliveryLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), &listener), listeners.end());
}

bool Controller::isConnected() const noexcept
{
    return Service::isAttached();
}

Frame Controller::frame (int history) const
{
    std::shared_ptr<const Frame> current;
    {
        // Only the pointer is copied under the lock; the frame it keeps alive is copied
        // afterwards, without holding up deliver.
        const std::lock_guard<std::mutex> lock (frameLock);
        current = latest;
    }

    if (history != 0 || current == nullptr)
        return {};

    return *current;
}

void Controller::deliver (const std::shared_ptr<const Frame>& next)
{
    {
        // Stored before the listeners run, so frame() gives them this frame. The lock must be
        // released by then, because frame() takes it again and it is not recursive.
        const std::lock_guard<std::mutex> lock (frameLock);
        latest = next;
    }

    for (auto* listener : listeners)
        listener->onFrame (*this);
}

//==============================================================================
void Service::attach()
{
    const std::lock_guard<std::recursive_mutex> lock (state().deliveryLock);
    // Set before the calls below, so isConnected already answers true inside onConnect.
    state().attached = true;

    for (auto* controller : state().controllers)
        for (auto* listener : controller->listeners)
            listener->onConnect (*controller);
}

void Service::detach()
{
    // Listeners are not told, and frame() goes on returning the last frame stored.
    state().attached = false;
}

bool Service::isAttached() noexcept
{
    return state().attached.load();
}

void Service::publish (const Frame& frame)
{
    const std::lock_guard<std::recursive_mutex> lock (state().deliveryLock);

    for (auto* controller : state().controllers)
    {
        // Controllers differ in gestures and policies, so each filters a copy of its own and the
        // caller's frame stays unchanged.
        auto copy = std::make_shared<Frame> (frame);
        auto& gestures = copy->gestureList.gestures;
        gestures.erase (std::remove_if (gestures.begin(), gestures.end(),
                                        [controller] (const Gesture& g) {
                                            // Only circles depend on enableGesture; the other
                                            // types pass whether enabled or not.
                                            return g.type() == Gesture::circle &&
                                                   !controller->isGestureEnabled (g.type());
                                        }),
                        gestures.end());

        if ((controller->getPolicies() & Controller::images) == 0)
            copy->imageList.images.clear();

        controller->deliver (copy);
    }
}

int Service::getNumControllers()
{
    const std::lock_guard<std::recursive_mutex> lock (state().deliveryLock);
    return (int) state().controllers.size();
}

void Service::add (Controller& controller)
{
    const std::lock_guard<std::recursive_mutex> lock (state().deliveryLock);
    state().controllers.push_back (&controller);
}

void Service::remove (Controller& controller)
{
    const std::lock_guard<std::recursive_mutex> lock (state().deliveryLock);
    auto& list = state().controllers;
    list.erase (std::remove (list.begin(), list.end(), &controller), list.end());
}

} // namespace zarvin::platform::HandTracker
