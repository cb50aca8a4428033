/*
 * Drives a live DeviceManager and its background thread, with the test body acting as the message
 * thread. Tests put device nodes under root, load them, and pump the message loop until the device
 * thread's results arrive. State shared with that thread is either atomic or read after an empty
 * job posted through runOnDeviceThread, which runs behind the earlier jobs and so orders their
 * writes before the reads. Tests that need an exact queue state hold the thread with
 * blockDeviceThread first. Listeners on inputs are detached on the device thread before they go
 * out of scope, because the manager's devices live on until the fixture's teardown.
 */
#include "DeviceManagerFixture.h"
#include "core/DialogService.h"
#include "devices/DatagramBatch.h"
#include "devices/ThreadJobs.h"
#include "support/ExpectedAssertions.h"
#include "support/ScriptedUser.h"

#include <thread>

using namespace zarvin::test;

namespace
{
// Replaces the person at the dialog: each question is stored and the preset reply returned at
// once, so a test can check both what was asked and how the caller acts on the answer.
struct ScriptedAnswerer : DialogService::Answerer
{
    explicit ScriptedAnswerer (int reply)
        : answer (reply)
    {
    }

    int answerQuestion (const DialogService::Question& question) override
    {
        questions.push_back (question);
        return answer;
    }

    // Read at the time of each question, so a test can change the reply between two calls.
    int answer;
    std::vector<DialogService::Question> questions;
};

// Notes which thread reports a removal. The two plain fields may be read by another thread once
// heard is true.
struct ThreadRecordingDeviceListener : Device::Listener
{
    void deviceRemoved (int id) override
    {
        removedId = id;
        // JUCE returns null for a thread that is not a juce::Thread, such as the message thread.
        // The "?" makes such a call show up as a wrong name instead of a crash.
        threadName = juce::Thread::getCurrentThread() != nullptr ? juce::Thread::getCurrentThread()->getThreadName()
                                                                 : juce::String ("?");
        // Set last: a reader that sees true also sees the id and name written above. Moving it up
        // would let the test read them half written.
        heard = true;
    }

    std::atomic<bool> heard{false};
    int removedId = 0;
    juce::String threadName;
};

// Logs property changes as "TYPE.property" for a node and everything below it, since JUCE passes
// changes in child nodes up to listeners on their parents. Repeated changes give repeated entries,
// which lets tests count them.
struct PropertyRecorder : juce::ValueTree::Listener
{
    explicit PropertyRecorder (juce::ValueTree t)
        : tree (t)
    {
        tree.addListener (this);
    }
    ~PropertyRecorder() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& id) override
    {
        heard.add (node.getType().toString() + "." + id.toString());
    }
    // JUCE keeps listeners per ValueTree object, not per underlying node, so the recorder must own
    // the handle it registered on for as long as it listens.
    juce::ValueTree tree;
    juce::StringArray heard;
};
} // namespace

using DeviceManagerTest = DeviceManagerFixture;

TEST_F (DeviceManagerTest, JobsRunInPostingOrderOnTheDeviceManagerThread)
{
    // Both containers are without a lock: the jobs fill them on one thread, and the test reads
    // them only after the empty job further down.
    std::vector<int> order;
    std::set<juce::String> threadNames;
    std::atomic<int> ran{0};

    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (manager->callOnDeviceThread (
            [&, i]
            {
                order.push_back (i);
                threadNames.insert (juce::Thread::getCurrentThread()->getThreadName());
                ++ran;
            }));

    ASSERT_TRUE (pumpUntil ([&] { return ran.load() == 1000; }));
    ASSERT_TRUE (runOnDeviceThread ([] {})); // orders the reads below after the jobs' writes
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (order[(size_t) i], i);
    // A set with exactly one name shows that none of the 1000 jobs ran on another thread.
    EXPECT_EQ (threadNames, std::set<juce::String>{"DeviceManager"});
}

// Jobs come in two kinds: ordinary ones are refused when the ring is full, while those posted
// without dropping spill over and still run, after the jobs already waiting.
TEST_F (DeviceManagerTest, FullRingDropsOrdinaryJobsButNeverTheOnesThatDetach)
{
    juce::WaitableEvent release;
    // Returns only once the blocking job is running, so that job has left the ring and takes no
    // slot in the counts below.
    blockDeviceThread (release);

    std::vector<int> order;
    int accepted = 0;

    // The thread is held, so nothing leaves the ring while 5000 posts run into its limit.
    for (int i = 0; i < 5000; ++i)
        accepted += manager->callOnDeviceThread ([&order, i] { order.push_back (i); }) ? 1 : 0;

    // The ring takes one job fewer than its size, so one slot stays unused when it is full.
    EXPECT_EQ (accepted, DeviceManager::taskRingSize - 1);

    manager->callOnDeviceThreadWithoutDropping ([&order] { order.push_back (-1); });
    manager->callOnDeviceThreadWithoutDropping ([&order] { order.push_back (-2); });
    // Still refused: the two jobs before it went around the ring and freed nothing in it.
    EXPECT_FALSE (manager->callOnDeviceThread ([&order] { order.push_back (-3); }));
    // The ring's taskRingSize - 1 jobs plus the 2 spilled ones give taskRingSize + 1. Neither the
    // refused job nor the one now running is counted.
    EXPECT_EQ (manager->getNumWaitingJobs(), DeviceManager::taskRingSize + 1);

    release.signal();
    manager->waitForTaskQueue();
    ASSERT_TRUE (runOnDeviceThread ([] {}));

    // The 2 are the spilled jobs. A larger size would mean that the refused -3 had run after all.
    ASSERT_EQ (order.size(), (size_t) accepted + 2);
    for (int i = 0; i < accepted; ++i)
        ASSERT_EQ (order[(size_t) i], i);
    EXPECT_EQ (order[(size_t) accepted], -1);
    EXPECT_EQ (order[(size_t) accepted + 1], -2);
}

