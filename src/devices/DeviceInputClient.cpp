#include "devices/DeviceInputClient.h"

#include "devices/DeviceInputMessageThreadReceiver.h"

DeviceInputClient::~DeviceInputClient()
{
    stopTimer();
}

void DeviceInputClient::deviceInputReceived (int, const juce::String&, const DeviceInputValue& value)
{
    clientQueue.push (value);
}

void DeviceInputClient::deliverQueuedValues()
{
    DeviceInputValue record;

    while (clientQueue.pop (record))
    {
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
