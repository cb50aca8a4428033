#pragma once

#include <string>
#include <sys/types.h>

namespace zarvin::platform
{

/** A folder for this run's temporary files that only this user can enter,
    instead of predictable names in the shared temporary folder.

    The constructor makes it with mkdtemp (mode 0700) as
    "<base>/zarvin-run-XXXXXX", base being $TMPDIR or /tmp unless given;
    isValid() says whether that worked. fileInside() names an entry directly
    inside it. The folder stays locked (flock) while its owner lives, so
    that removeLeftovers() at a later start deletes only the folders of runs
    that ended without removing theirs.
    removeAll() (also run by the destructor) deletes the folder with all its
    contents through directory handles: a symbolic link found inside is
    removed itself, never followed, and a folder that was swapped for another
    one (or for a link) since it was made is left alone. Not thread-safe: one
    owner, usually the composition root, creates and removes it. */
class PrivateTempFolder
{
public:
    explicit PrivateTempFolder (const std::string& base = {});
    ~PrivateTempFolder();

    PrivateTempFolder (const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator= (const PrivateTempFolder&) = delete;

    bool isValid() const noexcept { return !path.empty(); }

    /** The folder's absolute path; empty when it could not be made. */
    const std::string& getPath() const noexcept { return path; }

    /** The path of the entry called name directly inside the folder; empty
        when the folder is not valid or name is empty, ".", ".." or holds a
        '/' (so no name reaches outside the folder). */
    std::string fileInside (const std::string& name) const;

    /** Deletes the folder and everything inside it; true when it is gone.
        Afterwards the object is not valid. */
    bool removeAll();

    /** Deletes the private folders of earlier runs in base (default: the
        system's temporary folder) that no living run holds: only folders of
        this user, named as this class names them, with mode 0700 and not
        changed for minimumAgeSeconds. Gives the number removed. */
    static int removeLeftovers (const std::string& base = {}, int minimumAgeSeconds = 60);

    /** The temporary folder this program uses by default: $TMPDIR when it is
        an absolute path, else /tmp. */
    static std::string systemTempFolder();

    static constexpr const char* namePrefix = "zarvin-run-";

private:
    std::string path;
    int lockFd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

} // namespace zarvin::platform
