// The composition root: after install() the program's hooks work (every
// registered device type makes its device, pasting reaches the real scene,
// device conversion loads the converted project, the recent files reach the
// settings, "GlobalMute" reaches the outputs), and uninstall() leaves no
// singleton, hook or settings instance behind.

#include "IsolatedServices.h"
#include "app/AppServices.h"
#include "app/WebCommunicationManager.h"
#include "core/EngineHost.h"
#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/canvas/Clipboard.h"
#include "editors/instruments/InstrumentSelectorComponent.h"
#include "editors/toolbars/ToolbarViews.h"
#include "inputdevices/MicrobitManager.h"
#include "inputdevices/PhoneDiscoverer.h"
#include "model/Arrangement.h"
#include "model/ArrangementManager.h"
#include "model/ProjectFiles.h"
#include "model/SoloManager.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OutputDevice.h"
#include "outputs/PrivateTempFolder.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
/** Answers every dialog with its last button (cancel) and counts them. */
struct CancellingAnswerer : DialogService::Answerer
{
    // Returning 0 counts as cancel, so code that asks before a destructive step gives up and the
    // test runs on without a window.
    int answerQuestion (const DialogService::Question&) override
    {
        ++questions;
        return 0;
    }

    // Lets a test tell a cancelled action from one that failed without asking.
    int questions = 0;
};

class AppServicesTest : public ::testing::Test
{
protected:
    // Passes the address of standIns, so a test can still set phoneNetwork after install() and
    // before the discoverer is made.
    AppServices::Options options() { return zarvin::test::isolatedServices (temp.get(), &standIns); }

    // Builds a node with just a type and an id, without a parent. Passing nullptr as the undo
    // manager keeps these edits out of the undo history.
    static juce::ValueTree deviceNode (const juce::String& type, int uniqueId)
    {
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, type, nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, uniqueId, nullptr);
        return node;
    }

    // Members are destroyed in reverse order: scopedAnswerer goes first, while the answerer it
    // refers to still exists, and the folder goes last.
    zarvin::test::PrivateTempFolder temp;
    zarvin::test::EngineStandIns standIns;
    CancellingAnswerer answerer;
    DialogService::ScopedAnswerer scopedAnswerer{answerer};
};
} // namespace

TEST_F (AppServicesTest, EveryRegisteredDeviceTypeMakesItsDevice)
{
    AppServices services (options());
    services.install();
    standIns.phoneNetwork = PhoneNetwork{0, 0}; // the phone device's discoverer on a free port

    const auto types = DeviceManager::getDeviceTypes();

    // These names are the least that must be registered. Further types are allowed, and the loop
    // below makes a device of those as well.
    for (const auto* expected : {"NgimuGloveDevice", "OrbekGloveDevice", "XsensSuitDevice", "OscInterfaceDevice",
                                 "LeapMotionDevice", "MicrobitDevice", "ArduinoDevice", "VektaDevice"})
        EXPECT_TRUE (types.contains (expected)) << expected;

    for (const auto& type : types)
    {
        SCOPED_TRACE (type);
        // The node belongs to no project, so making a device must not depend on one. Reading the
        // type back catches a maker registered under another type's name.
        auto device = DeviceManager::makeDevice (deviceNode (type, 12000));
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getDeviceType().toString(), type);
    }

    // The micro:bit registry the devices made goes with the device manager.
    ASSERT_NE (MicrobitManager::getInstanceWithoutCreating(), nullptr);
    // Makes the manager if the static calls above have not, so that deleteInstance() has one to
    // destroy and the registry's removal is really exercised.
    DeviceManager::getInstance();
    DeviceManager::deleteInstance();
    EXPECT_EQ (MicrobitManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (PhoneDiscoverer::getInstanceWithoutCreating(), nullptr);

    services.uninstall();
    PhoneDiscoverer::deleteInstance();
    standIns.phoneNetwork.reset();
}

TEST_F (AppServicesTest, InstallMakesTheProgramWideServices)
{
    AppServices services (options());
    services.install();

    // Compares addresses: the global accessors must hand out the very objects this instance owns,
    // not equal copies.
    EXPECT_EQ (AppServices::getInstance(), &services);
    EXPECT_EQ (SettingsInterface::getInstance(), &services.getSettings());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &services.getLookAndFeel());
    EXPECT_EQ (DialogService::getAnswerer(), &answerer); // tests keep answering their own dialogs
    EXPECT_EQ (&EngineHost::get(), &services);           // the engine's host: instruments, project, windows
    ASSERT_NE (services.getToolbarViews(), nullptr);
    // Must stop the test when it fails, because the next line calls the hook and an empty
    // std::function throws.
    ASSERT_TRUE (ToolbarViews::get().instrumentSelector != nullptr) << "the add-instrument button has its chooser";
    EXPECT_NE (dynamic_cast<InstrumentSelectorComponent*> (ToolbarViews::get().instrumentSelector().get()), nullptr);
    ASSERT_NE (services.getOscControl(), nullptr);
    EXPECT_TRUE (services.getOscControl()->isListening());
    ASSERT_NE (services.getMidiControl(), nullptr);

    // The MIDI and OSC output managers are looked up only after this second step; install() alone
    // is not expected to provide them.
    services.startServices();
    ASSERT_NE (MidiOutputManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_NE (MidiOutputManager::getInstanceWithoutCreating()->getVirtualPort(), nullptr);
    EXPECT_NE (OscDestinationManager::getInstanceWithoutCreating(), nullptr);

    services.uninstall();
}

