// Any stored MIDI assignment text: it reads without fault, and what it reads
// writes back to a text that reads the same (unless the device name holds the
// separator, which the stored form cannot carry).

#include "core/Utf8Text.h"
#include "model/MidiAssignment.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = Utf8Text::decode (data, size);

    if (!text)
        return 0;

    MidiAssignment assignment;
    assignment.fromString (*text);

    MidiAssignment again;
    again.fromString (assignment.toString());

    if (!assignment.getDeviceName().containsChar (';') && again.toString() != assignment.toString())
        std::abort();

    return 0;
}
