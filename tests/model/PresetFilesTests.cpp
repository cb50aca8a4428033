/*
 * Packs files and folders into attachment text, unpacks such text again, and reads and imports
 * preset files, working on real files below the fixture's folders. An attachment is a byte count,
 * a dot and characters of six bits each; a folder is zipped first, so its text holds a whole
 * archive. Some tests go round from packing to unpacking, others encode archive bytes made for the
 * test and expect a refusal. Many checks list a whole folder rather than look for one file, so a
 * leftover temporary file or a stray write fails them too.
 */
#include "PresetTestSupport.h"
#include "model/PresetIds.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zarvin::test;

namespace
{
struct PresetFilesTests : ::testing::Test
{
    // GoogleTest builds the fixture anew for each test. The paths given to get lie below one base
    // folder, and get creates the folder it returns, which the tests with empty folders rely on.
    PresetFolders folders;

    // JUCE's own encoding puts the byte count and a dot before the characters. Attachments use the
    // same form, so the result can go straight to unpackToFolder.
    static juce::String encode (const juce::MemoryBlock& bytes) { return bytes.toBase64Encoding(); }

    // An entry's optional third and fourth values are its Unix mode and its stated size, which the
    // cases for links, device files and wrong sizes set.
    static juce::String encode (const std::vector<HandmadeZipEntry>& entries) { return encode (makeZip (entries)); }

    /** A zip of the given files made by JUCE's own builder. */
    static juce::MemoryBlock builderZip (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& files,
                                         int compression)
    {
        juce::ZipFile::Builder builder;

        // The builder owns the streams and reads them only in writeToStream, so each stream keeps
        // its own copy of the bytes. The fixed time keeps the archive from changing between runs.
        for (const auto& [name, bytes] : files)
            builder.addEntry (new juce::MemoryInputStream (bytes, true), compression, name,
                              juce::Time (2021, 2, 5, 14, 7));

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }
};
} // namespace

TEST_F (PresetFilesTests, ThreeBytesEncodeAsTheirCountAndSixBitCharacters)
{
    const auto file = folders.get ("src").getChildFile ("abc.txt");
    ASSERT_TRUE (file.replaceWithText ("abc"));

    juce::String data;
    ASSERT_TRUE (PresetFiles::packAttachment (file, data));
    // Three bytes are 24 bits and fill four characters of six bits, which follow the count 3 and
    // the dot. Later tests use this text as ready-made valid data.
    EXPECT_EQ (data, "3.gI1X");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (PresetFiles::decodeAttachment (data, bytes));
    EXPECT_EQ (bytes.toString(), "abc");
}

TEST_F (PresetFilesTests, AFolderPacksItsFilesUnderRelativePathsAndUnpacksToTheSame)
{
    const auto source = folders.get ("src/Live Set");
    ASSERT_TRUE (source.getChildFile ("Set.als").replaceWithText ("set"));
    // Creating the file also makes the missing Samples folder, which must exist before
    // replaceWithText can write there.
    ASSERT_TRUE (source.getChildFile ("Samples/Kick.wav").create());
    ASSERT_TRUE (source.getChildFile ("Samples/Kick.wav").replaceWithText ("kick"));
    ASSERT_TRUE (source.getChildFile (".hidden").replaceWithText ("h"));
    // This folder holds no file, so it gets no entry in the archive and is absent after unpacking.
    ASSERT_TRUE (folders.get ("src/Live Set/Empty").isDirectory());

    // A link in the folder is not followed: the secret beside it stays out.
    const auto secret = folders.get ("secret").getChildFile ("key.txt");
    ASSERT_TRUE (secret.replaceWithText ("secret"));
    ASSERT_EQ (
        symlink (secret.getFullPathName().toRawUTF8(), source.getChildFile ("link.txt").getFullPathName().toRawUTF8()),
        0);

    juce::String data;
    ASSERT_TRUE (PresetFiles::packAttachment (source, data));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (PresetFiles::decodeAttachment (data, bytes));
    // The zip deletes the stream, but the stream only refers to bytes, so bytes must outlive both.
    juce::ZipFile zip (new juce::MemoryInputStream (bytes, false), true);
    juce::StringArray names;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);

    // Sorting keeps the check independent of the order in which the folder was scanned.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({".hidden", "Samples/Kick.wav", "Set.als"}));

    const auto target = folders.get ("load").getChildFile ("Live Set");
    ASSERT_TRUE (PresetFiles::unpackToFolder (data, target).wasOk());
    // Samples is there because the path of its file needs it; the archive has no entry for the
    // folder itself.
    EXPECT_EQ (listBelow (target), juce::StringArray ({".hidden", "Samples", "Samples/Kick.wav", "Set.als"}));
    EXPECT_EQ (target.getChildFile ("Samples/Kick.wav").loadFileAsString(), "kick");

    // Packing and unpacking leave nothing behind in the temporary folder.
    EXPECT_EQ (listBelow (folders.get ("tmp")), juce::StringArray());
    EXPECT_EQ (listBelow (folders.get ("load")), juce::StringArray ({"Live Set", "Live Set/.hidden", "Live Set/Samples",
                                                                     "Live Set/Samples/Kick.wav", "Live Set/Set.als"}));
}