TEST_F (AppServicesTest, WithDialogWindowsTheWindowsAnswer)
{
    auto o = options();
    // Set on a copy of the options, before the services are constructed from them. Without it the
    // fixture's answerer stays in place, as the test above checks.
    o.showDialogWindows = true;
    AppServices services (o);
    services.install();

    EXPECT_NE (dynamic_cast<DialogWindows*> (DialogService::getAnswerer()), nullptr);

    services.uninstall();
    // The fixture's answerer was set before install(), so uninstall() has to put back the earlier
    // one and not just clear it.
    EXPECT_EQ (DialogService::getAnswerer(), &answerer);
}

TEST_F (AppServicesTest, PastingPutsCopiesWithNewIdsIntoTheCurrentScene)
{
    AppServices services (options());
    services.install();
    // An invalid tree stands for a new project, which must already hold a current scene with an
    // input list for the paste to land in.
    services.loadProject ({});

    const auto scene = Arrangement::getCurrentSceneTree();
    ASSERT_TRUE (scene.isValid());
    auto inputs = scene.getChildWithName (ModelIds::MAPPINGINPUTLIST);
    ASSERT_TRUE (inputs.isValid());

    juce::ValueTree copied (ModelIds::MAPPINGINPUT);
    copied.setProperty (ModelIds::UniqueId, (juce::int64) 5, nullptr);
    Clipboard::copyTree (copied);
    // Serves as the old count and as the index of the pasted node: with 0 inputs before, the copy
    // is child 0 and the count becomes 1.
    const int before = inputs.getNumChildren();

    Clipboard::paste();

    ASSERT_EQ (inputs.getNumChildren(), before + 1);
    // The clipboard tree carries id 5. A paste that kept it would leave two inputs with one id as
    // soon as the original was in the scene too.
    EXPECT_NE ((juce::int64) inputs.getChild (before)[ModelIds::UniqueId], (juce::int64) 5);

    // A copied scene becomes a second scene of the current arrangement.
    auto arrangement = scene.getParent();
    const int scenesBefore = arrangement.getNumChildren();
    Clipboard::copyTree (scene);
    Clipboard::paste();
    EXPECT_EQ (arrangement.getNumChildren(), scenesBefore + 1);

    services.uninstall();
}

TEST_F (AppServicesTest, DeviceConversionLoadsTheConvertedProject)
{
    AppServices services (options());
    services.install();

    juce::ValueTree project (ModelIds::ZARVIN);
    juce::ValueTree devices (ModelIds::DEVICEMANGER);
    devices.appendChild (deviceNode ("XsensSuitDevice", 12345), nullptr);
    project.appendChild (devices, nullptr);
    services.loadProject (project);

    // The device appears some time after the project is loaded, so the message loop has to run
    // until it does; converting earlier would find no device 12345.
    ASSERT_TRUE (zarvin::test::pumpUntil ([] { return DeviceManager::getInstance()->getDevice (12345) != nullptr; }));

    DeviceManager::getInstance()->convertDevice (12345, "ArduinoDevice");

    // Fetches the project again because conversion loads a new one, and the local tree may be the
    // old. The node is checked without pumping, so it must have changed by the time
    // convertDevice() returns.
    const auto converted = services.getProject().getChildWithName (ModelIds::DEVICEMANGER).getChild (0);
    EXPECT_EQ (converted[DeviceIds::DeviceType].toString(), "ArduinoDevice");
    // The suit's device goes on the "DeviceManager" thread; the Arduino made from the converted node takes its place.
    EXPECT_TRUE (zarvin::test::pumpUntil (
        []
        {
            // The id stays 12345 through the conversion and cannot tell old from new. Hence the
            // type is compared too, and the count of 1 shows that the suit's device has left.
            auto* manager = DeviceManager::getInstance();
            return manager->getNumDevices() == 1 && manager->getDevice (12345) != nullptr &&
                   manager->getDevice (12345)->getDeviceType().toString() == "ArduinoDevice";
        }));

    services.uninstall();
}

