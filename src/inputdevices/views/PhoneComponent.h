#pragma once

#include "devices/DeviceViews.h"
#include "devices/views/DeviceComponent.h"
#include "ui/ConnectionStateButton.h"
#include "ui/Labels.h"

class PhoneController;

/** The phone device's tile: the phone icon, the connection button whose
    quality follows the phone's stream, and the chosen phone's name.

    Holds the device's node and id; the device is looked up each time it is
    needed. Message thread only. */
class PhoneComponent : public DeviceComponent, private juce::Button::Listener, private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 100;

    explicit PhoneComponent (PhoneController& phone);
    ~PhoneComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    InspectorComponent* createInspector() override;

    /** What the program registers for the family: this tile, its icon and
        its feedback outputs' editors and summaries. */
    static DeviceViews getFamilyViews();

    /** Where the icon is drawn for the tile's current size. */
    juce::Rectangle<float> getIconArea() const;

    ConnectionStateButton& getConnectionButton() noexcept { return connectionButton; }
    const juce::Label& getPhoneNameLabel() const noexcept { return phoneNameLabel; }

    /** One step of the 100 ms timer. */
    void refresh();

private:
    std::shared_ptr<PhoneController> getPhone() const;
    void buttonClicked (juce::Button*) override {}
    void timerCallback() override { refresh(); }

    ConnectionStateButton connectionButton;
    BoldLabel phoneNameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhoneComponent)
};
