#include "app/VersionCheck.h"

#include "app/WebService.h"
#include "core/Utf8Text.h"

namespace VersionCheck
{
juce::String cleanReply (const juce::String& reply)
{
    return reply.startsWithChar ('v') ? reply.removeCharacters ("v") : reply;
}

bool isNewer (const juce::String& current, const juce::String& cleanedReply)
{
    juce::StringArray currentParts, replyParts;
    currentParts.addTokens (current, ".", "\"");
    replyParts.addTokens (cleanedReply, ".", "\"");

    if (currentParts.size() < 3 || replyParts.size() < 3)
        return false;

    for (int i = 0; i < 3; ++i)
    {
        const auto mine = currentParts[i].getIntValue();
        const auto theirs = replyParts[i].getIntValue();

        if (theirs != mine)
            return theirs > mine;
    }

    return false;
}

VersionCheckResult readReply (const WebService::Reply& reply, const juce::String& currentVersion, juce::String& latest)
{
    VersionCheckResult result;

    // An error page or a reply that is not text says nothing about versions:
    // it counts as a check that could not be made, not as the latest version.
    if (!reply.succeeded())
        return result;

    const auto text = Utf8Text::decode (reply.body.getData(), reply.body.getSize());

    if (!text)
        return result;

    latest = cleanReply (*text);
    result.isUpToDate = !isNewer (currentVersion, latest);
    result.wasChecked = true;
    return result;
}

VersionCheckResult ask (const juce::String& baseAddress, const juce::String& currentVersion, juce::String& latest)
{
    return readReply (WebService::request (juce::URL (baseAddress + WebService::versionPath)), currentVersion, latest);
}
} // namespace VersionCheck
