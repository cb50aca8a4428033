/*
 * Starts other programs from an argument vector and judges whether opening a file would run code.
 * Both opening methods build a vector and hand it to the caller's launcher or, when that is empty,
 * to spawnDetached. Neither calls isProgramOrLauncher, so a caller that wants its answer has to
 * ask before opening.
 */
#include "platform/FileOpener.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace zarvin::platform
{
bool FileOpener::openWithDefaultProgram (const std::string& path, const Launcher& launcher)
{
    if (path.empty())
        return false;

    const std::vector<std::string> arguments{"xdg-open", path};
    return launcher ? launcher (arguments) : spawnDetached (arguments);
}

bool FileOpener::startProgram (const std::string& programPath, const std::vector<std::string>& arguments,
                               const Launcher& launcher)
{
    // An absolute path only: a bare name would be looked up in PATH.
    if (programPath.empty() || programPath.front() != '/')
        return false;

    std::vector<std::string> vector{programPath};
    vector.insert (vector.end(), arguments.begin(), arguments.end());
    return launcher ? launcher (vector) : spawnDetached (vector);
}

bool FileOpener::isProgramOrLauncher (const std::string& path)
{
    struct stat status
    {
    };

    // stat follows links: what counts is the file a link points at.
    if (path.empty() || stat (path.c_str(), &status) != 0)
        return true;

    // On a folder the execute bits mean permission to enter it, so they count for other files
    // only.
    if ((status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 && !S_ISDIR (status.st_mode))
        return true;

    // Only the last path component is searched for a dot: "/a.sh/readme" has no extension.
    const auto slash = path.find_last_of ('/');
    const auto name = path.substr (slash == std::string::npos ? 0 : slash + 1);
    // The last dot decides, even a leading one: "notes.txt.SH" and ".sh" both give "sh" once
    // lowered.
    const auto dot = name.find_last_of ('.');

    if (dot != std::string::npos)
    {
        auto extension = name.substr (dot + 1);
        std::transform (extension.begin(), extension.end(), extension.begin(),
                        [] (unsigned char c) { return (char) std::tolower (c); });

        static const std::array<const char*, 24> runnable{
            "desktop", "sh",  "bash", "zsh", "csh", "ksh", "fish", "py",  "pyw", "pl",  "rb",  "php",
            "jar",     "exe", "com",  "bat", "cmd", "msi", "ps1",  "vbs", "js",  "run", "bin", "appimage"};

        for (const auto* candidate : runnable)
            if (extension == candidate)
                return true;
    }

    // The extension test has already covered folders, so one named "x.run" never gets here. Other
    // folders have no first bytes to read.
    if (S_ISDIR (status.st_mode))
        return false;

    std::ifstream stream (path, std::ios::binary);

    if (!stream)
        return true;

    char start[4] = {};
    stream.read (start, sizeof (start));
    // A file shorter than four bytes fails the read, yet gcount still tells how many arrived. An
    // empty file gives 0 and matches neither mark.
    const auto read = stream.gcount();

    return (read >= 2 && start[0] == '#' && start[1] == '!') ||
           (read >= 4 && start[0] == 0x7f && start[1] == 'E' && start[2] == 'L' && start[3] == 'F');
}

bool FileOpener::spawnDetached (const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;

    // The pointers borrow the strings in arguments, which outlive the spawn call.
    std::vector<char*> argv;
    argv.reserve (arguments.size() + 1);

    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    // The null pointer marks the end of the vector for posix_spawnp.
    argv.push_back (nullptr);

    pid_t pid = 0;

    if (posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    // Reap the child so it does not linger as a zombie; nobody waits for its result.
    std::thread (
        [pid]
        {
            // The thread holds its own copy of pid because spawnDetached returns without waiting
            // for it.
            int status = 0;
            waitpid (pid, &status, 0);
        })
        .detach();

    return true;
}

} // namespace zarvin::platform
