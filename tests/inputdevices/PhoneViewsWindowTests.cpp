// The phone device's tile, inspector page and phone chooser in a real window
// under Xvfb, driven with xdotool, fed by scripted phones on their own
// loopback addresses. Screenshots go to the gallery.

#include "FakeNgimuBoard.h"
#include "FakePhone.h"
#include "GloveViewsFixture.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/PhoneIds.h"
#include "inputdevices/views/PhoneButtonsPanelComponent.h"
#include "inputdevices/views/PhoneComponent.h"
#include "inputdevices/views/PhonePadsPanelComponent.h"
#include "inputdevices/views/PhonePropertiesComponent.h"
#include "inputdevices/views/PhoneSlidersPanelComponent.h"
#include "platform/RuntimeEnvironment.h"
#include "support/EngineTestHost.h"
#include "support/PopupMenuInput.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/OrientationPanelComponent.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

// Runs a phone device from datagram to pixel: what the fakes Alpha and Beta send passes through
// the discoverer and the device to the tile and the inspector, where the tests read accessors and
// colours back. The tests begin with openWithPhones, which loads the device, gets both phones
// listed and opens the window. Sockets, the device thread and change messages lag behind the call
// that caused them, so results are awaited with pumpUntil, and pumpFor gives a fixed time where
// nothing should happen. TearDown then removes stream, views, manager and discoverer in that
// order.
constexpr int phoneDeviceId = 27272;
const juce::Colour orange (0xffffa500);

/** The phone's orientation and a moving slider, 100 messages a second each. */
class PhoneStream
{
public:
    // The thread starts at once and keeps a reference to the phone, so the phone must outlive this
    // object.
    explicit PhoneStream (FakePhone& phone)
        : sender (
              [this, &phone]
              {
                  for (int i = 0; !stopping; ++i)
                  {
                      // The phase grows by 0.05 a message, so a full swing takes about 126
                      // messages, or 1.3 seconds. At i = 10 the angle is 1.2 * sin (0.5) = 0.575,
                      // which sends pitch 0.288, yaw 0.575 and roll -0.575.
                      const float angle = 1.2f * std::sin ((float) i * 0.05f);
                      phone.sendFloat ("/pitch", angle * 0.5f);
                      phone.sendFloat ("/yaw", angle);
                      phone.sendFloat ("/roll", -angle);
                      std::this_thread::sleep_for (std::chrono::milliseconds (10));
                  }
              })
    {
    }

    ~PhoneStream()
    {
        // The flag has to be set before the join, or the loop would go on and the join would block
        // for good.
        stopping = true;
        sender.join();
    }

private:
    std::atomic<bool> stopping{false};
    // Declared after the flag: members are initialised in order of declaration, and the thread
    // reads the flag as soon as it runs.
    std::thread sender;
};

class PhoneViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        ASSERT_TRUE (network.isBound());
        // In place before the device type is registered and the manager is fetched, so that the
        // phone code finds the fake network's port.
        host.phoneNetwork = PhoneNetwork{network.getPort(), 0};
        PhoneController::registerDeviceType();
        manager = DeviceManager::getInstance();
    }

    void TearDown() override
    {
        // The stream goes first because its thread still sends through alpha, and the views go
        // before the manager that holds the device they show.
        stream.reset();
        views.reset();
        DeviceManager::deleteInstance();
        PhoneDiscoverer::deleteInstance();
        host.phoneNetwork.reset();
        // Lets messages that were posted during the shutdown run out before the fixture's members
        // are destroyed.
        pumpFor (20);
    }

    /** The window with one phone device, and the phones Alpha and Beta listed. */
    void openWithPhones()
    {
        // No phone id is stored in the node, so the device starts out searching and takes a phone
        // by itself.
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, PhoneIds::deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, phoneDeviceId, nullptr);
        root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (node, nullptr);
        manager->loadDevices (root);
        ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 1; }));

        // The fakes send to this port, so the discoverer must exist before they are made.
        const int computerPort = PhoneDiscoverer::getInstance()->getReceivePort();
        alpha = std::make_unique<FakePhone> ("127.0.0.2", network.getPort(), computerPort, "phone-a", "Alpha");
        beta = std::make_unique<FakePhone> ("127.0.0.3", network.getPort(), computerPort, "phone-b", "Beta");
        ASSERT_TRUE (alpha->isBound() && beta->isBound());
        // Neither phone is added to the fake network, so they get listed through announce and not
        // by answering its broadcasts. Alpha is listed before Beta speaks, because the tests count
        // on Alpha being the automatic choice.
        alpha->announce();
        ASSERT_TRUE (pumpUntil ([] { return PhoneDiscoverer::getInstance()->getNumPhones() == 1; }));
        beta->announce();
        ASSERT_TRUE (pumpUntil ([] { return PhoneDiscoverer::getInstance()->getNumPhones() == 2; }));

        views = std::make_unique<GloveViewsWindow>();
        views->open (1);
        // The tests start from this state: Alpha is chosen and its name has reached the tile.
        ASSERT_TRUE (pumpUntil ([this] { return tile().getPhoneNameLabel().getText() == "Alpha"; }));
    }

    // Null when the manager has no such device or it is of another type. Callers use the result
    // unchecked, so openWithPhones must have succeeded first.
    std::shared_ptr<PhoneController> phone()
    {
        return std::dynamic_pointer_cast<PhoneController> (manager->getDevice (phoneDeviceId));
    }

    PhoneComponent& tile() { return views->tile<PhoneComponent>(); }
    PhoneInspectorComponent& openInspector() { return views->openInspector<PhoneInspectorComponent> (tile()); }
    static juce::Image snapshot (juce::Component& c) { return GloveViewsWindow::snapshot (c); }
    static void screenshot (juce::Component& c, const juce::String& name) { GloveViewsWindow::screenshot (c, name); }

    /** The colour a little inside the top-left corner of an area of a panel. */
    static juce::Colour colourIn (InspectorPanelComponent& panel, juce::Rectangle<int> area)
    {
        // The snapshot has the panel's own coordinates, and so must the area: one that starts at
        // (10, 40) is read at (13, 43), off its outermost pixels.
        return snapshot (panel).getPixelAt (area.getX() + 3, area.getY() + 3);
    }

    // The part of a panel below its title bar, in the panel's coordinates. The static area
    // functions of the panels take this rectangle, so it must match the one they draw into.
    static juce::Rectangle<int> contentOf (InspectorPanelComponent& panel)
    {
        return {0, InspectorPanelComponent::titleHeight, panel.getWidth(),
                panel.getHeight() - InspectorPanelComponent::titleHeight};
    }

    ScopedZarvinLookAndFeel lookAndFeel; // before the device: its output editors draw in the program's colours
    ScopedAdapters adapters{{"127.0.0.1"}};
    FakePhoneNetwork network;
    zarvin::test::EngineTestHost host;
    DeviceManager* manager = nullptr;
    juce::ValueTree root{ModelIds::ZARVIN};
    std::unique_ptr<FakePhone> alpha, beta;
    std::unique_ptr<GloveViewsWindow> views;
    // Declared after the phones, so it is also destroyed, and its thread joined, before alpha
    // goes.
    std::unique_ptr<PhoneStream> stream;
};
} // namespace

TEST_F (PhoneViews, TheTileShowsTheChosenPhoneAndItsStream)
{
    openWithPhones();
    EXPECT_EQ ((int) tile().getConnectionButton().getConnectionStateValue().getValue(), 1);
    // The icon area expected below holds for this size: 58 pixels above it, 84 of icon and 58
    // below make 200.
    tile().setSize (200, 200);
    EXPECT_EQ (tile().getIconArea(), juce::Rectangle<float> (18.0f, 58.0f + 0.0f, 154.0f, 84.0f));
    pumpFor (200);
    const auto before = snapshot (tile());

    stream = std::make_unique<PhoneStream> (*alpha);
    // Waiting for full quality makes sure that the stream has really arrived before the second
    // picture is taken. The comparison covers the whole tile, so a change anywhere in it counts.
    ASSERT_TRUE (pumpUntil ([this] { return tile().getConnectionButton().getConnectionQuality() >= 1.0f; }));
    EXPECT_TRUE (imagesDiffer (before, snapshot (tile())));
    screenshot (tile(), "phone-tile-streaming");
}