// With no entries there is no path that would bring the folder into being, so unpacking has to
// create the target itself.
TEST_F (PresetFilesTests, AnEmptyFolderGivesAnArchiveWithoutEntries)
{
    juce::String data;
    ASSERT_TRUE (PresetFiles::packAttachment (folders.get ("src/Empty"), data));

    const auto target = folders.get ("load").getChildFile ("Empty");
    ASSERT_TRUE (PresetFiles::unpackToFolder (data, target).wasOk());
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (listBelow (target), juce::StringArray());
}

TEST_F (PresetFilesTests, UnpackingReplacesFilesAlreadyInTheFolder)
{
    const auto target = folders.get ("load/Set");
    ASSERT_TRUE (target.getChildFile ("a.txt").replaceWithText ("old"));
    ASSERT_TRUE (target.getChildFile ("keep.txt").replaceWithText ("keep"));

    // Unpacking merges into an existing folder: a.txt is replaced, while keep.txt, which the
    // archive does not mention, stays.
    ASSERT_TRUE (PresetFiles::unpackToFolder (encode ({{"a.txt", "new"}}), target).wasOk());
    EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "new");
    EXPECT_EQ (target.getChildFile ("keep.txt").loadFileAsString(), "keep");
}

TEST_F (PresetFilesTests, ZipFolderWritesTheArchiveFileWhole)
{
    const auto source = folders.get ("src/Set");
    ASSERT_TRUE (source.getChildFile ("a.txt").replaceWithText ("a"));
    const auto zipFile = folders.get ("out").getChildFile ("set.zip");
    ASSERT_TRUE (zipFile.replaceWithText ("an older archive"));

    // The new archive has to take the place of the older file, and the listing at the end shows
    // that no temporary file stays beside it.
    ASSERT_TRUE (PresetFiles::zipFolder (source, zipFile));
    juce::ZipFile zip (zipFile);
    ASSERT_EQ (zip.getNumEntries(), 1);
    EXPECT_EQ (zip.getEntry (0)->filename, "a.txt");
    EXPECT_EQ (listBelow (folders.get ("out")), juce::StringArray ({"set.zip"}));
}

