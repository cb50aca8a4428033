#include "platform/SingleInstance.h"

#include "platform/PrivateTempFolder.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace zarvin::platform
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr size_t headerBytes = 4;
constexpr uint8_t acknowledgement = 'K';

// How long the running instance gives one connection to deliver its message.
constexpr int receiveTimeoutMs = 2000;

// Between tries while the running instance is still starting (or leaving).
constexpr int retryIntervalMs = 20;

int millisecondsLeft (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    return left > 0 ? static_cast<int> (left) : 0;
}

// Waits until fd is ready for events, the deadline passes or, when wakeFd is
// given, wakeFd becomes readable. True only for fd ready.
bool waitFor (int fd, short events, Clock::time_point deadline, int wakeFd = -1)
{
    for (;;)
    {
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int result = ::poll (fds, wakeFd >= 0 ? 2 : 1, millisecondsLeft (deadline));

        if (result < 0 && errno == EINTR)
            continue;

        if (result <= 0 || (wakeFd >= 0 && fds[1].revents != 0))
            return false;

        return fds[0].revents != 0;
    }
}

// Moves size bytes with transfer (done) -> bytes moved by one call, waiting
// for the socket between calls; false on an error, the end of the stream,
// the deadline or a wake-up.
template <typename Transfer>
bool transferAll (int fd, short events, size_t size, Clock::time_point deadline, int wakeFd, Transfer transfer)
{
    size_t done = 0;

    while (done < size)
    {
        if (!waitFor (fd, events, deadline, wakeFd))
            return false;

        const ssize_t moved = transfer (done);

        if (moved < 0 && (errno == EINTR || errno == EAGAIN))
            continue;

        if (moved <= 0)
            return false;

        done += static_cast<size_t> (moved);
    }

    return true;
}

bool readExactly (int fd, uint8_t* data, size_t size, Clock::time_point deadline, int wakeFd = -1)
{
    return transferAll (fd, POLLIN, size, deadline, wakeFd,
                        [&] (size_t done) { return ::recv (fd, data + done, size - done, MSG_DONTWAIT); });
}

bool writeAll (int fd, const uint8_t* data, size_t size, Clock::time_point deadline)
{
    return transferAll (fd, POLLOUT, size, deadline, -1,
                        [&] (size_t done)
                        { return ::send (fd, data + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL); });
}

std::optional<sockaddr_un> socketAddress (const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;

    if (path.empty() || path.size() >= sizeof (address.sun_path))
        return std::nullopt;

    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Takes the lock file's lock without waiting; the descriptor, or -1 when
// another process holds it or the file is not a plain file of this user.
int tryLock (const std::string& path)
{
    const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (fd < 0)
        return -1;

    struct stat info
    {
    };

    if (::fstat (fd, &info) != 0 || !S_ISREG (info.st_mode) || info.st_uid != ::geteuid() ||
        ::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (fd);
        return -1;
    }

    return fd;
}

// Sends the command line to the instance listening at socketPath. Nothing
// when nobody listens there (yet): the caller may try again.
std::optional<SingleInstance::Role>
handOver (const std::string& socketPath, const SingleInstance::CommandLine& commandLine, Clock::time_point deadline)
{
    using Role = SingleInstance::Role;

    const auto message = SingleInstance::encode (commandLine);
    const auto address = socketAddress (socketPath);

    if (message.empty() || !address)
        return Role::handOverFailed;

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (fd < 0)
        return Role::handOverFailed;

    // A non-blocking connect to a Unix socket completes at once or fails.
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&*address), sizeof (*address)) != 0)
    {
        const int error = errno;
        ::close (fd);

        if (error == ENOENT || error == ECONNREFUSED || error == EAGAIN)
            return std::nullopt;

        return Role::handOverFailed;
    }

    // Our command line goes to no one but ourselves.
    bool handed = false;

    if (SingleInstance::isPeerOfThisUser (fd) && writeAll (fd, message.data(), message.size(), deadline))
    {
        uint8_t answer = 0;
        handed = readExactly (fd, &answer, 1, deadline) && answer == acknowledgement;
    }

    ::close (fd);
    return handed ? Role::handedOver : Role::handOverFailed;
}

// Shared by the listener and the messages it posts, so that a message that
// arrives after the listener is gone finds no callback.
struct Delivery
{
    std::mutex lock;
    SingleInstance::HandOverCallback callback;
};
} // namespace

struct SingleInstance::Listener
{
    int socketFd = -1;
    int wakeFd = -1;
    std::string socketPath;
    std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>();
    std::thread thread;

    ~Listener()
    {
        if (thread.joinable())
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
            thread.join();
        }

        {
            std::lock_guard<std::mutex> guard (delivery->lock);
            delivery->callback = nullptr;
        }

