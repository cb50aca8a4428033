/*
 * Checks the guard that lets one instance run per folder, where later starts pass their command
 * line to it over a Unix socket. Most tests start a first instance with a Received object as its
 * callback, let a second start hand over, and pump the message loop before looking at what
 * arrived, since delivery happens there. Other tests play the peer by hand: raw bytes on the
 * socket, forked children that crash or run as another user, and a lock with no listener behind
 * it. The rest cover where the folder may be and how file arguments are resolved.
 */
#include "platform/PrivateTempFolder.h"
#include "platform/SingleInstance.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zarvin::platform::PrivateTempFolder;
using zarvin::platform::SingleInstance;
using CommandLine = SingleInstance::CommandLine;
using Role = SingleInstance::Role;
using zarvin::test::pumpUntil;

namespace
{
/** Hand-overs the first instance received, and whether each came on the message thread. */
struct Received
{
    std::vector<CommandLine> lines;
    bool allOnMessageThread = true;

    // The callback captures this, so a Received must outlive the instance that it is given to; the
    // tests declare it first.
    SingleInstance::HandOverCallback callback()
    {
        return [this] (const CommandLine& line)
        {
            // Once false it stays false, so one delivery on the wrong thread is enough to show.
            allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            lines.push_back (line);
        };
    }
};

// For instances that should never receive anything: a call fails the test.
SingleInstance::HandOverCallback unexpected()
{
    return [] (const CommandLine&) { ADD_FAILURE() << "a second start received a hand-over"; };
}

// snprintf cuts a path that doesn't fit into sun_path and still ends it with NUL, so the fixed
// array can't overflow.
sockaddr_un addressOf (const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf (address.sun_path, sizeof (address.sun_path), "%s", path.c_str());
    return address;
}

/** Connects like a second start, sends raw bytes, and reads what comes back
    until the listener closes the connection. */
std::string exchangeRawBytes (const std::string& socketPath, const std::vector<uint8_t>& bytes, bool closeWriting)
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto address = addressOf (socketPath);
    EXPECT_EQ (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);

    // Without a limit, a listener that never closes the connection would hang the test in recv.
    const timeval generous{30, 0};
    ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &generous, sizeof (generous));

    size_t sent = 0;

    while (sent < bytes.size())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the whole test program.
        const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

        if (n <= 0)
            break; // the listener may close before taking everything
        sent += static_cast<size_t> (n);
    }

    // Closing only the writing side tells the listener that no more bytes come, while the answer
    // can still be read. A message shorter than announced would otherwise keep it waiting for the
    // rest.
    if (closeWriting)
        ::shutdown (fd, SHUT_WR);

    std::string answer;
    char buffer[64];

    for (;;)
    {
        const auto n = ::recv (fd, buffer, sizeof (buffer), 0);

        if (n <= 0)
            break;
        answer.append (buffer, static_cast<size_t> (n));
    }

    ::close (fd);
    // Empty means that the listener dropped the message; "K" is its acknowledgement.
    return answer;
}

// The size goes out as four bytes, lowest first: 10 becomes 0a 00 00 00.
std::vector<uint8_t> header (uint32_t size)
{
    return {static_cast<uint8_t> (size), static_cast<uint8_t> (size >> 8), static_cast<uint8_t> (size >> 16),
            static_cast<uint8_t> (size >> 24)};
}