// Once a job has spilled, an ordinary job posted later must not overtake it through a ring that
// has room again.
TEST_F (DeviceManagerTest, OrdinaryJobsQueueBehindSpilledOnesAndKeepTheirOrder)
{
    juce::WaitableEvent release;
    blockDeviceThread (release);

    std::vector<int> order;
    // Exactly the number that fits, so the next job is the first to spill.
    for (int i = 0; i < DeviceManager::taskRingSize - 1; ++i)
        manager->callOnDeviceThread ([&order] { order.push_back (0); });
    manager->callOnDeviceThreadWithoutDropping ([&order] { order.push_back (1); });

    // Free room in the ring: later jobs must still wait behind the spilled one.
    release.signal();
    // Fewer than 100 waiting means that the ring has drained far enough to accept a job. The
    // spilled job may or may not have run by then; the order checked below holds either way.
    ASSERT_TRUE (pumpUntil ([&] { return manager->getNumWaitingJobs() < 100; }));
    EXPECT_TRUE (manager->callOnDeviceThread ([&order] { order.push_back (2); }));
    manager->waitForTaskQueue();
    ASSERT_TRUE (runOnDeviceThread ([] {}));

    ASSERT_GE (order.size(), 2u);
    // The filler jobs pushed 0, so the list has to end in 1, 2. An ending of 2, 1 would mean that
    // the later job had jumped the queue.
    EXPECT_EQ (order[order.size() - 2], 1);
    EXPECT_EQ (order.back(), 2);
}

// Deleting the manager runs the jobs still queued, including one that such a job posts while the
// queue is being emptied.
TEST_F (DeviceManagerTest, JobPostedDuringTheFinalDrainStillRuns)
{
    // Owned jointly by the test and the jobs, so the list lives as long as the last job that may
    // write to it.
    auto log = std::make_shared<std::vector<juce::String>>();
    manager->callOnDeviceThread (
        []
        {
            // Keeps the thread busy until it is told to exit. The next job therefore cannot run
            // before shutdown has begun, which puts its own post inside the final drain.
            while (!juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (1);
        });
    // The job gets its own copy of the pointer and so does not depend on the fixture's member,
    // which is reassigned below.
    auto* m = manager;
    manager->callOnDeviceThread (
        [m, log]
        {
            log->push_back ("first");
            m->callOnDeviceThread ([log] { log->push_back ("posted during drain"); });
        });

    DeviceManager::deleteInstance();
    manager = DeviceManager::getInstance(); // for the fixture's teardown

    // Read without a lock right after the deletion: both entries being there shows that
    // deleteInstance waited for the drain to end.
    EXPECT_EQ (*log, (std::vector<juce::String>{"first", "posted during drain"}));
}

// Loading gives the project a device list if it has none, and brings an existing one to the
// expected set of properties.
TEST_F (DeviceManagerTest, LoadDevicesCreatesTheListNodeAndConformsIt)
{
    manager->loadDevices (root);
    auto list = root.getChildWithName (ModelIds::DEVICEMANGER);
    ASSERT_TRUE (list.isValid());
    // -1 stands for no selected device; otherwise the property holds a node's position in the
    // list.
    EXPECT_EQ ((int) list[DeviceIds::CurrentDevice], -1);
    EXPECT_EQ (list.getNumProperties(), 1);

    // The second load meets a list with one unknown property and one known one. The unknown one
    // has to go, while the known one keeps its value of 0 and is not reset to -1.
    list.setProperty ("Stray", 1, nullptr);
    list.setProperty (DeviceIds::CurrentDevice, 0, nullptr);
    manager->loadDevices (root);
    EXPECT_FALSE (list.hasProperty ("Stray"));
    EXPECT_EQ ((int) list[DeviceIds::CurrentDevice], 0);
}

// Devices appear in the order of their nodes, and lookups that find nothing answer with -1, null
// or an invalid tree, according to their return type.
TEST_F (DeviceManagerTest, DevicesAreMadeInNodeOrderAndConnected)
{
    addDeviceNode (TestDevice::typeName, 11111);
    addDeviceNode (TestDevice::typeName, 22222);
    loadProject (2);

    EXPECT_EQ (manager->getDeviceAt (0)->getDeviceUniqueId(), 11111);
    EXPECT_EQ (manager->getDeviceAt (1)->getDeviceUniqueId(), 22222);
    EXPECT_EQ (manager->getDeviceIndex (22222), 1);
    EXPECT_EQ (manager->getDeviceIndex (33333), -1);
    EXPECT_EQ (manager->getIndexOf (manager->getDeviceAt (1).get()), 1);
    EXPECT_EQ (manager->getIndexOf (nullptr), -1);
    EXPECT_EQ (manager->getDeviceAt (2), nullptr);
    // Loading connects the device once; a second call would mean that two paths both connect it.
    EXPECT_EQ (getTestDevice (11111)->connectCalls.load(), 1);
    EXPECT_EQ (manager->getDeviceTree (22222), manager->getState().getChild (1));
    EXPECT_FALSE (manager->getDeviceTree (33333).isValid());
}

// Nodes whose type has no registered maker are skipped without being changed or deleted, so saving
// the project does not lose them.
TEST_F (DeviceManagerTest, UnknownAndClasslessTypesMakeNoDeviceAndStayInTheProject)
{
    auto myo = addDeviceNode ("MyoDevice", 11111);
    auto ostrel = addDeviceNode ("OstrelDevice", 22222);
    auto other = addDeviceNode ("SomethingElse", 33333);
    addDeviceNode (TestDevice::typeName, 44444);
    // Listens at the root and so hears the DeviceAdded mark on whichever of the four nodes gets
    // it.
    PropertyRecorder recorder (root);
    loadProject (1);

    EXPECT_EQ (manager->getState().getNumChildren(), 4);
    // Still two properties: a node that makes no device is not marked or filled in by the load.
    EXPECT_EQ (myo.getNumProperties(), 2);
    EXPECT_EQ (manager->getDeviceAt (0)->getDeviceUniqueId(), 44444);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.heard.contains ("DEVICE.DeviceAdded"); }));
    // The wait above ends at the first mark. These 50 ms give a wrongly sent second one time to
    // arrive and be counted.
    pumpFor (50);
    EXPECT_EQ (std::count (recorder.heard.begin(), recorder.heard.end(), "DEVICE.DeviceAdded"), 1);
    (void) ostrel;
    (void) other;
}

