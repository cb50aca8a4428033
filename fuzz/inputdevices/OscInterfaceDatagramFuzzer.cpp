// Any datagram as the generic OSC device's receive thread gets it: how it is
// sorted, how a bundle is taken apart and how its address is described in a
// notice. A bundle the codec reads is taken apart, into message elements that
// lie inside the datagram. A message the device
// takes has the address the datagram starts with, made of characters OSC
// allows, and only argument types the device can turn into values; a notice
// is short printable text.

#include "devices/OscBundle.h"
#include "inputdevices/OscInterfaceDatagram.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void check (bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    static OscMessage message; // reused, as the receive thread does

    const auto kind = OscInterfaceDatagram::read (bytes, size, message);

    if (kind == OscInterfaceDatagram::Kind::bundle)
    {
        check (size >= 8 && std::memcmp (bytes, "#bundle", 8) == 0);

        const bool framed = OscInterfaceDatagram::forEachBundledMessage (
            bytes, size,
            [&] (const char* element, size_t length)
            {
                check (element > bytes && length > 0 && length <= size && element + length <= bytes + size);
                check (element[0] == '/');
                OscInterfaceDatagram::read (element, length, message);
            });

        if (OscBundle (bytes, size).isValid())
            check (framed);
    }

    if (kind == OscInterfaceDatagram::Kind::message)
    {
        check (message.isValid());
        check (OscInterfaceDatagram::isUsableAddress (message.address.data(), message.address.size()));
        check (message.address.size() < size &&
               std::memcmp (bytes, message.address.data(), message.address.size()) == 0 &&
               bytes[message.address.size()] == 0);

        for (const auto& argument : message.arguments)
            check (OscInterfaceDatagram::isUsableTypeTag (argument.getType()));
    }

    const auto text = OscInterfaceDatagram::describeAddress (bytes, size);
    check (text.size() <= OscInterfaceDatagram::maxDescriptionLength);
    for (const char c : text)
        check (c >= ' ' && c <= '~');

    return 0;
}
