// The micro:bit's and the Arduino's tiles and inspectors in a real window
// under Xvfb, driven with xdotool; the micro:bit's events come through its
// listener operations from a thread of their own, as a link to the board
// would deliver them. Screenshots go to the gallery.

#include "gloves/GloveViewsFixture.h"

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "inputdevices/Arduino.h"
#include "inputdevices/ArduinoIds.h"
#include "inputdevices/Microbit.h"
#include "inputdevices/MicrobitIds.h"
#include "inputdevices/MicrobitManager.h"
#include "inputdevices/views/ArduinoComponent.h"
#include "inputdevices/views/ArduinoPropertiesComponent.h"
#include "inputdevices/views/MicrobitComponent.h"
#include "inputdevices/views/MicrobitPanelComponent.h"
#include "inputdevices/views/MicrobitPropertiesComponent.h"
#include "support/EngineTestHost.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/OrientationPanelComponent.h"

#include <thread>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

// Goes into the DEVICE node as its unique id and is what microbit() passes to getDevice(), so the
// node and the lookup must use the same number.
constexpr int microbitId = 31338;
constexpr int arduinoId = 12013;
const std::string boardId = "e7f3a9c2b1d4";

// Each test calls open() to put device nodes under root, have the manager make devices from them
// and show their tiles. Tests then act on the views or feed events to the device, and check the
// result in the same tree through node().
class BoardDeviceViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both types are registered before open() loads nodes that name them.
        Microbit::registerDeviceType();
        Arduino::registerDeviceType();
        // Gives the host the call that deletes the MicrobitManager singleton; TearDown() takes it
        // back once the device manager is gone.
        host.deviceServicesReleaser = [] { MicrobitManager::deleteInstance(); };
        manager = DeviceManager::getInstance();
    }

    void TearDown() override
    {
        // The window goes first, because its tiles and inspectors show devices held by the manager
        // that is deleted next.
        views.reset();
        DeviceManager::deleteInstance();
        host.deviceServicesReleaser = {};
        pumpFor (20);
    }

    // Must stay void: ASSERT_TRUE leaves the function with a plain return. The micro:bit node is
    // appended before the Arduino's, so it has index 0 when both are asked for.
    void open (bool withMicrobit, bool withArduino)
    {
        // A ValueTree is a handle to shared data, so nodes appended to list become part of root,
        // which loadDevices() is given below.
        auto list = root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr);

        if (withMicrobit)
        {
            juce::ValueTree node (ModelIds::DEVICE);
            node.setProperty (DeviceIds::DeviceType, MicrobitIds::deviceType.toString(), nullptr);
            node.setProperty (DeviceIds::DeviceUniqueId, microbitId, nullptr);
            node.setProperty (MicrobitIds::ConnectedMicrobitId, juce::String (boardId), nullptr);
            // Model 2 is what the inspector's box shows as "Micro:bit V2", and it makes a low pin
            // reading count as on.
            node.setProperty (MicrobitIds::MicrobitModel, 2, nullptr);
            list.appendChild (node, nullptr);
        }

        if (withArduino)
        {
            juce::ValueTree node (ModelIds::DEVICE);
            node.setProperty (DeviceIds::DeviceType, ArduinoIds::deviceType.toString(), nullptr);
            node.setProperty (DeviceIds::DeviceUniqueId, arduinoId, nullptr);
            node.setProperty (ArduinoIds::SerialPortToUse, "/dev/ttyACM0", nullptr);
            list.appendChild (node, nullptr);
        }

        const int count = list.getNumChildren();
        manager->loadDevices (root);
        // The window is opened for count tiles, so the devices must exist first; open (true,
        // false) waits for exactly one.
        ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == count; }));
        views = std::make_unique<GloveViewsWindow>();
        views->open (count);
    }

    // Gives an empty pointer when no device has the id or when it is of another type.
    std::shared_ptr<Microbit> microbit()
    {
        return std::dynamic_pointer_cast<Microbit> (manager->getDevice (microbitId));
    }
    juce::ValueTree node (int index) { return root.getChildWithName (ModelIds::DEVICEMANGER).getChild (index); }

    /** Runs the board's events on a thread of their own, as the link to the board would. */
    void fromBoard (std::function<void (MicrobitManager::Listener&)> events)
    {
        auto device = microbit();
        std::thread link ([&] { events (*device); });
        // Joining here keeps the reference captures valid and means every event has been handed
        // over on return. The calling thread is blocked meanwhile, so the events must not wait for
        // it, and tests pump afterwards to see the views follow.
        link.join();
    }

    zarvin::test::EngineTestHost host;
    DeviceManager* manager = nullptr;
    juce::ValueTree root{ModelIds::ZARVIN};
    std::unique_ptr<GloveViewsWindow> views;
};

