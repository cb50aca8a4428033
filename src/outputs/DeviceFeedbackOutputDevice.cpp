/*
 * Forwards values to one output of a feedback device and keeps the "Valid" property in step with
 * that device's existence. The tree's settings are cached under settingsLock, and sendValue copies
 * them out before it calls the device. A separate listener object, shared with the jobs that
 * register and unregister it on the device thread, reports a removal back on the message thread.
 * That object can outlive the output, so stopListening cuts its link to the output before letting
 * it go.
 */
#include "outputs/DeviceFeedbackOutputDevice.h"
#include "core/EngineHost.h"
#include "devices/ThreadJobs.h"

#include "devices/DeviceManager.h"

#include "outputs/OutputIds.h"

#include <juce_events/juce_events.h>

namespace
{
const FeedbackDeviceAccess& deviceAccess()
{
    // Stands in when the host provides no access object; its functions are empty, so callers need
    // to test only the function they want.
    static const FeedbackDeviceAccess none;
    const auto* access = EngineHost::get().getFeedbackDeviceAccess();
    return access != nullptr ? *access : none;
}

// Registering and unregistering with a device must never be dropped.
void callOnDeviceThread (std::function<void()> job)
{
    if (const auto& call = deviceAccess().callOnDeviceThread)
        call (std::move (job));
    else if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        ThreadJobs::postToDeviceThread (std::move (job));
}

std::shared_ptr<Device> findDevice (int id)
{
    if (const auto& find = deviceAccess().findDevice)
        return find (id);

    // Looking up a device must not create the manager. Without one the result is null, which
    // callers treat as no device.
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getDevice (id) : nullptr;
}

juce::ValueTree findDeviceNode (int id)
{
    if (const auto& find = deviceAccess().findDeviceNode)
        return find (id);

    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getDeviceTree (id) : juce::ValueTree();
}

juce::Identifier toIdentifier (const juce::var& value)
{
    // An Identifier must not be built from an empty string, so empty text becomes the null
    // Identifier.
    const auto text = value.toString();
    return text.isEmpty() ? juce::Identifier() : juce::Identifier (text);
}
} // namespace

/** Registered with the device on the "DeviceManager" thread; tells its output
    (if it still exists) on the message thread that the device went. */
class DeviceFeedbackOutputDevice::RemovalListener : public Device::Listener
{
public:
    RemovalListener (DeviceFeedbackOutputDevice& outputToTell, int id)
        : output (&outputToTell)
        , deviceId (id)
    {
    }

    void deviceRemoved (int removedId) override
    {
        if (removedId != deviceId)
            return;

        // The captured shared pointer keeps the listener alive until the message runs. The output
        // is tested there, on the thread that clears it, so it cannot vanish between the test and
        // the call.
        ThreadJobs::postToMessageThread (
            [self = selfReference.lock()]
            {
                if (self != nullptr && self->output != nullptr)
                    self->output->updateValidity();
            });
    }

    DeviceFeedbackOutputDevice* output; // message thread only; cleared when the output goes
    const int deviceId;
    // Weak, because a strong reference to itself would keep the listener from ever being freed.
    std::weak_ptr<RemovalListener> selfReference;
};

DeviceFeedbackOutputDevice::DeviceFeedbackOutputDevice (const juce::ValueTree& node)
    : OutputDevice (OutputIds::DEVICEFEEDBACKOUTPUT)
{
    // -1 means that no device is chosen: nothing is registered, sendValue returns at once and
    // "Valid" stays true.
    addProperty (OutputIds::DeviceUniqueId, -1);
    addProperty (OutputIds::DeviceIdentifier, "NULL");
    addProperty (OutputIds::OutputIndex, -1);
    addProperty (OutputIds::OutputIdentifier, "NULL");
    addProperty (OutputIds::OutputValue, -1);
    addProperty (OutputIds::Valid, true);
    setTree (node);
}

DeviceFeedbackOutputDevice::~DeviceFeedbackOutputDevice()
{
    // The listener holds a plain pointer to this object, which has to be cleared before the object
    // goes.
    stopListening();
}

