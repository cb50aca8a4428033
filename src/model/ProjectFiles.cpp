#include "model/ProjectFiles.h"

#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "core/XmlReader.h"
#include "devices/TreeDefaults.h"

namespace ProjectFiles
{
namespace
{
struct State
{
    juce::File currentProjectFile;
    juce::String lastReadError;
    bool hasCurrentProjectFile = false;
    bool projectSaved = false;
    RecentFiles recentFiles;
    juce::File autoSaveFolder;
    LoadTargets loadTargets;
};

State& state()
{
    static State s;
    return s;
}

const juce::String projectWildcard{"*.zarvin"};
const juce::String openTitle{"Please select a file to open..."};
const juce::String saveTitle{"Please select where you would like to save the file..."};

bool isProjectWildcard (const juce::String& wildcard)
{
    return wildcard == "*.zrv" || wildcard == projectWildcard;
}

juce::File chooseFile (const juce::String& title, const juce::String& wildcard, bool forSaving)
{
    return forSaving ? DialogService::chooseFileToSave (title, getDefaultFolder(), wildcard)
                     : DialogService::chooseFileToOpen (title, getDefaultFolder(), wildcard);
}
bool writeTreeXml (const juce::ValueTree& tree, const juce::File& file)
{
    if (!tree.isValid() || file == juce::File() || file.isDirectory())
        return false;

    if (!file.getParentDirectory().createDirectory())
        return false;

    const auto xml = tree.createXml();

    if (xml == nullptr)
        return false;

    // Written beside the target and renamed over it: a write that fails half
    // way must not leave the user's project truncated.
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (!out.openedOk())
            return false;

        xml->writeTo (out, juce::XmlElement::TextFormat());
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

//==============================================================================
bool loadTreeFromFile (const juce::File& file, juce::ValueTree& destination, const juce::String& wildcard)
{
    state().lastReadError.clear();

    if (file == juce::File() || !file.existsAsFile())
        return false;

    auto read = XmlReader::readTree (file);
    state().lastReadError = read.error;

    if (!read.tree.isValid())
        return false;

    auto tree = read.tree;

    destination = tree;

    if (isProjectWildcard (wildcard))
    {
        state().currentProjectFile = file;
        state().hasCurrentProjectFile = true;
        addToRecentFiles (file);
    }

    return true;
}

bool saveTreeToFile (const juce::ValueTree& tree, const juce::File& file, bool isProject)
{
    if (!writeTreeXml (tree, file))
        return false;

    if (isProject)
        state().projectSaved = true;

    addToRecentFiles (file);
    return true;
}

bool browseAndLoadTree (juce::ValueTree& destination, const juce::String& wildcard)
{
    const auto file = chooseFile (openTitle, wildcard, false);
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
        return false;

    // Only once the project is in the file does it become the current one.
    if (isProject)
    {
        state().currentProjectFile = file;
        state().hasCurrentProjectFile = true;
    }

    return true;
}

bool saveProjectAs (const juce::ValueTree& tree)
{
    return browseAndSaveTree (tree, projectWildcard);
}

bool saveProject (const juce::ValueTree& tree)
{
    if (state().hasCurrentProjectFile)
        return saveTreeToFile (tree, state().currentProjectFile, true);

    return saveProjectAs (tree);
}

bool askToSaveBeforeLoading (const juce::ValueTree& projectTree)
{
    if (state().projectSaved)
        return true;

    const auto answer = DialogService::askQuestion (
        {"Load Project", "Save the current Project before loading a new one?", {"Save", "Don't Save", "Cancel"}});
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
        return state().currentProjectFile.getFileName();

    return "Untitled Project";
}

juce::File getDefaultFolder()
{
    if (const auto& mostRecent = state().recentFiles.mostRecent)
        if (const auto file = mostRecent(); file != juce::File())
            return file.getParentDirectory();

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void addToRecentFiles (const juce::File& file)
{
    const auto extension = file.getFileExtension();

    if (extension != ".zrv" && extension != ".zarvin")
        return;

    const auto& autoSaveFolder = state().autoSaveFolder;

    if (autoSaveFolder != juce::File() && file.isAChildOf (autoSaveFolder))
        return;

    if (const auto& add = state().recentFiles.add)
        add (file);
}

//==============================================================================
juce::ValueTree prepareLoadedProject (juce::ValueTree tree)
{
    if (tree.hasType (ModelIds::ZARVINMODEL))
        importLegacyProject (tree);

    if (!tree.isValid())
    {
        tree = juce::ValueTree (ModelIds::ZARVIN);
        clearCurrentFile();
    }

    updateDeviceReferences (tree);

    TreeDefaults rootDefaults{ModelIds::ZARVIN, {}};
    rootDefaults.defaults.set (ModelIds::version, currentProjectVersion);
    rootDefaults.defaults.set (ModelIds::GlobalMute, false);
    rootDefaults.defaults.set (ModelIds::PerformMode, false);
    rootDefaults.applyTo (tree);

    tree.setProperty (ModelIds::version, currentProjectVersion, nullptr);

    if (!tree.getChildWithName (ModelIds::ARRANGEMENTMANAGER).isValid())
        tree.appendChild (juce::ValueTree (ModelIds::ARRANGEMENTMANAGER), nullptr);

    return tree;
}

void setLoadTargets (LoadTargets targets)
{
    state().loadTargets = std::move (targets);
}

juce::ValueTree loadProject (juce::ValueTree tree)
{
    auto root = prepareLoadedProject (tree);
    const auto& targets = state().loadTargets;

    if (targets.loadDevices)
        targets.loadDevices (root);

    if (targets.bindArrangements)
        targets.bindArrangements (root.getChildWithName (ModelIds::ARRANGEMENTMANAGER));

    return root;
}

//==============================================================================
void setRecentFiles (RecentFiles recentFiles)
{
    state().recentFiles = std::move (recentFiles);
}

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

    if (saveCopy == 1)
    {
        // The unconverted copy leaves the current file, the saved flag and the
        // recent files alone; a failed copy does not stop the conversion.
        if (const auto file = chooseFile (saveTitle, projectWildcard, true); file != juce::File())
            writeTreeXml (tree, file);
    }

    convertLegacyProject (tree);
}
} // namespace ProjectFiles
