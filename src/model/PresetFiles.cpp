/*
 * Turns attachments into text and back, and reads, imports and locates preset files. A folder
 * becomes a zip archive in memory, and packAttachment writes its bytes as text. On the way back
 * decodeAttachment checks the text, readDirectory turns the zip directory into ArchiveEntry
 * records, and unpackToFolder unpacks by those records into a staging folder before moving the
 * result into place. addToTotals runs the same checks without writing a file, so a caller can add
 * up several attachments in one Totals first. The temporary folder is the only changeable state
 * kept between calls.
 */
#include "model/PresetFiles.h"

#include "core/DialogService.h"
#include "core/Utf8Text.h"
#include "core/XmlReader.h"
#include "model/PresetIds.h"
#include "platform/PrivateTempFolder.h"
#include "platform/SystemFolders.h"

#include <array>
#include <memory>
#include <string_view>

namespace PresetFiles
{
namespace
{
// An installed folder takes precedence; own is made by getTemporaryFolder when it is first needed
// and then kept for the rest of the run.
struct TemporaryFolderState
{
    juce::File installed;
    std::unique_ptr<zarvin::platform::PrivateTempFolder> own;
};

// A function-local static is built on first use, so it does not depend on the order in which other
// statics are initialised.
TemporaryFolderState& temporaryFolderState()
{
    static TemporaryFolderState state;
    return state;
}

//==============================================================================
// The parts of the zip format looked at before juce::ZipFile sees the bytes:
// its reader takes names as UTF-8 without checking them and trusts the sizes.
constexpr juce::uint32 endOfDirectorySignature = 0x06054b50;
constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
constexpr juce::uint32 localHeaderSignature = 0x04034b50;
// Sizes of the fixed parts of the three records. Names, extra fields and comments of variable
// length follow them, so a record's full length has to be added up from its own length fields.
constexpr size_t endOfDirectorySize = 22;
constexpr size_t directoryEntrySize = 46;
constexpr size_t localHeaderSize = 30;

// Zip numbers are little-endian and may lie at any address, so they are put together byte by byte.
// The cast comes before the shift because p[3] << 24 could overflow a signed int. The caller makes
// sure that four bytes are there.
juce::uint32 read32 (const juce::uint8* p) noexcept
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
}

juce::uint16 read16 (const juce::uint8* p) noexcept
{
    return (juce::uint16) (p[0] | (p[1] << 8));
}

// One checked record of the central directory. dataStart and compressedSize refer to the decoded
// archive bytes, so an entry is of use only together with the block it was read from. The name
// stays as the archive wrote it and goes through resolveInside again before it becomes a file.
struct ArchiveEntry
{
    juce::String name;
    juce::int64 uncompressedSize = 0;
    size_t dataStart = 0;
    size_t compressedSize = 0;
    bool deflated = false;
    bool isFolder = false;
};

/** The path of an entry split into its steps; false when it is absolute,
    names a drive or steps upwards. */
bool splitRelativePath (const juce::String& path, juce::StringArray& steps)
{
    // Backslashes count as separators on every system, so "a\..\b" is split and refused just like
    // "a/../b".
    const auto normalised = path.replaceCharacter ('\\', '/');

    if (normalised.isEmpty() || normalised.startsWithChar ('/') || normalised.startsWithChar ('~') ||
        normalised.containsChar (':'))
        return false;

    juce::StringArray parts;
    parts.addTokens (normalised, "/", "");

    // Empty steps and "." are dropped: "a/./b//c.txt" gives a, b, c.txt. A ".." is refused even
    // where the path would end up inside again. The steps are appended, so the caller passes an
    // empty array and uses it only when the result is true.
    for (const auto& part : parts)
    {
        if (part == "..")
            return false;

        if (part.isNotEmpty() && part != ".")
            steps.add (part);
    }

    // A path such as "./" leaves no step and is refused, since it would name the folder itself.
    return !steps.isEmpty();
}

// Rounds down: 1572864 bytes give "1 MB".
juce::String megabytes (juce::int64 bytes)
{
    return juce::String (bytes / (1024 * 1024)) + " MB";
}

/** Reads and checks the archive's central directory; its entries count
    against the preset's totals. Nothing of the archive becomes text, a file
    name or a file before it has passed here. */
juce::Result readDirectory (const juce::MemoryBlock& bytes, const Limits& limits, std::vector<ArchiveEntry>& entries,
                            Totals& totals)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();

