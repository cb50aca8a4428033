/*
 * Keeps a combo box in step with a stored phone id and name. Change messages from the device and
 * the discoverer, and each resize, end in refresh(), which takes a new copy of the discoverer's
 * list and looks for the stored id in it. A choice goes the other way: comboBoxChanged() writes
 * into the two bound values, so bindValues() has to come first for it to reach the node.
 */
#include "inputdevices/views/PhoneSelectorComboBox.h"

#include "core/HelpText.h"
#include "inputdevices/PhoneController.h"

PhoneSelectorComboBox::PhoneSelectorComboBox (const std::shared_ptr<PhoneController>& phone)
    : device (phone)
{
    if (phone != nullptr)
        phone->addChangeListener (this);

    if (auto* discoverer = PhoneDiscoverer::getInstance())
        discoverer->addChangeListener (this);

    addListener (this);
    setTooltip (HelpText::getText (42));
}

PhoneSelectorComboBox::~PhoneSelectorComboBox()
{
    removeListener (this);

    // The device is held weakly and may already be gone; then there is nothing to unregister from.
    if (auto phone = device.lock())
        phone->removeChangeListener (this);

    // Does not create the discoverer, so closing the box late in shutdown cannot bring a new one
    // to life.
    if (auto* discoverer = PhoneDiscoverer::getInstanceWithoutCreating())
        discoverer->removeChangeListener (this);
}

void PhoneSelectorComboBox::bindValues (juce::Value nameValue, juce::Value idValue)
{
    // referTo() shares the source of the given value, so assigning to name or deviceId later
    // writes through to it.
    name.referTo (nameValue);
    deviceId.referTo (idValue);
}

void PhoneSelectorComboBox::copyPhones()
{
    if (auto* discoverer = PhoneDiscoverer::getInstanceWithoutCreating())
        phones = discoverer->getPhones();
    else
        phones.clear();
}

void PhoneSelectorComboBox::refresh()
{
    copyPhones();
    bool found = false;

    for (const auto& phone : phones)
    {
        // Phones are matched by id, not by name. The loop goes on after a match, so of two entries
        // with the same id the later name is stored.
        if (phone.deviceId == deviceId.toString())
        {
            // A phone listed again under another name shows its new name.
            name = phone.name;
            found = true;
        }
    }

    // setText() can select an item with the same text; without a notification this does not count
    // as a choice and comboBoxChanged() is not called.
    setText (name.toString(), juce::dontSendNotification);
    setMissing (!found);
}

void PhoneSelectorComboBox::setMissing (bool shouldBeMissing)
{
    missing = shouldBeMissing;
    setColour (juce::ComboBox::textColourId, juce::Colour (missing ? missingColour : listedColour));
}

void PhoneSelectorComboBox::resized()
{
    refresh();
    ZarvinComboBox::resized();
}

void PhoneSelectorComboBox::showPopup()
{
    // Emptying the list silently keeps the rebuild from being taken for a choice.
    clear (juce::dontSendNotification);
    setMissing (false);
    copyPhones();

    // Item n + 1 is phone n of the copy; a phone that gave no name shows its id.
    for (int i = 0; i < phones.size(); ++i)
    {
        const auto& phone = phones.getReference (i);
        addItem (phone.name.isNotEmpty() ? phone.name : phone.deviceId, i + 1);
    }

    ZarvinComboBox::showPopup();
}

void PhoneSelectorComboBox::comboBoxChanged (juce::ComboBox*)
{
    // The selected id is 0 when nothing is selected, which gives index -1: the stored phone is
    // then left alone and only the display is refreshed.
    const int index = getSelectedId() - 1;

    if (juce::isPositiveAndBelow (index, phones.size()))
    {
        const auto chosen = phones[index];
        name = chosen.name;
        deviceId = chosen.deviceId;
    }

    refresh();
}
