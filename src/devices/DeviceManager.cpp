/*
 * Runs the devices of a project on one thread, which alternates between queued jobs and the values
 * the devices have received. Project tree work happens on the message thread, while changes to the
 * device list are posted as jobs. Creating a device connects it first, then a job lists it, then a
 * message-thread callback puts its node into the tree; taking the node out of the tree leads back
 * to a job that unlists it. Because jobs keep their order, removing the old devices before loading
 * a project leaves the new ones alone.
 */
#include "devices/DeviceManager.h"

#include "core/DialogService.h"
#include "core/EngineHost.h"
#include "core/MissingHook.h"

#include "core/ModelIds.h"
#include "devices/DatagramBatch.h"
#include "devices/DeviceFamily.h"
#include "devices/DeviceIds.h"
#include "devices/ThreadJobs.h"
#include "platform/WakeSignal.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <utility>

namespace
{
// Stored after the constructor has returned and cleared once the thread has stopped, so a non-null
// value read without the lock points to a fully built manager.
std::atomic<DeviceManager*> instance{nullptr};
juce::CriticalSection instanceLock;
// Guarded by instanceLock. The lock is re-entrant, so this flag is what stops a getInstance() call
// made inside the constructor from building a second manager.
bool creatingInstance = false;

// Static, not a member: a receive thread may still queue a value while the
// manager is being deleted, and waking a finished thread is harmless.
zarvin::platform::WakeSignal deviceThreadSignal;

// The factory stays empty until the type is registered; until then the entry serves for its names
// alone.
struct DeviceTypeEntry
{
    juce::String type;
    juce::String displayName;
    DeviceManager::DeviceFactory factory;
};

/** The device types by DeviceType: the names of every family are known
    from the start; each family adds its factory when it is registered. */
struct DeviceTypeTable
{
    DeviceTypeTable()
    {
        for (const auto* family : DeviceFamilies::all())
            entries.push_back ({family->type.toString(), family->listName, {}});
    }

    // Guards entries. Hold it for as long as a pointer from find() is in use, because adding an
    // entry may move the others in memory.
    juce::CriticalSection lock;
    std::vector<DeviceTypeEntry> entries;

    DeviceTypeEntry* find (const juce::String& type)
    {
        for (auto& entry : entries)
            if (entry.type == type)
                return &entry;

        return nullptr;
    }
};

// Built on first use, so the table exists however early a device type is registered.
DeviceTypeTable& deviceTypes()
{
    static DeviceTypeTable table;
    return table;
}

/** Nodes of a type, depth first in child order, not searching below a match. */
void collectNodes (const juce::ValueTree& node, const juce::Identifier& type, juce::Array<juce::ValueTree>& found)
{
    for (const auto& child : node)
    {
        if (child.hasType (type))
            found.add (child);
        else
            collectNodes (child, type, found);
    }
}

/** Shares the device so that whichever thread lets go of it last, it is
    destroyed on the message thread: its destructor unhooks tree and value
    listeners, which only the message thread may touch. */
std::shared_ptr<Device> releasedOnMessageThread (std::shared_ptr<Device> device)
{
    // Read before the move below empties the pointer. The new shared pointer has the same address,
    // but its deleter owns the original one, so the last release runs the deleter instead of the
    // destructor.
    auto* raw = device.get();
    return std::shared_ptr<Device> (raw,
                                    [owned = std::move (device)] (Device*) mutable
                                    {
                                        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

                                        // With no message manager there is no thread to post to,
                                        // so the device is destroyed right here.
                                        if (mm == nullptr || mm->isThisTheMessageThread())
                                            owned.reset();
                                        else
                                            ThreadJobs::postToMessageThread ([last = std::move (owned)]() mutable
                                                                             { last.reset(); });
                                    });
}

// Gives 0 for a node without an id. Searches that must not take such a node for device 0 check
// hasProperty first.
int idOf (const juce::ValueTree& node)
{
    return (int) node.getProperty (DeviceIds::DeviceUniqueId, 0);
}
} // namespace

