// Any datagram as it reaches the phone discoverer's socket, from a phone's
// address or another one, and then straight into a phone device: answers,
// data messages of every kind and whatever else a host may send. The phone
// list stays bounded with clean names, and every input keeps a value of its
// kind.

#include "FuzzSupport.h"
#include "core/EngineHost.h"
#include "core/InputType.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/PhoneDiscoverer.h"
#include "inputdevices/PhoneIds.h"
#include "platform/NetworkAdapterSource.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
/** No adapter but the loopback: the discovery timer broadcasts nowhere. */
struct LoopbackOnly : zarvin::platform::NetworkAdapterSource
{
    bool listAddresses (std::vector<zarvin::platform::AdapterAddress>& addresses) override
    {
        zarvin::platform::AdapterAddress loopback;
        loopback.ipv4 = {127, 0, 0, 1};
        loopback.isUp = loopback.isLoopback = true;
        addresses.push_back (loopback);
        return true;
    }
};

/** Data requests go to the discard port of the loopback addresses. */
struct DiscardPortHost : EngineHost
{
    const PhoneNetwork* getPhoneNetwork() override { return &network; }

    PhoneNetwork network{9, 0};
};

struct Setup
{
    Setup()
    {
        auto node = FuzzSupport::deviceNode (PhoneIds::deviceType);
        node.setProperty (PhoneIds::ConnectedPhoneDeviceId, "p", nullptr);
        phone = std::make_shared<PhoneController> (node);
        discoverer = PhoneDiscoverer::getInstance();
    }

    ~Setup()
    {
        phone.reset();
        PhoneDiscoverer::deleteInstance();
    }

    DiscardPortHost host;
    EngineHost::Scoped hostInstallation{host};

    juce::ScopedJuceInitialiser_GUI juce;
    FuzzSupport::ProgramLook look;
    LoopbackOnly adapters;
    zarvin::platform::ScopedNetworkAdapterSource adapterScope{adapters};
    std::shared_ptr<PhoneController> phone;
    PhoneDiscoverer* discoverer = nullptr;
};

Setup* setup = nullptr;

void checkInputs (const PhoneController& phone)
{
    for (int i = 0; i < phone.getNumInputs(); ++i)
    {
        const auto* input = phone.getInput (i);
        const float value = input->getValue();

        if (input->type == toInt (InputType::qualifier))
            FuzzSupport::check (value == 0.0f || value == 1.0f);
        else if (i < PhoneController::swipeXInput)
            FuzzSupport::check (value >= 0.0f && value <= 1.0f); // orientation and movement strengths
        else
            FuzzSupport::check (std::isfinite (value));
    }
}

void checkPhones (const PhoneDiscoverer& discoverer)
{
    FuzzSupport::check (discoverer.getNumPhones() <= PhoneDiscoverer::maxPhones);

    for (const auto& phone : discoverer.getPhones())
    {
        FuzzSupport::check (phone.deviceId.isNotEmpty());
        FuzzSupport::check (phone.name.length() <= PhoneDiscoverer::maxNameLength);
        FuzzSupport::check (phone.addresses.size() >= 1 &&
                            phone.addresses.size() <= PhoneDiscoverer::maxAddressesPerPhone);
        FuzzSupport::check (phone.name.toUTF8().sizeInBytes() > 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setup = new Setup();
    std::atexit ([] { delete setup; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::IPAddress sender (127, 0, 0, (juce::uint8) (2 + size % 3));

    FuzzSupport::forEachOscMessage (data, size,
                                    [&] (const OscMessage& message)
                                    {
                                        setup->discoverer->oscMessageReceivedFrom (message, sender);
                                        setup->phone->phoneMessageReceived (message);
                                    });

    // The answers' list updates and data requests run here, as on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

    checkInputs (*setup->phone);
    checkPhones (*setup->discoverer);

    // Values queued for the "DeviceManager" thread, which this run has not.
    while (setup->phone->getNumQueuedInputValues() > 900)
        setup->phone->dispatchQueuedInputValues();

    return 0;
}
