// What the views give the devices of the input device families: their icons,
// the output editors of their feedback outputs and the canvas's summaries.

#include "OscDeviceFixture.h"
#include "PhoneDeviceFixture.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "inputdevices/Arduino.h"
#include "inputdevices/ArduinoIds.h"
#include "inputdevices/OSCInterface.h"
#include "inputdevices/PhoneIds.h"
#include "inputdevices/XsensController.h"
#include "inputdevices/XsensIds.h"
#include "inputdevices/views/DigitalPinOutputComponent.h"
#include "outputs/OutputIds.h"
#include "ui/Icons.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace zarvin::test;

namespace
{
// Builds devices directly from small DEVICE nodes or from the phone fixture and checks the icons
// and components they hand out, without a device manager. The suit and the Arduino get a node that
// holds nothing but a type and a unique id, while the OSC device gets one with a port and an
// address as well. createOutputComponent is asked by output name and given an output node; a null
// result means that the device has no view for that name. Results are held in unique_ptrs, so each
// component is gone before its device.
juce::ValueTree makeNode (const juce::Identifier& deviceType, int uniqueId)
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, deviceType.toString(), nullptr);
    node.setProperty (DeviceIds::DeviceUniqueId, uniqueId, nullptr);
    return node;
}

TEST (InputDeviceViews, TheSuitShowsItsIconAndNoOutputSummary)
{
    XsensController suit (makeNode (XsensIds::deviceType, 23456));
    EXPECT_EQ (suit.getIconPath(), Icons::get (Icons::xsensSuit));
    EXPECT_EQ (suit.createOutputComponent ("Anything", {}), nullptr);
}

TEST (InputDeviceViews, TheOscDeviceShowsItsIcon)
{
    // The port is looked up at run time, so the test does not depend on a fixed port being free on
    // the machine.
    OSCInterface device (makeOscDeviceNode (12003, findFreePortWithOffset (0), "/one", "one"));
    EXPECT_EQ (device.getIconPath(), Icons::get (Icons::oscDevice));
}

TEST (InputDeviceViews, TheArduinoShowsAnIcon)
{
    Arduino arduino (makeNode (ArduinoIds::deviceType, 12012));
    EXPECT_FALSE (arduino.getIconPath().isEmpty());
}

TEST (ArduinoDevice, OutputEditorsExistForThePinOutputsOnly)
{
    Arduino arduino (makeNode (ArduinoIds::deviceType, 12012));
    juce::ValueTree outputNode ("DEVICEFEEDBACKOUTPUT");

    std::unique_ptr<juce::Component> editor (arduino.createOutputComponent ("DigitalPinOutput13", outputNode));
    // An assertion, not an expectation: the static_cast below would dereference null if no editor
    // of this kind came back.
    ASSERT_NE (dynamic_cast<DigitalPinOutputComponent*> (editor.get()), nullptr);
    // ValueTrees compare equal when they share the same underlying node, so an editor working on a
    // copy would fail here.
    EXPECT_EQ (static_cast<DigitalPinOutputComponent&> (*editor).getOutputNode(), outputNode);

    // Each name misses in its own way: 14 is one past the pin accepted above, DigitalPinInput3 is
    // an input, SetForwards is a phone output, and the small d shows that case matters.
    for (const char* other : {"DigitalPinOutput14", "DigitalPinInput3", "SetForwards", "digitalPinOutput1"})
        EXPECT_EQ (std::unique_ptr<juce::Component> (arduino.createOutputComponent (other, outputNode)), nullptr)
            << other;
}

struct PhoneDevice : PhoneDeviceFixture
{
    ScopedZarvinLookAndFeel lookAndFeel; // before the device: its output editors draw in the program's colours
};

TEST_F (PhoneDevice, TheCanvasSummariesNameTheStoredChoice)
{
    // The stored number counts letters from A, so 0 gives A and 2 gives C. 3 and -1 lie just
    // outside the choices on either side and fall back to the plain name.
    const std::pair<juce::var, const char*> vibrations[] = {
        {0, "Vibration: A"}, {2, "Vibration: C"}, {3, "Vekta Vibration"}, {-1, "Vekta Vibration"}};

    for (const auto& [stored, text] : vibrations)
    {
        juce::ValueTree output ("DEVICEFEEDBACKOUTPUT");
        output.setProperty (OutputIds::OutputValue, stored, nullptr);
        std::unique_ptr<juce::Component> summary (phone->createOutputComponent (PhoneIds::Vibrate, output));
        auto* label = dynamic_cast<juce::Label*> (summary.get());
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), text);
    }

    // No OutputValue is set on this node, so the remaining components must cope with an output
    // that has stored nothing yet.
    juce::ValueTree output ("DEVICEFEEDBACKOUTPUT");
    std::unique_ptr<juce::Component> forwards (phone->createOutputComponent (PhoneIds::SetForwards, output));
    ASSERT_NE (dynamic_cast<juce::Label*> (forwards.get()), nullptr);
    EXPECT_EQ (dynamic_cast<juce::Label*> (forwards.get())->getText(), "Set Forwards");

    std::unique_ptr<juce::Component> colour (phone->createOutputComponent (PhoneIds::FeedbackColour, output));
    EXPECT_NE (colour, nullptr);
    EXPECT_EQ (phone->createOutputComponent ("Other", output), nullptr);

    // The count comes from the phone itself, so an output added later without a component fails
    // here too.
    for (int i = 0; i < phone->getNumOutputs(); ++i)
        EXPECT_NE (phone->getOutput (i)->component, nullptr);
}
} // namespace