//==============================================================================
DeviceManager* DeviceManager::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock sl (instanceLock);

    if (instance.load() == nullptr)
    {
        // Another thread would still be waiting for the lock, so getting here means the
        // constructor called back on this same thread.
        if (creatingInstance)
            return nullptr;

        creatingInstance = true;
        instance = new DeviceManager();
        creatingInstance = false;
    }

    return instance.load();
}

// Null before the first getInstance() and after the thread has stopped in the destructor. Jobs of
// the final drain still get the manager.
DeviceManager* DeviceManager::getInstanceWithoutCreating() noexcept
{
    return instance.load();
}

void DeviceManager::deleteInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Not under the lock: jobs of the final drain may still reach the instance.
    delete instance.load();
}

DeviceManager::DeviceManager()
    : juce::Thread ("DeviceManager")
    , stateDefaults{ModelIds::DEVICEMANGER, {}}
{
    // -1 means that no device is selected.
    stateDefaults.defaults.set (DeviceIds::CurrentDevice, -1);

    // Comes last, since run() uses the members at once. The instance pointer is still null during
    // the thread's first passes.
    startThread();
}

// The order matters. Services are released while the thread still runs, so jobs posted by that are
// carried out. The exit flag is set before the wake-up, so the woken loop sees it, and the stop
// waits without a time limit until run() has drained the queue. The list is cleared when no thread
// of the manager can be walking it.
DeviceManager::~DeviceManager()
{
    EngineHost::get().releaseDeviceServices();

    signalThreadShouldExit();
    wakeDeviceThread();
    stopThread (-1);
    state.removeListener (this);
    instance = nullptr;

    const juce::ScopedLock sl (devicesLock);
    devices.clear();
}

//==============================================================================
void DeviceManager::registerDeviceType (const juce::String& deviceType, const juce::String& displayName,
                                        DeviceFactory factory)
{
    auto& table = deviceTypes();
    const juce::ScopedLock sl (table.lock);
    auto* entry = table.find (deviceType);

    // A type that no family listed gets an entry of its own, at the end of the list.
    if (entry == nullptr)
    {
        table.entries.push_back ({deviceType, displayName, std::move (factory)});
        return;
    }

    // An empty name keeps the one the table already has; the factory is replaced in either case.
    if (displayName.isNotEmpty())
        entry->displayName = displayName;

    entry->factory = std::move (factory);
}

juce::StringArray DeviceManager::getDeviceTypes()
{
    auto& table = deviceTypes();
    const juce::ScopedLock sl (table.lock);
    juce::StringArray types;

    // Leaves out types that are known by name but have no factory yet, since makeDevice could not
    // make them.
    for (const auto& entry : table.entries)
        if (entry.factory)
            types.add (entry.type);

    return types;
}

// Returns the marker NAME-ERROR for an unknown type or an empty name. describeDeviceType compares
// against that text, so change both together.
juce::String DeviceManager::getDeviceTypeDisplayName (const juce::String& deviceType)
{
    auto& table = deviceTypes();
    const juce::ScopedLock sl (table.lock);
    const auto* entry = table.find (deviceType);
    return entry != nullptr && entry->displayName.isNotEmpty() ? entry->displayName : juce::String ("NAME-ERROR");
}

//==============================================================================
bool DeviceManager::callOnDeviceThread (Job job)
{
    // False means the queue was full and the job was destroyed without running.
    return post (std::move (job), true);
}

void DeviceManager::callOnDeviceThreadWithoutDropping (Job job)
{
    post (std::move (job), false);
}

void DeviceManager::postMidiOutputList()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    juce::StringArray names;

    for (const auto& device : juce::MidiOutput::getAvailableDevices())
        names.add (device.name);

    // The ports are listed on the message thread, and just a copy of their names goes to the
    // device thread.
    callOnDeviceThread ([names] { EngineHost::get().midiOutputsListed (names); });
}

