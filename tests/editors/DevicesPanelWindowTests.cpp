// The devices panel as a performer meets it: a real window under Xvfb, real
// clicks and keys from xdotool, and the device list checked after each
// gesture. Screenshots go to the gallery.

#include "core/DialogService.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceManagerFixture.h"
#include "devices/views/DeviceComponent.h"
#include "editors/devices/DeviceManagerComponent.h"
#include "support/DesktopInput.h"
#include "support/ScriptedUser.h"
#include "ui/PropertiesComponent.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/UiTestSupport.h"

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

// A page whose one override does nothing, so that PlainTile::createInspector() has a concrete
// class to make. The tests ask whether a tile's page is showing, not what is drawn on it.
class PlainInspector : public InspectorComponent
{
public:
    void resizeHeader (juce::Rectangle<int>) override {}
};

/** The smallest family tile: the base's header over a plain body. */
class PlainTile : public DeviceComponent
{
public:
    using DeviceComponent::DeviceComponent;

    // Returns a new object and keeps no pointer to it, so deleting the page is up to the caller.
    InspectorComponent* createInspector() override { return new PlainInspector(); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff3a3a3a));
        g.setColour (juce::Colours::lightgrey);
        g.drawText ("body", content, juce::Justification::centred);
    }
    // layoutHeader() places the name box and the mute button and returns what is left below them:
    // for a tile of 200 x 200 that is (0, 25, 200, 175). paint() draws its text in that rectangle.
    void resized() override { content = layoutHeader(); }

    juce::Rectangle<int> content;
};

// Stands in for TestDevice wherever a tile is needed: the fixture registers it under TestDevice's
// own type name, so a node written with that name gets a device that makes PlainTiles.
class TiledTestDevice : public TestDevice
{
public:
    using TestDevice::TestDevice;
    DeviceComponent* createDeviceComponent() override
    {
        // Counts makings, not living tiles, so a tile that is deleted and made again shows up as a
        // number above the number of devices.
        ++tilesMade;
        return new PlainTile (*this);
    }

    // Shared by all devices in the process and not reset by the fixture: a test that checks it
    // sets it to 0 first.
    static inline int tilesMade = 0;
};

struct TestWindow : public juce::Component
{
    TestWindow() { setName ("Zarvin Devices Test"); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }
};

class DevicesPanelTest : public DeviceManagerFixture
{
protected:
    DevicesPanelTest()
    {
        // Done in the constructor, so the factory is in place before a test body adds nodes and
        // loads them.
        DeviceManager::registerDeviceType (TestDevice::typeName.toString(), "Test Device",
                                           [] (const juce::ValueTree& node)
                                           { return std::make_shared<TiledTestDevice> (node); });
    }

    void TearDown() override
    {
        // Input is let go and the message loop run while the panel still exists, so that events
        // already under way reach living components. Only then are the panel and its window
        // deleted.
        input::release();
        pumpFor (50);
        panel.reset();
        window.reset();
        // The inspector container is a single instance that outlives the test. A page left in it
        // would still refer to a tile of the panel just deleted.
        InspectorContainerComponent::getInstance()->clearInspector();
    }

    // Loads the nodes added so far and shows the panel in a window of its own. The argument is the
    // number of devices, not of nodes: a list of three nodes, one of which makes no device, is
    // opened with 2. A failed ASSERT in here ends this helper, not the test that called it.
    void openPanel (int expectedDevices)
    {
        // Loaded before the panel is built, so the panel has to pick up a list that already
        // exists. Tests of later additions open it with 0 and create devices afterwards.
        loadProject (expectedDevices);
        panel = std::make_unique<DeviceManagerComponent>();
        window = std::make_unique<TestWindow>();
        window->addAndMakeVisible (*panel);
        // The width of 300 gives the two columns of 150 that the tile positions in the tests rely
        // on.
        panel->setBounds (0, 0, 300, 500);
        ASSERT_TRUE (input::showWindow (*window, {0, 0, 300, 500}));
        ASSERT_TRUE (pumpUntil ([this] { return panel->isShowing(); }));
    }

    DeviceComponentContainer& container() { return panel->getContainer(); }

