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

// "INPUTIDENTIFIER" properties ("DeviceUniqueId" and "DeviceType" are in DeviceIds)
inline const juce::Identifier InputId{"InputId"};
inline const juce::Identifier InputType{"InputType"};
inline const juce::Identifier Inverted{"Inverted"};

// "INPUTCOMBINATION" properties; the node type is also announced to re-resolve its inputs
inline const juce::Identifier Valid{"Valid"};
inline const juce::Identifier InputEventThreshold{"InputEventThreshold"};

// "MAPPINGINPUT" properties
inline const juce::Identifier InputMin{"InputMin"};
inline const juce::Identifier InputMax{"InputMax"};
inline const juce::Identifier OutputMin{"OutputMin"};
inline const juce::Identifier OutputMax{"OutputMax"};
inline const juce::Identifier WarpFactor{"WarpFactor"};
inline const juce::Identifier OutputValue{"OutputValue"};
inline const juce::Identifier AltOutputValue{"AltOutputValue"};
inline const juce::Identifier OutputVelocitySensitive{"OutputVelocitySensitive"};
inline const juce::Identifier AltOutputVelocitySensitive{"AltOutputVelocitySensitive"};
inline const juce::Identifier ToggleMode{"ToggleMode"};
inline const juce::Identifier MovementThreshold{"MovementThreshold"};
inline const juce::Identifier MovementThresholdEnabled{"MovementThresholdEnabled"};
inline const juce::Identifier ThresholdOnsetValue{"ThresholdOnsetValue"};
inline const juce::Identifier ThresholdReleaseValue{"ThresholdReleaseValue"};
inline const juce::Identifier ShouldSendValueOnThresholdOnset{"ShouldSendValueOnThresholdOnset"};
inline const juce::Identifier ShouldSendValueOnThresholdRelease{"ShouldSendValueOnThresholdRelease"};
inline const juce::Identifier InputValueMode{"InputValueMode"};
inline const juce::Identifier ShouldSendResetMessages{"ShouldSendResetMessages"};
inline const juce::Identifier ResetMessageValue{"ResetMessageValue"};
inline const juce::Identifier Name{"Name"};
inline const juce::Identifier ShouldAutoGenerateName{"ShouldAutoGenerateName"};
inline const juce::Identifier Type{"Type"};
inline const juce::Identifier LabelColour{"LabelColour"};

// "MAPPINGOUTPUT" properties ("Mute" and "Solo" also on every output node)
inline const juce::Identifier Mute{"Mute"};
inline const juce::Identifier Solo{"Solo"};
inline const juce::Identifier Initialiser{"Initialiser"};
inline const juce::Identifier ExitMessage{"ExitMessage"};
inline const juce::Identifier ViewIsExpanded{"ViewIsExpanded"};

// Announcements: property-change messages on identifiers that are never stored
inline const juce::Identifier NODECREATED{"NODECREATED"};
inline const juce::Identifier SendInitialisers{"SendInitialisers"};
inline const juce::Identifier SendMessageButtonPressed{"SendMessageButtonPressed"};
inline const juce::Identifier SendAltMessageButtonPressed{"SendAltMessageButtonPressed"};
inline const juce::Identifier selectedAsCurrentMappingInput{"selectedAsCurrentMappingInput"};
inline const juce::Identifier InputMessageSent{"InputMessageSent"};
inline const juce::Identifier InputMessageEnd{"InputMessageEnd"};
inline const juce::Identifier AltInputMessageSent{"AltInputMessageSent"};
inline const juce::Identifier AltInputMessageEnded{"AltInputMessageEnded"};

// Project files: root properties and the node types that project loading,
// the conversion of older projects and the clipboard work on
// The root of projects of the older format
inline const juce::Identifier ZARVINMODEL{"ZARVINMODEL"};
inline const juce::Identifier GlobalMute{"GlobalMute"};
inline const juce::Identifier PerformMode{"PerformMode"};
inline const juce::Identifier CHORDINPUTLIST{"CHORDINPUTLIST"};
inline const juce::Identifier CHORDMACHINE{"CHORDMACHINE"};
inline const juce::Identifier CHORDLIST{"CHORDLIST"};
inline const juce::Identifier NOTEMATRIX{"NOTEMATRIX"};
inline const juce::Identifier MIDIOUTPUT{"MIDIOUTPUT"};

// References to devices and device outputs
inline const juce::Identifier DeviceIndex{"DeviceIndex"};
inline const juce::Identifier DeviceId{"DeviceId"};
inline const juce::Identifier DeviceIdentifier{"DeviceIdentifier"};
inline const juce::Identifier OutputIdentifier{"OutputIdentifier"};
inline const juce::Identifier OutputIndex{"OutputIndex"};

// Names and instrument settings
inline const juce::Identifier MidiChannel{"MidiChannel"};
inline const juce::Identifier CurrentChord{"CurrentChord"};
inline const juce::Identifier Mode{"Mode"};

// Patch cords
inline const juce::Identifier MappingInputUniqueId{"MappingInputUniqueId"};
inline const juce::Identifier MappingOutputUniqueId{"MappingOutputUniqueId"};
inline const juce::Identifier MappingInputPortNumber{"MappingInputPortNumber"};

// Arrangements and scenes
inline const juce::Identifier Title{"Title"};
inline const juce::Identifier NumScenes{"NumScenes"};
inline const juce::Identifier SoloCount{"SoloCount"};
inline const juce::Identifier AssociatedProjectFileList{"AssociatedProjectFileList"};
inline const juce::Identifier AutoLoadAssociatedFiles{"AutoLoadAssociatedFiles"};
inline const juce::Identifier MidiAssignment{"MidiAssignment"};
inline const juce::Identifier IsGlobal{"IsGlobal"};
inline const juce::Identifier IgnoreGlobalScenes{"IgnoreGlobalScenes"};
inline const juce::Identifier IsStartUpScene{"IsStartUpScene"};
inline const juce::Identifier Description{"Description"};
} // namespace ModelIds
