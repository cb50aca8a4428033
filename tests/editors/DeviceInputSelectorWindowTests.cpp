// The "Device Inputs" panel as a performer uses it: a real window under Xvfb,
// rows chosen with xdotool clicks, and an input dragged onto a drop target
// that records the "DeviceInput" description it receives.

#include "devices/DeviceManagerFixture.h"
#include "editors/devices/DeviceInputSelectorComponent.h"
#include "support/DesktopInput.h"
#include "ui/UiTestSupport.h"

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

/** Takes what the panel drags, as the scene canvas does. */
struct DropTarget : public juce::Component, public juce::DragAndDropTarget
{
    bool isInterestedInDragSource (const SourceDetails& details) override
    {
        return DeviceInputSelectorComponent::isDeviceInputDescription (details.description);
    }
    void itemDropped (const SourceDetails& details) override { dropped.push_back (details.description); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }

    std::vector<juce::var> dropped;
};

/** The panel and a drop target side by side in a window; the panel is the drag container. */
struct SelectorWindow : public juce::Component
{
    SelectorWindow()
    {
        setName ("Zarvin Device Inputs Test");
        addAndMakeVisible (selector);
        addAndMakeVisible (target);
        selector.setBounds (0, 0, 360, 200);
        target.setBounds (400, 0, 200, 200);
    }

    DeviceInputSelectorComponent selector;
    DropTarget target;
};