    if (size < endOfDirectorySize)
        return juce::Result::fail ("The attached archive is incomplete");

    // The end record lies in the last 22 bytes plus at most a 64 KB comment.
    size_t end = size - endOfDirectorySize;
    const size_t earliest = size > endOfDirectorySize + 65535 ? size - endOfDirectorySize - 65535 : 0;
    bool found = false;

    // Searches backwards from the last possible place. A signature counts only when the comment
    // length stored with it reaches exactly to the end of the data, so the same four bytes inside
    // a comment are normally passed over. With 100 bytes and no comment the record is found at 78,
    // as 78 + 22 + 0 = 100.
    for (;;)
    {
        if (read32 (data + end) == endOfDirectorySignature &&
            end + endOfDirectorySize + read16 (data + end + 20) == size)
        {
            found = true;
            break;
        }

        if (end == earliest)
            break;

        --end;
    }

    if (!found)
        return juce::Result::fail ("The attached archive is incomplete");

    const int count = read16 (data + end + 10);
    const size_t directorySize = read32 (data + end + 12);
    const size_t directoryStart = read32 (data + end + 16);

    // The entry count of this disk must equal the total count, which rules out archives split over
    // several disks. The directory must end at or before the end record; subtracting from end
    // after the first comparison keeps the unsigned arithmetic from wrapping.
    if (read16 (data + end + 8) != count || directoryStart > end || directorySize > end - directoryStart)
        return juce::Result::fail ("The attached archive is damaged");

    // The stated count is compared before any record is read, so an archive with too many entries
    // costs no further work.
    if (totals.entries + count > limits.maxEntries)
        return juce::Result::fail ("The preset's attachments hold more than " + juce::String (limits.maxEntries) +
                                   " files");

    size_t position = directoryStart;
    const size_t directoryEnd = directoryStart + directorySize;

