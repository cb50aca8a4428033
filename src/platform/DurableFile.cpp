#include "platform/DurableFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zarvin::platform::DurableFile
{
namespace
{
/** More links than any real set-up chains; a loop ends here. */
constexpr int maximumLinks = 40;
constexpr const char* temporaryMark = "_temp";

struct NameParts
{
    std::string stem, extension;
};

/** "Tour.zarvin" gives "Tour" and ".zarvin"; a name without a dot after its first character has no extension. */
NameParts splitName (const std::string& fileName)
{
    const auto dot = fileName.find_last_of ('.');

    if (dot == std::string::npos || dot == 0)
        return {fileName, {}};

    return {fileName.substr (0, dot), fileName.substr (dot)};
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');

    if (slash == std::string::npos)
        return ".";

    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

Result failure (int error)
{
    return {false, std::strerror (error)};
}

std::string randomHex()
{
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device random;
    std::string text;

    for (int i = 0; i < 8; ++i)
        text += digits[random() % 16];

    return text;
}

/** Removes the temporaries an earlier write of fileName left in the folder:
    regular files of this user only, never a link or a folder. */
void removeStaleTemporaries (int folderFd, const std::string& fileName)
{
    const int listFd = ::dup (folderFd);

    if (listFd < 0)
        return;

    DIR* dir = ::fdopendir (listFd);

    if (dir == nullptr)
    {
        ::close (listFd);
        return;
    }

    std::vector<std::string> stale;

    while (const dirent* entry = ::readdir (dir))
        if (isTemporaryName (entry->d_name, fileName))
            stale.emplace_back (entry->d_name);

    ::closedir (dir);

    for (const auto& name : stale)
    {
        struct stat info = {};

        if (::fstatat (folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlinkat (folderFd, name.c_str(), 0);
    }
}

bool writeAll (int fd, const void* data, std::size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        if (written == 0)
        {
            errno = EIO;
            return false;
        }

        bytes += written;
        size -= (std::size_t) written;
    }

    return true;
}
} // namespace

bool isTemporaryName (const std::string& name, const std::string& fileName)
{
    const auto parts = splitName (fileName);
    const auto prefix = parts.stem + temporaryMark;

    if (name.size() <= prefix.size() + parts.extension.size() || name.compare (0, prefix.size(), prefix) != 0 ||
        name.compare (name.size() - parts.extension.size(), parts.extension.size(), parts.extension) != 0)
        return false;

    const auto digits = name.substr (prefix.size(), name.size() - prefix.size() - parts.extension.size());

    if (digits.empty() || digits.size() > 8)
        return false;

    for (const char c : digits)
        if (!std::isxdigit ((unsigned char) c))
            return false;

    return true;
}

std::string resolveLinks (const std::string& path)
{
    auto current = path;

    for (int i = 0; i < maximumLinks; ++i)
    {
        struct stat info = {};

        if (::lstat (current.c_str(), &info) != 0 || !S_ISLNK (info.st_mode))
            return current;

        std::vector<char> buffer ((std::size_t) (info.st_size > 0 ? info.st_size : 255) + 1);
        const auto length = ::readlink (current.c_str(), buffer.data(), buffer.size());

        if (length < 0 || (std::size_t) length >= buffer.size())
            return current;

        const std::string target (buffer.data(), (std::size_t) length);

        if (target.empty())
            return current;

        current = target.front() == '/' ? target : folderOf (current) + "/" + target;
    }

    return current;
}

Result replace (const std::string& path, const void* data, std::size_t size)
{
    if (path.empty())
        return failure (ENOENT);

    const auto target = resolveLinks (path);
    const auto fileName = nameOf (target);

    if (fileName.empty() || fileName == "." || fileName == "..")
        return failure (EISDIR);

    const int folderFd = ::open (folderOf (target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folderFd < 0)
        return failure (errno);

    struct stat existing = {};
    const bool replacing = ::fstatat (folderFd, fileName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;

    if (replacing && !S_ISREG (existing.st_mode))
    {
        ::close (folderFd);
        // A link still here leads round in a circle (or further than any real set-up).
        return failure (S_ISDIR (existing.st_mode) ? EISDIR : S_ISLNK (existing.st_mode) ? ELOOP : EINVAL);
    }

    removeStaleTemporaries (folderFd, fileName);

    // A new file gets the usual mode (0666 less the umask); a replaced one
    // is private until it has the mode of the file it replaces.
    const auto parts = splitName (fileName);
    std::string temporary;
    int fd = -1;

    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary = parts.stem + temporaryMark + randomHex() + parts.extension;
        fd = ::openat (folderFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                       replacing ? 0600 : 0666);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
    {
        const auto error = errno;
        ::close (folderFd);
        return failure (error);
    }

    const auto abandon = [&] (int error)
    {
        ::close (fd);
        ::unlinkat (folderFd, temporary.c_str(), 0);
        ::close (folderFd);
        return failure (error);
    };

    if (!writeAll (fd, data, size) || ::fsync (fd) != 0)
        return abandon (errno);

    if (replacing)
    {
        // The owner first: changing it clears the set-id bits that the mode
        // then restores. Only root may give a file away; otherwise it stays ours.
        [[maybe_unused]] const bool sameOwner = ::fchown (fd, existing.st_uid, existing.st_gid) == 0;

        if (::fchmod (fd, existing.st_mode & 07777) != 0)
            return abandon (errno);
    }

    if (::close (fd) != 0)
    {
        const auto error = errno;
        ::unlinkat (folderFd, temporary.c_str(), 0);
        ::close (folderFd);
        return failure (error);
    }

    if (::renameat (folderFd, temporary.c_str(), folderFd, fileName.c_str()) != 0)
    {
        const auto error = errno;
        ::unlinkat (folderFd, temporary.c_str(), 0);
        ::close (folderFd);
        return failure (error);
    }

    // The rename lives in the folder: flushed, it survives a power cut.
    ::fsync (folderFd);
    ::close (folderFd);
    return {true, {}};
}

} // namespace zarvin::platform::DurableFile
