#include "platform/FileOpener.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace zarvin::platform
{
namespace
{
std::mutex launcherLock;

FileOpener::Launcher& installedLauncher()
{
    static FileOpener::Launcher launcher;
    return launcher;
}
} // namespace

bool FileOpener::openWithDefaultProgram (const std::string& path)
{
    if (path.empty())
        return false;

    Launcher launcher;
    {
        std::lock_guard<std::mutex> lock (launcherLock);
        launcher = installedLauncher();
    }

    const std::vector<std::string> arguments{"xdg-open", path};
    return launcher ? launcher (arguments) : spawnDetached (arguments);
}

void FileOpener::setLauncher (Launcher launcher)
{
    std::lock_guard<std::mutex> lock (launcherLock);
    installedLauncher() = std::move (launcher);
}

bool FileOpener::spawnDetached (const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;

    std::vector<char*> argv;
    argv.reserve (arguments.size() + 1);

    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    argv.push_back (nullptr);

    pid_t pid = 0;

    if (posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    // Reap the child so it does not linger as a zombie; nobody waits for its result.
    std::thread (
        [pid]
        {
            int status = 0;
            waitpid (pid, &status, 0);
        })
        .detach();

    return true;
}

} // namespace zarvin::platform