// A node without a parent is appended to the list when its device has joined, and DeviceAdded is
// the signal that this has happened.
TEST_F (DeviceManagerTest, NewNodeJoinsTheProjectOnceItsDeviceIsInTheList)
{
    loadProject (0);
    auto fresh = makeDeviceNode (TestDevice::typeName, 12121);
    PropertyRecorder recorder (fresh);

    manager->createDevice (fresh);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.heard.contains ("DEVICE.DeviceAdded"); }));
    EXPECT_EQ (fresh.getParent(), manager->getState());
    EXPECT_EQ (manager->getState().indexOf (fresh), 0);

    // A node already inside the list is not moved.
    auto inside = addDeviceNode (TestDevice::typeName, 13131);
    // A node behind the one under test makes a move visible: the list is fresh, inside, this one,
    // so taking inside out and appending it again would change its index from 1 to 2.
    addDeviceNode (TestDevice::typeName, 14141);
    PropertyRecorder insideRecorder (inside);
    manager->createDevice (inside);
    ASSERT_TRUE (pumpUntil ([&] { return insideRecorder.heard.contains ("DEVICE.DeviceAdded"); }));
    EXPECT_EQ (manager->getState().indexOf (inside), 1);
    // Three nodes and not four: creating a device for a listed node adds no second copy.
    EXPECT_EQ (manager->getState().getNumChildren(), 3);
}

// The step that puts a new device in the list must not be dropped, or the caller would have a node
// that never joins.
TEST_F (DeviceManagerTest, ADeviceCreatedWhileTheJobQueueIsFullStillJoinsTheList)
{
    loadProject (0);
    juce::WaitableEvent release;
    blockDeviceThread (release);

    // Posts until the first refusal. The loop ends because the held thread takes nothing out in
    // the meantime.
    while (manager->callOnDeviceThread ([] {}))
    {
    }

    auto fresh = makeDeviceNode (TestDevice::typeName, 15151);
    PropertyRecorder recorder (fresh);
    manager->createDevice (fresh);
    release.signal();

    ASSERT_TRUE (pumpUntil ([&] { return recorder.heard.contains ("DEVICE.DeviceAdded"); }));
    EXPECT_EQ (manager->getDeviceIndex (15151), 0);
    EXPECT_EQ (fresh.getParent(), manager->getState());
}

// Follows a job from the test to the device thread and back to the message thread, then compares
// droppable and undroppable posts on a full queue.
TEST_F (DeviceManagerTest, ThreadJobsReachTheirThreadsAndOnlyDroppableOnesAreLostToAFullQueue)
{
    // The counters are shared pointers because the jobs run later on two threads and keep what
    // they need alive by themselves.
    auto onDeviceThread = std::make_shared<std::atomic<int>> (0);
    auto onMessageThread = std::make_shared<std::atomic<int>> (0);

    ASSERT_TRUE (ThreadJobs::postToDeviceThread (
        [this, onDeviceThread, onMessageThread]
        {
            if (manager->isDeviceThread())
                ++*onDeviceThread;

            ThreadJobs::postToMessageThread (
                [onMessageThread]
                {
                    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                        ++*onMessageThread;
                });
        }));
    // Pumping is essential here: the inner job runs on the message thread, which is this one, so a
    // plain wait would block the very job it waits for.
    ASSERT_TRUE (pumpUntil ([&] { return onMessageThread->load() == 1; }));
    EXPECT_EQ (onDeviceThread->load(), 1);

    juce::WaitableEvent release;
    blockDeviceThread (release);
    auto ran = std::make_shared<std::atomic<int>> (0);
    int dropped = 0;

    // One post more than the ring can hold, so at least one is refused.
    for (int i = 0; i < DeviceManager::taskRingSize; ++i)
        dropped += ThreadJobs::postDroppableToDeviceThread ([ran] { ++*ran; }) ? 0 : 1;

    EXPECT_GT (dropped, 0);
    EXPECT_TRUE (ThreadJobs::postToDeviceThread ([ran] { *ran += 1000; }));
    release.signal();
    manager->waitForTaskQueue();
    ASSERT_TRUE (runOnDeviceThread ([] {}));
    // Each accepted job adds 1 and the undroppable one 1000. With 1 dropped the sum is
    // taskRingSize - 1 + 1000, and losing the last job would leave it 1000 short.
    EXPECT_EQ (ran->load(), DeviceManager::taskRingSize - dropped + 1000);
}

// Each thread check must fire on the wrong thread and stay silent on the right one;
// ExpectedAssertions counts the failures.
TEST_F (DeviceManagerTest, ThreadChecksCatchCallsFromTheWrongThread)
{
    ExpectedAssertions expected;

    EXPECT_FALSE (ThreadJobs::isDeviceThread());
    // This is the message thread while a manager exists, so the check fires and the count becomes
    // 1.
    ZARVIN_ASSERT_DEVICE_THREAD;
    EXPECT_EQ (expected.getCount(), 1);

    std::atomic<bool> onDeviceThread{false};
    ASSERT_TRUE (runOnDeviceThread (
        [&onDeviceThread]
        {
            onDeviceThread = ThreadJobs::isDeviceThread();
            // Silent here, whereas the message thread check on the next line fires. The total of 2
            // below is therefore one from each thread.
            ZARVIN_ASSERT_DEVICE_THREAD;
            JUCE_ASSERT_MESSAGE_THREAD;
        }));
    EXPECT_TRUE (onDeviceThread.load());
    EXPECT_EQ (expected.getCount(), 2);
}

// A plain TEST, because the fixture would create the manager whose absence is the point here.
TEST (ThreadChecks, WithoutADeviceManagerTheMessageThreadStandsInForItsThread)
{
    // Precondition: the fixture deletes the manager after each of its tests, so none may be left
    // over.
    ASSERT_EQ (DeviceManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_TRUE (ThreadJobs::isDeviceThread());

    // Starts as true so that the final check passes only if the other thread really stored false.
    bool onOtherThread = true;
    std::thread other ([&onOtherThread] { onOtherThread = ThreadJobs::isDeviceThread(); });
    other.join();
    EXPECT_FALSE (onOtherThread);
}

// Repeated 20 times because one draw that happens to differ from 15000 would say little.
TEST_F (DeviceManagerTest, NewDevicesDrawIdsThatTheProjectDoesNotHave)
{
    addDeviceNode (TestDevice::typeName, 15000);
    loadProject (1);

    for (int i = 0; i < 20; ++i)
    {
        TestDevice device (makeDeviceNode());
        EXPECT_NE (device.getDeviceUniqueId(), 15000);
    }
}

// Names come from the type string, compared with case. A type without a known name gives
// "NAME-ERROR", and the last one was registered by the fixture's constructor.
TEST_F (DeviceManagerTest, DisplayNames)
{
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("NgimuGloveDevice"), "Orbek Glove");
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("OrbekGloveDevice"), "Orbek Glove (veltro)");
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("MyoDevice"), "Myo");
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("OstrelDevice"), "NAME-ERROR");
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("ngimuglovedevice"), "NAME-ERROR");
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("TestDevice"), "Test Device");
}

