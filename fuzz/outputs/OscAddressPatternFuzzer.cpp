// Any text as an OSC output's address pattern ("/mix 3 $ on"), as a project
// file can give it: the prepared message holds the value's argument where the
// parser says, encodes into exactly the size it reports, and a message with an
// address reads back with the same arguments.

#include "FuzzSupport.h"
#include "core/Utf8Text.h"
#include "devices/OscMessage.h"
#include "outputs/OscOutputDevice.h"

#include <cstdint>
#include <vector>

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto pattern = Utf8Text::decode (data, size);

    if (!pattern)
        return 0;

    OscMessage message;
    const int valueIndex = OscOutputDevice::parseAddressPattern (*pattern, message);

    if (valueIndex < 0)
        return 0;

    check ((size_t) valueIndex < message.arguments.size());
    check (message.arguments[(size_t) valueIndex].getType() == 'f');

    std::vector<char> bytes (message.getSize() + 16);
    const auto written = message.encode (bytes.data(), bytes.size());
    check (written == message.getSize());

    if (message.isValid())
    {
        OscMessage read;
        check (read.parse (bytes.data(), written) == OscContent::parsedOk);
        check (read.address == message.address);
        check (read.arguments.size() == message.arguments.size());
    }

    return 0;
}
