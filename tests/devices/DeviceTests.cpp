/*
 * Exercises a device bound to a settings node: input values, mute, removal and status notices, and
 * the drawing of free device ids. Most tests share a fixture whose recording listener sits on the
 * device's inputs. A value set on the device waits in a queue until dispatchQueuedInputValues
 * runs, so a test must dispatch before it looks at the listener. Recorders that write into one
 * shared string log make the order of calls across several listeners comparable as a single list.
 * The id tests need no device: they draw ids against a bare list tree.
 */
#include "TestDevice.h"
#include "devices/DirectionNames.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <set>

using zarvin::test::makeDeviceNode;
using zarvin::test::RecordingInputListener;
using zarvin::test::TestDevice;

namespace
{
// Member order matters: node must exist before device binds to it. A juce::ValueTree copy refers
// to the same data, so tests can change the device's settings, and see what it wrote, through
// node.
struct DeviceTest : ::testing::Test
{
    juce::ValueTree node = makeDeviceNode (TestDevice::typeName, 20000);
    TestDevice device{node};
    RecordingInputListener listener;

    DeviceTest()
    {
        for (int i = 0; i < device.getNumInputs(); ++i)
            device.addInputListener (i, &listener);
    }
};

/** A device list where all but 100 ids are taken, so clashes are drawn again many times over. */
juce::ValueTree deviceListWithFewFreeIds (std::set<int>& freeIds)
{
    juce::ValueTree list (ModelIds::DEVICEMANGER);

    for (int id = 10000; id <= 65534; ++id)
    {
        // Multiples of 555 stay free: 555 * 19 = 10545 is the first in the range and 555 * 118 =
        // 65490 the last, which makes 100.
        if (id % 555 == 0)
            freeIds.insert (id);
        else
            list.appendChild (juce::ValueTree (ModelIds::DEVICE).setProperty (DeviceIds::DeviceUniqueId, id, nullptr),
                              nullptr);
    }

    return list;
}

// Holds its log by reference, so several recorders interleave their entries in one array and the
// calling order can be read from it. The log must outlive the recorder.
struct StatusRecorder : Device::StatusListener
{
    explicit StatusRecorder (juce::StringArray& log, juce::String tag)
        : calls (log)
        , name (std::move (tag))
    {
    }

    void deviceStatusChanged (int id, const juce::Identifier& status, const juce::var& value) override
    {
        calls.add (name + ":" + juce::String (id) + ":" + status.toString() + ":" + value.toString());
        lastValue = value;
    }

    juce::StringArray& calls;
    juce::String name;
    // Kept beside the log because the text form loses the type: an int 1 and a string "1" would
    // log alike.
    juce::var lastValue;
};

// Implements both listener interfaces so that one log shows how device notices and input notices
// are ordered against each other.
struct OrderRecorder : Device::Listener, DeviceInput::Listener
{
    OrderRecorder (juce::StringArray& log, juce::String tag)
        : calls (log)
        , name (std::move (tag))
    {
    }

    void deviceRemoved (int id) override { calls.add (name + " deviceRemoved " + juce::String (id)); }
    void deviceInputReceived (int, const juce::String&, const DeviceInputValue&) override {}
    void deviceInputRemoved (int id) override { calls.add (name + " inputRemoved " + juce::String (id)); }
    void deviceInputsChanged() override {}

    juce::StringArray& calls;
    juce::String name;
};
} // namespace

TEST_F (DeviceTest, BindingRegistersTheBaseProperties)
{
    EXPECT_EQ (node[DeviceIds::DeviceType].toString(), "TestDevice");
    EXPECT_EQ ((int) node[DeviceIds::DeviceUniqueId], 20000);
    EXPECT_EQ (node[DeviceIds::UserDeviceName].toString(), "Test Device");
    EXPECT_FALSE ((bool) node[DeviceIds::Mute]);
    EXPECT_EQ (device.getDeviceUniqueId(), 20000);
    EXPECT_EQ (device.getDeviceType(), TestDevice::typeName);
    // Binding to the node must rebuild exactly once.
    EXPECT_EQ (device.rebuilds, 1);
}

