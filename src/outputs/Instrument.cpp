/*
 * Keeps the mute, solo and removal state that decides whether input may start notes, and ends
 * sounding notes when that state closes. Changes that end notes are made under the lock of
 * soundingNotes, so a note start holding the same lock sees the state either before or after the
 * change. Removal runs in two stages, prepareForRemoval first and detachInputs second.
 */
#include "outputs/Instrument.h"

#include "outputs/InstrumentIds.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/OutputDevice.h"
#include "outputs/WindowsMidiPort.h"

Instrument::Instrument (const juce::Identifier& instrumentType, Scene* owningScene, const SceneGate& gate,
                        int numCombinations)
    : PropertyOwner (InstrumentIds::INSTRUMENT)
    , scene (owningScene)
    , midiOutputManager (MidiOutputManager::getInstance())
    , soundingNotes (*midiOutputManager)
    , sceneGate (gate)
{
    addProperty (InstrumentIds::Mute, false);
    addProperty (InstrumentIds::Solo, false);
    addProperty (InstrumentIds::Name, "");
    addProperty (InstrumentIds::Type, instrumentType.toString());
    addProperty (InstrumentIds::LabelColour, "ffffffff");
    addProperty (InstrumentIds::MidiOutputPort, juce::String (WindowsMidiPort::portName));
    addProperty (InstrumentIds::MidiChannel, 1);

    // The combinations keep a plain pointer to this object, so detachInputs and the destructor
    // both take it back.
    for (int i = 0; i < numCombinations; ++i)
    {
        inputCombinations.push_back (std::make_shared<InputCombination>());
        inputCombinations.back()->addListener (this);
    }
}

Instrument::~Instrument()
{
    getTree().removeListener (this);

    for (auto& combination : inputCombinations)
        combination->removeListener (this);
}

// Mute wins over solo. With a solo count of 1, an instrument that is not soloed itself is held
// back; with 0, it passes.
bool Instrument::passesInputGate() const noexcept
{
    // Unlike outputs, no instrument plays through the global mute.
    return !muted.load() && !OutputDevice::globalMuteIsOn() && (soloed.load() || OutputDevice::getSoloCount() == 0);
}

void Instrument::cacheMuteAndSolo()
{
    muted = (bool) getProperty (InstrumentIds::Mute);
    soloed = (bool) getProperty (InstrumentIds::Solo);
}

void Instrument::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Changes in child nodes arrive here too, and a child may use the same property names.
    if (node != getTree())
        return;

    if (property == InstrumentIds::Mute)
    {
        const juce::ScopedLock sl (soundingNotes.getLock());
        muted = (bool) node.getProperty (property);

        // A muted instrument leaves nothing sounding: input would no longer end it.
        if (muted.load())
            soundingNotes.endAll();
    }
    else if (property == InstrumentIds::Solo)
    {
        soloed = (bool) node.getProperty (property);
    }
}

void Instrument::prepareForRemoval()
{
    {
        // The flag is set before the notes end and under one lock; otherwise a note could start
        // after endAll and never be ended.
        const juce::ScopedLock sl (soundingNotes.getLock());
        removed = true;
        soundingNotes.endAll();
    }

    for (auto& combination : inputCombinations)
        combination->setShuttingDown();
}

void Instrument::detachInputs()
{
    for (auto& combination : inputCombinations)
    {
        combination->removeListener (this);
        combination->detachFromDevices();
    }
}

// Compares addresses, not contents; -1 means the combination belongs to another owner or is null.
int Instrument::findCombination (const InputCombination* combination) const noexcept
{
    for (size_t i = 0; i < inputCombinations.size(); ++i)
        if (inputCombinations[i].get() == combination)
            return (int) i;

    return -1;
}
