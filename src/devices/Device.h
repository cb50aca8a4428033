#pragma once

#include "core/PropertyOwner.h"
#include "devices/DeviceInput.h"
#include "devices/DeviceInputTable.h"
#include "devices/DeviceInputValueFifo.h"
#include "devices/DeviceOutputDescription.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class DeviceComponent;

namespace juce
{
class Component;
}

/** Base of every input device: its inputs and input sets, feedback outputs,
    the queue that carries input values to the "DeviceManager" thread, mute
    and the device's DeviceUniqueId. Bound to one "DEVICE" node.

    Threads: setInputValue on the device's one receive thread;
    dispatchQueuedInputValues, notifyRemoved and the input listener lists on
    the "DeviceManager" thread; everything else on the message thread. */
class Device : public PropertyOwner, public juce::Value::Listener, public std::enable_shared_from_this<Device>
{
public:
    /** Told when the device is removed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** "DeviceManager" thread. */
        virtual void deviceRemoved (int deviceUniqueId) = 0;
    };

    /** Told of battery, LED colour and connection notices. */
    class StatusListener
    {
    public:
        virtual ~StatusListener() = default;
        /** Message thread. */
        virtual void deviceStatusChanged (int deviceUniqueId, const juce::Identifier& status,
                                          const juce::var& value) = 0;
    };

    Device (const juce::Identifier& deviceType, const juce::String& defaultUserDeviceName);
    ~Device() override;

    //==============================================================================
    static constexpr int lowestDeviceId = 10000;
    static constexpr int highestDeviceId = 65534;
    /** What createUniqueDeviceId() gives when every id of the range is taken. */
    static constexpr int noFreeDeviceId = 0;

    /** A random id in 10000..65534 that no "DEVICE" child of deviceList has;
        noFreeDeviceId when the list already holds every id of the range. Takes
        one pass over the list and at most one over the range. */
    static int createUniqueDeviceId (const juce::ValueTree& deviceList);

    /** The same against the host's stand-in list, else the running device manager's
        "DEVICEMANGER" node (none: any id of the range). Message thread. */
    static int createUniqueDeviceId();

    int getDeviceUniqueId() const noexcept { return deviceUniqueId.load(); }
    const juce::Identifier& getDeviceType() const noexcept { return deviceType; }
    /** Position of the node among its parent's children; -1 without a parent. */
    int getTreeIndex() const;

    bool isMuted() const noexcept { return muted.load(); }
    bool isRemoved() const noexcept { return removed.load(); }
    void setRemoved (bool shouldBeRemoved) noexcept { removed = shouldBeRemoved; }

    //==============================================================================
    virtual char getHandLetter() const { return ' '; }
    /** Rebuilds a user-defined input list; "DeviceManager" thread. */
    virtual void updateInputs() {}
    // The views of the device come from its family's views that the program
    // registered (EngineHost::getDeviceViews); without them: none.
    virtual juce::Path getIconPath() const;
    virtual DeviceComponent* createDeviceComponent();
    /** What the canvas shows for one of the device's feedback outputs; null for one it does not show. */
    virtual juce::Component* createOutputComponent (const juce::Identifier& outputId,
                                                    const juce::ValueTree& outputNode);
    /** "DeviceManager" thread. */
    virtual void sendOutput (const juce::Identifier& outputId, juce::var storedValue, float value) = 0;
    virtual void connect() = 0;
    /** Message thread. Lets go of the device's ports and links and stops its
        attempts to connect, before the device leaves with its project: the
        next project's devices may open the same ports at once. */
    virtual void disconnect() {}
    virtual bool hasConfigurableInputs() const { return false; }
    virtual void prepareTreeForPreset (juce::ValueTree& copy) {}
    virtual void importPresetDevice (const juce::ValueTree& presetDevice) {}
    virtual bool matchesPresetDevice (const juce::ValueTree& presetDevice) const { return true; }

    //==============================================================================
    // The input list is published as one immutable table: an edit publishes
    // an edited copy, and the table it replaced is freed once no thread can
    // still read it. Edits come from the family's constructor or from
    // updateInputs on the "DeviceManager" thread. Pointers to inputs stay
    // valid for the rest of the message-thread callback or "DeviceManager"
    // pass in which they were taken.

    int addInputSet (const juce::String& name);
    juce::String getInputSetName (int setIndex) const { return inputTable->current().inputSetNames[setIndex]; }
    int getNumInputSets() const noexcept { return inputTable->current().inputSetNames.size(); }

    void addInput (const juce::Identifier& id, const juce::String& description, int type, int inputSetIndex);
    void addQualifierSetInput (const juce::Identifier& id, const juce::String& description);

    struct NewInput
    {
        juce::Identifier id;
        juce::String description;
        int type = 0, inputSetIndex = -1;
    };

    /** Adds many inputs, in order, with one edit of the table: a device that
        builds a thousand inputs copies and retires one table, not a thousand. */
    void addInputs (const std::vector<NewInput>& inputs);

    /** Empties the input list, the identifier table and the input sets, before
        a device rebuilds its inputs. Listeners of the old inputs are not told
        here: take them first with getAllInputListeners. */
    void clearInputs();

    DeviceInput* getInput (int index) const noexcept { return inputTable->current().getInput (index); }
    int getNumInputs() const noexcept { return (int) inputTable->current().inputs.size(); }
    bool hasInput (const juce::Identifier& id) const { return getInputIndex (id) >= 0; }
    int getInputIndex (const juce::Identifier& id) const { return inputTable->current().getIndex (id); }
    int getInputSetId (const juce::Identifier& id) const;
    juce::Array<DeviceInput*> getInputsInSet (int setIndex) const;
    /** The listeners of every input, in input order, duplicates kept. "DeviceManager" thread. */
    juce::Array<DeviceInput::Listener*> getAllInputListeners() const;

    /** Any thread other than the message and "DeviceManager" threads (a
        receive thread) holds one while it reads the input list itself,
        beyond setInputValue, which takes its own. */
    using ScopedInputRead = DeviceInputTablePublisher::Reader;
    ScopedInputRead readInputs() const noexcept { return ScopedInputRead (*inputTable); }

    /** Replaced input tables not freed yet. */
    int getNumRetiredInputTables() const noexcept { return inputTable->getNumRetired(); }

    DeviceOutputDescription* addOutput (const juce::Identifier& outputId, const juce::String& displayName,
                                        juce::var defaultValue);
    DeviceOutputDescription* getOutput (int index) const noexcept { return outputs[index]; }
    int getNumOutputs() const noexcept { return outputs.size(); }
    DeviceOutputDescription* findOutput (const juce::Identifier& outputId) const;

    //==============================================================================
    /** Receive thread: stores the value and queues it unless muted; a full queue drops it. */
    void setInputValue (const juce::Identifier& id, float value) noexcept;
    void setInputValue (const juce::Identifier& id, int value) noexcept;
    void setInputValueAt (int index, float value) noexcept;
    void setInputValueAt (int index, int value) noexcept;

    //==============================================================================
    /** "DeviceManager" thread. Null listeners and bad indexes are ignored; no duplicates. */
    void addInputListener (int index, DeviceInput::Listener* listener);
    void removeInputListener (int index, DeviceInput::Listener* listener);
    void removeListenerFromAllInputs (DeviceInput::Listener* listener);

    void addDeviceListener (Listener* listener);
    void removeDeviceListener (Listener* listener);

    /** Message thread. */
    void addStatusListener (StatusListener* listener);
    void removeStatusListener (StatusListener* listener);
    void sendStatus (const juce::Identifier& status, float value);
    void sendStatus (const juce::Identifier& status, int value);
    void sendLEDColourStatus (const juce::String& colour);
    void sendConnectionAttemptFailed();

    //==============================================================================
    /** "DeviceManager" thread: hands every queued value to the listeners of
        its input; returns how many values were taken out. */
    int dispatchQueuedInputValues();

    /** "DeviceManager" thread: tells device listeners, then every input's listeners, of the removal. */
    void notifyRemoved();

    int getNumQueuedInputValues() const noexcept { return inputValueQueue.getNumReady(); }

    void valueChanged (juce::Value& value) override;

protected:
    void prepareTree() override;
    /** Gives the feedback outputs the editors of the family's views; a family
        calls it once its outputs are added. */
    void giveOutputEditors();

private:
    void sendStatusValue (const juce::Identifier& status, const juce::var& value);
    void queueInputValue (const DeviceInputValue& value) noexcept;

    // The inputs, their identifier table and the input-set names.
    const std::shared_ptr<DeviceInputTablePublisher> inputTable;
    const juce::Identifier deviceType;
    juce::OwnedArray<DeviceOutputDescription> outputs;
    DeviceInputValueFifo inputValueQueue;
    std::atomic<int32_t> deviceUniqueId{-1};
    juce::Array<Listener*> deviceListeners;
    juce::Array<StatusListener*> statusListeners;
    std::atomic<bool> muted{false};
    juce::Value muteValue;
    std::atomic<bool> removed{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Device)
};