std::vector<uint8_t> concat (std::vector<uint8_t> a, const std::string& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** The exit status of a child process, or -1 when it did not exit normally. */
int exitStatusOf (pid_t child)
{
    int status = 0;
    // The && binds tighter than the ?:, so the status is decoded only when waitpid returned this
    // child and it exited by itself. A child killed by a signal gives -1.
    return ::waitpid (child, &status, 0) == child && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// Chosen to be awkward: a space, an empty argument that must not get lost, and letters of two
// bytes in UTF-8.
const CommandLine sample{{"song.zarvin", "with space", "", "\xc3\xa9t\xc3\xa9"}, "/home/someone/music"};

/** Runs the second-start program in workingFolder with these arguments
    after the instance folder; its exit status, or -1. */
int runSecondStart (const std::string& instanceFolder, const std::string& workingFolder,
                    std::vector<std::string> arguments)
{
    // The program's path takes the place of argv[0] and the folder that of argv[1]; the program
    // hands over what follows them.
    arguments.insert (arguments.begin(), {ZARVIN_SECOND_START_PROGRAM, instanceFolder});
    // Holds pointers into the strings of arguments, which must not change until the process has
    // been started.
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    // posix_spawn finds the end of the list by this null pointer.
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Changes the folder in the child only; the test process keeps its own.
    posix_spawn_file_actions_addchdir_np (&actions, workingFolder.c_str());
    pid_t child = 0;
    const int error = ::posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // Blocks until the child has ended, so no message is pumped in this process meanwhile.
    return error == 0 ? exitStatusOf (child) : -1;
}

/** A second start hands sample over, and it is all the first one received. */
void expectOnlySampleArrives (const std::string& folder, Received& received)
{
    // Shared by tests where something went wrong before: it shows that the first instance still
    // serves and that nothing else got through to it.
    SingleInstance second ("Zarvin", folder);
    EXPECT_EQ (second.start (sample, unexpected()), Role::handedOver);
    // The hand-over is acknowledged before the callback runs; the callback needs the message loop,
    // which pumpUntil drives.
    ASSERT_TRUE (pumpUntil ([&] { return received.lines.size() == 1; }));
    EXPECT_EQ (received.lines[0], sample);
}
} // namespace

TEST (SingleInstance, ASecondStartHandsItsCommandLineToTheFirstOnItsMessageThread)
{
    PrivateTempFolder folder;
    Received received;
    // Held by pointer so that the test can end the first instance halfway through.
    auto first = std::make_unique<SingleInstance> ("Zarvin", folder.getPath());
    ASSERT_EQ (first->start ({{"own"}, "/"}, received.callback()), Role::first);
    EXPECT_TRUE (fs::is_socket (first->getSocketPath()));

    const CommandLine later{{"/abs/other.zrv"}, "/tmp"};

    // Both hand-overs finish before any message is pumped, so the checks below also show that the
    // order is kept.
    for (const auto& line : {sample, later})
    {
        SingleInstance second ("Zarvin", folder.getPath());
        EXPECT_EQ (second.start (line, unexpected()), Role::handedOver);
    }

    ASSERT_TRUE (pumpUntil ([&] { return received.lines.size() == 2; }));
    EXPECT_EQ (received.lines[0], sample);
    EXPECT_EQ (received.lines[1], later);
    EXPECT_TRUE (received.allOnMessageThread);

    // Once the first has gone, the next start is the first one.
    first.reset();
    // Checked without following links, so a dangling link at this path would count as a leftover
    // too.
    EXPECT_FALSE (fs::exists (fs::symlink_status (folder.getPath() + "/Zarvin.socket")));
    SingleInstance next ("Zarvin", folder.getPath());
    EXPECT_EQ (next.start (sample, unexpected()), Role::first);
}

TEST (SingleInstance, ASecondStartInAProcessOfItsOwnHandsOverItsWorkingFolderAndExits)
{
    PrivateTempFolder folder, startedIn;
    // Adding 10 keeps the roles apart from 2 and 3, which the program returns when it can't get as
    // far as starting.
    constexpr int first = 10 + static_cast<int> (Role::first);
    constexpr int handedOver = 10 + static_cast<int> (Role::handedOver);

    // Nobody runs yet: that process is the first, and its end frees the place.
    EXPECT_EQ (runSecondStart (folder.getPath(), startedIn.getPath(), {"ignored.zarvin"}), first);

    Received received;
    SingleInstance running ("Zarvin", folder.getPath());
    ASSERT_EQ (running.start ({}, received.callback()), Role::first);
    // This thread waits for the child and pumps nothing, so the acknowledgement has to come
    // without the message loop's help.
    EXPECT_EQ (runSecondStart (folder.getPath(), startedIn.getPath(), {"set.zarvin", "--flag"}), handedOver);

    ASSERT_TRUE (pumpUntil ([&] { return received.lines.size() == 1; }));
    const auto& line = received.lines[0];
    EXPECT_EQ (line.arguments, (std::vector<std::string>{"set.zarvin", "--flag"}));
    // The child reports its folder with links resolved, while the temporary path may contain some,
    // so both are compared in resolved form.
    EXPECT_EQ (fs::canonical (line.workingFolder), fs::canonical (startedIn.getPath()));
    EXPECT_EQ (SingleInstance::resolveFileArgument (line.arguments[0], line.workingFolder),
               line.workingFolder + "/set.zarvin");
}

TEST (SingleInstance, NoHandOverReachesACallbackAfterTheInstanceIsDeleted)
{
    PrivateTempFolder folder;
    // Declared outside the scope, so that a late callback would still find a live object and be
    // recorded.
    Received received;
    {
        SingleInstance first ("Zarvin", folder.getPath());
        ASSERT_EQ (first.start ({}, received.callback()), Role::first);
        SingleInstance second ("Zarvin", folder.getPath());
        // Acknowledged, but not delivered yet, because nothing has been pumped. Both instances end
        // here with the delivery still open.
        ASSERT_EQ (second.start (sample, unexpected()), Role::handedOver);
    }
    // Gives a delivery still in the queue the chance to run; without it the list would be empty in
    // any case.
    zarvin::test::pumpFor (50);
    EXPECT_TRUE (received.lines.empty());
}

TEST (SingleInstance, TakesOverFromAFirstStartThatCrashed)
{
    PrivateTempFolder folder;
    // Never started; it only tells where the socket and the lock belong.
    SingleInstance probe ("Zarvin", folder.getPath());
    const std::string socketPath = probe.getSocketPath(), lockPath = probe.getLockPath();
    const auto address = addressOf (socketPath);

    // A process that becomes the first start as the class does (lock, socket,
    // listen) and dies without cleaning up.
    const pid_t child = ::fork();
    // fork returns twice. A negative value means that no child exists, and the test has to stop in
    // the parent.
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        const int lock = ::open (lockPath.c_str(), O_RDWR | O_CREAT, 0600);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        // Each step runs only if the ones before it worked, and any failure gives status 1.
        // Leaving through _exit skips destructors, so the child doesn't remove the folder that the
        // parent still uses.
        const bool ok = lock >= 0 && ::flock (lock, LOCK_EX) == 0 && fd >= 0 &&
                        ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0 &&
                        ::listen (fd, 1) == 0;
        ::_exit (ok ? 0 : 1);
    }

    // Waiting for the child makes sure that its lock is gone, since the kernel drops it when the
    // process ends.
    ASSERT_EQ (exitStatusOf (child), 0);
    // The socket file outlives its process, and bind fails on a path that exists. The restart
    // therefore has to clear the leftover away before it can listen.
    ASSERT_TRUE (fs::is_socket (socketPath));

    Received received;
    SingleInstance restarted ("Zarvin", folder.getPath());
    ASSERT_EQ (restarted.start ({}, received.callback()), Role::first);

    expectOnlySampleArrives (folder.getPath(), received);
}

