// The commands and menus of the main window on a real window under Xvfb:
// every command invoked through the command manager with its effect on the
// project tree, the files and the dialogs asked; Open, Save and Undo driven
// with real key presses and menu clicks; each menu pictured in the gallery.

#include "ProgramWindowFixture.h"
#include "app/AppServices.h"
#include "app/ZarvinCommandTarget.h"
#include "app/ZarvinComponent.h"
#include "app/ZarvinWindow.h"
#include "core/DialogService.h"
#include "core/GlobalUndoManager.h"
#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "diagnostics/views/WifiAnalyserComponent.h"
#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"
#include "editors/canvas/Clipboard.h"
#include "editors/canvas/SceneComponent.h"
#include "editors/devices/DeviceManagerComponent.h"
#include "editors/toolbars/ToolbarComponent.h"
#include "inputdevices/ArduinoIds.h"
#include "model/Arrangement.h"
#include "model/ArrangementManager.h"
#include "model/ProjectFiles.h"
#include "outputs/PrivateTempFolder.h"
#include "platform/FileOpener.h"
#include "platform/SystemFolders.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "support/PopupMenuInput.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

namespace
{
using Ids = ZarvinCommandTarget::CommandIds;
namespace Input = zarvin::test::DesktopInput;

// Runs commands against the real window host and a scripted user: a test queues answers in
// user.answers and user.files, invokes a command, then checks the tree, the files and the titles
// collected in user.asked.
class CommandTest : public zarvin::test::ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();

        // The program's own road: a loaded project gets a new window, once
        // the command that asked has returned; the fixture follows it.
        startWindowHost();
        services->setProjectLoader (
            [this] (juce::ValueTree tree, const juce::File& loadedFrom)
            {
                juce::MessageManager::callAsync (
                    [this, tree, loadedFrom]
                    {
                        // The order matters: followHost() reads the host's new project and window,
                        // so before loadProject() it would pick up the old ones.
                        host->loadProject (tree, loadedFrom);
                        followHost();
                    });
            });
        followHost();
        // Starting as saved keeps New and Open from asking about unsaved changes unless a test
        // clears the flag.
        ProjectFiles::setProjectSaved (true);
    }

    // The two members are copies of what the host holds and go stale with each loaded project, so
    // this has to run after every load.
    void followHost()
    {
        project = services->getProject();
        component = host->getMainComponent();
    }

    ZarvinWindow* mainWindow() const { return host->getMainWindow(); }

    // A failed ASSERT leaves just this helper, and the calling test runs on.
    void showMainWindow() { ASSERT_TRUE (Input::showWindow (*mainWindow(), {20, 20, 1240, 685})); }

    /** Invokes the command, then lets what it posted run. */
    bool invoke (juce::CommandID id)
    {
        // With false the command runs before invokeDirectly() returns. Loading a project is
        // posted, though, so it happens in settle(), and project and component may have been
        // replaced by the time this returns. The result is false for a disabled command.
        const auto handled = commandManager.invokeDirectly (id, false);
        settle();
        return handled;
    }

    bool isActive (juce::CommandID id)
    {
        // Asks the component itself, so the flags are those of this moment and not a state the
        // command manager kept.
        juce::ApplicationCommandInfo info (id);
        component->getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    /** The open pop-up menu's window; null when none is open. */
    juce::Component* openMenu()
    {
        auto& desktop = juce::Desktop::getInstance();

        // Walks from the front window to the back and takes the first one showing that is not the
        // main window. An open tool window would match as well, so callers use this while none is
        // showing.
        for (int c = desktop.getNumComponents(); --c >= 0;)
            if (auto* shown = desktop.getComponent (c); shown != mainWindow() && shown->isShowing())
                return shown;

        return nullptr;
    }

    juce::ValueTree currentScene() { return Arrangement::getCurrentSceneTree(); }

    /** The first component of the type in the main window, depth first. */
    template <typename Type>
    static Type* find (juce::Component& root)
    {
        // The root itself can be the match. Null means that nothing below it has the type either.
        if (auto* found = dynamic_cast<Type*> (&root))
            return found;

        for (auto* child : root.getChildren())
            if (auto* found = find<Type> (*child))
                return found;

        return nullptr;
    }

    /** Opens the menu bar's menu with a click and clicks its entry at the position (separators counted). */
    bool chooseFromMenuBar (int menuIndex, int entryPosition)
    {
        auto& bar = component->getMenuBar();
        // The menu bar lays its names side by side, so a menu starts at the summed widths of those
        // before it: for index 1, the width of "File".
        int x = 0;

        for (int i = 0; i < menuIndex; ++i)
            x += bar.getLookAndFeel().getMenuBarItemWidth (bar, i, component->getMenuBarNames()[i]);

        const auto width =
            bar.getLookAndFeel().getMenuBarItemWidth (bar, menuIndex, component->getMenuBarNames()[menuIndex]);
        // Without the pause, this click and an earlier one nearby could be taken as a double
        // click.
        Input::waitOutDoubleClick();
        Input::clickIn (bar, {x, 0, width, bar.getHeight()});

        if (!zarvin::test::pumpUntil ([this] { return openMenu() != nullptr; }))
            return false;

        // A menu that has just opened does not take clicks yet, and an early one would be lost.
        zarvin::test::waitUntilMenuTakesClicks();
        const auto entries = zarvin::test::openMenuEntries();

        // The position counts from 0. One that is out of range gives false and leaves the menu
        // open.
        if (entryPosition >= entries.size())
            return false;

        Input::clickAndHold (entries[entryPosition]->getScreenBounds().getCentre());
        // A closed menu shows that the click was taken, not that the command has finished, so
        // callers wait for its effect themselves.
        const auto closed = zarvin::test::pumpUntil ([this] { return openMenu() == nullptr; });
        Input::waitOutDoubleClick();
        return closed;
    }

    juce::File file (const juce::String& name) { return temp.get().getChildFile (name); }

    static juce::StringArray menuItems (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        // The iterator stays on the top level, so a submenu such as "Open Recent" adds its own
        // title but not its contents.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.add (item.isSeparator ? juce::String ("-") : item.text);
        }

        return items;
    }
};
} // namespace

