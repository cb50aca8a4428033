/*
 * Connects a message-thread view to one device's inputs through a shared client. Listener lists
 * are changed by jobs on the device thread, which look the device up by id again, so a removed
 * device is skipped. The view keeps a map from input index to name, because queued records carry
 * only the index.
 */
#include "devices/DeviceInputMessageThreadReceiver.h"
#include "devices/ThreadJobs.h"

#include "devices/DeviceManager.h"

DeviceInputMessageThreadReceiver::DeviceInputMessageThreadReceiver (Device& device)
    : receiverDeviceId (device.getDeviceUniqueId())
    , client (std::make_shared<DeviceInputClient>())
{
    client->setOwner (this);
}

DeviceInputMessageThreadReceiver::~DeviceInputMessageThreadReceiver()
{
    // Both calls run on the message thread, as the timer does, so no delivery can fall between
    // them.
    client->stopDelivery();
    client->setOwner (nullptr);

    // The job holds the client, so no input list can point at a freed client.
    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        ThreadJobs::postToDeviceThread (
            [manager, c = std::move (client), id = receiverDeviceId]() mutable
            {
                if (const auto device = manager->getDevice (id))
                    device->removeListenerFromAllInputs (c.get());
                c.reset();
            });
}

void DeviceInputMessageThreadReceiver::startListening()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    client->startDelivery();
}

void DeviceInputMessageThreadReceiver::stopListening()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    client->stopDelivery();
}

void DeviceInputMessageThreadReceiver::listenToInput (const juce::Identifier& inputId)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    auto* manager = DeviceManager::getInstance();

    if (manager == nullptr)
        return;

    // The weak pointer lets a late job find the client gone and add nothing. The index is looked
    // up when the job runs, since the input list may have been rebuilt by then.
    ThreadJobs::postToDeviceThread (
        [manager, weak = std::weak_ptr<DeviceInputClient> (client), id = receiverDeviceId, inputId]
        {
            const auto c = weak.lock();
            const auto device = manager->getDevice (id);

            if (c != nullptr && device != nullptr)
                device->addInputListener (device->getInputIndex (inputId), c.get());
        });

    if (const auto device = manager->getDevice (receiverDeviceId))
    {
        const int index = device->getInputIndex (inputId);

        // An unknown input gives -1 and is not recorded; one at index 3 makes records with index 3
        // arrive under its name.
        if (index >= 0)
            inputNames[index] = inputId.toString();
    }
}

void DeviceInputMessageThreadReceiver::stopListeningToAllInputs()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    auto* manager = DeviceManager::getInstance();

    if (manager == nullptr)
        return;

    // Values queued before the removal stay in the client and can still arrive after the notice,
    // which is sent even if the device is gone.
    ThreadJobs::postToDeviceThread (
        [manager, c = client, id = receiverDeviceId]
        {
            if (const auto device = manager->getDevice (id))
                device->removeListenerFromAllInputs (c.get());

            // The owner is cleared when the receiver goes, so a gone receiver hears nothing.
            ThreadJobs::postToMessageThread (
                [c]
                {
                    if (auto* owner = c->getOwner())
                        owner->inputListeningStopped();
                });
        });
}

juce::String DeviceInputMessageThreadReceiver::getInputName (int inputIndex) const
{
    const auto found = inputNames.find (inputIndex);
    return found != inputNames.end() ? found->second : juce::String();
}