TEST (SingleInstance, DropsMalformedAndOversizedMessagesUnreadAndKeepsListening)
{
    PrivateTempFolder folder;
    Received received;
    SingleInstance first ("Zarvin", folder.getPath());
    ASSERT_EQ (first.start ({}, received.callback()), Role::first);

    // The size field counts the bytes after the header, so this is the smallest announcement over
    // the limit.
    const uint32_t tooLarge = static_cast<uint32_t> (SingleInstance::maxMessageBytes + 1);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Strings that contain a NUL are built with an explicit length, since a plain literal would
    // end there: "/x\0a" with length 4 is a slash, an x, a NUL and an a. Against the announced 10
    // bytes, 6 are missing.
    const std::vector<Case> cases = {
        {"announces one byte over the limit", concat (header (tooLarge), std::string (4096, 'a'))},
        {"announces 4 GiB", header (0xffffffffu)},
        {"announces nothing", header (0)},
        {"shorter than announced", concat (header (10), std::string ("/x\0a", 4))},
        {"not ended by NUL", concat (header (3), "/ab")},
        {"not UTF-8", concat (header (4), std::string ("/\xff\xfe\0", 4))},
        {"only half a header", {1, 0}},
    };

    // All cases go to the same instance, so each connection also shows that the one before didn't
    // stop the listener.
    for (const auto& c : cases)
        EXPECT_EQ (exchangeRawBytes (first.getSocketPath(), c.bytes, true), "") << c.what;

    // A well-formed message of the largest size is taken; the next start is served.
    const auto valid = SingleInstance::encode (sample);
    // The writing side stays open here, so the listener must know from the announced size alone
    // that the message is complete.
    EXPECT_EQ (exchangeRawBytes (first.getSocketPath(), valid, false), "K");

    // The empty working folder takes 1 byte for its NUL and the argument takes maxMessageBytes - 2
    // plus its own NUL. Together that is exactly maxMessageBytes, and the header adds 4.
    CommandLine largest{{std::string (SingleInstance::maxMessageBytes - 2, 'x')}, ""};
    ASSERT_EQ (SingleInstance::encode (largest).size(), SingleInstance::maxMessageBytes + 4);
    SingleInstance second ("Zarvin", folder.getPath());
    EXPECT_EQ (second.start (largest, unexpected()), Role::handedOver);

    // Only the two valid messages count; had a malformed one been delivered, it would stand at the
    // front of the list.
    ASSERT_TRUE (pumpUntil ([&] { return received.lines.size() == 2; }));
    EXPECT_EQ (received.lines[0], sample);
    EXPECT_EQ (received.lines[1], largest);
}

