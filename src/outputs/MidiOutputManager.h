#pragma once

#include "outputs/WindowsMidiPort.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>

class MidiOutputManager;

/** One system MIDI output that some output or instrument named. Its index in
    the manager never changes; the device behind it may come and go.
    Opening and closing run on the message thread; the sender may be given
    messages on any thread and never writes to a half-replaced output. Its
    thread starts with the first open and writes the note-ends still queued
    when the reference goes. */
class MidiOutputReference : private juce::AsyncUpdater
{
public:
    MidiOutputReference (MidiOutputManager& owner, const juce::String& deviceName);
    ~MidiOutputReference() override;

    const juce::String& getName() const noexcept { return name; }
    bool isAvailable() const noexcept { return available.load(); }
    bool isOpen() const noexcept { return open.load(); }

    /** Stores the availability and posts a change message. */
    void setAvailable (bool shouldBeAvailable);

    /** (Re)opens the device asynchronously on the message thread. */
    void requestOpen() { triggerAsyncUpdate(); }

    /** The queue that plays messages on the device at their due times (on the
        system clock); what it writes while the port is closed is lost. */
    ScheduledMidiSender& getSender() noexcept;

private:
    class DeviceSender;

    void handleAsyncUpdate() override;
    void replaceOutput (std::unique_ptr<juce::MidiOutput> newOutput);
    void writeNow (const juce::MidiMessage& message);

    MidiOutputManager& owner;
    const juce::String name;
    juce::CriticalSection outputLock; // held to swap the output or to write one message
    std::unique_ptr<juce::MidiOutput> output;
    std::atomic<bool> available{false}, open{false};
    std::unique_ptr<DeviceSender> sender;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputReference)
};

/** The one way the program sends MIDI: to the virtual port "Zarvin" (index
    -100) or to system MIDI outputs, indexed 0, 1, 2 ... in the order their
    names were first asked for.
    getPortIndex, the poll timer and createVirtualPort run on the message
    thread; the polled device list is applied on the "DeviceManager" thread
    (DeviceManager::postMidiOutputList); the send functions may run on any thread. */
class MidiOutputManager : private juce::Timer, public juce::ChangeBroadcaster
{
public:
    static constexpr int virtualPortIndex = -100;
    /** Device ports beyond this many get no index (-1: sends are dropped). */
    static constexpr int maxDevicePorts = 256;
    static constexpr int pollIntervalMs = 500;

    static MidiOutputManager* getInstance();
    static MidiOutputManager* getInstanceWithoutCreating() noexcept;
    static void deleteInstance();

    MidiOutputManager();
    ~MidiOutputManager() override;

    /** -100 for "Zarvin"; otherwise the index of the named device port,
        created on first request. */
    int getPortIndex (const juce::String& name);

    void sendMessage (int portIndex, const juce::MidiMessage& message);
    void playNoteWithLength (int portIndex, int channel, int note, int velocity, int lengthMs);
    /** Sample positions in the buffer are milliseconds from now. */
    void sendBuffer (int portIndex, const juce::MidiBuffer& buffer);

    /** The queue that sends to the port: the virtual port itself, or an open
        and available device port's sender; null when sends to the index are
        dropped. */
    ScheduledMidiSender* getSender (int portIndex) const noexcept;

    /** "DeviceManager" thread (safe there: it reads the published ports and
        only posts to the message thread). Marks each device port available or
        not from the listed device names and asks listed but closed ports to open. */
    void updateAvailableOutputs (const juce::StringArray& names);

    /** "DeviceManager" thread: updateAvailableOutputs on the program's manager;
        nothing when there is none. Holds the instance lock, so deleteInstance
        cannot free the manager meanwhile. */
    static void updateAvailableOutputsOfInstance (const juce::StringArray& names);

    /** Creates the virtual port, replacing a previous one, and starts its
        thread. Call before anything sends to it. */
    void
    createVirtualPort (zarvin::platform::MonotonicClock& clock = zarvin::platform::MonotonicClock::getSystemClock());
    WindowsMidiPort* getVirtualPort() const noexcept { return virtualPort.load(); }

    int getNumReferences() const noexcept { return numReferences.load(); }
    MidiOutputReference* getReference (int index) const noexcept;

    /** Builds the 1..16 channel status byte of a channel message. */
    static int channelNibble (int channel) noexcept { return juce::jlimit (1, 16, channel) - 1; }

private:
    void timerCallback() override;

    std::array<std::atomic<MidiOutputReference*>, maxDevicePorts> references{};
    std::atomic<int> numReferences{0};
    std::unordered_map<std::string, int> portIndexByName;
    std::unique_ptr<WindowsMidiPort> ownedVirtualPort;
    std::atomic<WindowsMidiPort*> virtualPort{nullptr};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputManager)
};
