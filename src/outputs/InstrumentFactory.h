#pragma once

#include "outputs/Instrument.h"

/** Makes instruments by the "Type" of their "INSTRUMENT" node; the program's
    host makes the scenes' instruments with it. Message thread. */
namespace InstrumentFactory
{
/** "CHORDMACHINE", "NOTEMATRIX" or "NOTEMATRIXLEGACY"; nullptr for any other type. */
std::shared_ptr<Instrument> create (const juce::ValueTree& node, Scene& scene, const SceneGate& gate);
} // namespace InstrumentFactory