    for (int i = 0; i < count; ++i)
    {
        // position never passes directoryEnd, because the record length is checked below before
        // position moves on. The subtraction therefore cannot wrap, and the 46 fixed bytes are
        // known to be there before the fields are read.
        if (directoryEnd - position < directoryEntrySize || read32 (data + position) != directoryEntrySignature)
            return juce::Result::fail ("The attached archive is damaged");

        const auto* header = data + position;
        const auto method = read16 (header + 10);
        const auto compressedSize = read32 (header + 20);
        const auto uncompressedSize = read32 (header + 24);
        const size_t nameLength = read16 (header + 28);
        const size_t extraLength = read16 (header + 30);
        const size_t commentLength = read16 (header + 32);
        const auto attributes = read32 (header + 38);
        const size_t localOffset = read32 (header + 42);
        const size_t recordLength = directoryEntrySize + nameLength + extraLength + commentLength;

        if (recordLength > directoryEnd - position)
            return juce::Result::fail ("The attached archive is damaged");

        // The one strict check: no overlong forms, surrogates or NULs in a name.
        const auto name = Utf8Text::decode (header + directoryEntrySize, nameLength);

        if (nameLength == 0 || !name)
            return juce::Result::fail ("The attached archive holds a file with an unreadable name");

        ArchiveEntry entry;
        entry.name = *name;
        entry.isFolder = entry.name.endsWithChar ('/') || entry.name.endsWithChar ('\\');

        juce::StringArray steps;

        if (!splitRelativePath (entry.name, steps))
            return juce::Result::fail ("The attached archive holds a file outside its folder: " + entry.name);

        // Unix file types in the high half of the attributes: only files and folders.
        const auto fileType = (attributes >> 16) & 0170000u;

        // A type of 0 means the archive stores no Unix type. A mode of 0100644 masks to 0100000, a
        // plain file, and passes; 0120777 masks to 0120000, a symbolic link, and is refused.
        if (fileType != 0 && fileType != 0100000u && fileType != 0040000u)
            return juce::Result::fail ("The attached archive holds a link or a special file: " + entry.name);

        // 0 is stored and 8 is deflate, the two forms unpackToFolder can read.
        if (method != 0 && method != 8)
            return juce::Result::fail ("The attached archive uses an unknown compression");

        // In a zip64 archive these values say that the real number is in the extra field, which is
        // not read here.
        if (compressedSize == 0xffffffffu || uncompressedSize == 0xffffffffu || localOffset == 0xffffffffu)
            return juce::Result::fail ("The attached archive is too large");

        // The local header must lie wholly in front of the directory. Comparing before subtracting
        // matters, as the values are unsigned.
        if (localOffset > directoryStart || directoryStart - localOffset < localHeaderSize ||
            read32 (data + localOffset) != localHeaderSignature)
            return juce::Result::fail ("The attached archive is damaged");

        // The name and extra field of the local header can differ in length from those in the
        // directory, so the start of the data is worked out from the local header's own lengths.
        const size_t localLength =
            localHeaderSize + read16 (data + localOffset + 26) + read16 (data + localOffset + 28);

        if (directoryStart - localOffset < localLength || directoryStart - localOffset - localLength < compressedSize)
            return juce::Result::fail ("The attached archive is incomplete");

        // A stored entry is copied byte for byte, so its two sizes have to agree.
        if (method == 0 && compressedSize != uncompressedSize)
            return juce::Result::fail ("The attached archive is damaged");

        if (entry.isFolder && uncompressedSize != 0)
            return juce::Result::fail ("The attached archive is damaged");

        entry.uncompressedSize = uncompressedSize;
        entry.dataStart = localOffset + localLength;
        entry.compressedSize = compressedSize;
        entry.deflated = method == 8;
        // Added entry by entry, so reading stops at the first one that takes the sum over the
        // limit. These are the sizes the archive states; copyExactly later holds the data to them.
        // After a failure the totals may already contain part of the archive.
        totals.bytes += uncompressedSize;
        totals.entries += 1;

        if (totals.bytes > limits.maxUnpackedBytes)
            return juce::Result::fail ("The preset's attachments unpack to more than " +
                                       megabytes (limits.maxUnpackedBytes));

        entries.push_back (entry);
        position += recordLength;
    }

    return juce::Result::ok();
}