// Selecting the selected device again must still reach listeners, for instance to bring its view
// back.
TEST_F (DeviceManagerTest, SelectingTheSelectedDeviceAnnouncesItAgain)
{
    auto first = addDeviceNode (TestDevice::typeName, 11111);
    auto second = addDeviceNode (TestDevice::typeName, 22222);
    loadProject (2);
    PropertyRecorder recorder (manager->getState());

    manager->selectDevice (second);
    EXPECT_EQ ((int) manager->getState()[DeviceIds::CurrentDevice], 1);
    EXPECT_TRUE (manager->isCurrentDevice (second));
    EXPECT_FALSE (manager->isCurrentDevice (first));

    manager->selectDevice (second);
    // Two entries for one value: a ValueTree stays silent when a property is set to what it
    // already holds, so the second message has to be sent on purpose.
    EXPECT_EQ (recorder.heard, juce::StringArray ({"DEVICEMANGER.CurrentDevice", "DEVICEMANGER.CurrentDevice"}));

    // A node outside the list has no position to select, so the earlier selection of 1 stays.
    manager->selectDevice (makeDeviceNode()); // no parent
    EXPECT_EQ ((int) manager->getState()[DeviceIds::CurrentDevice], 1);
}

// Removal is split in two: the call returns at once, and the listeners are told later on the
// device thread.
TEST_F (DeviceManagerTest, RemoveDeviceReturnsAtOnceAndListenersHearItOnTheDeviceThread)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    ThreadRecordingDeviceListener listener;
    ASSERT_TRUE (runOnDeviceThread ([&] { manager->getDevice (11111)->addDeviceListener (&listener); }));

    juce::WaitableEvent release;
    // There is no need to wait until this job has started: the removal's work queues behind it in
    // either case.
    manager->callOnDeviceThread ([&] { release.wait (10000); });
    manager->removeDevice (11111);
    // The thread is still held, so a call heard by now would have been made directly from
    // removeDevice.
    EXPECT_FALSE (listener.heard.load());
    release.signal();

    ASSERT_TRUE (pumpUntil ([&] { return listener.heard.load(); }));
    // The listener is called in the middle of the removal. This job runs after it, so the device
    // count below is final.
    ASSERT_TRUE (runOnDeviceThread ([] {}));
    EXPECT_EQ (listener.removedId, 11111);
    EXPECT_EQ (listener.threadName, "DeviceManager");
    EXPECT_EQ (manager->getNumDevices(), 0);
}

// The manager gives up its own reference on removal, but a caller's shared pointer keeps the
// device usable.
TEST_F (DeviceManagerTest, ADeviceHeldByACallerOutlivesItsRemoval)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    auto held = getTestDevice (11111);
    std::weak_ptr<TestDevice> watch = held;

    manager->removeDevice (11111);
    ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 0; }));
    // Lets releases still pending on the message thread run, so that held is the last owner when
    // it is reset below.
    pumpFor (20);
    EXPECT_EQ (held->getDeviceUniqueId(), 11111);

    held.reset();
    // Expired at once, which shows that neither the manager nor a queued job still holds the
    // device.
    EXPECT_TRUE (watch.expired());
}

// The project tree leads: taking a node out of the list is enough to remove and free its device,
// without a call to the manager.
TEST_F (DeviceManagerTest, RemovingTheNodeRemovesItsDevice)
{
    auto node = addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    std::weak_ptr<Device> watch = manager->getDevice (11111);

    manager->getState().removeChild (node, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return watch.expired(); }));
    EXPECT_EQ (manager->getNumDevices(), 0);
}

// Emptying the manager's list leaves the project tree alone, unlike removal by node, where the
// node itself goes.
TEST_F (DeviceManagerTest, RemoveAllDevicesEmptiesTheList)
{
    addDeviceNode (TestDevice::typeName, 11111);
    addDeviceNode (TestDevice::typeName, 22222);
    loadProject (2);

    manager->removeAllDevices();
    ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 0; }));
    EXPECT_EQ (manager->getState().getNumChildren(), 2); // the project keeps its nodes
}

// Covers both a listed device and one whose creation is still queued when everything is removed.
TEST_F (DeviceManagerTest, RemoveAllDevicesDisconnectsEveryDeviceBeforeItReturns)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    auto listed = getTestDevice (11111);

    // One more on its way into the list while the thread is held.
    juce::WaitableEvent release;
    blockDeviceThread (release);
    auto joining = makeDeviceNode (TestDevice::typeName, 22222);
    manager->createDevice (joining);

    manager->removeAllDevices();
    // The device thread is still held at this point, so the disconnect cannot have been left to a
    // job: it was done before removeAllDevices returned.
    EXPECT_EQ (listed->disconnectCalls.load(), 1);
    EXPECT_TRUE (listed->isRemoved());

    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 0; }));
    pumpFor (20);
    // The device that was joining never joins the project it was made for.
    EXPECT_FALSE (joining.getParent().isValid());
    // The one node is that of 11111; a late join by 22222 would make it two.
    EXPECT_EQ (manager->getState().getNumChildren(), 1);
}

