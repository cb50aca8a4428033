/*
 * Compares the node's "Type" text exactly with the known kinds and builds the matching class. A
 * node without "Type" reads as empty text and gives nullptr, because the default type is
 * registered only later, in the Instrument constructor.
 */
#include "outputs/InstrumentFactory.h"

#include "outputs/ChordMachine.h"
#include "outputs/InstrumentIds.h"
#include "outputs/NoteMatrix.h"
#include "outputs/NoteMatrixLegacy.h"

std::shared_ptr<Instrument> InstrumentFactory::create (const juce::ValueTree& node, Scene& scene, const SceneGate& gate)
{
    const auto type = node.getProperty (InstrumentIds::Type).toString();

    if (type == InstrumentIds::CHORDMACHINE.toString())
        return std::make_shared<ChordMachine> (node, &scene, gate);
    if (type == InstrumentIds::NOTEMATRIX.toString())
        return std::make_shared<NoteMatrix> (node, &scene, gate);
    if (type == InstrumentIds::NOTEMATRIXLEGACY.toString())
        return std::make_shared<NoteMatrixLegacy> (node, &scene, gate);

    return {};
}
