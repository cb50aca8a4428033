#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The associated files of an "ARRANGEMENT" node: full paths of other
    programs' files kept in "AssociatedProjectFileList", joined by ";". Every
    edit rewrites the property without the undo manager. Message thread only. */
namespace AssociatedFiles
{
/** The pieces of the list text: none for an empty text; empty pieces between,
    before or after separators are kept. */
juce::StringArray get (const juce::ValueTree& arrangement);

/** Appends the path ("" becomes the path, otherwise ";" and the path are added). */
void add (juce::ValueTree arrangement, const juce::String& path);
/** Removes every entry equal to the path. */
void remove (juce::ValueTree arrangement, const juce::String& path);
/** Replaces every occurrence of the old path's text in the list text by the new path. */
void replace (juce::ValueTree arrangement, const juce::String& oldPath, const juce::String& newPath);

/** A path exists when it is absolute and names an existing file or folder. */
bool exists (const juce::String& path);

/** Whether the entry may be handed to the file opener: an existing file given
    by an absolute path that is a document, never a folder, a program or a
    launcher (the list comes from a project file that may be someone else's). */
bool mayOpen (const juce::String& path);

/** Opens, in list order, each entry that mayOpen allows with its default
    program; the rest are skipped silently. Returns how many were opened. */
int open (const juce::StringArray& paths);
} // namespace AssociatedFiles
