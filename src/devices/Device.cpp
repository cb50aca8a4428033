#include "devices/Device.h"

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"

namespace
{
std::function<juce::ValueTree()>& deviceListSource()
{
    static std::function<juce::ValueTree()> source;
    return source;
}

template <typename ListenerType, typename Callback>
void callLastToFirst (juce::Array<ListenerType*>& listeners, Callback&& callback)
{
    // Re-reads the size at each step so that a listener may remove itself.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue;

        callback (*listeners.getUnchecked (i));
    }
}
} // namespace

Device::Device (const juce::Identifier& type, const juce::String& defaultUserDeviceName)
    : PropertyOwner (ModelIds::DEVICE)
    , deviceType (type)
{
    addProperty (DeviceIds::DeviceType, type.toString());
    addProperty (DeviceIds::DeviceUniqueId, createUniqueDeviceId());
    addProperty (DeviceIds::UserDeviceName, defaultUserDeviceName);
    addProperty (DeviceIds::Mute, false);
}

Device::~Device()
{
    muteValue.removeListener (this);
}

//==============================================================================
int Device::createUniqueDeviceId (const juce::ValueTree& deviceList)
{
    juce::Random random;
    random.setSeedRandomly();

    for (;;)
    {
        int draw = random.nextInt();

        while (draw < 0)
            draw = random.nextInt();

        const int candidate = 10000 + draw % 55535;
        bool taken = false;

        for (const auto& child : deviceList)
        {
            if ((int) child.getProperty (DeviceIds::DeviceUniqueId, 0) == candidate)
            {
                taken = true;
                break;
            }
        }

        if (!taken)
            return candidate;
    }
}

int Device::createUniqueDeviceId()
{
    const auto& source = deviceListSource();
    return createUniqueDeviceId (source ? source() : juce::ValueTree());
}

void Device::setDeviceListSource (std::function<juce::ValueTree()> source)
{
    deviceListSource() = std::move (source);
}

int Device::getTreeIndex() const
{
    const auto& node = getTree();
    const auto parent = node.getParent();
    return parent.isValid() ? parent.indexOf (node) : -1;
}

//==============================================================================
int Device::addInputSet (const juce::String& name)
{
    inputSetNames.add (name);
    return inputSetNames.size() - 1;
}

void Device::addInput (const juce::Identifier& id, const juce::String& description, int type, int inputSetIndex)
{
    const int index = inputs.size();
    inputs.add (new DeviceInput (id.toString(), description, index, type, inputSetIndex));
    inputIndexById.set (id, index);
}

void Device::addQualifierSetInput (const juce::Identifier& id, const juce::String& description)
{
    addInput (id, description, toInt (InputType::qualifierSet), -1);
}

int Device::getInputIndex (const juce::Identifier& id) const
{
    const auto* index = inputIndexById.getVarPointer (id);
    return index != nullptr ? (int) *index : -1;
}

int Device::getInputSetId (const juce::Identifier& id) const
{
    const auto* input = getInput (getInputIndex (id));
    return input != nullptr ? input->inputSetIndex : -1;
}

juce::Array<DeviceInput*> Device::getInputsInSet (int setIndex) const
{
    juce::Array<DeviceInput*> result;

    for (auto* input : inputs)
        if (input->inputSetIndex == setIndex)
            result.add (input);

    return result;
}

DeviceOutputDescription* Device::addOutput (const juce::Identifier& outputId, const juce::String& displayName,
                                            juce::var defaultValue)
{
    auto* output = new DeviceOutputDescription();
    output->index = outputs.size();
    output->outputId = outputId;
    output->displayName = displayName;
    output->defaultValue = std::move (defaultValue);
    return outputs.add (output);
}

DeviceOutputDescription* Device::findOutput (const juce::Identifier& outputId) const
{
    for (auto* output : outputs)
        if (output->outputId == outputId)
            return output;

    return nullptr;
}