// Covers the device limit at loading and at creation, and checks that refusals are gathered into
// one notice.
TEST_F (DeviceManagerTest, AProjectOfMoreDevicesThanTheLimitLoadsTheFirstOnesAndSaysHowManyWereLeftOut)
{
    ScriptedUser user;
    DialogService::ScopedAnswerer scope (user);
    // With a limit of 64 this gives 70 nodes, the numbers written out in the notice below.
    // Changing maxDevices means changing those texts too.
    const int numNodes = DeviceManager::maxDevices + 6;

    for (int i = 0; i < numNodes; ++i)
        addDeviceNode (TestDevice::typeName, 20000 + i);

    manager->loadDevices (root);
    EXPECT_TRUE (user.notices.isEmpty()); // told after the load, not during it
    ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == DeviceManager::maxDevices; }));
    ASSERT_TRUE (pumpUntil ([&] { return user.notices.size() == 1; }));
    // Time for a surplus device or a repeated notice to turn up before the counts are checked.
    pumpFor (50);

    EXPECT_EQ (manager->getNumDevices(), DeviceManager::maxDevices);
    auto list = manager->getState();
    ASSERT_EQ (list.getNumChildren(), DeviceManager::maxDevices);
    // The last node kept is 20000 + 63 = 20063, so the surplus was cut from the end and the first
    // 64 kept their places.
    EXPECT_EQ ((int) list.getChild (DeviceManager::maxDevices - 1)[DeviceIds::DeviceUniqueId],
               20000 + DeviceManager::maxDevices - 1);
    EXPECT_EQ (user.notices.size(), 1);
    EXPECT_TRUE (user.alerts.isEmpty());
    EXPECT_EQ (user.notices[0], "Device Load Error: This project has 70 devices, more than the 64 Zarvin runs at a "
                                "time: the first 64 were loaded and the other 6 left out (saving the project drops "
                                "them).");

    // A full project takes no new device; many refused at once are told in one notice.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (manager->createDevice (makeDeviceNode (TestDevice::typeName, 30000 + i)));
    // Three refusals in a row give one notice with the number 3, because the telling is put off
    // until the message loop runs.
    ASSERT_TRUE (pumpUntil ([&] { return user.notices.size() == 2; }));
    EXPECT_EQ (user.notices[1], "Too Many Devices: Zarvin runs at most 64 devices at a time: 3 new devices were not "
                                "added.");
    pumpFor (50);
    EXPECT_EQ (manager->getNumDevices(), DeviceManager::maxDevices);
    EXPECT_EQ (list.getNumChildren(), DeviceManager::maxDevices);

    // Room again once one is removed.
    list.removeChild (0, nullptr);
    // An accepted device takes its place at once, before it has joined the list: 63 nodes plus
    // this one make 64, so the call right after it is refused.
    EXPECT_TRUE (manager->createDevice (makeDeviceNode (TestDevice::typeName, 30010)));
    EXPECT_FALSE (manager->createDevice (makeDeviceNode (TestDevice::typeName, 30011)));
    ASSERT_TRUE (pumpUntil ([&] { return manager->getDevice (30010) != nullptr && user.notices.size() == 3; }));
    // A single refusal gets the singular wording.
    EXPECT_TRUE (user.notices[2].endsWith ("the new device was not added."));
}

// All types that could not be made share one notice, which has to stay short and on one line
// whatever the project file contains.
TEST_F (DeviceManagerTest, TypesThatMakeNoDeviceAreNamedInOneNoticeThatDoesNotBlock)
{
    ScriptedUser user;
    DialogService::ScopedAnswerer scope (user);
    addDeviceNode ("MyoDevice", 11111);
    addDeviceNode ("HoloGloveDevice", 22222);
    // The same type as the node before: the notice names it once.
    addDeviceNode ("HoloGloveDevice", 33333);
    // A name with a line break and 5000 extra characters. The notice shows the break as a space
    // and cuts the name off with "...".
    addDeviceNode ("Evil\nType" + juce::String::repeatedString ("x", 5000), 44444);
    addDeviceNode (TestDevice::typeName, 55555);

    manager->loadDevices (root);
    EXPECT_TRUE (user.notices.isEmpty());
    ASSERT_TRUE (pumpUntil ([&] { return user.notices.size() == 1; }));
    pumpFor (50);

    EXPECT_TRUE (user.alerts.isEmpty());
    ASSERT_EQ (user.notices.size(), 1);
    const auto& notice = user.notices[0];
    // "Myo" is the display name of MyoDevice, while HoloGloveDevice is shown by its type string.
    EXPECT_TRUE (notice.startsWith ("Device Load Error: This version of Zarvin cannot make devices of the types "
                                    "\"Myo\", \"HoloGloveDevice\", \"Evil Typexxx"))
        << notice;
    EXPECT_TRUE (notice.endsWith ("...\", so they were not loaded; they stay in the project unchanged.")) << notice;
    EXPECT_LT (notice.length(), 300);
    EXPECT_FALSE (notice.containsIgnoreCase ("restart"));
    EXPECT_EQ (manager->getNumDevices(), 1);
}

// CurrentDevice counts nodes, not devices. Using it as an index into the device list would remove
// the wrong device here.
TEST_F (DeviceManagerTest, RemoveCurrentDeviceFindsTheDeviceByIdNotByListPosition)
{
    // The first node makes no device, so list positions and node positions differ.
    addDeviceNode ("MyoDevice", 11111);
    addDeviceNode (TestDevice::typeName, 22222);
    loadProject (1);
    int askedFor = 0;
    // Records which id the manager asks about. The answer of 0 references means that no question
    // is put to the user.
    host.countReferences = [&] (int id)
    {
        askedFor = id;
        return 0;
    };

    // Node 0 is 11111, which has no device, whereas device 0 is 22222.
    manager->getState().setProperty (DeviceIds::CurrentDevice, 0, nullptr);
    EXPECT_TRUE (manager->removeCurrentDevice());

    EXPECT_EQ (askedFor, 11111);
    EXPECT_EQ (manager->getState().getNumChildren(), 1);
    EXPECT_FALSE (manager->getDevice (22222)->isRemoved());
    // Gives a mistaken removal of 22222 time to take effect before the count is checked.
    pumpFor (20);
    EXPECT_EQ (manager->getNumDevices(), 1);
    EXPECT_EQ ((int) manager->getState()[DeviceIds::CurrentDevice], -1);
}

