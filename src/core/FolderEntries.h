#pragma once

#include <juce_core/juce_core.h>

/** The files directly inside a folder, listed without JUCE's directory
    iterators: those turn every name into a juce::String unchecked, and JUCE
    copies a name that is not well-formed UTF-8 past the end of its block.
    Here a name must pass Utf8Text's strict check before it becomes a
    juce::String; names that do not are skipped. Any thread. */
namespace FolderEntries
{
/** The plain files (not links, folders or hidden files) directly inside the
    folder whose names match the wildcard (juce::String::matchesWildcard,
    letter case counting), in the order the file system lists them. Empty
    when the folder cannot be read. */
juce::Array<juce::File> listFiles (const juce::File& folder, const juce::String& wildcard);
} // namespace FolderEntries
