#pragma once

#include "inputdevices/PhoneDiscoverer.h"
#include "ui/ZarvinComboBox.h"

#include <memory>

class PhoneController;

/** The phone chooser of the phone device's inspector: it shows the chosen
    phone's name, black while that phone is listed and red while it is not;
    opened, it lists the phones heard now; a choice stores the phone's id and
    name in the device's node, which makes the device follow it.

    Only a choice of the user changes the phone: showing the stored name never
    selects another phone of the same name. Holds the device weakly. Message
    thread only. */
class PhoneSelectorComboBox : public ZarvinComboBox, private juce::ComboBox::Listener, private juce::ChangeListener
{
public:
    static constexpr juce::uint32 listedColour = 0xff000000;
    static constexpr juce::uint32 missingColour = 0xffff0000;

    explicit PhoneSelectorComboBox (const std::shared_ptr<PhoneController>& phone);
    ~PhoneSelectorComboBox() override;

    /** The values the box reads and writes: the device node's ConnectedPhoneName and ConnectedPhoneDeviceId. */
    void bindValues (juce::Value nameValue, juce::Value idValue);

    /** Shows the stored phone's name (its current one when it is listed) and whether it is listed. */
    void refresh();
    void setMissing (bool shouldBeMissing);
    bool isMissing() const noexcept { return missing; }

    /** The phones as last copied from the discoverer. */
    const juce::Array<PhoneInfo>& getListedPhones() const noexcept { return phones; }

    void resized() override;
    void showPopup() override;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
    void copyPhones();

    std::weak_ptr<PhoneController> device;
    juce::Array<PhoneInfo> phones;
    bool missing = false;
    juce::Value name, deviceId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhoneSelectorComboBox)
};
