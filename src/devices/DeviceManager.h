#pragma once

#include "devices/Device.h"
#include "devices/TreeDefaults.h"

#include <juce_events/juce_events.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

/** Owns the running devices and the "DeviceManager" thread, which drains
    every device's value queue, runs the mapping chain and runs the jobs
    posted with callOnDeviceThread, one per pass, in the order posted.

    The thread sleeps only while nothing waits, and a value queued by a
    device or a job posted ends the sleep at once. The loop has no work of
    its own schedule, so the sleep lengthens from 1 ms to 64 ms while nothing
    arrives, which keeps an idle program off the processor.

    Threads: callOnDeviceThread*, getDevice*, getNumDevices and the index
    look-ups from any thread; the device list changes only in jobs on the
    "DeviceManager" thread; everything that touches the tree on the message
    thread. Devices are always destroyed on the message thread, whoever lets
    go of them last, because their nodes and juce::Values live there. */
class DeviceManager : private juce::Thread, private juce::ValueTree::Listener
{
public:
    using Job = std::function<void()>;
    using DeviceFactory = std::function<std::shared_ptr<Device> (const juce::ValueTree& deviceNode)>;

    static constexpr int taskRingSize = 4096;
    /** The most devices a project runs: each may bind ports and start a
        receive thread. A loaded project keeps its first "DEVICE" nodes up to
        this many and leaves the others out; a device joining a full project
        is refused. */
    static constexpr int maxDevices = 64;
    /** How long a device type read from a file may be when a message names it. */
    static constexpr int maxTypeTextInMessages = 40;
    static constexpr int shortestIdleWaitMs = 1;
    static constexpr int longestIdleWaitMs = 64;

    /** The one instance, made on first use; nullptr while it is being made. */
    static DeviceManager* getInstance();
    static DeviceManager* getInstanceWithoutCreating() noexcept;

    /** Shut-down: stops the thread after running the jobs still queued. Message thread. */
    static void deleteInstance();

    //==============================================================================
    /** Adds a device family to the factory: DeviceType text (compared
        exactly), the name the menus show, and the function that makes the
        device from its node (the device binds the node). Call at start-up. */
    static void registerDeviceType (const juce::String& deviceType, const juce::String& displayName,
                                    DeviceFactory factory);

    /** The DeviceType texts that have a factory, in the table's order. */
    static juce::StringArray getDeviceTypes();

    /** Makes the device of a node by its DeviceType, neither connected nor
        added to the list; null for a type without a factory. Message thread. */
    static std::shared_ptr<Device> makeDevice (const juce::ValueTree& deviceNode);

    /** "NAME-ERROR" for a type that has no display name. */
    static juce::String getDeviceTypeDisplayName (const juce::String& deviceType);

    //==============================================================================
    /** Any thread. Queues a job for the "DeviceManager" thread and wakes it;
        when 4095 jobs wait already it is dropped and false is returned. */
    bool callOnDeviceThread (Job job);

    /** Any thread. For jobs that detach or release objects: never dropped; a
        full ring spills into an overflow list that keeps the posting order. */
    void callOnDeviceThreadWithoutDropping (Job job);

    int getNumWaitingJobs() const noexcept;

    /** Any thread, without a lock or an allocation: ends the "DeviceManager"
        thread's sleep, or its next one when it is busy. Devices call it when
        a value joins an empty queue. */
    static void wakeDeviceThread() noexcept;

    /** How long the idle thread sleeps before it looks again by itself: the
        first sleep after work, and the longest that the sleeps grow to
        (shortestIdleWaitMs and longestIdleWaitMs unless changed). A sleep
        already begun keeps its length. */
    void setIdleWaits (int shortestMs, int longestMs) noexcept;

    /** Passes the thread's loop has made: shows whether an idle thread sleeps. */
    uint64_t getNumLoopPasses() const noexcept { return numLoopPasses.load (std::memory_order_relaxed); }

    /** Message thread. Reads the names of the system's MIDI outputs and posts
        a job that hands them to the midiOutputsListed hook (the MIDI output
        manager's updateAvailableOutputs). */
    void postMidiOutputList();

    /** Sleeps 1 ms at a time until no job waits. */
    void waitForTaskQueue();

    bool isDeviceThread() const noexcept { return juce::Thread::getCurrentThreadId() == getThreadId(); }

