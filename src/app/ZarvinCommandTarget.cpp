/*
 * Connects the command manager and the menu bar to the program's actions: it describes the
 * commands, carries them out and builds the menus that show them. commandTable is the shared
 * source of ids, texts and default keys, so a command without a row is neither described nor
 * performed here. perform gives a command to the window opener registered for it in EngineHost, or
 * else to its own switch, where the file commands act on projectTree. Loading a project is only
 * requested, through AppServices, and a change of a flag is announced to the command manager so
 * that ticks are read again.
 */
#include "app/ZarvinCommandTarget.h"

#include "app/AppServices.h"
#include "app/AutoSaver.h"
#include "app/ShellConstants.h"
#include "app/WebCommunicationManager.h"
#include "app/ZarvinComponent.h"
#include "core/DialogService.h"
#include "core/EngineHost.h"
#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/canvas/Clipboard.h"
#include "model/Arrangement.h"
#include "model/ArrangementManager.h"
#include "model/ProjectFiles.h"
#include "model/Scene.h"
#include "platform/FileOpener.h"

#include <map>

namespace
{
using Ids = ZarvinCommandTarget::CommandIds;

// One command as the command manager and the menus show it. A keyCode of 0 means no default key,
// and modifiers is then not read.
struct CommandRow
{
    juce::CommandID id;
    const char* name;
    const char* description;
    int keyCode = 0;
    int modifiers = 0;
};

// JUCE's commandModifier is the Command key on macOS and Ctrl on other systems, so one table
// serves both.
constexpr int ctrl = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// In the order getAllCommands lists them.
const CommandRow commandTable[] = {
    {Ids::newProject, "New Project", "Start a new project", 'N', ctrl},
    {Ids::save, "Save", "Save the current project", 'S', ctrl},
    {Ids::saveAs, "Save As...", "Save the current project", 'S', ctrl | shift},
    {Ids::open, "Open", "Open a new project", 'O', ctrl},
    {Ids::saveDevice, "Save Device", "Save the current device to a file"},
    {Ids::loadDevice, "Load Device", "Load a stored device"},
    {Ids::gloveSetup, "Orbek Glove Setup", "Tool to configure Orbek Gloves"},
    {Ids::hexUniversal, "Hex file (universal)", "Get a hex file to setup a micro:bit for use with Zarvin"},
    {Ids::hexV1, "Hex file (micro:bit v1)", "Get a hex file to setup a micro:bit v1 for use with Zarvin"},
    {Ids::hexV2, "Hex file (micro:bit v2)", "Get a hex file to setup a micro:bit v2 for use with Zarvin"},
    {juce::StandardApplicationCommandIDs::cut, "Cut", "Cut", 'X', ctrl},
    {juce::StandardApplicationCommandIDs::copy, "Copy", "Copy", 'C', ctrl},
    {juce::StandardApplicationCommandIDs::paste, "Paste", "Paste", 'V', ctrl},
    {juce::StandardApplicationCommandIDs::del, "Delete", "Delete the selected items", juce::KeyPress::deleteKey},
    {juce::StandardApplicationCommandIDs::undo, "Undo", "Undo last action", 'Z', ctrl},
    {juce::StandardApplicationCommandIDs::redo, "Redo", "Redo last action", 'Z', ctrl | shift},
    {Ids::mappingOverview, "MIDI Mapping Overview", "An Overview of All Mapping Outputs", 'M', ctrl | shift},
    {Ids::sessionEditor, "Ableton Session Editor", "Ableton Session Editor"},
    {Ids::importArrangement, "Import Arrangement", "Import an Arrangement from a file"},
    {Ids::exportArrangement, "Export Arrangement", "Save the current Arrangement as a file"},
    {Ids::globalMute, "Global Mute", "Toggle global mute", 'M', alt},
    {Ids::performMode, "Perform Mode", "Toggle peform mode", 'P', alt},
    {Ids::about, "About", "About"},
    {Ids::arrangementManager, "Arrangement Manager", "Manage arrangement level settings", 'A', alt},
    {Ids::oscDestinations, "OSC Destinations", "Manage OSC destinations"},
    {Ids::loadPreset, "Load Preset", "Load Preset"},
    {Ids::createPreset, "Create Preset", "Create Preset"},
    {Ids::importPreset, "Import Preset", "Import Preset..."},
    {Ids::checkForUpdates, "Check For Updates", "Check For Updates"},
    {Ids::newScene, "New Scene", "New Scene", 'S', shift},
    {Ids::newMappingInput, "New Mapping Input", "New Mapping Input", 'I', shift},
    {Ids::newMappingOutput, "New Mapping Output", "New Mapping Output", 'O', shift},
    {Ids::networkAnalyser, "Wireless Network Analyser", "A tool to help optimise WiFi network setup"},
    {Ids::documentation, "Documentation", "Access the full Zarvin documentation on the Orbek website"},
    {Ids::communityGroup, "Join the Orbek Artists Facebook Group",
     "Join the Artist Community on Facebook to share work and ask questions"},
    {Ids::giveFeedback, "Give Feedback",
     "Give any feedback about Zarvin, Orbek Gloves or Vekta and send it to the Orbek team"},
    {Ids::chatServer, "Join the Orbek Discord server ", "Join the Orbek Discord conversation"},
    {Ids::preferences, "Preferences", "Load the preferences panel", ',', ctrl},
    {Ids::openAutoSaveFolder, "Open Auto Save Folder...", "Open Auto Save Folder..."},
    {Ids::emptyAutoSaveFolder, "Empty Auto Save Folder...", "Empty Auto Save Folder..."},
    {Ids::connectionHelper, "Connection Helper", "Connection Helper"},
};

// Returns a pointer into the static table, valid for the whole run, or null for an id without a
// row. Quit is such an id: it is registered in the constructor but is not carried out here.
const CommandRow* findRow (juce::CommandID id)
{
    for (const auto& row : commandTable)
        if (row.id == id)
            return &row;

    return nullptr;
}

void showMessage (const juce::String& title, const juce::String& message)
{
    DialogService::showNotice (title, message, DialogService::Icon::NoIcon);
}

/** Loads the tree, read from the file (none for a new project). The loader
    rebuilds the main window that holds this command target, so it runs after
    the command has returned. */
void loadProjectTree (juce::ValueTree tree, const juce::File& file)
{
    // With no AppServices object the request is dropped and the current project stays.
    if (auto* services = AppServices::getInstance())
        services->requestProjectLoad (std::move (tree), file);
}

juce::File autoSaveFolder()
{
    auto* services = AppServices::getInstance();
    // Falls back to the auto saver's own folder when no services exist, so the menu and the two
    // folder commands agree on the place in either case.
    return services != nullptr ? services->getAutoSaveFolder() : AutoSaver::getAutoSaveFolder();
}

juce::StringArray recentFiles()
{
    auto* settings = SettingsInterface::getInstance();
    // An empty list stands for missing settings, so callers need no null test of their own.
    return settings != nullptr ? settings->getRecentFiles() : juce::StringArray();
}

/** A write of a side file (a device, an arrangement) says nothing about the
    project: the project's saved flag stays as it was. */
bool saveSideFile (const juce::ValueTree& tree, const juce::String& wildcard)
{
    // Read before the write and put back after it whatever the outcome, so a cancelled or failed
    // write leaves the flag alone as well.
    const auto projectWasSaved = ProjectFiles::isProjectSaved();
    const auto written = ProjectFiles::browseAndSaveTree (tree, wildcard);
    ProjectFiles::setProjectSaved (projectWasSaved);
    return written;
}
} // namespace

