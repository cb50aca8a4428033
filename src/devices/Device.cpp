/*
 * Holds a device's inputs, outputs and listeners, and carries incoming values to those who listen.
 * setInputValue and setInputValueAt look an input up in the table, queue a record and wake the
 * device thread, where dispatchQueuedInputValues empties the queue and calls the input's
 * listeners. Input and device listeners belong to the device thread, status listeners to the
 * message thread. prepareTree ties the muted flag and the id to the device's tree node. Views are
 * looked up by device type in a registry, and a device without any gives empty results.
 */
#include "devices/Device.h"

#include "core/EngineHost.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceViews.h"
#include "devices/ThreadJobs.h"

#include <vector>

namespace
{
// Walks from the last listener to the first: with three, the one at 2 can remove itself and 1 and
// 0 stay in place, so nobody is missed. If one call removes several, indexes past the new end are
// skipped. A listener added at the end during the walk is not called this time.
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
    , inputTable (std::make_shared<DeviceInputTablePublisher>())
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
    constexpr int idCount = highestDeviceId - lowestDeviceId + 1;
    std::vector<bool> taken ((size_t) idCount, false);
    int takenCount = 0;

    for (const auto& child : deviceList)
    {
        const int id = child.getProperty (DeviceIds::DeviceUniqueId, 0);

        // Ids outside the range are ignored and a duplicate is counted once, so idCount -
        // takenCount is exactly the number of free ids.
        if (id >= lowestDeviceId && id <= highestDeviceId && !taken[(size_t) (id - lowestDeviceId)])
        {
            taken[(size_t) (id - lowestDeviceId)] = true;
            ++takenCount;
        }
    }

    const int freeCount = idCount - takenCount;

    // This return also keeps the later nextInt (freeCount) from being given an empty range.
    if (freeCount == 0)
        return noFreeDeviceId;

    juce::Random random;
    random.setSeedRandomly();

    // A few random draws find a free id in any list a person builds; a nearly
    // full list falls through to picking one of the free ids at random, so the
    // search ends after one pass over the range whatever the list holds.
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const int candidate = random.nextInt (idCount);

        if (!taken[(size_t) candidate])
            return lowestDeviceId + candidate;
    }

    // Gives each free id the same chance: with free offsets 3, 7 and 9 and skip 1, offset 3 lowers
    // skip to 0 and offset 7 is returned. Taken ids leave skip alone, because && stops before it.
    int skip = random.nextInt (freeCount);

    for (int candidate = 0; candidate < idCount; ++candidate)
        if (!taken[(size_t) candidate] && skip-- == 0)
            return lowestDeviceId + candidate;

    // skip starts below freeCount, so the loop has returned unless the count and the marks
    // disagree.
    jassertfalse;
    return noFreeDeviceId;
}

int Device::createUniqueDeviceId()
{
    if (auto standIn = EngineHost::get().getDeviceListStandIn(); standIn.isValid())
        return createUniqueDeviceId (standIn);

    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return createUniqueDeviceId (manager != nullptr ? manager->getState() : juce::ValueTree());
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
    // The returned index is what addInput expects as inputSetIndex: 0 for the first set.
    return inputTable->update (
        [&name] (DeviceInputTable& table)
        {
            table.inputSetNames.add (name);
            return table.inputSetNames.size() - 1;
        });
}

void Device::addInput (const juce::Identifier& id, const juce::String& description, int type, int inputSetIndex)
{
    addInputs ({{id, description, type, inputSetIndex}});
}

void Device::addInputs (const std::vector<NewInput>& newInputs)
{
    if (newInputs.empty())
        return;

    inputTable->update (
        [&] (DeviceInputTable& table)
        {
            table.inputs.reserve (table.inputs.size() + newInputs.size());

            for (const auto& input : newInputs)
            {
                // An input's index is its position in the table: with three there already, the
                // next two get 3 and 4. setInputValueAt and the queued records find the input by
                // this number, so the order of adding matters.
                const int index = (int) table.inputs.size();
                table.inputs.push_back (std::make_shared<DeviceInput> (input.id.toString(), input.description, index,
                                                                       input.type, input.inputSetIndex));
                table.indexById.set (input.id, index);
            }
        });
}