TEST_F (CommandTest, EveryCommandIsRegisteredWithItsKey)
{
    juce::Array<juce::CommandID> ids;
    component->getAllCommands (ids);
    // A new command changes this count, which is a reminder to look at the table and the menus
    // below as well.
    EXPECT_EQ (ids.size(), 41);

    // Names and key texts are compared to the letter, down to the space at the end of the last
    // "Join" entry. An empty key means that no key is assigned.
    const struct
    {
        juce::CommandID id;
        const char* name;
        const char* key;
    } cases[] = {
        {Ids::newProject, "New Project", "ctrl + N"},
        {Ids::save, "Save", "ctrl + S"},
        {Ids::saveAs, "Save As...", "ctrl + shift + S"},
        {Ids::open, "Open", "ctrl + O"},
        {juce::StandardApplicationCommandIDs::undo, "Undo", "ctrl + Z"},
        {juce::StandardApplicationCommandIDs::redo, "Redo", "ctrl + shift + Z"},
        {juce::StandardApplicationCommandIDs::del, "Delete", "delete"},
        {Ids::globalMute, "Global Mute", "alt + M"},
        {Ids::performMode, "Perform Mode", "alt + P"},
        {Ids::newScene, "New Scene", "shift + S"},
        {Ids::preferences, "Preferences", "ctrl + ,"},
        {Ids::chatServer, "Join the Orbek Discord server ", ""},
        {juce::StandardApplicationCommandIDs::quit, "Quit", "ctrl + Q"},
    };

    for (const auto& c : cases)
    {
        const auto* info = commandManager.getCommandForID (c.id);
        ASSERT_NE (info, nullptr) << c.name;
        EXPECT_EQ (info->shortName, c.name);
        const auto keys = commandManager.getKeyMappings()->getKeyPressesAssignedToCommand (c.id);
        // Compares the first key alone, so a command may have further keys without failing here.
        EXPECT_EQ (keys.isEmpty() ? juce::String() : keys[0].getTextDescription(), c.key) << c.name;
    }
}

TEST_F (CommandTest, TheFiveMenusHoldTheirItems)
{
    EXPECT_EQ (component->getMenuBarNames(), juce::StringArray ({"File", "Edit", "Tools", "Devices", "Help"}));

    // A dash is a separator. Order and separators matter, because other tests here click entries
    // by their position.
    const juce::StringArray expected[] = {
        {"New Project", "Save", "Save As...", "Open", "Open Recent", "-", "Auto Save", "-", "Load Preset",
         "Import Preset", "-", "Quit"},
        {"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Delete", "-", "New Scene", "New Mapping Input",
         "New Mapping Output", "-", "Arrangement Manager", "-", "OSC Destinations", "-", "Global Mute", "Perform Mode"},
        {"MIDI Mapping Overview", "-", "Wireless Network Analyser", "-", "Preferences"},
        {"Save Device", "Load Device", "-", "Orbek Gloves", "Orbek Glove Setup"},
        {"About", "-", "Give Feedback", "-", "Documentation", "-", "Join the Orbek Artists Facebook Group",
         "Join the Orbek Discord server ", "-", "Check For Updates"},
    };

    // The menus are looked up by index, so the name is left empty.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (menuItems (component->getMenuForIndex (i, {})), expected[i]) << i;

    // An index after the last menu gives an empty menu.
    EXPECT_TRUE (menuItems (component->getMenuForIndex (5, {})).isEmpty());
}

TEST_F (CommandTest, EnabledAndTickedStatesFollowTheProject)
{
    EXPECT_FALSE (isActive (Ids::save)); // nothing to save
    EXPECT_FALSE (isActive (juce::StandardApplicationCommandIDs::undo));
    EXPECT_FALSE (isActive (juce::StandardApplicationCommandIDs::redo));
    // A disabled command is refused by the command manager, so invoke() gives false and no dialog
    // is opened.
    EXPECT_FALSE (invoke (Ids::save));

    // An undoable edit: it makes the project unsaved, which enables Save, and fills the history,
    // which enables Undo.
    ASSERT_TRUE (invoke (Ids::newMappingInput));
    EXPECT_TRUE (isActive (Ids::save));
    EXPECT_TRUE (isActive (juce::StandardApplicationCommandIDs::undo));

    // Toggled without undo: Ctrl+Z does not take it back.
    ASSERT_TRUE (invoke (Ids::globalMute));
    EXPECT_TRUE ((bool) project[ModelIds::GlobalMute]);
    juce::ApplicationCommandInfo info (Ids::globalMute);
    component->getCommandInfo (Ids::globalMute, info);
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isTicked, 0);

    // The mute came after the new mapping input but left no entry in the history, so this undo
    // removes the input and the mute stays on.
    ASSERT_TRUE (invoke (juce::StandardApplicationCommandIDs::undo));
    EXPECT_TRUE ((bool) project[ModelIds::GlobalMute]);
    EXPECT_EQ (currentScene().getChildWithName (ModelIds::MAPPINGINPUTLIST).getNumChildren(), 0);

    ASSERT_TRUE (invoke (juce::StandardApplicationCommandIDs::redo));
    EXPECT_EQ (currentScene().getChildWithName (ModelIds::MAPPINGINPUTLIST).getNumChildren(), 1);

    ASSERT_TRUE (invoke (Ids::performMode));
    EXPECT_TRUE ((bool) project[ModelIds::PerformMode]);
}

