#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zarvin::platform
{

/** A MIDI port that this program creates and other programs read from (and
    may write into). Where an ALSA sequencer is present the port is a real
    sequencer port under the given name; everywhere it is also an in-process
    endpoint that a VirtualMidiPeer can read and write, as another program
    would. Sending and closing may happen on any thread; the receive callback
    runs on the driver's thread (or on the thread of the peer that writes). */
struct VirtualMidiPortHandle;

/** Called with the bytes another program sent into the port. */
using VirtualMidiReceiveCallback = void (*) (VirtualMidiPortHandle* port, const uint8_t* data, size_t length,
                                             void* instance);

/** Creates the named port; null when the name is taken or the size limit is
    0 (see virtualMidiGetLastError). maxSysexLength bounds every message the
    port carries in either direction. */
VirtualMidiPortHandle* virtualMidiCreatePort (const juce::String& name, VirtualMidiReceiveCallback callback,
                                              void* instance, size_t maxSysexLength, uint32_t flags);

/** Sends one MIDI message out of the port. False for a null port, an empty
    message or one longer than the port's limit. */
bool virtualMidiSendData (VirtualMidiPortHandle* port, const uint8_t* data, size_t length);

/** Closes the port; waits for receive callbacks still running. */
void virtualMidiClosePort (VirtualMidiPortHandle* port);

/** True when the port is also visible to other programs through the system's
    sequencer (not only in-process). When the port was made without, the
    creating thread's last error (virtualMidiGetLastError) says why. */
bool virtualMidiIsSystemPort (const VirtualMidiPortHandle* port);

juce::String virtualMidiGetVersion();
juce::String virtualMidiGetDriverVersion();

/** The error code of the calling thread's last failed call (errno values). */
int virtualMidiGetLastError();

/** Another program's side of a virtual port, in-process: it sees every
    message the port sends and can write messages into the port. It may exist
    before or after the port; it is matched by the port's name when bytes
    flow. onBytes runs on the sending thread and must not send itself. */
class VirtualMidiPeer
{
public:
    using BytesCallback = std::function<void (const uint8_t* data, size_t length)>;

    VirtualMidiPeer (const juce::String& portName, BytesCallback onBytes);
    ~VirtualMidiPeer();

    /** Writes one message into the port (its receive callback runs on this
        thread). False when no port of that name exists or the length is 0
        or over the port's limit. */
    bool send (const uint8_t* data, size_t length);

    const juce::String& getPortName() const { return portName; }

private:
    friend struct VirtualMidiRegistry;
    juce::String portName;
    BytesCallback onBytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualMidiPeer)
};

/** Writes the bytes as two lower-case hex digits each, joined by ':', into a
    buffer of bufferSize characters (terminator included). Never writes past
    the buffer: when the bytes do not fit, as many as fit are written followed
    by "...". Returns the number of characters written. */
size_t formatMidiBytes (const uint8_t* data, size_t length, char* buffer, size_t bufferSize);

} // namespace zarvin::platform