void Device::addQualifierSetInput (const juce::Identifier& id, const juce::String& description)
{
    addInput (id, description, toInt (InputType::qualifierSet), -1);
}

void Device::clearInputs()
{
    inputTable->clear();
}

int Device::getInputSetId (const juce::Identifier& id) const
{
    const auto& table = inputTable->current();
    const auto* input = table.getInput (table.getIndex (id));
    // -1 means either an unknown id or an input that belongs to no set, as addQualifierSetInput
    // makes them.
    return input != nullptr ? input->inputSetIndex : -1;
}

juce::Array<DeviceInput*> Device::getInputsInSet (int setIndex) const
{
    juce::Array<DeviceInput*> result;

    for (const auto& input : inputTable->current().inputs)
        if (input->inputSetIndex == setIndex)
            result.add (input.get());

    return result;
}

juce::Array<DeviceInput::Listener*> Device::getAllInputListeners() const
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    juce::Array<DeviceInput::Listener*> result;

    // A listener registered on several inputs appears once for each of them.
    for (const auto& input : inputTable->current().inputs)
        result.addArray (input->listeners);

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
    // Mute drops a value before it is queued; values already waiting are still delivered, as
    // dispatchQueuedInputValues does not look at the flag.
    if (muted.load())
        return;

    // The index and the input come from the same table, so a change of table in between cannot
    // pair an index with another input.
    const auto table = readInputs();

    // An identifier the device never added (or no longer has) finds no index and is ignored.
    if (auto* input = table->getInput (table->getIndex (id)))
        queueInputValue (input->store (value));
}

void Device::setInputValue (const juce::Identifier& id, int value) noexcept
{
    // A float holds whole numbers exactly up to 16777216; larger ones may be rounded.
    setInputValue (id, (float) value);
}

void Device::setInputValueAt (int index, float value) noexcept
{
    if (muted.load())
        return;

    const auto table = readInputs();

    if (auto* input = table->getInput (index))
        queueInputValue (input->store (value));
}

// The test is <= 1 and not == 1 because the device thread may already have taken the value,
// leaving 0. A value the queue does not accept wakes nobody.
void Device::queueInputValue (const DeviceInputValue& value) noexcept
{
    // Wakes the "DeviceManager" thread only for the first value after it
    // emptied the queue: with more waiting, it has not found the queue empty
    // yet and takes this value in the same drain.
    if (inputValueQueue.push (value) && inputValueQueue.getNumReady() <= 1)
        DeviceManager::wakeDeviceThread();
}

void Device::setInputValueAt (int index, int value) noexcept
{
    setInputValueAt (index, (float) value);
}

//==============================================================================
void Device::addInputListener (int index, DeviceInput::Listener* listener)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    // Adding a listener twice has no effect, so one value calls it once. The array holds plain
    // pointers: a listener must be removed before it is destroyed.
    if (auto* input = getInput (index); input != nullptr && listener != nullptr)
        input->listeners.addIfNotAlreadyThere (listener);
}

void Device::removeInputListener (int index, DeviceInput::Listener* listener)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    if (auto* input = getInput (index))
        input->listeners.removeAllInstancesOf (listener);
}

void Device::removeListenerFromAllInputs (DeviceInput::Listener* listener)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    for (const auto& input : inputTable->current().inputs)
        input->listeners.removeAllInstancesOf (listener);
}

void Device::addDeviceListener (Listener* listener)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    if (listener != nullptr)
        deviceListeners.addIfNotAlreadyThere (listener);
}

void Device::removeDeviceListener (Listener* listener)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    deviceListeners.removeAllInstancesOf (listener);
}