bool DeviceManager::post (Job&& job, bool mayDrop)
{
    if (!queueJob (std::move (job), mayDrop))
        return false;

    // Signals after the job is in the queue, so the woken thread finds it.
    wakeDeviceThread();
    return true;
}

bool DeviceManager::queueJob (Job&& job, bool mayDrop)
{
    // The ring allows one writer at a time, so the lock keeps posting threads apart. The device
    // thread reads the ring without it.
    const juce::ScopedLock sl (postLock);

    if (overflow.empty())
    {
        const auto scope = taskQueue.write (1);

        // A request for a single slot is met by the first block whenever there is room, so the
        // second needs no check. The slot becomes visible to the reader when scope is destroyed on
        // return, after the job was moved in.
        if (scope.blockSize1 > 0)
        {
            taskSlots[(size_t) scope.startIndex1] = std::move (job);
            return true;
        }
    }

    // Behind jobs that spilled over, everything queues there to keep the order.
    if (mayDrop && taskQueue.getNumReady() + (int) overflow.size() >= taskRingSize - 1)
        return false;

    // Droppable jobs come here too when earlier ones spilled over but the total has sunk below
    // what the ring can hold.
    overflow.push_back (std::move (job));
    // A copy of the size that getNumWaitingJobs and takeNextJob can read without postLock.
    overflowSize = (int) overflow.size();
    return true;
}

int DeviceManager::getNumWaitingJobs() const noexcept
{
    // Counts jobs not yet taken; the one that is running is no longer included.
    return taskQueue.getNumReady() + overflowSize.load();
}

void DeviceManager::wakeDeviceThread() noexcept
{
    deviceThreadSignal.notify();
}

// Keeps 1 <= shortest <= longest: (0, 0) becomes 1 and 1, and (5, 2) becomes 5 and 5.
void DeviceManager::setIdleWaits (int shortestMs, int longestMs) noexcept
{
    shortestIdleWait = std::max (1, shortestMs);
    longestIdleWait = std::max (shortestIdleWait.load(), longestMs);
}

// Returns when the last job has been taken, which may be before it has finished. Not for the
// device thread, which would wait for itself.
void DeviceManager::waitForTaskQueue()
{
    while (getNumWaitingJobs() > 0)
        juce::Thread::sleep (1);
}

bool DeviceManager::takeNextJob (Job& job)
{
    // Every job in the ring was posted before every job in the overflow list.
    if (taskQueue.getNumReady() > 0)
    {
        const auto scope = taskQueue.read (1);
        auto& slot = taskSlots[(size_t) scope.startIndex1];
        job = std::move (slot);
        // A moved-from function may still hold its captures, so the slot is emptied now and not
        // when the ring comes round to it again.
        slot = nullptr;
        return true;
    }

    // Spares the thread the lock on passes where nothing has spilled over, which run() makes
    // constantly.
    if (overflowSize.load() == 0)
        return false;

    const juce::ScopedLock sl (postLock);

    if (overflow.empty())
        return false;

    job = std::move (overflow.front());
    overflow.pop_front();
    overflowSize = (int) overflow.size();
    return true;
}

