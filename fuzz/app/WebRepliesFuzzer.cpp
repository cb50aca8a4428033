// Any reply body, with any status, from the maker's web service: read as the
// version check, the feedback form and the crash-report upload read theirs.
// Nothing may read or write outside its memory or convert into undefined
// values; only a successful reply can confirm anything or name a version.

#include "FuzzSupport.h"
#include "app/CrashReports.h"
#include "app/UserFeedbackComponent.h"
#include "app/VersionCheck.h"
#include "app/WebService.h"

#include <cstdint>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using FuzzSupport::check;

    if (size == 0)
        return 0;

    // The first byte picks the status the body came with.
    const int statuses[] = {200, 201, 204, 299, 301, 404, 500, 0};
    WebService::Reply reply;
    reply.connected = (data[0] & 0x80) == 0;
    reply.statusCode = statuses[data[0] % std::size (statuses)];
    reply.body.append (data + 1, size - 1);

    for (const auto* current : {"1.0.8", "0.1.0", "99.99.99"})
    {
        juce::String latest;
        const auto result = VersionCheck::readReply (reply, current, latest);
        check (result.wasChecked || (result.isUpToDate && latest.isEmpty()));
        check (result.wasChecked == reply.succeeded() || !result.wasChecked);
    }

    const auto feedbackSent = reply.confirms (UserFeedbackComponent::sentReply);
    const auto crashReported = reply.confirms (CrashReports::reportedReply);
    check (reply.succeeded() || (!feedbackSent && !crashReported));
    return 0;
}
