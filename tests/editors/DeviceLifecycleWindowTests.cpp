// Devices as a performer adds and removes them: a real window under Xvfb
// with the sidebar's "Devices" panel and the inspector host, the add-device
// menu driven with xdotool, and every window a device's views open checked
// to close when the device is removed. Screenshots go to the gallery.

#include "app/AppServices.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/devices/DeviceManagerComponent.h"
#include "editors/sidebar/SidebarIds.h"
#include "editors/sidebar/SidebarPanelComponent.h"
#include "gloves/NgimuGlove.h"
#include "gloves/XoscGlove.h"
#include "gloves/views/NgimuGloveComponent.h"
#include "gloves/views/XoscGloveComponent.h"
#include "inputdevices/Arduino.h"
#include "inputdevices/LeapMotion.h"
#include "inputdevices/Microbit.h"
#include "inputdevices/MicrobitManager.h"
#include "inputdevices/OSCInterface.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/PhoneDiscoverer.h"
#include "inputdevices/XsensController.h"
#include "inputdevices/views/ArduinoPropertiesComponent.h"
#include "inputdevices/views/LeapMotionComponent.h"
#include "inputdevices/views/LeapMotionPropertiesComponent.h"
#include "inputdevices/views/MicrobitPropertiesComponent.h"
#include "inputdevices/views/OSCInterfaceComponent.h"
#include "inputdevices/views/OSCInterfacePropertiesComponent.h"
#include "inputdevices/views/PhoneComponent.h"
#include "inputdevices/views/PhonePropertiesComponent.h"
#include "inputdevices/views/XsensComponent.h"
#include "inputdevices/views/XsensPropertiesComponent.h"
#include "platform/RuntimeEnvironment.h"
#include "support/DesktopInput.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"
#include "support/PopupMenuInput.h"
#include "support/ScriptedUser.h"
#include "ui/PropertiesComponent.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

// The parent of the sidebar panel and of the shared inspector host. Adding them as children passes
// no ownership, so destroying this window leaves the inspector host alive for the next test.
struct Backdrop : public juce::Component
{
    Backdrop() { setName ("Zarvin Device Lifecycle Test"); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }
};

