#include "ui/MidiOutputComboBox.h"

#include "outputs/MidiOutputManager.h"
#include "outputs/WindowsMidiPort.h"

namespace
{
juce::StringArray systemOutputNames()
{
    juce::StringArray names;

    for (const auto& device : juce::MidiOutput::getAvailableDevices())
        names.add (device.name);

    return names;
}
} // namespace

MidiOutputComboBox::MidiOutputComboBox()
    : listOutputNames (systemOutputNames)
    , manager (MidiOutputManager::getInstance())
{
    addListener (this);
    manager->addChangeListener (this);
}

MidiOutputComboBox::~MidiOutputComboBox()
{
    manager->removeChangeListener (this);
    removeListener (this);
}

void MidiOutputComboBox::bindValue (juce::Value& source)
{
    value.referTo (source);
}

void MidiOutputComboBox::setSelectedName (const juce::String& name)
{
    setText (name, juce::sendNotificationAsync);

    // The program's own virtual port counts as present even where the system does not list it.
    setMissing (!(listOutputNames().contains (name) || name == WindowsMidiPort::portName));
}

void MidiOutputComboBox::setMissing (bool shouldBeMissing)
{
    isMissing = shouldBeMissing;

    // A colour change makes the combo box rebuild its label and lay itself out again; that
    // layout must not refresh the name, or it would undo this call.
    const juce::ScopedValueSetter<bool> colouring (changingColour, true);
    setColour (textColourId, isMissing ? juce::Colour (0xffff0000) : getStyleTextColour());
}

void MidiOutputComboBox::showPopup()
{
    clear (juce::sendNotificationAsync);
    setMissing (false);

    int itemId = 1;

    for (const auto& name : listOutputNames())
        if (name.isNotEmpty())
            addItem (name, itemId++);

    ZarvinComboBox::showPopup();
}

void MidiOutputComboBox::resized()
{
    if (!changingColour)
        refresh();

    ZarvinComboBox::resized();
}

void MidiOutputComboBox::refresh()
{
    setSelectedName (value.toString());
}

void MidiOutputComboBox::comboBoxChanged (juce::ComboBox*)
{
    if (getText().isNotEmpty())
        value = getText();
    else
        refresh();
}

void MidiOutputComboBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    resized();
}
