// Projects read from disk and opened with File > Open in the program's main
// window, as a performer opens them: what their devices do to the devices
// panel, the device inputs panel, the ports they hold and the messages shown.
// Screenshots go to the gallery.

#include "ProgramWindowFixture.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/devices/DeviceInputSelectorComponent.h"
#include "editors/devices/DeviceManagerComponent.h"
#include "editors/sidebar/DynamicSidebarComponent.h"
#include "editors/sidebar/SidebarIds.h"
#include "inputdevices/OSCInterface.h"
#include "inputdevices/views/MicrobitPropertiesComponent.h"
#include "model/MappingInput.h"
#include "platform/UdpSocket.h"
#include "support/OscDump.h"
#include "support/ProjectFixtures.h"
#include "support/RepeatingSender.h"
#include "ui/PropertiesContainerComponent.h"

#include <chrono>
#include <cmath>

namespace
{
using namespace zarvin::test;
using Ids = ZarvinCommandTarget::CommandIds;
namespace input = DesktopInput;

/** The names of this process's threads (as the system keeps them, cut to 15 characters). */
juce::StringArray threadNames()
{
    juce::StringArray names;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        names.add (task.getChildFile ("comm").loadFileAsString().trim());

    return names;
}

/** Ports free on 127.0.0.1 a moment ago, all different. */
juce::Array<int> freePorts (int count)
{
    std::vector<std::unique_ptr<zarvin::platform::UdpSocket>> held;
    juce::Array<int> ports;

    for (int i = 0; i < count; ++i)
    {
        held.push_back (std::make_unique<zarvin::platform::UdpSocket>());
        if (held.back()->bindToPort (0))
            ports.add (held.back()->getBoundPort());
    }

    return ports;
}

class ProjectDevicesTest : public ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        loadProjectsAsTheApplicationDoes();
        showMainWindow();
        ProjectFiles::setProjectSaved (true);
    }

    /** File > Open with the file chosen in the chooser; waits for the new window and shows it. */
    void open (const juce::File& file)
    {
        user.files = {file};
        ProjectFiles::setProjectSaved (true); // no question about unsaved changes here
        const auto before = project;
        ASSERT_TRUE (commandManager.invokeDirectly (Ids::open, false));
        ASSERT_TRUE (pumpUntil ([&] { return project != before && window != nullptr; }, 120000));
        settle();
        ASSERT_TRUE (input::showWindow (*window, {20, 20, 1240, 685}));
    }

    /** The project's copy written into the test's folder with its ports replaced. */
    juce::File withPort (const juce::File& source, int port)
    {
        const auto copy = temp.get().getChildFile (source.getFileName());
        EXPECT_TRUE (copy.replaceWithText (
            source.loadFileAsString().replace ("ReceivePort=\"7050\"", "ReceivePort=\"" + juce::String (port) + "\"")));
        return copy;
    }

    SidebarPanelListComponent& panels()
    {
        return dynamic_cast<DynamicSidebarComponent&> (component->getSidebar()).getPanelList();
    }

    DeviceManagerComponent& devicesPanel()
    {
        return dynamic_cast<DeviceManagerComponent&> (*panels().findPanel (SidebarIds::devicesPanel)->getContent());
    }

    DeviceInputSelectorComponent& inputsPanel()
    {
        return dynamic_cast<DeviceInputSelectorComponent&> (
            *panels().findPanel (SidebarIds::deviceInputsPanel)->getContent());
    }

    DeviceComponentContainer& tiles() { return devicesPanel().getContainer(); }
    DeviceManager& devices() { return *DeviceManager::getInstance(); }
    juce::ValueTree deviceList() { return project.getChildWithName (ModelIds::DEVICEMANGER); }

    /** The generic OSC device with the id that belongs to the open project; null when none. */
    std::shared_ptr<OSCInterface> oscDeviceOfProject (int id)
    {
        auto device = std::dynamic_pointer_cast<OSCInterface> (devices().getDevice (id));
        return device != nullptr && device->getTree().isAChildOf (project) ? device : nullptr;
    }

    /** A real click on a row of a list. */
    static void clickRow (juce::ListBox& list, int row)
    {
        input::waitOutDoubleClick();
        input::clickIn (list, list.getRowPosition (row, true).reduced (10, 2));
    }
};
} // namespace

