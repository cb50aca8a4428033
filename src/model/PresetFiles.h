#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** Where preset files live, how an attached file or folder becomes the text
    stored in a preset's "FileData" and how that text becomes files again.

    Attachment data is the text of juce::MemoryBlock::toBase64Encoding: a
    file's bytes, or for a folder a zip archive of every file below it, stored
    uncompressed under its path relative to the folder.

    Attachments come from files other people made, so unpacking trusts
    nothing in them: the encoded size is checked before anything is
    allocated; an archive's central directory is read and checked (names
    strictly UTF-8, no ".." steps, absolute paths, drive letters, links or
    special files, sizes that agree) before any of it becomes a name or a
    file, and the entries are then read from that directory alone, never
    from what the archive says elsewhere; the entries and sizes of all of a
    preset's attachments count against one limit (Totals), checked before
    anything is written. Entries are extracted into a private staging folder
    beside the target and only moved into it once all of them were read in
    full, so a refused or broken archive leaves nothing behind. Packing a
    folder never follows links and needs no temporary file.

    Every load gets a folder "preset-" + milliseconds inside the program's
    temporary folder, which only this user can enter and which goes when the
    program ends. The unpacking functions run on any thread (a load runs
    them on a thread of its own); the rest on the message thread. */
namespace PresetFiles
{
struct Limits
{
    /** Largest decoded attachment (a file, or a folder's archive). */
    juce::int64 maxAttachmentBytes = 512 * 1024 * 1024;
    /** Largest total of the files all of one preset's attachments unpack to. */
    juce::int64 maxUnpackedBytes = 1024 * 1024 * 1024;
    /** Most files and folders all of one preset's attachments may hold. */
    int maxEntries = 10000;
    /** Largest "*.preset" file read. */
    juce::int64 maxPresetFileBytes = 768 * 1024 * 1024;
};

/** What a preset's attachments unpack to so far, counted against the limits. */
struct Totals
{
    juce::int64 bytes = 0;
    int entries = 0;
};

/** Watches an unpacking from another thread: shouldStop is asked before every
    piece written (a true answer ends it as cancelled, see isCancellation);
    wrote hears how many bytes each piece held. Either may be empty. */
struct Progress
{
    std::function<bool()> shouldStop;
    std::function<void (juce::int64)> wrote;
};

//==============================================================================
/** Presets that come with the program: read only. */
juce::File getCorePresetFolder();
/** The user's own and imported presets. Neither call creates the folder. */
juce::File getUserPresetFolder();

/** Where load folders are made; the program installs its private temporary
    folder (a default File: a private folder of the process, made on first use). */
void setTemporaryFolder (const juce::File& folder);
juce::File getTemporaryFolder();

/** Makes a new, empty folder "preset-" + milliseconds since 1970 in the
    temporary folder (with a number added when that name is taken); a default
    File when it cannot be made. */
juce::File makeLoadFolder();

//==============================================================================
/** The attachment data of a file or a folder; false when it cannot be read
    or is larger than the limit. */
bool packAttachment (const juce::File& fileOrFolder, juce::String& data, const Limits& limits = {});

/** The archive bytes of a folder (see above). */
bool zipFolder (const juce::File& folder, juce::MemoryBlock& archive);

/** Writes the archive of a folder into a file, replacing it whole or not at all. */
bool zipFolder (const juce::File& folder, const juce::File& zipFile);

/** Decodes attachment data, refusing text that is not in the format, that
    announces more bytes than it holds (or fewer) or more than the limit. */
bool decodeAttachment (const juce::String& data, juce::MemoryBlock& bytes, const Limits& limits = {});

/** Checks attachment data that holds an archive without writing anything. */
juce::Result checkArchive (const juce::String& data, const Limits& limits = {});

/** Checks one attachment (an archive, or a file's bytes) without writing
    anything and adds what it unpacks to to the totals; fails when the data
    is damaged or the totals pass the limits. */
juce::Result addToTotals (const juce::String& data, bool isArchive, Totals& totals, const Limits& limits = {});

/** Extracts attachment data that holds an archive into the folder (made when
    missing), replacing files there; all or nothing (see above). */
juce::Result unpackToFolder (const juce::String& data, const juce::File& folder, const Limits& limits = {},
                             const Progress* progress = nullptr);

/** True for the failure of an unpacking that was told to stop. */
bool isCancellation (const juce::Result& result);

/** Writes attachment data that holds a file's bytes to folder/name; the
    written file, or a default File when the name is not a plain file name,
    the data is refused or the file cannot be written (a file there already
    is replaced only once the new one is complete). */
juce::File unpackToFile (const juce::String& data, const juce::File& folder, const juce::String& name,
                         const Limits& limits = {}, const Progress* progress = nullptr);

/** True for a name that stays inside the folder it is joined to: not empty,
    not "." or "..", and without "/", "\" or ":". */
bool isPlainFileName (const juce::String& name);

/** The file below folder at a relative path, or a default File when the path
    is absolute, names a drive or steps out of the folder. */
juce::File resolveInside (const juce::File& folder, const juce::String& relativePath);

//==============================================================================
/** Reads a "*.preset" file: its "PRESET" tree, or an invalid tree and the
    reason in error when the file is missing, too large, not XML the program
    accepts, or not a preset. */
juce::ValueTree readPresetFile (const juce::File& file, juce::String& error, const Limits& limits = {});

/** Copies a "*.preset" file into the user preset folder (made when missing)
    under its own name, replacing a file of that name; true when the file is
    there (also when it already was that file). The file must read as a preset. */
bool importPresetFile (const juce::File& file);

enum class ImportResult
{
    cancelled,
    imported,
    failed
};

/** Asks for a "*.preset" file (starting on the user's desktop) and imports it. */
ImportResult chooseAndImportPresetFile();
} // namespace PresetFiles