//==============================================================================
ZarvinCommandTarget::ZarvinCommandTarget (juce::ApplicationCommandManager* commandManagerToUse)
    : commandManager (commandManagerToUse)
{
    // Without a command manager nothing is registered. The other methods test for this too:
    // getMenuForIndex gives an empty menu and toggleRootFlag skips its notice.
    if (commandManager == nullptr)
        return;

    // Lets the menu bar follow the manager, so its items are refreshed when a command's status
    // changes.
    setApplicationCommandManagerToWatch (commandManager);
    // Calls getAllCommands and getCommandInfo back at once, before setProjectTree can have run.
    // getCommandInfo therefore has to cope with an invalid projectTree, whose properties come back
    // as the default given.
    commandManager->registerAllCommandsForTarget (this);

    // The quit command is the application's; it is registered here too so
    // that the File menu shows it even before the application has.
    if (commandManager->getCommandForID (juce::StandardApplicationCommandIDs::quit) == nullptr)
    {
        // Only the description is registered. Quit is not among the ids of getAllCommands, so the
        // search for its target goes past this object and ends at the application.
        juce::ApplicationCommandInfo quit (juce::StandardApplicationCommandIDs::quit);
        quit.setInfo ("Quit", "Quits the application", "Application", 0);
        quit.addDefaultKeypress ('Q', ctrl);
        commandManager->registerCommand (quit);
        commandManager->getKeyMappings()->resetToDefaultMapping (juce::StandardApplicationCommandIDs::quit);
    }
}