// Walks from target up to folder and looks at both ends as well, because a link at any step would
// lead the write somewhere else.
bool hasLinkBetween (const juce::File& folder, const juce::File& target)
{
    for (auto f = target; f != folder && f.isAChildOf (folder); f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return true;

    return folder.isSymbolicLink();
}

// Both the progress object and its callbacks may be null. They are called on the thread that does
// the unpacking.
bool stopped (const Progress* progress)
{
    return progress != nullptr && progress->shouldStop != nullptr && progress->shouldStop();
}

// Passes on the size of the latest piece, not a running sum; the receiver adds up.
void reportWritten (const Progress* progress, juce::int64 bytes)
{
    if (progress != nullptr && progress->wrote != nullptr)
        progress->wrote (bytes);
}

// isCancellation recognises a cancelled copy by this text, so no other failure may use the same
// words.
const juce::String cancelledReason{"Cancelled"};

/** Writes a whole stream into a new file, one piece at a time, and fails
    unless it gives exactly the stated number of bytes. */
juce::Result copyExactly (juce::InputStream& in, juce::int64 size, const juce::File& target, const Progress* progress)
{
    // FileOutputStream appends to a file that exists, so callers pass a path where nothing is yet.
    // A failed copy leaves its partial file behind; the staging folder or the TemporaryFile of the
    // caller clears it away.
    juce::FileOutputStream out (target, 32768);

    if (!out.openedOk())
        return juce::Result::fail ("A file of the attachment cannot be written");

    juce::HeapBlock<char> buffer (65536);
    juce::int64 written = 0;

    // Reads one byte past the stated size, so a stream that holds more is caught too.
    for (;;)
    {
        if (stopped (progress))
            return juce::Result::fail (cancelledReason);

        // For a size of 100000 the first read asks for 65536 bytes and the second for 34465, one
        // more than the 34464 left. If exactly 34464 arrive, a last read asks for one byte, gets
        // none and ends the loop.
        const auto wanted = (int) juce::jmin ((juce::int64) 65536, size + 1 - written);
        const auto got = wanted > 0 ? in.read (buffer, wanted) : 0;

        if (got <= 0)
            break;

        written += got;

        if (written > size)
            return juce::Result::fail ("The attached archive is damaged");

        if (!out.write (buffer, (size_t) got))
            return juce::Result::fail ("A file of the attachment cannot be written (is the disk full?)");

        reportWritten (progress, got);
    }

    // Up to 32768 bytes may still be in the stream's buffer, so a full disk may show only after
    // the flush.
    out.flush();

    if (out.getStatus().failed())
        return juce::Result::fail ("A file of the attachment cannot be written (is the disk full?)");

    if (written != size)
        return juce::Result::fail ("The attached archive is incomplete");

    return juce::Result::ok();
}

// The data goes to a temporary file beside the target, which replaces the target once it is
// complete. Until then an existing target keeps its old content, also when the copy is cancelled.
bool writeWhole (const juce::File& target, const void* data, size_t size, const Progress* progress = nullptr)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    juce::MemoryInputStream in (data, size, false);

    if (copyExactly (in, (juce::int64) size, temporary.getFile(), progress).failed())
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

/** Moves the unpacked entries from staging to the same places below folder.
    Only the checked names are used: the staging folder is never listed. */
juce::Result moveInto (const std::vector<ArchiveEntry>& entries, const juce::File& staging, const juce::File& folder)
{
    for (const auto& entry : entries)
    {
        const auto from = resolveInside (staging, entry.name);
        const auto target = resolveInside (folder, entry.name);

        // The links are looked for in the real folder, which may have existed before with content
        // of its own; the staging folder was filled by this code alone.
        if (target == juce::File() || hasLinkBetween (folder, target))
            return juce::Result::fail ("A file of the attachment cannot be written");

        if (entry.isFolder)
        {
            if (!target.createDirectory())
                return juce::Result::fail ("A file of the attachment cannot be written");

            continue;
        }

        // A file of the same name is replaced, a folder of that name is not. Parent folders are
        // made here because an archive need not list them as entries.
        if (target.isDirectory() || !target.getParentDirectory().createDirectory() || !from.moveFileTo (target))
            return juce::Result::fail ("A file of the attachment cannot be written");
    }

    return juce::Result::ok();
}
} // namespace

//==============================================================================
juce::File getCorePresetFolder()
{
    return zarvin::platform::SystemFolders::get().programFilesX86.getChildFile ("Zarvin").getChildFile ("Core Presets");
}

juce::File getUserPresetFolder()
{
    return zarvin::platform::SystemFolders::get().userApplicationData.getChildFile ("Zarvin").getChildFile (
        "User Presets");
}

// A default File takes the installed folder away again, and getTemporaryFolder goes back to the
// private one.
void setTemporaryFolder (const juce::File& folder)
{
    temporaryFolderState().installed = folder;
}

juce::File getTemporaryFolder()
{
    auto& state = temporaryFolderState();

    if (state.installed != juce::File())
        return state.installed;

    // Made once: if it turns out invalid it is not tried again, and each later call returns a
    // default File.
    if (state.own == nullptr)
        state.own = std::make_unique<zarvin::platform::PrivateTempFolder>();

    return state.own->isValid() ? juce::File (state.own->getPath()) : juce::File();
}

juce::File makeLoadFolder()
{
    const auto base = getTemporaryFolder();

    if (base == juce::File() || !base.isDirectory())
        return {};

    const auto name = "preset-" + juce::String (juce::Time::currentTimeMillis());

    // The time in milliseconds can repeat between two quick loads, so up to 99 numbered names
    // follow, from "-2" to "-100". A folder that exists is never reused, which keeps the files of
    // two loads apart.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto folder = base.getChildFile (attempt == 0 ? name : name + "-" + juce::String (attempt + 1));

        if (!folder.exists() && folder.createDirectory())
            return folder;
    }

    return {};
}

