#pragma once

#include "ui/Labels.h"
#include "ui/ZarvinComboBox.h"

#include <memory>

class Device;

/** The editor of one device feedback output: shows and edits the
    "OutputValue" of the "DEVICEFEEDBACKOUTPUT" node it is bound to. A device
    makes one per output; every mapping output that drives that output shares
    it and binds it to its own node while it shows it. Showing a value never
    writes it; only the user's changes do, without the undo manager. Message
    thread only. */
class DeviceOutputComponent : public juce::Component
{
public:
    /** Keeps the node and shows its "OutputValue", when it has one. */
    void setOutputTree (const juce::ValueTree& node);
    /** Writes "OutputValue" of the bound node; not undoable. */
    void setOutputValue (const juce::var& value);

    /** Shows a stored value in the controls, without writing it. */
    virtual void setValue (juce::var value) = 0;

    const juce::ValueTree& getOutputTree() const noexcept { return outputTree; }

    /** The device the bound node names, while it is in the device list and not
        removed; null otherwise. */
    std::shared_ptr<Device> findDevice() const;

private:
    juce::ValueTree outputTree;
};

/** For outputs without a value: shows nothing. */
class EmptyDeviceOutputComponent : public DeviceOutputComponent
{
public:
    void setValue (juce::var) override {}
};

/** A number from 0 to 10 on a slider. */
class GenericDeviceOutputComponent : public DeviceOutputComponent, private juce::Slider::Listener
{
public:
    GenericDeviceOutputComponent();
    ~GenericDeviceOutputComponent() override;

    void setValue (juce::var value) override;
    void resized() override { slider.setBounds (10, 10, 300, 20); }

    juce::Slider slider;

private:
    void sliderValueChanged (juce::Slider*) override;
};

/** One of a list of choices; the value is the chosen position. */
class MultipleChoiceMenuDeviceOutputComponent : public DeviceOutputComponent, private juce::ComboBox::Listener
{
public:
    MultipleChoiceMenuDeviceOutputComponent (const juce::StringArray& choices, const juce::String& labelText);
    ~MultipleChoiceMenuDeviceOutputComponent() override;

    void setValue (juce::var value) override;
    void resized() override;

    LightLabel label;
    ZarvinComboBox choiceBox;

private:
    void comboBoxChanged (juce::ComboBox*) override;
};
