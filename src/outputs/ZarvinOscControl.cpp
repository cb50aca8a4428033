/*
 * OSC messages are decoded on the receiving thread into small requests, which cross to the message
 * thread through a fixed-size FIFO with one writer and one reader. The async update drains that
 * FIFO and works out where the whole batch leads before it writes anything to the arrangement
 * tree. Decoding and index selection are pure functions without shared state. Binding runs beside
 * this: the constructor and the retry timer both call the same method until the port is bound.
 */
#include "outputs/ZarvinOscControl.h"

#include "core/ModelIds.h"
#include "core/ProgramNotices.h"
#include "model/ArrangementManager.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace
{
// Shortens the view without copying, so the result lives only as long as the text passed in.
// "/scene//" gives "/scene", and "/" gives an empty view that matches no address.
std::string_view withoutTrailingSlashes (std::string_view address)
{
    while (!address.empty() && address.back() == '/')
        address.remove_suffix (1);

    return address;
}

/** The number of a first argument int32 or float32 (truncated); nothing below 1. */
std::optional<int> numberArgument (const OscMessage& message)
{
    if (message.arguments.empty())
        return {};

    const auto& argument = message.arguments.front();

    if (argument.getType() == 'i')
    {
        // Zero and negative numbers are refused here, so a request's number minus one is never a
        // negative index.
        const int number = argument.getInt();
        return number >= 1 ? std::optional<int> (number) : std::nullopt;
    }

    if (argument.getType() == 'f')
    {
        // Bounded before the conversion: NaN, infinities and huge values name nothing.
        const float number = std::trunc (argument.getFloat());
        // The upper bound is 2 to the power 31, the first float too large for an int. 2.9 has
        // become 2 by now and is accepted; 0.9 has become 0 and is refused.
        if (number >= 1.0f && number < 2147483648.0f)
            return (int) number;
    }

    return {};
}
} // namespace

ZarvinOscControl::ZarvinOscControl (int port)
    : requestedPort (port)
{
    // Registered before the port is bound, so that the first message already finds its listener.
    receiver.addListener (this);
    listen();
}

ZarvinOscControl::~ZarvinOscControl()
{
    // A tick after this point could bind the port again, so the retries end first.
    stopTimer();
    ProgramNotices::withdraw (noticeKey());

    // The receiving thread stops before anything it uses goes.
    receiver.disconnect();
    receiver.removeListener (this);
    // Comes after the disconnect, because until then the receiving thread could trigger another
    // update.
    cancelPendingUpdate();
}

juce::String ZarvinOscControl::noticeKey() const
{
    // The object's address keeps the keys of controls that exist together apart, so one does not
    // withdraw the other's notice.
    return "OSC remote control " + juce::String::toHexString ((juce::pointer_sized_int) this);
}

void ZarvinOscControl::listen()
{
    if (receiver.connect (requestedPort))
    {
        stopTimer();
        ProgramNotices::withdraw (noticeKey(),
                                  "OSC remote control on: it listens on UDP port " + juce::String (getPort()) + " now");
        return;
    }

    // Posted once: the notice stays while the retries go on.
    ProgramNotices::post (noticeKey(), "OSC remote control off: UDP port " + juce::String (requestedPort) +
                                           " is taken by another program. Trying again every " +
                                           juce::String (retryIntervalMs / 1000) + " seconds.");

    // Later failures come from the timer itself, which is then already running and keeps its
    // rhythm.
    if (!isTimerRunning())
        startTimer (retryIntervalMs);
}

void ZarvinOscControl::timerCallback()
{
    listen();
}

std::optional<ZarvinOscControl::Request> ZarvinOscControl::decode (const OscMessage& message)
{
    static constexpr std::pair<std::string_view, Request::Kind> addresses[] = {
        {"/scene", Request::scene},
        {"/scene/next", Request::nextScene},
        {"/scene/previous", Request::previousScene},
        {"/arrangement", Request::arrangement},
        {"/arrangement/next", Request::nextArrangement},
        {"/arrangement/previous", Request::previousArrangement},
    };

    const auto address = withoutTrailingSlashes (message.address);

    for (const auto& [text, kind] : addresses)
    {
        if (address != text)
            continue;

        // The stepping requests need no number, so arguments sent with them are ignored.
        if (kind != Request::scene && kind != Request::arrangement)
            return Request{kind, 0};

        if (const auto number = numberArgument (message))
            return Request{kind, *number};

        return {};
    }

    return {};
}

