#pragma once

// JUCE's piano keyboard, taken from its audio utilities module without the
// rest of that module (audio file formats, plug-in hosting), which nothing
// else here needs. JuceMidiKeyboard.cpp compiles its implementation once.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_utils/gui/juce_KeyboardComponentBase.h>
#include <juce_audio_utils/gui/juce_MidiKeyboardComponent.h>
