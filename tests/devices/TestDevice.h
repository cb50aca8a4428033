#pragma once

#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "model/ModelIds.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace zarvin::test
{

/** A device with two movement inputs in one set, a qualifier and a
    qualifier-set input, and one feedback output. No transport. */
class TestDevice : public Device
{
public:
    static inline const juce::Identifier typeName{"TestDevice"};

    explicit TestDevice (const juce::ValueTree& node, const juce::Identifier& type = typeName)
        : Device (type, "Test Device")
    {
        const int set = addInputSet ("Motion");
        addInput ("Pitch", "Pitch angle", toInt (InputType::movement), set);
        addInput ("Roll", {}, toInt (InputType::movement), set);
        addInput ("Button", "Button", toInt (InputType::qualifier), -1);
        addQualifierSetInput ("Posture", "Posture");
        addOutput ("LED", "LED Colour", "ff0000");
        setTree (node);
    }

    juce::Path getIconPath() const override { return {}; }
    DeviceComponent* createDeviceComponent() override { return nullptr; }
    juce::Component* createOutputComponent (const juce::Identifier&, const juce::ValueTree&) override
    {
        return nullptr;
    }
    void sendOutput (const juce::Identifier&, juce::var, float) override {}
    void connect() override { ++connectCalls; }

    std::atomic<int> connectCalls{0};
    int rebuilds = 0;

protected:
    void rebuildFromTree() override { ++rebuilds; }
};

inline juce::ValueTree makeDeviceNode (const juce::Identifier& type = TestDevice::typeName, int id = 0)
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, type.toString(), nullptr);

    if (id != 0)
        node.setProperty (DeviceIds::DeviceUniqueId, id, nullptr);

    return node;
}

/** Records what reaches an input listener; safe to read from another thread. */
class RecordingInputListener : public DeviceInput::Listener
{
public:
    struct Received
    {
        int deviceId;
        juce::String identifier;
        DeviceInputValue value;
    };

    void deviceInputReceived (int deviceId, const juce::String& identifier, const DeviceInputValue& value) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        received.push_back ({deviceId, identifier, value});
        ++count;
    }

    void deviceInputRemoved (int deviceId) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        removedIds.push_back (deviceId);
    }

    void deviceInputsChanged() override {}

    std::vector<Received> snapshot() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

    std::vector<int> removedSnapshot() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return removedIds;
    }

    std::atomic<int> count{0};

private:
    mutable std::mutex mutex;
    std::vector<Received> received;
    std::vector<int> removedIds;
};

} // namespace zarvin::test
