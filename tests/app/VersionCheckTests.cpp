// The version check against an HTTP server of the test's own on 127.0.0.1,
// and the rules that keep requests of a test run on this machine.

#include "HttpFixture.h"
#include "NoticeRecorder.h"
#include "app/VersionCheck.h"
#include "app/WebCommunicationManager.h"
#include "app/WebService.h"
#include "core/DialogService.h"
#include "core/SettingsInterface.h"
#include "outputs/PrivateTempFolder.h"
#include "platform/RuntimeEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

using zarvin::test::HttpFixture;
using Response = HttpFixture::Response;

namespace
{
using zarvin::test::NoticeRecorder;

/** Sets an environment variable for the test and puts the old value back. */
struct ScopedEnvironment
{
    // The value is handed to setenv, which makes its own copy, so it need only live through this
    // call. A pointer into a temporary string will do, as in the proxy test below.
    ScopedEnvironment (const char* nameToSet, const char* value)
        : name (nameToSet)
    {
        // The old value is copied before setenv runs, because the pointer from getenv leads into
        // the environment and may no longer hold once the variable changes.
        if (const auto* old = std::getenv (name))
            previous = old;

        ::setenv (name, value, 1);
    }

    // An empty previous stands for a variable that was not set before, so it is removed again
    // instead of being left behind with an empty value.
    ~ScopedEnvironment()
    {
        if (previous.empty())
            ::unsetenv (name);
        else
            ::setenv (name, previous.c_str(), 1);
    }

    // Kept as a pointer, not as a copy: the string must outlive this object, since the destructor
    // uses it again. A literal does.
    const char* name;
    std::string previous;
};

/** The bytes of a literal, NULs included. */
template <size_t size>
std::string bytes (const char (&literal)[size])
{
    // The array size counts the closing NUL, hence size - 1. Building the string from the pointer
    // alone would stop at the first NUL, so a literal that begins with \x00 would come out empty.
    return std::string (literal, size - 1);
}
} // namespace

TEST (VersionCheck, RepliesAreComparedNumberByNumber)
{
    struct Case
    {
        const char* reply;
        bool newer;
    };

    const Case cases[] = {
        {"1.0.9", true},  {"v1.0.9", true},     {"1.0.10", true},     {"0.9.9", false},  {"1.0.8", false},
        {"1.1", false},   {"2.0.0-beta", true}, {"\"1.0.9\"", false}, {"1.0.9\n", true}, {"1.1.0", true},
        {"1.0.7", false}, {"", false},          {"garbage", false},   {"1.0.x", false},  {"vv1.0.9", true},
        {" 1.0.9", true}, {"0.99.99", false},   {"1.0.8.1", false},
    };

    // The reply goes through cleanReply first and is then compared, with 1.0.8 as the running
    // version.
    for (const auto& c : cases)
        EXPECT_EQ (VersionCheck::isNewer ("1.0.8", VersionCheck::cleanReply (c.reply)), c.newer) << c.reply;

    EXPECT_EQ (VersionCheck::cleanReply ("v1.0.9"), "1.0.9");
    // The v at the end stays because the text does not begin with one, while vv1.0.9 in the table
    // above loses both of its own.
    EXPECT_EQ (VersionCheck::cleanReply ("1.0.9v"), "1.0.9v") << "only a leading v removes them";
}

TEST (VersionCheck, TheRequestIsOnePlainGetOfTheVersionPath)
{
    HttpFixture server;
    server.respondWith (Response::ok ("1.0.8"));

    juce::String latest;
    // The call blocks until the outcome is known, so the result, the text in latest and the
    // server's record can be read straight after it.
    const auto result = VersionCheck::ask (server.getAddress(), "1.0.8", latest);
    EXPECT_TRUE (result.isUpToDate);
    EXPECT_TRUE (result.wasChecked);
    EXPECT_EQ (latest, "1.0.8");

    const auto requests = server.getRequests();
    // An ASSERT, because requests[0] below would be out of range if nothing had arrived.
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ (request.method, "GET");
    EXPECT_EQ (request.target, "/api/zarvin_version/");
    EXPECT_EQ (request.protocol, "HTTP/1.1");
    EXPECT_EQ (request.header ("Host"), "127.0.0.1:" + juce::String (server.getPort()));
    // Just the start is compared, so the test does not depend on the curl version installed.
    EXPECT_TRUE (request.header ("User-Agent").startsWith ("curl/"));
    EXPECT_EQ (request.header ("Accept"), "*/*");
    // The three are Host, User-Agent and Accept, checked above. A header added to the request on
    // purpose has to be counted here too.
    EXPECT_EQ (request.headers.size(), 3) << "no extra headers: " << request.headers.joinIntoString (" | ");
    EXPECT_TRUE (request.body.empty());
}

