#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvin::platform
{

/** Keeps the program to one running instance per user and hands a second
    start's command line to the running one.

    Use, on the message thread:
        SingleInstance instance ("Zarvin");
        switch (instance.start ({arguments, workingFolder}, onHandOver))
            first:          keep the object alive while the program runs
            handedOver:     the running instance has the command line: quit
            handOverFailed: an instance runs but did not answer: quit
            unguarded:      no private folder (or socket): run alone, unguarded

    The first start holds a lock file and listens on a Unix socket, both in a
    folder only this user can enter ($XDG_RUNTIME_DIR/zarvin, else
    <temp>/zarvin-<uid>; a real folder, not a link, of this user with mode
    0700). When someone else made <temp>/zarvin-<uid> first, the guard moves
    to <cache>/zarvin-<host> in the user's cache folder ($XDG_CACHE_HOME, else
    ~/.cache) and says so on the error stream; with no such folder either it
    is off for this start (unguarded), and says that too. Both sides
    check the other's user with SO_PEERCRED: a connection from another user
    is closed unread. A message is a 4-byte little-endian length, at most
    maxMessageBytes, then the working folder and each argument, each ended by
    a NUL byte; the listener answers one byte 'K' when it took the message.
    onHandOver runs on the message thread (juce::MessageManager::callAsync),
    never after the object is deleted. A socket left by a crashed first start
    is replaced: the lock, which the system releases with the process, decides
    who is first, not the socket file. */
class SingleInstance
{
public:
    /** A command line: the arguments after the program's own name, and the
        folder the program was started in. */
    struct CommandLine
    {
        std::vector<std::string> arguments;
        std::string workingFolder;

        bool operator== (const CommandLine& other) const
        {
            return arguments == other.arguments && workingFolder == other.workingFolder;
        }
    };

    using HandOverCallback = std::function<void (const CommandLine&)>;

    enum class Role
    {
        first,
        handedOver,
        handOverFailed,
        unguarded
    };

    static constexpr size_t maxMessageBytes = 64 * 1024;

    /** name names the socket and lock files; folder is where they live (empty:
        defaultFolder()). Nothing happens until start(). */
    explicit SingleInstance (std::string name, std::string folder = {});

    /** Stops listening, removes the socket and releases the lock. */
    ~SingleInstance();

    SingleInstance (const SingleInstance&) = delete;
    SingleInstance& operator= (const SingleInstance&) = delete;

    /** Becomes the running instance, or hands ownCommandLine to the one that
        runs. Call once. */
    Role start (const CommandLine& ownCommandLine, HandOverCallback onHandOver);

    /** How long a second start waits for the running instance to listen and
        to answer (default 5000 ms). */
    void setHandOverTimeout (int milliseconds) { handOverTimeoutMs = milliseconds; }

    std::string getSocketPath() const;
    std::string getLockPath() const;

    /** The folder used when none is given; empty when no safe one exists. */
    static std::string defaultFolder();

    /** The guard's folder in the user's cache folder, made when missing; empty
        when there is no cache folder or the folder is not private. */
    static std::string cacheFolder();

    /** True for an existing folder (not a link) owned by this user with mode
        0700: no other user may enter, read or write it. */
    static bool isPrivateFolder (const std::string& path);

    /** Makes the folder with mode 0700 when it is missing; then true when it
        is private. A folder of someone else's is never taken over. */
    static bool makePrivateFolder (const std::string& path);

    /** True when the process at the other end of a connected Unix socket runs
        as this process's effective user. */
    static bool isPeerOfThisUser (int socketFd);

    /** The message bytes of a command line (header included); empty when it
        would exceed maxMessageBytes or a text holds a NUL byte. */
    static std::vector<uint8_t> encode (const CommandLine& commandLine);

    /** The command line in a message's payload (the bytes after the header);
        nothing when it is not one: empty, not ended by NUL or not UTF-8. */
    static std::optional<CommandLine> decode (const uint8_t* payload, size_t size);

    /** Reads one message from a connected socket as the running instance
        does: only from a peer of this user, within the time a connection is
        given, the length bounded before anything is allocated; nothing when
        it is not a whole, valid message. wakeFd, when readable, ends the wait. */
    static std::optional<CommandLine> receive (int connection, int wakeFd = -1);

    /** The absolute path a handed-over argument names, or empty when it names
        none. Surrounding double quotes (on a text longer than 2) are removed.
        A path in Windows' absolute shapes (a leading backslash, or a colon as
        second character) is given back as it is; a path starting with '/' is
        absolute; an option (leading '-') names nothing; any other text is
        resolved against workingFolder when that is absolute. */
    static std::string resolveFileArgument (const std::string& argument, const std::string& workingFolder);

private:
    struct Listener;

    std::string name;
    std::string folder;
    int handOverTimeoutMs = 5000;
    int lockFd = -1;
    std::unique_ptr<Listener> listener;
};

} // namespace zarvin::platform