TEST_F (ProjectDevicesTest, AProjectOfTwoThousandOscDevicesOpensQuicklyWithTheFirst64AndSaysSo)
{
    // A generated project, as a hostile file would be: 2000 generic OSC devices on 64 ports.
    const auto ports = freePorts (DeviceManager::maxDevices);
    ASSERT_EQ (ports.size(), DeviceManager::maxDevices);
    constexpr int numDevices = 2000;
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZARVIN version=\"1.0.8\">"
            "<ARRANGEMENTMANAGER/><DEVICEMANGER CurrentDevice=\"-1\">";

    for (int i = 0; i < numDevices; ++i)
        text << "<DEVICE DeviceType=\"OscInterfaceDevice\" DeviceUniqueId=\"" << (10000 + i)
             << "\" UserDeviceName=\"OSC " << i << "\" ReceivePort=\"" << ports[i % ports.size()]
             << "\"><OSCINPUTSET><OSCINPUT AddressPattern=\"/x\"/></OSCINPUTSET></DEVICE>\n";

    text << "</DEVICEMANGER></ZARVIN>\n";
    const auto file = temp.get().getChildFile ("Crowd.zarvin");
    ASSERT_TRUE (file.replaceWithText (text.toString()));
    const auto threadsBefore = threadNames();

    const auto started = std::chrono::steady_clock::now();
    open (file);
    ASSERT_TRUE (pumpUntil ([this] { return tiles().getNumTiles() == DeviceManager::maxDevices; }, 120000))
        << tiles().getNumTiles() << " tiles";
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE (pumpUntil (
        [this]
        {
            for (const auto& notice : user.notices)
                if (notice.startsWith ("Device Load Error: "))
                    return true;
            return false;
        }));
    input::saveToGallery (*window, "project-2000-osc-devices", gallery());

    EXPECT_LT (seconds, 60.0); // minutes before; a few seconds even in a sanitizer build
    EXPECT_EQ (devices().getNumDevices(), DeviceManager::maxDevices);
    EXPECT_EQ (deviceList().getNumChildren(), DeviceManager::maxDevices);
    EXPECT_TRUE (user.notices.contains ("Device Load Error: This project has 2000 devices, more than the 64 Zarvin "
                                        "runs at a time: the first 64 were loaded and the other 1936 left out "
                                        "(saving the project drops them)."))
        << user.notices.joinIntoString ("\n");
    EXPECT_TRUE (user.alerts.isEmpty());

    // One receiving thread per device bound to a port, as each generic OSC device needs, and nothing else per device.
    const auto threadsAfter = threadNames();
    int receivers = 0;
    for (const auto& name : threadsAfter)
        receivers += name == "JUCE OSC server" ? 1 : 0;
    EXPECT_EQ (receivers, DeviceManager::maxDevices);
    EXPECT_LE (threadsAfter.size(), threadsBefore.size() + DeviceManager::maxDevices + 8)
        << threadsAfter.joinIntoString (", ");
}

TEST_F (ProjectDevicesTest, OpeningAProjectAgainGivesItsOscDeviceTheSamePortWithoutAnAlert)
{
    const int port = freePorts (1)[0];
    const auto file = withPort (ProjectFixtures::file ("devlist-osc-device.zarvin"), port);

    open (file);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto device = oscDeviceOfProject (41201);
            return device != nullptr && device->getBoundPort() == port;
        }));
    const std::weak_ptr<Device> first = oscDeviceOfProject (41201);

    // The same file again: the old project's device lets go of the port before the new one opens it.
    open (file);
    ASSERT_TRUE (pumpUntil ([&] { return oscDeviceOfProject (41201) != nullptr; }));
    EXPECT_EQ (oscDeviceOfProject (41201)->getBoundPort(), port); // at once, not after a retry
    ASSERT_TRUE (pumpUntil ([&] { return first.expired(); }));
    pumpFor (OSCInterface::retryIntervalMs + 500);

    EXPECT_EQ (oscDeviceOfProject (41201)->getBoundPort(), port);
    EXPECT_FALSE (user.asked.contains ("OSC Device")) << user.notices.joinIntoString ("\n");
    EXPECT_TRUE (user.alerts.isEmpty());
    ASSERT_TRUE (pumpUntil ([this] { return tiles().getNumTiles() == 1; }));
    input::saveToGallery (*window, "project-reopened-osc-device", gallery());
}