// Gives each test its own settings folder, device manager and window. The members are new for each
// test, but the manager, the settings instance and the inspector host are reached through global
// accessors and would outlive it, so TearDown has to clear them. A test calls loadProject first
// and openWindow second, then works through the tiles, and checks both the device list's nodes and
// the tiles shown for them.
class DeviceLifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        // createTempFile only picks an unused name; nothing exists on disk until createDirectory
        // makes the folder.
        settingsFolder = juce::File::createTempFile ("settings");
        ASSERT_TRUE (settingsFolder.createDirectory());
        settings = std::make_unique<SettingsInterface> (settingsFolder);
        SettingsInterface::setInstance (settings.get());
        // Both optional kinds are switched on, so the add-device menu has its full nine rows
        // unless a test changes a setting.
        settings->setValue (SettingsIds::EnableXsensSuitDevice, 1);
        settings->setValue (SettingsIds::EnableOstrelDevice, 1);

        // A new glove looks for its board; here it finds none (no scan of this machine's ports).
        host.gloveFinder = ([] (NgimuGlove& glove) { glove.gloveNotFound(); });
        AppServices::registerDeviceFamilies();
        // A plain pointer to the singleton, valid until TearDown deletes the instance. Tests must
        // not keep it or use it beyond that.
        manager = DeviceManager::getInstance();
    }

    // Runs after a failed test too, so it assumes nothing about how far the test came: a mouse
    // button may still be down, a menu open, or the window never made. Input and menus are ended
    // first, then the views go, then the manager whose devices they show, and the settings last.
    void TearDown() override
    {
        input::release();
        // Cancelling is finished by the message loop, not within this call, so the pump that
        // follows lets the menus close while the components they were opened from still exist.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpFor (50);
        host.project = {};
        host.projectLoader = {};
        // The inspector host is not destroyed with the window, so its page is cleared by hand.
        // Otherwise a page for a device of this test would remain after the manager is deleted.
        InspectorContainerComponent::getInstance()->clearInspector();
        sidebarPanel.reset();
        window.reset();
        DeviceManager::deleteInstance();
        PhoneDiscoverer::deleteInstance();
        MicrobitManager::deleteInstance();
        // Lets messages queued by the deletions run while the settings instance is still in place.
        pumpFor (50);
        host.gloveFinder = {};
        // The global pointer is cleared before the object it points to is destroyed, so nothing
        // can reach a dead settings object through it.
        SettingsInterface::setInstance (nullptr);
        settings.reset();
        settingsFolder.deleteRecursively();
    }

    void openWindow()
    {
        window = std::make_unique<Backdrop>();
        sidebarPanel = std::make_unique<SidebarPanelComponent> (juce::ValueTree (SidebarIds::SIDEBARPANEL), "Devices",
                                                                new DeviceManagerComponent(), 850, true);
        window->addAndMakeVisible (*sidebarPanel);
        sidebarPanel->setTopLeftPosition (0, 0);
        window->addAndMakeVisible (InspectorContainerComponent::getInstance());
        // The inspector host takes the space to the right of the sidebar: 360 + 1140 = 1500, the
        // full width of the window.
        InspectorContainerComponent::getInstance()->setBounds (360, 0, 1140, 300);
        ASSERT_TRUE (input::showWindow (*window, {0, 0, 1500, 860}));
        // The tests click at real screen positions, so they may start only once the panel is on
        // screen; the pump after it gives the window time to settle.
        ASSERT_TRUE (pumpUntil ([this] { return devicesPanel().isShowing(); }));
        pumpFor (200);
    }

    DeviceManagerComponent& devicesPanel()
    {
        // The cast to a reference throws std::bad_cast if the sidebar holds other content, so
        // callers never get a null panel. The panel must be open: sidebarPanel is null before
        // openWindow.
        return dynamic_cast<DeviceManagerComponent&> (*sidebarPanel->getContent());
    }
    DeviceComponentContainer& tiles() { return devicesPanel().getContainer(); }
    juce::ValueTree deviceList() { return manager->getState(); }

    /** Clicks the panel's "+" (or what else opens the add-device menu) and the menu row with
        the text (Escape when no row has it); the rows the menu offered. */
    juce::StringArray addFromMenu (const juce::String& rowText, juce::Component* opener = nullptr)
    {
        // Without this wait, a click soon after an earlier one could count as a double click.
        input::waitOutDoubleClick();
        input::click (opener != nullptr ? *opener : *sidebarPanel->getAddButton());
        // ASSERT macros return without a value and so do not compile in a function that returns
        // the rows; failures here are recorded with EXPECT.
        EXPECT_TRUE (pumpUntil (modalWindowIsOpen));
        pumpFor (150);

        juce::StringArray rows;
        // Counts menu entries, not texts: an entry with no MenuItemComponent child adds nothing to
        // rows but still takes up a position. The index is therefore kept apart from the size of
        // rows. If two rows had the same text, the last one would be chosen.
        int position = -1;
        const auto entries = openMenuEntries();
        for (int i = 0; i < entries.size(); ++i)
            for (auto* child : entries[i]->getChildren())
                if (auto* item = dynamic_cast<MenuItemComponent*> (child))
                {
                    rows.add (item->getText());
                    if (item->getText() == rowText)
                        position = i;
                }

        // Only two situations are photographed, each under its own name, so the many other calls
        // do not overwrite the pictures.
        if (rowText == "Xsens Suit" || opener != nullptr)
            EXPECT_TRUE (input::saveToGallery (*juce::ModalComponentManager::getInstance()->getModalComponent (0),
                                               opener != nullptr ? "add-device-menu-from-hint" : "add-device-menu",
                                               juce::File (ZARVIN_GALLERY_DIR))
                             .existsAsFile());

        if (position < 0)
        {
            // No row has the text, so the menu is dismissed and the rows are still returned.
            // Waiting for it to close keeps the next call from taking this menu for its own.
            input::pressKeys ({"Escape"});
            EXPECT_TRUE (pumpUntil ([] { return !modalWindowIsOpen(); }));
        }
        else
        {
            // Rows are taken when the mouse is let go over them a moment after the menu opened.
            pumpFor (300);
            EXPECT_TRUE (chooseFromOpenMenu (position));
        }

        return rows;
    }

    /** Loads a project holding one device of each type, in this order. */
    void loadProject (const juce::StringArray& deviceTypes)
    {
        // The list node is made even when no types are given, so an empty project still has a
        // device list to load.
        auto list = project.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr);
        // Raised before use, so the devices get 41001, 41002 and so on in the order of the types.
        // The conversion test relies on this when it expects 41002 for its second device.
        int id = 41000;
        for (const auto& type : deviceTypes)
        {
            juce::ValueTree node (ModelIds::DEVICE);
            node.setProperty (DeviceIds::DeviceType, type, nullptr);
            node.setProperty (DeviceIds::DeviceUniqueId, ++id, nullptr);
            list.appendChild (node, nullptr);
        }
        manager->loadDevices (project);
        // For an empty list the count is already 0 and the wait ends at once.
        ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == deviceTypes.size(); }));
    }

    /** Right-clicks the tile and opens its menu's "Convert To..." sub-menu
        (the menu opens under the pointer, which may open it at once; else the
        pointer moves onto the row); false when either did not open. */
    bool openConvertMenu (juce::Component& tile)
    {
        // The menu and its sub-menu are each modal, so a count of two means that both are open.
        const auto subMenuIsOpen = []
        { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 2; };

        input::waitOutDoubleClick();
        // Button 3 is the right button. The spot is the same one openInspector clicks with the
        // left button.
        input::clickIn (tile, {20, 40, 10, 10}, 3);

        if (!pumpUntil (modalWindowIsOpen))
        {
            ADD_FAILURE() << "no menu opened";
            return false;
        }

        if (pumpUntil (subMenuIsOpen, 1000))
            return true;

        const auto entries = openMenuEntries();

        // The menu must have exactly one row, because the pointer is moved onto the first entry
        // without reading its text.
        if (entries.size() != 1)
        {
            ADD_FAILURE() << "the menu has " << entries.size() << " rows";
            return false;
        }

        const auto row = entries[0]->getScreenBounds().getCentre();
        input::runTool ({"xdotool", "mousemove", juce::String (row.x), juce::String (row.y)});
        return pumpUntil (subMenuIsOpen);
    }

    /** Selects the tile with a real click and waits for its inspector page. */
    template <typename Inspector>
    Inspector* openInspector (juce::Component& tile)
    {
        input::waitOutDoubleClick();
        input::clickIn (tile, {20, 40, 10, 10});
        // Waits for any page, not for one of the wanted type, so no page may be showing when this
        // is called; an older one would end the wait at once. A page of another type comes back as
        // null from the cast below.
        if (!pumpUntil ([] { return InspectorContainerComponent::getInstance()->getCurrentInspector() != nullptr; }))
            return nullptr;
        return dynamic_cast<Inspector*> (InspectorContainerComponent::getInstance()->getCurrentInspector().get());
    }

    /** Backspace in the devices panel, as the user removes the selected device. */
    void removeSelectedDevice()
    {
        // The caller must have selected a tile first, as openInspector does. The count is taken
        // before the key press so that the wait can look for exactly one node fewer.
        const int before = deviceList().getNumChildren();
        window->toFront (true);
        // Key presses go to whatever has the focus, which may be a connection window or the
        // inspector just clicked. The wait asks for focus on the panel itself, not on one of its
        // children, before Backspace is sent.
        devicesPanel().grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([this] { return devicesPanel().hasKeyboardFocus (false); }));
        input::pressKeys ({"BackSpace"});
        ASSERT_TRUE (pumpUntil ([&] { return deviceList().getNumChildren() == before - 1; }));
    }

    ScopedZarvinLookAndFeel lookAndFeel;
    ScriptedUser user;
    // Holds a reference to user, so it must be declared after it; members are destroyed in reverse
    // order, and the answerer goes first.
    DialogService::ScopedAnswerer answering{user};
    zarvin::test::EngineTestHost host;
    juce::File settingsFolder;
    std::unique_ptr<SettingsInterface> settings;
    juce::ValueTree project{ModelIds::ZARVIN};
    DeviceManager* manager = nullptr;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<SidebarPanelComponent> sidebarPanel;
};