    void screenshot (const juce::String& name)
    {
        // Gives pending repaints and layout time to finish before the picture is taken.
        pumpFor (100);
        EXPECT_TRUE (input::saveToGallery (*window, name, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    }

    // Looked up anew on each call. Without such a child the result is an invalid tree, whose
    // properties read as void and whose child count is 0.
    juce::ValueTree deviceList() { return root.getChildWithName (ModelIds::DEVICEMANGER); }

    /** Backspace in the panel, as the user removes the selected device. */
    void pressBackspaceInPanel()
    {
        // The key goes to whatever has the focus, so the panel takes it first. The false asks for
        // the panel itself: focus on one of its children would not do.
        panel->grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([this] { return panel->hasKeyboardFocus (false); }));
        input::pressKeys ({"BackSpace"});
    }

    // The point is in the component's own coordinates and is moved to the window's before the
    // lookup: {0, 100} in a tile at x 150 of the top row reads the window's pixel (150, 100).
    juce::Colour pixelOf (juce::Component& c, juce::Point<int> p)
    {
        // Paints the whole window into an image, children included, so the colour read is the one
        // left on top after all have painted.
        return window->createComponentSnapshot (window->getLocalBounds())
            .getPixelAt (window->getLocalPoint (&c, p).x, window->getLocalPoint (&c, p).y);
    }

    // Declared ahead of the window and the panel, so it is destroyed after them.
    ScopedZarvinLookAndFeel lookAndFeel;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<DeviceManagerComponent> panel;
};

TEST_F (DevicesPanelTest, WithoutDevicesOnlyTheHintShowsInOneRow)
{
    openPanel (0);
    EXPECT_EQ (container().getNumTiles(), 0);
    EXPECT_TRUE (container().getHintLabel().isVisible());
    EXPECT_EQ (container().getHintLabel().getText(), "Add a device");
    // Centred in height: in a container 500 high the 20 px row starts at y 240.
    EXPECT_EQ (container().getHintLabel().getBounds(),
               juce::Rectangle<int> (0, (container().getHeight() - 20) / 2, 300, 20));
    // Even without tiles the height is that of one row.
    EXPECT_EQ (DeviceComponentContainer::heightForTiles (0), 200);
    screenshot ("devices-panel-empty");
}

TEST_F (DevicesPanelTest, ThreeDevicesMakeTwoRowsAndTheHeaderIsLaidOutByTheRule)
{
    for (int id : {20001, 20002, 20003})
        addDeviceNode (TestDevice::typeName, id);

    openPanel (3);
    ASSERT_TRUE (pumpUntil ([this] { return container().getNumTiles() == 3; }));
    EXPECT_FALSE (container().getHintLabel().isVisible());
    // Two rows of 200 need 400, which is less than the panel's 500, so the container fills the
    // panel instead of shrinking to its tiles.
    EXPECT_EQ (container().getHeight(), juce::jmax (500, 400));
    EXPECT_EQ (container().getTile (0)->getBounds(), juce::Rectangle<int> (0, 0, 150, 200));
    EXPECT_EQ (container().getTile (1)->getBounds(), juce::Rectangle<int> (150, 0, 150, 200));
    EXPECT_EQ (container().getTile (2)->getBounds(), juce::Rectangle<int> (0, 200, 150, 200));
    EXPECT_EQ (container().getTile (1)->getTooltip(), "Device Id: 20002");

    // A tile 200 px wide: name box at x 3, 166 wide; mute button at x 177, 20 wide; body from y 25.
    auto& tile = *container().getTile (0);
    // Resizes the tile behind the container's back, to get round numbers for the header. The tile
    // now overlaps its neighbour.
    tile.setSize (200, 200);
    EXPECT_EQ (tile.getNameBox().getBounds(), juce::Rectangle<int> (3, 5, 166, 20));
    EXPECT_EQ (tile.getMuteButton().getBounds(), juce::Rectangle<int> (177, 5, 20, 20));
    EXPECT_EQ (dynamic_cast<PlainTile&> (tile).content, juce::Rectangle<int> (0, 25, 200, 175));
    // The container's own size has not changed, so its layout is run by hand: it puts the widened
    // tile back into its 150 px cell before the picture.
    container().resized();
    screenshot ("devices-panel-three-tiles");
}

TEST_F (DevicesPanelTest, ClickingATileSelectsItOutlinesItAndShowsItsInspector)
{
    addDeviceNode (TestDevice::typeName, 20001);
    addDeviceNode (TestDevice::typeName, 20002);
    openPanel (2);
    ASSERT_TRUE (pumpUntil ([this] { return container().getNumTiles() == 2; }));

    auto& first = *container().getTile (0);
    auto& second = *container().getTile (1);
    // A spot in the body, well below the 25 px header, so the click lands on neither the name box
    // nor the mute button.
    input::clickIn (second, {40, 100, 20, 20});
    // CurrentDevice holds the position in the device list, not the device id: the second of two is
    // 1.
    ASSERT_TRUE (pumpUntil ([this] { return (int) deviceList()[DeviceIds::CurrentDevice] == 1; }));
    ASSERT_TRUE (pumpUntil ([&] { return InspectorContainerComponent::getInstance()->isShowing (&second); }));
    pumpFor (100);
    // The pixel at x 0, halfway down, lies on the tile's left edge, where the selection outline
    // runs.
    EXPECT_EQ (pixelOf (second, {0, 100}), juce::Colour (0xffffa500));
    EXPECT_NE (pixelOf (first, {0, 100}), juce::Colour (0xffffa500));
    screenshot ("devices-panel-second-selected");

    // Without the pause the two clicks could count as one double-click.
    input::waitOutDoubleClick();
    input::clickIn (first, {40, 100, 20, 20});
    // A missing property would read as 0 too. The wait proves the selection moved only because the
    // value was 1 before.
    ASSERT_TRUE (pumpUntil ([this] { return (int) deviceList()[DeviceIds::CurrentDevice] == 0; }));
    pumpFor (100);
    EXPECT_EQ (pixelOf (first, {0, 100}), juce::Colour (0xffffa500));
    EXPECT_NE (pixelOf (second, {0, 100}), juce::Colour (0xffffa500));
}

TEST_F (DevicesPanelTest, TheHeaderEditsTheNameAndMuteOfTheNode)
{
    addDeviceNode (TestDevice::typeName, 20001);
    openPanel (1);
    ASSERT_TRUE (pumpUntil ([this] { return container().getNumTiles() == 1; }));
    auto& tile = *container().getTile (0);

    input::click (tile.getMuteButton());
    ASSERT_TRUE (pumpUntil ([this] { return (bool) deviceList().getChild (0)[DeviceIds::Mute]; }));

    input::waitOutDoubleClick();
    input::click (tile.getNameBox());
    ASSERT_TRUE (pumpUntil ([&] { return tile.getNameBox().isBeingEdited(); }));
    // Selects the old name, so that the typed text replaces it instead of being added to it.
    // Return then commits the edit.
    input::pressKeys ({"ctrl+a"});
    input::typeText ("Left Hand");
    input::pressKeys ({"Return"});
    ASSERT_TRUE (pumpUntil ([this] { return deviceList().getChild (0)[DeviceIds::UserDeviceName] == "Left Hand"; }));
    screenshot ("devices-panel-renamed-muted");
}

TEST_F (DevicesPanelTest, BackspaceRemovesTheSelectedDeviceAndItsTile)
{
    addDeviceNode (TestDevice::typeName, 20001);
    addDeviceNode (TestDevice::typeName, 20002);
    openPanel (2);
    ASSERT_TRUE (pumpUntil ([this] { return container().getNumTiles() == 2; }));

    input::clickIn (*container().getTile (0), {40, 100, 20, 20});
    // Asks whether the property exists and not whether it is 0: a missing one also reads as 0, and
    // the wait would end before the click had arrived.
    ASSERT_TRUE (pumpUntil ([this] { return deviceList().hasProperty (DeviceIds::CurrentDevice); }));
    pressBackspaceInPanel();
    ASSERT_TRUE (pumpUntil ([this] { return container().getNumTiles() == 1 && deviceList().getNumChildren() == 1; }));
    // The remaining node moves up to position 0, so node and tile are both checked by id.
    EXPECT_EQ ((int) deviceList().getChild (0)[DeviceIds::DeviceUniqueId], 20002);
    EXPECT_EQ (container().getTile (0)->getDeviceUniqueId(), 20002);
    ASSERT_TRUE (pumpUntil ([this] { return manager->getNumDevices() == 1; }));

    // With nothing selected, Backspace removes nothing and is still taken.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    // A key the panel has no use for is reported as not taken, which lets JUCE offer it to other
    // components.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));
    // Leaves time for a removal that would come late, so the count below is not read too early.
    pumpFor (100);
    EXPECT_EQ (deviceList().getNumChildren(), 1);
}

TEST_F (DevicesPanelTest, ARemovedDeviceIsNotReadThroughItsTile)
{
    addDeviceNode (TestDevice::typeName, 20001);
    openPanel (1);
    ASSERT_TRUE (pumpUntil ([this] { return container().getNumTiles() == 1; }));
    // The tile may be deleted along with its device, and a SafePointer then turns null where a
    // plain pointer would dangle.
    juce::Component::SafePointer<DeviceComponent> tile (container().getTile (0));
    EXPECT_NE (tile->getDevice(), nullptr);

    manager->removeDevice (20001);
    ASSERT_TRUE (pumpUntil ([this] { return manager->getNumDevices() == 0; }));
    // Both outcomes are accepted: the tile is gone, or it is still there and hands out no device.
    if (tile != nullptr)
        EXPECT_EQ (tile->getDevice(), nullptr);
}

TEST_F (DevicesPanelTest, ANodeWithoutADeviceFirstHidesNoOtherDevice)
{
    // Set up before the project is loaded, because the loading is what produces the notice checked
    // at the end.
    ScriptedUser user;
    DialogService::ScopedAnswerer scope (user);
    // Put first on purpose: from here on tile and node positions differ by one. Tile 0 belongs to
    // child 1 and tile 1 to child 2, so code that mixed up the two would reach the wrong device.
    addDeviceNode ("MyoDevice", 20009);
    addDeviceNode (TestDevice::typeName, 20001);
    addDeviceNode (TestDevice::typeName, 20002);
    openPanel (2);

    // Each device's tile, found by its id: the node that made no device takes no one's place.
    ASSERT_TRUE (pumpUntil ([this] { return container().getNumTiles() == 2; }));
    EXPECT_EQ (container().getTile (0)->getDeviceUniqueId(), 20001);
    EXPECT_EQ (container().getTile (1)->getDeviceUniqueId(), 20002);
    EXPECT_EQ (container().getTile (1)->getDeviceNode(), deviceList().getChild (2));
    EXPECT_EQ (container().getTileFor (deviceList().getChild (0)), nullptr);

    // Selecting, inspecting and removing reach the device the user clicked.
    auto& second = *container().getTile (1);
    input::clickIn (second, {40, 100, 20, 20});
    // The node's position 2, not the tile's position 1.
    ASSERT_TRUE (pumpUntil ([this] { return (int) deviceList()[DeviceIds::CurrentDevice] == 2; }));
    ASSERT_TRUE (pumpUntil ([&] { return InspectorContainerComponent::getInstance()->isShowing (&second); }));
    screenshot ("devices-panel-unknown-type-first");
    pressBackspaceInPanel();
    // Two nodes stay, the one without a device and 20001, but just one tile.
    ASSERT_TRUE (pumpUntil ([this] { return deviceList().getNumChildren() == 2 && container().getNumTiles() == 1; }));
    EXPECT_EQ ((int) deviceList().getChild (1)[DeviceIds::DeviceUniqueId], 20001);
    EXPECT_EQ (container().getTile (0)->getDeviceUniqueId(), 20001);
    ASSERT_TRUE (pumpUntil ([this] { return manager->getNumDevices() == 1 && manager->getDevice (20001) != nullptr; }));

    // Told once, without blocking, by the loading: no retries, no alert.
    pumpFor (2500);
    EXPECT_TRUE (user.alerts.isEmpty()) << user.alerts.joinIntoString ("\n");
    ASSERT_EQ (user.notices.size(), 1);
    EXPECT_TRUE (user.notices[0].startsWith ("Device Load Error: ")) << user.notices[0];
    EXPECT_TRUE (user.notices[0].contains ("\"Myo\"")) << user.notices[0];
}

TEST_F (DevicesPanelTest, TilesFollowTheDeviceListOneAtATime)
{
    openPanel (0);
    // Set to 0 after the panel is open, so that only the devices created below are counted.
    TiledTestDevice::tilesMade = 0;
    constexpr int numAdded = 40;

    // All are created in one go, with no message loop run in between, so the panel has to cope
    // with a burst.
    for (int i = 0; i < numAdded; ++i)
        manager->createDevice (makeDeviceNode (TestDevice::typeName, 21000 + i));

    ASSERT_TRUE (pumpUntil ([this] { return container().getNumTiles() == numAdded; }));
    pumpFor (50);
    EXPECT_EQ (TiledTestDevice::tilesMade, numAdded); // one tile per device, none made again
    EXPECT_EQ (container().getHeight(), DeviceComponentContainer::heightForTiles (numAdded));
    // Tile 39 is the right-hand one of row 19, the last of 20: y is 19 * 200 = 3800 and it ends at
    // 4000.
    EXPECT_EQ (container().getTile (numAdded - 1)->getBounds(),
               juce::Rectangle<int> (150, (numAdded / 2 - 1) * 200, 150, 200));

    // A device that goes takes only its own tile: the others stay as they are.
    juce::Component::SafePointer<DeviceComponent> first (container().getTile (0));
    juce::Component::SafePointer<DeviceComponent> third (container().getTile (2));
    deviceList().removeChild (1, nullptr);
    // Read without running the message loop: the tile has to go within the removeChild() call
    // itself.
    EXPECT_EQ (container().getNumTiles(), numAdded - 1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (third, nullptr);
    // The same component, moved up from index 2 to 1 and from the second row to the right half of
    // the first.
    EXPECT_EQ (container().getTile (1), third.getComponent());
    EXPECT_EQ (third->getBounds(), juce::Rectangle<int> (150, 0, 150, 200));
    EXPECT_EQ (TiledTestDevice::tilesMade, numAdded);
}

TEST_F (DevicesPanelTest, AnAddedDeviceGetsItsTileOnceItIsInTheList)
{
    openPanel (0);
    // Carries just the type and no id, unlike the nodes the other tests set up.
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, TestDevice::typeName.toString(), nullptr);
    manager->createDevice (node);
    ASSERT_TRUE (pumpUntil ([this] { return container().getNumTiles() == 1; }));
    EXPECT_EQ (deviceList().getNumChildren(), 1);
    EXPECT_FALSE (container().getHintLabel().isVisible());
}

TEST (DeviceKinds, EachKindMakesItsNode)
{
    struct Case
    {
        // A hand of -1 stands for a node that must have no "Hand" property at all, which is not
        // the same as a hand of 0.
        int kind;
        const char* type;
        int hand;
    };
    const Case cases[] = {{1, "OrbekGloveDevice", 0},    {2, "OrbekGloveDevice", 1},  {3, "NgimuGloveDevice", 0},
                          {4, "NgimuGloveDevice", 1},    {5, "VektaDevice", -1},      {6, "LeapMotionDevice", -1},
                          {8, "OscInterfaceDevice", -1}, {11, "XsensSuitDevice", -1}, {12, "OstrelDevice", -1}};

    for (const auto& c : cases)
    {
        const auto node = DeviceManagerComponent::makeDeviceNode (c.kind);
        SCOPED_TRACE (c.kind);
        ASSERT_TRUE (node.hasType (ModelIds::DEVICE));
        EXPECT_EQ (node[DeviceIds::DeviceType].toString(), c.type);
        EXPECT_EQ (node.hasProperty ("Hand"), c.hand >= 0);
        if (c.hand >= 0)
            EXPECT_EQ ((int) node["Hand"], c.hand);
    }

    // 0 is also what a JUCE popup menu returns when it is dismissed, so it must give no node.
    EXPECT_FALSE (DeviceManagerComponent::makeDeviceNode (0).isValid());
    EXPECT_FALSE (DeviceManagerComponent::makeDeviceNode (13).isValid());
}

// The ids in menu order, top level only. Separators and section headers have the id 0 in JUCE and
// are left out.
juce::Array<int> menuIds (const juce::PopupMenu& menu)
{
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
            ids.add (it.getItem().itemID);
    return ids;
}

TEST (AddDeviceMenu, OffersTheXsensAndOstrelSectionsOnlyWhenTheSettingsSaySo)
{
    // createTempFile() only picks an unused name, so the folder still has to be made.
    auto folder = juce::File::createTempFile ("settings");
    folder.createDirectory();
    {
        SettingsInterface settings (folder);
        SettingsInterface::setInstance (&settings);
        EXPECT_EQ (menuIds (DeviceManagerComponent::makeAddDeviceMenu()), juce::Array<int> ({3, 4, 1, 2, 5, 6, 8}));
        // The menu is built anew for each check, so it follows a setting changed since the last
        // one.
        settings.setValue (SettingsIds::EnableXsensSuitDevice, 1);
        EXPECT_EQ (menuIds (DeviceManagerComponent::makeAddDeviceMenu()), juce::Array<int> ({3, 4, 1, 2, 5, 6, 8, 11}));
        settings.setValue (SettingsIds::EnableOstrelDevice, 1);
        EXPECT_EQ (menuIds (DeviceManagerComponent::makeAddDeviceMenu()),
                   juce::Array<int> ({3, 4, 1, 2, 5, 6, 8, 11, 12}));
        // The instance is a pointer to the local object above, so it is taken back before that
        // object goes out of scope. The inner block also ends the settings before their folder is
        // deleted.
        SettingsInterface::setInstance (nullptr);
    }
    folder.deleteRecursively();
}
} // namespace
