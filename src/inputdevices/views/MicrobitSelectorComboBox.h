#pragma once

#include "ui/ZarvinComboBox.h"

#include <memory>

class Device;
class Microbit;
class MicrobitManager;

/** The choice of the micro:bit a device uses: opened, it lists the
    registry's connected boards; the stored id shows in black while its board
    is connected and in red while it is not. Message thread only. */
class MicrobitSelectorComboBox : public ZarvinComboBox, private juce::ComboBox::Listener, private juce::ChangeListener
{
public:
    explicit MicrobitSelectorComboBox (Microbit& device);
    ~MicrobitSelectorComboBox() override;

    /** The chosen id follows this value (the device's ConnectedMicrobitId). */
    void bindValue (juce::Value idValue);

    /** Shows the id, black when its board is connected, red otherwise. */
    void refresh (const juce::String& id);
    void setMissing (bool shouldBeMissing);
    bool isMissing() const noexcept { return missing; }

    void resized() override;
    void showPopup() override;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    std::weak_ptr<Device> device;
    MicrobitManager* manager = nullptr;
    bool missing = false;
    juce::Value value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicrobitSelectorComboBox)
};