// A device that mappings use is removed only after the user agrees, and its references go with it.
// Cancelling leaves nodes, selection and references as they were.
TEST_F (DeviceManagerTest, RemoveCurrentDeviceAsksOnlyWhenMappingsUseIt)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    // The reply 0 counts as Cancel here.
    ScriptedAnswerer cancel (0);
    DialogService::ScopedAnswerer scope (cancel);
    juce::Array<int> removedReferences;
    int references = 0;
    // Captures references by reference, so later assignments change what the manager is told.
    host.countReferences = [&] (int) { return references; };
    host.removeReferences = [&] (int id) { removedReferences.add (id); };

    manager->getState().setProperty (DeviceIds::CurrentDevice, 0, nullptr);
    references = 2;
    EXPECT_FALSE (manager->removeCurrentDevice());
    ASSERT_EQ (cancel.questions.size(), 1u);
    EXPECT_EQ (cancel.questions[0].title, "Device Is Used In Project");
    EXPECT_TRUE (cancel.questions[0].message.contains ("?\n\n This action cannot be undone"));
    EXPECT_EQ (cancel.questions[0].buttons, juce::StringArray ({"Continue", "Cancel"}));
    EXPECT_EQ (manager->getState().getNumChildren(), 1);
    EXPECT_EQ ((int) manager->getState()[DeviceIds::CurrentDevice], 0);
    EXPECT_TRUE (removedReferences.isEmpty());

    // The first of two buttons, which is "Continue" in the list checked above.
    cancel.answer = DialogService::resultForButton (0, 2);
    // Fetched before the removal, so that the device can still be examined after the manager has
    // let go of it.
    auto device = manager->getDevice (11111);
    EXPECT_TRUE (manager->removeCurrentDevice());
    EXPECT_EQ (removedReferences, juce::Array<int> ({11111}));
    EXPECT_TRUE (device->isRemoved());
    EXPECT_EQ (manager->getState().getNumChildren(), 0);
    ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 0; }));

    // Nothing selected: nothing asked, nothing removed.
    references = 5;
    EXPECT_TRUE (manager->removeCurrentDevice());
    // Still the 2 questions from the earlier calls, even though the hook would now report 5
    // references.
    EXPECT_EQ (cancel.questions.size(), 2u);
}

// Conversion returns a changed copy: the chosen device and whatever refers to its id get the new
// type, and other devices keep theirs.
TEST_F (DeviceManagerTest, ConvertedProjectRetypesTheDeviceAndItsReferences)
{
    auto list = root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr);
    auto device = makeDeviceNode ("NgimuGloveDevice", 11111);
    device.setProperty (DeviceIds::UserDeviceName, "Left", nullptr);
    device.setProperty (DeviceIds::PostureTrainingSet, "data", nullptr);
    device.setProperty ("Hand", 1, nullptr);
    list.appendChild (device, nullptr);
    list.appendChild (makeDeviceNode ("NgimuGloveDevice", 22222), nullptr);

    juce::ValueTree input (ModelIds::INPUTIDENTIFIER);
    input.setProperty (DeviceIds::DeviceUniqueId, 11111, nullptr)
        .setProperty (DeviceIds::DeviceType, "NgimuGloveDevice", nullptr);
    // The same input but for device 22222, to show that references are matched by id and not by
    // type.
    juce::ValueTree otherInput = input.createCopy().setProperty (DeviceIds::DeviceUniqueId, 22222, nullptr);
    juce::ValueTree feedback (ModelIds::DEVICEFEEDBACKOUTPUT);
    feedback.setProperty (DeviceIds::DeviceUniqueId, 11111, nullptr);
    juce::ValueTree scene (ModelIds::SCENE);
    scene.appendChild (input, nullptr);
    scene.appendChild (otherInput, nullptr);
    juce::ValueTree mappingOutput (ModelIds::MAPPINGOUTPUT);
    mappingOutput.appendChild (feedback, nullptr);
    scene.appendChild (mappingOutput, nullptr);
    root.appendChild (scene, nullptr);

    const auto converted = DeviceManager::makeConvertedProject (root, 11111, "OrbekGloveDevice");
    ASSERT_TRUE (converted.isValid());
    // The source project is untouched, so a caller can drop the result without having to undo
    // anything.
    EXPECT_EQ (device[DeviceIds::DeviceType].toString(), "NgimuGloveDevice");

    const auto convertedDevice = converted.getChildWithName (ModelIds::DEVICEMANGER).getChild (0);
    EXPECT_EQ (convertedDevice[DeviceIds::DeviceType].toString(), "OrbekGloveDevice");
    EXPECT_EQ ((int) convertedDevice[DeviceIds::DeviceUniqueId], 11111);
    // The user's name and the training data belong to the old type and are not carried over, while
    // the id and other settings such as Hand are.
    EXPECT_FALSE (convertedDevice.hasProperty (DeviceIds::UserDeviceName));
    EXPECT_EQ (convertedDevice[DeviceIds::PostureTrainingSet].toString(), "");
    EXPECT_FALSE (convertedDevice.hasProperty (DeviceIds::CalibrationParameters));
    EXPECT_EQ ((int) convertedDevice["Hand"], 1);

    const auto convertedScene = converted.getChildWithName (ModelIds::SCENE);
    EXPECT_EQ (convertedScene.getChild (0)[DeviceIds::DeviceType].toString(), "OrbekGloveDevice");
    EXPECT_EQ (convertedScene.getChild (1)[DeviceIds::DeviceType].toString(), "NgimuGloveDevice");
    // The feedback output sits one level deeper, so the search goes below the scene's direct
    // children. Its type is kept under DeviceIdentifier, not DeviceType.
    EXPECT_EQ (convertedScene.getChild (2).getChild (0)[DeviceIds::DeviceIdentifier].toString(), "OrbekGloveDevice");

    // An id that is not in the project gives an invalid tree, which callers have to check for.
    EXPECT_FALSE (DeviceManager::makeConvertedProject (root, 99999, "OrbekGloveDevice").isValid());
}

// The manager does not swap projects by itself: it takes the current one from the host, converts
// it and hands the copy to the host's loader.
TEST_F (DeviceManagerTest, ConvertDeviceLoadsTheConvertedProjectThroughTheHooks)
{
    manager->convertDevice (11111, "X"); // without hooks: nothing happens

    addDeviceNode (TestDevice::typeName, 11111);
    juce::ValueTree loaded;
    host.project = root;
    host.projectLoader = [&] (juce::ValueTree t) { loaded = t; };
    manager->convertDevice (11111, "OtherDevice");

    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getChildWithName (ModelIds::DEVICEMANGER).getChild (0)[DeviceIds::DeviceType].toString(),
               "OtherDevice");
}

