#include "outputs/WindowsMidiPort.h"

#include <cstdio>

WindowsMidiPort::WindowsMidiPort (zarvin::platform::MonotonicClock& clockToUse, const juce::String& name)
    : ScheduledMidiSender ("Windows Midi Out", clockToUse)
{
    std::printf ("Zarvin virtual MIDI port\n");
    std::printf ("library version: %s\n", zarvin::platform::virtualMidiGetVersion().toRawUTF8());
    std::printf ("driver version: %s\n", zarvin::platform::virtualMidiGetDriverVersion().toRawUTF8());

    portHandle = zarvin::platform::virtualMidiCreatePort (name, receiveCallback, this, maxSysexLength, 1);

    if (portHandle == nullptr)
        std::printf ("could not create port: %d\n", zarvin::platform::virtualMidiGetLastError());
}

WindowsMidiPort::~WindowsMidiPort()
{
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
        std::printf ("error sending data: %d\n", zarvin::platform::virtualMidiGetLastError());
        return;
    }

    // Long SysEx messages are logged by their first bytes only.
    char text[200];
    zarvin::platform::formatMidiBytes (data, length, text, sizeof (text));
    std::printf ("command: %s\n", text);
}
