#pragma once

#include "core/TreeObjectList.h"
#include "editors/inputs/DeviceInputComponent.h"

/** One column of an input combination box: the icon and name of one device
    (nothing when the device is missing) over one entry per input of that
    device in the combination, in child order, following the combination's
    children as they come and go. During a drag it marks the inputs the
    dragged one would replace and shows a slot where it would go. Message
    thread only. */
class DeviceInputCombinationComponent : public juce::Component, private juce::Value::Listener
{
public:
    DeviceInputCombinationComponent (InputCombinationComponent* owner, const juce::ValueTree& combinationTree,
                                     int deviceUniqueId);
    ~DeviceInputCombinationComponent() override;

    int getDeviceUniqueId() const noexcept { return deviceUniqueId; }

    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const noexcept { return highlighted; }

    /** Marks what a dragged input of that device, type and input set would
        replace, as the combination's own rules remove inputs. */
    void highlightInputsReplacedBy (int draggedDeviceUniqueId, int inputType, int inputSet);
    void clearInputHighlights();

    /** Makes every entry again (and looks the device's name up again). */
    void rebuildInputs();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void valueChanged (juce::Value&) override;

    InputCombinationComponent* owner;
    juce::ValueTree combinationTree;
    const int deviceUniqueId;
    juce::Value deviceName;
    bool highlighted = false;

public:
    /** One entry per child of the combination naming this device; declared
        last, so that it goes before what its functions use. */
    TreeObjectList<DeviceInputComponent> inputs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceInputCombinationComponent)
};