void DeviceManager::run()
{
    Job job;
    int idleWaitMs = shortestIdleWait.load();

    // What the outputs send while a job or a device's values are handled
    // leaves together when that step ends.
    DatagramBatch batch;
    const DatagramBatch::Installed installedBatch (batch);

    while (!threadShouldExit())
    {
        // Relaxed is enough, as no other data is ordered by this counter.
        numLoopPasses.fetch_add (1, std::memory_order_relaxed);
        bool busy = false;

        // Takes one job per pass, so a long queue of jobs does not hold up the values the devices
        // have received.
        if (takeNextJob (job))
        {
            job();
            // Lets go of what the job captured, devices included, before the thread may go to
            // sleep.
            job = nullptr;
            batch.flush();
        }

        // By index and through a strong pointer: a listener may remove a device.
        for (size_t i = 0; i < devices.size(); ++i)
        {
            // Read without devicesLock, because the list changes on this thread alone while it
            // runs. The lock is for readers on other threads and for the changes they must not see
            // half done.
            const auto device = devices[i];
            // The dispatch stands left of the ||, so it runs for each device even when busy is
            // already true.
            busy = device->dispatchQueuedInputValues() > 0 || busy;
            batch.flush();
        }

        // Waits only when idle, so that a steady stream is never held back by the wait.
        if (busy || getNumWaitingJobs() > 0)
        {
            idleWaitMs = shortestIdleWait.load();
            continue;
        }

        // A wake-up that came during this pass ends the wait at once, so a
        // value queued after its device was drained is never slept through.
        idleWaitMs = juce::jlimit (shortestIdleWait.load(), longestIdleWait.load(), idleWaitMs);

        // The wait doubles with each idle pass, up to the longest. With limits of 2 and 10 ms it
        // goes 2, 4, 8, 10, 10, and a wake-up starts it at 2 again. The factor 1000 turns
        // milliseconds into microseconds.
        if (deviceThreadSignal.wait ((int64_t) idleWaitMs * 1000))
            idleWaitMs = shortestIdleWait.load();
        else
            idleWaitMs = (int) std::min<int64_t> ((int64_t) idleWaitMs * 2, longestIdleWait.load());
    }

    // Runs what was still queued at exit, including jobs that these jobs post. Callers of
    // callOnDeviceThreadWithoutDropping rely on this. Device values are no longer dispatched.
    while (takeNextJob (job))
    {
        job();
        job = nullptr;
        batch.flush();
    }
}

//==============================================================================
std::shared_ptr<Device> DeviceManager::makeDevice (const juce::ValueTree& deviceNode)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Copied out under the lock and called after its release, so a slow factory does not block
    // other users of the type table.
    DeviceFactory factory;
    {
        auto& table = deviceTypes();
        const juce::ScopedLock sl (table.lock);

        if (const auto* entry = table.find (deviceNode[DeviceIds::DeviceType].toString()))
            factory = entry->factory;
    }

    return factory ? factory (deviceNode) : nullptr;
}

bool DeviceManager::createDevice (const juce::ValueTree& deviceNode)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // True for a new device whose node is added to the project later. False for nodes that
    // loadDevices found there, which countProjectDevices counts already and which the limit does
    // not refuse here.
    const bool joins = !state.isValid() || !deviceNode.isAChildOf (state);

    if (joins && countProjectDevices() >= maxDevices)
    {
        refuseDevice();
        return false;
    }

    auto made = makeDevice (deviceNode);

    // A type without a class leaves its node in the project, without a device.
    if (made == nullptr)
        return false;

    auto device = releasedOnMessageThread (std::move (made));
    // Drops the entries of destroyed devices, so the list does not grow with each device made.
    madeDevices.erase (
        std::remove_if (madeDevices.begin(), madeDevices.end(), [] (const auto& weak) { return weak.expired(); }),
        madeDevices.end());
    // Lets removeAllDevices reach a device that is connected but whose job below has not run yet.
    madeDevices.push_back (device);

    // Holds the place of a node that is not in the tree yet, so several devices made in a row
    // cannot pass the limit together. addDeviceOnDeviceThread's callback takes it back.
    if (joins)
        ++numJoining;

    device->connect();

    // Never dropped: a lost job would leave a connected device out of the list for good.
    callOnDeviceThreadWithoutDropping ([this, device, joins] { addDeviceOnDeviceThread (device, joins); });
    // The device is connected by now, but getDevice finds it only after the job has run.
    return true;
}

// Counts nodes, so a device whose type could not be made takes up a place too. With 3 device nodes
// and 2 devices still joining, the result is 5.
int DeviceManager::countProjectDevices() const
{
    int count = numJoining;

    for (const auto& child : state)
        if (child.hasType (ModelIds::DEVICE))
            ++count;

    return count;
}

