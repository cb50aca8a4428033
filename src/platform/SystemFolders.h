#pragma once

#include <juce_core/juce_core.h>

namespace zarvin::platform
{

/** The system folders the preset code and the instrument-program helpers use,
    by the roles they play on the system the program was first made for:
    where programs are installed, where programs keep machine-wide data, and
    where the user's own application data lives. On Linux they are /opt,
    /var/lib and the user's configuration folder. Tests point them at a
    temporary folder with setOverride. Message thread. */
struct SystemFolders
{
    /** Where 64-bit programs are installed. */
    juce::File programFiles;
    /** Where 32-bit programs are installed (the same place on Linux). */
    juce::File programFilesX86;
    /** Machine-wide data of installed programs. */
    juce::File programData;
    /** The user's application data ("roaming" on the first system). */
    juce::File userApplicationData;

    /** The folders in use: the override when one is set, else the system's. */
    static SystemFolders get();

    /** The system's own folders. */
    static SystemFolders system();

    /** Replaces every folder (tests); clearOverride restores the system's. */
    static void setOverride (const SystemFolders& folders);
    static void clearOverride();
};

} // namespace zarvin::platform