TEST (Device, NodeWithAnIdKeepsIt)
{
    auto node = makeDeviceNode (TestDevice::typeName, 12345);
    TestDevice device (node);
    EXPECT_EQ (device.getDeviceUniqueId(), 12345);
    EXPECT_EQ ((int) node[DeviceIds::DeviceUniqueId], 12345);
}

TEST (Device, NodeWithoutAnIdGetsAFreshOne)
{
    auto node = makeDeviceNode();
    TestDevice device (node);
    EXPECT_GE (device.getDeviceUniqueId(), 10000);
    EXPECT_LE (device.getDeviceUniqueId(), 65534);
    // The drawn id is also written back to the node, so a later device on the same node would keep
    // it.
    EXPECT_EQ ((int) node[DeviceIds::DeviceUniqueId], device.getDeviceUniqueId());
}

TEST_F (DeviceTest, ValuesReachListenersWithTheirIdentifierAndType)
{
    device.setInputValue ("Roll", 0.25f);
    device.setInputValue ("Button", 1);
    device.setInputValue ("Posture", -1);
    device.dispatchQueuedInputValues();

    const auto got = listener.snapshot();
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[0].deviceId, 20000);
    EXPECT_EQ (got[0].identifier, "Roll");
    // The index and type come from the input that the name resolves to; the caller passes just a
    // name and a number.
    EXPECT_EQ (got[0].value.inputIndex, 1);
    EXPECT_FLOAT_EQ (got[0].value.value, 0.25f);
    EXPECT_EQ (got[0].value.type, toInt (InputType::movement));

    EXPECT_EQ (got[1].value.value, 1.0f);
    EXPECT_EQ ((int) got[1].value.value, 1);
    EXPECT_EQ (got[1].value.type, toInt (InputType::qualifier));

    EXPECT_EQ (got[2].value.value, -1.0f);
    EXPECT_EQ (got[2].value.type, toInt (InputType::qualifierSet));
    EXPECT_FLOAT_EQ (device.getInput (1)->getValue(), 0.25f);
}

TEST_F (DeviceTest, FullQueueDropsTheExcessAndAcceptsAgainAfterDraining)
{
    // Sends 0 to 1023. The queue takes 1023 of them, so the newest value, 1023, is dropped and
    // 1022 is the last to arrive.
    for (int i = 0; i < 1024; ++i)
        device.setInputValueAt (0, (float) i);

    EXPECT_EQ (device.getNumQueuedInputValues(), 1023);
    device.dispatchQueuedInputValues();
    auto got = listener.snapshot();
    ASSERT_EQ (got.size(), 1023u);
    EXPECT_EQ (got.back().value.value, 1022.0f);

    device.setInputValueAt (0, 5000.0f);
    EXPECT_EQ (device.getNumQueuedInputValues(), 1);
}

TEST_F (DeviceTest, OutOfRangeAndUnknownInputsAreIgnored)
{
    // The valid indexes are 0 to 3, so -1 and 4 lie just outside on either side.
    device.setInputValueAt (-1, 1.0f);
    device.setInputValueAt (4, 1.0f);
    device.setInputValue ("Nope", 1.0f);
    EXPECT_EQ (device.getNumQueuedInputValues(), 0);

    EXPECT_EQ (device.getInputIndex ("Nope"), -1);
    EXPECT_EQ (device.getInputSetId ("Nope"), -1);
    EXPECT_EQ (device.getInputSetId ("Pitch"), 0);
    // Posture is a real input that belongs to no set, so -1 here does not mean that the input is
    // unknown.
    EXPECT_EQ (device.getInputSetId ("Posture"), -1);
    EXPECT_EQ (device.getInput (4), nullptr);
    EXPECT_EQ (device.getOutput (1), nullptr);
    EXPECT_EQ (device.getInputSetName (3), juce::String());
    EXPECT_EQ (device.getInputSetName (0), "Motion");
    EXPECT_EQ (device.getInputsInSet (0).size(), 2);
    EXPECT_EQ (device.findOutput ("LED"), device.getOutput (0));
    EXPECT_EQ (device.findOutput ("Vibration"), nullptr);
    EXPECT_TRUE (device.hasInput ("Button"));
}