void Device::addStatusListener (StatusListener* listener)
{
    // The list has no lock of its own; keeping it to the message thread is what protects it.
    JUCE_ASSERT_MESSAGE_THREAD;
    if (listener != nullptr)
        statusListeners.addIfNotAlreadyThere (listener);
}

void Device::removeStatusListener (StatusListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    statusListeners.removeAllInstancesOf (listener);
}

void Device::sendStatus (const juce::Identifier& status, float value)
{
    // juce::var has no float type, so the value travels as a double.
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
    JUCE_ASSERT_MESSAGE_THREAD;
    const int id = getDeviceUniqueId();
    callLastToFirst (statusListeners, [&] (StatusListener& l) { l.deviceStatusChanged (id, status, value); });
}

//==============================================================================
int Device::dispatchQueuedInputValues()
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    const int id = getDeviceUniqueId();
    const auto& table = inputTable->current();
    DeviceInputValue record;
    int count = 0;

    // Runs until the queue is empty, so values queued while listeners are called are taken in the
    // same call.
    while (inputValueQueue.pop (record))
    {
        // Counts records taken, not calls made: one whose input has left the table is dropped but
        // still counted.
        ++count;
        auto* input = table.getInput (record.inputIndex);

        if (input == nullptr)
            continue;

        callLastToFirst (input->listeners,
                         [&] (DeviceInput::Listener& l) { l.deviceInputReceived (id, input->identifier, record); });
    }

    return count;
}

// Device listeners hear first, then input listeners, once for each input they are on. Nobody is
// detached here.
void Device::notifyRemoved()
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    const int id = getDeviceUniqueId();
    callLastToFirst (deviceListeners, [id] (Listener& l) { l.deviceRemoved (id); });

    for (const auto& input : inputTable->current().inputs)
        callLastToFirst (input->listeners, [id] (DeviceInput::Listener& l) { l.deviceInputRemoved (id); });
}

//==============================================================================
//==============================================================================
namespace
{
// Null when no registry is set or it does not know the type. A single entry of the views may be
// empty too, hence the second test in each caller.
const DeviceViews* findViews (const juce::Identifier& deviceType)
{
    const auto* registry = EngineHost::get().getDeviceViews();
    return registry != nullptr ? registry->find (deviceType) : nullptr;
}
} // namespace

juce::Path Device::getIconPath() const
{
    const auto* views = findViews (deviceType);
    return views != nullptr && views->icon ? views->icon (*this) : juce::Path();
}

DeviceComponent* Device::createDeviceComponent()
{
    const auto* views = findViews (deviceType);
    return views != nullptr && views->makeTile ? views->makeTile (*this) : nullptr;
}

juce::Component* Device::createOutputComponent (const juce::Identifier& outputId, const juce::ValueTree& outputNode)
{
    const auto* views = findViews (deviceType);
    return views != nullptr && views->makeOutputSummary ? views->makeOutputSummary (*this, outputId, outputNode)
                                                        : nullptr;
}

void Device::giveOutputEditors()
{
    const auto* views = findViews (deviceType);

    if (views != nullptr && views->giveOutputEditors)
        views->giveOutputEditors (*this);
}

void Device::prepareTree()
{
    // Taken off first, so that pointing muteValue at another source does not call valueChanged
    // halfway.
    muteValue.removeListener (this);
    auto& node = getTree();

    if (node.isValid())
        muteValue.referTo (node.getPropertyAsValue (DeviceIds::Mute, nullptr));
    else
        muteValue.referTo (juce::Value());

    muteValue.addListener (this);
    // Adding the listener reports nothing about the present value, so the flag is read here;
    // valueChanged follows later changes. The id has no listener here and stays as read by this
    // call.
    muted = (bool) node.getProperty (DeviceIds::Mute, false);
    deviceUniqueId = (int) node.getProperty (DeviceIds::DeviceUniqueId, 0);
}

void Device::valueChanged (juce::Value& value)
{
    // JUCE may pass a copy of the Value, so the source is compared and not the address.
    if (value.refersToSameSourceAs (muteValue))
        muted = (bool) muteValue.getValue();
}
