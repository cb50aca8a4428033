#pragma once

#include "MidiTestSupport.h"
#include "model/SceneTestFixture.h"
#include "outputs/ChordMachine.h"
#include "outputs/InstrumentFactory.h"
#include "outputs/InstrumentIds.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/NoteMatrix.h"
#include "outputs/NoteMatrixLegacy.h"

#include <cmath>
#include <map>
#include <thread>
#include <vector>

namespace zarvin::test
{

using Bytes = std::vector<uint8_t>;

/** A clock that moves only when told to; a wait lasts until the clock gets
    there, so nothing that waits for a due time makes time pass. */
class SteppedClock final : public zarvin::platform::MonotonicClock
{
public:
    int64_t nowMs() const override { return now.load(); }

    bool waitUntil (int64_t targetMs, const std::function<bool()>& shouldStop) override
    {
        while (now.load() < targetMs)
        {
            if (shouldStop && shouldStop())
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }

    void advance (int64_t ms) { now += ms; }

private:
    std::atomic<int64_t> now{1'000'000};
};

/** Scenes with real instruments made by the factory, the test device running,
    and the virtual port "Zarvin" on a manual clock with a reader at its far end. */
struct InstrumentTest : SceneTest
{
    /** steppedPortClock: the port runs on steppedClock instead of midiClock. */
    explicit InstrumentTest (bool steppedPortClock = false)
    {
        host.makeInstruments();
        midi = MidiOutputManager::getInstance();

        if (steppedPortClock)
            midi->createVirtualPort (steppedClock);
        else
            midi->createVirtualPort (midiClock);

        startDevice();
    }

    ~InstrumentTest() override
    {
        // Instruments go (and end their notes) before the port they send to.
        scenes.clear();
        ArrangementManager::deleteInstance();
        sync();
        pumpFor (5);
        MidiOutputManager::deleteInstance();
        host.instrumentMaker = {};
    }

    /** An active scene outside any arrangement holding one instrument of the type. */
    template <typename InstrumentType>
    std::shared_ptr<InstrumentType> makeInstrument (const juce::Identifier& type, juce::ValueTree* nodeOut = nullptr)
    {
        auto sceneNode = makeSceneNode();
        auto node = addInstrumentNode (sceneNode, type);
        auto& scene = makeScene (sceneNode);
        scene.setActive (true);

        if (nodeOut != nullptr)
            *nodeOut = node;

        return std::dynamic_pointer_cast<InstrumentType> (scene.getInstrument (0));
    }

    static juce::ValueTree addInstrumentNode (juce::ValueTree sceneNode, const juce::Identifier& type)
    {
        juce::ValueTree node (InstrumentIds::INSTRUMENT);
        node.setProperty (InstrumentIds::Type, type.toString(), nullptr);
        sceneNode.getChildWithName (ModelIds::INSTRUMENTLIST).appendChild (node, nullptr);
        return node;
    }

    /** Adds a device input to a combination node and waits until it is resolved. */
    void listenTo (juce::ValueTree combinationNode, const juce::String& inputName, InputType type)
    {
        InputCombination::addInput (combinationNode, deviceId, MappingTestDevice::typeName.toString(), inputName,
                                    toInt (type));
        sync();
    }

    static juce::ValueTree chord (const juce::ValueTree& machineNode, int index)
    {
        return machineNode.getChildWithName (InstrumentIds::CHORDLIST).getChild (index);
    }

    static juce::ValueTree combinationOf (const juce::ValueTree& holder)
    {
        return holder.getChildWithName (InstrumentIds::INPUTCOMBINATION);
    }

    /** Presses (1) or lets go (0) of a qualifier input. */
    void press (const juce::String& inputName, bool down) { feed (inputName, down ? 1.0f : 0.0f); }

    /** Waits until count messages came out, moving the port's clock to each due time. */
    bool deliver (size_t count) { return deliverQueued (midiClock, *midi->getVirtualPort(), reader, count); }

    /** Every byte string that came out, in order. */
    std::vector<Bytes> sent() const { return reader.bytes(); }

    /** The note numbers of every note-on that came out, in order. */
    std::vector<int> notesPlayed() const
    {
        std::vector<int> notes;

        for (const auto& m : sent())
            if ((m[0] & 0xF0) == 0x90)
                notes.push_back (m[1]);

        return notes;
    }

    /** What came out, each with its time relative to startMs. */
    std::vector<std::pair<Bytes, int64_t>> sentSince (int64_t startMs) const
    {
        std::vector<std::pair<Bytes, int64_t>> result;

        for (const auto& r : reader.get())
            result.push_back ({r.bytes, r.atMs - startMs});

        return result;
    }

    /** Gives the port time to write anything due now; nothing more should come. */
    void settle()
    {
        sync();
        pumpFor (20);
    }

    /** Notes that a synthesiser reading the port would still be sounding. */
    static std::vector<Bytes> hungNotes (const std::vector<Bytes>& messages)
    {
        std::map<std::pair<int, int>, bool> sounding;

        for (const auto& m : messages)
        {
            if (m.size() != 3)
                continue;

            const int kind = m[0] & 0xF0;
            const auto key = std::make_pair (m[0] & 0x0F, (int) m[1]);

            if (kind == 0x90 && m[2] > 0)
                sounding[key] = true;
            else if (kind == 0x80 || kind == 0x90)
                sounding[key] = false;
        }

        std::vector<Bytes> hung;

        for (const auto& [key, on] : sounding)
            if (on)
                hung.push_back ({(uint8_t) (0x90 | key.first), (uint8_t) key.second});

        return hung;
    }

    ManualClock midiClock;
    SteppedClock steppedClock;
    PortReader reader{midiClock};
    MidiOutputManager* midi = nullptr;
};

inline Bytes on (int channel, int note, int velocity)
{
    return {(uint8_t) (0x90 | (channel - 1)), (uint8_t) note, (uint8_t) velocity};
}

inline Bytes off (int channel, int note)
{
    return {(uint8_t) (0x80 | (channel - 1)), (uint8_t) note, 0};
}

} // namespace zarvin::test
