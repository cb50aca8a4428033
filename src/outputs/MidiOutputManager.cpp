#include "outputs/MidiOutputManager.h"

#include "devices/DeviceManager.h"

namespace
{
juce::CriticalSection instanceLock;
std::atomic<MidiOutputManager*> instance{nullptr};
} // namespace

//==============================================================================
MidiOutputReference::MidiOutputReference (MidiOutputManager& ownerToUse, const juce::String& deviceName)
    : owner (ownerToUse)
    , name (deviceName)
{
    requestOpen();
}

MidiOutputReference::~MidiOutputReference()
{
    cancelPendingUpdate();
    replaceOutput (nullptr);
}

void MidiOutputReference::setAvailable (bool shouldBeAvailable)
{
    available = shouldBeAvailable;
    owner.sendChangeMessage();
}

bool MidiOutputReference::send (const juce::MidiBuffer& buffer)
{
    const juce::SpinLock::ScopedLockType lock (outputLock);

    if (output == nullptr)
        return false;

    output->sendBlockOfMessages (buffer, juce::Time::getMillisecondCounter(), 1000.0);
    return true;
}

void MidiOutputReference::replaceOutput (std::unique_ptr<juce::MidiOutput> newOutput)
{
    if (newOutput != nullptr)
        newOutput->startBackgroundThread();

    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        std::swap (output, newOutput);
        open = output != nullptr;
    }

    // The old output is closed outside the lock: stopping its thread takes time.
    if (newOutput != nullptr)
        newOutput->stopBackgroundThread();
}

void MidiOutputReference::handleAsyncUpdate()
{
    for (const auto& device : juce::MidiOutput::getAvailableDevices())
    {
        if (device.name == name)
        {
            if (auto opened = juce::MidiOutput::openDevice (device.identifier))
            {
                replaceOutput (std::move (opened));
                setAvailable (true);
            }

            return;
        }
    }

    setAvailable (false);
    replaceOutput (nullptr);
}

//==============================================================================
MidiOutputManager* MidiOutputManager::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock lock (instanceLock);

    if (instance.load() == nullptr)
        instance = new MidiOutputManager();

    return instance.load();
}

void MidiOutputManager::deleteInstance()
{
    const juce::ScopedLock lock (instanceLock);
    delete instance.exchange (nullptr);
}

MidiOutputManager::MidiOutputManager()
{
    startTimer (pollIntervalMs);
}

MidiOutputManager::~MidiOutputManager()
{
    stopTimer();

    for (int i = numReferences.load(); --i >= 0;)
        delete references[(size_t) i].exchange (nullptr);

    numReferences = 0;
    virtualPort = nullptr;

    if (ownedVirtualPort != nullptr)
        ownedVirtualPort->stopThread (5000);

    ownedVirtualPort.reset();
}

int MidiOutputManager::getPortIndex (const juce::String& name)
{
    if (name == WindowsMidiPort::portName)
        return virtualPortIndex;

    const auto key = name.toStdString();

    if (const auto found = portIndexByName.find (key); found != portIndexByName.end())
        return found->second;

    const int index = numReferences.load();

    if (index >= maxDevicePorts)
        return -1;

    // Published with release order: senders read the count, then the slot.
    references[(size_t) index] = new MidiOutputReference (*this, name);
    numReferences.store (index + 1, std::memory_order_release);
    portIndexByName.emplace (key, index);
    return index;
}

MidiOutputReference* MidiOutputManager::getReference (int index) const noexcept
{
    if (index < 0 || index >= numReferences.load (std::memory_order_acquire))
        return nullptr;

    return references[(size_t) index].load (std::memory_order_acquire);
}

void MidiOutputManager::sendMessage (int portIndex, const juce::MidiMessage& message)
{
    if (portIndex == virtualPortIndex)
    {
        // Straight into the queue: no buffer to allocate on the real-time path.
        if (auto* port = virtualPort.load())
            port->addMessage (message, (double) port->getClock().nowMs());

        return;
    }

    juce::MidiBuffer buffer;
    buffer.addEvent (message, 0);
    sendBuffer (portIndex, buffer);
}

void MidiOutputManager::playNoteWithLength (int portIndex, int channel, int note, int velocity, int lengthMs)
{
    const auto status = channelNibble (channel);
    const auto on = juce::MidiMessage (0x90 | status, note & 0x7F, juce::jlimit (0, 127, velocity));
    const auto off = juce::MidiMessage (0x80 | status, note & 0x7F, 0);

    if (portIndex == virtualPortIndex)
    {
        if (auto* port = virtualPort.load())
        {
            const auto now = (double) port->getClock().nowMs();
            port->addMessage (on, now);
            port->addMessage (off, now + lengthMs);
        }

        return;
    }

    juce::MidiBuffer buffer;
    buffer.addEvent (on, 0);
    buffer.addEvent (off, lengthMs);
    sendBuffer (portIndex, buffer);
}

void MidiOutputManager::sendBuffer (int portIndex, const juce::MidiBuffer& buffer)
{
    if (portIndex == virtualPortIndex)
    {
        if (auto* port = virtualPort.load())
            port->addMessagesToQueue (buffer, (double) port->getClock().nowMs(), 1000.0);

        return;
    }

    if (auto* reference = getReference (portIndex))
        if (reference->isAvailable())
            reference->send (buffer);
}

void MidiOutputManager::updateAvailableOutputs (const juce::StringArray& names)
{
    for (int i = 0; i < getNumReferences(); ++i)
    {
        auto* reference = getReference (i);
        const bool listed = names.contains (reference->getName());

        if (!reference->isOpen())
        {
            // A device missing when its name was first asked for opens once it is plugged in.
            if (listed)
                reference->requestOpen();

            reference->setAvailable (false);
        }
        else if (listed)
        {
            if (!reference->isAvailable())
            {
                reference->requestOpen();
                sendChangeMessage();
            }
        }
        else if (reference->isAvailable())
        {
            reference->setAvailable (false);
        }
    }
}

void MidiOutputManager::updateAvailableOutputsOfInstance (const juce::StringArray& names)
{
    const juce::ScopedLock lock (instanceLock);

    if (auto* manager = instance.load())
        manager->updateAvailableOutputs (names);
}

void MidiOutputManager::createVirtualPort (zarvin::platform::MonotonicClock& clock)
{
    // The old port goes first: it holds the port name.
    virtualPort = nullptr;

    if (ownedVirtualPort != nullptr)
        ownedVirtualPort->stopThread (5000);

    ownedVirtualPort.reset();
    ownedVirtualPort = std::make_unique<WindowsMidiPort> (clock);
    ownedVirtualPort->startThread (juce::Thread::Priority::highest);
    virtualPort = ownedVirtualPort.get();
}

void MidiOutputManager::timerCallback()
{
    // Listing devices opens a sequencer client each time: skip it while no
    // device port has been named. Only the program's manager polls: the list
    // is applied to it, on the thread that sends mapped values.
    if (getNumReferences() == 0 || instance.load() != this)
        return;

    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        devices->postMidiOutputList();
}
