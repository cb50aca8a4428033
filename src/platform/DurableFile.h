#pragma once

#include <cstddef>
#include <string>

namespace zarvin::platform
{

/** Replacing a file's content so that a crash, a full disk or a killed
    process never leaves it half written, and what the user set up around it
    stays: the content goes to a temporary file beside the real file, is
    flushed to disk, takes the mode (and, where allowed, the owner) of the file
    it replaces, and is renamed over it; then the folder is flushed too.

    A path that is a symbolic link is written through: the file the link
    leads to is replaced and the link stays a link. The temporary is named
    "<name>_temp<8 hex digits><extension>" ("Tour_temp0a1b2c3d.zarvin");
    before each write the temporaries of that file which a killed write left
    behind are removed (regular files of this user, named exactly so).

    Blocking file I/O; any thread, but one writer per file at a time. */
namespace DurableFile
{
struct Result
{
    bool ok = false;
    /** Why it failed ("No space left on device", ...); empty on success. */
    std::string error;
};

/** Creates the file (mode 0666 less the umask) or replaces its content. The
    folder it lies in must exist. */
Result replace (const std::string& path, const void* data, std::size_t size);

/** The file a path leads to: the path itself, or, for a symbolic link (also
    a chain of links, or one that leads to nothing yet), its final target. */
std::string resolveLinks (const std::string& path);

/** Whether name is the name of a temporary that replace() makes for the file called fileName. */
bool isTemporaryName (const std::string& name, const std::string& fileName);
} // namespace DurableFile

} // namespace zarvin::platform