TEST_F (CommandTest, EveryCommandIsEnabledOnceTheProgramIsWired)
{
    // Save, Undo and Redo follow the project (saved, with an empty history);
    // every window a command opens exists.
    const juce::Array<juce::CommandID> greyed = {Ids::save, juce::StandardApplicationCommandIDs::undo,
                                                 juce::StandardApplicationCommandIDs::redo};
    juce::Array<juce::CommandID> ids;
    component->getAllCommands (ids);

    // Each command is expected to be enabled unless it is in the list above, so a new command that
    // starts out disabled has to be added there.
    for (const auto id : ids)
        EXPECT_EQ (isActive (id), !greyed.contains (id)) << commandManager.getNameOfCommand (id);
}

TEST_F (CommandTest, CommandsWithoutAHandlerDoNothing)
{
    // The connection helper is not handled; the preset builder does nothing.
    juce::ApplicationCommandTarget::InvocationInfo helper (Ids::connectionHelper);
    // perform() is called directly, without the command manager, since its result tells handled
    // from unhandled: false for the helper, true for the builder although it does nothing.
    EXPECT_FALSE (component->perform (helper));
    juce::ApplicationCommandTarget::InvocationInfo builder (Ids::createPreset);
    EXPECT_TRUE (component->perform (builder));
}

TEST_F (CommandTest, ImportPresetCopiesTheChosenPresetIntoTheUserFolder)
{
    zarvin::platform::SystemFolders folders;
    folders.userApplicationData = temp.get().getChildFile ("appdata");
    // Sends the user's preset folder into the temporary folder. The override is static, so it has
    // to be cleared again at the end.
    zarvin::platform::SystemFolders::setOverride (folders);

    const auto chosen = file ("Groove.preset");
    const juce::String presetText ("<PRESET Name=\"Groove\"><SCENELIST><SCENE Title=\"A\"/></SCENELIST></PRESET>");
    ASSERT_TRUE (chosen.replaceWithText (presetText));
    const auto broken = file ("Broken.preset");
    ASSERT_TRUE (broken.replaceWithText ("<PRESET"));

    EXPECT_TRUE (isActive (Ids::importPreset));
    EXPECT_TRUE (isActive (Ids::loadPreset));

    // The choosers take these in order: the good preset for the first import and the broken one
    // for the second.
    user.files = {chosen, broken};
    ASSERT_TRUE (invoke (Ids::importPreset));
    ASSERT_TRUE (invoke (Ids::importPreset));
    EXPECT_EQ (user.asked, juce::StringArray ({"chooser *.preset", "Success", "chooser *.preset", "Error"}));

    const auto userFolder = folders.userApplicationData.getChildFile ("Zarvin/User Presets");
    // The preset is copied as it is, text for text, while a file that does not parse must leave
    // nothing in the user folder.
    EXPECT_EQ (userFolder.getChildFile ("Groove.preset").loadFileAsString(), presetText);
    EXPECT_FALSE (userFolder.getChildFile ("Broken.preset").exists());

    // Loading a file that is not a preset says so and changes nothing.
    user.asked.clear();
    user.files = {broken};
    // Counts the children of the current scene's parent, so an added scene shows as one more.
    const auto before = currentScene().getParent().getNumChildren();
    ASSERT_TRUE (invoke (Ids::loadPreset));
    EXPECT_EQ (user.asked, juce::StringArray ({"chooser *.preset", "Could Not Load Preset"}));
    EXPECT_EQ (currentScene().getParent().getNumChildren(), before);

    // A preset's scene joins the current arrangement.
    user.asked.clear();
    user.files = {chosen};
    ASSERT_TRUE (invoke (Ids::loadPreset));
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return currentScene().getParent().getNumChildren() == before + 1; }));
    // The added scene becomes the current one and is titled "Groove", not "A" as the scene inside
    // the preset is.
    EXPECT_EQ (currentScene()[ModelIds::Title].toString(), "Groove");

    zarvin::platform::SystemFolders::clearOverride();
}

TEST_F (CommandTest, TheGloveSetupCommandOpensTheWizard)
{
    showMainWindow();
    EXPECT_TRUE (isActive (Ids::gloveSetup));
    ASSERT_TRUE (invoke (Ids::gloveSetup));
    ASSERT_NE (waitForToolWindow ("Orbek Glove Setup"), nullptr);
    EXPECT_NE (toolContent<NgimuConfigurationComponent> ("Orbek Glove Setup"), nullptr);
}

