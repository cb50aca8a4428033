// The Arduino device's inputs, outputs and serial-port property, and a
// project file holding an Arduino and a micro:bit that loads into the device
// manager and saves back byte for byte.

#include "PushedValues.h"

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "inputdevices/Arduino.h"
#include "inputdevices/ArduinoIds.h"
#include "inputdevices/Microbit.h"
#include "inputdevices/MicrobitIds.h"
#include "inputdevices/MicrobitManager.h"
#include "model/ProjectFiles.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace zarvin::test;

namespace
{
// Builds the node that a device is constructed from. The port property is left out when no port is
// given, so the device is also tested with a node that lacks it.
juce::ValueTree makeArduinoNode (const juce::String& port = {})
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, ArduinoIds::deviceType.toString(), nullptr);
    node.setProperty (DeviceIds::DeviceUniqueId, 12012, nullptr);
    if (port.isNotEmpty())
        node.setProperty (ArduinoIds::SerialPortToUse, port, nullptr);
    return node;
}
} // namespace

TEST (ArduinoDevice, HasFourteenDigitalAndSixAnalogInputsAndFourteenOutputs)
{
    // Kept in a variable because the device writes to it: the name "Arduino" checked further down
    // was not set by makeArduinoNode.
    auto node = makeArduinoNode();
    Arduino arduino (node);

    ASSERT_EQ (arduino.getNumInputs(), 20);
    ASSERT_EQ (arduino.getNumInputSets(), 2);
    EXPECT_EQ (arduino.getInputSetName (0), "Digital Pins");
    EXPECT_EQ (arduino.getInputSetName (1), "Analog Pins");

    struct Row
    {
        int index;
        const char* name;
        const char* description;
        InputType type;
        int set;
    };
    // The first and last input of each set. Digital pins sit at their own number and analog pins
    // follow at 14 plus theirs, so index 19 is analog pin 5.
    const Row rows[] = {
        {0, "DigitalPinInput0", "Digital Pin 0", InputType::qualifier, 0},
        {13, "DigitalPinInput13", "Digital Pin 13", InputType::qualifier, 0},
        {14, "AnalogPinInput0", "Analog Pin 0", InputType::movement, 1},
        {19, "AnalogPinInput5", "Analog Pin 5", InputType::movement, 1},
    };
    for (const auto& row : rows)
    {
        const auto* input = arduino.getInput (row.index);
        EXPECT_EQ (input->name, row.name);
        EXPECT_EQ (input->description, row.description);
        EXPECT_EQ (input->type, toInt (row.type));
        EXPECT_EQ (input->inputSetIndex, row.set);
        EXPECT_EQ (input->getValue(), 0.0f);
    }

    ASSERT_EQ (arduino.getNumOutputs(), 14);
    for (int pin = 0; pin < 14; ++pin)
    {
        EXPECT_EQ (arduino.getOutput (pin)->outputId, ArduinoIds::digitalPinOutput (pin));
        EXPECT_EQ (arduino.getOutput (pin)->displayName, "Digital Pin " + juce::String (pin));
        EXPECT_EQ ((int) arduino.getOutput (pin)->defaultValue, 0);
        EXPECT_EQ (arduino.getDigitalPinState (pin), 0);
    }
    // Pin 14 is one past the last and -1 one before the first; both must read as 0 instead of
    // reaching outside the pins.
    EXPECT_EQ (arduino.getDigitalPinState (14), 0);
    EXPECT_EQ (arduino.getDigitalPinState (-1), 0);

    EXPECT_EQ (node[DeviceIds::UserDeviceName].toString(), "Arduino");
    EXPECT_EQ (node[ArduinoIds::SerialPortToUse].toString(), "");

    // Nothing a mapping sends reaches anything; nothing arrives.
    arduino.sendOutput (ArduinoIds::digitalPinOutput (3), 1, 1.0f);
    EXPECT_EQ (arduino.getNumQueuedInputValues(), 0);
}

