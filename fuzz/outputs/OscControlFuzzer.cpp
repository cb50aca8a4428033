// Any datagram to the OSC remote control's port: each message it holds is
// decoded as the control decodes it, and a request it makes selects a scene
// or an arrangement among lists of several sizes. Nothing may read or write
// outside its memory or convert into undefined values; a request selects an
// item that exists, or none.

#include "FuzzSupport.h"
#include "outputs/ZarvinOscControl.h"

#include <cstdint>

namespace
{
void decode (const OscMessage& message)
{
    using FuzzSupport::check;
    using Request = ZarvinOscControl::Request;

    const auto request = ZarvinOscControl::decode (message);

    if (!request)
        return;

    const bool numbered = request->kind == Request::scene || request->kind == Request::arrangement;
    check (numbered ? request->number >= 1 : request->number == 0);

    for (const int count : {0, 1, 2, 40, 1 << 20})
    {
        for (const int current : {-1, 0, 1, count - 1, count, 1 << 30})
        {
            const auto index = ZarvinOscControl::selectIndex (*request, current, count);
            check (index == -1 || (index >= 0 && index < count));
            check (!numbered || index == (request->number <= count ? request->number - 1 : -1));
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::forEachOscMessage (data, size, decode);
    return 0;
}