// Counts exact matches only. Edge pixels blended by antialiasing are left out, so callers compare
// with a lower bound or with zero.
int countColour (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++count;
    return count;
}
} // namespace

TEST (MicrobitTileLayout, TheSymbolAndTheIdFitTheTile)
{
    // Centred across the tile: (130 - 80) / 2 = 25. Down the tile the middle of the icon is 65 +
    // 15 = 80, five below the tile's own middle. A 20 by 20 tile has no room, which gives an empty
    // area.
    EXPECT_EQ (MicrobitComponent::getIconArea (130, 150), juce::Rectangle<float> (25.0f, 65.0f, 80.0f, 30.0f));
    EXPECT_TRUE (MicrobitComponent::getIconArea (20, 20).isEmpty());

    // White has hue 0, nearest the last palette entry; pure blue is nearest the fourth.
    EXPECT_EQ (MicrobitPanelComponent::nearestPaletteIndex (juce::Colour (0xffffffff)), 6);
    EXPECT_EQ (MicrobitPanelComponent::nearestPaletteIndex (juce::Colour (0xff0000ff)), 3);
    // Each palette colour must be nearest to itself, so two entries that the search cannot tell
    // apart would fail here.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (MicrobitPanelComponent::nearestPaletteIndex (
                       juce::Colour (MicrobitPanelComponent::getPalette()[(size_t) i])),
                   i);
}

TEST_F (BoardDeviceViews, TheMicrobitTileShowsItsBoardAndDirection)
{
    open (true, false);
    auto& tile = views->tile<MicrobitComponent>();
    EXPECT_EQ (tile.getIdLabel().getText(), "e7f3a9c2");
    EXPECT_EQ (tile.getDirectionLabel().getText(), "Direction");
    EXPECT_EQ ((int) tile.getConnectionButton().getConnectionStateValue().getValue(), 0);
    EXPECT_EQ (tile.getConnectionButton().getConnectionQuality(), 0.0f);
    EXPECT_EQ (countColour (GloveViewsWindow::snapshot (tile), juce::Colour (0xffffa500)), 0);
    GloveViewsWindow::screenshot (tile, "microbit-tile");

    // Held level, the board's pitch settles into Forwards.
    fromBoard (
        [] (MicrobitManager::Listener& board)
        {
            for (int i = 0; i < 10; ++i)
                board.accelerometerReceived (boardId, 0, 0, 0);
        });
    ASSERT_TRUE (pumpUntil ([&] { return tile.getDirectionLabel().getText() == "Forwards"; }));
    // Calls the tile's handler directly. The value 3 has no direction to name, so the label goes
    // blank instead of keeping "Forwards".
    tile.qualifierSetInputChanged ("CurrentDirection", 3);
    EXPECT_EQ (tile.getDirectionLabel().getText(), "");

    // A new id shows its first eight characters.
    node (0).setProperty (MicrobitIds::ConnectedMicrobitId, "abc", nullptr);
    // Nothing is pumped between the write and this check, so the label has to follow the property
    // at once. An id shorter than eight characters is shown whole.
    EXPECT_EQ (tile.getIdLabel().getText(), "abc");

    // Listed as connected by the registry, the board's state shows on the button.
    MicrobitManager::getInstance()->setMicrobits ({"abc"}, {});
    // Asked for directly, so the check below needs no wait. The id listed above has to equal the
    // one now in the node for the state to become 1.
    microbit()->updateConnectionState();
    EXPECT_EQ ((int) tile.getConnectionButton().getConnectionStateValue().getValue(), 1);
    GloveViewsWindow::screenshot (tile, "microbit-tile-connected");
}

