/*
 * Checks how the manager hands out port indexes, sends messages through its virtual port and
 * follows the system's device list. In the timing tests messages wait in the port's queue, the
 * test moves a clock by hand, and a reader records what comes out and when. The polling tests
 * instead hold the device thread with a job, so device lists pile up behind it until the test lets
 * go. The manager is mostly the shared instance, so it is deleted after each such test, and clocks
 * and listeners have to outlive their use by it.
 */
#include "MidiTestSupport.h"
#include "devices/DeviceManager.h"
#include "outputs/MidiNoteGroup.h"
#include "outputs/MidiOutputManager.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using zarvin::test::deliverQueued;
using zarvin::test::HoldingClock;
using zarvin::test::holdPortThread;
using zarvin::test::ManualClock;
using zarvin::test::PortReader;
using Bytes = std::vector<uint8_t>;

namespace
{
/** The program-wide manager with its virtual port on a manual clock. */
class MidiOutputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = MidiOutputManager::getInstance();
        manager->createVirtualPort (clock);
    }

    void TearDown() override { MidiOutputManager::deleteInstance(); }

    // Valid only after createVirtualPort(). The pointer is fetched on each call, because creating
    // the port again may replace it.
    WindowsMidiPort& port() { return *manager->getVirtualPort(); }

    ManualClock clock;
    PortReader reader{clock};
    MidiOutputManager* manager = nullptr;
};

struct ChangeCounter : juce::ChangeListener
{
    // JUCE delivers change messages on the message thread and may merge several into one, so tests
    // ask whether the count rose, not by how much.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST_F (MidiOutputManagerTest, PortIndexesAreStableAndTheVirtualPortIsMinus100)
{
    // Asking for the virtual port adds no reference, but asking for an unknown name does: the
    // lookup itself registers the name and gives it the next index.
    EXPECT_EQ (manager->getPortIndex ("Zarvin"), -100);
    EXPECT_EQ (manager->getNumReferences(), 0);
    EXPECT_EQ (manager->getPortIndex ("Synth A"), 0);
    EXPECT_EQ (manager->getPortIndex ("Synth B"), 1);
    EXPECT_EQ (manager->getPortIndex ("Synth A"), 0);
    EXPECT_EQ (manager->getPortIndex ("zarvin"), 2) << "names compare exactly";
    EXPECT_EQ (manager->getNumReferences(), 3);
    EXPECT_EQ (manager->getReference (1)->getName(), "Synth B");
}

TEST_F (MidiOutputManagerTest, ARecreatedVirtualPortStillSends)
{
    // The reader was connected while the first port existed and must hear the second one without
    // being rebuilt.
    manager->createVirtualPort (clock);
    manager->sendMessage (MidiOutputManager::virtualPortIndex, juce::MidiMessage::controllerEvent (1, 7, 99));
    ASSERT_TRUE (reader.waitFor (1));
    EXPECT_EQ (reader.bytes().front(), (Bytes{0xB0, 7, 99}));
}

TEST_F (MidiOutputManagerTest, NoteWithLengthClampsVelocityAndChannel)
{
    struct Case
    {
        int channel, note, velocity;
        Bytes on, off;
    };

    // Velocity is limited, so 300 becomes 127 and -5 becomes 0. Channels are limited to 1 to 16,
    // so 17 sends 0x9F. Notes are masked to 7 bits, so 128 becomes 0.
    const Case cases[] = {
        {1, 60, 100, {0x90, 60, 100}, {0x80, 60, 0}}, {1, 60, 300, {0x90, 60, 127}, {0x80, 60, 0}},
        {1, 60, -5, {0x90, 60, 0}, {0x80, 60, 0}},    {0, 61, 10, {0x90, 61, 10}, {0x80, 61, 0}},
        {17, 62, 10, {0x9F, 62, 10}, {0x8F, 62, 0}},  {10, 128, 10, {0x99, 0, 10}, {0x89, 0, 0}},
    };

    size_t expected = 0;
    const auto start = clock.nowMs();

    for (const auto& c : cases)
    {
        manager->playNoteWithLength (-100, c.channel, c.note, c.velocity, 250);
        expected += 2;
        // The note-on must be in before the clock moves; otherwise the reader could stamp it with
        // a later time and the 250 ms between the two would not come out.
        ASSERT_TRUE (reader.waitFor (expected - 1));
        ASSERT_TRUE (deliverQueued (clock, port(), reader, expected));

        const auto received = reader.get();
        EXPECT_EQ (received[expected - 2].bytes, c.on);
        EXPECT_EQ (received[expected - 1].bytes, c.off);
        EXPECT_EQ (received[expected - 1].atMs - received[expected - 2].atMs, 250);
    }

    EXPECT_GT (clock.nowMs(), start);
}

TEST_F (MidiOutputManagerTest, NoteGroupSpreadsItsNotesAndEndsThemAfter1500Ms)
{
    MidiNoteGroup group;
    // The notes are added out of order and 60 twice; the group keeps them sorted and without
    // duplicates, which also decides the order in which they are spread.
    group.addNote (67);
    group.addNote (60);
    group.addNote (64);
    group.addNote (60);
    group.setSpreadMs (30);
    group.setChannel (2);
    EXPECT_EQ (group.getNotes(), juce::Array<int> ({60, 64, 67}));

    const auto start = clock.nowMs();
    group.playNotes();
    ASSERT_TRUE (deliverQueued (clock, port(), reader, 6));

    const auto received = reader.get();
    // Each note starts 30 ms after the one before and ends 1500 ms after its own start: 67 is
    // third, so it runs from 60 to 1560. Velocity 100 is what a group uses when none is set.
    const std::pair<Bytes, int64_t> expected[] = {
        {{0x91, 60, 100}, 0},  {{0x91, 64, 100}, 30}, {{0x91, 67, 100}, 60},
        {{0x81, 60, 0}, 1500}, {{0x81, 64, 0}, 1530}, {{0x81, 67, 0}, 1560},
    };

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (received[i].bytes, expected[i].first) << i;
        EXPECT_EQ (received[i].atMs - start, expected[i].second) << i;
    }
}