TEST_F (DeviceTest, InputListenersIgnoreBadIndexesNullsAndDuplicates)
{
    RecordingInputListener other;
    device.addInputListener (0, &listener); // already there
    device.addInputListener (9, &other);
    device.addInputListener (0, nullptr);
    // Still one listener: the repeat and the null were ignored, and index 9 names no input.
    EXPECT_EQ (device.getInput (0)->listeners.size(), 1);

    device.removeListenerFromAllInputs (&listener);
    device.setInputValueAt (0, 0.5f);
    device.dispatchQueuedInputValues();
    EXPECT_EQ (listener.count.load(), 0);
}

TEST_F (DeviceTest, MuteStopsQueuingOnceTheValueFollowsButQueuedValuesArrive)
{
    device.setInputValueAt (0, 0.1f);
    node.setProperty (DeviceIds::Mute, true, nullptr);
    // The device takes up the node's change later, through the message loop, so the test must pump
    // until it shows. Without this wait the next value could still be queued.
    ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return device.isMuted(); }, 2000));

    // Mute is checked when a value is queued, not when it is dispatched: 0.1 was queued earlier
    // and arrives, while 0.2 never enters the queue.
    device.setInputValueAt (0, 0.2f);
    device.dispatchQueuedInputValues();
    const auto got = listener.snapshot();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_FLOAT_EQ (got[0].value.value, 0.1f);
    EXPECT_FLOAT_EQ (device.getInput (0)->getValue(), 0.1f);

    node.setProperty (DeviceIds::Mute, false, nullptr);
    ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return !device.isMuted(); }, 2000));
}

TEST (Device, MutedNodeIsMutedFromTheStart)
{
    auto node = makeDeviceNode();
    // Set before the device exists, so binding itself must read it; no message loop runs here.
    node.setProperty (DeviceIds::Mute, true, nullptr);
    TestDevice device (node);
    device.setInputValueAt (0, 1.0f);
    EXPECT_EQ (device.getNumQueuedInputValues(), 0);
}

TEST_F (DeviceTest, RemovalTellsDeviceListenersThenEachInputInOrder)
{
    device.removeListenerFromAllInputs (&listener);
    juce::StringArray calls;
    OrderRecorder first (calls, "a"), second (calls, "b"), input0 (calls, "in0"), input1 (calls, "in1");
    device.addDeviceListener (&first);
    device.addDeviceListener (&second);
    // Input 1 is registered before input 0, so the expected log can tell index order from
    // registration order.
    device.addInputListener (1, &input1);
    device.addInputListener (0, &input0);

    device.notifyRemoved();

    // Device listeners are told last registered first, then the inputs by ascending index.
    EXPECT_EQ (calls, juce::StringArray ({"b deviceRemoved 20000", "a deviceRemoved 20000", "in0 inputRemoved 20000",
                                          "in1 inputRemoved 20000"}));
}

TEST_F (DeviceTest, ListenerMayRemoveItselfDuringDispatch)
{
    struct SelfRemoving : RecordingInputListener
    {
        Device* device = nullptr;
        void deviceInputReceived (int id, const juce::String& identifier, const DeviceInputValue& v) override
        {
            // Records before it unregisters, so the value being delivered is still counted.
            RecordingInputListener::deviceInputReceived (id, identifier, v);
            device->removeInputListener (0, this);
        }
    } selfRemoving;
    selfRemoving.device = &device;
    device.addInputListener (0, &selfRemoving);

    device.setInputValueAt (0, 1.0f);
    device.setInputValueAt (0, 2.0f);
    device.dispatchQueuedInputValues();

    // Both values were queued before the dispatch, yet the removal takes effect between them. The
    // other listener must not lose a value when the list shrinks during the walk.
    EXPECT_EQ (selfRemoving.count.load(), 1);
    EXPECT_EQ (listener.count.load(), 2);
}