TEST (ArduinoDevice, FollowsItsSerialPortProperty)
{
    auto node = makeArduinoNode ("/dev/ttyACM0");
    Arduino arduino (node);
    EXPECT_EQ (arduino.getSerialPortToUse(), "/dev/ttyACM0");
    // Copies of a ValueTree share their data, so a change made through this node reaches the
    // device without any call to it.
    node.setProperty (ArduinoIds::SerialPortToUse, "/dev/ttyUSB1", nullptr);
    EXPECT_EQ (arduino.getSerialPortToUse(), "/dev/ttyUSB1");
}

//==============================================================================
TEST (BoardDevicesProjectFile, LoadsIntoTheDeviceManagerAndSavesBackIdentically)
{
    // Both types must be registered before loadDevices, which has just the DeviceType text of each
    // node to tell it what to create.
    Arduino::registerDeviceType();
    Microbit::registerDeviceType();

    // The layout is part of the test, since the saved file is compared as a whole: the blank line,
    // the indents, the attribute order and the places where long lines wrap must all be as the
    // program writes them.
    const juce::String projectText = R"(<?xml version="1.0" encoding="UTF-8"?>

<ZARVIN ProjectVersion="1.0.8">
  <DEVICEMANGER CurrentDevice="-1">
    <DEVICE DeviceType="ArduinoDevice" DeviceUniqueId="12012" UserDeviceName="Bench Arduino"
            Mute="0" SerialPortToUse="/dev/ttyACM0"/>
    <DEVICE DeviceType="MicrobitDevice" DeviceUniqueId="31337" UserDeviceName="Left Microbit"
            Mute="1" ConnectedMicrobitId="e7f3a9c2b1d4" MicrobitModel="2"
            Colour="ff08ae35"/>
  </DEVICEMANGER>
</ZARVIN>
)";

    // createTempFile only finds an unused name; the folder exists once createDirectory has made
    // it.
    const auto folder = juce::File::createTempFile ("board-devices");
    ASSERT_TRUE (folder.createDirectory());
    const auto original = folder.getChildFile ("boards.xml");
    const auto saved = folder.getChildFile ("saved.xml");
    // Written as the program writes its tree files, with CR LF line ends.
    const auto fileText = projectText.replace ("\n", "\r\n");
    ASSERT_TRUE (original.replaceWithText (fileText));

    juce::ValueTree root;
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (original, root, "*.xml"));

    auto* manager = DeviceManager::getInstance();
    manager->loadDevices (root);
    // The devices are awaited through the message loop, as they need not be there when loadDevices
    // returns.
    ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 2; }));

    // Looked up by the DeviceUniqueId from the file. The cast gives null for a missing device as
    // well as for one of another type, and the checks below stop the test in both cases.
    const auto arduino = std::dynamic_pointer_cast<Arduino> (manager->getDevice (12012));
    const auto microbit = std::dynamic_pointer_cast<Microbit> (manager->getDevice (31337));
    ASSERT_NE (arduino, nullptr);
    ASSERT_NE (microbit, nullptr);
    EXPECT_EQ (arduino->getSerialPortToUse(), "/dev/ttyACM0");
    EXPECT_EQ (microbit->getModel(), 2);
    EXPECT_TRUE (microbit->isMuted());
    EXPECT_FALSE (microbit->isAutoSelecting());

    // Saves the tree the devices were loaded from, so a property that a device added or changed on
    // loading would show up as a difference in the text.
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (root, saved, false));
    EXPECT_EQ (saved.loadFileAsString(), fileText);

    // Both managers are single instances shared by the whole program, so they are removed to give
    // later tests a fresh start. The arduino and microbit pointers hold their devices until the
    // test returns, so the devices outlive the managers.
    DeviceManager::deleteInstance();
    MicrobitManager::deleteInstance();
    // Lets messages posted during the removal run before the test ends.
    pumpFor (20);
    folder.deleteRecursively();
}