        if (socketFd >= 0)
        {
            ::close (socketFd);
            ::unlink (socketPath.c_str());
        }

        if (wakeFd >= 0)
            ::close (wakeFd);
    }

    void run()
    {
        for (;;)
        {
            pollfd fds[2] = {{socketFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};

            if (::poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }

            if (fds[1].revents != 0)
                return;

            const int connection = ::accept4 (socketFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);

            if (connection >= 0)
            {
                serve (connection);
                ::close (connection);
            }
        }
    }

    void serve (int connection)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds (receiveTimeoutMs);
        auto commandLine = receive (connection, wakeFd);

        if (!commandLine)
            return;

        auto target = delivery;
        const bool posted = juce::MessageManager::callAsync (
            [target, commandLine = std::move (*commandLine)]
            {
                HandOverCallback callback;
                {
                    std::lock_guard<std::mutex> guard (target->lock);
                    callback = target->callback;
                }

                if (callback)
                    callback (commandLine);
            });

        if (posted)
            writeAll (connection, &acknowledgement, 1, deadline);
    }
};

SingleInstance::SingleInstance (std::string nameToUse, std::string folderToUse)
    : name (std::move (nameToUse))
    , folder (std::move (folderToUse))
{
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so a start that takes the lock never
    // finds a live socket of ours.
    listener.reset();

    if (lockFd >= 0)
        ::close (lockFd);
}

std::string SingleInstance::getSocketPath() const
{
    return folder + "/" + name + ".socket";
}

std::string SingleInstance::getLockPath() const
{
    return folder + "/" + name + ".lock";
}

