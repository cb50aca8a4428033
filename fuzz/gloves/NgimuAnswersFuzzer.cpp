// Any datagram as an NGIMU board's answer: to the "/ahoy" of a network scan
// (from a board's address) and of a serial scan, and to each identity query
// of the glove scan. Nothing may read or write outside its memory; a board
// found on the network is always the sender; a text taken from a board stays
// within its length limit.

#include "FuzzSupport.h"
#include "gloves/NgimuDiscoverer.h"
#include "gloves/NgimuGloveInfo.h"

#include <cstdint>

namespace
{
const char* const identityQueries[] = {"/name",       "/serialnumber",  "/firmware",       "/hardware",
                                       "/bootloader", "/wifi/firmware", "/glove/firmware", "/glove/left"};

void readAsAnswers (const OscMessage& message)
{
    using FuzzSupport::check;
    using NgimuHelpers::Discoverer;

    const juce::IPAddress board (192, 168, 1, 23);
    const std::string serialPort ("/dev/ttyACM0");

    for (const bool serialScan : {false, true})
    {
        if (const auto found = Discoverer::readAnswer (message, &board, serialScan, serialPort))
        {
            check (found->isUdp() && found->ip == board);
            check (found->toString().isNotEmpty());
        }

        if (const auto found = Discoverer::readAnswer (message, nullptr, serialScan, serialPort))
        {
            check (serialScan && !found->isUdp() && found->serialPortName == serialPort);
            check (found->toString().isNotEmpty());
        }
    }

    NgimuGloveHelpers::GloveInfo info;

    for (const auto* query : identityQueries)
        NgimuGloveHelpers::readIdentityAnswer (info, query, message);

    for (const auto* text : {&info.name, &info.serialNumber, &info.firmware, &info.hardware, &info.bootloader,
                             &info.wifiFirmware, &info.gloveFirmware})
        check (text->length() <= NgimuGloveHelpers::GloveInfo::maxTextLength);

    check (info.hand.isEmpty() || info.hand == "left" || info.hand == "right");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::forEachOscMessage (data, size, readAsAnswers);
    return 0;
}
