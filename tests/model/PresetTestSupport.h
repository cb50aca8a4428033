#pragma once

#include "model/PresetFiles.h"
#include "platform/PrivateTempFolder.h"
#include "platform/SystemFolders.h"

#include <string>
#include <vector>

namespace zarvin::test
{

/** A private folder for one test, with the system folders and the preset
    temporary folder pointed inside it; everything is put back afterwards. */
struct PresetFolders
{
    PresetFolders()
        : root (std::string (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName().toRawUTF8()))
    {
        zarvin::platform::SystemFolders folders;
        // Not made here: the code under test makes what it needs.
        folders.programFiles = base().getChildFile ("programs");
        folders.programFilesX86 = base().getChildFile ("programs32");
        folders.programData = base().getChildFile ("programdata");
        folders.userApplicationData = base().getChildFile ("appdata");
        zarvin::platform::SystemFolders::setOverride (folders);
        PresetFiles::setTemporaryFolder (get ("tmp"));
    }

    ~PresetFolders()
    {
        PresetFiles::setTemporaryFolder ({});
        zarvin::platform::SystemFolders::clearOverride();
    }

    /** A folder below the test's folder, made when missing. */
    juce::File get (const juce::String& relativePath) const
    {
        auto folder = base().getChildFile (relativePath);
        folder.createDirectory();
        return folder;
    }

    juce::File base() const { return juce::File (juce::String (root.getPath())); }

    zarvin::platform::PrivateTempFolder root;
};

/** One entry of a zip archive written by hand, so archives can hold what
    juce::ZipFile::Builder never writes (links, ".." paths, lying sizes). */
struct HandmadeZipEntry
{
    std::string name;
    std::string data;
    juce::uint32 unixMode = 0100644;
    /** Stated uncompressed size; -1: the data's size. */
    juce::int64 statedSize = -1;
};

inline juce::MemoryBlock makeZip (const std::vector<HandmadeZipEntry>& entries)
{
    juce::MemoryOutputStream out;
    juce::MemoryOutputStream directory;

    for (const auto& entry : entries)
    {
        const auto offset = (juce::uint32) out.getPosition();
        const auto size = (juce::uint32) entry.data.size();
        const auto stated = entry.statedSize < 0 ? size : (juce::uint32) entry.statedSize;

        out.writeInt (0x04034b50);
        out.writeShort (20);
        out.writeShort (0);
        out.writeShort (0); // stored
        out.writeInt (0);   // time and date
        out.writeInt (0);   // crc
        out.writeInt ((int) size);
        out.writeInt ((int) stated);
        out.writeShort ((short) entry.name.size());
        out.writeShort (0);
        out.write (entry.name.data(), entry.name.size());
        out.write (entry.data.data(), entry.data.size());

        directory.writeInt (0x02014b50);
        directory.writeShort ((short) ((3 << 8) | 20));
        directory.writeShort (20);
        directory.writeShort (0);
        directory.writeShort (0);
        directory.writeInt (0);
        directory.writeInt (0);
        directory.writeInt ((int) size);
        directory.writeInt ((int) stated);
        directory.writeShort ((short) entry.name.size());
        directory.writeShort (0);
        directory.writeShort (0);
        directory.writeShort (0);
        directory.writeShort (0);
        directory.writeInt ((int) (entry.unixMode << 16));
        directory.writeInt ((int) offset);
        directory.write (entry.name.data(), entry.name.size());
    }

    const auto directoryStart = (juce::uint32) out.getPosition();
    out.write (directory.getData(), directory.getDataSize());
    out.writeInt (0x06054b50);
    out.writeShort (0);
    out.writeShort (0);
    out.writeShort ((short) entries.size());
    out.writeShort ((short) entries.size());
    out.writeInt ((int) directory.getDataSize());
    out.writeInt ((int) directoryStart);
    out.writeShort (0);
    return out.getMemoryBlock();
}

/** Every file and folder below a folder, as paths relative to it. */
inline juce::StringArray listBelow (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& file :
         folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        paths.add (file.getRelativePathFrom (folder));

    paths.sort (false);
    return paths;
}

} // namespace zarvin::test
