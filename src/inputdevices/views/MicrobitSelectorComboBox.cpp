/*
 * Keeps the box's text, its colour and the bound id in agreement with the boards the registry
 * reports. Change messages, a user's choice and a new layout all run through resized, which shows
 * the stored id again by way of refresh. Opening the popup rebuilds the items from the boards
 * connected at that moment.
 */
#include "inputdevices/views/MicrobitSelectorComboBox.h"

#include "inputdevices/Microbit.h"
#include "inputdevices/MicrobitManager.h"

MicrobitSelectorComboBox::MicrobitSelectorComboBox (Microbit& deviceToUse)
    : device (deviceToUse.weak_from_this())
    , manager (MicrobitManager::getInstance())
{
    deviceToUse.addChangeListener (this);

    if (manager != nullptr)
        manager->addChangeListener (this);

    addListener (this);
}

MicrobitSelectorComboBox::~MicrobitSelectorComboBox()
{
    removeListener (this);

    // The device is held weakly and may be gone already, in which case there is no listener left
    // to remove.
    if (auto d = device.lock())
        static_cast<Microbit&> (*d).removeChangeListener (this);

    // The registry may have gone with the device manager.
    if (manager != nullptr && manager == MicrobitManager::getInstanceWithoutCreating())
        manager->removeChangeListener (this);
}

void MicrobitSelectorComboBox::bindValue (juce::Value idValue)
{
    value.referTo (idValue);
}

void MicrobitSelectorComboBox::setMissing (bool shouldBeMissing)
{
    missing = shouldBeMissing;
    setColour (juce::ComboBox::textColourId, juce::Colour (missing ? 0xffff0000 : 0xff000000));
}

void MicrobitSelectorComboBox::refresh (const juce::String& id)
{
    auto* registry = MicrobitManager::getInstanceWithoutCreating();
    const auto connected = registry != nullptr ? registry->getConnectedMicrobits() : juce::StringArray();

    // The match is case-sensitive. An unconnected id turns red but leaves the bound value alone,
    // so the choice survives until its board returns.
    if (connected.contains (id, false))
    {
        setMissing (false);
        value = id;
    }
    else
    {
        setMissing (true);
    }

    // The asynchronous notification leads back to comboBoxChanged and so to this method. That ends
    // by itself, as setting the same text again notifies nobody.
    setText (id, juce::sendNotificationAsync);
}

void MicrobitSelectorComboBox::resized()
{
    refresh (value.toString());
    ZarvinComboBox::resized();
}

void MicrobitSelectorComboBox::showPopup()
{
    // Emptying the box silently keeps comboBoxChanged from taking it for a choice.
    clear (juce::dontSendNotification);
    setMissing (false);

    if (auto* registry = MicrobitManager::getInstanceWithoutCreating())
        addItemList (registry->getConnectedMicrobits(), 1);

    ZarvinComboBox::showPopup();
}

void MicrobitSelectorComboBox::comboBoxChanged (juce::ComboBox* box)
{
    if (box != this)
        return;

    const auto text = getText();

    auto* registry = MicrobitManager::getInstanceWithoutCreating();

    // Text that matches no connected board is not stored, and the call below puts the stored id
    // back.
    if (registry != nullptr && registry->getConnectedMicrobits().contains (text, false))
        value = text;

    resized();
}

void MicrobitSelectorComboBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    resized();
}
