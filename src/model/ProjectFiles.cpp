/*
 * Reads, writes and tracks project files and turns a tree read from disk into a project the engine
 * can use. Opening runs from a dialog or path through the XML reader and a check of the root type;
 * loadProject then converts and completes the tree before the engine gets its devices and
 * arrangements. Saving runs through one writer that replaces the target whole. The current file,
 * the saved flag and the last read and save errors sit in one shared state without a lock.
 * Failures come back as false or an invalid tree, with the reason kept in that state.
 */
#include "model/ProjectFiles.h"

#include "core/DialogService.h"
#include "core/EngineHost.h"
#include "core/ModelIds.h"
#include "core/XmlReader.h"
#include "devices/TreeDefaults.h"
#include "platform/DurableFile.h"

namespace ProjectFiles
{
namespace
{
// The path and hasCurrentProjectFile are separate on purpose to the code that reads them:
// clearCurrentFile drops only the flag, so the path may be that of an earlier project. Check the
// flag before using the path.
struct State
{
    juce::File currentProjectFile;
    juce::String lastReadError;
    bool hasCurrentProjectFile = false;
    bool projectSaved = false;
    juce::File autoSaveFolder;
    juce::String lastSaveError;
};

// Built on first call, so it does not depend on the order in which other static objects are
// initialised.
State& state()
{
    static State s;
    return s;
}

const juce::String projectWildcard{"*.zarvin"};
const juce::String openTitle{"Please select a file to open..."};
const juce::String saveTitle{"Please select where you would like to save the file..."};

// Both extensions count as projects when loading. Saving is narrower: browseAndSaveTree compares
// with "*.zarvin" alone.
bool isProjectWildcard (const juce::String& wildcard)
{
    return wildcard == "*.zrv" || wildcard == projectWildcard;
}

// A default File means that nothing was chosen; callers test for it before they touch the disk.
juce::File chooseFile (const juce::String& title, const juce::String& wildcard, bool forSaving)
{
    return forSaving ? DialogService::chooseFileToSave (title, getDefaultFolder(), wildcard)
                     : DialogService::chooseFileToOpen (title, getDefaultFolder(), wildcard);
}
/** Writes the tree's XML to the file (DurableFile: beside it, flushed, then
    renamed over it, keeping its mode, through a link to the file the link
    leads to), so that a failed write leaves the file as it was. */
juce::Result writeTreeXml (const juce::ValueTree& tree, const juce::File& file)
{
    if (!tree.isValid())
        return juce::Result::fail ("there is nothing to save");

    if (file == juce::File() || file.isDirectory())
        return juce::Result::fail ("it is not a file");

    if (!file.getParentDirectory().createDirectory())
        return juce::Result::fail ("its folder could not be made");

    // The whole text is built in memory first, so the file is not touched until the XML is
    // complete.
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("there is nothing to save");

    juce::MemoryOutputStream text;
    xml->writeTo (text, juce::XmlElement::TextFormat());

    const auto written = zarvin::platform::DurableFile::replace (file.getFullPathName().toStdString(), text.getData(),
                                                                 text.getDataSize());

    return written.ok ? juce::Result::ok() : juce::Result::fail (juce::String (written.error));
}

/** A save the user asked for failed: says which file and why, and that the file on disk is as it was. */
void reportSaveFailure (const juce::File& file)
{
    // Takes the reason from the shared state, so it has to run straight after the failed
    // saveTreeToFile, before another save overwrites it.
    DialogService::showNotice ("Save Failed",
                               "Zarvin could not save \"" + file.getFullPathName() + "\": " + state().lastSaveError +
                                   ". The file on disk was not changed.",
                               DialogService::Icon::WarningIcon);
}

bool isProjectRoot (const juce::ValueTree& tree)
{
    return tree.hasType (ModelIds::ZARVIN) || tree.hasType (ModelIds::ZARVINMODEL);
}
} // namespace

//==============================================================================
namespace
{
// Clears the old reason first, so an error found afterwards belongs to this read. A missing file
// gives an invalid tree with an empty reason, which showProjectLoadError then leaves out of its
// notice.
juce::ValueTree readTreeFile (const juce::File& file)
{
    state().lastReadError.clear();

    if (file == juce::File() || !file.existsAsFile())
        return {};

    auto read = XmlReader::readTree (file);
    state().lastReadError = read.error;
    return read.tree;
}

// Leaves the saved flag as it is; a caller that wants it changed uses setProjectSaved.
void makeCurrentProjectFile (const juce::File& file)
{
    state().currentProjectFile = file;
    state().hasCurrentProjectFile = true;
    addToRecentFiles (file);
}
} // namespace

// The destination, the current file and the recent files change only after a successful read, so a
// refused file leaves the open project in place.
bool loadTreeFromFile (const juce::File& file, juce::ValueTree& destination, const juce::String& wildcard)
{
    const auto isProject = isProjectWildcard (wildcard);
    auto tree = isProject ? readProjectFile (file) : readTreeFile (file);

    if (!tree.isValid())
        return false;

    destination = tree;

    if (isProject)
        makeCurrentProjectFile (file);

    return true;
}

// Accepts the current root type and the older one; the older is converted later, in
// prepareLoadedProject. For a wrong root the XML itself read without trouble, so the reason is
// written here.
juce::ValueTree readProjectFile (const juce::File& file)
{
    // Any other XML file (settings, a preset, another program's) is no project:
    // opened as one it would turn into an empty project that Save writes over it.
    auto tree = readTreeFile (file);

    if (!tree.isValid() || isProjectRoot (tree))
        return tree;

    state().lastReadError = file.getFullPathName() + ": its root is <" + tree.getType().toString() + ">, not a project";
    return {};
}

// An invalid result means either that the user kept the open project or that the read failed. The
// failure has already been shown, so the caller need not report it. The file does not become the
// current one here; openedProjectFile does that.
juce::ValueTree readProjectToOpen (const juce::File& file, const juce::ValueTree& openProject, bool askToSaveFirst)
{
    if (askToSaveFirst && !askToSaveBeforeLoading (openProject))
        return {};

    auto tree = readProjectFile (file);

    if (!tree.isValid())
        showProjectLoadError();

    return tree;
}

void showProjectLoadError()
{
    const auto reason = getLastReadError();
    DialogService::showNotice ("Project Load Error",
                               "This project could not be read by Zarvin" +
                                   (reason.isEmpty() ? juce::String() : "\n\n" + reason),
                               DialogService::Icon::NoIcon);
}

void openedProjectFile (const juce::File& file)
{
    makeCurrentProjectFile (file);
}

// Shows no notice and does not change the current file. On success the error text becomes empty;
// on failure the saved flag and the recent files stay as they were.
bool saveTreeToFile (const juce::ValueTree& tree, const juce::File& file, bool isProject)
{
    const auto written = writeTreeXml (tree, file);
    state().lastSaveError = written.getErrorMessage();

    if (written.failed())
        return false;

    if (isProject)
        state().projectSaved = true;

    addToRecentFiles (file);
    return true;
}

juce::File chooseFileToOpen (const juce::String& wildcard)
{
    return chooseFile (openTitle, wildcard, false);
}

bool browseAndLoadTree (juce::ValueTree& destination, const juce::String& wildcard)
{
    const auto file = chooseFileToOpen (wildcard);
    // Cleared even when no file was chosen, so that a cancelled dialog is not explained with the
    // reason of an earlier read.
    state().lastReadError.clear();
    return file != juce::File() && loadTreeFromFile (file, destination, wildcard);
}

bool openProject (juce::ValueTree& destination)
{
    return browseAndLoadTree (destination, projectWildcard);
}

bool browseAndSaveTree (const juce::ValueTree& tree, const juce::String& wildcard)
{
    const auto file = chooseFile (saveTitle, wildcard, true);

    if (file == juce::File())
        return false;

    const auto isProject = (wildcard == projectWildcard);

    if (!saveTreeToFile (tree, file, isProject))
    {
        reportSaveFailure (file);
        return false;
    }

    // Only once the project is in the file does it become the current one.
    if (isProject)
    {
        // Set directly rather than through makeCurrentProjectFile, because saveTreeToFile has
        // already offered the file to the recent files.
        state().currentProjectFile = file;
        state().hasCurrentProjectFile = true;
    }

    return true;
}

bool saveProjectAs (const juce::ValueTree& tree)
{
    return browseAndSaveTree (tree, projectWildcard);
}

// Without a current file this becomes Save As, which reports its own failures; the notice below
// covers only a direct save. Cancelling the Save As dialog returns false without a notice.
bool saveProject (const juce::ValueTree& tree)
{
    if (!state().hasCurrentProjectFile)
        return saveProjectAs (tree);

    if (saveTreeToFile (tree, state().currentProjectFile, true))
        return true;

    reportSaveFailure (state().currentProjectFile);
    return false;
}

bool askToSaveBeforeLoading (const juce::ValueTree& projectTree)
{
    if (state().projectSaved)
        return true;

    const auto answer = DialogService::askQuestion (
        {"Load Project", "Save the current Project before loading a new one?", {"Save", "Don't Save", "Cancel"}});
    // Buttons are numbered from 1 and the last one answers 0: "Save" is 1, "Don't Save" is 2 and
    // "Cancel" is 0. An answer of 2 matches neither test and falls through to true, so loading
    // goes on without a save.
    const auto cancel = 0, save = 1;

    if (answer == cancel)
        return false;

    if (answer == save)
    {
        // A save that failed or was cancelled keeps the open project: loading
        // now would throw away the work the user just asked to keep.
        if (!saveProject (projectTree))
            return false;

        DialogService::showNotice ("File Saved!", "The file was saved", DialogService::Icon::NoIcon);
    }

    return true;
}

//==============================================================================
juce::String getLastReadError()
{
    return state().lastReadError;
}

juce::File getCurrentProjectFile()
{
    return state().currentProjectFile;
}

bool hasCurrentProjectFile()
{
    return state().hasCurrentProjectFile;
}

void clearCurrentFile()
{
    state().hasCurrentProjectFile = false;
}

bool isProjectSaved()
{
    return state().projectSaved;
}

void setProjectSaved (bool saved)
{
    state().projectSaved = saved;
}

juce::String getProjectName()
{
    if (state().hasCurrentProjectFile)
        return state().currentProjectFile.getFileNameWithoutExtension();

    return "Untitled Project";
}

juce::String getLastSaveError()
{
    return state().lastSaveError;
}

// Starts file dialogs beside the most recent file, or in the user's documents folder when there is
// none.
juce::File getDefaultFolder()
{
    if (const auto file = EngineHost::get().getMostRecentFile(); file != juce::File())
        return file.getParentDirectory();

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void addToRecentFiles (const juce::File& file)
{
    const auto extension = file.getFileExtension();

    if (extension != ".zrv" && extension != ".zarvin")
        return;

    // Files below the auto-save folder stay out of the recent list. While no folder is set, the
    // check is skipped.
    const auto& autoSaveFolder = state().autoSaveFolder;

    if (autoSaveFolder != juce::File() && file.isAChildOf (autoSaveFolder))
        return;

    EngineHost::get().addRecentFile (file);
}

//==============================================================================
juce::ValueTree prepareLoadedProject (juce::ValueTree tree)
{
    // Conversion comes first because the steps below work on the current root type.
    if (tree.hasType (ModelIds::ZARVINMODEL))
        importLegacyProject (tree);

    if (!tree.isValid())
    {
        // An unreadable tree becomes an empty project. Dropping the current file makes the next
        // Save ask for a name instead of writing the empty project over the file that was current.
        // Only the local handle is replaced here, so callers must use the returned tree.
        tree = juce::ValueTree (ModelIds::ZARVIN);
        clearCurrentFile();
    }

    updateDeviceReferences (tree);

    TreeDefaults rootDefaults{ModelIds::ZARVIN, {}};
    rootDefaults.defaults.set (ModelIds::version, currentProjectVersion);
    rootDefaults.defaults.set (ModelIds::GlobalMute, false);
    rootDefaults.defaults.set (ModelIds::PerformMode, false);
    rootDefaults.applyTo (tree);

    // Set unconditionally, so the tree carries the current version whatever number the file held.
    tree.setProperty (ModelIds::version, currentProjectVersion, nullptr);

    if (!tree.getChildWithName (ModelIds::ARRANGEMENTMANAGER).isValid())
        tree.appendChild (juce::ValueTree (ModelIds::ARRANGEMENTMANAGER), nullptr);

    return tree;
}

// The returned root is the one handed to the engine; it may differ from the tree passed in. The
// arrangement node looked up here exists because prepareLoadedProject adds it when missing.
juce::ValueTree loadProject (juce::ValueTree tree)
{
    auto root = prepareLoadedProject (tree);
    auto& host = EngineHost::get();
    host.loadDevicesOf (root);
    host.bindArrangements (root.getChildWithName (ModelIds::ARRANGEMENTMANAGER));

    return root;
}

//==============================================================================
void setAutoSaveFolder (const juce::File& folder)
{
    state().autoSaveFolder = folder;
}

void importLegacyProject (juce::ValueTree& tree)
{
    if (!tree.hasType (ModelIds::ZARVINMODEL))
        return;

    const auto saveCopy = DialogService::askQuestion (
        {"Loading An Old Project",
         "The project you are loading is an older project - Click OK to save a copy first [HIGHLY RECOMMENDED AS "
         "THE IMPORT MAY NOT WORK].",
         {"OK", "Cancel"},
         DialogService::Icon::InfoIcon});

    // "OK" answers 1. "Cancel" skips only the copy: the conversion below still runs and the load
    // goes on. The copy has to be written before convertLegacyProject changes the tree.
    if (saveCopy == 1)
    {
        // The unconverted copy leaves the current file, the saved flag and the
        // recent files alone; a failed copy does not stop the conversion.
        if (const auto file = chooseFile (saveTitle, projectWildcard, true); file != juce::File())
            writeTreeXml (tree, file);
    }

    convertLegacyProject (tree);

    // Said once the project is open; the mappings stay, for the user to mend.
    if (const auto lost = findInputsTheGloveLacks (tree); !lost.isEmpty())
        DialogService::showNotice ("Inputs Not Converted",
                                   "These mappings of the older project use glove inputs that no longer exist. "
                                   "Choose new inputs for them:\n\n" +
                                       lost.joinIntoString ("\n"),
                                   DialogService::Icon::WarningIcon);
}
} // namespace ProjectFiles