TEST_F (CommandTest, TheToolsMenuOpensTheNetworkAnalyserTheHelpTextSendsUsersTo)
{
    showMainWindow();
    EXPECT_TRUE (isActive (Ids::networkAnalyser));
    // The help text names this menu entry in words, so renaming or moving the entry has to fail
    // here until the text follows.
    EXPECT_TRUE (HelpText::getText (4).contains ("Wireless Network Analyser (see Tools)"));

    // Tools, then its entry, with real clicks.
    auto& bar = component->getMenuBar();
    int x = 0;
    // Tools has index 2, so its left edge is the width of "File" plus that of "Edit".
    for (int i = 0; i < 2; ++i)
        x += bar.getLookAndFeel().getMenuBarItemWidth (bar, i, component->getMenuBarNames()[i]);
    const auto toolsWidth = bar.getLookAndFeel().getMenuBarItemWidth (bar, 2, "Tools");
    Input::clickIn (bar, {x, 0, toolsWidth, bar.getHeight()});
    ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return openMenu() != nullptr; }));
    Input::saveToGallery (*openMenu(), "commands-menu-tools-analyser", gallery());
    ASSERT_TRUE (zarvin::test::chooseFromOpenMenu (2)); // MIDI Mapping Overview, -, Wireless Network Analyser

    ASSERT_NE (waitForToolWindow ("Wireless Network Analyser"), nullptr);
    EXPECT_NE (toolContent<WifiAnalyserComponent> ("Wireless Network Analyser"), nullptr);
}

TEST_F (CommandTest, TheMicrobitHexFileCommandsSayTheFileIsMissingBeforeAskingWhereToSave)
{
    // No firmware file is installed beside the test program.
    for (const auto id : {Ids::hexUniversal, Ids::hexV1, Ids::hexV2})
    {
        user.asked.clear();
        user.notices.clear();
        user.files = {file ("chosen.hex")};
        ASSERT_TRUE (invoke (id));
        // The list has no chooser entry although a file was ready to be chosen, which proves that
        // the check comes before the question.
        EXPECT_EQ (user.asked, juce::StringArray ("Hex File Not Installed")) << commandManager.getNameOfCommand (id);
        ASSERT_EQ (user.notices.size(), 1);
        EXPECT_TRUE (user.notices[0].contains ("is not installed")) << user.notices[0];
        EXPECT_FALSE (file ("chosen.hex").exists());
    }
}

TEST_F (CommandTest, SaveAsWritesTheProjectAndRemembersIt)
{
    ProjectFiles::setProjectSaved (false);
    // Chosen without an extension; the command adds ".zarvin".
    user.files = {file ("Set")};

    ASSERT_TRUE (invoke (Ids::saveAs));

    EXPECT_TRUE (file ("Set.zarvin").existsAsFile());
    EXPECT_EQ (juce::ValueTree::fromXml (*juce::XmlDocument::parse (file ("Set.zarvin"))).getType(), ModelIds::ZARVIN);
    EXPECT_TRUE (ProjectFiles::isProjectSaved());
    // The title shows the file's name in brackets, without its extension.
    EXPECT_EQ (mainWindow()->getName(), "[Set]");
    // The newest recent file comes first.
    EXPECT_EQ (SettingsInterface::getInstance()->getRecentFiles()[0], file ("Set.zarvin").getFullPathName());

    // Save now writes to the same file without asking.
    ASSERT_TRUE (invoke (Ids::newScene));
    // The new scene makes the project unsaved again. Without it Save would be disabled and this
    // would fail.
    ASSERT_TRUE (invoke (Ids::save));
    // Still the one chooser from Save As, so Save used the remembered file.
    EXPECT_EQ (user.asked, juce::StringArray ({"chooser *.zarvin"}));
    EXPECT_TRUE (ProjectFiles::isProjectSaved());
}

TEST_F (CommandTest, NewProjectAsksOnlyWithUnsavedChanges)
{
    // The answers are 0 for cancel, 1 for save and 2 for don't save. In the last row no file is
    // queued, so the chooser comes back empty, and the project must then stay rather than be lost.
    const struct
    {
        const char* name;
        bool saved;
        int answer;
        bool replaced;
        juce::StringArray asked;
    } cases[] = {
        {"saved project", true, 0, true, {}},
        {"cancel", false, 0, false, {"Save Project"}},
        {"don't save", false, 2, true, {"Save Project"}},
        {"save, chooser cancelled", false, 1, false, {"Save Project", "chooser *.zarvin"}},
    };

    for (const auto& c : cases)
    {
        // Comparing ValueTrees with == asks whether both refer to the same underlying tree, not
        // whether the contents match, so a replaced project differs even when it looks the same.
        const auto before = project;
        ProjectFiles::setProjectSaved (c.saved);
        user.asked.clear();
        user.answers = {c.answer};

        // True even when the user cancels: the command was handled, it just changed nothing.
        ASSERT_TRUE (invoke (Ids::newProject)) << c.name;

        EXPECT_EQ (project != before, c.replaced) << c.name;
        EXPECT_EQ (user.asked, c.asked) << c.name;

        if (c.replaced)
        {
            EXPECT_FALSE (ProjectFiles::isProjectSaved()) << c.name;
            EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile()) << c.name;
        }
    }
}