ZarvinCommandTarget::~ZarvinCommandTarget()
{
    // Ends the watch begun in the constructor. The manager is used here, so it has to outlive this
    // object.
    if (commandManager != nullptr)
        setApplicationCommandManagerToWatch (nullptr);
}

void ZarvinCommandTarget::setProjectTree (juce::ValueTree tree)
{
    // A ValueTree is a reference to shared data: the commands change the project itself, not a
    // copy of it. After a load the new tree must be set here, or saving would write the old one.
    projectTree = std::move (tree);
}

const ZarvinCommandTarget::WebPages& ZarvinCommandTarget::getWebPages()
{
    // Built at the first call and kept, so the reference stays valid after the return.
    static const WebPages pages;
    return pages;
}

namespace
{
/** The commands whose windows or files come from other parts of the program. */
bool needsWindowOpener (juce::CommandID commandId)
{
    // A command listed here has no useful case in perform's switch. One that gets an outside
    // window has to be added, or it would look active and do nothing until its opener is
    // registered.
    switch (commandId)
    {
        case Ids::gloveSetup:
        case Ids::mappingOverview:
        case Ids::networkAnalyser:
        case Ids::preferences:
        case Ids::arrangementManager:
        case Ids::oscDestinations:
        case Ids::giveFeedback:
        case Ids::loadPreset:
        case Ids::importPreset:
        case Ids::hexUniversal:
        case Ids::hexV1:
        case Ids::hexV2:
            return true;
        default:
            return false;
    }
}
} // namespace

// True while a command's opener is still to be registered. getCommandInfo then shows the command
// inactive, and perform takes it without acting.
bool ZarvinCommandTarget::isUnavailable (juce::CommandID commandId)
{
    return needsWindowOpener (commandId) && EngineHost::get().getCommandWindowOpener (commandId) == nullptr;
}

//==============================================================================
juce::ApplicationCommandTarget* ZarvinCommandTarget::getNextCommandTarget()
{
    // The cast finds a component only if the complete object is one as well. The search starts at
    // the parent, since starting at the component itself would find this target again and never
    // move on.
    if (auto* component = dynamic_cast<juce::Component*> (this))
        return juce::ApplicationCommandManager::findTargetForComponent (component->getParentComponent());

    return nullptr;
}

void ZarvinCommandTarget::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : commandTable)
        commands.add (row.id);
}

void ZarvinCommandTarget::getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result)
{
    const auto* row = findRow (commandId);

    // An unknown id leaves the result as the caller filled it.
    if (row == nullptr)
        return;

    result.setInfo (row->name, row->description, "Category 1", 0);

    if (row->keyCode != 0)
        result.addDefaultKeypress (row->keyCode, row->modifiers);

    auto* undo = getGlobalUndoManager();
    // The general rule comes first, and Save, Undo and Redo then replace it with their own state:
    // Save is active only while there are unsaved changes.
    bool active = !isUnavailable (commandId);

    if (commandId == Ids::save)
        active = !ProjectFiles::isProjectSaved();
    else if (commandId == juce::StandardApplicationCommandIDs::undo)
        active = undo->canUndo();
    else if (commandId == juce::StandardApplicationCommandIDs::redo)
        active = undo->canRedo();

    result.setActive (active);

    // The ticks come from the same root properties that toggleRootFlag writes; a property that is
    // absent counts as off.
    if (commandId == Ids::globalMute)
        result.setTicked ((bool) projectTree.getProperty (ModelIds::GlobalMute, false));
    else if (commandId == Ids::performMode)
        result.setTicked ((bool) projectTree.getProperty (ModelIds::PerformMode, false));
}