// Attachment data comes from files other people made. Each of these is
// refused whole: nothing lands in the target, beside it or anywhere else.
TEST_F (PresetFilesTests, HostileArchivesAreRefusedWithNothingWritten)
{
    const auto outside = folders.get ("outside");
    // This is a real path below the base folder, so if an entry with this name were obeyed, the
    // listing of outside would show the file.
    const auto absolute = outside.getChildFile ("absolute.txt").getFullPathName().toStdString();
    const auto zeros = juce::MemoryBlock (4 * 1024 * 1024, true);

    juce::MemoryBlock lyingSize = builderZip ({{"big.bin", juce::MemoryBlock (100000, true)}}, 9);
    {
        // The archive says 100 bytes; the compressed stream holds 100000.
        auto* data = static_cast<juce::uint8*> (lyingSize.getData());

        // Finds the central directory header by its signature, PK followed by 1 and 2, and
        // overwrites the uncompressed size at offset 24. The size is little-endian, so the bytes
        // 100, 0, 0, 0 read as 100. The compressed stream is left alone, so the mismatch comes out
        // only on inflating.
        for (size_t i = 0; i + 4 <= lyingSize.getSize(); ++i)
            if (data[i] == 0x50 && data[i + 1] == 0x4b && data[i + 2] == 1 && data[i + 3] == 2)
                data[i + 24] = 100, data[i + 25] = 0, data[i + 26] = 0, data[i + 27] = 0;
    }

    // Cutting the bytes in half removes the end of the archive, where a zip keeps the directory of
    // its entries.
    auto truncated = makeZip ({{"a.txt", std::string (1000, 'a')}, {"b.txt", "b"}});
    truncated.setSize (truncated.getSize() / 2);

    std::vector<HandmadeZipEntry> tooMany;

    // Eleven entries are one more than the maxEntries of 10 set below.
    for (int i = 0; i < 11; ++i)
        tooMany.push_back ({"f" + std::to_string (i), "x"});

    PresetFiles::Limits limits;
    // The 4 MiB of zeros exceed this 1 MiB only once unpacked; compressed, they take far less.
    limits.maxUnpackedBytes = 1024 * 1024;
    limits.maxEntries = 10;

    struct Case
    {
        // Besides labelling failures, this text picks out one case in the loop below. If
        // "compressed stream longer than stated" is reworded, the comparison there has to change
        // with it.
        const char* what;
        juce::String data;
    };

    // Where a good entry comes first, as good.txt does, the case also shows that nothing is
    // written before the whole archive is accepted. The link case pairs a symbolic link with an
    // entry whose path leads through it. In the count cases the four characters hold 3 bytes, so
    // 300 promises more than is there.
    const std::vector<Case> cases{
        {"parent step", encode ({{"good.txt", "fine"}, {"../escaped.txt", "x"}})},
        {"parent step inside a path", encode ({{"sub/../../escaped.txt", "x"}})},
        {"parent step with backslashes", encode ({{"..\\escaped.txt", "x"}})},
        {"absolute path", encode ({{absolute, "x"}})},
        {"drive letter", encode ({{"C:\\escaped.txt", "x"}})},
        {"home folder", encode ({{"~/escaped.txt", "x"}})},
        {"symbolic link", encode ({{"link", "../outside", 0120777}, {"link/escaped.txt", "x"}})},
        {"device file", encode ({{"fifo", "", 0010644}})},
        {"name not UTF-8", encode ({{"bad\xff\xfe.txt", "x"}})},
        // JUCE's own check let an overlong NUL through; listing the folder
        // then copied the name past the end of a 27-byte block.
        {"name with an overlong NUL", encode ({{"a\xc0\x80" + std::string (200, 'A'), "x"}})},
        {"name with an overlong slash", encode ({{"a\xc0\xaf..\xc0\xaf"
                                                  "escaped.txt",
                                                  "x"}})},
        {"name with a surrogate", encode ({{"\xed\xa0\x80.txt", "x"}})},
        {"name past U+10FFFF", encode ({{"\xf4\x90\x80\x80.txt", "x"}})},
        {"name with a NUL", encode ({{std::string ("a\0b", 3), "x"}})},
        {"stored size larger than the data", encode ({{"a.txt", "abc", 0100644, 3000}})},
        {"compressed stream longer than stated", encode (lyingSize)},
        {"unpacks to more than the limit", encode (builderZip ({{"zeros.bin", zeros}}, 9))},
        {"more entries than the limit", encode (tooMany)},
        {"truncated archive", encode (truncated)},
        {"not an archive", encode (juce::MemoryBlock ("plain text, no archive", 22))},
        {"data shorter than its count", "300.gI1X"},
        {"negative count", "-1.gI1X"},
        {"count beyond the limit", "99999999999.gI1X"},
        {"no count", "gI1X"},
        {"characters outside the alphabet", "3.g!1X"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // All cases share one load folder and nothing is cleared between them, so it must be empty
        // again after each refusal.
        const auto load = folders.get ("load");
        const auto target = load.getChildFile ("Attachment");

        // A stream that holds more than its entry states shows only while it is read.
        if (juce::String (c.what) != "compressed stream longer than stated")
            EXPECT_TRUE (PresetFiles::checkArchive (c.data, limits).failed());

        // Unpacking must refuse every case, including the one that checkArchive is not asked
        // about.
        EXPECT_TRUE (PresetFiles::unpackToFolder (c.data, target, limits).failed());

        EXPECT_FALSE (target.exists());
        EXPECT_EQ (listBelow (load), juce::StringArray());
        EXPECT_EQ (listBelow (outside), juce::StringArray());
        // Listing from the base catches a file that escaped to any place below it. As listings
        // include what lies inside folders, this also shows that tmp is empty.
        EXPECT_EQ (listBelow (folders.base()).joinIntoString (","), "load,outside,tmp");
    }
}

// The valid a.txt comes before the bad entry, so replacing files while still checking later
// entries would already have lost the old text.
TEST_F (PresetFilesTests, ARefusedArchiveLeavesAnExistingFolderAsItWas)
{
    const auto target = folders.get ("load/Set");
    ASSERT_TRUE (target.getChildFile ("a.txt").replaceWithText ("old"));

    EXPECT_TRUE (PresetFiles::unpackToFolder (encode ({{"a.txt", "new"}, {"../escaped.txt", "x"}}), target).failed());
    EXPECT_EQ (listBelow (folders.get ("load")), juce::StringArray ({"Set", "Set/a.txt"}));
    EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "old");
}