void DeviceManager::refuseDevice()
{
    // A preset or a file may bring many devices at once: one notice tells of all.
    if (numRefused++ > 0)
        return;

    ThreadJobs::postToMessageThread (
        []
        {
            auto* manager = getInstanceWithoutCreating();

            if (manager == nullptr || manager->numRefused == 0)
                return;

            // Back to zero, so the next refusal posts a new notice. Three refusals before this
            // callback runs give one notice that speaks of 3 devices.
            const int refused = std::exchange (manager->numRefused, 0);
            DialogService::showNotice ("Too Many Devices",
                                       "Zarvin runs at most " + juce::String (maxDevices) + " devices at a time: " +
                                           (refused == 1 ? juce::String ("the new device was")
                                                         : juce::String (refused) + " new devices were") +
                                           " not added.",
                                       DialogService::Icon::NoIcon);
        });
}

void DeviceManager::addDeviceOnDeviceThread (std::shared_ptr<Device> device, bool joins)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    {
        const juce::ScopedLock sl (devicesLock);
        devices.push_back (device);
    }

    // Holds the device weakly, so a waiting callback does not keep alive a device that was removed
    // in the meantime.
    ThreadJobs::postToMessageThread (
        [weak = std::weak_ptr<Device> (device), joins]
        {
            const auto added = weak.lock();
            auto* manager = getInstanceWithoutCreating();

            if (manager == nullptr)
                return;

            // Comes before the checks that may return early: the place must be given back even
            // when the device is gone, or the limit would count it from then on.
            if (joins)
                manager->numJoining = juce::jmax (0, manager->numJoining - 1);

            // A device of a project replaced meanwhile never joins the new one.
            if (added == nullptr || added->isRemoved() || manager->getIndexOf (added.get()) < 0)
                return;

            auto node = added->getTree();

            // A device loaded from a project has its node in the tree already; just a new one is
            // appended.
            if (manager->state.isValid() && !node.isAChildOf (manager->state))
                manager->state.appendChild (node, nullptr);

            // Tells the tree's listeners that the device is ready, without storing a property.
            node.sendPropertyChangeMessage (DeviceIds::DeviceAdded);
        });
}

namespace
{
/** A device type as a message names it: its display name when it has one,
    else the text read from the file. */
juce::String describeDeviceType (const juce::String& type)
{
    const auto displayName = DeviceManager::getDeviceTypeDisplayName (type);

    if (type.trim().isEmpty())
        return "(no type)";

    return DialogService::quote (displayName != "NAME-ERROR" ? displayName : type,
                                 DeviceManager::maxTypeTextInMessages);
}

juce::String describeLoadProblems (int numDeviceNodes, int numLeftOut, const juce::StringArray& unmadeTypes)
{
    juce::StringArray sentences;

    if (numLeftOut > 0)
        sentences.add ("This project has " + juce::String (numDeviceNodes) + " devices, more than the " +
                       juce::String (DeviceManager::maxDevices) + " Zarvin runs at a time: the first " +
                       juce::String (DeviceManager::maxDevices) + " were loaded and the other " +
                       juce::String (numLeftOut) + " left out (saving the project drops them).");

    if (!unmadeTypes.isEmpty())
    {
        // With 7 unmade types, the text names the first five and ends in "and 2 more".
        constexpr int namedTypes = 5;
        juce::StringArray named;

        for (int i = 0; i < juce::jmin (namedTypes, unmadeTypes.size()); ++i)
            named.add (unmadeTypes[i]);

        auto list = named.joinIntoString (", ");

        if (unmadeTypes.size() > namedTypes)
            list << " and " << (unmadeTypes.size() - namedTypes) << " more";

        sentences.add ("This version of Zarvin cannot make devices of the type" +
                       juce::String (unmadeTypes.size() > 1 ? "s " : " ") + list +
                       ", so they were not loaded; they stay in the project unchanged.");
    }

    return sentences.joinIntoString ("\n\n");
}
} // namespace

