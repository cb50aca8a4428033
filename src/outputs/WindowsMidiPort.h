#pragma once

#include "outputs/ScheduledMidiSender.h"
#include "platform/MonotonicClock.h"
#include "platform/VirtualMidiDriver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** The program's own MIDI port "Zarvin" and the "Windows Midi Out" thread that
    sends its time-stamped messages when they are due (the queue's rules are
    ScheduledMidiSender's). The driver's thread echoes what other programs
    write into the port. */
class WindowsMidiPort : public ScheduledMidiSender
{
public:
    static constexpr const char* portName = "Zarvin";
    static constexpr size_t maxSysexLength = 0xFFFF;

    /** Creates the port under the given name; when that fails the object still
        works but every due message is discarded. Due times are in the clock's
        milliseconds. When other programs cannot see the port (no sequencer,
        or it could not be made) "could not create port" goes to the standard
        output and a notice, held while the object lives, tells the user why. */
    explicit WindowsMidiPort (
        zarvin::platform::MonotonicClock& clock = zarvin::platform::MonotonicClock::getSystemClock(),
        const juce::String& name = portName);
    ~WindowsMidiPort() override;

    /** Writes one message to the port at once, bypassing the queue. */
    void sendMessageNow (const juce::MidiMessage& message);

    bool isPortOpen() const noexcept { return portHandle != nullptr; }

    /** The notice's text for a port that other programs cannot see. */
    static juce::String describeMissingPort (const juce::String& name, bool withoutSequencer, int error);

private:
    void writeMessage (const juce::MidiMessage& message) override { sendMessageNow (message); }

    juce::String noticeKey() const;

    static void receiveCallback (zarvin::platform::VirtualMidiPortHandle* port, const uint8_t* data, size_t length,
                                 void* instance);

    zarvin::platform::VirtualMidiPortHandle* portHandle = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowsMidiPort)
};