TEST_F (CommandTest, OpenAndTheRecentFilesMenuLoadAProject)
{
    // A copy, so that marking it with PerformMode does not touch the running project. The mark
    // later proves that the stored file was loaded.
    auto stored = project.createCopy();
    stored.setProperty (ModelIds::PerformMode, true, nullptr);
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (stored, file ("Stored.zarvin"), true));
    ASSERT_TRUE (file ("Garbage.zarvin").replaceWithText ("not a project"));

    // Cancel in the question: no chooser.
    ProjectFiles::setProjectSaved (false);
    user.answers = {0};
    ASSERT_TRUE (invoke (Ids::open));
    EXPECT_EQ (user.asked, juce::StringArray ({"Load Project"}));

    // Chooser cancelled, or an unreadable file: an error, the project stays.
    ProjectFiles::setProjectSaved (true);
    const auto before = project;
    // An empty File stands for a cancelled chooser.
    for (const auto& chosen : {juce::File(), file ("Garbage.zarvin")})
    {
        user.asked.clear();
        user.files = {chosen};
        ASSERT_TRUE (invoke (Ids::open));
        EXPECT_EQ (user.asked, juce::StringArray ({"chooser *.zarvin", "Project Load Error"}));
        EXPECT_EQ (project, before);
    }

    user.files = {file ("Stored.zarvin")};
    ASSERT_TRUE (invoke (Ids::open));
    EXPECT_TRUE ((bool) project[ModelIds::PerformMode]);
    EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), file ("Stored.zarvin"));

    // The recent files: a missing file leaves a gap in the ids.
    auto* settings = SettingsInterface::getInstance();
    // The last file added comes first, so the list reads Garbage 0, Stored 1, Gone 2. Gone does
    // not exist and is left out of the menu, which leaves the ids 0 and 1.
    settings->addRecentFile (file ("Gone.zarvin"));
    settings->addRecentFile (file ("Stored.zarvin"));
    settings->addRecentFile (file ("Garbage.zarvin"));
    const auto fileMenu = component->getMenuForIndex (0, "File");
    juce::Array<int> ids;
    // With true the iterator also enters submenus, where the recent files are. The base id
    // separates them from the command entries.
    for (juce::PopupMenu::MenuItemIterator it (fileMenu, true); it.next();)
        if (it.getItem().itemID >= ZarvinCommandTarget::recentFilesBaseId)
            ids.add (it.getItem().itemID - ZarvinCommandTarget::recentFilesBaseId);
    EXPECT_EQ (ids, juce::Array<int> ({0, 1}));

    user.asked.clear();
    ProjectFiles::setProjectSaved (true);
    // Does what the menu does on a click: base id plus the position in the recent files, here
    // Garbage.
    component->menuItemSelected (ZarvinCommandTarget::recentFilesBaseId + 0, 0);
    settle();
    EXPECT_EQ (user.asked.joinIntoString ("|"), "Project Load Error");

    // PerformMode is already on from the first load, so it is switched off to make the second load
    // visible. The edit can mark the project as changed, hence the saved flag afterwards, which
    // avoids the question.
    project.setProperty (ModelIds::PerformMode, false, nullptr);
    ProjectFiles::setProjectSaved (true);
    component->menuItemSelected (ZarvinCommandTarget::recentFilesBaseId + 1, 0);
    settle();
    EXPECT_TRUE ((bool) project[ModelIds::PerformMode]);

    component->menuItemSelected (ZarvinCommandTarget::recentFilesBaseId + 2, 0); // missing: nothing
    settle();
    // Still the single message from Garbage: neither the good file nor the missing one added
    // another.
    EXPECT_EQ (user.asked.joinIntoString ("|"), "Project Load Error");
}

TEST_F (CommandTest, DeviceAndArrangementFilesLeaveTheSavedFlagAlone)
{
    auto devices = project.getChildWithName (ModelIds::DEVICEMANGER);
    juce::ValueTree device (ModelIds::DEVICE);
    device.setProperty (DeviceIds::UserDeviceName, "Left hand", nullptr);
    devices.appendChild (device, nullptr);
    // Saving a device or an arrangement is not saving the project, so the flag has to be false
    // here and remain false after both exports.
    ProjectFiles::setProjectSaved (false);

    // Names typed without an extension get the one the chooser's filter names.
    user.listChoice = 0;
    user.files = {file ("Left")};
    ASSERT_TRUE (invoke (Ids::saveDevice));
    EXPECT_EQ (user.listed, juce::StringArray ({"Left hand"}));
    EXPECT_TRUE (file ("Left.device").existsAsFile());
    EXPECT_FALSE (ProjectFiles::isProjectSaved());

    user.files = {file ("Current")};
    ASSERT_TRUE (invoke (Ids::exportArrangement));
    EXPECT_TRUE (file ("Current.arrangement").existsAsFile());
    EXPECT_FALSE (file ("Left").exists() || file ("Current").exists());
    EXPECT_FALSE (ProjectFiles::isProjectSaved());

    // Imports: a wrong root or no file is reported; the right one joins the project.
    const auto arrangements = project.getChildWithName (ModelIds::ARRANGEMENTMANAGER);
    const int count = arrangements.getNumChildren();
    // Each import is tried with a file of the wrong kind and with no file. For devices the two
    // cases have different messages, for arrangements the same one.
    const struct
    {
        juce::CommandID id;
        juce::File chosen;
        const char* message;
    } failures[] = {
        {Ids::loadDevice, file ("Current.arrangement"), "Device Import Failed"},
        {Ids::loadDevice, {}, "Device Load Failed"},
        {Ids::importArrangement, file ("Left.device"), "Arrangement Load Failed"},
        {Ids::importArrangement, {}, "Arrangement Load Failed"},
    };

    for (const auto& f : failures)
    {
        user.asked.clear();
        user.files = {f.chosen};
        ASSERT_TRUE (invoke (f.id));
        // Looks for the message among the entries because the chooser is recorded in the same
        // list.
        EXPECT_TRUE (user.asked.contains (f.message)) << f.message;
    }

    user.files = {file ("Current.arrangement")};
    ASSERT_TRUE (invoke (Ids::importArrangement));
    EXPECT_EQ (arrangements.getNumChildren(), count + 1);
    // The imported arrangement goes to the end and becomes the current one. Indices count from 0,
    // so its index equals the number there were before.
    EXPECT_EQ ((int) arrangements[ModelIds::CurrentArrangement], count);
}