TEST (SingleInstance, ACommandLineOverTheLimitIsNeverSent)
{
    PrivateTempFolder folder;
    Received received;
    SingleInstance first ("Zarvin", folder.getPath());
    ASSERT_EQ (first.start ({}, received.callback()), Role::first);

    // One character more than the largest message that fits, so the body would be maxMessageBytes
    // + 1.
    const CommandLine tooLong{{std::string (SingleInstance::maxMessageBytes - 1, 'x')}, ""};
    EXPECT_TRUE (SingleInstance::encode (tooLong).empty());
    // A NUL ends each text in the message, so one inside an argument would split it in two. An
    // empty result stands for a command line that can't be sent.
    EXPECT_TRUE (SingleInstance::encode ({{std::string ("a\0b", 3)}, "/"}).empty());

    SingleInstance second ("Zarvin", folder.getPath());
    EXPECT_EQ (second.start (tooLong, unexpected()), Role::handOverFailed);
    // Time for a wrong delivery to show up before the list is checked.
    zarvin::test::pumpFor (50);
    EXPECT_TRUE (received.lines.empty());
}

TEST (SingleInstance, NeverReadsACommandLineFromAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";

    PrivateTempFolder folder;
    Received received;
    SingleInstance first ("Zarvin", folder.getPath());
    ASSERT_EQ (first.start ({}, received.callback()), Role::first);

    // Open the folder and socket to everyone, as if the folder check had
    // been defeated: the credential check alone must turn the peer away.
    ASSERT_EQ (::chmod (folder.getPath().c_str(), 0711), 0);
    // The folder's 0711 lets others pass through it, and connecting to a socket needs write
    // permission on its file.
    ASSERT_EQ (::chmod (first.getSocketPath().c_str(), 0777), 0);

    // Prepared before the fork, so the child only has to send it.
    const auto message = SingleInstance::encode ({{"/from/another/user.zarvin"}, "/"});
    const auto address = addressOf (first.getSocketPath());

    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    // The groups are given up before the user, because a process that is no longer root may not
    // change them.
    if (child == 0)
    {
        // Exit status: 0 when turned away, 1 when acknowledged, 2 when the test could not run.
        if (::setgroups (0, nullptr) != 0 || ::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (2);

        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const timeval generous{30, 0};
        ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &generous, sizeof (generous));

        if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
            ::_exit (2);

        // The listener may have closed the connection already, so a failed send proves nothing;
        // the recv below decides.
        [[maybe_unused]] const auto sent = ::send (fd, message.data(), message.size(), MSG_NOSIGNAL);
        // One byte received is an acknowledgement. End of stream, an error or the timeout counts
        // as turned away.
        char answer = 0;
        ::_exit (::recv (fd, &answer, 1, 0) == 1 ? 1 : 0);
    }

    EXPECT_EQ (exitStatusOf (child), 0);

    // A second start refuses a folder that is open to others, so the mode has to be private again
    // before the normal hand-over.
    ASSERT_EQ (::chmod (folder.getPath().c_str(), 0700), 0);
    expectOnlySampleArrives (folder.getPath(), received);
}

