// Any datagram as an x-OSC board message, through the board link into a glove
// device: analogue, digital and IMU values, the serial blob of the bend
// sensors, battery voltages and "/ping" replies. Nothing may read or write
// outside its memory, convert into undefined values, or leave unbounded work
// queued for the message thread.

#include "FuzzSupport.h"
#include "gloves/XoscGlove.h"
#include "gloves/XoscGloveIds.h"

#include <cstdint>
#include <memory>

namespace
{
FuzzSupport::DeviceUnderTest<XoscGlove>* setup = nullptr;

void deliver (const OscMessage& message, size_t size)
{
    // The sender is the board's own address or another one, as a forged reply's would be.
    setup->device->getBoard().datagramMessageReceived (message, size % 2 == 0 ? "127.0.0.1" : "127.0.0.2");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setup = &FuzzSupport::DeviceUnderTest<XoscGlove>::makeForRun (XoscGloveIds::deviceType);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::forEachOscMessage (data, size, [size] (const OscMessage& m) { deliver (m, size); });

    // What the glove posted runs here, as the message thread would run it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}