// Expects removeAllDevices to have been called for the previous project, since it does not remove
// old devices itself.
void DeviceManager::loadDevices (juce::ValueTree projectRoot)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Stops listening to the old tree first, so later changes to it no longer remove devices here.
    state.removeListener (this);

    auto node = projectRoot.getChildWithName (ModelIds::DEVICEMANGER);

    if (!node.isValid())
    {
        node = juce::ValueTree (ModelIds::DEVICEMANGER);
        projectRoot.appendChild (node, nullptr);
    }

    state = node;
    stateDefaults.applyTo (state);

    // The nodes past the limit leave the project before anything listens: they never had a device.
    juce::Array<int> deviceNodeIndexes;

    for (int i = 0; i < state.getNumChildren(); ++i)
        if (state.getChild (i).hasType (ModelIds::DEVICE))
            deviceNodeIndexes.add (i);

    const int numLeftOut = juce::jmax (0, deviceNodeIndexes.size() - maxDevices);

    // Goes backwards so that the indexes still to be used stay right. If the limit were 2 and
    // device nodes stood at 0, 3, 4 and 6, it would remove 6, then 4.
    for (int i = deviceNodeIndexes.size(); --i >= maxDevices;)
        state.removeChild (deviceNodeIndexes[i], nullptr);

    state.addListener (this);

    // Collected first, so that changes to the tree while devices are being made do not disturb the
    // loop.
    juce::Array<juce::ValueTree> children;

    for (const auto& child : state)
        if (child.hasType (ModelIds::DEVICE))
            children.add (child);

    juce::StringArray unmadeTypes;

    // These nodes are in the tree, so a false result means that the type made no device, not that
    // the limit was reached. A type that fails repeatedly is named once.
    for (const auto& child : children)
        if (!createDevice (child))
            unmadeTypes.addIfNotAlreadyThere (describeDeviceType (child[DeviceIds::DeviceType].toString()));

    if (numLeftOut == 0 && unmadeTypes.isEmpty())
        return;

    // Told once the load has finished and the window shows, without blocking it.
    ThreadJobs::postToMessageThread (
        [message = describeLoadProblems (deviceNodeIndexes.size(), numLeftOut, unmadeTypes)]
        { DialogService::showNotice ("Device Load Error", message, DialogService::Icon::NoIcon); });
}

void DeviceManager::removeDevice (int deviceUniqueId)
{
    // On the device thread the device is off the list when this returns; from other threads it
    // stays there until the job runs.
    if (isDeviceThread())
        removeDeviceOnDeviceThread (deviceUniqueId);
    else
        callOnDeviceThreadWithoutDropping ([this, deviceUniqueId] { removeDeviceOnDeviceThread (deviceUniqueId); });
}

void DeviceManager::removeDeviceOnDeviceThread (int deviceUniqueId)
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    std::shared_ptr<Device> device;
    {
        const juce::ScopedLock sl (devicesLock);
        const auto found =
            std::find_if (devices.begin(), devices.end(),
                          [deviceUniqueId] (const auto& d) { return d->getDeviceUniqueId() == deviceUniqueId; });

        // An id that is not listed is ignored, so removing a device twice does nothing the second
        // time.
        if (found == devices.end())
            return;

        device = *found;
        devices.erase (found);
    }

    // Called after the lock is released, so listeners do not run under it. The local pointer keeps
    // the device alive through the call.
    device->notifyRemoved();
}

void DeviceManager::removeAllDevices()
{
    // The devices let go of their ports now, not once the job below has run
    // and their last reference has gone: the next project's devices open the
    // same ports at once.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        for (const auto& weak : madeDevices)
        {
            if (const auto device = weak.lock())
            {
                // Marked before it disconnects: a pending callback of addDeviceOnDeviceThread
                // checks this mark and then leaves the node out of the new project.
                device->setRemoved (true);
                device->disconnect();
            }
        }

        madeDevices.clear();
    }

    // Runs behind the add jobs already queued, so those devices are listed and removed as well,
    // and ahead of the next project's, which stay.
    callOnDeviceThreadWithoutDropping (
        [this]
        {
            // The ids are copied first because each removal erases from the list being walked.
            juce::Array<int> ids;

            for (const auto& device : devices)
                ids.add (device->getDeviceUniqueId());

            for (const int id : ids)
                removeDeviceOnDeviceThread (id);
        });
}

