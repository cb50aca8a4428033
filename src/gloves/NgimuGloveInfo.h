#pragma once

#include "devices/OscMessage.h"
#include "diagnostics/GloveIdentity.h"
#include "gloves/NgimuBoardNetwork.h"
#include "gloves/NgimuConnectionSettings.h"

#include <juce_core/juce_core.h>

namespace NgimuGloveHelpers
{

/** A found glove: how to reach its board and what the board says it is. */
struct GloveInfo : GloveIdentity
{
    NgimuHelpers::ConnectionSettings settings; // as discovered; the receive port as retargeting set it

    /** The longest text taken from a board; longer answers are cut. */
    static constexpr int maxTextLength = 256;
};

/** Asks the board for its identity and fills the texts of info; a text is replaced
    only by a well-formed answer. A board on Wi-Fi is first told to send to this
    computer (a "Connection Error" notice, on the message thread, when it does not
    confirm). Blocks: up to nine requests of 1.2 s each, plus about 2 s of
    retargeting; call it on a worker thread (BackgroundWork), never on the message
    thread nor on a board connection's receiving thread. */
void queryGloveInfo (GloveInfo& info, const NgimuHelpers::BoardNetwork& network = NgimuHelpers::BoardNetwork());

/** Takes a board's answer to one identity query ("/name", "/serialnumber",
    "/firmware", "/hardware", "/bootloader", "/wifi/firmware",
    "/glove/firmware": one text argument; "/glove/left": true for the left
    hand, false for the right) into info. False, with info unchanged, when
    the answer is not one to that query. Any thread. */
bool readIdentityAnswer (GloveIdentity& info, const char* address, const OscMessage& answer);

/** A text argument from a board as a string of at most GloveInfo::maxTextLength
    characters; bytes that are not valid UTF-8 become '?'. */
juce::String textFromBoard (const std::string& bytes);

} // namespace NgimuGloveHelpers
