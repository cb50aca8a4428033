#pragma once

namespace zarvin::platform
{

/** The system's MIDI sequencer (ALSA's), through which this program makes its
    virtual port and lists and opens MIDI inputs. */
constexpr const char* midiSequencerDevice = "/dev/snd/seq";

/** 0 when the sequencer can be opened for reading and writing, else the
    error number (ENOENT when the system has none). Checked without opening
    it: the ALSA library prints to the error stream whenever it fails to, and
    a check made every second must not. Any thread. */
int midiSequencerError();

} // namespace zarvin::platform
