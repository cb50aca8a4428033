#pragma once

#include <juce_core/juce_core.h>

/** Lets the user save a copy of a micro:bit firmware file: a save chooser
    opens on the desktop with the file's name; the copy is written whole into
    the chosen place or not at all. A missing source is told before any
    chooser opens. Returns whether a copy was written. Message thread. */
bool saveMicrobitHexFile (const juce::String& sourcePath);

/** The firmware files the three commands offer, below the application file. */
namespace MicrobitHexFiles
{
inline const char* const universal = "Contents/Resources/microbit/universal/Microbit for Zarvin (Universal).hex";
inline const char* const v1 = "Contents/Resources/microbit/v1/Microbit for Zarvin (v1).hex";
inline const char* const v2 = "Contents/Resources/microbit/v2/Microbit for Zarvin (v2).hex";

/** The full path of one of the above, below the running application's file. */
juce::String pathOf (const char* relativePath);
} // namespace MicrobitHexFiles