// The README's first steps, done: a generic OSC device fed by oscsend, its
// input mapped to an OSC output that oscdump catches, all read from a project
// file. Its picture is the README's (docs/main-window.png).
TEST_F (ProjectDevicesTest, AnOscDeviceMappedToAnOscOutputSendsWhatOscsendFeedsIt)
{
    if (!juce::File (oscsendPath).existsAsFile() || !juce::File (OscDump::path).existsAsFile())
        GTEST_SKIP() << "oscsend and oscdump (liblo-tools) are not installed";

    const auto ports = freePorts (2);
    ASSERT_EQ (ports.size(), 2);
    const auto file = temp.get().getChildFile ("first-steps.zarvin");
    ASSERT_TRUE (
        file.replaceWithText (ProjectFixtures::file ("first-steps-osc-mapping.zarvin")
                                  .loadFileAsString()
                                  .replace ("ReceivePort=\"7050\"", "ReceivePort=\"" + juce::String (ports[0]) + "\"")
                                  .replace ("SendPort=\"9000\"", "SendPort=\"" + juce::String (ports[1]) + "\"")));
    OscDump dump (ports[1], temp.get().getChildFile ("oscdump.bin"));
    ASSERT_TRUE (dump.started);

    open (file);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto device = oscDeviceOfProject (21545);
            return device != nullptr && device->getBoundPort() == ports[0];
        }));

    // The knob at 0.5 of its 0..1 range is 63.5 of the mapping's 0..127;
    // oscdump needs a moment to listen, so the knob is sent until it hears.
    const juce::StringArray half{"127.0.0.1", juce::String (ports[0]), "/knob", "f", "0.5"};
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            EXPECT_TRUE (oscsend (half));
            return !floatsSentTo (dump.received(), "/synth/cutoff").empty();
        }));
    EXPECT_FLOAT_EQ (floatsSentTo (dump.received(), "/synth/cutoff").front(), 63.5f);

    ASSERT_TRUE (oscsend ({"127.0.0.1", juce::String (ports[0]), "/knob", "f", "0.25"}));
    ASSERT_TRUE (pumpUntil ([&] { return floatsSentTo (dump.received(), "/synth/cutoff").back() == 31.75f; }));

    // The device's tile clicked: its inspector shows the port and the input,
    // whose graph follows the knob while it keeps turning.
    ASSERT_TRUE (pumpUntil ([this] { return tiles().getNumTiles() == 1; }));
    input::click (*tiles().getTile (0));
    ASSERT_TRUE (pumpUntil ([this] { return (int) deviceList()["CurrentDevice"] == 0; }));
    const auto device = oscDeviceOfProject (21545);
    ASSERT_NE (device, nullptr);
    const auto received = device->getNumMessagesReceived();
    {
        RepeatingSender knob (std::chrono::milliseconds (40),
                              [&] (int i)
                              {
                                  const auto value = 0.5 + 0.45 * std::sin (i * 0.3);
                                  oscsend ({"127.0.0.1", juce::String (ports[0]), "/knob", "f", juce::String (value)});
                              });
        ASSERT_TRUE (pumpUntil ([&] { return device->getNumMessagesReceived() >= received + 40; }));
        settle();
        input::saveToGallery (*window, "main-window-with-a-mapping", gallery());
    }

    // The mapping input's last activity notice ends on a timer of its own,
    // which must run before the message loop goes.
    pumpFor (MappingInput::activityNoticeMs + 1000);
}

