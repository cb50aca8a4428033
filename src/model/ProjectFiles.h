#pragma once

#include "core/ProgramVersion.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

/** Reading and writing tree files (projects ".zarvin" and ".zrv", arrangements,
    devices, presets), the program-wide current project file and saved flag,
    the recent-files list, and bringing trees written by older versions up to
    date when a project is loaded.

    A tree file is the XML of one tree in JUCE's default text format. Saving
    writes a temporary file beside the target, flushes it to disk and renames
    it over the target (zarvin::platform::DurableFile), so a failed save
    leaves an existing file as it was; the file keeps its mode, and a link
    stays a link to the file it leads to, which takes the new content.

    Questions and file choosers go through the DialogService.

    Message thread only. */
namespace ProjectFiles
{
//==============================================================================
/** The version the running program writes into every project root. */
inline const juce::String& currentProjectVersion = ProgramVersion::text;

/** Reads an XML tree file into destination. False, with destination left as
    it was, when the file is missing, a folder, unreadable or not XML. When the
    wildcard is "*.zrv" or "*.zarvin" only a project (readProjectFile) is
    read, and a successful read makes the file the current project file and
    puts it first in the recent files. */
bool loadTreeFromFile (const juce::File& file, juce::ValueTree& destination, const juce::String& wildcard);

/** Why the last loadTreeFromFile failed, naming the file and the line; empty after a read that worked. */
juce::String getLastReadError();

/** The project a file holds, without side effects: invalid when the file
    cannot be read or its root is neither "ZARVIN" nor the older "ZARVINMODEL". */
juce::ValueTree readProjectFile (const juce::File& file);

/** File > Open's steps before a project file is loaded: asks about unsaved
    work when askToSaveFirst (askToSaveBeforeLoading), then reads the file
    (readProjectFile). An invalid tree when the user cancelled, or when the
    file holds no readable project, which "Project Load Error" then says. */
juce::ValueTree readProjectToOpen (const juce::File& file, const juce::ValueTree& openProject, bool askToSaveFirst);

/** "Project Load Error": "This project could not be read by Zarvin", and why
    the last read failed (getLastReadError) when that is known. */
void showProjectLoadError();

/** The project just loaded was read from this file: it becomes the current
    project file and goes first in the recent files. */
void openedProjectFile (const juce::File& file);

/** Writes the tree's XML to the file, creating missing parent folders. On
    success a project save sets the saved flag, and project files go to the
    recent files. A failed save returns false and changes nothing; why it
    failed is kept for getLastSaveError. Says nothing itself (the auto-save
    writes through it). */
bool saveTreeToFile (const juce::ValueTree& tree, const juce::File& file, bool isProject);

/** Why the last saveTreeToFile failed ("No space left on device"); empty after a success. */
juce::String getLastSaveError();

/** The open chooser of browseAndLoadTree ("Please select a file to open...",
    in getDefaultFolder); juce::File() when cancelled. */
juce::File chooseFileToOpen (const juce::String& wildcard);

bool browseAndLoadTree (juce::ValueTree& destination, const juce::String& wildcard);
bool openProject (juce::ValueTree& destination);

/** The save chooser, then saveTreeToFile. The saves the user asks for
    (these three) say why a write failed ("Save Failed") and return false. */
bool browseAndSaveTree (const juce::ValueTree& tree, const juce::String& wildcard);
bool saveProjectAs (const juce::ValueTree& tree);
bool saveProject (const juce::ValueTree& tree);

/** Asks "Load Project" (Save / Don't Save / Cancel) unless the project is
    saved; false for Cancel, when the caller must not load. */
bool askToSaveBeforeLoading (const juce::ValueTree& projectTree);

//==============================================================================
juce::File getCurrentProjectFile();
bool hasCurrentProjectFile();
void clearCurrentFile();

bool isProjectSaved();
/** The main window clears the flag on every change of the project tree. */
void setProjectSaved (bool saved);

/** The current file's name without its extension (what window titles and
    auto-saved copies show), or "Untitled Project". */
juce::String getProjectName();

/** Folder of the most recent file, else the user's documents folder. */
juce::File getDefaultFolder();

/** Puts a ".zarvin" or ".zrv" file first in the recent files, unless it lies
    in the auto-save folder. */
void addToRecentFiles (const juce::File& file);

//==============================================================================
/** Rewrites device references of older versions in the tree and all its
    descendants: positions in the device list become DeviceUniqueIds (position
    + 10000), "DeviceId" becomes "DeviceType", old input names and
    "CHORDINPUTLIST" nodes are renamed. Writes without undo. */
void updateDeviceReferences (juce::ValueTree tree);

/** Converts a project of the older format (root "ZARVINMODEL") in place: the
    reference refers to the new "ZARVIN" root afterwards. First offers to save
    an unconverted copy. Other trees are only brought up to date node by node. */
void importLegacyProject (juce::ValueTree& tree);

/** The conversion of importLegacyProject without the question. */
void convertLegacyProject (juce::ValueTree& tree);

/** After convertLegacyProject: each input of the converted glove that the
    glove (its device type, made to look) does not have, as "Arrangement >
    Scene > Mapping: InputId". importLegacyProject tells the user about them
    ("Inputs Not Converted"). Empty when the project has no converted glove or
    its type is not registered. */
juce::StringArray findInputsTheGloveLacks (const juce::ValueTree& root);

/** Replaces the node, at its place among its parent's children, by a node of
    the new type holding the same properties and children (moved, not copied);
    the reference then refers to the new node. */
void retypeNode (juce::ValueTree& node, const juce::Identifier& newType);

/** The value of an LED colour gradient output, as the older format's colour
    settings convert to it. */
juce::String encodeColourGradient (juce::Colour colour1, juce::Colour colour2, float value1, float value2);

//==============================================================================
/** Makes a read tree the project to bind: converts an older project, takes a
    new empty root for an invalid tree (and clears the current project file),
    updates device references, conforms the root to "version", "GlobalMute" and
    "PerformMode", stamps the running version and creates a missing
    "ARRANGEMENTMANAGER". Returns the root; all writes without undo. The
    caller asks about projects from a newer version before this. */
juce::ValueTree prepareLoadedProject (juce::ValueTree tree);

/** prepareLoadedProject, then the engine host binds the devices and the
    arrangements (EngineHost::loadDevicesOf, bindArrangements), in that order.
    Returns the root the program now holds. */
juce::ValueTree loadProject (juce::ValueTree tree);

//==============================================================================
// The application's recent-files list is the engine host's
// (EngineHost::addRecentFile, getMostRecentFile).

/** Auto-saved projects never enter the recent files. */
void setAutoSaveFolder (const juce::File& folder);

} // namespace ProjectFiles
