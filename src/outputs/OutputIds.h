#pragma once

#include <juce_core/juce_core.h>

/** Node types and property names of the outputs; stored in project and
    settings files, so the texts must not change. */
namespace OutputIds
{
// Output node types (children of "MAPPINGOUTPUT")
inline const juce::Identifier MIDIOUTPUT{"MIDIOUTPUT"};
inline const juce::Identifier OSCOUTPUT{"OSCOUTPUT"};
inline const juce::Identifier SCENESWITCHOUTPUT{"SCENESWITCHOUTPUT"};
inline const juce::Identifier DEVICEFEEDBACKOUTPUT{"DEVICEFEEDBACKOUTPUT"};
inline const juce::Identifier GLOBALMUTEOUTPUT{"GLOBALMUTEOUTPUT"};
inline const juce::Identifier SPEECHOUTPUT{"SPEECHOUTPUT"};
inline const juce::Identifier SYSTEMCONTROLOUTPUT{"SYSTEMCONTROLOUTPUT"};

// Every output
inline const juce::Identifier Mute{"Mute"};
inline const juce::Identifier Solo{"Solo"};

// "MIDIOUTPUT"
inline const juce::Identifier MidiOutputPort{"MidiOutputPort"};
inline const juce::Identifier MessageType{"MessageType"};
inline const juce::Identifier Channel{"Channel"};
inline const juce::Identifier MIDINumber{"MIDINumber"};
inline const juce::Identifier NoteLength{"NoteLength"};

// "OSCOUTPUT"
inline const juce::Identifier AddressPattern{"AddressPattern"};
inline const juce::Identifier IPAddress{"IPAddress"};
inline const juce::Identifier SendPort{"SendPort"};
inline const juce::Identifier OscOutputType{"OscOutputType"};
inline const juce::Identifier OscDestination{"OscDestination"};
// Announcements of the editors; never stored
inline const juce::Identifier Select{"Select"};
inline const juce::Identifier Display{"Display"};

// OSC destination list (per-user settings)
inline const juce::Identifier OSCDESTINATIONLIST{"OSCDESTINATIONLIST"};
inline const juce::Identifier OSCDESTINATION{"OSCDESTINATION"};
inline const juce::Identifier Name{"Name"};
inline const juce::Identifier Port{"Port"};
inline const juce::Identifier UniqueId{"UniqueId"};

// "SCENESWITCHOUTPUT"
inline const juce::Identifier SceneToSwitchTo{"SceneToSwitchTo"};

// Project root and arrangements, as the scene-switch and global-mute outputs use them
inline const juce::Identifier GlobalMute{"GlobalMute"};
inline const juce::Identifier Title{"Title"};

// "DEVICEFEEDBACKOUTPUT"
inline const juce::Identifier DeviceUniqueId{"DeviceUniqueId"};
inline const juce::Identifier DeviceIdentifier{"DeviceIdentifier"};
inline const juce::Identifier OutputIndex{"OutputIndex"};
inline const juce::Identifier OutputIdentifier{"OutputIdentifier"};
inline const juce::Identifier OutputValue{"OutputValue"};
inline const juce::Identifier Valid{"Valid"};

// "SPEECHOUTPUT"
inline const juce::Identifier Text{"Text"};
inline const juce::Identifier Voice{"Voice"};
inline const juce::Identifier Volume{"Volume"};
inline const juce::Identifier WordsPerMinute{"WordsPerMinute"};

// "SYSTEMCONTROLOUTPUT"
inline const juce::Identifier Action{"Action"};
inline const juce::Identifier KeynoteNextSlide{"KeynoteNextSlide"};
inline const juce::Identifier KeynotePreviousSlide{"KeynotePreviousSlide"};
} // namespace OutputIds
