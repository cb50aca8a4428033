#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "devices/DeviceViews.h"
#include "devices/views/DeviceComponent.h"
#include "ui/ConnectionStateButton.h"
#include "ui/Labels.h"

class Microbit;

/** The micro:bit's tile: the board symbol (orange while accelerometer
    readings arrive), the connection button, the chosen board's id and the
    current direction. Message thread only. */
class MicrobitComponent : public DeviceComponent, private juce::Timer, public DeviceInputMessageThreadReceiver
{
public:
    explicit MicrobitComponent (Microbit& device);
    ~MicrobitComponent() override;

    InspectorComponent* createInspector() override;

    /** What the program registers for the family: this tile, its icon and
        its feedback outputs' editors and summaries. */
    static DeviceViews getFamilyViews();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The board symbol's rectangle for the tile's size. */
    static juce::Rectangle<float> getIconArea (int width, int height);

    /** Shows the first 8 characters of the id. */
    void setIdText (const juce::String& id);

    ConnectionStateButton& getConnectionButton() noexcept { return connectionButton; }
    const juce::Label& getIdLabel() const noexcept { return idLabel; }
    const juce::Label& getDirectionLabel() const noexcept { return directionLabel; }

    /** One step of the 100 ms timer. */
    void timerCallback() override;

    void movementInputChanged (const juce::String&, float) override {}
    void eventInputTriggered (const juce::String&, float) override {}
    void qualifierInputChanged (const juce::String&, int) override {}
    void qualifierSetInputChanged (const juce::String& inputId, int memberIndex) override;

private:
    void devicePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    bool isReceiving() const;

    ConnectionStateButton connectionButton;
    BoldLabel idLabel;
    BoldLabel directionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicrobitComponent)
};