TEST_F (MidiOutputManagerTest, NoteGroupLimitsItsVelocityInto0To127)
{
    MidiNoteGroup group;
    group.addNote (64);
    group.addNote (60);
    group.setVelocity (300); // not wrapped as a byte (44): a louder setting never plays softer
    group.noteOn();
    ASSERT_TRUE (reader.waitFor (2));

    // A negative velocity becomes 0 and still goes out as a note-on message, 0x90 with velocity 0,
    // ahead of the real note-off.
    group.setVelocity (-5);
    group.removeNote (64);
    group.noteOn();
    group.noteOff();
    ASSERT_TRUE (reader.waitFor (4));

    EXPECT_EQ (reader.bytes(), (std::vector<Bytes>{{0x90, 60, 127}, {0x90, 64, 127}, {0x90, 60, 0}, {0x80, 60, 0}}));
}

TEST_F (MidiOutputManagerTest, SendsToMissingOrUnknownPortsAreDropped)
{
    const auto index = manager->getPortIndex ("No Such Device");
    manager->sendMessage (index, juce::MidiMessage (0xB0, 1, 2));
    // Index 57 was never handed out and -1 is no index at all, unlike the one above, which belongs
    // to a registered but missing device.
    manager->sendMessage (57, juce::MidiMessage (0xB0, 1, 2));
    manager->sendMessage (-1, juce::MidiMessage (0xB0, 1, 2));
    // This last message has a different value and does get through, so finding it alone shows that
    // the three before it were dropped.
    manager->sendMessage (-100, juce::MidiMessage (0xB0, 1, 3));

    ASSERT_TRUE (reader.waitFor (1));
    EXPECT_EQ (reader.bytes(), (std::vector<Bytes>{{0xB0, 1, 3}}));
    EXPECT_FALSE (manager->getReference (index)->isAvailable());
}

TEST_F (MidiOutputManagerTest, AvailabilityFollowsTheListedDevices)
{
    ChangeCounter changes;
    manager->addChangeListener (&changes);
    const auto index = manager->getPortIndex ("Gone Device");
    // Registering the port may itself cause a change message. It is delivered here, before the
    // count is reset, so that the count below belongs to the update.
    zarvin::test::pumpFor (50);

    changes.count = 0;
    manager->updateAvailableOutputs ({"Other"});
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return changes.count > 0; }));
    EXPECT_FALSE (manager->getReference (index)->isAvailable());
    EXPECT_FALSE (manager->getReference (index)->isOpen());

    // Listed now, but the system cannot open it here: it stays closed.
    manager->updateAvailableOutputs ({"Gone Device"});
    zarvin::test::pumpFor (50);
    EXPECT_FALSE (manager->getReference (index)->isOpen());
    // The counter is a local variable, while the manager lives until TearDown(), so it has to be
    // taken off the list here.
    manager->removeChangeListener (&changes);
}

/** The manager with the "DeviceManager" thread held by a job until released,
    so the test sees what waits for that thread. */
struct MidiOutputPollTest : MidiOutputManagerTest
{
    void SetUp() override
    {
        MidiOutputManagerTest::SetUp();
        host = std::make_unique<zarvin::test::EngineTestHost>();
        // A static function is registered rather than a manager object, so a list that arrives
        // after the manager was deleted has no stale pointer to follow.
        host->midiOutputsReceiver = &MidiOutputManager::updateAvailableOutputsOfInstance;
        devices = DeviceManager::getInstance();
        manager->addChangeListener (&changes);
    }

    void TearDown() override
    {
        // Comes first because a test that failed early may have left the device thread held, and
        // deleting the device manager would then have to wait for the job.
        release.signal();

        // One test deletes the manager itself and sets this pointer to null.
        if (manager != nullptr)
            manager->removeChangeListener (&changes);

        DeviceManager::deleteInstance();
        host.reset();
        MidiOutputManagerTest::TearDown();
    }