bool ZarvinCommandTarget::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    const auto id = info.commandID;

    // False tells the command manager that the command was not handled here, so another target may
    // be tried. Connection Helper has a row and is listed, but it is turned down like an unknown
    // id.
    if (findRow (id) == nullptr || id == Ids::connectionHelper)
        return false;

    // Returns true although nothing happens, so the command is not offered to further targets.
    if (isUnavailable (id))
        return true;

    // An opener comes before the switch, so one registered for a command that also has a case
    // below replaces that built-in action.
    if (const auto open = EngineHost::get().getCommandWindowOpener (id))
    {
        open();
        return true;
    }

    switch (id)
    {
        case Ids::newProject:
            startNewProject();
            break;
        case Ids::save:
            saveProject (false);
            break;
        case Ids::saveAs:
            saveProject (true);
            break;
        case Ids::open:
            openProject();
            break;

        case Ids::openAutoSaveFolder:
        {
            const auto folder = autoSaveFolder();
            // The folder may not exist before the first auto save, and the file manager needs
            // something to open.
            folder.createDirectory();
            zarvin::platform::FileOpener::openWithDefaultProgram (folder.getFullPathName().toStdString(),
                                                                  EngineHost::get().getProgramLauncher());
            break;
        }
        case Ids::emptyAutoSaveFolder:
            emptyAutoSaveFolderAsked();
            break;

        case juce::StandardApplicationCommandIDs::cut:
            // With nothing selected Cut ends here, and cutSelection is not called.
            if (!Clipboard::getSelection().isEmpty())
                Clipboard::cutSelection();
            break;
        case juce::StandardApplicationCommandIDs::copy:
            Clipboard::copySelection();
            break;
        case juce::StandardApplicationCommandIDs::paste:
            Clipboard::paste();
            break;
        case juce::StandardApplicationCommandIDs::del:
            deleteWhereFocused();
            break;
        case juce::StandardApplicationCommandIDs::undo:
            getGlobalUndoManager()->undo();
            break;
        case juce::StandardApplicationCommandIDs::redo:
            getGlobalUndoManager()->redo();
            break;

        case Ids::globalMute:
            toggleRootFlag (ModelIds::GlobalMute);
            break;
        case Ids::performMode:
            toggleRootFlag (ModelIds::PerformMode);
            break;

        case Ids::newScene:
            ArrangementManager::getInstance()->getArrangement().addScene ({});
            break;
        case Ids::newMappingInput:
        case Ids::newMappingOutput:
        {
            // One branch serves both commands; isInput picks the undo text and the creating
            // function.
            const auto isInput = (id == Ids::newMappingInput);
            auto* undo = getGlobalUndoManager();
            // Starts a new undo step, so that Undo takes back this addition alone and not the edit
            // before it.
            undo->beginNewTransaction (isInput ? "Add Mapping Input" : "Add Mapping Output");

            // Without a current scene there is nowhere to put the mapping, and nothing is created.
            if (const auto scene = Arrangement::getCurrentSceneTree(); scene.isValid())
            {
                if (isInput)
                    Scene::createMappingInput (scene, undo);
                else
                    Scene::createMappingOutput (scene, undo);
            }
            break;
        }

        case Ids::saveDevice:
            saveDeviceFile();
            break;
        case Ids::loadDevice:
            loadDeviceFile();
            break;
        case Ids::importArrangement:
            importArrangementFile();
            break;
        case Ids::exportArrangement:
            exportArrangementFile();
            break;

        case Ids::about:
            showMessage ("About " + Shell::applicationName,
                         Shell::applicationName + " " + Shell::applicationVersion + "\n\n" + Shell::licenceNotice);
            break;
        case Ids::checkForUpdates:
            WebCommunicationManager::checkForNewVersion (Shell::applicationVersion, true);
            break;
        case Ids::documentation:
            openWebPage (getWebPages().documentation);
            break;
        case Ids::communityGroup:
            openWebPage (getWebPages().communityGroup);
            break;
        case Ids::chatServer:
            openWebPage (getWebPages().chatServer);
            break;

        default:
            break; // Create Preset and the session editor do nothing
    }

    return true;
}

bool ZarvinCommandTarget::openWebPage (const juce::String& address)
{
    const juce::URL url (address);
    // openWithDefaultProgram opens folders as well as pages, so only http and https addresses with
    // a host are let through to it. The scheme is compared in lower case, so "HTTPS" passes; a
    // text without a colon is compared whole and fails. False means that nothing was opened.
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    if ((scheme != "http" && scheme != "https") || url.getDomain().isEmpty())
        return false;

    return zarvin::platform::FileOpener::openWithDefaultProgram (address.toStdString(),
                                                                 EngineHost::get().getProgramLauncher());
}

