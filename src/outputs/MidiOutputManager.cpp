/*
 * Carries MIDI messages from callers to named device outputs or the virtual port, each with a
 * timed queue of its own. A name becomes an index through getPortIndex, and the send functions
 * turn that index into a queue through getSender, which gives null, and so drops the message,
 * while the port is closed or unavailable. Opening is asynchronous: requestOpen leads to
 * handleAsyncUpdate, which swaps the output in and then marks the port available. The timer keeps
 * asking for the device list, and updateAvailableOutputs compares it with the ports to notice
 * devices that come and go.
 */
#include "outputs/MidiOutputManager.h"

#include "devices/DeviceManager.h"

namespace
{
juce::CriticalSection instanceLock;
std::atomic<MidiOutputManager*> instance{nullptr};
} // namespace

//==============================================================================
/** Plays a device port's messages at their due times. JUCE's own background
    thread would drop a note-off that fell 200 ms late, so the port keeps its
    own queue. */
class MidiOutputReference::DeviceSender final : public ScheduledMidiSender
{
public:
    explicit DeviceSender (MidiOutputReference& ownerToUse)
        : ScheduledMidiSender ("Midi Device Out", zarvin::platform::MonotonicClock::getSystemClock())
        , owner (ownerToUse)
    {
    }

    // Stopped here and not in the base class: the thread calls writeMessage, which must not run
    // once this part of the object is gone.
    ~DeviceSender() override { stopThread (5000); }

private:
    void writeMessage (const juce::MidiMessage& message) override { owner.writeNow (message); }

    MidiOutputReference& owner;
};

MidiOutputReference::MidiOutputReference (MidiOutputManager& ownerToUse, const juce::String& deviceName)
    : owner (ownerToUse)
    , name (deviceName)
    , sender (std::make_unique<DeviceSender> (*this))
{
    requestOpen();
}

MidiOutputReference::~MidiOutputReference()
{
    // An open still pending would otherwise run handleAsyncUpdate on a reference being torn down.
    cancelPendingUpdate();
    // The note-ends still queued go out while the output is open.
    sender.reset();
    replaceOutput (nullptr);
}

void MidiOutputReference::setAvailable (bool shouldBeAvailable)
{
    available = shouldBeAvailable;
    owner.sendChangeMessage();
}

ScheduledMidiSender& MidiOutputReference::getSender() noexcept
{
    return *sender;
}

void MidiOutputReference::writeNow (const juce::MidiMessage& message)
{
    // Held through the whole write, so replaceOutput cannot close the output in the middle of a
    // message.
    const juce::ScopedLock lock (outputLock);

    if (output != nullptr)
        output->sendMessageNow (message);
}

void MidiOutputReference::replaceOutput (std::unique_ptr<juce::MidiOutput> newOutput)
{
    // Only an open starts the thread, and a later reopen finds it running; closing the output
    // leaves it running too.
    if (newOutput != nullptr && sender != nullptr && !sender->isThreadRunning())
        sender->startThread (juce::Thread::Priority::highest);

    {
        const juce::ScopedLock lock (outputLock);
        std::swap (output, newOutput);
        open = output != nullptr;
    }

    // The old output closes outside the lock.
    newOutput.reset();
}

void MidiOutputReference::handleAsyncUpdate()
{
    for (const auto& device : juce::MidiOutput::getAvailableDevices())
    {
        if (device.name == name)
        {
            // A failed open leaves the output and both flags as they were; the next list that
            // names the device asks again.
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

MidiOutputManager* MidiOutputManager::getInstanceWithoutCreating() noexcept
{
    return instance.load();
}

void MidiOutputManager::deleteInstance()
{
    const juce::ScopedLock lock (instanceLock);
    // The pointer is emptied before the destructor starts, so getInstanceWithoutCreating finds no
    // manager during the teardown.
    delete instance.exchange (nullptr);
}

MidiOutputManager::MidiOutputManager()
{
    startTimer (pollIntervalMs);
}

MidiOutputManager::~MidiOutputManager()
{
    stopTimer();

    // Slots are emptied before their reference is freed, so getReference gives null for them while
    // the count still covers them.
    for (int i = numReferences.load(); --i >= 0;)
        delete references[(size_t) i].exchange (nullptr);

    numReferences = 0;
    virtualPort = nullptr;

    if (ownedVirtualPort != nullptr)
        ownedVirtualPort->stopThread (5000);

    ownedVirtualPort.reset();
}

// Equal names share one port: asking for A, B and A again gives 0, 1 and 0. The map has no lock,
// so calls must stay on one thread.
int MidiOutputManager::getPortIndex (const juce::String& name)
{
    if (name == WindowsMidiPort::portName)
        return virtualPortIndex;

    const auto key = name.toStdString();

    if (const auto found = portIndexByName.find (key); found != portIndexByName.end())
        return found->second;

    const int index = numReferences.load();

    // The refused name is not stored, and -1 makes getSender return null for it.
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

ScheduledMidiSender* MidiOutputManager::getSender (int portIndex) const noexcept
{
    if (portIndex == virtualPortIndex)
        return virtualPort.load();

    // Both flags count: an unplugged device keeps its output open but is no longer available.
    if (auto* reference = getReference (portIndex))
        if (reference->isAvailable() && reference->isOpen())
            return &reference->getSender();

    return nullptr;
}

void MidiOutputManager::sendMessage (int portIndex, const juce::MidiMessage& message)
{
    // Straight into the queue: no buffer to allocate on the real-time path.
    if (auto* sender = getSender (portIndex))
        sender->addMessage (message, (double) sender->getClock().nowMs());
}

// Channel 10 becomes nibble 9, giving status 0x99 for the note-on and 0x89 for the note-off. A
// note number above 127 wraps (130 plays 2), while the velocity is limited.
void MidiOutputManager::playNoteWithLength (int portIndex, int channel, int note, int velocity, int lengthMs)
{
    const auto status = channelNibble (channel);

    if (auto* sender = getSender (portIndex))
    {
        // Read once for both messages, so they lie exactly lengthMs apart: a length of 500 at time
        // 2000 ends the note at 2500.
        const auto now = (double) sender->getClock().nowMs();
        sender->addMessage (juce::MidiMessage (0x90 | status, note & 0x7F, juce::jlimit (0, 127, velocity)), now);
        sender->addMessage (juce::MidiMessage (0x80 | status, note & 0x7F, 0), now + lengthMs);
    }
}

void MidiOutputManager::sendBuffer (int portIndex, const juce::MidiBuffer& buffer)
{
    if (auto* sender = getSender (portIndex))
        sender->addMessagesToQueue (buffer, (double) sender->getClock().nowMs(), 1000.0);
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
                // The device went away and came back, so the output from before is replaced;
                // handleAsyncUpdate marks the port available once that has worked.
                reference->requestOpen();
                sendChangeMessage();
            }
        }
        else if (reference->isAvailable())
        {
            // The output stays open here; lowering the flag is enough to stop the sends.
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
    // Published last, so senders find the new port only after its thread has been started.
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
