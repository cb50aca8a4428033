/*
 * Switches between showing the stored port name and offering a list to choose from, with
 * showingStoredName telling comboBoxChanged which text it is looking at. portValue refers to the
 * caller's value source, so assigning to it writes the property.
 */
#include "devices/views/SerialPortComboBox.h"

SerialPortComboBox::SerialPortComboBox (juce::Value value)
{
    portValue.referTo (value);
    addListener (this);
}

SerialPortComboBox::~SerialPortComboBox()
{
    removeListener (this);
}

void SerialPortComboBox::showStoredName()
{
    setText (portValue.toString(), juce::sendNotificationAsync);
    // The notification from setText arrives later, so the flag is already set when comboBoxChanged
    // runs.
    showingStoredName = true;
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffff0000));
}

void SerialPortComboBox::resized()
{
    showStoredName();
    ZarvinComboBox::resized();
}

void SerialPortComboBox::showPopup()
{
    clear (juce::sendNotificationAsync);
    showingStoredName = false;
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff000000));

    int id = 1;
    for (const auto& port : getAvailablePorts())
        addItem (port, id++);

    ZarvinComboBox::showPopup();
}

void SerialPortComboBox::comboBoxChanged (juce::ComboBox*)
{
    // The stored name shown again after a layout changes nothing.
    if (showingStoredName)
        return;

    if (getText().isNotEmpty())
        portValue = getText();
    else
        showStoredName();
}