TEST_F (PhoneViews, TheInspectorShowsWhatThePhonePresses)
{
    openWithPhones();
    auto& inspector = openInspector();
    auto& pads = *inspector.getPadsPanel();
    auto& sliders = *inspector.getSlidersPanel();
    auto& buttons = *inspector.getButtonsPanel();

    // The black pad before the press shows that the orange found later comes from the message.
    EXPECT_EQ (colourIn (pads, PhonePadsPanelComponent::getPadArea (contentOf (pads), 4)), juce::Colours::black);

    // Indices count from zero on the wire and in the panels alike, so "/pad" 4 is the pad that
    // isPadPressed (4) reports.
    alpha->sendIndexed ("/pad", 4, 1.0f);
    alpha->sendIndexed ("/button", 1, 1.0f);
    alpha->sendIndexed ("/slider", 2, 0.5f);
    ASSERT_TRUE (pumpUntil ([&] { return pads.isPadPressed (4) && buttons.isButtonPressed (1); }));
    ASSERT_TRUE (pumpUntil ([&] { return sliders.getSliderValue (2) == 0.5f; }));

    EXPECT_EQ (colourIn (pads, PhonePadsPanelComponent::getPadArea (contentOf (pads), 4)), orange);
    EXPECT_EQ (colourIn (pads, PhonePadsPanelComponent::getPadArea (contentOf (pads), 3)), juce::Colours::black);
    EXPECT_EQ (colourIn (buttons, PhoneButtonsPanelComponent::getButtonArea (contentOf (buttons), 1)), orange);

    // Half a slider: orange on the left of its row, black on the right.
    const auto row = PhoneSlidersPanelComponent::getSliderArea (contentOf (sliders), 2);
    // Both pixels come from one picture. In a row 200 pixels wide, the value 0.5 fills the left
    // 100, and the samples lie at 3 and 197.
    const auto image = snapshot (sliders);
    EXPECT_EQ (image.getPixelAt (row.getX() + 3, row.getY() + 3), orange);
    EXPECT_EQ (image.getPixelAt (row.getRight() - 3, row.getY() + 3), juce::Colours::black);

    // The orientation panel moves with the stream.
    stream = std::make_unique<PhoneStream> (*alpha);
    auto& orientation = *inspector.getOrientationPanel();
    const auto firstFrame = snapshot (orientation);
    ASSERT_TRUE (pumpUntil ([&] { return imagesDiffer (firstFrame, snapshot (orientation)); }));
    screenshot (GloveViewsWindow::inspectorHost(), "phone-inspector");

    // The three drum-hit indicators are drawn whole: each inside the panel, nothing of an icon in its last rows.
    auto& drums = *inspector.getDrumHitPanel();
    const auto drumsImage = snapshot (drums);
    for (const int hit : {0, 1, 2})
    {
        const auto icon = drums.getIconArea (contentOf (drums), hit);
        EXPECT_TRUE (contentOf (drums).reduced (10).contains (icon)) << hit;
        // An empty or tiny icon would also lie inside the panel, so a minimum height is asked for
        // as well.
        EXPECT_GT (icon.getHeight(), 20) << hit;
    }
    int cut = 0;
    // Looks at the drawn pixels and not just the reported areas, which would miss an icon painted
    // beyond its own area. In a panel 100 pixels high these are rows 95 to 99.
    for (int y = drums.getHeight() - 5; y < drums.getHeight(); ++y)
        for (int x = 0; x < drums.getWidth(); ++x)
            cut += drumsImage.getPixelAt (x, y) == juce::Colours::black ? 1 : 0;
    EXPECT_EQ (cut, 0) << "an icon runs off the bottom of the panel";

    // The sender thread is joined before the pad is released, so from here alpha is used by this
    // thread alone.
    stream.reset();
    alpha->sendIndexed ("/pad", 4, 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return !pads.isPadPressed (4); }));
    EXPECT_EQ (colourIn (pads, PhonePadsPanelComponent::getPadArea (contentOf (pads), 4)), juce::Colours::black);
}