//==============================================================================
void ZarvinCommandTarget::saveProject (bool askForFile)
{
    const auto saved = askForFile ? ProjectFiles::saveProjectAs (projectTree) : ProjectFiles::saveProject (projectTree);

    // Save As can change the project's file, so the title is set again, but only after a
    // successful save: a cancelled one keeps the old title.
    if (saved)
        showWindowTitle (ZarvinComponent::titleOfSavedProject());
}

void ZarvinCommandTarget::startNewProject()
{
    if (!ProjectFiles::isProjectSaved())
    {
        const auto answer = DialogService::askQuestion (
            {"Save Project", "Save the current Project before starting a new one?", {"Save", "Don't Save", "Cancel"}});
        // The answer counts the buttons from 1, with the last one, Cancel, as 0. "Don't Save"
        // matches neither name and goes on to the new project without saving.
        const auto cancel = 0, saveFirst = 1;

        if (answer == cancel)
            return;

        if (answer == saveFirst)
        {
            // When the save fails or is given up the current project stays open, so its changes
            // are not lost.
            if (!ProjectFiles::saveProject (projectTree))
                return;

            showMessage ("File Saved!", "The file was saved");
        }
    }

    // Forgets the old file, so that the next Save cannot write the new project over it.
    ProjectFiles::clearCurrentFile();
    // The new project counts as unsaved, which makes getCommandInfo show Save as active.
    ProjectFiles::setProjectSaved (false);
    loadProjectTree ({}, {});
}

void ZarvinCommandTarget::openProject()
{
    // Asked before the file chooser opens; a false answer ends the command with the current
    // project untouched.
    if (!ProjectFiles::askToSaveBeforeLoading (projectTree))
        return;

    // Read here, made the current project file only once it is loaded.
    const auto file = ProjectFiles::chooseFileToOpen ("*.zarvin");

    if (file == juce::File())
        ProjectFiles::showProjectLoadError();
    else if (const auto tree = ProjectFiles::readProjectToOpen (file, projectTree, false); tree.isValid())
        loadProjectTree (tree, file);
}

void ZarvinCommandTarget::openRecentFile (int index)
{
    // The list is read again and may differ from the one the menu was built from, which is why the
    // index and the entry are checked before use.
    const auto files = recentFiles();

    if (!juce::isPositiveAndBelow (index, files.size()) || files[index].isEmpty())
        return;

    const juce::File file (files[index]);

    // The file can have been moved or deleted since the menu was shown.
    if (!file.existsAsFile())
        return;

    // openProject asks about unsaved work itself and then passes false as the last argument; this
    // path has not asked and passes true.
    if (const auto tree = ProjectFiles::readProjectToOpen (file, projectTree, true); tree.isValid())
        loadProjectTree (tree, file);
}

void ZarvinCommandTarget::saveDeviceFile()
{
    const auto devices = projectTree.getChildWithName (ModelIds::DEVICEMANGER);
    juce::StringArray names;

    // Only DEVICE children are listed, so a position in names is not a child index of devices. If
    // the project has no device manager node, the tree is invalid and the loop has nothing to
    // visit.
    for (const auto& device : devices)
        if (device.hasType (ModelIds::DEVICE))
            names.add (device[DeviceIds::UserDeviceName].toString());

    const auto chosen =
        DialogService::chooseFromList ({"Choose the device you wish to save the calibration for...", names});

    if (chosen < 0)
        return;

    juce::ValueTree node;
    int index = 0;

    // Repeats the filter used for the names and counts only the nodes that pass it. For the
    // children DEVICE A, another type, DEVICE B and a choice of 1, A is number 0, the other node
    // is not counted and B is number 1, so node becomes B. Both loops must keep the same filter.
    for (const auto& device : devices)
        if (device.hasType (ModelIds::DEVICE) && index++ == chosen)
            node = device;

    saveSideFile (node, "*.device");
}

void ZarvinCommandTarget::loadDeviceFile()
{
    juce::ValueTree tree;

    // Two failures are told apart: a file that gave no tree, and a tree of another type. A device
    // is created only when the root node is a DEVICE.
    if (!ProjectFiles::browseAndLoadTree (tree, "*.device"))
        showMessage ("Device Load Failed", "The device could not be loaded");
    else if (!tree.hasType (ModelIds::DEVICE))
        showMessage ("Device Import Failed", "The file did not contain a valid Device");
    else
        DeviceManager::getInstance()->createDevice (tree);
}