TEST_F (AppServicesTest, TheArrangementsAnswerForDeviceReferencesAndTheProjectRoot)
{
    {
        // The inner block destroys the services before the second half, which builds an
        // arrangement manager without them.
        AppServices services (options());
        services.install();

        juce::ValueTree project (ModelIds::ZARVIN);
        juce::ValueTree devices (ModelIds::DEVICEMANGER);
        devices.appendChild (deviceNode ("XsensSuitDevice", 12345), nullptr);
        project.appendChild (devices, nullptr);
        services.loadProject (project);
        // Comparing two ValueTrees tests whether they share one underlying node, so a copy with
        // equal content would fail here.
        EXPECT_EQ (OutputDevice::getProjectRoot(), services.getProject());

        // A mapping input of the current scene uses the device: removing it asks first.
        auto inputs = Arrangement::getCurrentSceneTree().getChildWithName (ModelIds::MAPPINGINPUTLIST);
        ASSERT_TRUE (inputs.isValid());
        juce::ValueTree input (ModelIds::MAPPINGINPUT);
        // setProperty() returns the tree itself, which lets the identifier child be built and
        // appended in one expression.
        input.appendChild (
            juce::ValueTree (ModelIds::INPUTIDENTIFIER).setProperty (DeviceIds::DeviceUniqueId, 12345, nullptr),
            nullptr);
        inputs.appendChild (input, nullptr);
        // Confirms the starting point: one reference to 12345, so the removal below has a reason
        // to ask.
        ASSERT_EQ (ArrangementManager::countDeviceReferencesOfInstance (12345), 1);

        auto* manager = DeviceManager::getInstance();
        // removeCurrentDevice() takes no argument and acts on the selected device, so the
        // selection has to come first.
        manager->selectDevice (services.getProject().getChildWithName (ModelIds::DEVICEMANGER).getChild (0));
        EXPECT_FALSE (manager->removeCurrentDevice()); // the answerer cancels
        // Exactly one question shows that the false above came from the cancelled dialog and not
        // from an early return.
        EXPECT_EQ (answerer.questions, 1);

        services.uninstall();
    }

    // The hooks went with the services: an arrangement manager alone answers nothing.
    juce::ValueTree root (ModelIds::ZARVIN);
    juce::ValueTree arrangements (ModelIds::ARRANGEMENTMANAGER);
    root.appendChild (arrangements, nullptr);
    ArrangementManager::bindProject (arrangements);
    EXPECT_FALSE (OutputDevice::getProjectRoot().isValid());
    // No services own this manager, so the test deletes it itself; otherwise it would outlive the
    // local tree it was bound to and reach the next test.
    ArrangementManager::deleteInstance();
}

TEST_F (AppServicesTest, GlobalMuteOfTheOpenProjectReachesTheOutputs)
{
    AppServices services (options());
    services.install();

    juce::ValueTree muted (ModelIds::ZARVIN);
    // Set before loading, so the first check covers the value read when a project opens. The later
    // writes to root cover changes made while it is open.
    muted.setProperty (ModelIds::GlobalMute, true, nullptr);
    // Keeps the loaded root, which the test still needs for writing after another project has
    // replaced it.
    auto root = services.loadProject (muted);
    EXPECT_TRUE (OutputDevice::globalMuteIsOn());

    root.setProperty (ModelIds::GlobalMute, false, nullptr);
    EXPECT_FALSE (OutputDevice::globalMuteIsOn());
    root.setProperty (ModelIds::GlobalMute, true, nullptr);
    EXPECT_TRUE (OutputDevice::globalMuteIsOn());

    // A project that is no longer open is not followed.
    services.loadProject ({});
    // The old project was left muted, so opening the next one must lift the mute by itself.
    EXPECT_FALSE (OutputDevice::globalMuteIsOn());
    root.setProperty (ModelIds::GlobalMute, true, nullptr);
    EXPECT_FALSE (OutputDevice::globalMuteIsOn());

    services.uninstall();
}