//==============================================================================
bool zipFolder (const juce::File& folder, juce::MemoryBlock& archive)
{
    if (!folder.isDirectory())
        return false;

    juce::ZipFile::Builder builder;

    // Links are not followed: a link in the folder must not pack files from elsewhere.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        if (!file.isSymbolicLink())
            builder.addFile (file, 0, file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));

    // The stream sets the block's final size when it is destroyed, so the block is to be read only
    // after the return.
    archive.reset();
    juce::MemoryOutputStream out (archive, false);
    return builder.writeToStream (out, nullptr);
}

bool zipFolder (const juce::File& folder, const juce::File& zipFile)
{
    juce::MemoryBlock archive;
    return zipFolder (folder, archive) && writeWhole (zipFile, archive.getData(), archive.getSize());
}

bool packAttachment (const juce::File& fileOrFolder, juce::String& data, const Limits& limits)
{
    juce::MemoryBlock bytes;

    if (fileOrFolder.isDirectory())
    {
        if (!zipFolder (fileOrFolder, bytes))
            return false;
    }
    else if (!XmlReader::readBoundedFile (fileOrFolder, limits.maxAttachmentBytes, bytes))
    {
        return false;
    }

    // A file is already bounded while it is read, but the size of a zipped folder is known only
    // now. data is left untouched on failure.
    if ((juce::int64) bytes.getSize() > limits.maxAttachmentBytes)
        return false;

    // The text is the byte count in decimal, a dot, then six bits per character.
    data = bytes.toBase64Encoding();
    return true;
}

