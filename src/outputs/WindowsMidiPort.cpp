/*
 * Opens a virtual MIDI port and connects it to the inherited timed queue; data arriving from other
 * programs is echoed by a callback, outside that queue. A failed creation leaves the object usable
 * with a null handle: sending then does nothing, and a notice tells the user. The destructor stops
 * the queue's thread before it closes the port.
 */
#include "outputs/WindowsMidiPort.h"

#include "core/ProgramNotices.h"
#include "platform/MidiSequencer.h"

#include <cstdio>
#include <cstring>

WindowsMidiPort::WindowsMidiPort (zarvin::platform::MonotonicClock& clockToUse, const juce::String& name)
    : ScheduledMidiSender ("Windows Midi Out", clockToUse)
{
    std::printf ("Zarvin virtual MIDI port\n");
    std::printf ("library version: %s\n", zarvin::platform::virtualMidiGetVersion().toRawUTF8());
    std::printf ("driver version: %s\n", zarvin::platform::virtualMidiGetDriverVersion().toRawUTF8());

    portHandle = zarvin::platform::virtualMidiCreatePort (name, receiveCallback, this, maxSysexLength, 1);

    // A port only this process sees is no port for other programs: the user is told either way.
    if (portHandle == nullptr || !zarvin::platform::virtualMidiIsSystemPort (portHandle))
    {
        const int error = zarvin::platform::virtualMidiGetLastError();
        std::printf ("could not create port: %d\n", error);
        std::fflush (stdout);
        // The second argument separates the two failures: a handle that exists but is no system
        // port gets the sequencer wording, a null handle the general one. A port visible to this
        // process alone stays open and is still written to.
        ProgramNotices::post (noticeKey(), describeMissingPort (name, portHandle != nullptr, error));
    }
}

juce::String WindowsMidiPort::describeMissingPort (const juce::String& name, bool withoutSequencer, int error)
{
    // Reads the error number as an errno value.
    const auto reason = juce::String (std::strerror (error));

    if (withoutSequencer)
        return "Virtual MIDI port \"" + name + "\" off: it needs the ALSA sequencer (" +
               zarvin::platform::midiSequencerDevice + ": " + reason + ").";

    return "Virtual MIDI port \"" + name + "\" off: it could not be made (" + reason + ").";
}

// The object's address keeps the keys of ports alive at the same time apart, even with equal
// names, and gives the destructor the same key the constructor posted under.
juce::String WindowsMidiPort::noticeKey() const
{
    return "virtual MIDI port " + juce::String::toHexString ((juce::pointer_sized_int) this);
}

WindowsMidiPort::~WindowsMidiPort()
{
    ProgramNotices::withdraw (noticeKey());

    // Before the port closes: the thread writes the note-ends still queued.
    stopThread (5000);

    if (portHandle != nullptr)
        zarvin::platform::virtualMidiClosePort (portHandle);
}

void WindowsMidiPort::sendMessageNow (const juce::MidiMessage& message)
{
    if (portHandle != nullptr)
        zarvin::platform::virtualMidiSendData (portHandle, message.getRawData(), (size_t) message.getRawDataSize());
}

// Static, and needs no object: the echo goes to the port handle passed in.
void WindowsMidiPort::receiveCallback (zarvin::platform::VirtualMidiPortHandle* port, const uint8_t* data,
                                       size_t length, void* /*instance*/)
{
    if (data == nullptr || length == 0)
    {
        std::printf ("empty command - driver was probably shut down!\n");
        return;
    }

    // Whatever another program writes into the port goes straight back out.
    if (!zarvin::platform::virtualMidiSendData (port, data, length))
    {
        // Returns here so that the log lists a command only after it was echoed.
        std::printf ("error sending data: %d\n", zarvin::platform::virtualMidiGetLastError());
        return;
    }

    // Long SysEx messages are logged by their first bytes only.
    char text[200];
    zarvin::platform::formatMidiBytes (data, length, text, sizeof (text));
    std::printf ("command: %s\n", text);
}
