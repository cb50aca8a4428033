#pragma once

#include "outputs/Instrument.h"

/** Makes instruments by the "Type" of their "INSTRUMENT" node and lets scenes
    use it. Message thread. */
namespace InstrumentFactory
{
/** "CHORDMACHINE", "NOTEMATRIX" or "NOTEMATRIXLEGACY"; nullptr for any other type. */
std::shared_ptr<Instrument> create (const juce::ValueTree& node, Scene& scene, const SceneGate& gate);

/** Installs create as the scenes' instrument maker; called once at start-up
    (and by tests), before any project loads. */
void install();
} // namespace InstrumentFactory