TEST_F (ProjectDevicesTest, ADeviceOfAnUnknownTypeFirstHidesNoOtherDevice)
{
    open (ProjectFixtures::file ("devlist-unknown-device-first.zarvin"));
    ASSERT_EQ (deviceList().getNumChildren(), 3);

    // Told once, without blocking, naming the type; the program goes on.
    ASSERT_TRUE (pumpUntil ([this] { return user.notices.size() == 1; }));
    EXPECT_EQ (user.notices[0], "Device Load Error: This version of Zarvin cannot make devices of the type "
                                "\"HoloGloveDevice\", so they were not loaded; they stay in the project unchanged.");
    EXPECT_TRUE (user.alerts.isEmpty());

    // A tile for each device that was made, found by its id.
    ASSERT_TRUE (pumpUntil ([this] { return tiles().getNumTiles() == 2; }));
    EXPECT_EQ (tiles().getTile (0)->getDeviceUniqueId(), 41002);
    EXPECT_EQ (tiles().getTile (1)->getDeviceUniqueId(), 41003);

    // The device inputs panel: each row shows its own node's device.
    auto& selector = inputsPanel();
    ASSERT_EQ (selector.getDeviceList().getModel()->getNumRows(), 3);
    EXPECT_EQ (DeviceListBoxModel::getDeviceOfRow (0), nullptr);
    ASSERT_NE (DeviceListBoxModel::getDeviceOfRow (1), nullptr);
    EXPECT_EQ (DeviceListBoxModel::getDeviceOfRow (1)->getDeviceUniqueId(), 41002);
    ASSERT_TRUE (selector.isShowing());
    clickRow (selector.getDeviceList(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return selector.getInputSetModel().setNames.contains ("Analog Pins"); }));
    clickRow (selector.getInputSetList(), selector.getInputSetModel().setNames.indexOf ("Analog Pins"));
    ASSERT_TRUE (pumpUntil ([&] { return !selector.getInputModel().rows.empty(); }));
    clickRow (selector.getInputList(), 0);
    ASSERT_TRUE (pumpUntil ([&] { return selector.getInputModel().selectedRow == 0; }));
    input::saveToGallery (*window, "project-unknown-device-first", gallery());

    // Dragged onto the scene, the input makes a mapping input of the Arduino's.
    auto& list = selector.getInputList();
    const auto from = list.localPointToGlobal (list.getRowPosition (0, true).getCentre());
    auto& canvas = component->getArrangementArea();
    input::drag (from, canvas.localPointToGlobal (canvas.getLocalBounds().getCentre()), 20);
    juce::ValueTree identifier;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            std::function<juce::ValueTree (const juce::ValueTree&)> find = [&] (const juce::ValueTree& node)
            {
                if (node.hasType (ModelIds::INPUTIDENTIFIER))
                    return node;
                for (const auto& child : node)
                    if (auto found = find (child); found.isValid())
                        return found;
                return juce::ValueTree();
            };
            identifier = find (project.getChildWithName (ModelIds::ARRANGEMENTMANAGER));
            return identifier.isValid();
        }));
    EXPECT_EQ ((int) identifier[DeviceIds::DeviceUniqueId], 41002);
    EXPECT_EQ (identifier[DeviceIds::DeviceType].toString(), "ArduinoDevice");

    // Selecting, inspecting and removing reach the device clicked.
    input::waitOutDoubleClick();
    input::clickIn (*tiles().getTile (1), {20, 40, 10, 10});
    ASSERT_TRUE (pumpUntil ([this] { return (int) deviceList()[DeviceIds::CurrentDevice] == 2; }));
    ASSERT_TRUE (pumpUntil (
        []
        {
            return dynamic_cast<MicrobitInspectorComponent*> (
                       InspectorContainerComponent::getInstance()->getCurrentInspector().get()) != nullptr;
        }));
    devicesPanel().grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([this] { return devicesPanel().hasKeyboardFocus (false); }));
    input::pressKeys ({"BackSpace"});
    ASSERT_TRUE (pumpUntil ([this] { return deviceList().getNumChildren() == 2 && tiles().getNumTiles() == 1; }));
    EXPECT_EQ ((int) deviceList().getChild (1)[DeviceIds::DeviceUniqueId], 41002);
    EXPECT_EQ (tiles().getTile (0)->getDeviceUniqueId(), 41002);
    ASSERT_TRUE (pumpUntil ([this] { return devices().getDevice (41003) == nullptr; }));
    EXPECT_NE (devices().getDevice (41002), nullptr);
}