TEST_F (PresetFilesTests, AFileAttachmentIsWrittenOnlyUnderAPlainName)
{
    const auto load = folders.get ("load");
    const juce::String data = "3.gI1X";

    const auto written = PresetFiles::unpackToFile (data, load, "notes.txt");
    EXPECT_EQ (written, load.getChildFile ("notes.txt"));
    EXPECT_EQ (written.loadFileAsString(), "abc");

    // These names are empty, mean a folder, or contain a separator of either kind or a drive
    // letter. On refusal unpackToFile returns an empty File, which callers can tell from a written
    // one.
    for (const auto* name : {"", ".", "..", "../x.txt", "sub/x.txt", "..\\x.txt", "C:x.txt"})
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (PresetFiles::isPlainFileName (name));
        EXPECT_EQ (PresetFiles::unpackToFile (data, load, name), juce::File());
    }

    // The name is fine here but the data is not: the count says 300 while only 3 bytes follow. No
    // short.txt may remain, as the next listing checks.
    EXPECT_EQ (PresetFiles::unpackToFile ("300.gI1X", load, "short.txt"), juce::File());
    EXPECT_EQ (listBelow (folders.base()).joinIntoString (","), "load,load/notes.txt,tmp");
}

TEST_F (PresetFilesTests, LaunchFilesResolveOnlyInsideTheirFolder)
{
    const auto folder = folders.get ("load/Set");

    EXPECT_EQ (PresetFiles::resolveInside (folder, "Songs/Live.als"), folder.getChildFile ("Songs/Live.als"));
    // Backslashes count as folder steps too, so a path written on Windows finds the same file.
    EXPECT_EQ (PresetFiles::resolveInside (folder, "Songs\\Live.als"), folder.getChildFile ("Songs/Live.als"));

    // The path a/../../x enters one folder but climbs two, so it ends outside. A single dot stays
    // inside but names the folder itself, which is refused as well.
    for (const auto* path : {"", "../x", "a/../../x", "/etc/passwd", "C:\\x", "~/x", "."})
    {
        SCOPED_TRACE (path);
        EXPECT_EQ (PresetFiles::resolveInside (folder, path), juce::File());
    }
}

TEST_F (PresetFilesTests, LoadFoldersAreNewFoldersInTheTemporaryFolder)
{
    const auto first = PresetFiles::makeLoadFolder();
    const auto second = PresetFiles::makeLoadFolder();

    ASSERT_TRUE (first.isDirectory());
    ASSERT_TRUE (second.isDirectory());
    // Two loads must not share a folder, or files from one preset would mix with those of the
    // other.
    EXPECT_NE (first, second);
    EXPECT_TRUE (first.getFileName().startsWith ("preset-"));
    EXPECT_EQ (first.getParentDirectory(), folders.get ("tmp"));
}