TEST_F (CommandTest, AutoSaveFolderCommands)
{
    const auto folder = services->getAutoSaveFolder();
    // The folder need not exist beforehand: the command creates it before opening it.
    ASSERT_TRUE (invoke (Ids::openAutoSaveFolder));
    EXPECT_TRUE (folder.isDirectory());
    ASSERT_EQ (launched.size(), 1u);
    // The last argument of the recorded command line is what gets opened.
    EXPECT_EQ (launched[0].back(), folder.getFullPathName().toStdString());

    ASSERT_TRUE (folder.getChildFile ("a.zarvin").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("inner").getChildFile ("b.zarvin").create());
    const auto outside = temp.get().getChildFile ("Keep");
    ASSERT_TRUE (outside.getChildFile ("kept.txt").create());
    // The link lies in the auto-save folder and points outside it, so emptying has to remove the
    // link and not go through it.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("link"), true));

    user.answers = {0}; // Cancel
    ASSERT_TRUE (invoke (Ids::emptyAutoSaveFolder));
    // Cancel keeps all three top-level entries: a.zarvin, inner and link.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);

    user.answers = {1}; // OK
    ASSERT_TRUE (invoke (Ids::emptyAutoSaveFolder));
    EXPECT_TRUE (folder.isDirectory());
    // Everything inside goes, subfolders included, but the folder itself stays.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (outside.getChildFile ("kept.txt").existsAsFile()); // a link's target stays
}

TEST_F (CommandTest, WebPagesOpenThroughTheFileOpener)
{
    for (const auto id : {Ids::documentation, Ids::communityGroup, Ids::chatServer})
        ASSERT_TRUE (invoke (id));

    ASSERT_EQ (launched.size(), 3u);
    EXPECT_EQ (launched[0].back(), ZarvinCommandTarget::getWebPages().documentation.toStdString());

    // Each of these is refused: another scheme, script text, something that would read as a
    // command-line option, and an https address without a host. The count below stays at 3, so
    // nothing was launched.
    for (const auto* address : {"file:///etc/passwd", "javascript:alert(1)", "-x", "https://"})
        EXPECT_FALSE (ZarvinCommandTarget::openWebPage (address)) << address;

    EXPECT_EQ (launched.size(), 3u);
}

