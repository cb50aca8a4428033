#pragma once

#include <juce_core/juce_core.h>

/** The names of the twelve pitch classes, index 0 being C, sharps only; the
    chord editor names chords with them. */
namespace NoteNames
{
inline const juce::StringArray pitchClasses{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
} // namespace NoteNames