TEST (SingleInstance, ARunningInstanceThatDoesNotAnswerFailsTheHandOver)
{
    PrivateTempFolder folder;
    SingleInstance second ("Zarvin", folder.getPath());

    // Another process's lock, with nobody listening.
    const int lock = ::open (second.getLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock belongs to the opened file and not to the process, so a lock taken here blocks the
    // instance just as another process's would.
    ASSERT_EQ (::flock (lock, LOCK_EX), 0);

    // Shortens the wait for an answer that can't come.
    second.setHandOverTimeout (200);
    EXPECT_EQ (second.start (sample, unexpected()), Role::handOverFailed);
    // A start that didn't get the lock must not create a socket, or later starts would connect to
    // the wrong place.
    EXPECT_FALSE (fs::exists (fs::symlink_status (second.getSocketPath())));
    ::close (lock);
}

TEST (SingleInstance, KeepsItsSocketOnlyInAPrivateFolder)
{
    PrivateTempFolder base;
    const fs::path root (base.getPath());
    // One path for each kind of entry; link leads to the private folder own, so only its being a
    // link can rule it out.
    const fs::path open = root / "open", own = root / "own", link = root / "link", file = root / "file",
                   missing = root / "missing";
    fs::create_directory (open);
    // Set explicitly, since the mode that create_directory gives depends on the umask.
    fs::permissions (open, fs::perms (0755));
    fs::create_directory (own);
    fs::permissions (own, fs::perms (0700));
    fs::create_directory_symlink (own, link);
    std::ofstream (file) << "x";

    struct Case
    {
        fs::path path;
        bool isPrivate;
    };

    for (const auto& c : std::vector<Case>{{own, true}, {open, false}, {link, false}, {file, false}, {missing, false}})
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (SingleInstance::isPrivateFolder (c.path), c.isPrivate);

        // Lives for one pass only, so each path is tried with no other instance running.
        SingleInstance instance ("Zarvin", c.path);
        // Without a private folder the start is not refused: it goes ahead, but with no guard.
        EXPECT_EQ (instance.start ({}, unexpected()), c.isPrivate ? Role::first : Role::unguarded);

        if (!c.isPrivate)
        {
            EXPECT_FALSE (fs::exists (fs::symlink_status (c.path / "Zarvin.socket")));
        }
    }

    // Made when missing; an open folder is never taken over or changed.
    EXPECT_TRUE (SingleInstance::makePrivateFolder (missing));
    EXPECT_EQ (fs::status (missing).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE (SingleInstance::makePrivateFolder (open));
    EXPECT_EQ (fs::status (open).permissions() & fs::perms::all, fs::perms (0755));

    // Giving a folder to another user needs root, so this part is left out otherwise. The mode is
    // the right one, and the owner alone makes the folder unfit.
    if (::geteuid() == 0)
    {
        const fs::path others = root / "others";
        fs::create_directory (others);
        fs::permissions (others, fs::perms (0700));
        ASSERT_EQ (::chown (others.c_str(), 65534, 65534), 0);
        EXPECT_FALSE (SingleInstance::isPrivateFolder (others));
        EXPECT_FALSE (SingleInstance::makePrivateFolder (others));
    }
}

namespace
{
/** Sets environment variables for one scope and restores them after it. */
class ScopedEnvironment
{
public:
    // An empty value removes the variable instead of setting it to an empty text.
    void set (const char* name, const std::string& value)
    {
        // Has to come before the change, or the new value would be saved as the old one.
        remember (name);
        value.empty() ? ::unsetenv (name) : ::setenv (name, value.c_str(), 1);
    }

    ~ScopedEnvironment()
    {
        // An entry without a value was not set before the scope and is removed again.
        for (const auto& [name, value] : saved)
            value ? ::setenv (name.c_str(), value->c_str(), 1) : ::unsetenv (name.c_str());
    }

private:
    void remember (const char* name)
    {
        // Only the first value seen is kept. A test that sets the same name twice still gets back
        // what was there before the scope.
        for (const auto& entry : saved)
            if (entry.first == name)
                return;

        // Copied at once, because a later setenv may overwrite or free the text that getenv points
        // to.
        const char* value = std::getenv (name);
        saved.emplace_back (name, value != nullptr ? std::optional<std::string> (value) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

std::string hostName()
{
    // One byte less is offered than the array holds, so the last one stays zero and ends the name
    // even if it was cut.
    char host[256] = {};
    ::gethostname (host, sizeof (host) - 1);
    return host;
}
} // namespace

TEST (SingleInstance, DefaultFolderIsInTheRuntimeFolderOrAPrivateOneInTemp)
{
    PrivateTempFolder runtime, temp, home;
    // Declared after the folders, so the variables are restored before the folders they name are
    // removed.
    ScopedEnvironment environment;
    environment.set ("TMPDIR", temp.getPath());
    environment.set ("HOME", home.getPath());
    environment.set ("XDG_CACHE_HOME", "");

    environment.set ("XDG_RUNTIME_DIR", runtime.getPath());
    // The runtime folder itself is private here (0700), which makes it the first choice.
    EXPECT_EQ (SingleInstance::defaultFolder(), runtime.getPath() + "/zarvin");

    ::chmod (runtime.getPath().c_str(), 0755); // not a runtime folder to trust
    // The user's number is part of the name, so users who share a temporary folder don't meet in
    // the same place.
    const std::string inTemp = temp.getPath() + "/zarvin-" + std::to_string (::geteuid());
    EXPECT_EQ (SingleInstance::defaultFolder(), inTemp);
    EXPECT_TRUE (SingleInstance::isPrivateFolder (inTemp));

    // A variable that isn't set leads to the same place as a runtime folder open to others.
    environment.set ("XDG_RUNTIME_DIR", "");
    EXPECT_EQ (SingleInstance::defaultFolder(), inTemp);
}

TEST (SingleInstance, AFolderInTempThatIsNotOursMovesTheGuardToTheUsersCacheFolder)
{
    PrivateTempFolder temp, home, cache;
    ScopedEnvironment environment;
    environment.set ("XDG_RUNTIME_DIR", "");
    environment.set ("TMPDIR", temp.getPath());
    environment.set ("HOME", home.getPath());
    environment.set ("XDG_CACHE_HOME", "");

    // The place that defaultFolder would take with no runtime folder set; each squatter below
    // occupies it first.
    const fs::path inTemp = temp.getPath() + "/zarvin-" + std::to_string (::geteuid());
    // Private and ours, so that the link case fails for being a link and not for what it leads to.
    const fs::path elsewhere = temp.getPath() + "/elsewhere";
    fs::create_directory (elsewhere);
    fs::permissions (elsewhere, fs::perms (0700));
    // With XDG_CACHE_HOME unset the cache folder is .cache in the home folder. The host name is
    // part of the folder's name there.
    const std::string inHomeCache = home.getPath() + "/.cache/zarvin-" + hostName();

    // What another local user (or anyone, through a shared or linked folder)
    // could have put in that place before the first start.
    struct Squatter
    {
        const char* what;
        // Puts the entry in place at inTemp; it runs once per pass, after the previous entry was
        // removed.
        std::function<void()> make;
        bool needsRoot = false;
    };

    const std::vector<Squatter> squatters{
        {"a folder anyone may write",
         [&]
         {
             fs::create_directory (inTemp);
             fs::permissions (inTemp, fs::perms (0777));
         }},
        {"a folder others may read",
         [&]
         {
             fs::create_directory (inTemp);
             fs::permissions (inTemp, fs::perms (0755));
         }},
        {"a link to a private folder", [&] { fs::create_directory_symlink (elsewhere, inTemp); }},
        {"a file", [&] { std::ofstream (inTemp) << "x"; }},
        {"another user's private folder",
         [&]
         {
             fs::create_directory (inTemp);
             fs::permissions (inTemp, fs::perms (0700));
             ASSERT_EQ (::chown (inTemp.c_str(), 65534, 65534), 0);
         },
         true},
    };

    for (const auto& squatter : squatters)
    {
        SCOPED_TRACE (squatter.what);

        if (squatter.needsRoot && ::geteuid() != 0)
            continue; // only root can give a folder to someone else

        squatter.make();
        // Reads the mode of the entry itself and not of a link's target, as does the comparison
        // further down.
        const auto modeBefore = fs::symlink_status (inTemp).permissions();

        // The warning goes to stderr, so the capture must begin before the call and end before its
        // text is checked.
        testing::internal::CaptureStderr();
        EXPECT_EQ (SingleInstance::defaultFolder(), inHomeCache);
        const auto said = testing::internal::GetCapturedStderr();
        EXPECT_NE (said.find (inTemp.string() + " is not a private folder of this user"), std::string::npos) << said;
        EXPECT_TRUE (SingleInstance::isPrivateFolder (inHomeCache));

        // Nothing of the squatter's is changed or used.
        EXPECT_EQ (fs::symlink_status (inTemp).permissions(), modeBefore);
        // Matters for the link: a socket here would mean that the link had been followed.
        EXPECT_FALSE (fs::exists (fs::symlink_status (elsewhere / "Zarvin.socket")));

        // The guard still works: a second start finds the first there.
        Received received;
        // Made without a folder, so the instance finds the place by itself and must arrive at the
        // same one as above.
        SingleInstance first ("Zarvin");
        ASSERT_EQ (first.start ({{"own"}, "/"}, received.callback()), Role::first);
        EXPECT_EQ (first.getSocketPath(), inHomeCache + "/Zarvin.socket");
        EXPECT_FALSE (fs::exists (fs::symlink_status (inTemp / "Zarvin.socket")));
        SingleInstance second ("Zarvin");
        EXPECT_EQ (second.start (sample, unexpected()), Role::handedOver);
        ASSERT_TRUE (pumpUntil ([&] { return received.lines.size() == 1; }));
        EXPECT_EQ (received.lines[0], sample);

        // Removes a file, a link or an empty folder, but would throw on a folder with content.
        // Both instances end with the pass, which frees the cache folder for the next one.
        fs::remove (inTemp);
    }

    // $XDG_CACHE_HOME, when set, is the cache folder.
    fs::create_directory (inTemp);
    // The place in the temporary folder is taken once more, so that the search has to go on to the
    // cache folder.
    fs::permissions (inTemp, fs::perms (0777));
    // The subfolder "cache" doesn't exist yet.
    environment.set ("XDG_CACHE_HOME", cache.getPath() + "/cache");
    testing::internal::CaptureStderr();
    EXPECT_EQ (SingleInstance::defaultFolder(), cache.getPath() + "/cache/zarvin-" + hostName());
    testing::internal::GetCapturedStderr();

    // With no cache folder either, the start runs unguarded and says so.
    environment.set ("XDG_CACHE_HOME", "");
    environment.set ("HOME", "");
    // Begins before the instance is made, so a message from its constructor would be caught as
    // well as one from start().
    testing::internal::CaptureStderr();
    SingleInstance alone ("Zarvin");
    EXPECT_EQ (alone.start (sample, unexpected()), Role::unguarded);
    const auto said = testing::internal::GetCapturedStderr();
    EXPECT_NE (said.find ("runs without the one-instance guard"), std::string::npos) << said;
}

TEST (SingleInstance, ResolvesAFileArgumentAgainstTheSecondStartsFolder)
{
    struct Case
    {
        const char* argument;
        const char* workingFolder;
        const char* expected;
    };
    // One pair of quotes around a path is taken off. A relative path is joined to the working
    // folder and its dots are folded: "../shows/./set.zrv" in /home/me/music gives
    // /home/me/shows/set.zrv. Without an absolute working folder the answer is empty, as it is for
    // an option or an empty argument. Windows paths pass unchanged apart from their quotes. Quotes
    // with nothing between them, or a single one, count as a file name.
    const std::vector<Case> cases = {
        {"/music/set.zarvin", "/home/me", "/music/set.zarvin"},
        {"\"/music/my set.zarvin\"", "/home/me", "/music/my set.zarvin"},
        {"set.zarvin", "/home/me", "/home/me/set.zarvin"},
        {"\"set.zarvin\"", "/home/me/", "/home/me/set.zarvin"},
        {"../shows/./set.zrv", "/home/me/music", "/home/me/shows/set.zrv"},
        {"set.zarvin", "relative/folder", ""},
        {"set.zarvin", "", ""},
        {"C:\\Shows\\set.zarvin", "/home/me", "C:\\Shows\\set.zarvin"},
        {"\"C:\\My Shows\\set.zarvin\"", "", "C:\\My Shows\\set.zarvin"},
        {"\\\\server\\share\\set.zarvin", "/home/me", "\\\\server\\share\\set.zarvin"},
        {"--option", "/home/me", ""},
        {"\"\"", "/home/me", "/home/me/\"\""},
        {"", "/home/me", ""},
        {"\"", "/home/me", "/home/me/\""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (SingleInstance::resolveFileArgument (c.argument, c.workingFolder), c.expected)
            << c.argument << " in " << c.workingFolder;
}
