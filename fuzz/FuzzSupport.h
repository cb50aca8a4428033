#pragma once

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/OscBundle.h"
#include "devices/OscMessage.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

/** What the fuzz targets share: a check that stops the run where libFuzzer
    sees it, and the datagram reading every OSC receiver does. */
namespace FuzzSupport
{
/** Ends the run as a crash when the condition does not hold. */
inline void check (bool condition)
{
    if (!condition)
        std::abort();
}

/** A device's "DEVICE" node of the given type, as a project holds it. */
inline juce::ValueTree deviceNode (const juce::Identifier& deviceType)
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, deviceType.toString(), nullptr);
    return node;
}

/** Calls deliver with the datagram as one message, or with each message of
    the bundle it is, as a receive thread would hand them on. */
template <typename Deliver>
void forEachOscMessage (const uint8_t* data, size_t size, Deliver&& deliver)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    OscMessage message;

    if (message.parse (bytes, size) == OscContent::parsedOk && message.isValid())
        deliver (message);

    OscBundle bundle;

    if (bundle.parse (bytes, size) == OscContent::parsedOk)
        bundle.forEachMessage (deliver);
}
} // namespace FuzzSupport
