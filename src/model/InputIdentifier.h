#pragma once

#include "core/InputType.h"
#include "core/PropertyOwner.h"

#include <atomic>
#include <memory>

/** One device input named inside an input combination: the device (by its
    DeviceUniqueId), the input's name, its InputType and, for a qualifier,
    whether it counts inverted. Bound to one "INPUTIDENTIFIER" node; created
    and owned only by its InputCombination, always through std::shared_ptr.

    Threads: construction, binding and tree callbacks on the message thread;
    resolve, setOn, isOn and the event window on the "DeviceManager" thread. */
class InputIdentifier : public PropertyOwner, public std::enable_shared_from_this<InputIdentifier>
{
public:
    explicit InputIdentifier (const juce::ValueTree& node);
    ~InputIdentifier() override;

    /** A new "INPUTIDENTIFIER" node. "Inverted" is left out and takes its
        default when an object binds. */
    static juce::ValueTree createTree (int deviceUniqueId, const juce::String& deviceType, const juce::String& inputId,
                                       int inputType);

    /** "DeviceManager" thread: finds the named input in the running device.
        The index becomes -1 when the device or the input is missing. A device
        whose inputs the user defines also gives the input's kind, which is
        written back into the node on the message thread. Returns the index. */
    int resolve();

    /** For an inverted Qualifier the negation of the on-state, else the on-state. */
    bool isOn() const noexcept;

    /** isOn at a given time: an Event input counts as on only inside its
        window, which its latest hit opened. */
    bool isOnAt (double nowMs) const noexcept;
    void setOn (bool shouldBeOn) noexcept { on = shouldBeOn; }

    /** An Event input is on until this time (MappingClock milliseconds). */
    void setEventWindowEnd (double endMs) noexcept { eventWindowEndMs = endMs; }
    double getEventWindowEnd() const noexcept { return eventWindowEndMs; }

    int getInputType() const noexcept { return inputType.load (std::memory_order_relaxed); }
    int getDeviceUniqueId() const noexcept { return deviceUniqueId.load (std::memory_order_relaxed); }
    const juce::Identifier& getInputName() const noexcept { return inputName; }
    int getInputIndex() const noexcept { return inputIndex.load (std::memory_order_relaxed); }
    bool isInverted() const noexcept { return inverted.load (std::memory_order_relaxed); }

protected:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void rebuildFromTree() override;

private:
    std::atomic<int> inputType{toInt (InputType::movement)};
    std::atomic<int> deviceUniqueId{0};
    juce::Identifier inputName;
    std::atomic<int> inputIndex{0};
    std::atomic<bool> inverted{false};
    bool on = false;
    double eventWindowEndMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (InputIdentifier)
};
