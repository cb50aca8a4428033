#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window in which the user picks one MIDI configuration of the
    instrument program's preferences file to attach to a preset. */
namespace MidiConfigChooser
{
/** Asks for a configuration and an optional new name in a modal window
    ("Choose Analog Lab MIDI Config"), writes it into the program's temporary
    folder and returns the written file's path; empty when the file is not
    such a preferences file, holds no configuration or nothing was written. */
juce::String choose (const juce::File& preferencesFile);
} // namespace MidiConfigChooser