    //==============================================================================
    /** Message thread. Makes the device of a node by its DeviceType, connects
        it and adds it to the list; an unknown type makes nothing. A node not
        yet in the project is appended to the device list once the device is
        in; when the project has maxDevices already it is refused and the user
        told. False when no device was made. */
    bool createDevice (const juce::ValueTree& deviceNode);

    /** Message thread. Binds to the root's "DEVICEMANGER" node (made when
        missing) and creates its devices: the first maxDevices "DEVICE" nodes,
        the others are removed from the project. The user is told, in one
        notice that does not block, how many were left out and which device
        types could not be made. */
    void loadDevices (juce::ValueTree projectRoot);

    /** Removes the device with this id on the "DeviceManager" thread (posted
        from other threads); its listeners hear deviceRemoved there. */
    void removeDevice (int deviceUniqueId);

    /** Posts the removal of every device in the list. Called on the message
        thread, every device made since the last call (in the list or on its
        way there) is first marked removed and disconnected at once, so its
        ports are free for the next project's devices when this returns. */
    void removeAllDevices();

    /** Message thread. Removes the selected device, asking first when
        mappings use it; false when the user cancelled. */
    bool removeCurrentDevice();

    /** Message thread. Loads the project again with the device turned into another type. */
    void convertDevice (int deviceUniqueId, const juce::String& newDeviceType);

    /** The project copy convertDevice loads: the device and every mapping reference to it take the new type. */
    static juce::ValueTree makeConvertedProject (const juce::ValueTree& projectRoot, int deviceUniqueId,
                                                 const juce::String& newDeviceType);

    /** Message thread. */
    void selectDevice (const juce::ValueTree& deviceNode);
    bool isCurrentDevice (const juce::ValueTree& deviceNode) const;

    //==============================================================================
    /** Any thread: the device with that id, kept alive while the caller holds it. */
    std::shared_ptr<Device> getDevice (int deviceUniqueId) const;
    std::shared_ptr<Device> getDeviceAt (int index) const;
    int getNumDevices() const;
    int getDeviceIndex (int deviceUniqueId) const;
    int getIndexOf (const Device* device) const;

    /** Message thread. The "DEVICE" node with that id, invalid when none. */
    juce::ValueTree getDeviceTree (int deviceUniqueId) const;

    /** Message thread. The project's "DEVICEMANGER" node. */
    juce::ValueTree getState() const { return state; }

    /** Posts a job that adds the listener to the device's input (nothing when either is missing). */
    void addInputListenerOnDeviceThread (int deviceUniqueId, const juce::String& inputId,
                                         DeviceInput::Listener* listener);

    /** Posts a job that rebuilds the device's inputs, if it is still in the list then. */
    void rebuildDeviceInputs (Device& device);

private:
    DeviceManager();
    ~DeviceManager() override;

    bool post (Job&& job, bool mayDrop);
    bool queueJob (Job&& job, bool mayDrop);
    void run() override;
    bool takeNextJob (Job& job);
    void addDeviceOnDeviceThread (std::shared_ptr<Device> device, bool joins);
    void removeDeviceOnDeviceThread (int deviceUniqueId);
    int countProjectDevices() const;
    void refuseDevice();

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    // Jobs: a fixed ring for the common case, an overflow list only for jobs
    // that must not be dropped. Once the overflow list holds a job every
    // later post goes there too, so jobs keep their order.
    juce::AbstractFifo taskQueue{taskRingSize};
    std::array<Job, taskRingSize> taskSlots;
    std::deque<Job> overflow;
    std::atomic<int> overflowSize{0};
    juce::CriticalSection postLock;

    // Changed only on the "DeviceManager" thread, which reads it without the lock.
    std::vector<std::shared_ptr<Device>> devices;
    mutable juce::CriticalSection devicesLock;

    std::atomic<uint64_t> numLoopPasses{0};
    std::atomic<int> shortestIdleWait{shortestIdleWaitMs}, longestIdleWait{longestIdleWaitMs};

    TreeDefaults stateDefaults;
    juce::ValueTree state;

    // Message thread only: every device made since the last removeAllDevices,
    // how many new nodes wait to join the project, and devices refused since
    // the last notice about it.
    std::vector<std::weak_ptr<Device>> madeDevices;
    int numJoining = 0;
    int numRefused = 0;

    JUCE_DECLARE_NON_COPYABLE (DeviceManager)
};
