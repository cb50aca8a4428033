/*
 * Builds endpoint addresses and form bodies, and sends blocking HTTP requests that are checked
 * before anything is opened. postForm attaches its body to the URL and hands over to request,
 * which asks isAllowed, opens the stream and collects a bounded body in a Reply; the caller then
 * judges that Reply with succeeded or confirms. The functions here keep no state between calls,
 * and getBaseAddress reads the setting anew, so a changed address holds for the next call.
 */
#include "app/WebService.h"

#include "core/SettingsInterface.h"
#include "core/Utf8Text.h"
#include "platform/RuntimeEnvironment.h"

#include <cstdlib>
#include <iostream>

namespace WebService
{
namespace
{
/** The proxy variables libcurl reads; with one set, a request would go to the proxy's host. */
const char* const proxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};

// The length test comes before the parsing, so the number is at most 999 and cannot overflow.
// "255" passes; "256", "1234" and an empty part fail.
bool isDecimalOctet (const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= 3 && text.containsOnly ("0123456789") && text.getIntValue() <= 255;
}

/** A host written as four decimal numbers, the first 127: the only hosts a
    loopback-only run may name (no name lookups, no other spellings). */
bool isLoopbackAddressLiteral (const juce::String& host)
{
    juce::StringArray parts;
    parts.addTokens (host, ".", {});

    if (parts.size() != 4)
        return false;

    for (const auto& part : parts)
        if (!isDecimalOctet (part))
            return false;

    return parts[0].getIntValue() == 127;
}

// Returns false in every case, so isAllowed can store the reason and give its answer in one
// statement. A caller that wants no reason passes null.
bool refuse (juce::String* reason, const juce::String& text)
{
    if (reason != nullptr)
        *reason = text;

    return false;
}
} // namespace

bool Reply::confirms (const juce::String& text) const
{
    // A reply cut off at the limit fails here too, so a text found in a partial body confirms
    // nothing.
    if (!succeeded())
        return false;

    // Outside bytes become a text only once they are known to be UTF-8.
    const auto bodyText = Utf8Text::decode (body.getData(), body.getSize());
    return bodyText && bodyText->contains (text);
}

juce::String getBaseAddress (const SettingsInterface* settings)
{
    if (settings == nullptr)
        settings = SettingsInterface::getInstance();

    juce::String address;

    // Trimmed before the test for empty, so a setting of blanks also falls back to defaultAddress.
    if (settings != nullptr)
        address = settings->getPropertiesFile().getValue (SettingsIds::WebServiceAddress.toString()).trim();

    if (address.isEmpty())
        address = defaultAddress;

    // The paths begin with a slash of their own; one left here would be doubled in getEndpoint.
    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);

    return address;
}

juce::String getEndpoint (const juce::String& path, const SettingsInterface* settings)
{
    return getBaseAddress (settings) + path;
}

bool isAllowed (const juce::String& address, juce::String* reason)
{
    const auto schemeEnd = address.indexOf ("://");
    // Without "://" schemeEnd is -1; jmax makes that 0, the scheme comes out empty and the test
    // below refuses the address.
    const auto scheme = address.substring (0, juce::jmax (0, schemeEnd)).toLowerCase();

    if (schemeEnd <= 0 || (scheme != "http" && scheme != "https"))
        return refuse (reason, "\"" + address + "\" is not an http or https address");

    if (!zarvin::platform::isLoopbackOnly())
        return true;

    const auto rest = address.substring (schemeEnd + 3);
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);
    const auto host = authority.upToFirstOccurrenceOf (":", false, false);
    const auto port = authority.fromFirstOccurrenceOf (":", false, false);

    // An "@" is refused because the real host would stand after it, while host is cut from the
    // front.
    if (authority.containsChar ('@') || !isLoopbackAddressLiteral (host) ||
        (authority.containsChar (':') && (port.isEmpty() || !port.containsOnly ("0123456789"))))
        return refuse (reason, "ZARVIN_LOOPBACK_ONLY=1 allows only hosts in 127.0.0.0/8, not \"" + authority + "\"");

    // A variable that is set but empty counts as no proxy.
    for (const auto* variable : proxyVariables)
        if (const auto* value = std::getenv (variable); value != nullptr && *value != 0)
            return refuse (reason, juce::String ("ZARVIN_LOOPBACK_ONLY=1 and a proxy is set (") + variable + ")");

    return true;
}

juce::String encodeFormValue (const juce::String& value)
{
    static const char* const hexDigits = "0123456789ABCDEF";
    const juce::String kept (",$_-.*!'()");
    juce::MemoryOutputStream encoded;

    // Works on UTF-8 bytes, not characters: a space becomes "%20", and "é" (bytes C3 A9) becomes
    // "%C3%A9".
    for (auto* p = value.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;

        // Bytes of a multi-byte character are 0x80 or more; the first test keeps them from being
        // taken for letters.
        if ((byte < 0x80 && juce::CharacterFunctions::isLetterOrDigit ((char) byte)) || kept.containsChar ((char) byte))
        {
            encoded.writeByte ((char) byte);
        }
        else
        {
            encoded.writeByte ('%');
            encoded.writeByte (hexDigits[byte >> 4]);
            encoded.writeByte (hexDigits[byte & 15]);
        }
    }

    return encoded.toString();
}

juce::String formBody (const std::vector<std::pair<juce::String, juce::String>>& fields)
{
    juce::StringArray parts;

    // Names are written as they stand, so they must need no encoding.
    for (const auto& [name, value] : fields)
        parts.add (name + "=" + encodeFormValue (value));

    return parts.joinIntoString ("&");
}

Reply postForm (const juce::String& address, const juce::String& body, int maxBytes)
{
    return request (juce::URL (address).withPOSTData (body), true, maxBytes);
}

Reply request (const juce::URL& url, bool post, int maxBytes)
{
    Reply reply;
    juce::String reason;

    if (!isAllowed (url.toString (false), &reason))
    {
        std::cerr << "Zarvin: web request refused: " << reason << std::endl;
        return reply;
    }

    int statusCode = 0;
    const auto handling = post ? juce::URL::ParameterHandling::inPostData : juce::URL::ParameterHandling::inAddress;
    // A redirect could lead a loopback-only run to another host.
    const auto options = juce::URL::InputStreamOptions (handling)
                             .withConnectionTimeoutMs (connectionTimeoutMs)
                             .withStatusCode (&statusCode)
                             .withNumRedirectsToFollow (zarvin::platform::isLoopbackOnly() ? 0 : 5);

    const auto stream = url.createInputStream (options);

    if (stream == nullptr)
        return reply;

    reply.connected = true;
    reply.statusCode = statusCode;

    char buffer[4096];

    for (;;)
    {
        // Asks for one byte more than the limit leaves. With 65536 of 65536 bytes held, wanted is
        // 1: if that byte arrives, the reply is too long.
        const auto wanted = (int) juce::jmin ((size_t) sizeof (buffer), (size_t) maxBytes - reply.body.getSize() + 1);
        const auto got = stream->read (buffer, wanted);

        if (got <= 0)
            break;

        // The part that crosses the limit is dropped whole, so the body never exceeds maxBytes and
        // the subtraction above cannot wrap.
        if (reply.body.getSize() + (size_t) got > (size_t) maxBytes)
        {
            reply.tooLong = true;
            break;
        }

        reply.body.append (buffer, (size_t) got);
    }

    return reply;
}
} // namespace WebService