TEST_F (CommandTest, KeysAndMenuClicksDriveSaveOpenAndUndo)
{
    showMainWindow();
    const auto gallery = juce::File (ZARVIN_GALLERY_DIR);

    // Ctrl+Shift+M is greyed; Ctrl+Z with an edit to undo takes it back.
    ASSERT_TRUE (invoke (Ids::newScene));
    const auto arrangement = project.getChildWithName (ModelIds::ARRANGEMENTMANAGER).getChild (0);
    // The starting project has one scene and the command added the second.
    ASSERT_EQ (arrangement.getNumChildren(), 2);
    // Starts a transaction of its own for the title, so that Ctrl+Z takes back the rename and not
    // the new scene as well.
    getGlobalUndoManager()->beginNewTransaction();
    arrangement.getChild (1).setProperty (ModelIds::Title, "Chorus", getGlobalUndoManager());
    Input::pressKeys ({"ctrl+z"});
    // Real key presses arrive through the window system, so their effect has to be waited for.
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return arrangement.getChild (1)[ModelIds::Title] != "Chorus"; }));

    // Ctrl+S on an unsaved project asks for a file.
    user.files = {file ("Keys.zarvin")};
    Input::pressKeys ({"ctrl+s"});
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return file ("Keys.zarvin").existsAsFile(); }));
    EXPECT_TRUE (ProjectFiles::isProjectSaved());

    // Each menu opened by a click, pictured.
    const char* names[] = {"file", "edit", "tools", "devices", "help"};
    auto& bar = component->getMenuBar();
    // Carried along through the loop: each menu starts where the one before it ended.
    int x = 0;
    for (int i = 0; i < 5; ++i)
    {
        const auto width = bar.getLookAndFeel().getMenuBarItemWidth (bar, i, component->getMenuBarNames()[i]);
        Input::clickIn (bar, {x, 0, width, bar.getHeight()});
        x += width;
        ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return openMenu() != nullptr; })) << names[i];
        Input::saveToGallery (*openMenu(), juce::String ("commands-menu-") + names[i], gallery);

        // A click outside the menu (on the empty inspector host) closes it.
        auto& inspectorHost = component->getInspectorHost();
        // Closing the menu matters for the next round, where openMenu() would otherwise find this
        // one and picture it again.
        Input::clickAndHold (inspectorHost.localPointToGlobal (inspectorHost.getLocalBounds().getCentre()));
        ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return openMenu() == nullptr; }));
    }
    Input::saveToGallery (*mainWindow(), "commands-main-window", gallery);

    // Open from the File menu: its fourth item.
    auto stored = project.createCopy();
    stored.setProperty (ModelIds::GlobalMute, true, nullptr);
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (stored, file ("Muted.zarvin"), true));
    user.files = {file ("Muted.zarvin")};
    const auto before = project;
    // The first 20 pixels of the bar lie within "File".
    Input::clickIn (bar, {0, 0, 20, bar.getHeight()});
    ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return openMenu() != nullptr; }));
    const auto menuBounds = openMenu()->getScreenBounds();
    int itemWidth = 0, itemHeight = 0;
    // Only the height is used. It comes from the look and feel that also lays out the menu, so the
    // position follows a changed style.
    bar.getLookAndFeel().getIdealPopupMenuItemSize ("Open", false, -1, itemWidth, itemHeight);
    const auto border = bar.getLookAndFeel().getPopupMenuBorderSize();
    // Open has three plain items above it and no separator, so its middle is the border plus 3.5
    // item heights below the menu's top.
    Input::clickAndHold ({menuBounds.getX() + 30, menuBounds.getY() + border + itemHeight * 3 + itemHeight / 2});
    // The load is posted and gives the program a new window. From here on, bar belongs to the old
    // one and must not be used.
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return project != before; }));
    EXPECT_TRUE ((bool) project[ModelIds::GlobalMute]);
    EXPECT_TRUE (user.asked.contains ("chooser *.zarvin"));
}

TEST_F (CommandTest, TheDeleteKeyAndEditDeleteRemoveWhatBackspaceRemoves)
{
    // Three mapping inputs on the canvas, one with a cord, and two devices in the devices panel.
    ASSERT_TRUE (invoke (Ids::newMappingInput));
    ASSERT_TRUE (invoke (Ids::newMappingInput));
    ASSERT_TRUE (invoke (Ids::newMappingInput));

    // Two different ids, so that the end of the test can tell which device was removed.
    for (int id : {20001, 20002})
        DeviceManager::getInstance()->createDevice (
            juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceType, ArduinoIds::deviceType.toString()},
                                                {DeviceIds::DeviceUniqueId, id}}));

    showMainWindow();
    auto* canvas = find<SceneComponent> (*component);
    auto* devicesPanel = find<DeviceManagerComponent> (*component);
    ASSERT_NE (canvas, nullptr);
    ASSERT_NE (devicesPanel, nullptr);
    const auto inputs = currentScene().getChildWithName (ModelIds::MAPPINGINPUTLIST);
    auto devices = project.getChildWithName (ModelIds::DEVICEMANGER);
    // The nodes are built from the tree and may appear later than the data, so the canvas has to
    // show all three before one is clicked.
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return canvas->isShowing() && canvas->getNumInputNodes() == 3; }));
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return devices.getNumChildren() == 2; }));
    // Counted from 0 with the separator: Undo 0, Redo 1, separator 2, Cut 3, Copy 4, Paste 5,
    // Delete 6. The click further down relies on this position.
    EXPECT_EQ (menuItems (component->getMenuForIndex (1, {}))[6], "Delete");

    // Clicks the node and waits until exactly one item is selected, since Delete sent earlier
    // would find nothing to remove.
    const auto select = [&] (juce::Component& node)
    {
        Input::waitOutDoubleClick();
        Input::click (node);
        return zarvin::test::pumpUntil ([&] { return Clipboard::getSelection().size() == 1; });
    };

    // The Delete key on a selected node.
    ASSERT_TRUE (select (*canvas->getInputNode (0)));
    Input::pressKeys ({"Delete"});
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return inputs.getNumChildren() == 2; }));
    // The undo step carries this name, so the deletion went through the undo manager.
    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Delete Selected Items");

    // Edit > Delete, the seventh entry of the Edit menu.
    ASSERT_TRUE (select (*canvas->getInputNode (1)));
    ASSERT_TRUE (chooseFromMenuBar (1, 6));
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return inputs.getNumChildren() == 1; }));

    // The Delete key on the selected device tile's panel removes that device.
    devices.setProperty (DeviceIds::CurrentDevice, 0, nullptr);
    devicesPanel->grabKeyboardFocus();
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return devicesPanel->hasKeyboardFocus (true); }));
    Input::pressKeys ({"Delete"});
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return devices.getNumChildren() == 1; }));
    // Device 0 was 20001, so the one that remains must be 20002.
    EXPECT_EQ ((int) devices.getChild (0)[DeviceIds::DeviceUniqueId], 20002);

    // In a text entry Delete edits the text and removes nothing else.
    auto& sceneName = dynamic_cast<ToolbarComponent&> (component->getToolbar()).getSceneNameLabel();
    currentScene().setProperty (ModelIds::Title, "Intro", nullptr);
    Input::click (sceneName);
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return sceneName.isBeingEdited(); }));
    // Home puts the caret before the "I", Delete removes it, and Return commits the edit: "Intro"
    // becomes "ntro".
    Input::pressKeys ({"Home", "Delete", "Return"});
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return currentScene()[ModelIds::Title] == "ntro"; }));
    // One input and one device are still there, so the key went to the text entry alone.
    EXPECT_EQ (inputs.getNumChildren(), 1);
    EXPECT_EQ (devices.getNumChildren(), 1);
}

