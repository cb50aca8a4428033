// Any bytes a second start could send to the running instance's socket: read
// from a real connected Unix socket as the running instance reads them, then
// each text taken as the program takes a handed-over command line (the
// working folder and a project path resolved against it). Nothing may read
// or write outside its memory or wait past the connection's time; a message
// that is read is exactly what a second start would have sent for it.

#include "FuzzSupport.h"
#include "app/ZarvinApplication.h"
#include "core/Utf8Text.h"
#include "platform/SingleInstance.h"

#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using zarvin::platform::SingleInstance;

/** What the running program does with a command line it was handed. */
void takeCommandLine (const SingleInstance::CommandLine& commandLine)
{
    const auto folder = Utf8Text::decode (commandLine.workingFolder);

    for (const auto& argument : commandLine.arguments)
    {
        SingleInstance::resolveFileArgument (argument, commandLine.workingFolder);

        if (const auto text = Utf8Text::decode (argument); text && folder && juce::File::isAbsolutePath (*folder))
            ZarvinApplication::projectFileFromCommandLine (*text, juce::File (*folder)).getFullPathName();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The largest message and its header fit in the socket's buffer, so that
    // the bytes are written before they are read.
    if (size > SingleInstance::maxMessageBytes + 8)
        return 0;

    int ends[2];

    if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();

    const int buffer = 4 * (int) SingleInstance::maxMessageBytes;
    ::setsockopt (ends[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof (buffer));
    ::setsockopt (ends[1], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof (buffer));

    size_t written = 0;

    while (written < size)
    {
        const auto n = ::send (ends[0], data + written, size - written, MSG_NOSIGNAL);

        if (n <= 0)
            break;

        written += (size_t) n;
    }

    // The peer is done: a short message ends at once instead of at the time limit.
    ::shutdown (ends[0], SHUT_WR);
    const auto commandLine = SingleInstance::receive (ends[1]);
    ::close (ends[0]);
    ::close (ends[1]);

    if (!commandLine)
        return 0;

    const auto sent = SingleInstance::encode (*commandLine);
    FuzzSupport::check (!sent.empty() && sent.size() <= written && std::memcmp (sent.data(), data, sent.size()) == 0);

    takeCommandLine (*commandLine);
    return 0;
}