TEST_F (BoardDeviceViews, TheMicrobitInspectorShowsTheBoardAndChangesItsColourAndModel)
{
    open (true, false);
    auto& inspector = views->openInspector<MicrobitInspectorComponent> (views->tile<MicrobitComponent>());
    auto& board = *inspector.getBoardPanel();
    EXPECT_EQ (inspector.getModelBox().getText(), "Micro:bit V2");
    // No board has been listed with the registry yet, so the selector counts its board as missing
    // but still shows the full id.
    EXPECT_TRUE (inspector.getSelector().isMissing());
    EXPECT_EQ (inspector.getSelector().getText(), juce::String (boardId));

    fromBoard (
        [] (MicrobitManager::Listener& device)
        {
            device.buttonReceived (boardId, 0, 1);
            device.pinReceived (boardId, 0, false); // a V2 board: low is on
            device.pinReceived (boardId, 13, false);
            // The three readings must keep this order: the level one gives the rise its start at
            // 0, and 1000 has to come before 900 for there to be a fall.
            device.accelerometerReceived (boardId, 0, 0, 0);
            device.accelerometerReceived (boardId, 1000, 0, 0);
            device.accelerometerReceived (boardId, 900, 0, 0); // ends a rise of 1000: a drum hit
        });
    ASSERT_TRUE (pumpUntil ([&] { return board.isButtonOn (0) && board.isPinOn (0) && board.isPinOn (13); }));
    // Pin 1 was never reported. It must stay off, although low means on for this model.
    EXPECT_FALSE (board.isPinOn (1));
    // The jump on the first axis is expected at hit level 2, and the same readings turn the roll
    // dial checked next.
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getDrumHitPanel()->getHitLevel (2) > 0.0f; }));
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getOrientationPanel()->rollDial.value > 0.3f; }));
    GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "microbit-inspector");

    // The LEDs lie on the board: none of their colour outside its outline.
    EXPECT_TRUE (board.getBoardBounds().contains (board.getLedBounds()));
    const auto panelImage = GloveViewsWindow::snapshot (board);
    // Rounds outwards, so a pixel that the outline covers only in part still counts as inside.
    const auto outline = board.getBoardBounds().getSmallestIntegerContainer();
    // The colour looked for is the LEDs' starting colour, which the node holds as ffcc06c4. In the
    // sum, && binds tighter than ?:, so a pixel adds 1 only if it is outside the outline and has
    // that colour.
    int spilled = 0;
    for (int y = 0; y < panelImage.getHeight(); ++y)
        for (int x = 0; x < panelImage.getWidth(); ++x)
            spilled += !outline.contains (x, y) && panelImage.getPixelAt (x, y) == juce::Colour (0xffcc06c4) ? 1 : 0;
    EXPECT_EQ (spilled, 0);

    // Clicks on the LEDs step through the seven colours and back.
    const auto start = node (0)[MicrobitIds::Colour].toString();
    EXPECT_EQ (start, "ffcc06c4");
    const auto leds = board.getLedClickArea();
    // Click i should bring palette entry i % 7: the first click gives entry 1, the sixth entry 6,
    // and the seventh entry 0, the starting colour again.
    for (int i = 1; i <= 7; ++i)
    {
        // Keeps the clicks far enough apart that two of them are not taken for one double click.
        input::waitOutDoubleClick();
        input::clickIn (board, leds.withSizeKeepingCentre (10, 10));
        // The node keeps the colour as hex text. The opaque alpha makes the int negative, but
        // toHexString() writes its bits, giving eight digits such as ffcc06c4.
        const auto expected = juce::String::toHexString ((int) MicrobitPanelComponent::getPalette()[(size_t) (i % 7)]);
        ASSERT_TRUE (pumpUntil ([&] { return node (0)[MicrobitIds::Colour].toString() == expected; })) << i;
        if (i == 3)
            GloveViewsWindow::screenshot (board, "microbit-board-green-leds");
    }

    // Below the LEDs a click changes nothing.
    input::waitOutDoubleClick();
    input::clickIn (board, {board.getWidth() / 2, board.getHeight() - 6, 4, 4});
    // There is no change to wait for, so a fixed pause gives an unwanted one time to show.
    pumpFor (300);
    EXPECT_EQ (node (0)[MicrobitIds::Colour].toString(), start);

    // The model box writes the model.
    input::click (inspector.getModelBox());
    // The box's popup list is modal. Keys sent before it is up would not reach it.
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    pumpFor (300);
    input::pressKeys ({"Up", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return (int) node (0)[MicrobitIds::MicrobitModel] == 1; }));
    // The device has to take the new model from the node as well, not just the inspector.
    EXPECT_EQ (microbit()->getModel(), 1);
}

TEST_F (BoardDeviceViews, TheConnectionInfoButtonKeepsOneWindow)
{
    open (true, false);
    auto& inspector = views->openInspector<MicrobitInspectorComponent> (views->tile<MicrobitComponent>());

    input::click (inspector.getConnectionInfoButton());
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getConnectionInfoWindow() != nullptr; }));
    // A SafePointer turns null when its component is deleted, so the test can tell that the first
    // window is gone without touching freed memory.
    juce::Component::SafePointer<juce::Component> first (inspector.getConnectionInfoWindow());
    EXPECT_EQ (first->getName(), "Micro:bit Connection Info");

    inspector.showConnectionInfo();
    // Both conditions are needed: the old window is deleted and a new one stands in its place.
    ASSERT_TRUE (pumpUntil ([&] { return first == nullptr && inspector.getConnectionInfoWindow() != nullptr; }));
    GloveViewsWindow::screenshot (*inspector.getConnectionInfoWindow(), "microbit-connection-info");
}

