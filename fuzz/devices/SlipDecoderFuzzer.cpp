// Feeds any bytes to the SLIP decoder in chunks of varying size, as a serial
// port delivers them. Every frame must be within the size limit, must survive
// encoding and decoding unchanged, and is parsed as OSC as the serial
// connection does.

#include "devices/OscBundle.h"
#include "devices/OscMessage.h"
#include "devices/SlipDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Unknown type tags are reported on the standard output.
    if (std::freopen ("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const size_t chunk = size_t (data[0] % 16) + 1;
    const auto* bytes = reinterpret_cast<const char*> (data + 1);
    const size_t length = size - 1;

    SlipDecoder decoder;
    std::vector<std::string> frames;
    for (size_t offset = 0; offset < length; offset += chunk)
    {
        const size_t n = std::min (chunk, length - offset);
        decoder.process (bytes + offset, n,
                         [&frames] (const char* frame, size_t frameSize)
                         {
                             if (frameSize == 0 || frameSize > SlipDecoder::bufferSize - 2)
                                 std::abort();
                             frames.emplace_back (frame, frameSize);
                         });
    }

    for (const auto& frame : frames)
    {
        std::vector<char> encoded;
        SlipDecoder::encode (frame.data(), frame.size(), encoded);
        SlipDecoder fresh;
        size_t count = 0;
        fresh.process (encoded.data(), encoded.size(),
                       [&] (const char* again, size_t againSize)
                       {
                           ++count;
                           if (std::string (again, againSize) != frame)
                               std::abort();
                       });
        if (count != 1)
            std::abort();

        if (frame[0] == '#')
            OscBundle bundle (frame.data(), frame.size());
        else if (frame[0] == '/')
            OscMessage message (frame.data(), frame.size());
    }
    return 0;
}