// Adding by id and input name runs later on the device thread, where an unknown device or input is
// passed over.
TEST_F (DeviceManagerTest, InputListenerAddedOnTheDeviceThreadReceivesValues)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    RecordingInputListener listener;
    manager->addInputListenerOnDeviceThread (11111, "Roll", &listener);
    manager->addInputListenerOnDeviceThread (11111, "NoSuchInput", &listener);
    manager->addInputListenerOnDeviceThread (99999, "Roll", &listener);
    // Waits until the additions have run; a value set before that could go by unheard.
    ASSERT_TRUE (runOnDeviceThread ([] {}));

    auto device = getTestDevice (11111);
    device->setInputValue ("Roll", 0.75f);
    device->setInputValue ("Pitch", 0.5f);
    // Exactly one: Pitch has no listener, and the two failed additions did not attach the listener
    // a second time.
    ASSERT_TRUE (pumpUntil ([&] { return listener.count.load() == 1; }));
    ASSERT_TRUE (runOnDeviceThread ([&] { device->removeListenerFromAllInputs (&listener); }));
    EXPECT_FLOAT_EQ (listener.snapshot()[0].value.value, 0.75f);
}

TEST_F (DeviceManagerTest, RebuildDeviceInputsRunsOnTheDeviceThreadWhileTheDeviceIsListed)
{
    // Overrides the rebuild step to note the thread it runs on. The plain string may be read after
    // the empty job below.
    struct RebuildingDevice : TestDevice
    {
        using TestDevice::TestDevice;
        void updateInputs() override { threadName = juce::Thread::getCurrentThread()->getThreadName(); }
        juce::String threadName;
    };
    DeviceManager::registerDeviceType ("RebuildingDevice", {},
                                       [] (const juce::ValueTree& node)
                                       { return std::make_shared<RebuildingDevice> (node, "RebuildingDevice"); });
    addDeviceNode ("RebuildingDevice", 11111);
    loadProject (1);
    auto device = std::dynamic_pointer_cast<RebuildingDevice> (manager->getDevice (11111));

    manager->rebuildDeviceInputs (*device);
    ASSERT_TRUE (runOnDeviceThread ([] {}));
    EXPECT_EQ (device->threadName, "DeviceManager");
}

//==============================================================================
// The thread's sleep. With every idle sleep set to a minute, anything that
// arrives within the (generous) test bound was delivered by a wake-up, not by
// the thread looking again by itself.
namespace
{
// In milliseconds. It is three times the 20000 that runOnDeviceThread waits by default, so a job
// that failed to wake the thread would time out there.
constexpr int sleepsForAMinute = 60000;

/** Waits until the loop has made no pass for a while: the thread sleeps. */
bool waitUntilAsleep (DeviceManager& manager)
{
    return pumpUntil (
        [&manager]
        {
            // Two readings 50 ms apart with the same count mean that the loop is resting. This
            // tells a sleep from a pause only when the idle waits are much longer than 50 ms.
            const auto before = manager.getNumLoopPasses();
            juce::Thread::sleep (50);
            return manager.getNumLoopPasses() == before;
        });
}
} // namespace

// Each round puts the thread to sleep twice and wakes it with one value, so every value depends on
// a wake-up of its own.
TEST_F (DeviceManagerTest, AQueuedValueWakesTheSleepingThread)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    RecordingInputListener listener;
    manager->addInputListenerOnDeviceThread (11111, "Roll", &listener);
    manager->setIdleWaits (sleepsForAMinute, sleepsForAMinute);
    ASSERT_TRUE (runOnDeviceThread ([] {})); // ends the sleep begun before
    auto device = getTestDevice (11111);

    // From the message thread and from a receive thread of its own.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (waitUntilAsleep (*manager));
        device->setInputValue ("Roll", 0.25f * (float) i);
        // The count goes up by 2 per round: with i = 1 this value is the 3rd and the receiver's is
        // the 4th.
        ASSERT_TRUE (pumpUntil ([&] { return listener.count.load() == 2 * i + 1; }));

        ASSERT_TRUE (waitUntilAsleep (*manager));
        std::thread receiver ([&] { device->setInputValue ("Roll", 0.5f); });
        receiver.join();
        ASSERT_TRUE (pumpUntil ([&] { return listener.count.load() == 2 * i + 2; }));
    }

    ASSERT_TRUE (runOnDeviceThread ([&] { device->removeListenerFromAllInputs (&listener); }));
}

// Repeated so that the later rounds start from a sleep the thread entered after being woken.
TEST_F (DeviceManagerTest, APostedJobWakesTheSleepingThread)
{
    manager->setIdleWaits (sleepsForAMinute, sleepsForAMinute);
    ASSERT_TRUE (runOnDeviceThread ([] {})); // ends the sleep begun before

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (waitUntilAsleep (*manager));
        std::atomic<bool> ran{false};
        manager->callOnDeviceThread ([&ran] { ran = true; });
        ASSERT_TRUE (pumpUntil ([&] { return ran.load(); }));
    }
}

TEST_F (DeviceManagerTest, NoValueIsLeftWaitingWhileTheThreadSleeps)
{
    // Values come in bursts and trickles from two receive threads, so the
    // thread keeps going to sleep just as values arrive. A wake-up lost in
    // any of those races would leave the rest waiting for a minute.
    const int ids[] = {11111, 22222};
    RecordingInputListener listener;

    for (const int id : ids)
        addDeviceNode (TestDevice::typeName, id);

    loadProject (2);

    for (const int id : ids)
        manager->addInputListenerOnDeviceThread (id, "Roll", &listener);

    manager->setIdleWaits (sleepsForAMinute, sleepsForAMinute);
    ASSERT_TRUE (runOnDeviceThread ([] {})); // ends the sleep begun before

    constexpr int valuesPerThread = 4000;
    // Ends the waiting loops below if the device thread stops taking values, so that a failure is
    // reported instead of hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    const auto send = [giveUp] (std::shared_ptr<TestDevice> device, unsigned seed)
    {
        // Fixed seeds repeat the same bursts and pauses on each run; only the timing between the
        // threads varies.
        juce::Random random ((juce::int64) seed);

        // The index advances in the burst loop, whose own check stops it at 4000 even in the
        // middle of a burst.
        for (int i = 0; i < valuesPerThread;)
        {
            // Never more than the queue holds: a dropped value would not arrive.
            for (int burst = 1 + random.nextInt (8); burst > 0 && i < valuesPerThread; --burst, ++i)
                device->setInputValue ("Roll", (float) i);

            if (random.nextBool())
                std::this_thread::yield();
            else
                std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (200)));

            // Each device has one sender, so after this wait its queue holds at most half the
            // capacity, and the next burst adds no more than 8.
            while (device->getNumQueuedInputValues() > DeviceInputValueFifo::capacity / 2 &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
        }
    };

    std::thread first (send, getTestDevice (ids[0]), 1u);
    std::thread second (send, getTestDevice (ids[1]), 2u);
    first.join();
    second.join();

    // All 8000 values have to arrive. One lost wake-up would leave the count short until the
    // minute is over.
    EXPECT_TRUE (pumpUntil ([&] { return listener.count.load() == 2 * valuesPerThread; }))
        << listener.count.load() << " of " << 2 * valuesPerThread;
    ASSERT_TRUE (runOnDeviceThread (
        [&]
        {
            for (const int id : ids)
                getTestDevice (id)->removeListenerFromAllInputs (&listener);
        }));
}