TEST_F (BoardDeviceViews, TheSelectorOffersTheConnectedBoards)
{
    open (true, false);
    auto& inspector = views->openInspector<MicrobitInspectorComponent> (views->tile<MicrobitComponent>());
    auto& selector = inspector.getSelector();
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colour (0xffff0000));

    // Listing the node's own id is what ends the missing state and turns the text from red to
    // black.
    MicrobitManager::getInstance()->setMicrobits ({"first-board", juce::String (boardId)}, {});
    ASSERT_TRUE (pumpUntil ([&] { return !selector.isMissing(); }));
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colour (0xff000000));

    input::click (selector);
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    EXPECT_EQ (selector.getNumItems(), 2);
    pumpFor (300);
    input::pressKeys ({"Down", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return node (0)[MicrobitIds::ConnectedMicrobitId].toString() == "first-board"; }));
    // The chosen id is one the registry lists, so the device counts as connected straight after
    // the switch.
    EXPECT_EQ ((int) microbit()->getConnectionState().getValue(), 1);
}

TEST_F (BoardDeviceViews, TheArduinoTileAndInspectorShowItsPortAndDarkPins)
{
    open (false, true);
    auto& tile = views->tile<ArduinoComponent>();
    GloveViewsWindow::screenshot (tile, "arduino-tile");

    // Like every device's tile: the panel's grey with the board's icon in black.
    const auto tileImage = GloveViewsWindow::snapshot (tile);
    // Five pixels in from the bottom left corner, where only the background is expected.
    EXPECT_EQ (tileImage.getPixelAt (5, tile.getHeight() - 5), juce::Colour (0xff454545));
    EXPECT_GT (countColour (tileImage.getClippedImage (tile.getIconArea()), juce::Colours::black), 200);

    auto& inspector = views->openInspector<ArduinoInspectorComponent> (tile);
    pumpFor (300);
    EXPECT_EQ (inspector.getSerialPortBox().getText(), "/dev/ttyACM0");
    EXPECT_EQ (inspector.refresh(), 0);

    for (int pin = 0; pin < ArduinoIds::numDigitalPins; ++pin)
    {
        auto& indicator = inspector.getIndicator (pin);
        EXPECT_FALSE (indicator.isOn());
        // isShowing() also needs every parent to be visible, so a pin on a hidden page fails here.
        EXPECT_TRUE (indicator.isShowing()) << pin;
        EXPECT_GT (indicator.getWidth(), 20) << pin;
    }

    // Seven to a row, the second row below the first.
    EXPECT_EQ (inspector.getIndicator (7).getX(), inspector.getIndicator (0).getX());
    EXPECT_GT (inspector.getIndicator (7).getY(), inspector.getIndicator (0).getBottom());
    // In whole pixels this lets pin 6 start exactly at the right edge of pin 5, but not overlap
    // it.
    EXPECT_GT (inspector.getIndicator (6).getX(), inspector.getIndicator (5).getRight() - 1);

    // The pins sit on a panel of the page's theme, as every inspector's controls do.
    const auto page = render (inspector);
    // The picture is of the whole inspector, so the point (2, 2) inside the first indicator is
    // converted to the inspector's coordinates.
    const auto corner = inspector.getLocalPoint (&inspector.getIndicator (0), juce::Point<int> (2, 2));
    EXPECT_EQ (page.getPixelAt (corner.x, corner.y), juce::Colour (0xff454545));
    GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "arduino-inspector");

    // A pin the board reports high glows orange, and stays lit while it is high.
    auto arduino = std::dynamic_pointer_cast<Arduino> (manager->getDevice (arduinoId));
    ASSERT_NE (arduino, nullptr);
    arduino->setDigitalPinState (3, 1);
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getIndicator (3).isOn(); }));
    // Long enough for a light that only flashes to go out before the second check.
    pumpFor (300);
    EXPECT_TRUE (inspector.getIndicator (3).isOn());
    // Must name the file that screenshot() writes on the next line, since the picture is read back
    // from disk for the colour count.
    const auto picture = juce::File (ZARVIN_GALLERY_DIR).getChildFile ("arduino-pin-lit.png");
    GloveViewsWindow::screenshot (inspector.getIndicator (3), "arduino-pin-lit");
    EXPECT_GT (countColour (juce::ImageFileFormat::loadFrom (picture), juce::Colour (0xffffa500)), 100);
    // Only the reported pin lights up; its neighbour stays dark.
    EXPECT_EQ (inspector.getIndicator (4).isOn(), false);
}