// Hears of focus changes anywhere on the desktop while it exists. The desktop keeps only a pointer
// to the listener, so the destructor has to take it off again.
ZarvinCommandTarget::FocusMemory::FocusMemory (ZarvinCommandTarget& owner)
    : target (owner)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ZarvinCommandTarget::FocusMemory::~FocusMemory()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void ZarvinCommandTarget::FocusMemory::globalFocusChanged (juce::Component* focused)
{
    // A change to no focus, as when a menu opens, is skipped, so lastFocused still names the
    // component that had it before. deleteWhereFocused depends on this. Components of other
    // windows are skipped too.
    if (auto* window = dynamic_cast<juce::Component*> (&target); focused != nullptr && window != nullptr)
        if (window == focused || window->isParentOf (focused))
            lastFocused = focused;
}

void ZarvinCommandTarget::deleteWhereFocused()
{
    auto* self = dynamic_cast<juce::Component*> (this);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // A menu closed by its item leaves nothing focused: the item meant what had it before.
    if (focused == nullptr && focusMemory.lastFocused != nullptr && focusMemory.lastFocused->isShowing())
    {
        focused = focusMemory.lastFocused.getComponent();
        // The focus must really be given back: handleKeyPress further down sends the key to the
        // component that holds the keyboard focus, not to the one this variable names.
        focused->grabKeyboardFocus();
    }

    // In a text entry Delete removes the character after the caret, or the selected text.
    if (auto* editor = dynamic_cast<juce::TextEditor*> (focused))
    {
        // A read-only editor takes the command without a change, and the return keeps Backspace
        // from being sent to it as well.
        if (!editor->isReadOnly())
            editor->deleteForwards (false);

        return;
    }

    // Elsewhere it does what Backspace does there: the canvas removes its
    // selected items or cord, the devices panel its current device, a list its
    // selected rows. Backspace is bound to no command, so the key cannot come back here.
    auto* peer = focused != nullptr ? focused->getPeer() : self != nullptr ? self->getPeer() : nullptr;

    if (peer != nullptr)
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::backspaceKey));
}

void ZarvinCommandTarget::importArrangementFile()
{
    juce::ValueTree tree;

    // Works as loadDeviceFile does: the tree is filled from the chosen file, and only one whose
    // root is an ARRANGEMENT reaches the manager.
    if (!ProjectFiles::browseAndLoadTree (tree, "*.arrangement"))
        showMessage ("Arrangement Load Failed", "The Arrangement could not be loaded");
    else if (!tree.hasType (ModelIds::ARRANGEMENT))
        showMessage ("Arrangement Load Failed", "The file did not contain a valid Arrangement");
    else
        ArrangementManager::getInstance()->addArrangementTree (tree);
}

void ZarvinCommandTarget::exportArrangementFile()
{
    // Does not create a manager just to find it empty. A missing manager and a missing current
    // arrangement both give an invalid node and the same message.
    auto* manager = ArrangementManager::getInstanceWithoutCreating();
    const auto node = manager != nullptr ? manager->getCurrentArrangementTree() : juce::ValueTree();

    if (!node.isValid())
        showMessage ("No Arrangement Selected", "There was an error while trying to save the arrangement");
    else
        saveSideFile (node, "*.arrangement");
}

