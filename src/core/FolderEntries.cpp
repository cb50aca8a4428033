/*
 * Walks one directory with the POSIX calls and turns each entry that passes the name and type
 * checks into a juce::File.
 */
#include "core/FolderEntries.h"

#include "core/Utf8Text.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace FolderEntries
{
juce::Array<juce::File> listFiles (const juce::File& folder, const juce::String& wildcard)
{
    juce::Array<juce::File> files;
    DIR* directory = ::opendir (folder.getFullPathName().toRawUTF8());

    if (directory == nullptr)
        return files;

    while (const dirent* entry = ::readdir (directory))
    {
        const auto* name = entry->d_name;

        if (name[0] == '.')
            continue;

        const auto text = Utf8Text::decode (name, std::strlen (name));

        if (!text || !text->matchesWildcard (wildcard, false))
            continue;

        struct stat info
        {
        };

        // Runs last, so names already refused cost no file system query. AT_SYMLINK_NOFOLLOW
        // reports a link as itself, not its target, so S_ISREG refuses it.
        if (::fstatat (::dirfd (directory), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode))
            files.add (folder.getChildFile (*text));
    }

    ::closedir (directory);
    return files;
}
} // namespace FolderEntries