//==============================================================================
void Device::setInputValue (const juce::Identifier& id, float value) noexcept
{
    // An identifier the device never added finds no index and is ignored.
    if (const auto* index = inputIndexById.getVarPointer (id))
        setInputValueAt ((int) *index, value);
}

void Device::setInputValue (const juce::Identifier& id, int value) noexcept
{
    setInputValue (id, (float) value);
}

void Device::setInputValueAt (int index, float value) noexcept
{
    if (muted.load())
        return;

    if (auto* input = inputs[index])
        inputValueQueue.push (input->store (value));
}

void Device::setInputValueAt (int index, int value) noexcept
{
    setInputValueAt (index, (float) value);
}

//==============================================================================
void Device::addInputListener (int index, DeviceInput::Listener* listener)
{
    if (auto* input = inputs[index]; input != nullptr && listener != nullptr)
        input->listeners.addIfNotAlreadyThere (listener);
}

void Device::removeInputListener (int index, DeviceInput::Listener* listener)
{
    if (auto* input = inputs[index])
        input->listeners.removeAllInstancesOf (listener);
}

void Device::removeListenerFromAllInputs (DeviceInput::Listener* listener)
{
    for (auto* input : inputs)
        input->listeners.removeAllInstancesOf (listener);
}

void Device::addDeviceListener (Listener* listener)
{
    if (listener != nullptr)
        deviceListeners.addIfNotAlreadyThere (listener);
}

void Device::removeDeviceListener (Listener* listener)
{
    deviceListeners.removeAllInstancesOf (listener);
}

void Device::addStatusListener (StatusListener* listener)
{
    if (listener != nullptr)
        statusListeners.addIfNotAlreadyThere (listener);
}

void Device::removeStatusListener (StatusListener* listener)
{
    statusListeners.removeAllInstancesOf (listener);
}

void Device::sendStatus (const juce::Identifier& status, float value)
{
    sendStatusValue (status, (double) value);
}

void Device::sendStatus (const juce::Identifier& status, int value)
{
    sendStatusValue (status, value);
}

void Device::sendLEDColourStatus (const juce::String& colour)
{
    sendStatusValue (DeviceIds::LEDColour, colour);
}

void Device::sendConnectionAttemptFailed()
{
    sendStatusValue (DeviceIds::ConnectionAttemptFailed, juce::var());
}

void Device::sendStatusValue (const juce::Identifier& status, const juce::var& value)
{
    const int id = getDeviceUniqueId();
    callLastToFirst (statusListeners, [&] (StatusListener& l) { l.deviceStatusChanged (id, status, value); });
}

//==============================================================================
int Device::dispatchQueuedInputValues()
{
    const int id = getDeviceUniqueId();
    DeviceInputValue record;
    int count = 0;

    while (inputValueQueue.pop (record))
    {
        ++count;
        auto* input = inputs[record.inputIndex];

        if (input == nullptr)
            continue;

        callLastToFirst (input->listeners,
                         [&] (DeviceInput::Listener& l) { l.deviceInputReceived (id, input->identifier, record); });
    }

    return count;
}

void Device::notifyRemoved()
{
    const int id = getDeviceUniqueId();
    callLastToFirst (deviceListeners, [id] (Listener& l) { l.deviceRemoved (id); });

    for (auto* input : inputs)
        callLastToFirst (input->listeners, [id] (DeviceInput::Listener& l) { l.deviceInputRemoved (id); });
}

//==============================================================================
void Device::prepareTree()
{
    muteValue.removeListener (this);
    auto& node = getTree();

    if (node.isValid())
        muteValue.referTo (node.getPropertyAsValue (DeviceIds::Mute, nullptr));
    else
        muteValue.referTo (juce::Value());

    muteValue.addListener (this);
    muted = (bool) node.getProperty (DeviceIds::Mute, false);
    deviceUniqueId = (int) node.getProperty (DeviceIds::DeviceUniqueId, 0);
}

void Device::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (muteValue))
        muted = (bool) muteValue.getValue();
}