TEST_F (DeviceTest, StatusNoticesGoLastRegisteredFirst)
{
    juce::StringArray calls;
    StatusRecorder first (calls, "a"), second (calls, "b");
    device.addStatusListener (&first);
    device.addStatusListener (&second);
    device.addStatusListener (&second);
    device.addStatusListener (nullptr);

    device.sendStatus (DeviceIds::BatteryPercentage, 55.5f);
    // juce::var stores a float as a double, while the int sent next stays an int.
    EXPECT_TRUE (first.lastValue.isDouble());
    device.sendStatus (DeviceIds::BatteryIsCharging, 1);
    EXPECT_TRUE (first.lastValue.isInt());
    device.sendLEDColourStatus ("ff00ff");
    device.sendConnectionAttemptFailed();
    // This notice carries no value, which is why its log entries end with a bare colon.
    EXPECT_TRUE (first.lastValue.isVoid());

    EXPECT_EQ (calls, juce::StringArray ({"b:20000:BatteryPercentage:55.5", "a:20000:BatteryPercentage:55.5",
                                          "b:20000:BatteryIsCharging:1", "a:20000:BatteryIsCharging:1",
                                          "b:20000:LEDColour:ff00ff", "a:20000:LEDColour:ff00ff",
                                          "b:20000:ConnectionAttemptFailed:", "a:20000:ConnectionAttemptFailed:"}));
    // The device belongs to the fixture and outlives these local recorders, so they must be
    // unregistered before they go out of scope.
    device.removeStatusListener (&first);
    device.removeStatusListener (&second);
}

TEST_F (DeviceTest, TreeIndexIsThePositionAmongSiblings)
{
    // A node without a parent has no position, which is reported as -1.
    EXPECT_EQ (device.getTreeIndex(), -1);
    juce::ValueTree list (ModelIds::DEVICEMANGER);
    list.appendChild (juce::ValueTree (ModelIds::DEVICE), nullptr);
    list.appendChild (node, nullptr);
    EXPECT_EQ (device.getTreeIndex(), 1);
}

TEST (Device, UniqueIdsStayInRangeAndAvoidTakenOnes)
{
    std::set<int> freeIds;
    const auto list = deviceListWithFewFreeIds (freeIds);

    // A blind draw hits a free id about once in 555 tries, so success here depends on drawing
    // again after a clash. The list is not changed, so the same id may come up twice.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (freeIds.count (Device::createUniqueDeviceId (list)), 1u);
}

TEST (Device, UniqueIdOfAFullListIsReportedAsNone)
{
    std::set<int> freeIds;
    auto list = deviceListWithFewFreeIds (freeIds);
    // The set is ordered, so this is the largest free id, 65490. The other 99 are then taken,
    // leaving a single id to find.
    const int lastFree = *freeIds.rbegin();
    freeIds.erase (lastFree);

    for (const int id : freeIds)
        list.appendChild (juce::ValueTree (ModelIds::DEVICE).setProperty (DeviceIds::DeviceUniqueId, id, nullptr),
                          nullptr);

    EXPECT_EQ (Device::createUniqueDeviceId (list), lastFree);

    list.appendChild (juce::ValueTree (ModelIds::DEVICE).setProperty (DeviceIds::DeviceUniqueId, lastFree, nullptr),
                      nullptr);
    // With nothing left to draw, the call must end with the marker value instead of searching on.
    EXPECT_EQ (Device::createUniqueDeviceId (list), Device::noFreeDeviceId);
}

TEST (Device, UniqueIdWithoutAListStaysInRange)
{
    for (int i = 0; i < 2000; ++i)
    {
        const int id = Device::createUniqueDeviceId (juce::ValueTree());
        ASSERT_GE (id, 10000);
        ASSERT_LE (id, 65534);
    }
}

TEST (Device, UniqueIdUsesTheInstalledDeviceList)
{
    std::set<int> freeIds;
    const auto list = deviceListWithFewFreeIds (freeIds);

    int id = 0;
    {
        zarvin::test::EngineTestHost host;
        // The call without an argument finds its list through the installed host, so it must run
        // while host is alive.
        host.deviceList = list;
        id = Device::createUniqueDeviceId();
    }
    EXPECT_EQ (freeIds.count (id), 1u);
}

TEST (DirectionNames, KnownIndexesAndOutsideTheList)
{
    EXPECT_EQ (getDirectionName (0), "Forwards");
    EXPECT_EQ (getDirectionName (5), "Down");
    // The valid indexes end at 5; both neighbours of the range give an empty string.
    EXPECT_EQ (getDirectionName (6), juce::String());
    EXPECT_EQ (getDirectionName (-1), juce::String());
}
