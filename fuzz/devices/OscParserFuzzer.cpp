// Parses any bytes as an OSC message and as a bundle. Whatever parses must
// encode to a packet of the same size that parses back to the same messages.
// (Time tags of bundles nested twice or deeper are not compared: each level
// takes its parent's tag when parsed.)

#include "devices/OscBundle.h"
#include "devices/OscMessage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::vector<char> encode (const OscContent& content)
{
    std::vector<char> buffer (content.getSize(), 0);
    if (content.encode (buffer.data(), buffer.size()) != buffer.size())
        std::abort();
    return buffer;
}

std::vector<std::string> describe (const OscMessage& message)
{
    std::vector<std::string> text{message.address};
    for (const auto& argument : message.arguments)
        if (argument.getType() != 0)
            text.push_back (std::string (1, argument.getType()) + argument.print());
    return text;
}

std::vector<std::string> describe (const OscBundle& bundle)
{
    std::vector<std::string> text;
    bundle.forEachMessage (
        [&text] (const OscMessage& message)
        {
            const auto lines = describe (message);
            text.insert (text.end(), lines.begin(), lines.end());
        });
    return text;
}

template <typename Packet>
void checkRoundTrip (const Packet& parsed)
{
    const auto first = encode (parsed);
    Packet again;
    if (again.parse (first.data(), first.size()) != 0)
        std::abort();
    if (encode (again).size() != first.size() || describe (again) != describe (parsed))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Unknown type tags are reported on the standard output.
    if (std::freopen ("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);

    OscMessage message;
    if (message.parse (bytes, size) == 0)
    {
        if (!message.isValid())
            std::abort();
        checkRoundTrip (message);
    }

    OscBundle bundle;
    if (bundle.parse (bytes, size) == 0)
    {
        if (!bundle.isValid())
            std::abort();
        checkRoundTrip (bundle);
    }
    else if (!bundle.elements.empty() || bundle.isValid())
    {
        std::abort();
    }
    return 0;
}
