#include "gloves/NgimuGloveInfo.h"

#include "core/DialogService.h"
#include "core/Utf8Text.h"
#include "gloves/NgimuConnection.h"
#include "gloves/NgimuDiscoverer.h"

namespace NgimuGloveHelpers
{

namespace
{
constexpr int requestRetries = 5;

/** The one text argument of an answer to address, or nothing. */
const OscArgument* textAnswer (const OscMessage& answer, const char* address)
{
    if (answer.address != address || answer.arguments.size() != 1 || answer.arguments[0].getType() != 's')
        return nullptr;

    return &answer.arguments[0];
}
} // namespace

juce::String textFromBoard (const std::string& bytes)
{
    // Cut first (bytes bound the work), at a character's start, then keep only
    // whole, valid characters.
    auto size = std::min (bytes.size(), (size_t) GloveInfo::maxTextLength * 4);
    const auto* data = bytes.data();

    while (size > 0 && size < bytes.size() && ((unsigned char) data[size] & 0xc0) == 0x80)
        --size;

    if (const auto text = Utf8Text::decode (data, size))
        return text->substring (0, GloveInfo::maxTextLength);

    juce::String text;

    for (size_t i = 0; i < size && text.length() < GloveInfo::maxTextLength; ++i)
    {
        const auto byte = (unsigned char) data[i];
        text += (byte >= 0x20 && byte < 0x7f) ? (juce::juce_wchar) byte : (juce::juce_wchar) '?';
    }

    return text;
}

void queryGloveInfo (GloveInfo& info, const NgimuHelpers::BoardNetwork& network)
{
    if (info.settings.isUdp() && !NgimuHelpers::retargetGlove (info.settings, network))
    {
        DialogService::showNotice ("Connection Error", "Unable to establish a unique connection to the glove",
                                   DialogService::Icon::NoIcon);
        return;
    }

    NgimuHelpers::Connection connection (info.settings, network.listSerialPorts);

    if (!connection.open())
        return;

    connection.sendAndWaitForAcknowledgement (OscMessage ("/unmute"), requestRetries);

    const std::pair<const char*, juce::String GloveInfo::*> queries[] = {
        {"/name", &GloveInfo::name},
        {"/serialnumber", &GloveInfo::serialNumber},
        {"/firmware", &GloveInfo::firmware},
        {"/hardware", &GloveInfo::hardware},
        {"/bootloader", &GloveInfo::bootloader},
        {"/wifi/firmware", &GloveInfo::wifiFirmware},
        {"/glove/firmware", &GloveInfo::gloveFirmware},
    };

    bool gloveFirmwareAnswered = false;

    for (const auto& [address, field] : queries)
    {
        const auto answer = connection.sendAndWaitForReply (OscMessage (address), requestRetries);

        if (const auto* text = textAnswer (answer, address))
        {
            info.*field = textFromBoard (text->getString());

            if (field == &GloveInfo::gloveFirmware)
                gloveFirmwareAnswered = true;
        }
    }

    // A board without a flex sensor board does not know its hand.
    if (gloveFirmwareAnswered)
    {
        const auto answer = connection.sendAndWaitForReply (OscMessage ("/glove/left"), requestRetries);

        if (answer.address == "/glove/left" && answer.arguments.size() == 1)
        {
            if (answer.arguments[0].getType() == 'T')
                info.hand = "left";
            else if (answer.arguments[0].getType() == 'F')
                info.hand = "right";
        }
    }

    connection.close();
}

} // namespace NgimuGloveHelpers