// Being a template over the tile class, it gives plain function pointers that a table of cases can
// hold. A null tile gives false.
template <typename Tile>
bool isTile (DeviceComponent* tile)
{
    return dynamic_cast<Tile*> (tile) != nullptr;
}
} // namespace

TEST_F (DeviceLifecycle, EveryKindTheAddDeviceMenuOffersGetsItsTile)
{
    loadProject ({});
    openWindow();
    EXPECT_EQ (tiles().getNumTiles(), 0);

    struct Case
    {
        const char* row;
        const char* deviceType;
        int hand; // -1: none
        // Tells which component class must show the device. The two glove families each share one
        // device type between hands, so those rows are told apart by the Hand property, 0 for left
        // and 1 for right.
        bool (*tileIs) (DeviceComponent*);
    };
    const Case cases[] = {
        {"Orbek Glove (Left)", "NgimuGloveDevice", 0, isTile<NgimuGloveComponent>},
        {"Orbek Glove (Right)", "NgimuGloveDevice", 1, isTile<NgimuGloveComponent>},
        {"Veltro (Left)", "OrbekGloveDevice", 0, isTile<XoscGloveComponent>},
        {"Veltro (Right)", "OrbekGloveDevice", 1, isTile<XoscGloveComponent>},
        {"Vekta", "VektaDevice", -1, isTile<PhoneComponent>},
        {"Leap Motion", "LeapMotionDevice", -1, isTile<LeapMotionComponent>},
        {"OSC Device", "OscInterfaceDevice", -1, isTile<OSCInterfaceComponent>},
        {"Xsens Suit", "XsensSuitDevice", -1, isTile<XsensComponent>},
    };

    int expectedTiles = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        const auto rows = addFromMenu (c.row);
        // Compared in full on each pass, which also shows that devices already added do not change
        // what the menu offers.
        EXPECT_EQ (rows,
                   juce::StringArray ({"Orbek Glove (Left)", "Orbek Glove (Right)", "Veltro (Left)", "Veltro (Right)",
                                       "Vekta", "Leap Motion", "OSC Device", "Xsens Suit", "Ostrel"}));
        ++expectedTiles;
        ASSERT_TRUE (pumpUntil ([&] { return tiles().getNumTiles() == expectedTiles; }, 20000))
            << deviceList().getNumChildren() << " devices in the list, " << manager->getNumDevices() << " made";

        // New devices go to the end, so the list node and the tile have the same index: after the
        // third addition both are at index 2.
        const auto node = deviceList().getChild (expectedTiles - 1);
        EXPECT_EQ (node[DeviceIds::DeviceType].toString(), c.deviceType);
        EXPECT_EQ (node.hasProperty ("Hand") ? (int) node["Hand"] : -1, c.hand);
        ASSERT_NE (tiles().getTile (expectedTiles - 1), nullptr);
        auto* tile = tiles().getTile (expectedTiles - 1);
        EXPECT_TRUE (c.tileIs (tile));
        // Comparing two ValueTrees asks whether they refer to the same node, not whether their
        // contents match. The tile must therefore work on the list's own node, not on a copy.
        EXPECT_EQ (tile->getDeviceNode(), node);
    }

    // "Ostrel" names no kind of device this program makes, and a dismissed menu adds nothing.
    addFromMenu ("Ostrel");
    addFromMenu ({});
    // Nothing is expected to happen, so there is no condition to wait for; a wait for an unchanged
    // count would end at once. The fixed pause gives an unwanted device time to appear.
    pumpFor (500);
    EXPECT_EQ (tiles().getNumTiles(), expectedTiles);
    EXPECT_EQ (deviceList().getNumChildren(), expectedTiles);
    EXPECT_TRUE (
        input::saveToGallery (*window, "devices-panel-every-kind", juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
}

TEST_F (DeviceLifecycle, TheAddADeviceHintOfTheEmptyPanelOpensTheAddDeviceMenu)
{
    loadProject ({});
    openWindow();
    ASSERT_TRUE (tiles().getHintLabel().isShowing());
    EXPECT_TRUE (
        input::saveToGallery (*window, "devices-panel-empty-hint", juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());

    // The hint label is clicked in place of the "+" button, and the rest of the helper runs as
    // usual.
    const auto rows = addFromMenu ("Leap Motion", &tiles().getHintLabel());
    EXPECT_TRUE (rows.contains ("Orbek Glove (Left)") && rows.contains ("OSC Device")) << rows.joinIntoString (", ");
    ASSERT_TRUE (pumpUntil ([this] { return tiles().getNumTiles() == 1; }));
    EXPECT_EQ (deviceList().getChild (0)[DeviceIds::DeviceType].toString(), "LeapMotionDevice");
    EXPECT_FALSE (tiles().getHintLabel().isVisible());
}

TEST_F (DeviceLifecycle, TheAddDeviceMenuOffersTheSuitOnlyWhileItsSettingIsOne)
{
    loadProject ({});
    openWindow();

    struct Case
    {
        const char* what;
        std::function<void()> set;
        bool offered;
    };
    const auto key = SettingsIds::EnableXsensSuitDevice.toString();
    // The cases run in order on one settings object, each replacing what the one before left.
    // SetUp stored 1, so the first must remove the key to reach the default. That 2 is refused
    // while 1 and true are accepted shows that the value must equal one, not merely differ from
    // zero. The case that takes the instance away comes last.
    const Case cases[] = {
        {"absent: the default", [&] { settings->getPropertiesFile().removeValue (key); }, false},
        {"true", [&] { settings->setValue (SettingsIds::EnableXsensSuitDevice, true); }, true},
        {"0", [&] { settings->setValue (SettingsIds::EnableXsensSuitDevice, 0); }, false},
        {"1", [&] { settings->setValue (SettingsIds::EnableXsensSuitDevice, 1); }, true},
        {"2", [&] { settings->setValue (SettingsIds::EnableXsensSuitDevice, 2); }, false},
        {"no settings at all", [] { SettingsInterface::setInstance (nullptr); }, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.set();
        EXPECT_EQ (addFromMenu ({}).contains ("Xsens Suit"), c.offered);
    }

    // Undoes the last case, so that the settings are reachable again for the rest of the test and
    // for TearDown.
    SettingsInterface::setInstance (settings.get());
    EXPECT_EQ (deviceList().getNumChildren(), 0);
}

TEST_F (DeviceLifecycle, RemovingADeviceClosesItsInspectorAndItsConnectionWindow)
{
    // The order must match the cases below: each pass works on tile 0, and removing that device
    // moves the next one to the front.
    loadProject ({"XsensSuitDevice", "VektaDevice", "MicrobitDevice", "LeapMotionDevice", "OscInterfaceDevice",
                  "ArduinoDevice"});
    openWindow();
    ASSERT_TRUE (pumpUntil ([this] { return tiles().getNumTiles() == 6; }));

    // Each device's inspector page, with its connection window where it has one.
    struct Case
    {
        const char* deviceType;
        // Returns the component that must disappear with the device: the connection window where
        // there is one, otherwise the inspector page. Null means that something did not open.
        std::function<juce::Component*()> openWindows;
    };
    const Case cases[] = {
        {"XsensSuitDevice",
         [this]() -> juce::Component*
         {
             auto* inspector = openInspector<XsensInspectorComponent> (*tiles().getTile (0));
             if (inspector == nullptr)
                 return nullptr;
             input::click (inspector->getConnectionInfoButton());
             // The result of the wait is not needed: if the window never opens, the null returned
             // next fails the test's check.
             pumpUntil ([&] { return inspector->getConnectionInfoWindow() != nullptr; });
             return inspector->getConnectionInfoWindow();
         }},
        {"VektaDevice",
         [this]() -> juce::Component*
         {
             auto* inspector = openInspector<PhoneInspectorComponent> (*tiles().getTile (0));
             if (inspector == nullptr)
                 return nullptr;
             input::click (inspector->getConnectionInfoButton());
             pumpUntil ([&] { return inspector->getConnectionInfoWindow() != nullptr; });
             return inspector->getConnectionInfoWindow();
         }},
        {"MicrobitDevice",
         [this]() -> juce::Component*
         {
             auto* inspector = openInspector<MicrobitInspectorComponent> (*tiles().getTile (0));
             if (inspector == nullptr)
                 return nullptr;
             input::click (inspector->getConnectionInfoButton());
             pumpUntil ([&] { return inspector->getConnectionInfoWindow() != nullptr; });
             return inspector->getConnectionInfoWindow();
         }},
        {"LeapMotionDevice",
         [this]() -> juce::Component* { return openInspector<LeapMotionInspectorComponent> (*tiles().getTile (0)); }},
        {"OscInterfaceDevice",
         [this]() -> juce::Component* { return openInspector<OSCInterfaceInspectorComponent> (*tiles().getTile (0)); }},
        {"ArduinoDevice",
         [this]() -> juce::Component* { return openInspector<ArduinoInspectorComponent> (*tiles().getTile (0)); }},
    };

    int remaining = 6;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.deviceType);
        ASSERT_EQ (deviceList().getChild (0)[DeviceIds::DeviceType].toString(), c.deviceType);
        // A SafePointer turns null when its component is deleted, so the wait after the removal
        // proves that the windows were destroyed, not just hidden. For devices without a
        // connection window, shown and inspector point to the same page.
        juce::Component::SafePointer<juce::Component> shown (c.openWindows());
        ASSERT_NE (shown.getComponent(), nullptr);
        juce::Component::SafePointer<juce::Component> inspector (
            InspectorContainerComponent::getInstance()->getCurrentInspector().get());
        ASSERT_NE (inspector.getComponent(), nullptr);

        if (remaining == 6)
            EXPECT_TRUE (input::saveToGallery (*window, "devices-panel-with-inspector", juce::File (ZARVIN_GALLERY_DIR))
                             .existsAsFile());

        removeSelectedDevice();
        --remaining;
        ASSERT_TRUE (pumpUntil ([&] { return shown == nullptr && inspector == nullptr; }));
        // The next pass depends on this too, since openInspector takes any page that is present as
        // the answer to its click.
        EXPECT_EQ (InspectorContainerComponent::getInstance()->getCurrentInspector(), nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return tiles().getNumTiles() == remaining; }));
    }
}