bool DeviceManager::removeCurrentDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // The selected node names the device by its id: the device list has no
    // entry for a node whose type made no device, so positions may differ.
    const auto node = state.getChild ((int) state.getProperty (DeviceIds::CurrentDevice, -1));

    if (node.isValid())
    {
        const int id = idOf (node);
        auto& host = EngineHost::get();

        if (host.countDeviceReferences (id) > 0)
        {
            DialogService::Question question;
            question.title = "Device Is Used In Project";
            question.message = "This device is used in one or more mappings. If you continue, all the mappings that "
                               "involve this device will be deleted (even if they involve other devices). Do you "
                               "want to proceed?\n\n This action cannot be undone, so it is advised you save your "
                               "project first to avoid losing data.";
            question.buttons = {"Continue", "Cancel"};

            // An answer of 0 cancels: nothing has been changed up to here, and the caller gets
            // false.
            if (DialogService::askQuestion (question) == 0)
                return false;

            host.removeDeviceReferences (id);
        }

        if (const auto device = getDevice (id))
            device->setRemoved (true);
    }

    // Cleared before the node goes, as the index would otherwise select the node that moves into
    // its place.
    state.setProperty (DeviceIds::CurrentDevice, -1, nullptr);

    if (node.isValid())
        state.removeChild (node, nullptr);

    return true;
}

juce::ValueTree DeviceManager::makeConvertedProject (const juce::ValueTree& projectRoot, int deviceUniqueId,
                                                     const juce::String& newDeviceType)
{
    // All edits go to this copy, so the open project stays as it is. Nodes refer to shared data,
    // so setting a property on deviceNode changes the copy itself.
    auto copy = projectRoot.createCopy();
    juce::ValueTree deviceNode;

    for (const auto& child : copy.getChildWithName (ModelIds::DEVICEMANGER))
        if (child.hasProperty (DeviceIds::DeviceUniqueId) && idOf (child) == deviceUniqueId)
            deviceNode = child;

    // An unknown id gives an invalid tree, on which convertDevice does nothing.
    if (!deviceNode.isValid())
        return {};

    deviceNode.setProperty (DeviceIds::DeviceType, newDeviceType, nullptr);
    deviceNode.removeProperty (DeviceIds::UserDeviceName, nullptr);

    // Emptied but not removed, and not added to a node that lacks them.
    for (const auto& cleared : {DeviceIds::PostureTrainingSet, DeviceIds::CalibrationParameters})
        if (deviceNode.hasProperty (cleared))
            deviceNode.setProperty (cleared, juce::String(), nullptr);

    // Other nodes repeat the device's type beside its id, under a property that depends on the
    // kind of node, so they must change with it.
    const auto retype = [&] (const juce::Identifier& nodeType, const juce::Identifier& property)
    {
        juce::Array<juce::ValueTree> found;
        collectNodes (copy, nodeType, found);

        for (auto& node : found)
            if (idOf (node) == deviceUniqueId)
                node.setProperty (property, newDeviceType, nullptr);
    };

    retype (ModelIds::INPUTIDENTIFIER, DeviceIds::DeviceType);
    retype (ModelIds::DEVICEFEEDBACKOUTPUT, DeviceIds::DeviceIdentifier);
    return copy;
}

void DeviceManager::convertDevice (int deviceUniqueId, const juce::String& newDeviceType)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    auto& host = EngineHost::get();
    auto converted = makeConvertedProject (host.getProject(), deviceUniqueId, newDeviceType);

    // Converting loads the whole edited project again instead of swapping the one device.
    if (converted.isValid() && !host.loadProjectTree (converted))
        reportMissingHook ("the program that loads projects");
}

