#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zarvin::platform
{

/** Opens documents with the desktop's default program ("xdg-open <path>").
    The program is started from an argument vector, never through a shell,
    so nothing in a file's name is interpreted. A caller may start it with
    a launcher of its own (tests); an empty one is the real launcher. */
class FileOpener
{
public:
    /** Starts a program from an argument vector (argv[0] looked up in PATH)
        without waiting for it; true when it was started. */
    using Launcher = std::function<bool (const std::vector<std::string>& arguments)>;

    /** Opens one file with its default program; true when the opener started. */
    static bool openWithDefaultProgram (const std::string& path, const Launcher& launcher = {});

    /** Starts an installed program with the given arguments, each passed on
        as it is; true when it was started. */
    static bool startProgram (const std::string& programPath, const std::vector<std::string>& arguments = {},
                              const Launcher& launcher = {});

    /** True for a file that would run code when opened rather than be shown:
        anything with an execute permission bit, a program or script by its
        first bytes ("#!", ELF), or a launcher or script by its extension
        (".desktop", ".sh", ".exe" ...). Also true when the file cannot be
        read to tell. */
    static bool isProgramOrLauncher (const std::string& path);

    /** The real launcher: posix_spawnp, then the child is reaped in the background. */
    static bool spawnDetached (const std::vector<std::string>& arguments);
};

} // namespace zarvin::platform
