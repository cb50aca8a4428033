/*
 * Checks that replacing a file's content leaves alone what belongs to its path: the permission
 * bits, the symbolic links that lead to it and a folder of the same name. Each disk test gets a
 * fresh private folder from the fixture, sends text through write() to DurableFile::replace, and
 * then looks at the result with plain system calls and readFile(), so the code under test never
 * vouches for itself. The last test touches no disk and runs a table of names through
 * isTemporaryName.
 */
#include "platform/DurableFile.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
namespace DurableFile = zarvin::platform::DurableFile;
using zarvin::platform::PrivateTempFolder;

namespace
{
std::string readFile (const fs::path& path)
{
    std::ifstream in (path);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

// Hands over the exact byte count, so no terminating NUL ends up in the file.
DurableFile::Result write (const fs::path& path, const std::string& text)
{
    return DurableFile::replace (path.string(), text.data(), text.size());
}

struct DurableFileTest : ::testing::Test
{
    // The folder goes away with the fixture, and googletest makes a new fixture for each test, so
    // names can repeat between tests.
    fs::path folder() const { return temp.getPath(); }
    PrivateTempFolder temp;
};
} // namespace

TEST_F (DurableFileTest, ANewFileGetsTheUsualModeAndAReplacedOneKeepsItsOwn)
{
    const auto path = folder() / "Show.zarvin";
    ASSERT_TRUE (write (path, "one").ok);
    EXPECT_EQ (readFile (path), "one");

    // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the new file must have 0666 & ~022 = 0644.
    const auto mask = ::umask (0);
    ::umask (mask);
    struct stat info = {};
    ASSERT_EQ (::stat (path.c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0666u & ~mask);

    // 0640 is not what the common mask 022 gives a new file (0644), so a replacement that forgot
    // the old mode would show.
    ASSERT_EQ (::chmod (path.c_str(), 0640), 0);
    ASSERT_TRUE (write (path, "two").ok);
    ASSERT_EQ (::stat (path.c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0640u);
    EXPECT_EQ (readFile (path), "two");
}

TEST_F (DurableFileTest, LinksAreWrittenThroughToTheFileTheyLeadTo)
{
    fs::create_directories (folder() / "real");
    const auto target = folder() / "real" / "Show.zarvin";
    ASSERT_TRUE (write (target, "old").ok);

    // A chain of two links, the second relative.
    fs::create_symlink (target, folder() / "first.zarvin");
    // A relative link counts from the folder that holds the link, not from the working folder of
    // the process.
    fs::create_symlink ("first.zarvin", folder() / "second.zarvin");
    ASSERT_TRUE (write (folder() / "second.zarvin", "new").ok);
    // Renaming a new file onto the link's own path would turn the link into a plain file and leave
    // the target old.
    EXPECT_TRUE (fs::is_symlink (folder() / "second.zarvin"));
    EXPECT_TRUE (fs::is_symlink (folder() / "first.zarvin"));
    EXPECT_EQ (readFile (target), "new");

    // A link to a file not made yet: the file is made where it leads.
    fs::create_symlink (folder() / "real" / "Later.zarvin", folder() / "later.zarvin");
    ASSERT_TRUE (write (folder() / "later.zarvin", "later").ok);
    EXPECT_TRUE (fs::is_symlink (folder() / "later.zarvin"));
    EXPECT_EQ (readFile (folder() / "real" / "Later.zarvin"), "later");

    // Links that lead round in a circle end in an error, not a hang.
    fs::create_symlink ("loop-b.zarvin", folder() / "loop-a.zarvin");
    fs::create_symlink ("loop-a.zarvin", folder() / "loop-b.zarvin");
    const auto looped = write (folder() / "loop-a.zarvin", "x");
    EXPECT_FALSE (looped.ok);
    EXPECT_FALSE (looped.error.empty());
}

TEST_F (DurableFileTest, WhatIsNoFileIsNotReplaced)
{
    fs::create_directories (folder() / "Show.zarvin");
    const auto result = write (folder() / "Show.zarvin", "x");
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.error, "Is a directory");
    EXPECT_TRUE (fs::is_directory (folder() / "Show.zarvin"));

    const auto missing = write (folder() / "no such folder" / "Show.zarvin", "x");
    EXPECT_FALSE (missing.ok);
    EXPECT_EQ (missing.error, "No such file or directory");
    // The one entry is the folder made above; a temporary file left by the failed write would
    // raise the count.
    EXPECT_EQ (std::distance (fs::directory_iterator (folder()), fs::directory_iterator()), 1);
}

TEST (DurableFile, TemporaryNamesAreTheFilesOwnOnly)
{
    // In the accepted rows one to eight hex digits follow "_temp", and the name before it and the
    // extension match the file's. Nine digits, none at all, or letters such as "xyz" are refused.
    // The leading dot of ".hidden" starts a name, not an extension.
    const struct
    {
        const char* name;
        const char* file;
        bool temporary;
    } cases[] = {
        {"Tour_temp0a1b2c3d.zarvin", "Tour.zarvin", true},
        {"Tour_tempF.zarvin", "Tour.zarvin", true},
        {"Tour_temp.zarvin", "Tour.zarvin", false},
        {"Tour_temp0a1b2c3d4.zarvin", "Tour.zarvin", false},
        {"Tour_tempxyz.zarvin", "Tour.zarvin", false},
        {"Tour_temp12.zrv", "Tour.zarvin", false},
        {"Tour2_temp12.zarvin", "Tour.zarvin", false},
        {"Tour.zarvin", "Tour.zarvin", false},
        {"notes_temp1a", "notes", true},
        {".hidden_temp1a", ".hidden", true},
    };

    for (const auto& c : cases)
        EXPECT_EQ (DurableFile::isTemporaryName (c.name, c.file), c.temporary) << c.name << " / " << c.file;
}