TEST_F (CommandTest, AboutNamesTheVersionAndTheLicence)
{
    ASSERT_TRUE (invoke (Ids::about));
    ASSERT_EQ (user.asked, juce::StringArray ({"About Zarvin"}));
    ASSERT_EQ (user.messages.size(), 1);
    // The line break right after the number makes sure that the version is not followed by more
    // text.
    EXPECT_TRUE (user.messages[0].startsWith ("Zarvin 1.0.8\n")) << user.messages[0];
    EXPECT_TRUE (user.messages[0].contains ("GNU General Public License, version 3 or later"));
    EXPECT_TRUE (user.messages[0].contains ("https://www.gnu.org/licenses/gpl-3.0.html"));
}

// The window system's events can wait unseen in the program's queue while the mouse is
// still: the menu chosen from stayed painted on the main window behind the window it opened.
TEST_F (CommandTest, AMenuClosedByItsCommandLeavesNothingPaintedBehind)
{
    showMainWindow();

    // Devices > Orbek Glove Setup, the fifth entry (separator and section header counted);
    // the mouse stays where the entry was.
    juce::Rectangle<int> menuArea;
    auto& bar = component->getMenuBar();
    int x = 0;
    // Devices has index 3, so the widths of the three menus to its left are added up.
    for (int i = 0; i < 3; ++i)
        x += bar.getLookAndFeel().getMenuBarItemWidth (bar, i, component->getMenuBarNames()[i]);
    const auto width = bar.getLookAndFeel().getMenuBarItemWidth (bar, 3, component->getMenuBarNames()[3]);
    Input::clickIn (bar, {x, 0, width, bar.getHeight()});
    ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return openMenu() != nullptr; }));
    zarvin::test::waitUntilMenuTakesClicks();
    // Has to be read while the menu is open, as its window is gone after the click.
    menuArea = openMenu()->getScreenBounds();
    const auto entries = zarvin::test::openMenuEntries();
    // Save Device, Load Device, a separator, the section header and the setup entry make five. The
    // fixed count guards the index 4 used next.
    ASSERT_EQ (entries.size(), 5);
    Input::clickAndHold (entries[4]->getScreenBounds().getCentre());

    auto* setup = waitForToolWindow ("Orbek Glove Setup");
    ASSERT_NE (setup, nullptr);
    zarvin::test::pumpFor (1500); // many frames of both windows

    // The display's picture of the main window, where the menu was and the new window is not,
    // against the main window drawn afresh.
    const auto shot = temp.get().getChildFile ("after-menu.png");
    // The import tool names a window by its X11 id in hexadecimal, which is the peer's native
    // handle.
    const auto id = "0x" + juce::String::toHexString (
                               (juce::int64) (juce::pointer_sized_int) mainWindow()->getPeer()->getNativeHandle());
    // Takes the pixels from the display server, where leftovers of the menu would show. The tool
    // prints nothing when it succeeds, so any output counts as a failure.
    ASSERT_TRUE (Input::runTool ({"import", "-window", id, shot.getFullPathName()}).isEmpty());
    const auto onScreen = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (onScreen.isValid());
    // Has the component paint itself into an image, which gives the picture as it should be
    // without the menu.
    const auto drawn = mainWindow()->createComponentSnapshot (mainWindow()->getLocalBounds());

    // The areas are in screen coordinates and both images start at the window's corner, so this
    // offset is subtracted from each pixel's position.
    const auto origin = mainWindow()->getScreenPosition();
    const auto covered = setup->getScreenBounds();
    int compared = 0, different = 0;

    for (int y = menuArea.getY(); y < menuArea.getBottom(); ++y)
        for (int px = menuArea.getX(); px < menuArea.getRight(); ++px)
        {
            // The new window lies over these pixels on the display, so they say nothing about the
            // menu.
            if (covered.contains (px, y))
                continue;

            const auto a = onScreen.getPixelAt (px - origin.x, y - origin.y);
            const auto b = drawn.getPixelAt (px - origin.x, y - origin.y);
            ++compared;
            // Adds up the differences of the three channels and allows 24, so slight rounding does
            // not count: 8 in each channel passes, 9 in each makes 27 and counts.
            different += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                                     std::abs (a.getBlue() - b.getBlue()) >
                                 24
                             ? 1
                             : 0;
        }

    // If the new window covered nearly the whole menu area, the comparison would prove nothing, so
    // a minimum of compared pixels is required.
    ASSERT_GT (compared, 1000);
    // Fewer than one pixel in fifty may differ: of 50,000 compared, at most 999.
    EXPECT_LT (different, compared / 50) << different << " of " << compared << " pixels still show the menu";
    // Copies the picture to the gallery, outside the test's temporary folder.
    shot.copyFileTo (juce::File (ZARVIN_GALLERY_DIR).getChildFile ("commands-after-menu-on-screen.png"));
}
