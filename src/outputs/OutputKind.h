#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class OutputDevice;

/** One kind of output a "MAPPINGOUTPUT" node can hold: its node type, its
    name in the type list, whether its node takes part in solo counting and
    how to make its output object. The kinds form one list, in their stored
    numbering (the row of the type list); adding a kind adds one line there. */
struct OutputKind
{
    /** The stored numbers of the kinds. */
    enum Number
    {
        midi = 0,
        osc,
        sceneSwitch,
        deviceFeedback,
        globalMute,
        systemControl,
        speech
    };

    const juce::Identifier& nodeType;
    const char* name;
    bool soloable;
    /** Whether the inspector's type list offers it; the offered kinds come first. */
    bool offered;
    std::shared_ptr<OutputDevice> (*create) (const juce::ValueTree& outputNode);

    /** The number of kinds. */
    static int count() noexcept;
    /** The kind of a stored number; null outside the kinds. */
    static const OutputKind* at (int number) noexcept;
    /** The kind of an output node type; null for any other type. */
    static const OutputKind* find (const juce::Identifier& nodeType) noexcept;

    /** "MIDI", "OSC", ...; "ERROR!" for a number outside the kinds. */
    static juce::String getName (int number);
    /** The node type of a kind; invalid outside the kinds. */
    static juce::Identifier getNodeType (int number);
    /** The number of an output node type; -1 for any other type. */
    static int getNumber (const juce::Identifier& nodeType) noexcept;
};
