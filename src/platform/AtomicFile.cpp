/*
 * A file is replaced by writing the new content to a temporary file in the same folder, flushing
 * it and renaming it over the old one, so a reader finds either the old content or the new, never
 * a part. Failures before the rename leave the old file untouched and remove the temporary.
 * Leftovers of writes that were killed are swept at the start of the next write to the same name.
 * Error texts are built from errno, which makes the order of calls on the failure paths matter.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvin::platform
{
namespace
{
constexpr size_t randomPartLength = 6; // mkstemp's XXXXXX
constexpr time_t staleAfterSeconds = 60;

// Returns false in every case, so callers can return its result directly. It reads errno, so it
// must run before any cleanup that could change it; error may be null.
bool fail (std::string* error, const std::string& step, const std::string& path)
{
    if (error != nullptr)
        *error = step + " " + path + ": " + std::strerror (errno);

    return false;
}

/** The file a link in the path's place leads to; the path itself otherwise. */
std::string targetOf (const std::string& path)
{
    struct stat info
    {
    };

    if (::lstat (path.c_str(), &info) != 0 || !S_ISLNK (info.st_mode))
        return path;

    char resolved[PATH_MAX];
    return ::realpath (path.c_str(), resolved) != nullptr ? std::string (resolved) : path;
}

/** Removes what killed writes of the file left in the folder: this user's
    plain files named "<name>.tmp-" and six characters, a minute old or more
    (younger ones may be another write's, in progress). */
void removeStaleTemporaries (const std::string& folder, const std::string& name)
{
    DIR* directory = ::opendir (folder.c_str());

    if (directory == nullptr)
        return;

    const auto prefix = name + atomicFileTemporarySuffix;
    const auto now = std::time (nullptr);

    while (const dirent* entry = ::readdir (directory))
    {
        const std::string entryName (entry->d_name);

        // The exact length matters as much as the prefix: for "a.cfg", "a.cfg.tmp-x1Y2z3"
        // qualifies and "a.cfg.tmp-x1" does not.
        if (entryName.size() != prefix.size() + randomPartLength || entryName.compare (0, prefix.size(), prefix) != 0)
            continue;

        struct stat info
        {
        };

        // Links are not followed, so a link with a matching name is judged as a link and left
        // alone.
        if (::fstatat (::dirfd (directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode) &&
            info.st_uid == ::geteuid() && now - info.st_mtime >= staleAfterSeconds)
            ::unlinkat (::dirfd (directory), entry->d_name, 0);
    }

    ::closedir (directory);
}
} // namespace

// A write may take only part of the data: if 60 of 100 bytes go out, the loop continues with the
// other 40. Size 0 succeeds without a write.
bool writeAll (int fd, const void* bytes, size_t size) noexcept
{
    const auto* data = static_cast<const char*> (bytes);

    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        // Zero counts as failure too, since retrying without progress could loop forever.
        if (written <= 0)
            return false;

        data += written;
        size -= (size_t) written;
    }

    return true;
}

bool replaceFileAtomically (const std::string& path, const void* data, size_t size, mode_t newFileMode,
                            std::string* error)
{
    // Renaming onto a link would replace the link itself, so the file it leads to is replaced
    // instead.
    const auto target = targetOf (path);
    const auto slash = target.find_last_of ('/');
    // "a.cfg" gives ".", "/a.cfg" gives "/" and "/d/a.cfg" gives "/d".
    const auto folder = slash == std::string::npos ? std::string (".")
                        : slash == 0               ? std::string ("/")
                                                   : target.substr (0, slash);
    const auto name = slash == std::string::npos ? target : target.substr (slash + 1);

    if (name.empty())
    {
        // No system call has failed here, so errno is set by hand for the message.
        errno = EISDIR;
        return fail (error, "cannot write", path);
    }

    removeStaleTemporaries (folder, name);

    struct stat existing
    {
    };

    // An existing file keeps its permission bits; newFileMode applies only when there is none to
    // take them from.
    const auto mode = ::stat (target.c_str(), &existing) == 0 ? (mode_t) (existing.st_mode & 07777) : newFileMode;

    std::string temporary = folder + "/" + name + atomicFileTemporarySuffix + std::string (randomPartLength, 'X');
    // The X characters are replaced in place, so from here on the string holds the real name.
    const int fd = ::mkostemp (temporary.data(), O_CLOEXEC);

    if (fd < 0)
        return fail (error, "cannot create a file beside", target);

    // The temporary starts out private to its owner, hence the fchmod, which the umask does not
    // affect. The flush comes before the rename so that a crash cannot leave the new name on
    // unwritten data.
    const bool written = ::fchmod (fd, mode) == 0 && writeAll (fd, data, size) && ::fsync (fd) == 0;
    const int writeError = errno;

    // The close stands first in the condition so that it runs even after a failed write. It may
    // change errno, which is why the earlier value was saved.
    if (::close (fd) != 0 || !written)
    {
        errno = written ? errno : writeError;
        const auto result = fail (error, "cannot write", temporary);
        ::unlink (temporary.c_str());
        return result;
    }

    if (::rename (temporary.c_str(), target.c_str()) != 0)
    {
        const auto result = fail (error, "cannot replace", target);
        ::unlink (temporary.c_str());
        return result;
    }

    // The rename is an entry of the folder: it lasts once the folder is flushed.
    const int folderFd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    // The file is already replaced at this point, so a folder that cannot be opened or flushed
    // does not turn the result into a failure.
    if (folderFd >= 0)
    {
        ::fsync (folderFd);
        ::close (folderFd);
    }

    return true;
}

} // namespace zarvin::platform