TEST_F (DeviceManagerTest, AnIdleThreadSleepsLongerAndLonger)
{
    // With nothing arriving, a second holds only a few dozen passes: the
    // sleeps grow to 64 ms. A thread that looked every millisecond would make
    // about a thousand.
    ASSERT_TRUE (runOnDeviceThread ([] {}));
    const auto before = manager->getNumLoopPasses();
    const auto start = std::chrono::steady_clock::now();
    // A plain sleep without pumping, so that no message work wakes the thread during the
    // measurement.
    juce::Thread::sleep (1000);
    const auto passes = manager->getNumLoopPasses() - before;
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();

    // The limit grows with the time really spent: 100 passes for 1000 ms, 150 for 1500 ms. At 64
    // ms a sleep, a second holds about 16.
    EXPECT_LT ((double) passes, 100.0 * (double) elapsedMs / 1000.0) << passes << " passes in " << elapsedMs << " ms";
    EXPECT_GE (passes, 1u) << "the thread still looks again by itself";
}

// Deletion has to wake the thread, or it would wait for the rest of the minute.
TEST_F (DeviceManagerTest, ShutDownWhileTheThreadSleepsEndsPromptly)
{
    manager->setIdleWaits (sleepsForAMinute, sleepsForAMinute);
    ASSERT_TRUE (runOnDeviceThread ([] {})); // ends the sleep begun before
    ASSERT_TRUE (waitUntilAsleep (*manager));

    const auto start = std::chrono::steady_clock::now();
    DeviceManager::deleteInstance();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    manager = DeviceManager::getInstance(); // for the fixture's own clean-up

    // Far below the 60 s sleep but generous for a slow machine, so only a missed wake-up fails.
    EXPECT_LT (elapsed, std::chrono::seconds (20));
}

//==============================================================================
// What the outputs send on the device thread leaves together at the end of
// each step (a job, one device's values), never later.
namespace
{
/** Adds a datagram to the device thread's batch for each value it hears. */
struct SendingInputListener : public DeviceInput::Listener
{
    // Keeps a reference to the socket, which must therefore outlive the listener.
    SendingInputListener (zarvin::platform::UdpSocket& socketToUse, zarvin::platform::UdpSocket::Target targetToUse)
        : socket (socketToUse)
        , target (targetToUse)
    {
    }

    void deviceInputReceived (int, const juce::String&, const DeviceInputValue& value) override
    {
        // The value is cut to a whole number, so 1.0 is sent as "1".
        const auto text = std::to_string ((int) value.value);
        // Without a batch on the current thread nothing is sent, and the test then reads
        // "(nothing)".
        if (auto* batch = DatagramBatch::current())
            batch->add (socket, target, text.data(), text.size());
    }
    void deviceInputRemoved (int) override {}
    void deviceInputsChanged() override {}

    zarvin::platform::UdpSocket& socket;
    zarvin::platform::UdpSocket::Target target;
};

// Waits up to 20 s, well under the minute of sleep, so a datagram held back until the thread wakes
// by itself counts as missing.
std::string nextDatagram (zarvin::platform::UdpSocket& socket)
{
    char buffer[64] = {};
    if (socket.waitUntilReadable (20000) != zarvin::platform::UdpSocket::WaitResult::readable)
        return "(nothing)";
    const long size = socket.read (buffer, sizeof buffer);
    // A failed read gives a negative size, which is raised to 0 and so returns an empty string.
    return std::string (buffer, (size_t) std::max (0L, size));
}
} // namespace

TEST_F (DeviceManagerTest, DatagramsSentOnTheDeviceThreadLeaveWhenEachStepEnds)
{
    zarvin::platform::UdpSocket catcher, sender;
    // Port 0 lets the system pick a free port, which is then asked for to build the target.
    ASSERT_TRUE (catcher.bindToPort (0));
    const auto target = zarvin::platform::UdpSocket::makeTarget ("127.0.0.1", catcher.getBoundPort());
    ASSERT_TRUE (target);

    // A job.
    bool hadBatch = false;
    ASSERT_TRUE (runOnDeviceThread (
        [&]
        {
            // Checked and stored here because the batch belongs to the device thread; the test
            // thread reads the flag after the job has ended.
            hadBatch = DatagramBatch::current() != nullptr;
            if (hadBatch)
                DatagramBatch::current()->add (sender, *target, "job", 3);
        }));
    ASSERT_TRUE (hadBatch);
    EXPECT_EQ (nextDatagram (catcher), "job");

    // A device's values, with the thread asleep for a minute between them.
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    SendingInputListener listener (sender, *target);
    manager->addInputListenerOnDeviceThread (11111, "Roll", &listener);
    manager->setIdleWaits (sleepsForAMinute, sleepsForAMinute);
    ASSERT_TRUE (runOnDeviceThread ([] {}));
    ASSERT_TRUE (waitUntilAsleep (*manager));

    auto device = getTestDevice (11111);
    device->setInputValue ("Roll", 1.0f);
    EXPECT_EQ (nextDatagram (catcher), "1");
    // Two values in quick succession may be handled in one step or in two. Either way they have to
    // arrive as separate datagrams in the order they were set.
    device->setInputValue ("Roll", 2.0f);
    device->setInputValue ("Roll", 3.0f);
    EXPECT_EQ (nextDatagram (catcher), "2");
    EXPECT_EQ (nextDatagram (catcher), "3");

    // Detached before the function ends, since the listener and the sockets it uses are locals
    // while the device lives on.
    ASSERT_TRUE (runOnDeviceThread ([&] { device->removeListenerFromAllInputs (&listener); }));
}
