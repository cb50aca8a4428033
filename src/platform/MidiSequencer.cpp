/*
 * Probes the sequencer device with access(), which tests the real user's rights.
 */
#include "platform/MidiSequencer.h"

#include <cerrno>
#include <unistd.h>

namespace zarvin::platform
{

int midiSequencerError()
{
    return ::access (midiSequencerDevice, R_OK | W_OK) == 0 ? 0 : errno;
}

} // namespace zarvin::platform
