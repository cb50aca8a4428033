#include "InstrumentTestFixture.h"

#include <thread>

using namespace zarvin::test;

namespace
{
/** All three instruments in one active scene, played from the "DeviceManager"
    thread by values a transport thread sets, while the message thread edits,
    mutes and finally removes them. */
struct InstrumentThreads : InstrumentTest
{
    InstrumentThreads()
        : InstrumentTest (true)
    {
        sceneNode = makeSceneNode();
        machineNode = addInstrumentNode (sceneNode, InstrumentIds::CHORDMACHINE);
        matrixNode = addInstrumentNode (sceneNode, InstrumentIds::NOTEMATRIX);
        legacyNode = addInstrumentNode (sceneNode, InstrumentIds::NOTEMATRIXLEGACY);
        scene = &makeScene (sceneNode);
        scene->setActive (true);

        for (int note : {60, 64, 67})
            ChordMachine::addNoteToChord (chord (machineNode, 0), note);

        ChordMachine::addNoteToChord (chord (machineNode, 1), 48);
        chord (machineNode, 0).setProperty (InstrumentIds::NoteSpread, 3, nullptr);
        listenTo (combinationOf (chord (machineNode, 0)), "ButtonA", InputType::qualifier);
        listenTo (combinationOf (chord (machineNode, 1)), "ButtonB", InputType::qualifier);

        for (int note = 60; note <= 72; note += 2)
            NoteMatrix::addNote (matrixNode, note);

        matrixNode.setProperty (InstrumentIds::NoteLengthInMs, 5, nullptr);
        listenTo (combinationOf (matrixNode), "Pitch", InputType::movement);
        listenTo (combinationOf (legacyNode.getChildWithName (InstrumentIds::ROWINPUT)), "Roll", InputType::movement);
        listenTo (combinationOf (legacyNode.getChildWithName (InstrumentIds::COLUMNINPUT)), "Pitch",
                  InputType::movement);
        settle();
    }

    /** Moves the port's clock on by 5 ms, unless the port has something due
        that it has not written yet: time stands still until it has, so
        however slowly the port's thread runs, nothing falls late. */
    void stepPortClock()
    {
        auto& port = *midi->getVirtualPort();

        if (port.hasMessageDueBy (steppedClock.nowMs()))
            return;

        steppedClock.advance (5);
        port.notify();
    }

    /** Steps the port's clock on until everything queued has come out. */
    void drain()
    {
        auto& port = *midi->getVirtualPort();
        const auto endMs = steppedClock.nowMs() + 2 * MidiNoteGroup::playLengthMs;

        while (steppedClock.nowMs() < endMs)
        {
            ASSERT_TRUE (pumpUntil ([&] { return !port.hasMessageDueBy (steppedClock.nowMs()); }, 30000));
            stepPortClock();
            pumpFor (1);
        }

        EXPECT_TRUE (pumpUntil ([&] { return !port.hasMessageDueBy (steppedClock.nowMs()); }, 30000));
        double dueMs = 0.0;
        EXPECT_FALSE (port.getNextDueMs (dueMs)) << "still queued, due at " << dueMs;
        settle();
    }

    juce::ValueTree sceneNode, machineNode, matrixNode, legacyNode;
    Scene* scene = nullptr;
};
} // namespace

TEST_F (InstrumentThreads, NothingHangsWhileInstrumentsPlayFromTheDeviceThreadAndAreEditedAndRemoved)
{
    auto device = manager->getDevice (deviceId);
    ASSERT_NE (device, nullptr);
    std::atomic<bool> feeding{true};

    // The transport thread: the one producer of the device's values.
    std::thread transport (
        [&]
        {
            juce::Random random (7);

            for (int i = 0; i < 3000; ++i)
            {
                device->setInputValue ("Pitch", random.nextFloat());
                device->setInputValue ("Roll", random.nextFloat() * 1.2f - 0.1f);

                if (i % 5 == 0)
                    device->setInputValue ("ButtonA", (float) ((i / 5) % 2));

                if (i % 13 == 0)
                    device->setInputValue ("ButtonB", (float) ((i / 13) % 2));

                // Past the trigger lock now and then, so qualifiers trigger again.
                if (i % 10 == 0)
                    clock.advance (InputCombination::eventWindowMs + 1);

                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }

            feeding = false;
        });

    // The message thread edits, mutes and auditions meanwhile.
    for (int round = 0; feeding.load(); ++round)
    {
        const bool odd = round % 2 != 0;
        machineNode.setProperty (InstrumentIds::Mute, round % 7 == 3, nullptr);
        matrixNode.setProperty (InstrumentIds::Mute, round % 5 == 2, nullptr);
        legacyNode.setProperty (InstrumentIds::Mute, round % 6 == 4, nullptr);
        machineNode.setProperty (InstrumentIds::MidiChannel, odd ? 2 : 1, nullptr);
        matrixNode.setProperty (InstrumentIds::MidiChannel, odd ? 1 : 3, nullptr);
        machineNode.setProperty (InstrumentIds::Mode, round % 9 == 0 ? 0 : 1, nullptr);

        if (odd)
            ChordMachine::addNoteToChord (chord (machineNode, 0), 71);
        else
            ChordMachine::removeNoteFromChord (chord (machineNode, 0), 71);

        if (round % 4 == 0)
            NoteMatrix::addNote (matrixNode, 61 + round % 10);
        else if (round % 4 == 2)
            NoteMatrix::removeNote (matrixNode, 61 + (round - 2) % 10);

        if (round % 8 == 5)
            chord (machineNode, 1).sendPropertyChangeMessage (InstrumentIds::SendChord);

        if (round % 11 == 6)
            machineNode.sendPropertyChangeMessage (InstrumentIds::StopAllChords);

        pumpFor (1);
        stepPortClock();
    }

    transport.join();
    sync();

    // Something sounds when the instruments go: a Gate chord held down.
    for (auto node : {machineNode, matrixNode, legacyNode})
        node.setProperty (InstrumentIds::Mute, false, nullptr);

    machineNode.setProperty (InstrumentIds::Mode, (int) ChordMachine::gateMode, nullptr);
    // A channel of its own, so that no other instrument's note-off ends the chord.
    machineNode.setProperty (InstrumentIds::MidiChannel, 10, nullptr);
    press ("ButtonA", false);
    advance (InputCombination::eventWindowMs + 1);
    press ("ButtonA", true);
    EXPECT_GT (std::dynamic_pointer_cast<Instrument> (scene->getInstrument (0))->getNumSoundingNotes(), 0);

    // Removal ends whatever still sounds; every queued note-off then comes out.
    auto instruments = sceneNode.getChildWithName (ModelIds::INSTRUMENTLIST);

    while (instruments.getNumChildren() > 0)
        Scene::removeNode (instruments.getChild (0), nullptr);

    sync();
    drain();
    EXPECT_GT (notesPlayed().size(), 50u);
    // A loaded machine may still make some note-ons late enough to be dropped;
    // what must never happen is a note left sounding.
    EXPECT_TRUE (hungNotes (sent()).empty()) << hungNotes (sent()).size() << " notes still sound";
}