// Stepping wraps around. With 3 items, next from 2 gives 0 and previous from 0 gives 2; with no
// current item, next gives 0 and previous gives 2. A number does not wrap: 5 among 3 items becomes
// index 4 and is rejected at the end.
int ZarvinOscControl::selectIndex (const Request& request, int current, int count) noexcept
{
    if (!juce::isPositiveAndBelow (current, count))
        current = -1;

    int index = -1;

    switch (request.kind)
    {
        case Request::scene:
        case Request::arrangement:
            index = request.number - 1;
            break;
        case Request::nextScene:
        case Request::nextArrangement:
            // The test for an empty list also prevents a division by zero in the remainder.
            index = count > 0 ? (current + 1) % count : -1;
            break;
        case Request::previousScene:
        case Request::previousArrangement:
            index = current <= 0 ? count - 1 : current - 1;
            break;
    }

    return juce::isPositiveAndBelow (index, count) ? index : -1;
}

void ZarvinOscControl::oscMessageReceived (const OscMessage& message)
{
    const auto request = decode (message);

    // A flood of datagrams fills the queue and is dropped, instead of growing the message queue.
    if (request && pendingFifo.getFreeSpace() > 0)
    {
        // The scoped write publishes the slot when it goes out of scope, after the request has
        // been stored, so the reader never sees a half-written slot.
        const auto write = pendingFifo.write (1);
        pending[(size_t) write.startIndex1] = *request;
    }

    ++messagesHeard;

    // Triggered after the slot is published, so the update finds the request. A request dropped
    // for lack of space triggers too, which is harmless because triggers merge.
    if (request)
        triggerAsyncUpdate();
}

void ZarvinOscControl::handleAsyncUpdate()
{
    // Everything that queued up while the message thread was busy becomes one
    // switch, to where the last request leads: a burst costs one rebuild.
    std::array<Request, maxPendingRequests> requests;
    int count = 0;

    // The second condition guards the local array, since the receiving thread may refill slots
    // while this loop empties them. Whatever is left has a trigger of its own.
    while (pendingFifo.getNumReady() > 0 && count < maxPendingRequests)
    {
        const auto read = pendingFifo.read (1);
        // The copy is taken before the scoped read ends and gives the slot back to the writer.
        requests[(size_t) count++] = pending[(size_t) read.startIndex1];
    }

    apply (requests.data(), count);
}

void ZarvinOscControl::apply (const Request* requests, int count)
{
    auto* manager = ArrangementManager::getInstanceWithoutCreating();

    if (manager == nullptr || count == 0)
        return;

    auto arrangements = manager->getTree();
    const int startArrangement = arrangements.getProperty (ModelIds::CurrentArrangement, -1);
    int arrangement = startArrangement;

    // Each request starts from where the ones before it led; the scene a
    // request names belongs to the arrangement current by then.
    std::vector<std::pair<juce::ValueTree, int>> scenes;

    const auto arrangementNode = [&] (int index)
    { return index == startArrangement ? manager->getCurrentArrangementTree() : arrangements.getChild (index); };

    for (int i = 0; i < count; ++i)
    {
        const auto& request = requests[i];

        // Relies on the order of the enum: the three arrangement kinds come after the three scene
        // kinds.
        if (request.kind >= Request::arrangement)
        {
            if (const int index = selectIndex (request, arrangement, arrangements.getNumChildren()); index >= 0)
                arrangement = index;

            continue;
        }

        const auto node = arrangementNode (arrangement);
        // Choices made earlier in the batch are not in the tree yet, so they are looked up here
        // first. From scene 1 of 4, two "/scene/next" give 2 and then 3, and only 3 is written.
        // Tree equality means the same node, not equal content.
        auto entry = std::find_if (scenes.begin(), scenes.end(), [&] (const auto& e) { return e.first == node; });
        const int current = entry != scenes.end() ? entry->second : (int) node.getProperty (ModelIds::CurrentScene, -1);
        // An invalid node has no children, so every request on it selects -1 and is skipped.
        const int index = selectIndex (request, current, node.getNumChildren());

        if (index < 0)
            continue;

        if (entry != scenes.end())
            entry->second = index;
        else
            scenes.emplace_back (node, index);
    }

    // Stored scenes first: the arrangement switched to is then built on its own once.
    for (auto& [node, index] : scenes)
        if ((int) node.getProperty (ModelIds::CurrentScene, -1) != index)
            node.setProperty (ModelIds::CurrentScene, index, nullptr);

    // A batch that ends where it began, such as next followed by previous, writes nothing and so
    // notifies no listener.
    if (arrangement != startArrangement)
        arrangements.setProperty (ModelIds::CurrentArrangement, arrangement, nullptr);
}