class DeviceInputSelectorTest : public DeviceManagerFixture
{
protected:
    void TearDown() override
    {
        input::release();
        pumpFor (50);
        window.reset();
        // A drag's image fades out in a window of its own; let it go before the display does.
        pumpUntil ([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); });
    }

    void open (int expectedDevices)
    {
        loadProject (expectedDevices);
        window = std::make_unique<SelectorWindow>();
        ASSERT_TRUE (input::showWindow (*window, {0, 0, 600, 200}));
    }

    /** A real click on a row of a list. */
    void clickRow (juce::ListBox& list, int row)
    {
        input::waitOutDoubleClick();
        input::clickIn (list, list.getRowPosition (row, true).reduced (10, 2));
    }

    DeviceInputSelectorComponent& selector() { return window->selector; }

    /** Drags the row of the input list onto the drop target; what it received (void when nothing). */
    juce::var dragInputToTarget (int row)
    {
        auto& list = selector().getInputList();
        const auto before = window->target.dropped.size();
        input::drag (list.localPointToGlobal (list.getRowPosition (row, true).getCentre()),
                     window->target.getScreenBounds().getCentre(), 20);
        if (!pumpUntil ([&] { return window->target.dropped.size() > before; }))
            return {};
        return window->target.dropped.back();
    }

    std::unique_ptr<SelectorWindow> window;
    ScopedZarvinLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (DeviceInputSelectorTest, ChoosingADeviceAndASetListsItsInputsWhichDragAsDeviceInputs)
{
    addDeviceNode (TestDevice::typeName, 12345).setProperty (DeviceIds::UserDeviceName, "Test Glove", nullptr);
    open (1);
    EXPECT_EQ (selector().getDeviceList().getBounds(), juce::Rectangle<int> (0, 0, 120, 200));
    EXPECT_EQ (selector().getInputList().getBounds(), juce::Rectangle<int> (240, 0, 120, 200));

    clickRow (selector().getDeviceList(), 0);
    ASSERT_TRUE (pumpUntil ([this] { return selector().getInputSetModel().setNames == juce::StringArray ("Motion"); }));
    clickRow (selector().getInputSetList(), 0);
    ASSERT_TRUE (pumpUntil ([this] { return selector().getInputModel().rows.size() == 2; }));

    // An input whose description is empty is listed under its identifier.
    EXPECT_EQ (selector().getInputModel().rows[0].text, "Pitch angle");
    EXPECT_EQ (selector().getInputModel().rows[1].text, "Roll");
    EXPECT_EQ (selector().getInputModel().rows[0].type, toInt (InputType::movement));
    EXPECT_TRUE (selector().getInputModel().describeSelectedInput().isVoid()); // nothing chosen yet

    // Dragging the first input onto the target carries its description.
    clickRow (selector().getInputList(), 0);
    ASSERT_TRUE (pumpUntil ([this] { return selector().getInputModel().selectedRow == 0; }));
    pumpFor (100);
    EXPECT_TRUE (
        input::saveToGallery (*window, "device-input-selector", juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    const auto dropped = dragInputToTarget (0);
    ASSERT_EQ (dropped.size(), 5);
    EXPECT_EQ (dropped[0].toString(), "DeviceInput");
    EXPECT_EQ ((int) dropped[1], 12345);
    EXPECT_EQ ((int) dropped[2], toInt (InputType::movement));
    EXPECT_EQ (dropped[3].toString(), "Pitch");
    EXPECT_EQ ((int) dropped[4], 0);
}

TEST_F (DeviceInputSelectorTest, ANodeWithoutADeviceFirstMovesNoOtherRowsDevice)
{
    addDeviceNode ("MyoDevice", 11111).setProperty (DeviceIds::UserDeviceName, "Myo Band", nullptr);
    addDeviceNode (TestDevice::typeName, 12345).setProperty (DeviceIds::UserDeviceName, "Test Glove", nullptr);
    open (1);
    EXPECT_EQ (selector().getDeviceList().getModel()->getNumRows(), 2);
    EXPECT_EQ (DeviceListBoxModel::getDeviceOfRow (0), nullptr);
    ASSERT_NE (DeviceListBoxModel::getDeviceOfRow (1), nullptr);
    EXPECT_EQ (DeviceListBoxModel::getDeviceOfRow (1)->getDeviceUniqueId(), 12345);

    clickRow (selector().getDeviceList(), 1);
    ASSERT_TRUE (pumpUntil ([this] { return selector().getInputSetModel().setNames == juce::StringArray ("Motion"); }));
    clickRow (selector().getInputSetList(), 0);
    ASSERT_TRUE (pumpUntil ([this] { return selector().getInputModel().rows.size() == 2; }));
    clickRow (selector().getInputList(), 1);
    ASSERT_TRUE (pumpUntil ([this] { return selector().getInputModel().selectedRow == 1; }));
    pumpFor (100);
    EXPECT_TRUE (
        input::saveToGallery (*window, "device-input-selector-unknown-type-first", juce::File (ZARVIN_GALLERY_DIR))
            .existsAsFile());

    const auto dropped = dragInputToTarget (1);
    ASSERT_EQ (dropped.size(), 5);
    EXPECT_EQ ((int) dropped[1], 12345);
    EXPECT_EQ (dropped[3].toString(), "Roll");

    // The row of the node without a device offers nothing.
    clickRow (selector().getDeviceList(), 0);
    ASSERT_TRUE (pumpUntil ([this] { return selector().getInputSetModel().setNames.isEmpty(); }));
}

TEST_F (DeviceInputSelectorTest, RemovingADeviceEmptiesTheSetsAndInputs)
{
    addDeviceNode (TestDevice::typeName, 20001);
    addDeviceNode (TestDevice::typeName, 20002);
    open (2);
    clickRow (selector().getDeviceList(), 1);
    ASSERT_TRUE (pumpUntil ([this] { return selector().getInputSetModel().setNames.size() == 1; }));
    clickRow (selector().getInputSetList(), 0);
    ASSERT_TRUE (pumpUntil ([this] { return !selector().getInputModel().rows.empty(); }));

    manager->removeDevice (20001);
    root.getChildWithName (ModelIds::DEVICEMANGER).removeChild (0, nullptr);
    ASSERT_TRUE (pumpUntil ([this] { return selector().getInputModel().rows.empty(); }));
    EXPECT_TRUE (selector().getInputSetModel().setNames.isEmpty());
    EXPECT_EQ (selector().getInputSetModel().selectedRow, -1);
}

TEST (DeviceInputDescription, OnlyFiveElementsStartingWithDeviceInputAreTaken)
{
    struct Case
    {
        juce::Array<juce::var> elements;
        bool taken;
    };
    const Case cases[] = {
        {{"DeviceInput", 12345, 3, "Pitch", 1}, true},
        {{"DeviceInput", 12345, 3, "Pitch"}, false},
        {{"deviceinput", 12345, 3, "Pitch", 1}, false},
        {{"DeviceInput", 12345, 3, "Pitch", 1, 0}, false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (DeviceInputSelectorComponent::isDeviceInputDescription (c.elements), c.taken)
            << juce::JSON::toString (c.elements, true);

    EXPECT_FALSE (DeviceInputSelectorComponent::isDeviceInputDescription ("DeviceInput"));
}