void ZarvinCommandTarget::emptyAutoSaveFolderAsked()
{
    const auto answer = DialogService::askQuestion (
        {"Empty Auto Save Folder",
         "This action will delete everything in the auto save folder and cannot be undone. Are you sure you want "
         "to proceed?",
         {"OK", "Cancel"}});

    // OK is 1. Cancel, or any other answer, leaves the folder as it is.
    if (answer != 1)
        return;

    const auto folder = autoSaveFolder();

    // The file system root is never emptied, whatever folder is set. The search lists direct
    // children only, since deleteRecursively removes what lies inside each of them, and the folder
    // itself stays.
    if (folder.isDirectory() && folder.getFullPathName() != "/")
        for (const auto& entry :
             folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            entry.deleteRecursively (false); // a link goes, never what it points at

    // The Auto Save submenu shows the folder's size, which has to be worked out again.
    menuItemsChanged();
}

void ZarvinCommandTarget::toggleRootFlag (const juce::Identifier& flag)
{
    // An absent property reads as false, so the first toggle sets it to true. The null undo
    // manager keeps the toggle out of the undo history.
    projectTree.setProperty (flag, !(bool) projectTree.getProperty (flag, false), nullptr);

    // Makes the manager ask getCommandInfo again, which moves the tick in the menu.
    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}

//==============================================================================
juce::StringArray ZarvinCommandTarget::getMenuBarNames()
{
    // The positions are the indexes that getMenuForIndex switches on, from 0 for File to 4 for
    // Help, and menuItemSelected tests for 0. A change of order has to be made in all three.
    return {"File", "Edit", "Tools", "Devices", "Help"};
}

juce::PopupMenu ZarvinCommandTarget::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    if (commandManager == nullptr)
        return menu;

    // Name, key, tick and active state come from the command manager, so an item needs only its
    // id. An id that is not registered adds no item, which is why the constructor sees to quit.
    const auto add = [this, &menu] (std::initializer_list<juce::CommandID> ids)
    {
        for (const auto id : ids)
            menu.addCommandItem (commandManager, id);
    };

    switch (topLevelMenuIndex)
    {
        case 0:
        {
            add ({Ids::newProject, Ids::save, Ids::saveAs, Ids::open});

            juce::PopupMenu recent;
            const auto files = recentFiles();

            // The id keeps the position in the full list, even where entries are left out. Of
            // three files with the second one missing, the menu holds base + 0 and base + 2, and
            // openRecentFile (2) still opens the third.
            for (int i = 0; i < files.size(); ++i)
                if (files[i].isNotEmpty() && juce::File (files[i]).existsAsFile())
                    recent.addItem (recentFilesBaseId + i, files[i]);

            menu.addSubMenu ("Open Recent", recent);
            menu.addSeparator();

            juce::PopupMenu autoSave;
            // Measured each time the File menu is built, so the text shows the folder's present
            // size.
            autoSave.addSectionHeader ("Size: " + AutoSaver::getAutoSaveFolderSizeText (autoSaveFolder()));
            autoSave.addCommandItem (commandManager, Ids::openAutoSaveFolder);
            autoSave.addCommandItem (commandManager, Ids::emptyAutoSaveFolder);
            menu.addSubMenu ("Auto Save", autoSave);
            menu.addSeparator();

            add ({Ids::loadPreset, Ids::importPreset});
            menu.addSeparator();
            add ({juce::StandardApplicationCommandIDs::quit});
            break;
        }
        case 1:
            add ({juce::StandardApplicationCommandIDs::undo, juce::StandardApplicationCommandIDs::redo});
            menu.addSeparator();
            add ({juce::StandardApplicationCommandIDs::cut, juce::StandardApplicationCommandIDs::copy,
                  juce::StandardApplicationCommandIDs::paste, juce::StandardApplicationCommandIDs::del});
            menu.addSeparator();
            add ({Ids::newScene, Ids::newMappingInput, Ids::newMappingOutput});
            menu.addSeparator();
            add ({Ids::arrangementManager});
            menu.addSeparator();
            add ({Ids::oscDestinations});
            menu.addSeparator();
            add ({Ids::globalMute, Ids::performMode});
            break;
        case 2:
            add ({Ids::mappingOverview});
            menu.addSeparator();
            // The glove inspectors' help sends users here to check the local Wi-Fi networks.
            add ({Ids::networkAnalyser});
            menu.addSeparator();
            add ({Ids::preferences});
            break;
        case 3:
            add ({Ids::saveDevice, Ids::loadDevice});
            menu.addSeparator();
            menu.addSectionHeader ("Orbek Gloves");
            add ({Ids::gloveSetup});
            break;
        case 4:
            add ({Ids::about});
            menu.addSeparator();
            add ({Ids::giveFeedback});
            menu.addSeparator();
            add ({Ids::documentation});
            menu.addSeparator();
            add ({Ids::communityGroup, Ids::chatServer});
            menu.addSeparator();
            add ({Ids::checkForUpdates});
            break;
        default:
            break;
    }

    return menu;
}

void ZarvinCommandTarget::menuItemSelected (int menuItemId, int topLevelMenuIndex)
{
    // Command items are carried out by the command manager, so only recent files are handled here.
    // The subtraction undoes the offset added in getMenuForIndex: base + 2 becomes index 2. An
    // index past the end of the list is turned down by openRecentFile.
    if (topLevelMenuIndex == 0 && menuItemId >= recentFilesBaseId)
        openRecentFile (menuItemId - recentFilesBaseId);
}
