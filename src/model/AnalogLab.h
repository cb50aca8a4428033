#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The Analog Lab V instrument program's MIDI configurations as presets
    carry them: picking one configuration out of its preferences file while a
    preset is built, installing one into the user's preferences when a preset
    is loaded, and starting the program. A configuration is moved as a whole
    "midiconfig" element; nothing looks inside it. The program's folders come
    from the platform's system folders. Message thread. */
namespace AnalogLab
{
/** The program: program files / "Arturia" / "Analog Lab V" / "Analog Lab V.exe". */
juce::File programFile();
/** Its MIDI preferences: program data / "Arturia" / "Analog Lab V" / "tmp" / "plugin.prefmidi.xml". */
juce::File midiPreferencesFile();

bool isInstalled();

/** The tree of the preferences file; invalid when missing or unreadable. */
juce::ValueTree loadPreferences();
/** The tree of a configuration file; invalid when missing or unreadable. */
juce::ValueTree loadMidiConfig (const juce::File& configFile);
/** True when a "midiconfig" child's "name" is exactly the name. */
bool hasMidiConfigNamed (const juce::ValueTree& preferences, const juce::String& name);

/** The "midiconfig" children of a preferences tree, in order. */
juce::Array<juce::ValueTree> getMidiConfigs (const juce::ValueTree& preferences);

/** The name a configuration file is written under: "Arturia Midi Config - ",
    the name in square brackets ("[custom] - " for a custom name, "[own] -"
    for the configuration's own), the time "%Y-%m-%d-%H-%M" and ".xml". */
juce::String makeConfigFileName (const juce::String& ownName, const juce::String& customName, const juce::Time& time);

/** Writes one configuration into the folder under makeConfigFileName,
    replacing a file of that name; the written file's full path, or empty. */
juce::String writeMidiConfig (const juce::ValueTree& config, const juce::String& customName, const juce::File& folder);

/** The installation name carried by a configuration file's name: the text
    between the first "[" and the next "]", or empty. */
juce::String configNameFromFileName (const juce::String& fileName);

/** Adds the configuration to the preferences under the name unless one of
    that name is there, makes it the default and writes the preferences
    back; true when they were written. */
bool installMidiConfig (const juce::File& configFile, const juce::String& name);

/** Starts the program (no arguments), or tells the user it is missing. */
void launch();
} // namespace AnalogLab
