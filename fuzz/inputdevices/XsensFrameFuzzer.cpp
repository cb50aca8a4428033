// Any datagram as the suit's receive thread gets it: what kind it is, the
// records of a frame, the half floats in them and the body they describe,
// then through a suit device as its receive thread hands it on (the device's
// positions, angles and posture inputs). A frame is exactly frame-sized, a
// reply carries byte 6 as its offset, every record is read from where the
// format puts it, and every half converts back to itself.

#include "FuzzSupport.h"
#include "inputdevices/XsensBody.h"
#include "inputdevices/XsensController.h"
#include "inputdevices/XsensFrame.h"
#include "inputdevices/XsensIds.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
FuzzSupport::DeviceUnderTest<XsensController>* setup = nullptr;

void check (bool condition)
{
    if (!condition)
        std::abort();
}

uint32_t littleEndian (const uint8_t* p, int numBytes)
{
    uint32_t value = 0;
    for (int i = numBytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setup = &FuzzSupport::DeviceUnderTest<XsensController>::makeForRun (XsensIds::deviceType);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The suit's receive thread: with no streamer known, a frame or reply only counts as dropped.
    const auto droppedBefore = setup->device->getNumDroppedDatagrams();
    setup->device->handleDatagram (data, size, 0x7f000001);
    check (setup->device->getNumDroppedDatagrams() == droppedBefore + 1);

    const auto datagram = XsensFrame::classify (data, size);
    const bool isFrame = size == XsensFrame::frameSize;
    const bool isReply = !isFrame && size >= 8 && std::memcmp (data, "reply", 5) == 0;

    check ((datagram.kind == XsensFrame::DatagramKind::frame) == isFrame);
    check ((datagram.kind == XsensFrame::DatagramKind::reply) == isReply);
    check (datagram.portOffset == (isReply ? data[6] : 0));

    XsensSegmentRecord records[XsensFrame::numRecords];
    check (XsensFrame::decodeRecords (data, size, records) == isFrame);
    if (!isFrame)
        return 0;

    for (int k = 0; k < XsensFrame::numRecords; ++k)
    {
        const uint8_t* p = data + 8 + 24 * k;
        const auto& r = records[k];
        const uint16_t halves[] = {r.orientation.x, r.orientation.y, r.orientation.z, r.orientation.w};

        for (int i = 0; i < 4; ++i)
        {
            check (halves[i] == littleEndian (p + 2 * i, 2));
            check (floatToHalf (halfToFloat (halves[i])) == halves[i]);
        }

        for (int i = 0; i < 3; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, &r.position[i], sizeof bits);
            check (bits == littleEndian (p + 8 + 4 * i, 4));
        }
    }

    XsensBody::Pose pose;
    pose.update (records);
    check (pose.positions[0].x == 0.0f && pose.positions[0].y == 0.0f && pose.positions[0].z == 0.0f);

    float lower[XsensBody::numLowerBodyFeatures], upper[XsensBody::numUpperBodyFeatures];
    pose.getLowerBodyFeatures (lower);
    pose.getUpperBodyFeatures (upper);

    // An accepted frame as the device takes it: every input value it sets, the postures it classifies.
    setup->device->processFrame (records);
    return 0;
}