TEST_F (PresetFilesTests, PresetFilesThatAreNotPresetsAreRefusedWithAReason)
{
    const auto folder = folders.get ("files");
    const auto write = [&] (const char* name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    };

    PresetFiles::Limits small;
    // The large file comes to 417 bytes, 400 of them the repeated x, so it exceeds this limit
    // although it is well-formed XML with the right root.
    small.maxPresetFileBytes = 200;

    struct Case
    {
        const char* what;
        juce::File file;
        PresetFiles::Limits limits;
    };

    const std::vector<Case> cases{
        {"missing", folder.getChildFile ("missing.preset"), {}},
        {"not XML", write ("text.preset", "just some text"), {}},
        {"unclosed", write ("open.preset", "<PRESET><SCENELIST>"), {}},
        {"another root", write ("project.preset", "<ZARVIN/>"), {}},
        {"entity from a local file",
         write ("entity.preset", "<?xml version=\"1.0\"?><!DOCTYPE PRESET [<!ENTITY x SYSTEM \"/etc/passwd\">]>"
                                 "<PRESET Name=\"&x;\"/>"),
         {}},
        {"too large", write ("large.preset", "<PRESET Name=\"" + juce::String::repeatedString ("x", 400) + "\"/>"),
         small},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_FALSE (PresetFiles::readPresetFile (c.file, error, c.limits).isValid());
        EXPECT_TRUE (error.isNotEmpty());
        // Importing is called without limits, so the case that is refused only for its small limit
        // says nothing about it and is left out.
        if (c.limits.maxPresetFileBytes == PresetFiles::Limits().maxPresetFileBytes)
            EXPECT_FALSE (PresetFiles::importPresetFile (c.file));
    }

    // A refused import must not leave a copy in the user folder; one of the refused files stands
    // for them here.
    EXPECT_FALSE (PresetFiles::getUserPresetFolder().getChildFile ("text.preset").exists());

    // A processing instruction inside an element, on which JUCE's reader
    // looped for ever, is well-formed: read and skipped.
    juce::String error;
    EXPECT_TRUE (PresetFiles::readPresetFile (write ("pi.preset", "<PRESET><?loop?></PRESET>"), error).isValid());

    const auto good = write ("good.preset", "<PRESET Name=\"Good\"/>");
    // The same error string was passed to the read before, so finding it empty shows that neither
    // successful read left a message.
    EXPECT_TRUE (PresetFiles::readPresetFile (good, error).hasType (PresetIds::PRESET));
    EXPECT_TRUE (error.isEmpty());
}

TEST_F (PresetFilesTests, ImportingCopiesIntoTheUserFolderReplacingAFileOfTheSameName)
{
    const auto userFolder = PresetFiles::getUserPresetFolder();
    // Asking for the user folder only gives its path and does not create it, so the test has to
    // create it before placing the old preset there.
    EXPECT_FALSE (userFolder.exists());

    const auto chosen = folders.get ("desktop").getChildFile ("Groove.preset");
    ASSERT_TRUE (chosen.replaceWithText ("<PRESET Name=\"New\"/>"));
    ASSERT_TRUE (userFolder.createDirectory());
    ASSERT_TRUE (userFolder.getChildFile ("Groove.preset").replaceWithText ("<PRESET Name=\"Old\"/>"));

    ASSERT_TRUE (PresetFiles::importPresetFile (chosen));
    EXPECT_EQ (userFolder.getChildFile ("Groove.preset").loadFileAsString(), "<PRESET Name=\"New\"/>");
    // Only the one file may be there: neither the old version under another name nor a temporary
    // copy.
    EXPECT_EQ (listBelow (userFolder), juce::StringArray ({"Groove.preset"}));

    // A file that already lies there is imported without copying.
    EXPECT_TRUE (PresetFiles::importPresetFile (userFolder.getChildFile ("Groove.preset")));
    // Source and destination are the same file here, so removing the destination before copying
    // would lose the only copy.
    EXPECT_EQ (listBelow (userFolder), juce::StringArray ({"Groove.preset"}));
}