    void holdDeviceThread()
    {
        juce::WaitableEvent holding;
        // The test goes on once the job reports that it is running. Jobs posted from then on queue
        // up behind it.
        devices->callOnDeviceThreadWithoutDropping (
            [&holding, this]
            {
                holding.signal();
                // The limit of 10 seconds ends the hold even if release is never signalled.
                release.wait (10000);
            });
        ASSERT_TRUE (holding.wait (5000));
    }

    DeviceManager* devices = nullptr;
    std::unique_ptr<zarvin::test::EngineTestHost> host;
    ChangeCounter changes;
    juce::WaitableEvent release;
};

TEST_F (MidiOutputPollTest, ThePollAppliesTheDeviceListOnTheDeviceManagerThread)
{
    const auto index = manager->getPortIndex ("Keys");
    zarvin::test::pumpFor (50); // the first open attempt finds no such device
    holdDeviceThread();
    // Read after the thread is held, so no list can be applied between this reading and the check
    // that the count stayed the same.
    const int before = changes.count;

    // Polls come due, but their lists wait for the held thread.
    zarvin::test::pumpFor (3 * MidiOutputManager::pollIntervalMs);
    EXPECT_EQ (changes.count, before);

    release.signal();
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return changes.count > before; }));
    EXPECT_FALSE (manager->getReference (index)->isAvailable());
}

TEST_F (MidiOutputPollTest, ListsPostedBeforeTheManagerWentAreSkipped)
{
    manager->getPortIndex ("Keys");
    holdDeviceThread();
    // At least one list must be waiting behind the held job before the manager is deleted, or the
    // test would not exercise a late list.
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return devices->getNumWaitingJobs() > 0; }, 20000));

    manager->removeChangeListener (&changes);
    MidiOutputManager::deleteInstance();
    manager = nullptr;
    // From here the waiting lists run, with the manager already gone.
    release.signal();
    devices->waitForTaskQueue();
    ASSERT_TRUE (devices->callOnDeviceThread ([] {}));
    devices->waitForTaskQueue(); // the lists ran and found no manager
}

TEST (MidiOutputManager, WithoutAVirtualPortSendsAreDropped)
{
    // A local manager instead of the shared one, on which createVirtualPort() is never called.
    // Both sends have to return without a port to go to.
    MidiOutputManager manager;
    manager.sendMessage (-100, juce::MidiMessage (0xB0, 1, 2));
    manager.playNoteWithLength (-100, 1, 60, 100, 10);
    EXPECT_EQ (manager.getVirtualPort(), nullptr);
}

TEST (MidiOutputManager, NoteOffsThatFallLateAreStillSentAndLateNoteOnsAreDropped)
{
    HoldingClock clock;
    PortReader reader (clock);
    // Locals are destroyed in reverse order, so this deletes the manager before the reader and the
    // clock go. It also works when a failed ASSERT leaves the test early, which a call at the end
    // would not.
    struct DeleteManager
    {
        ~DeleteManager() { MidiOutputManager::deleteInstance(); }
    } deleteManager;
    auto* manager = MidiOutputManager::getInstance();
    manager->createVirtualPort (clock);
    auto& port = *manager->getVirtualPort();

    // A chord: its first note starts at once, the others 30 and 60 ms later;
    // all end 1500 ms after their start.
    MidiNoteGroup group;

    for (int note : {60, 64, 67})
        group.addNote (note);

    group.setSpreadMs (30);
    group.playNotes();
    // Checked without waiting: the chord's first note is due at once and is written during
    // playNotes() itself, not later by the port's thread.
    ASSERT_EQ (reader.size(), 1u);

    // The port's thread is held while a note with a length is played and the
    // clock moves past everything queued.
    ASSERT_TRUE (holdPortThread (clock, port, juce::MidiMessage (0xB0, 1, 0)));
    manager->playNoteWithLength (MidiOutputManager::virtualPortIndex, 2, 50, 90, 250);
    // The last queued message is the note-off of 67, due 1560 ms after the chord began, so 5000 ms
    // passes them all. The clock must move before release(), so that the thread wakes to find them
    // late.
    clock.set (clock.nowMs() + 5000);
    clock.release();

    // Nine outcomes are six chord messages, the holding message and the two of note 50. Six of
    // them are written and three dropped.
    ASSERT_TRUE (zarvin::test::waitForOutcomes (port, 9));
    // The late note-offs come out in the order they were due: 50 after its 250 ms, then the
    // chord's at 1500, 1530 and 1560 ms.
    EXPECT_EQ (reader.bytes(),
               (std::vector<Bytes>{
                   {0x90, 60, 100}, {0xB0, 1, 0}, {0x81, 50, 0}, {0x80, 60, 0}, {0x80, 64, 0}, {0x80, 67, 0}}));
    EXPECT_EQ (port.getNumDropped(), 3) << "the note-ons of 64, 67 and 50";
    // The four are the note-offs of 50, 60, 64 and 67. They are sent even this late because a
    // missing note-off would leave a note sounding.
    EXPECT_EQ (port.getNumSentLate(), 4);
}
