#include "outputs/ZarvinOscControl.h"

#include "core/ModelIds.h"
#include "model/ArrangementManager.h"

#include <cmath>
#include <string_view>

namespace
{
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
        const int number = argument.getInt();
        return number >= 1 ? std::optional<int> (number) : std::nullopt;
    }

    if (argument.getType() == 'f')
    {
        // Bounded before the conversion: NaN, infinities and huge values name nothing.
        const float number = std::trunc (argument.getFloat());
        if (number >= 1.0f && number < 2147483648.0f)
            return (int) number;
    }

    return {};
}
} // namespace

ZarvinOscControl::ZarvinOscControl (int port)
{
    receiver.addListener (this);
    receiver.connect (port);
}

ZarvinOscControl::~ZarvinOscControl()
{
    // The receiving thread stops before anything it uses goes.
    receiver.disconnect();
    receiver.removeListener (this);
    cancelPendingUpdate();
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

        if (kind != Request::scene && kind != Request::arrangement)
            return Request{kind, 0};

        if (const auto number = numberArgument (message))
            return Request{kind, *number};

        return {};
    }

    return {};
}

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

    if (!request)
        return;

    // A flood of datagrams fills the queue and is dropped, instead of growing the message queue.
    if (pendingFifo.getFreeSpace() > 0)
    {
        const auto write = pendingFifo.write (1);
        pending[(size_t) write.startIndex1] = *request;
    }

    triggerAsyncUpdate();
}

void ZarvinOscControl::handleAsyncUpdate()
{
    while (pendingFifo.getNumReady() > 0)
    {
        Request request;
        {
            const auto read = pendingFifo.read (1);
            request = pending[(size_t) read.startIndex1];
        }
        apply (request);
    }
}

void ZarvinOscControl::apply (const Request& request)
{
    auto* manager = ArrangementManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return;

    const bool forArrangement = request.kind >= Request::arrangement;
    // Written here, at once, so that the next request of a burst starts from this one's result.
    auto node = forArrangement ? manager->getTree() : manager->getCurrentArrangementTree();
    const auto& property = forArrangement ? ModelIds::CurrentArrangement : ModelIds::CurrentScene;
    const int index = selectIndex (request, node.getProperty (property, -1), node.getNumChildren());

    if (index >= 0)
        node.setProperty (property, index, nullptr);
}
