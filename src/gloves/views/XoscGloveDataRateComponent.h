#pragma once

#include "diagnostics/views/DeviceDataRateComponent.h"
#include "ui/Labels.h"
#include "ui/TextBox.h"
#include "ui/ZarvinTextButton.h"

#include <memory>

class XoscGlove;

/** The x-OSC glove's data rate with its connection settings above the graph:
    receive and send ports (editable only with "Use Custom Ports" on) and the
    board's address. Keeps the glove alive while shown, so that the rates it
    draws stay valid. Message thread only. */
class XoscGloveDataRateComponent : public DeviceDataRateComponent, private juce::Value::Listener
{
public:
    explicit XoscGloveDataRateComponent (XoscGlove& glove);
    ~XoscGloveDataRateComponent() override;

    void resizeExtras (juce::Rectangle<int> area) override;

    TextBox& getReceivePortBox() noexcept { return receivePortBox; }
    TextBox& getSendPortBox() noexcept { return sendPortBox; }
    TextBox& getAddressBox() noexcept { return addressBox; }
    ZarvinTextButton& getCustomPortsButton() noexcept { return customPortsButton; }

    void updateEditability();

private:
    void valueChanged (juce::Value&) override { updateEditability(); }

    std::shared_ptr<XoscGlove> glove;
    juce::Value customPorts;
    RegularLabel receivePortLabel, sendPortLabel, addressLabel;
    TextBox receivePortBox, sendPortBox, addressBox;
    ZarvinTextButton customPortsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XoscGloveDataRateComponent)
};