TEST_F (AppServicesTest, SavedProjectsJoinTheRecentFilesOfTheSettings)
{
    AppServices services (options());
    services.install();
    const auto root = services.loadProject ({});

    const auto file = temp.get().getChildFile ("Song.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (root, file, true));

    EXPECT_EQ (services.getSettings().getRecentFiles()[0], file.getFullPathName());

    services.uninstall();
    // The current file is static state of ProjectFiles, cleared here so that later tests do not
    // start with Song.zarvin open.
    ProjectFiles::clearCurrentFile();
}

TEST_F (AppServicesTest, UninstallLeavesNoSingletonBehind)
{
    // Taken before install() so that the end of the test can check that this same object is the
    // default again, not merely some other one.
    juce::LookAndFeel* const defaultBefore = &juce::LookAndFeel::getDefaultLookAndFeel();
    {
        AppServices services (options());
        services.install();
        services.startServices();
        services.loadProject ({});
        juce::ValueTree edited ("EDITED");
        // Puts one real step into the undo history. The later check that nothing can be undone
        // would prove little if the history had been empty all along.
        getGlobalUndoManager()->beginNewTransaction ("Edit");
        edited.setProperty ("Value", 1, getGlobalUndoManager());
        ASSERT_TRUE (getGlobalUndoManager()->canUndo());
        // Creates the singletons that nothing above is sure to have made, so that finding null
        // after uninstall() means removed and not never made.
        SoloManager::getInstance();
        WebCommunicationManager::getInstance();
        ASSERT_NE (ArrangementManager::getInstanceWithoutCreating(), nullptr);
        ASSERT_NE (DeviceManager::getInstanceWithoutCreating(), nullptr);
        // Has to precede the first getInstance(), which makes the discoverer on this network.
        standIns.phoneNetwork = PhoneNetwork{0, 0};
        ASSERT_NE (PhoneDiscoverer::getInstance(), nullptr);

        services.uninstall();

        EXPECT_FALSE (services.isInstalled());
        EXPECT_EQ (AppServices::getInstance(), nullptr);
        EXPECT_EQ (MidiOutputManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (ArrangementManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (OscDestinationManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (DeviceManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (PhoneDiscoverer::getInstanceWithoutCreating(), nullptr); // it goes with the device manager
        standIns.phoneNetwork.reset();
        EXPECT_EQ (WebCommunicationManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (SoloManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (SettingsInterface::getInstance(), nullptr);
        // The host accessor returns a reference and so can never be null; the check is that it no
        // longer refers to these services.
        EXPECT_NE (&EngineHost::get(), &services);
        EXPECT_FALSE (OutputDevice::globalMuteIsOn());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), defaultBefore);
        EXPECT_FALSE (services.getProject().isValid());

        // The undo manager went too: asking again makes a fresh one.
        EXPECT_FALSE (getGlobalUndoManager()->canUndo());
        // The line above has just created a new undo manager, which would otherwise remain after
        // the test.
        deleteGlobalUndoManager();
    }

    // The settings were written when they went.
    EXPECT_TRUE (temp.get().getChildFile ("Zarvin").getChildFile ("Zarvin.settings").existsAsFile());
}

TEST_F (AppServicesTest, HooksMissingAfterUninstallReportInsteadOfThrowing)
{
    {
        // The services are installed and removed again first, so the calls below meet hooks that
        // were once set, not ones never touched.
        AppServices services (options());
        services.install();
        services.uninstall();
    }

    Clipboard::copyTree (juce::ValueTree (ModelIds::MAPPINGINPUT));
    EXPECT_NO_THROW (Clipboard::paste());
    Clipboard::clearSelectionAndClipboard();
    // Removes an undo manager that the clipboard calls may have created, since no services are
    // left to do it.
    deleteGlobalUndoManager();

    // getInstance() makes a manager without services around it. The next call uses the same one,
    // and deleteInstance() ends it.
    EXPECT_NO_THROW (DeviceManager::getInstance()->convertDevice (12345, "ArduinoDevice"));
    EXPECT_NO_THROW (DeviceManager::getInstance()->postMidiOutputList());
    DeviceManager::deleteInstance();
}

TEST_F (AppServicesTest, TheRunsTemporaryFilesLiveInAPrivateFolderThatGoesWithTheRun)
{
    AppServices services (options());
    services.install();

    const auto* folder = services.getTemporaryFolder();
    ASSERT_NE (folder, nullptr);
    const juce::File path (folder->getPath());
    EXPECT_TRUE (path.isAChildOf (temp.get().getChildFile ("tmp")));

    // The C call is used for the raw mode bits. A folder's st_mode also holds its file type, so
    // 040700 is masked with 0777 to 0700: read, write and enter for the owner, nothing for group
    // or others.
    struct stat info = {};
    ASSERT_EQ (::stat (path.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // Puts something inside first, so the removal has to delete a folder that is not empty.
    ASSERT_TRUE (juce::File (folder->fileInside ("tempZipData")).createDirectory());
    services.removeTemporaryFiles();
    EXPECT_FALSE (path.exists());

    // The folder is already gone at this point, so uninstall() must also cope with finding nothing
    // to remove.
    services.uninstall();
    // Looks at the parent folder's direct children, which would also reveal a second run folder
    // left beside the one checked above.
    EXPECT_TRUE (temp.get().getChildFile ("tmp").findChildFiles (juce::File::findDirectories, false).isEmpty());
}