void DeviceManager::selectDevice (const juce::ValueTree& deviceNode)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    const auto parent = deviceNode.getParent();

    if (!state.isValid() || !parent.isValid())
        return;

    const int index = parent.indexOf (deviceNode);

    if (index >= state.getNumChildren())
        return;

    // Setting a property to the value it already has notifies nobody, so selecting the same device
    // again sends the message by hand.
    if (state.hasProperty (DeviceIds::CurrentDevice) && (int) state[DeviceIds::CurrentDevice] == index)
        state.sendPropertyChangeMessage (DeviceIds::CurrentDevice);
    else
        state.setProperty (DeviceIds::CurrentDevice, index, nullptr);
}

bool DeviceManager::isCurrentDevice (const juce::ValueTree& deviceNode) const
{
    JUCE_ASSERT_MESSAGE_THREAD;
    const auto parent = deviceNode.getParent();
    const int current = state.getProperty (DeviceIds::CurrentDevice, -1);
    return parent.isValid() && current >= 0 && parent.indexOf (deviceNode) == current;
}

//==============================================================================
std::shared_ptr<Device> DeviceManager::getDevice (int deviceUniqueId) const
{
    // The result is a strong pointer, so the caller may go on using the device after it leaves the
    // list.
    const juce::ScopedLock sl (devicesLock);

    for (const auto& device : devices)
        if (device->getDeviceUniqueId() == deviceUniqueId)
            return device;

    return nullptr;
}

// Counts positions in the device list, which can differ from those in the tree; null when out of
// range.
std::shared_ptr<Device> DeviceManager::getDeviceAt (int index) const
{
    const juce::ScopedLock sl (devicesLock);
    return juce::isPositiveAndBelow (index, (int) devices.size()) ? devices[(size_t) index] : nullptr;
}

int DeviceManager::getNumDevices() const
{
    const juce::ScopedLock sl (devicesLock);
    return (int) devices.size();
}

int DeviceManager::getDeviceIndex (int deviceUniqueId) const
{
    const juce::ScopedLock sl (devicesLock);

    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i]->getDeviceUniqueId() == deviceUniqueId)
            return (int) i;

    return -1;
}

// Compares addresses without reading through the pointer; null gives -1.
int DeviceManager::getIndexOf (const Device* device) const
{
    const juce::ScopedLock sl (devicesLock);

    for (size_t i = 0; i < devices.size(); ++i)
        if (device != nullptr && devices[i].get() == device)
            return (int) i;

    return -1;
}

// Searches the project, so it also finds nodes whose type made no device.
juce::ValueTree DeviceManager::getDeviceTree (int deviceUniqueId) const
{
    JUCE_ASSERT_MESSAGE_THREAD;
    for (const auto& child : state)
        if (child.hasProperty (DeviceIds::DeviceUniqueId) && idOf (child) == deviceUniqueId)
            return child;

    return {};
}

void DeviceManager::addInputListenerOnDeviceThread (int deviceUniqueId, const juce::String& inputId,
                                                    DeviceInput::Listener* listener)
{
    // The device is looked up when the job runs, so one whose add job was queued earlier is found.
    // The listener must still exist by then.
    callOnDeviceThreadWithoutDropping (
        [this, deviceUniqueId, inputId, listener]
        {
            if (const auto device = getDevice (deviceUniqueId))
                device->addInputListener (device->getInputIndex (inputId), listener);
        });
}

void DeviceManager::rebuildDeviceInputs (Device& device)
{
    // Captures the id, not the reference, since the device may be gone when the job runs.
    callOnDeviceThread (
        [this, id = device.getDeviceUniqueId()]
        {
            if (const auto found = getDevice (id))
                found->updateInputs();
        });
}

void DeviceManager::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    removeDevice (idOf (child));
}
