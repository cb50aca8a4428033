/*
 * Gives tests a device without hardware, a builder for the tree node it is made from, and a
 * listener that records what inputs deliver. A node goes to the device's constructor, which
 * declares inputs and outputs first and then attaches the node. Connecting, disconnecting and
 * rebuilding only raise counters, which a test reads afterwards. The listener stores under a mutex
 * and hands out copies, so one thread may deliver while another reads.
 */
#pragma once

#include "core/ModelIds.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace zarvin::test
{

/** A device without transport whose inputs the test or benchmark sets.

    The basic layout has two movement inputs in one set, a qualifier, a
    qualifier-set input and one feedback output; the every-kind layout adds
    event inputs and qualifiers grouped into sets, for the combination rules,
    and a "Hand" property. Header-only, so benchmarks can use it too. */
class TestDevice : public Device
{
public:
    enum class Layout
    {
        basic,
        everyKind
    };

    static inline const juce::Identifier typeName{"TestDevice"};
    static inline const juce::Identifier handProperty{"Hand"};

    // The type and the layout are independent arguments: a subclass passes its own type name,
    // while the display name follows the layout alone.
    explicit TestDevice (const juce::ValueTree& node, const juce::Identifier& type = typeName,
                         Layout layout = Layout::basic)
        : Device (type, layout == Layout::basic ? "Test Device" : "Mapping Test Device")
        , hasHand (layout == Layout::everyKind)
    {
        if (layout == Layout::basic)
        {
            const int motion = addInputSet ("Motion");
            addInput ("Pitch", "Pitch angle", toInt (InputType::movement), motion);
            addInput ("Roll", {}, toInt (InputType::movement), motion);
            // -1 stands where the others pass the value from addInputSet: this input belongs to no
            // set.
            addInput ("Button", "Button", toInt (InputType::qualifier), -1);
            addQualifierSetInput ("Posture", "Posture");
            addOutput ("LED", "LED Colour", "ff0000");
        }
        else
        {
            const int motion = addInputSet ("Motion");
            const int hits = addInputSet ("Hits");
            const int drums = addInputSet ("Drums");
            const int buttons = addInputSet ("Buttons");
            addInput ("Pitch", "Pitch angle", toInt (InputType::movement), motion);
            addInput ("Roll", {}, toInt (InputType::movement), motion);
            // Tap and Flick share one set and Slap has its own, so a test can combine events
            // within a set or across two.
            addInput ("Tap", "Tap", toInt (InputType::event), hits);
            addInput ("Flick", "Wrist flick", toInt (InputType::event), hits);
            addInput ("Slap", "Slap", toInt (InputType::event), drums);
            addInput ("ButtonA", "Button A", toInt (InputType::qualifier), buttons);
            addInput ("ButtonB", "Button B", toInt (InputType::qualifier), buttons);
            addInput ("Thumb", "Thumb", toInt (InputType::qualifier), -1);
            addQualifierSetInput ("Posture", "Posture");
            addProperty (handProperty, (int) ' ');
        }

        // Comes last, so that the inputs, outputs and properties are declared before the node is
        // attached.
        setTree (node);
    }

    char getHandLetter() const override
    {
        // The letter is kept as a character code, so 'L' is stored as 76 and cast back here. A
        // node without the property gives a space, and so does the basic layout, without reading
        // the tree.
        return hasHand ? (char) (int) getTree().getProperty (handProperty, (int) ' ') : ' ';
    }
    juce::Path getIconPath() const override { return {}; }
    DeviceComponent* createDeviceComponent() override { return nullptr; }
    juce::Component* createOutputComponent (const juce::Identifier&, const juce::ValueTree&) override
    {
        return nullptr;
    }
    void sendOutput (const juce::Identifier&, juce::var, float) override {}
    void connect() override { ++connectCalls; }
    void disconnect() override { ++disconnectCalls; }

    std::atomic<int> connectCalls{0};
    std::atomic<int> disconnectCalls{0};
    // A plain int, unlike the two counters above: read it on the thread that causes the rebuilds.
    int rebuilds = 0;

protected:
    void rebuildFromTree() override { ++rebuilds; }

private:
    const bool hasHand;
};

/** The mapping tests' device: the every-kind layout under its own type name. */
class MappingTestDevice : public TestDevice
{
public:
    // Hides the base's typeName, so it has to be passed on explicitly; the base's default argument
    // would still be "TestDevice".
    static inline const juce::Identifier typeName{"MappingTestDevice"};

    explicit MappingTestDevice (const juce::ValueTree& node)
        : TestDevice (node, typeName, Layout::everyKind)
    {
    }
};

// An id of 0 means none: the property is then left off the node rather than set to 0. The null
// undo manager keeps these changes out of any undo history.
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
        // Raised after the push and under the same lock, so a thread that sees count at 3 finds at
        // least three entries in snapshot().
        ++count;
    }

    void deviceInputRemoved (int deviceId) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        removedIds.push_back (deviceId);
    }

    void deviceInputsChanged() override {}

    // Returns a copy, which stays valid while further values arrive.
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
    // Mutable, because the const snapshot methods lock it too.
    mutable std::mutex mutex;
    std::vector<Received> received;
    std::vector<int> removedIds;
};

} // namespace zarvin::test
