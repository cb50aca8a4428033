/*
 * Asks a glove's board for its identity and turns the answers into the texts of a GloveInfo.
 * queryGloveInfo points a UDP board at this computer, opens a connection, and sends the queries of
 * one table in order; readIdentityAnswer checks each answer against that same table and stores it
 * through textFromBoard. The hand is asked last and only if the glove firmware query was answered.
 */
#include "gloves/NgimuGloveInfo.h"

#include "core/BackgroundWork.h"
#include "core/DialogService.h"
#include "core/Utf8Text.h"
#include "devices/ThreadJobs.h"
#include "gloves/NgimuConnection.h"
#include "gloves/NgimuDiscoverer.h"

#include <cstring>
#include <juce_events/juce_events.h>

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

/** The identity queries with a text answer, in the order they are asked. */
const std::pair<const char*, juce::String GloveIdentity::*> textQueries[] = {
    {"/name", &GloveIdentity::name},
    {"/serialnumber", &GloveIdentity::serialNumber},
    {"/firmware", &GloveIdentity::firmware},
    {"/hardware", &GloveIdentity::hardware},
    {"/bootloader", &GloveIdentity::bootloader},
    {"/wifi/firmware", &GloveIdentity::wifiFirmware},
    {"/glove/firmware", &GloveIdentity::gloveFirmware},
};

const char* const handQuery = "/glove/left";

/** Dialogs belong to the message thread; a query on a worker posts its notice there. */
void showNotice (const juce::String& title, const juce::String& message)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        DialogService::showNotice (title, message, DialogService::Icon::NoIcon);
    else
        ThreadJobs::postToMessageThread ([title, message]
                                         { DialogService::showNotice (title, message, DialogService::Icon::NoIcon); });
}
} // namespace

juce::String textFromBoard (const std::string& bytes)
{
    // Cut first (bytes bound the work), at a character's start, then keep only
    // whole, valid characters.
    auto size = std::min (bytes.size(), (size_t) GloveInfo::maxTextLength * 4);
    // The limit is four bytes for each permitted character, the longest UTF-8 encoding, so 256
    // characters need at most 1024 bytes.
    const auto* data = bytes.data();

    // Bytes of the form 10xxxxxx continue a character, so the cut moves back until it falls in
    // front of a starting byte. Uncut text skips the loop, which also keeps data[size] inside the
    // string.
    while (size > 0 && size < bytes.size() && ((unsigned char) data[size] & 0xc0) == 0x80)
        --size;

    if (const auto text = Utf8Text::decode (data, size))
        return text->substring (0, GloveInfo::maxTextLength);

    // Fallback for text that does not decode: each byte outside printable ASCII becomes its own
    // '?', so the bytes 41 ff 42 give "A?B".
    juce::String text;

    for (size_t i = 0; i < size && text.length() < GloveInfo::maxTextLength; ++i)
    {
        const auto byte = (unsigned char) data[i];
        text += (byte >= 0x20 && byte < 0x7f) ? (juce::juce_wchar) byte : (juce::juce_wchar) '?';
    }

    return text;
}

bool readIdentityAnswer (GloveIdentity& info, const char* address, const OscMessage& answer)
{
    if (std::strcmp (address, handQuery) == 0)
    {
        if (answer.address != handQuery || answer.arguments.size() != 1)
            return false;

        if (answer.arguments[0].getType() == 'T')
            info.hand = "left";
        else if (answer.arguments[0].getType() == 'F')
            info.hand = "right";
        else
            return false;

        return true;
    }

    for (const auto& [query, field] : textQueries)
    {
        if (std::strcmp (address, query) != 0)
            continue;

        // The answer must carry the address of the query that was asked, so a late answer to an
        // earlier query cannot land in the wrong field.
        const auto* text = textAnswer (answer, query);

        if (text == nullptr)
            return false;

        info.*field = textFromBoard (text->getString());
        return true;
    }

    return false;
}

void queryGloveInfo (GloveInfo& info, const NgimuHelpers::BoardNetwork& network)
{
    if (info.settings.isUdp() && !NgimuHelpers::retargetGlove (info.settings, network))
    {
        showNotice ("Connection Error", "Unable to establish a unique connection to the glove");
        return;
    }

    // Built only after retargeting, which may have changed the receive port in info.settings.
    NgimuHelpers::Connection connection (info.settings, network);

    if (!connection.open())
        return;

    connection.sendAndWaitForAcknowledgement (OscMessage ("/unmute"), requestRetries);

    bool gloveFirmwareAnswered = false;

    for (const auto& [address, field] : textQueries)
    {
        // Stopping here also skips the hand query, because the glove firmware is the last entry of
        // the table and its flag is still false.
        if (BackgroundWork::shouldStop())
            break;

        const auto answer = connection.sendAndWaitForReply (OscMessage (address), requestRetries);

        // readIdentityAnswer has to stay on the left of the &&: it stores the answer for every
        // query, while the comparison only picks out one.
        if (readIdentityAnswer (info, address, answer) && field == &GloveIdentity::gloveFirmware)
            gloveFirmwareAnswered = true;
    }

    // A board without a flex sensor board does not know its hand.
    if (gloveFirmwareAnswered)
        readIdentityAnswer (info, handQuery, connection.sendAndWaitForReply (OscMessage (handQuery), requestRetries));

    connection.close();
}

} // namespace NgimuGloveHelpers
