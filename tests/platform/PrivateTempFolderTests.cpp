/*
 * Checks the whole life of a private temporary folder: how it is made, which names it gives out,
 * and what its removal may and may not delete. Files placed in a second folder, Outside, serve as
 * witnesses, since links lead to them and they must survive every removal. The last test covers
 * folders left by earlier runs, where only one of several similar entries may go.
 */
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zarvin::platform::PrivateTempFolder;

namespace
{
void writeFile (const fs::path& path, const std::string& text)
{
    // The stream is a temporary, so the file is flushed and closed when the statement ends.
    std::ofstream (path) << text;
}

std::string readFile (const fs::path& path)
{
    std::ifstream in (path);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

/** A folder standing for "outside": what a link inside the private folder
    points at and what removal must leave alone. */
struct Outside
{
    // Outside lives in a private folder itself, so its content goes away at the end of the test.
    Outside()
    {
        fs::create_directories (path() / "keep");
        writeFile (path() / "keep" / "precious.txt", "precious");
        writeFile (path() / "alone.txt", "alone");
    }

    fs::path path() const { return base.getPath(); }

    PrivateTempFolder base;
};
} // namespace

TEST (PrivateTempFolder, MakesAFolderOfItsOwnForEachRunThatOnlyThisUserCanEnter)
{
    const Outside parent;
    PrivateTempFolder first (parent.path()), second (parent.path());

    ASSERT_TRUE (first.isValid());
    ASSERT_TRUE (second.isValid());
    EXPECT_NE (first.getPath(), second.getPath());

    for (const auto* folder : {&first, &second})
    {
        const fs::path path (folder->getPath());
        EXPECT_EQ (path.parent_path(), parent.path());
        // rfind with start position 0 can only match at the beginning, so a result of 0 means the
        // name starts with the prefix.
        EXPECT_EQ (path.filename().string().rfind (PrivateTempFolder::namePrefix, 0), 0u) << path;

        struct stat info
        {
        };
        // lstat does not follow links, so a link to a folder would fail the next check.
        ASSERT_EQ (::lstat (path.c_str(), &info), 0);
        EXPECT_TRUE (S_ISDIR (info.st_mode));
        EXPECT_EQ (info.st_mode & 0777, 0700u);
        EXPECT_EQ (info.st_uid, ::geteuid());
    }
}

TEST (PrivateTempFolder, NamesOnlyEntriesDirectlyInside)
{
    PrivateTempFolder folder;
    ASSERT_TRUE (folder.isValid());

    EXPECT_EQ (folder.fileInside ("tempZipData"), folder.getPath() + "/tempZipData");
    EXPECT_EQ (folder.fileInside ("preset-1234"), folder.getPath() + "/preset-1234");

    // Each of these would name the folder itself, something outside it or something deeper. The
    // answer is an empty string, not a path.
    for (const char* name : {"", ".", "..", "../x", "a/b", "/etc/passwd", "x/"})
        EXPECT_EQ (folder.fileInside (name), "") << name;
}

TEST (PrivateTempFolder, RemovalDeletesEverythingInsideButNoLinkTarget)
{
    const Outside outside;
    PrivateTempFolder folder;
    ASSERT_TRUE (folder.isValid());
    // Kept as a copy, because the checks after removeAll() need the path when the folder object is
    // no longer valid.
    const fs::path root (folder.getPath());

    fs::create_directories (root / "tempZipData" / "deep" / "deeper");
    writeFile (root / "tempZipData" / "deep" / "deeper" / "a.dat", "a");
    writeFile (root / "tempZipFile-1.dat", "zip");
    fs::create_directory_symlink (outside.path() / "keep", root / "linkToFolder");
    // A second link further down, so that the rule about links is tested in the recursion as well
    // as at the top.
    fs::create_directory_symlink (outside.path() / "keep", root / "tempZipData" / "nestedLink");
    fs::create_symlink (outside.path() / "alone.txt", root / "linkToFile");
    // exists() follows links and would say that this entry is not there, yet the folder can't be
    // removed while it remains.
    fs::create_symlink (root / "missing", root / "danglingLink");
    // Opening a pipe for reading blocks until a writer comes, so removal has to unlink it without
    // opening it.
    ASSERT_EQ (::mkfifo ((root / "pipe").c_str(), 0600), 0);

    EXPECT_TRUE (folder.removeAll());
    EXPECT_FALSE (folder.isValid());
    EXPECT_FALSE (fs::exists (fs::symlink_status (root)));
    EXPECT_EQ (readFile (outside.path() / "keep" / "precious.txt"), "precious");
    EXPECT_EQ (readFile (outside.path() / "alone.txt"), "alone");
}

TEST (PrivateTempFolder, LeavesAloneWhatWasPutInItsPlace)
{
    const Outside outside;

    enum class Swap
    {
        linkToOutside,
        otherFolder
    };

    for (const auto swap : {Swap::linkToOutside, Swap::otherFolder})
    {
        SCOPED_TRACE (static_cast<int> (swap));
        PrivateTempFolder folder;
        ASSERT_TRUE (folder.isValid());
        const fs::path root (folder.getPath());
        const fs::path movedAway = outside.path() / "moved";
        // The folder that was made still exists, but under another name; from here on its old path
        // leads to something else.
        fs::rename (root, movedAway);

        if (swap == Swap::linkToOutside)
        {
            fs::create_directory_symlink (outside.path() / "keep", root);
        }
        else
        {
            fs::create_directory (root);
            writeFile (root / "someone-elses.txt", "theirs");
        }

        // The path alone is not enough to delete by: what stands there now is not the folder this
        // object made.
        EXPECT_FALSE (folder.removeAll());
        EXPECT_EQ (readFile (outside.path() / "keep" / "precious.txt"), "precious");

        if (swap == Swap::otherFolder)
        {
            EXPECT_EQ (readFile (root / "someone-elses.txt"), "theirs");
        }

        // Frees both names for the next pass. remove_all on a link deletes the link and not what
        // it leads to.
        fs::remove_all (root);
        fs::remove_all (movedAway);
    }
}

TEST (PrivateTempFolder, DestructorRemovesTheFolder)
{
    std::string path;
    {
        // The inner scope ends the folder's life before the check below.
        PrivateTempFolder folder;
        path = folder.getPath();
        writeFile (folder.fileInside ("file.txt"), "x");
        ASSERT_TRUE (fs::exists (path + "/file.txt"));
    }
    EXPECT_FALSE (fs::exists (path));
}

TEST (PrivateTempFolder, AFolderThatCannotBeMadeIsInvalid)
{
    PrivateTempFolder folder ("/nonexistent-base-folder");
    EXPECT_FALSE (folder.isValid());
    EXPECT_EQ (folder.getPath(), "");
    EXPECT_EQ (folder.fileInside ("x"), "");
    // With no folder made there is nothing to delete, and that counts as success.
    EXPECT_TRUE (folder.removeAll());
}

TEST (PrivateTempFolder, RemovesOnlyTheLeftoversOfRunsThatEnded)
{
    const Outside base;
    const fs::path root = base.path();
    // This folder has the right kind of name and is as new as the others, so only its being in use
    // can protect it.
    PrivateTempFolder living (base.path());
    ASSERT_TRUE (living.isValid());
    writeFile (living.fileInside ("in-use.dat"), "x");

    // The permissions come last, after the content is in place.
    auto makeFolder = [&] (const std::string& name, fs::perms permissions)
    {
        fs::create_directories (root / name / "tempZipData");
        writeFile (root / name / "tempZipData" / "a.dat", "a");
        fs::permissions (root / name, permissions);
    };

    // What a run that crashed leaves: its folder, no longer locked.
    makeFolder ("zarvin-run-Ab3dE9", fs::perms::owner_all);
    // These entries each miss one condition: a mode open to others, seven characters after the
    // prefix where "Ab3dE9" has six, another prefix, and a link instead of a folder.
    makeFolder ("zarvin-run-opened", fs::perms (0755));
    makeFolder ("zarvin-run-toolong", fs::perms::owner_all);
    makeFolder ("zarvin-100000", fs::perms::owner_all);
    fs::create_directory_symlink (root / "keep", root / "zarvin-run-link00");

    EXPECT_EQ (PrivateTempFolder::removeLeftovers (base.path(), 3600), 0); // too recent
    // With no minimum age just one entry qualifies, zarvin-run-Ab3dE9.
    EXPECT_EQ (PrivateTempFolder::removeLeftovers (base.path(), 0), 1);

    EXPECT_FALSE (fs::exists (root / "zarvin-run-Ab3dE9"));
    EXPECT_TRUE (fs::exists (living.fileInside ("in-use.dat")));

    for (const char* kept : {"zarvin-run-opened", "zarvin-run-toolong", "zarvin-100000"})
        EXPECT_TRUE (fs::exists (root / kept / "tempZipData" / "a.dat")) << kept;

    EXPECT_TRUE (fs::is_symlink (root / "zarvin-run-link00"));
    EXPECT_EQ (readFile (root / "keep" / "precious.txt"), "precious");
}