TEST (VersionCheck, RepliesOfEveryKindGiveTheRightOutcome)
{
    struct Case
    {
        const char* name;
        Response response;
        // A failed check reports upToDate as true with checked as false, so a caller must look at
        // both to tell "no newer version" from "no answer".
        bool upToDate, checked;
    };

    // The 500 and 404 replies carry newer versions in their bodies, which shows that a body is
    // ignored unless the status is a good one. The bytes c0 80 are not valid UTF-8, and the long
    // reply is just one byte over the limit.
    const Case cases[] = {
        {"newer", Response::ok ("1.0.9"), false, true},
        {"newer with v", Response::ok ("v1.0.9"), false, true},
        {"same", Response::ok ("1.0.8"), true, true},
        {"older", Response::ok ("0.9.9"), true, true},
        {"two parts", Response::ok ("1.1"), true, true},
        {"server error", Response::withStatus (500, "Internal Server Error", "1.0.9"), true, false},
        {"not found", Response::withStatus (404, "Not Found", "2.0.0"), true, false},
        {"redirect", Response::withStatus (302, "Found", ""), true, false},
        {"not http", Response::rawBytes (bytes ("\x00\xff\xfe garbage\r\n\r\n")), true, false},
        {"not text", Response::ok (bytes ("1.0.9\xc0\x80")), true, false},
        {"too long", Response::ok (std::string (WebService::maxReplyBytes + 1, '9')), true, false},
        {"closed at once", Response::closed(), true, false},
    };

    for (const auto& c : cases)
    {
        // A fresh server for each case keeps the request count below at 1, which also shows that a
        // failed request is not tried again.
        HttpFixture server;
        server.respondWith (c.response);
        juce::String latest;
        const auto result = VersionCheck::ask (server.getAddress(), "1.0.8", latest);
        EXPECT_EQ (result.isUpToDate, c.upToDate) << c.name;
        EXPECT_EQ (result.wasChecked, c.checked) << c.name;
        EXPECT_EQ (server.getRequests().size(), 1u) << c.name;
    }
}

TEST (VersionCheck, AServerThatNeverAnswersIsGivenUp)
{
    HttpFixture server;
    auto silent = Response::closed();
    silent.kind = Response::Kind::silent;
    // Twice the 30 seconds allowed below. A client that waited for the server to let go would fail
    // the time check, so it has to be the client's own timeout that ends the request.
    silent.holdMs = 60000;
    server.respondWith (silent);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::String latest;
    const auto result = VersionCheck::ask (server.getAddress(), "1.0.8", latest);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_TRUE (result.isUpToDate);
    EXPECT_FALSE (result.wasChecked);
    EXPECT_LT (elapsed, 30000.0);
}

TEST (VersionCheck, NoServerMeansNotChecked)
{
    int port = 0;
    {
        // The server lives just long enough to be given a port. Once it is gone, the number
        // belongs to a port where nobody is expected to listen, so connecting fails.
        HttpFixture closedAgain;
        port = closedAgain.getPort();
    }

    juce::String latest;
    const auto result = VersionCheck::ask ("http://127.0.0.1:" + juce::String (port), "1.0.8", latest);
    EXPECT_TRUE (result.isUpToDate);
    EXPECT_FALSE (result.wasChecked);
}

TEST (VersionCheck, AnInteractiveCheckSaysWhatItFoundInAMessageBox)
{
    struct Case
    {
        Response response;
        // The expected title and message, joined by a '|'.
        const char* notice;
    };

    // A leading v is gone from the version shown, but the line break after 1.0.9 is kept and
    // appears at the end of the message. An error status and a closed connection give the same
    // text.
    const Case cases[] = {
        {Response::ok ("1.0.9\n"), "Please Update Zarvin|There is a newer version of Zarvin.\n\nYour Version: "
                                   "1.0.8\n\nLatest Version: 1.0.9\n"},
        {Response::ok ("v1.0.9"),
         "Please Update Zarvin|There is a newer version of Zarvin.\n\nYour Version: 1.0.8\n\nLatest Version: 1.0.9"},
        {Response::ok ("1.0.8"), "Zarvin Latest Version|You have the latest version of Zarvin available"},
        {Response::withStatus (503, "Service Unavailable", ""),
         "Zarvin Latest Version|Unable to check for the latest version of Zarvin at this time."},
        {Response::closed(), "Zarvin Latest Version|Unable to check for the latest version of Zarvin at this time."},
    };

    for (const auto& c : cases)
    {
        HttpFixture server;
        server.respondWith (c.response);
        // Declared before the answerer's scope, so that it is still alive when the scope ends and
        // takes it out of the service.
        NoticeRecorder user;
        DialogService::ScopedAnswerer answering (user);

        WebCommunicationManager::checkForNewVersion ("1.0.8", true, server.getAddress());
        // Comparing with a list of one text also proves that a single box was shown.
        EXPECT_EQ (user.notices, juce::StringArray (c.notice));
        EXPECT_EQ (user.icons, juce::Array<int> ((int) DialogService::Icon::NoIcon));

        // The quiet check shows nothing.
        user.notices.clear();
        WebCommunicationManager::checkForNewVersion ("1.0.8", false, server.getAddress());
        EXPECT_TRUE (user.notices.isEmpty());
    }
}