void DeviceFeedbackOutputDevice::rebuildFromTree()
{
    bindMuteAndSolo (getTree());
    deviceUniqueId = (int) getProperty (OutputIds::DeviceUniqueId);

    {
        // The lock covers only the copies. It has to be free again before updateValidity, since
        // setting "Valid" can lead back into valueTreePropertyChanged, which takes it, and a
        // SpinLock is not re-entrant.
        const juce::SpinLock::ScopedLockType lock (settingsLock);
        deviceIdentifier = toIdentifier (getProperty (OutputIds::DeviceIdentifier));
        outputIdentifier = toIdentifier (getProperty (OutputIds::OutputIdentifier));
        outputValue = getProperty (OutputIds::OutputValue);
    }

    // A stored output listens to its device too, so that "Valid" follows its removal at once.
    listenToDevice (deviceUniqueId);
    updateValidity();
}

void DeviceFeedbackOutputDevice::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (!isOwnNode (node))
        return;

    const auto value = node.getProperty (property);

    // Handled and left before the lock is taken, for the same reason as in rebuildFromTree.
    if (property == OutputIds::DeviceUniqueId)
    {
        deviceUniqueId = (int) value;
        listenToDevice (deviceUniqueId);
        updateValidity();
        return;
    }

    const juce::SpinLock::ScopedLockType lock (settingsLock);

    if (property == OutputIds::DeviceIdentifier)
        deviceIdentifier = toIdentifier (value);
    else if (property == OutputIds::OutputIdentifier)
        outputIdentifier = toIdentifier (value);
    else if (property == OutputIds::OutputValue)
        outputValue = value;
}

void DeviceFeedbackOutputDevice::listenToDevice (int newDeviceUniqueId)
{
    // The same id again keeps the present registration instead of removing and adding it.
    if (removalListener != nullptr && listenedDeviceId == newDeviceUniqueId)
        return;

    stopListening();
    listenedDeviceId = newDeviceUniqueId;

    if (newDeviceUniqueId == -1)
        return;

    removalListener = std::make_shared<RemovalListener> (*this, newDeviceUniqueId);
    // Can be set only once the shared pointer exists, and must be set before the job below makes
    // the listener known to the device.
    removalListener->selfReference = removalListener;

    callOnDeviceThread (
        [listener = removalListener]
        {
            // The device is looked up when the job runs. If it is not there, nothing is
            // registered, and updateValidity judges its absence separately.
            if (auto device = findDevice (listener->deviceId))
                device->addDeviceListener (listener.get());
        });
}

void DeviceFeedbackOutputDevice::stopListening()
{
    if (removalListener == nullptr)
        return;

    // A removal message still in the queue then finds null and does not touch an output that may
    // already be destroyed.
    removalListener->output = nullptr;

    // The job keeps the listener alive until the device has let go of it.
    callOnDeviceThread (
        [listener = std::move (removalListener)]
        {
            if (auto device = findDevice (listener->deviceId))
                device->removeDeviceListener (listener.get());
        });

    removalListener = nullptr;
}

void DeviceFeedbackOutputDevice::updateValidity()
{
    const int id = deviceUniqueId;
    // Missing means that an id is set but has no node; an id of -1 does not count as missing.
    deviceMissing = id != -1 && !findDeviceNode (id).isValid();
    setProperty (OutputIds::Valid, !deviceMissing.load());
}

void DeviceFeedbackOutputDevice::sendValue (float value)
{
    // Read once, so that the test and the lookup use the same id even if the tree changes it in
    // between.
    const int id = deviceUniqueId;

    if (id == -1)
        return;

    if (auto device = findDevice (id))
    {
        // Local copies let the lock go before sendOutput, so a slow device call cannot keep the
        // thread that edits the settings spinning.
        juce::Identifier output;
        juce::var setting;

        {
            const juce::SpinLock::ScopedLockType lock (settingsLock);
            output = outputIdentifier;
            setting = outputValue;
        }

        device->sendOutput (output, setting, value);
    }
}
