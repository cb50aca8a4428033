#include "platform/PrivateTempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zarvin::platform
{
namespace
{
bool isDotOrDotDot (std::string_view name)
{
    return name == "." || name == "..";
}

// Empties the open folder folderFd (which this call closes). Entries are
// opened relative to their parent's handle with O_NOFOLLOW, so a link is
// unlinked as a name and never entered, whatever it points at.
bool emptyFolder (int folderFd, int depth)
{
    // Deeper than any folder this program writes: refuse rather than recurse without bound.
    if (depth > 64)
    {
        ::close (folderFd);
        return false;
    }

    DIR* dir = ::fdopendir (folderFd);

    if (dir == nullptr)
    {
        ::close (folderFd);
        return false;
    }

    // Collect first: removing entries while reading the folder may skip some.
    std::vector<std::string> names;

    while (const dirent* entry = ::readdir (dir))
        if (!isDotOrDotDot (entry->d_name))
            names.emplace_back (entry->d_name);

    bool ok = true;
    const int fd = ::dirfd (dir);

    for (const auto& name : names)
    {
        struct stat info = {};

        if (::fstatat (fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            ok = ok && errno == ENOENT;
            continue;
        }

        if (S_ISDIR (info.st_mode))
        {
            const int child = ::openat (fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

            if (child < 0)
            {
                ok = false;
                continue;
            }

            ok = emptyFolder (child, depth + 1) && ok;

            if (::unlinkat (fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                ok = false;
        }
        else if (::unlinkat (fd, name.c_str(), 0) != 0 && errno != ENOENT)
        {
            ok = false;
        }
    }

    ::closedir (dir);
    return ok;
}

// Removes the folder open as fd (closed here) and named name relative to
// parentFd, unless fd is no longer the folder made as (device, inode).
bool removeFolder (int fd, const char* name, int parentFd, dev_t device, ino_t inode)
{
    struct stat info = {};

    // The name now leads elsewhere: someone moved our folder and put another
    // in its place. Deleting that one would delete what is not ours.
    if (::fstat (fd, &info) != 0 || info.st_dev != device || info.st_ino != inode)
    {
        ::close (fd);
        return false;
    }

    const bool emptied = emptyFolder (fd, 0);
    return ::unlinkat (parentFd, name, AT_REMOVEDIR) == 0 && emptied;
}
} // namespace

PrivateTempFolder::PrivateTempFolder (const std::string& base)
{
    std::string pattern = (base.empty() ? systemTempFolder() : base) + "/" + namePrefix + "XXXXXX";

    if (::mkdtemp (pattern.data()) == nullptr)
        return;

    // Held for the folder's life, so that removeLeftovers() of another run
    // knows it is in use; the system lets go of it when this process ends.
    lockFd = ::open (pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info = {};

    if (lockFd < 0 || ::fstat (lockFd, &info) != 0 || ::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        if (lockFd >= 0)
            ::close (lockFd);

        lockFd = -1;
        ::rmdir (pattern.c_str());
        return;
    }

    path = pattern;
    device = info.st_dev;
    inode = info.st_ino;
}

PrivateTempFolder::~PrivateTempFolder()
{
    removeAll();
}

std::string PrivateTempFolder::fileInside (const std::string& name) const
{
    if (!isValid() || name.empty() || isDotOrDotDot (name) || name.find ('/') != std::string::npos)
        return {};

    return path + "/" + name;
}

bool PrivateTempFolder::removeAll()
{
    if (!isValid())
        return true;

    const std::string folder = path;
    path.clear();

    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool removed = fd < 0 ? errno == ENOENT : removeFolder (fd, folder.c_str(), AT_FDCWD, device, inode);

    ::close (lockFd);
    lockFd = -1;
    return removed;
}

int PrivateTempFolder::removeLeftovers (const std::string& base, int minimumAgeSeconds)
{
    const std::string folder = base.empty() ? systemTempFolder() : base;
    DIR* dir = ::opendir (folder.c_str());

    if (dir == nullptr)
        return 0;

    std::vector<std::string> candidates;
    const std::string_view prefix (namePrefix);

    while (const dirent* entry = ::readdir (dir))
    {
        const std::string_view name (entry->d_name);

        if (name.size() == prefix.size() + 6 && name.substr (0, prefix.size()) == prefix)
            candidates.emplace_back (name);
    }

    const int baseFd = ::dirfd (dir);
    const auto now = ::time (nullptr);
    int removed = 0;

    for (const auto& name : candidates)
    {
        struct stat info = {};

        // Only our own private folders that no run holds, and not one that
        // another start has only just made and not locked yet.
        if (::fstatat (baseFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR (info.st_mode) ||
            info.st_uid != ::geteuid() || (info.st_mode & 077) != 0 || now - info.st_ctime < minimumAgeSeconds)
            continue;

        const int fd = ::openat (baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
            continue;

        if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            ::close (fd);
            continue;
        }

        // removeFolder closes its own handle; this one keeps the lock until the folder is gone.
        const int lockFd = ::dup (fd);

        if (removeFolder (fd, name.c_str(), baseFd, info.st_dev, info.st_ino))
            ++removed;

        ::close (lockFd);
    }

    ::closedir (dir);
    return removed;
}

std::string PrivateTempFolder::systemTempFolder()
{
    const char* fromEnvironment = std::getenv ("TMPDIR");

    if (fromEnvironment == nullptr || fromEnvironment[0] != '/')
        return "/tmp";

    std::string folder (fromEnvironment);

    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();

    return folder;
}

} // namespace zarvin::platform
