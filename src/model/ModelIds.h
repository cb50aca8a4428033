#pragma once

#include <juce_core/juce_core.h>

/** Node types and property names of the project tree. Node types are in
    capitals, properties in UpperCamelCase; the texts are stored in project
    files and must not change. Add new ones here, grouped by their node. */
namespace ModelIds
{
// Node types
inline const juce::Identifier ZARVIN{"ZARVIN"};
inline const juce::Identifier ARRANGEMENTMANAGER{"ARRANGEMENTMANAGER"};
inline const juce::Identifier ARRANGEMENT{"ARRANGEMENT"};
inline const juce::Identifier SCENE{"SCENE"};
inline const juce::Identifier MAPPINGINPUT{"MAPPINGINPUT"};
inline const juce::Identifier MAPPINGINPUTLIST{"MAPPINGINPUTLIST"};
inline const juce::Identifier INPUTCOMBINATION{"INPUTCOMBINATION"};
inline const juce::Identifier INPUTIDENTIFIER{"INPUTIDENTIFIER"};
inline const juce::Identifier MAPPINGOUTPUT{"MAPPINGOUTPUT"};
inline const juce::Identifier MAPPINGOUTPUTLIST{"MAPPINGOUTPUTLIST"};
inline const juce::Identifier CONNECTEDNODE{"CONNECTEDNODE"};
inline const juce::Identifier CONNECTEDNODELIST{"CONNECTEDNODELIST"};
inline const juce::Identifier INSTRUMENT{"INSTRUMENT"};
inline const juce::Identifier INSTRUMENTLIST{"INSTRUMENTLIST"};
inline const juce::Identifier DEVICEFEEDBACKOUTPUT{"DEVICEFEEDBACKOUTPUT"};

// The device list node; spelled so in every stored project.
inline const juce::Identifier DEVICEMANGER{"DEVICEMANGER"};
inline const juce::Identifier DEVICE{"DEVICE"};

// Root properties
inline const juce::Identifier version{"version"};

// Ids and positions
inline const juce::Identifier UniqueId{"UniqueId"};
inline const juce::Identifier CurrentArrangement{"CurrentArrangement"};
inline const juce::Identifier CurrentScene{"CurrentScene"};

// Announcements: property-change messages on identifiers that are never stored
inline const juce::Identifier NODECREATED{"NODECREATED"};
inline const juce::Identifier SendInitialisers{"SendInitialisers"};
// Project files: root properties and the node types that project loading,
// the conversion of older projects and the clipboard work on
// The root of projects of the older format
inline const juce::Identifier ZARVINMODEL { "ZARVINMODEL" };
inline const juce::Identifier GlobalMute { "GlobalMute" };
inline const juce::Identifier PerformMode { "PerformMode" };
inline const juce::Identifier CHORDINPUTLIST { "CHORDINPUTLIST" };
inline const juce::Identifier CHORDMACHINE { "CHORDMACHINE" };
inline const juce::Identifier CHORDLIST { "CHORDLIST" };
inline const juce::Identifier NOTEMATRIX { "NOTEMATRIX" };
inline const juce::Identifier MIDIOUTPUT { "MIDIOUTPUT" };

// References to devices and device outputs
inline const juce::Identifier DeviceIndex { "DeviceIndex" };
inline const juce::Identifier DeviceId { "DeviceId" };
inline const juce::Identifier InputId { "InputId" };
inline const juce::Identifier DeviceIdentifier { "DeviceIdentifier" };
inline const juce::Identifier OutputIdentifier { "OutputIdentifier" };
inline const juce::Identifier OutputIndex { "OutputIndex" };
inline const juce::Identifier OutputValue { "OutputValue" };
inline const juce::Identifier AltOutputValue { "AltOutputValue" };
inline const juce::Identifier OutputVelocitySensitive { "OutputVelocitySensitive" };
inline const juce::Identifier AltOutputVelocitySensitive { "AltOutputVelocitySensitive" };

// Names and instrument settings
inline const juce::Identifier Name { "Name" };
inline const juce::Identifier Type { "Type" };
inline const juce::Identifier MidiChannel { "MidiChannel" };
inline const juce::Identifier CurrentChord { "CurrentChord" };
inline const juce::Identifier Mode { "Mode" };

// Patch cords
inline const juce::Identifier MappingInputUniqueId { "MappingInputUniqueId" };
inline const juce::Identifier MappingOutputUniqueId { "MappingOutputUniqueId" };
inline const juce::Identifier MappingInputPortNumber { "MappingInputPortNumber" };
} // namespace ModelIds
