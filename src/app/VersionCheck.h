#pragma once

#include "app/WebService.h"

#include <juce_core/juce_core.h>

/** The outcome of one version check. */
struct VersionCheckResult
{
    /** True unless the reply names a newer version (also true when the check failed). */
    bool isUpToDate = true;
    /** True when a usable reply was read; false when there was no connection,
        an error status, or a reply that is not text. */
    bool wasChecked = false;
};

/** Asking the web service for the latest published version and comparing it
    with the running one. Versions are three dot-separated decimal numbers,
    most significant first. Stateless; any thread. */
namespace VersionCheck
{
/** A reply that begins with "v" loses every "v"; any other stays as it is. */
juce::String cleanReply (const juce::String& reply);

/** Whether the cleaned reply names a version newer than current: both must
    have at least three parts (split at "." outside double quotes); the
    leading numbers of the parts are compared, major first. */
bool isNewer (const juce::String& current, const juce::String& cleanedReply);

/** The outcome a reply of the version endpoint gives; latest receives the
    cleaned reply when it is usable text. */
VersionCheckResult readReply (const WebService::Reply& reply, const juce::String& currentVersion, juce::String& latest);

/** One request to the version endpoint of the base address and its outcome;
    latest receives the cleaned reply when one was read. Blocks the calling
    thread for the request. */
VersionCheckResult ask (const juce::String& baseAddress, const juce::String& currentVersion, juce::String& latest);
} // namespace VersionCheck