TEST_F (DeviceLifecycle, TheConvertMenuConvertsItsDeviceAndClosesWithNoChoiceWhenTheDeviceIsRemoved)
{
    loadProject ({"LeapMotionDevice", "OscInterfaceDevice"});
    openWindow();
    ASSERT_TRUE (pumpUntil ([this] { return tiles().getNumTiles() == 2; }));

    // The conversion hands the converted project to the program to load.
    std::vector<juce::ValueTree> loaded;
    host.project = project;
    // The tree is only recorded, not loaded, so the running devices stay as they were and the same
    // tile can be used again for the second half of the test.
    host.projectLoader = [&] (juce::ValueTree tree) { loaded.push_back (tree); };

    ASSERT_TRUE (openConvertMenu (*tiles().getTile (1)));
    const auto rows = openMenuEntries();
    ASSERT_EQ (rows.size(), 3);
    // The menu and its sub-menu are windows of their own.
    auto* modal = juce::ModalComponentManager::getInstance();
    // Modal components are numbered from the front: 0 is the sub-menu opened last and 1 is the
    // menu behind it.
    EXPECT_TRUE (
        input::saveToGallery (*modal->getModalComponent (1), "device-tile-menu", juce::File (ZARVIN_GALLERY_DIR))
            .existsAsFile());
    EXPECT_TRUE (input::saveToGallery (*modal->getModalComponent (0), "device-tile-convert-menu",
                                       juce::File (ZARVIN_GALLERY_DIR))
                     .existsAsFile());
    ASSERT_TRUE (chooseFromOpenMenu (1)); // "Orbek Glove"
    ASSERT_TRUE (pumpUntil ([&] { return loaded.size() == 1; }));
    // The converted device keeps its place and its id, and only its type changes: the second
    // device, 41002, goes from "OscInterfaceDevice" to "NgimuGloveDevice".
    const auto converted = loaded[0].getChildWithName (ModelIds::DEVICEMANGER).getChild (1);
    EXPECT_EQ ((int) converted[DeviceIds::DeviceUniqueId], 41002);
    EXPECT_EQ (converted[DeviceIds::DeviceType].toString(), "NgimuGloveDevice");

    // Open again, the menu closes when its device is removed, and nothing is converted.
    input::release();
    ASSERT_TRUE (openConvertMenu (*tiles().getTile (1)));
    // A deep copy, because a plain ValueTree would refer to the live node and always match it,
    // whatever the removal did to it.
    const auto survivor = deviceList().getChild (0).createCopy();
    // Removes the device through the manager while both menus are still open, so the menus have to
    // close without any key or click.
    ASSERT_TRUE (manager->removeCurrentDevice());
    ASSERT_TRUE (pumpUntil ([] { return !modalWindowIsOpen(); }));
    ASSERT_TRUE (pumpUntil ([this] { return tiles().getNumTiles() == 1; }));
    // Gives a conversion started by the closing menu time to reach the loader before the count is
    // checked; it must still be the one from the first half.
    pumpFor (300);
    EXPECT_EQ (loaded.size(), 1u);
    ASSERT_EQ (deviceList().getNumChildren(), 1);
    EXPECT_TRUE (deviceList().getChild (0).isEquivalentTo (survivor));
}
