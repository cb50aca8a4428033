/*
 * Takes values from input listeners on the device thread into a queue, which a message-thread
 * timer drains, turning each record's index into a name and its type into one owner call.
 */
#include "devices/DeviceInputClient.h"

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "devices/ThreadJobs.h"

DeviceInputClient::~DeviceInputClient()
{
    stopTimer();
}

void DeviceInputClient::deviceInputReceived (int, const juce::String&, const DeviceInputValue& value)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    clientQueue.push (value);
}

void DeviceInputClient::deliverQueuedValues()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    DeviceInputValue record;

    while (clientQueue.pop (record))
    {
        // Without an owner, records are still taken out, so they neither pile up nor reach a later
        // owner.
        if (owner == nullptr)
            continue;

        const auto name = owner->getInputName (record.inputIndex);

        switch (record.type)
        {
            case toInt (InputType::movement):
                owner->movementInputChanged (name, record.value);
                break;
            case toInt (InputType::event):
                owner->eventInputTriggered (name, record.value);
                break;
            case toInt (InputType::qualifier):
                // The cast drops any fraction: 2.9 arrives as 2.
                owner->qualifierInputChanged (name, (int) record.value);
                break;
            case toInt (InputType::qualifierSet):
                owner->qualifierSetInputChanged (name, (int) record.value);
                break;
            default:
                break;
        }
    }
}