bool decodeAttachment (const juce::String& data, juce::MemoryBlock& bytes, const Limits& limits)
{
    const int dot = data.indexOfChar ('.');

    // The dot must follow 1 to 12 digits. Twelve digits fit easily into 64 bits, also after the
    // multiplication by 8 further down.
    if (dot <= 0 || dot > 12 || !data.substring (0, dot).containsOnly ("0123456789"))
        return false;

    const auto count = data.substring (0, dot).getLargeIntValue();

    if (count < 0 || count > limits.maxAttachmentBytes)
        return false;

    // Four characters for every three bytes, the last one padded.
    const auto expectedCharacters = (count * 8 + 5) / 6;

    // Four bytes are 32 bits, and (32 + 5) / 6 gives 6 characters, so "4." must be followed by
    // exactly 6. The text "0." is valid and stands for no bytes.
    if ((juce::int64) data.length() - dot - 1 != expectedCharacters)
        return false;

    // One look-up per byte: an attachment's text can be hundreds of megabytes.
    static const auto inAlphabet = []
    {
        std::array<bool, 256> table{};

        for (const auto c : std::string_view (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"))
            table[(unsigned char) c] = true;

        return table;
    }();

    const auto* utf8 = data.toRawUTF8();
    const auto size = data.getNumBytesAsUTF8();

    // The character index of the dot is also its byte index, as only digits stand before it. A
    // character outside ASCII consists of bytes from 128 up, which are not in the table, so it is
    // refused although the length check counted it as one.
    for (size_t i = (size_t) dot + 1; i < size; ++i)
        if (!inAlphabet[(unsigned char) utf8[i]])
            return false;

    return XmlReader::decodeBase64 (data, bytes, limits.maxAttachmentBytes) && (juce::int64) bytes.getSize() == count;
}

juce::Result checkArchive (const juce::String& data, const Limits& limits)
{
    // Starts from zero, so the archive is measured against the limits on its own.
    Totals totals;
    return addToTotals (data, true, totals, limits);
}

juce::Result addToTotals (const juce::String& data, bool isArchive, Totals& totals, const Limits& limits)
{
    juce::MemoryBlock bytes;

    if (!decodeAttachment (data, bytes, limits))
        return juce::Result::fail ("The attachment data is damaged");

    if (isArchive)
    {
        // The entries are dropped; just the checks and the sums matter here. An archive counts
        // with its unpacked size and number of entries, another file with its decoded size and as
        // one entry.
        std::vector<ArchiveEntry> entries;
        return readDirectory (bytes, limits, entries, totals);
    }

    totals.bytes += (juce::int64) bytes.getSize();
    totals.entries += 1;

    if (totals.entries > limits.maxEntries)
        return juce::Result::fail ("The preset's attachments hold more than " + juce::String (limits.maxEntries) +
                                   " files");

    if (totals.bytes > limits.maxUnpackedBytes)
        return juce::Result::fail ("The preset's attachments unpack to more than " +
                                   megabytes (limits.maxUnpackedBytes));

    return juce::Result::ok();
}

// Works on results that carry the reason, as those of unpackToFolder do. The empty File from
// unpackToFile does not tell a cancellation from a failure.
bool isCancellation (const juce::Result& result)
{
    return result.getErrorMessage() == cancelledReason;
}

juce::Result unpackToFolder (const juce::String& data, const juce::File& folder, const Limits& limits,
                             const Progress* progress)
{
    juce::MemoryBlock bytes;

    if (!decodeAttachment (data, bytes, limits))
        return juce::Result::fail ("The attachment data is damaged");

    std::vector<ArchiveEntry> entries;
    Totals totals;
    // The directory is checked completely before anything is created on disk. The totals are new
    // here, so limits shared by several attachments have to be checked through addToTotals
    // beforehand.
    const auto directory = readDirectory (bytes, limits, entries, totals);

    if (directory.failed())
        return directory;

    if (folder == juce::File() || folder.existsAsFile() || folder.isSymbolicLink())
        return juce::Result::fail ("The attachment's folder cannot be made");

    // Remembered before the folder is made, so that a failure removes only a folder this call
    // created.
    const bool folderExisted = folder.isDirectory();

    if (!folder.createDirectory())
        return juce::Result::fail ("The attachment's folder cannot be made");

    // Staged beside the target, on the same file system, in a folder only this user can enter.
    zarvin::platform::PrivateTempFolder staging (folder.getParentDirectory().getFullPathName().toStdString());

    const auto fail = [&] (const juce::Result& reason)
    {
        staging.removeAll();

        if (!folderExisted)
            folder.deleteFile(); // only when still empty

        return reason;
    };

    if (!staging.isValid())
        return fail (juce::Result::fail ("The attachment cannot be unpacked"));

    const juce::File stagingFolder (staging.getPath());
    const auto* archive = static_cast<const char*> (bytes.getData());

    // The archive is read from the checked directory alone: its own reader
    // would take the names and sizes it finds unchecked.
    for (const auto& entry : entries)
    {
        const auto target = resolveInside (stagingFolder, entry.name);

        if (target == juce::File())
            return fail (juce::Result::fail ("The attached archive holds a file outside its folder: " + entry.name));

        if (entry.isFolder)
        {
            // The same folder may be listed twice, or be there already as the parent of an earlier
            // file.
            if (!target.isDirectory() && (target.exists() || !target.createDirectory()))
                return fail (juce::Result::fail ("The attached archive is damaged"));

            continue;
        }

        // A second file of the same name is refused, not overwritten. This also catches "A.txt"
        // after "a.txt" where the file system ignores case. Making the parent fails when an
        // earlier entry put a file in its place.
        if (target.exists() || !target.getParentDirectory().createDirectory())
            return fail (juce::Result::fail ("The attached archive is damaged"));

        // Reads straight from bytes without a copy, so bytes has to outlive the stream.
        std::unique_ptr<juce::InputStream> in =
            std::make_unique<juce::MemoryInputStream> (archive + entry.dataStart, entry.compressedSize, false);

        // The decompressor takes ownership of the inner stream and deletes it. Zip entries hold
        // raw deflate data without a zlib header, hence deflateFormat.
        if (entry.deflated)
            in = std::make_unique<juce::GZIPDecompressorInputStream> (
                in.release(), true, juce::GZIPDecompressorInputStream::deflateFormat, entry.uncompressedSize);

        const auto copied = copyExactly (*in, entry.uncompressedSize, target, progress);

        if (copied.failed())
            return fail (copied);
    }

    // Reached only when each entry was unpacked at its stated size, so damaged data or a
    // cancellation changes nothing inside the target folder.
    const auto moved = moveInto (entries, stagingFolder, folder);
    staging.removeAll();
    return moved;
}

juce::File unpackToFile (const juce::String& data, const juce::File& folder, const juce::String& name,
                         const Limits& limits, const Progress* progress)
{
    // The folder must exist already; unlike unpackToFolder, this function does not make it.
    if (!isPlainFileName (name) || !folder.isDirectory())
        return {};

    juce::MemoryBlock bytes;

    if (!decodeAttachment (data, bytes, limits))
        return {};

    const auto target = folder.getChildFile (name);

    // The decoded bytes are written as they are, and an existing plain file of this name is
    // replaced.
    if (target.isDirectory() || target.isSymbolicLink() ||
        !writeWhole (target, bytes.getData(), bytes.getSize(), progress))
        return {};

    return target;
}

bool isPlainFileName (const juce::String& name)
{
    // The separators of all systems are refused everywhere, and the colon because it can name a
    // drive on Windows.
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf ("/\\:") && !name.containsChar (0);
}

juce::File resolveInside (const juce::File& folder, const juce::String& relativePath)
{
    juce::StringArray steps;

    if (folder == juce::File() || !splitRelativePath (relativePath, steps))
        return {};

    auto file = folder;

    for (const auto& step : steps)
        file = file.getChildFile (step);

    // splitRelativePath looks for "~" only at the start of the whole path. On macOS and Linux
    // getChildFile takes a later step such as "~x" for an absolute path, so the result is compared
    // with the folder once more.
    return file.isAChildOf (folder) ? file : juce::File();
}

//==============================================================================
juce::ValueTree readPresetFile (const juce::File& file, juce::String& error, const Limits& limits)
{
    if (!file.existsAsFile())
    {
        error = "The preset file could not be found";
        return {};
    }

    // Looked at before parsing, so an oversized file is turned away without being read.
    if (file.getSize() > limits.maxPresetFileBytes)
    {
        error = "The preset file is too large";
        return {};
    }

    // One attribute holds a whole attachment's encoded bytes.
    XmlReader::Limits xmlLimits;
    // The reader's limits for single attributes and texts are raised to that of the whole file, as
    // otherwise a large attachment could be refused in a file of permitted size.
    xmlLimits.maxBytes = limits.maxPresetFileBytes;
    xmlLimits.maxAttributeBytes = limits.maxPresetFileBytes;
    xmlLimits.maxTextBytes = limits.maxPresetFileBytes;
    auto read = XmlReader::readTree (file, xmlLimits);

    if (!read.tree.isValid())
    {
        error = "The preset file is damaged or too large (" + read.error + ")";
        return {};
    }

    auto tree = read.tree;

    if (!tree.hasType (PresetIds::PRESET))
    {
        error = "The file is not a preset";
        return {};
    }

    error.clear();
    return tree;
}

bool importPresetFile (const juce::File& file)
{
    juce::String error;

    // The file is parsed only to see that it is a preset; what gets copied is the file itself, not
    // the tree written anew.
    if (!readPresetFile (file, error).isValid())
        return false;

    const auto folder = getUserPresetFolder();

    if (!folder.createDirectory())
        return false;

    const auto destination = folder.getChildFile (file.getFileName());

    // The file is already in the user folder, so there is nothing to copy.
    if (destination == file)
        return true;

    if (destination.isDirectory() || destination.isSymbolicLink())
        return false;

    // A preset of the same name is replaced only after the copy is complete; if copying fails the
    // old one stays.
    juce::TemporaryFile temporary (destination, juce::TemporaryFile::useHiddenFile);
    return file.copyFileTo (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
}

ImportResult chooseAndImportPresetFile()
{
    const auto chosen =
        DialogService::chooseFileToOpen ("Please select a file to open...",
                                         juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*.preset");

    // The dialog gives a default File when nothing was chosen, which is kept apart from a failed
    // import.
    if (chosen == juce::File())
        return ImportResult::cancelled;

    return importPresetFile (chosen) ? ImportResult::imported : ImportResult::failed;
}
} // namespace PresetFiles
