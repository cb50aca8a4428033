#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

class SettingsInterface;

/** The maker's web service: where it is, its endpoints, and the one way the
    program sends it a request.

    The address (scheme and host) is the setting "WebServiceAddress", with
    defaultAddress when it is not set. Requests go only to http and https
    addresses; with ZARVIN_LOOPBACK_ONLY=1 only to a host written as an IPv4
    address in 127.0.0.0/8, with no proxy and no redirect, so that no request
    of a test run leaves the machine.

    getBaseAddress and the endpoints read the settings: message thread only.
    isAllowed and request work on any thread. */
namespace WebService
{
/** The built-in address. A reserved name that resolves nowhere: the program
    asks no one until the maker's address is configured. */
inline const juce::String defaultAddress{"https://zarvin.example"};

inline const juce::String versionPath{"/api/zarvin_version/"};
inline const juce::String feedbackPath{"/api/feedback/"};
inline const juce::String crashReportPath{"/api/report-crash/"};

/** How long a request may take to connect, and to stall while reading. */
constexpr int connectionTimeoutMs = 3000;

/** Replies longer than this are not read. */
constexpr int maxReplyBytes = 64 * 1024;

/** The setting, or defaultAddress when it is absent or empty, without trailing
    slashes. Null settings: the application's (SettingsInterface::getInstance). */
juce::String getBaseAddress (const SettingsInterface* settings = nullptr);

/** The base address followed by the path. */
juce::String getEndpoint (const juce::String& path, const SettingsInterface* settings = nullptr);

/** Whether a request to the address may be made; the reason when not. */
bool isAllowed (const juce::String& address, juce::String* reason = nullptr);

/** What came back from one request. */
struct Reply
{
    /** A reply arrived (any status). False: refused, no connection, time-out,
        or the connection closed before a reply. */
    bool connected = false;
    int statusCode = 0;
    juce::MemoryBlock body;
    /** The body was longer than the limit and was not read to its end. */
    bool tooLong = false;

    bool succeeded() const noexcept { return connected && statusCode >= 200 && statusCode < 300 && !tooLong; }

    /** A successful reply whose body is UTF-8 text holding the text. */
    bool confirms (const juce::String& text) const;
};

/** The value percent-encoded for a form body: letters, digits and
    , $ _ - . * ! ' ( ) stay, every other byte of its UTF-8 text becomes "%"
    and two upper-case hexadecimal digits. */
juce::String encodeFormValue (const juce::String& value);

/** "name=value&name=value..." with each value encoded by encodeFormValue. */
juce::String formBody (const std::vector<std::pair<juce::String, juce::String>>& fields);

/** Sends the form body as an "application/x-www-form-urlencoded" POST to the
    address; otherwise as request. */
Reply postForm (const juce::String& address, const juce::String& body, int maxBytes = maxReplyBytes);

/** Sends a GET to the address (a POST of the URL's parameters as a form body
    when post is true) and reads at most maxBytes of the reply. Blocks the
    calling thread for the request. A refused address is reported on the
    error stream and gives a reply that is not connected. */
Reply request (const juce::URL& url, bool post = false, int maxBytes = maxReplyBytes);
} // namespace WebService