TEST_F (PhoneViews, TheChooserListsThePhonesAndTheDeviceFollowsTheChoice)
{
    openWithPhones();
    auto& inspector = openInspector();
    auto& selector = inspector.getPhoneSelector();
    ASSERT_TRUE (pumpUntil ([&] { return selector.getText() == "Alpha"; }));
    EXPECT_FALSE (selector.isMissing());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colour (0xff000000));

    input::click (selector);
    ASSERT_TRUE (pumpUntil ([&] { return selector.isPopupActive() && selector.getNumItems() == 2; }));
    EXPECT_EQ (selector.getItemText (0), "Alpha");
    // Item ids are the index plus one, since a combo box reserves id 0 for "nothing selected".
    EXPECT_EQ (selector.getItemId (0), 1);
    EXPECT_EQ (selector.getItemText (1), "Beta");
    EXPECT_EQ (selector.getItemId (1), 2);
    ASSERT_TRUE (chooseFromMenuUntil (
        [&]
        {
            // The menu may still be open from the click above, and clicking again then would close
            // it instead of opening it.
            if (!modalWindowIsOpen())
                input::click (selector);
        },
        1, [&] { return phone()->getTree()[PhoneIds::ConnectedPhoneDeviceId] == "phone-b"; }));
    EXPECT_EQ (phone()->getTree()[PhoneIds::ConnectedPhoneName].toString(), "Beta");
    EXPECT_EQ (phone()->getConnectedPhoneDeviceId(), "phone-b");
    ASSERT_TRUE (pumpUntil ([&] { return tile().getPhoneNameLabel().getText() == "Beta"; }));

    // Beta's values count now, Alpha's no more. The device follows the choice on its
    // own thread, so Beta streams, as a phone does, until its pad shows.
    int sent = 0;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            // A press sent before the device has switched to Beta is dropped, so one send could be
            // lost. This one goes out on polls 0, 25, 50 and so on until the pad shows.
            if (sent++ % 25 == 0)
                beta->sendIndexed ("/pad", 0, 1.0f);

            return inspector.getPadsPanel()->isPadPressed (0);
        }));
    // Uses pad 1 because Beta already holds pad 0. The wait after it matters: checked at once, the
    // pad would be unpressed simply because nothing had arrived yet.
    alpha->sendIndexed ("/pad", 1, 1.0f);
    pumpFor (200);
    EXPECT_FALSE (inspector.getPadsPanel()->isPadPressed (1));

    // Beta falls silent and is dropped: its name turns red.
    auto* discoverer = PhoneDiscoverer::getInstance();
    // Passing a time one minute ahead makes the phones stale without waiting for it. The change
    // message is sent by hand and delivered later, hence the wait that follows.
    discoverer->removeStalePhones (PhoneDiscoverer::currentTimeMs() + 60000);
    discoverer->sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return selector.isMissing(); }));
    // The name stays because the device keeps its stored choice while the phone is off the list;
    // just the colour and the connection state change.
    EXPECT_EQ (selector.getText(), "Beta");
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colour (0xffff0000));
    EXPECT_EQ ((int) phone()->getConnectionState().getValue(), 0);
    screenshot (GloveViewsWindow::inspectorHost(), "phone-inspector-phone-missing");

    // It answers again: black once more.
    beta->announce();
    // The chooser and the device recover separately, so each gets its own wait.
    ASSERT_TRUE (pumpUntil ([&] { return !selector.isMissing(); }));
    ASSERT_TRUE (pumpUntil ([&] { return (int) phone()->getConnectionState().getValue() == 1; }));
    input::release();
}

TEST_F (PhoneViews, TheConnectionWindowIsOneAtATimeAndClosesWithTheInspector)
{
    openWithPhones();
    auto& inspector = openInspector();

    input::click (inspector.getConnectionInfoButton());
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getConnectionInfoWindow() != nullptr; }));
    // A SafePointer turns null when its component is deleted, so the test can watch the window go
    // without touching freed memory.
    juce::Component::SafePointer<juce::Component> first (inspector.getConnectionInfoWindow());
    EXPECT_EQ (first->getName(), "Connection Info - Vekta");

    // Moved out of the way, as a person would, so that the button can be clicked again.
    first->setTopLeftPosition (1100, 720);
    // The clicks are real pointer input, so the window must have moved on screen before the next
    // one is aimed at the button.
    pumpFor (200);

    input::click (inspector.getConnectionInfoButton());
    // Both halves are needed: the old window is gone and a new one stands in its place, so the
    // second click neither adds a window nor merely closes the first.
    ASSERT_TRUE (pumpUntil ([&] { return first == nullptr && inspector.getConnectionInfoWindow() != nullptr; }));
    juce::Component::SafePointer<juce::Component> second (inspector.getConnectionInfoWindow());

    GloveViewsWindow::inspectorHost().clearInspector();
    ASSERT_TRUE (pumpUntil ([&] { return second == nullptr; }));
}
