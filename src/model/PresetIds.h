#pragma once

#include <juce_core/juce_core.h>

/** Node types and property names of preset files ("*.preset"), and the
    vocabulary of the instrument program's MIDI preferences that presets
    carry. The texts are stored in files and must not change. */
namespace PresetIds
{
// Node types
inline const juce::Identifier PRESET{"PRESET"};
inline const juce::Identifier SCENELIST{"SCENELIST"};
inline const juce::Identifier ASSOCIATEDPROJECTLIST{"ASSOCIATEDPROJECTLIST"};
inline const juce::Identifier ASSOCIATEDPROJECT{"ASSOCIATEDPROJECT"};
inline const juce::Identifier DEVICELIST{"DEVICELIST"};
inline const juce::Identifier REQUIREMENTLIST{"REQUIREMENTLIST"};
inline const juce::Identifier REQUIREMENT{"REQUIREMENT"};
inline const juce::Identifier TAGLIST{"TAGLIST"};
inline const juce::Identifier TAG{"TAG"};
/** Declared with the preset vocabulary; nothing writes or reads it. */
inline const juce::Identifier ZARVINPROJECT{"ZARVINPROJECT"};

// "PRESET" properties
inline const juce::Identifier Name{"Name"};
inline const juce::Identifier Creator{"Creator"};
inline const juce::Identifier Description{"Description"};
inline const juce::Identifier ZarvinVersion{"ZarvinVersion"};
inline const juce::Identifier DateCreated{"DateCreated"};
inline const juce::Identifier OS{"OS"};

// "ASSOCIATEDPROJECT" properties
inline const juce::Identifier FileName{"FileName"};
inline const juce::Identifier ResourceType{"ResourceType"};
inline const juce::Identifier FileData{"FileData"};
inline const juce::Identifier TargetFileToLoad{"TargetFileToLoad"};

// "REQUIREMENT" and "TAG" properties
inline const juce::Identifier requirementName{"requirementName"};
inline const juce::Identifier tagName{"tagName"};

/** "ResourceType" values. */
enum ResourceType
{
    fileResource = 0,
    folderResource = 1,
    otherSystemResource = 2
};

// The instrument program's MIDI preferences file.
inline const juce::Identifier rootnode{"rootnode"};
inline const juce::Identifier defaultmidiconfig{"defaultmidiconfig"};
inline const juce::Identifier midiconfig{"midiconfig"};
inline const juce::Identifier name{"name"};
// Declared for completeness; configurations are copied whole.
inline const juce::Identifier assignment{"assignment"};
inline const juce::Identifier controller{"controller"};
inline const juce::Identifier channel{"channel"};
inline const juce::Identifier paramid{"paramid"};
inline const juce::Identifier min{"min"};
inline const juce::Identifier max{"max"};
inline const juce::Identifier isrelative{"isrelative"};
} // namespace PresetIds