TEST (VersionCheck, TheAddressIsASettingWithABuiltInDefault)
{
    zarvin::test::PrivateTempFolder temp;
    SettingsInterface settings (temp.get());

    EXPECT_EQ (WebService::getBaseAddress (&settings), WebService::defaultAddress);
    EXPECT_TRUE (WebService::defaultAddress.startsWith ("https://"));

    // Both slashes at the end have to go, because the endpoint paths begin with one: otherwise the
    // result would hold "8123///api".
    settings.setValue (SettingsIds::WebServiceAddress, "http://127.0.0.1:8123//");
    EXPECT_EQ (WebService::getBaseAddress (&settings), "http://127.0.0.1:8123");
    EXPECT_EQ (WebService::getEndpoint (WebService::crashReportPath, &settings),
               "http://127.0.0.1:8123/api/report-crash/");
    EXPECT_EQ (WebService::getEndpoint (WebService::feedbackPath, &settings), "http://127.0.0.1:8123/api/feedback/");

    // The application's settings are used when none are given.
    SettingsInterface::setInstance (&settings);
    EXPECT_EQ (WebService::getBaseAddress(), "http://127.0.0.1:8123");
    // Taken out before the local settings object is destroyed, or later tests would reach it
    // through a dangling pointer.
    SettingsInterface::setInstance (nullptr);
}

TEST (WebServiceLoopbackOnly, OnlyHostsWrittenAsLoopbackAddressesAreAllowed)
{
    ASSERT_TRUE (zarvin::platform::isLoopbackOnly()) << "the test command sets ZARVIN_LOOPBACK_ONLY=1";

    struct Case
    {
        const char* address;
        bool allowed;
    };

    const Case cases[] = {
        {"http://127.0.0.1:8080/api/zarvin_version/", true},
        {"https://127.0.0.1/api/", true},
        {"HTTP://127.255.10.1", true},
        {"http://localhost:8080/", false},
        {"http://10.0.0.1/", false},
        {"https://zarvin.example/api/zarvin_version/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"http://evil.example@127.0.0.1/", false},
        {"http://evil.example#@127.0.0.1/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"http://0x7f.0.0.1/", false},
        {"http://127.1/", false},
        {"http://2130706433/", false},
        {"http://[::1]:8080/", false},
        {"http://127.0.0.1:80x/", false},
        {"http://127.0.0.256/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1:8080", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (WebService::isAllowed (c.address), c.allowed) << c.address;
}

TEST (WebServiceLoopbackOnly, ARefusedAddressIsNeverConnected)
{
    HttpFixture server;
    server.respondWith (Response::ok ("1.0.9"));

    // "localhost" would reach the server: it must be refused before any lookup.
    juce::String latest;
    const auto result = VersionCheck::ask ("http://localhost:" + juce::String (server.getPort()), "1.0.8", latest);
    EXPECT_FALSE (result.wasChecked);
    // Connections are counted, not requests, so even one opened and dropped without sending
    // anything would show.
    EXPECT_EQ (server.getNumConnections(), 0);
}

TEST (WebServiceLoopbackOnly, ARedirectIsNotFollowed)
{
    HttpFixture elsewhere, server;
    // If the redirect were followed, this reply would make the result "not up to date", so the
    // outcome below would change as well as the connection count.
    elsewhere.respondWith (Response::ok ("9.9.9"));
    auto redirect = Response::withStatus (302, "Found", "");
    redirect.headers.add ("Location: " + elsewhere.getAddress() + "/api/zarvin_version/");
    server.respondWith (redirect);

    juce::String latest;
    const auto result = VersionCheck::ask (server.getAddress(), "1.0.8", latest);
    EXPECT_TRUE (result.isUpToDate);
    EXPECT_FALSE (result.wasChecked);
    EXPECT_EQ (server.getRequests().size(), 1u);
    EXPECT_EQ (elsewhere.getNumConnections(), 0);
}

TEST (WebServiceLoopbackOnly, AProxyInTheEnvironmentRefusesTheRequest)
{
    // The "proxy" is a server of the test: a request through it would show there.
    HttpFixture proxy, server;
    server.respondWith (Response::ok ("1.0.9"));
    // Set before the request, because libcurl looks at http_proxy when it makes a transfer. Being
    // declared last, it is put back before the two servers go.
    ScopedEnvironment variable ("http_proxy", proxy.getAddress().toRawUTF8());

    juce::String latest;
    const auto result = VersionCheck::ask (server.getAddress(), "1.0.8", latest);
    EXPECT_FALSE (result.wasChecked);
    EXPECT_EQ (proxy.getNumConnections(), 0);
    // The request is refused outright: it is not sent directly to the server with the proxy left
    // aside.
    EXPECT_EQ (server.getNumConnections(), 0);
}