SingleInstance::Role SingleInstance::start (const CommandLine& ownCommandLine, HandOverCallback onHandOver)
{
    if (lockFd >= 0)
        return Role::first;

    if (folder.empty())
        folder = defaultFolder(); // says why when there is none

    if (folder.empty())
        return Role::unguarded;

    if (!isPrivateFolder (folder) || !socketAddress (getSocketPath()))
    {
        std::cerr << "Zarvin: " << folder
                  << " is not a private folder of this user, or its path is too long for a socket; this start runs "
                     "without the one-instance guard"
                  << std::endl;
        return Role::unguarded;
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds (handOverTimeoutMs);

    // Whoever holds the lock is the running instance; the system releases it
    // when that process ends, however it ends. While it is held but nobody
    // answers yet, the running instance is still starting or leaving: try both
    // again until the deadline.
    for (;;)
    {
        lockFd = tryLock (getLockPath());

        if (lockFd >= 0)
            break;

        const auto role = handOver (getSocketPath(), ownCommandLine, deadline);

        if (role || millisecondsLeft (deadline) == 0)
            return role.value_or (Role::handOverFailed);

        std::this_thread::sleep_for (std::chrono::milliseconds (retryIntervalMs));
    }

    auto newListener = std::make_unique<Listener>();
    newListener->socketPath = getSocketPath();
    newListener->delivery->callback = std::move (onHandOver);

    // A socket file left here belongs to a start that ended without removing
    // it (we hold the lock, so nothing listens on it).
    ::unlink (newListener->socketPath.c_str());

    const auto address = *socketAddress (newListener->socketPath);
    newListener->socketFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    newListener->wakeFd = ::eventfd (0, EFD_CLOEXEC);

    if (newListener->socketFd < 0 || newListener->wakeFd < 0 ||
        ::bind (newListener->socketFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0 ||
        ::listen (newListener->socketFd, 16) != 0)
    {
        newListener.reset();
        ::close (lockFd);
        lockFd = -1;
        return Role::unguarded;
    }

    auto* running = newListener.get();
    newListener->thread = std::thread ([running] { running->run(); });
    listener = std::move (newListener);
    return Role::first;
}

std::string SingleInstance::defaultFolder()
{
    const char* runtime = std::getenv ("XDG_RUNTIME_DIR");

    if (runtime != nullptr && runtime[0] == '/' && isPrivateFolder (runtime))
    {
        const std::string inRuntime = std::string (runtime) + "/zarvin";

        if (makePrivateFolder (inRuntime))
            return inRuntime;
    }

    const std::string inTemp = PrivateTempFolder::systemTempFolder() + "/zarvin-" + std::to_string (::geteuid());

    if (makePrivateFolder (inTemp))
        return inTemp;

    // Anyone may make that name in the shared temporary folder first. The
    // guard then moves to the user's own cache folder, where no one else can,
    // so that every start of this user still finds the running instance.
    const auto inCache = cacheFolder();

    if (!inCache.empty())
    {
        std::cerr << "Zarvin: " << inTemp << " is not a private folder of this user; the one-instance guard uses "
                  << inCache << " instead" << std::endl;
        return inCache;
    }

    std::cerr << "Zarvin: " << inTemp
              << " is not a private folder of this user and no other was found; this start runs without the "
                 "one-instance guard"
              << std::endl;
    return {};
}

std::string SingleInstance::cacheFolder()
{
    std::string base;

    if (const char* cache = std::getenv ("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        base = cache;
    else if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        base = std::string (home) + "/.cache";
    else
        return {};

    // A home shared by several computers: each has a guard of its own.
    char host[256] = {};

    if (::gethostname (host, sizeof (host) - 1) != 0 || host[0] == 0 || std::strchr (host, '/') != nullptr)
        std::strcpy (host, "localhost");

    if (::mkdir (base.c_str(), 0700) != 0 && errno != EEXIST)
        return {};

    const auto folder = base + "/zarvin-" + host;
    return makePrivateFolder (folder) ? folder : std::string();
}

bool SingleInstance::isPrivateFolder (const std::string& path)
{
    struct stat info
    {
    };

    return !path.empty() && ::lstat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

bool SingleInstance::makePrivateFolder (const std::string& path)
{
    if (path.empty() || (::mkdir (path.c_str(), 0700) != 0 && errno != EEXIST))
        return false;

    return isPrivateFolder (path);
}

bool SingleInstance::isPeerOfThisUser (int socketFd)
{
    ucred credentials{};
    socklen_t length = sizeof (credentials);

    return ::getsockopt (socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof (credentials) && credentials.uid == ::geteuid();
}

std::vector<uint8_t> SingleInstance::encode (const CommandLine& commandLine)
{
    std::vector<uint8_t> message (headerBytes);

    auto append = [&message] (const std::string& text)
    {
        if (text.find ('\0') != std::string::npos)
            return false;

        message.insert (message.end(), text.begin(), text.end());
        message.push_back (0);
        return message.size() - headerBytes <= maxMessageBytes;
    };

    if (!append (commandLine.workingFolder))
        return {};

    for (const auto& argument : commandLine.arguments)
        if (!append (argument))
            return {};

    const auto size = static_cast<uint32_t> (message.size() - headerBytes);

    for (size_t i = 0; i < headerBytes; ++i)
        message[i] = static_cast<uint8_t> (size >> (8 * i));

    return message;
}

std::optional<SingleInstance::CommandLine> SingleInstance::decode (const uint8_t* payload, size_t size)
{
    if (payload == nullptr || size == 0 || payload[size - 1] != 0)
        return std::nullopt;

    std::vector<std::string> texts;
    const auto* text = reinterpret_cast<const char*> (payload);
    const auto* end = text + size;

    while (text < end)
    {
        const size_t length = std::strlen (text);

        if (!juce::CharPointer_UTF8::isValidString (text, static_cast<int> (length)))
            return std::nullopt;

        texts.emplace_back (text, length);
        text += length + 1;
    }

    CommandLine commandLine;
    commandLine.workingFolder = std::move (texts.front());
    commandLine.arguments.assign (std::make_move_iterator (texts.begin() + 1), std::make_move_iterator (texts.end()));
    return commandLine;
}

std::optional<SingleInstance::CommandLine> SingleInstance::receive (int connection, int wakeFd)
{
    // Another user's command line is never read.
    if (!isPeerOfThisUser (connection))
        return std::nullopt;

    const auto deadline = Clock::now() + std::chrono::milliseconds (receiveTimeoutMs);
    uint8_t header[headerBytes];

    if (!readExactly (connection, header, headerBytes, deadline, wakeFd))
        return std::nullopt;

    const uint32_t size = static_cast<uint32_t> (header[0]) | (static_cast<uint32_t> (header[1]) << 8) |
                          (static_cast<uint32_t> (header[2]) << 16) | (static_cast<uint32_t> (header[3]) << 24);

    // Bounded before anything is allocated.
    if (size == 0 || size > maxMessageBytes)
        return std::nullopt;

    std::vector<uint8_t> payload (size);

    if (!readExactly (connection, payload.data(), payload.size(), deadline, wakeFd))
        return std::nullopt;

    return decode (payload.data(), payload.size());
}

std::string SingleInstance::resolveFileArgument (const std::string& argument, const std::string& workingFolder)
{
    std::string text = argument;

    if (text.size() > 2 && text.front() == '"' && text.back() == '"')
        text = text.substr (1, text.size() - 2);

    if (text.empty() || text.front() == '-')
        return {};

    // Windows' absolute shapes: "\\server\share\x", "\x", "C:\x".
    if (text.front() == '\\' || (text.size() > 1 && text[1] == ':'))
        return text;

    std::filesystem::path path (text);

    if (text.front() != '/')
    {
        if (workingFolder.empty() || workingFolder.front() != '/')
            return {};

        path = std::filesystem::path (workingFolder) / path;
    }

    return path.lexically_normal().string();
}

} // namespace zarvin::platform
