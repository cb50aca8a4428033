// Any byte stream from the x-OSC board's serial input, fed to the x-BIMU
// decoder byte by byte, with a listener: every packet it finds is read from
// inside its own buffer.

#include "gloves/xBIMUDecoder.h"

#include <cstdint>

namespace
{
struct Counter : xBIMUDecoder::Listener
{
    void quaternionReceived (xBIMUDecoder*, const float* q) override { sum += q[0] + q[3]; }
    void sensorsReceived (xBIMUDecoder*, const float* values) override { sum += values[0] + values[8]; }

    float sum = 0.0f;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    xBIMUDecoder decoder;
    Counter counter;
    decoder.addListener (&counter);

    for (size_t i = 0; i < size; ++i)
        decoder.addByte (data[i]);

    decoder.removeListener (&counter);
    return 0;
}
