/*
 * Receives OSC messages on a UDP port and drives the device inputs the user defined. Edits on the
 * message thread become a fresh table of settings, stored by storePendingRoutes; updateInputs, on
 * the device thread, builds the device's inputs from it and publishes it. The receive thread
 * matches each message against the published table without a lock, and a count of readers tells
 * the publisher when the old table can go. Two timers run beside this: one measures the message
 * rate and reports unusable addresses, the other retries a port that could not be bound.
 */
#include "inputdevices/OSCInterface.h"
#include "core/IconIndex.h"
#include "devices/DeviceFamily.h"
#include "devices/ThreadJobs.h"

#include "core/DialogService.h"
#include "core/InputType.h"
#include "core/Utf8Text.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "inputdevices/OscInterfaceIds.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <thread>
#include <utility>

namespace
{
const juce::String deviceName{"OSC Device"};

/** The ports devices could not bind, told together once the message loop
    turns: a project of many devices on one busy port gives one notice. The
    devices alive, to name one of them that holds a port. */
struct BusyPorts
{
    juce::Array<int> ports;
    bool noticePosted = false;
    juce::Array<const OSCInterface*> devices;
};

BusyPorts& busyPorts()
{
    // Shared by all devices of this type and without a lock, so it belongs to the message thread.
    static BusyPorts busy;
    return busy;
}

void tellBusyPort (int port)
{
    auto& busy = busyPorts();
    busy.ports.addIfNotAlreadyThere (port);

    // While a notice waits, further ports only join the list it will read.
    if (std::exchange (busy.noticePosted, true))
        return;

    ThreadJobs::postToMessageThread (
        []
        {
            // The flag and the list are reset before the notice is shown, so a port that fails
            // while it is open gets a notice of its own.
            auto& pending = busyPorts();
            pending.noticePosted = false;
            auto ports = std::exchange (pending.ports, {});

            if (ports.isEmpty())
                return;

            ports.sort();
            juce::StringArray names;

            for (const int port : ports)
                names.add (juce::String (port));

            const OSCInterface* holder = nullptr;

            // A holder is named only when a single port failed; for several ports the general text
            // is used.
            for (const auto* device : pending.devices)
                if (ports.size() == 1 && device->getBoundPort() == ports[0])
                    holder = device;

            juce::String message;

            if (holder != nullptr)
                message = "The " + deviceName + " cannot receive on port " + names[0] + ": the " + deviceName + " " +
                          DialogService::quote (holder->getTree()[DeviceIds::UserDeviceName].toString()) +
                          " uses it. It tries again every 1.5 seconds.";
            else if (ports.size() == 1)
                message = "The " + deviceName + " cannot receive on port " + names[0] +
                          ": another program uses it, or it is not allowed. It tries again every 1.5 seconds.";
            else
                message = "The " + deviceName + "s cannot receive on ports " + names.joinIntoString (", ") +
                          ": other programs or " + deviceName +
                          "s use them, or they are not allowed. They try again every 1.5 seconds.";

            DialogService::showNotice (deviceName, message, DialogService::Icon::WarningIcon);
        });
}

uint32_t hashOf (const char* data, size_t size) noexcept
{
    uint32_t hash = 2166136261u; // FNV-1a

    // Stops at the first zero byte, which ends the address in an OSC message, so the same address
    // with different arguments gives the same hash.
    for (size_t i = 0; i < size && data[i] != 0; ++i)
        hash = (hash ^ (unsigned char) data[i]) * 16777619u;

    return hash;
}
} // namespace

OSCInterface::OSCInterface (const juce::ValueTree& deviceNode)
    : Device (OscInterfaceIds::deviceType, deviceName)
{
    addRequiredChild (OscInterfaceIds::OSCINPUTSET);
    addProperty (OscInterfaceIds::ReceivePort, defaultReceivePort);
    // An empty table is published first, because setTree leads to connectReceiver and messages may
    // arrive from then on.
    publishRoutes (std::make_unique<Routes>());
    busyPorts().devices.add (this);
    setTree (deviceNode);
    startTimer (rateTimerId, rateIntervalMs);
}

OSCInterface::~OSCInterface()
{
    // A notice still waiting to be shown must not find this device in the list.
    busyPorts().devices.removeFirstMatchingValue (this);

    // Nothing may call in from the receive thread while the members go.
    receiver.disconnect();
    stopTimer (rateTimerId);
    stopTimer (retryTimerId);
    cancelPendingUpdate();
    oscInputs.clear();
    routes = nullptr;
}

const DeviceFamily& OSCInterface::getFamily()
{
    // Built once, on the first call; later calls return the same object.
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = OscInterfaceIds::deviceType;
        family.listName = deviceName;
        family.make = DeviceFamily::factoryOf<OSCInterface>();
        family.kinds = {{8, -1, "OSC Device", Icons::oscDevice}};
        family.menuSection = "OSC";
        return family;
    }();
    return description;
}

void OSCInterface::registerDeviceType()
{
    DeviceFamilies::registerFactory (getFamily());
}

//==============================================================================
void OSCInterface::rebuildFromTree()
{
    receivePort = (int) getProperty (OscInterfaceIds::ReceivePort);
    oscInputs.clear();

    // Binding fills the nodes' missing properties, which this device hears:
    // one rebuild at the end is enough.
    const juce::ScopedValueSetter<bool> binding (bindingInputs, true);

    // When the child is missing this is an invalid tree, which has no children, so the loop does
    // nothing.
    const auto inputSet = getTree().getChildWithName (OscInterfaceIds::OSCINPUTSET);

    for (const auto& child : inputSet)
    {
        // Tested before the child's type, so once the list is full any further child ends the
        // loop.
        if (oscInputs.size() >= maxInputs)
        {
            std::cerr << "Zarvin: " << deviceName << " keeps the first " << maxInputs << " of "
                      << inputSet.getNumChildren() << " inputs" << std::endl;
            break;
        }

        if (child.hasType (OscInterfaceIds::OSCINPUT))
            oscInputs.add (new OSCInput (child));
    }

    // Only stores the settings. The device's inputs are made from them when updateInputs runs,
    // which connect arranges for a new device.
    storePendingRoutes();
    connectReceiver();
}

bool OSCInterface::addInput()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (oscInputs.size() >= maxInputs)
        return false;

    juce::ValueTree node (OscInterfaceIds::OSCINPUT);
    // The input is bound while its node has no parent, so the properties it fills in are not heard
    // by this device and cause no rebuild of their own.
    oscInputs.add (new OSCInput (node));
    getTree().getOrCreateChildWithName (OscInterfaceIds::OSCINPUTSET, nullptr).appendChild (node, nullptr);
    postUpdateInputs();
    return true;
}

void OSCInterface::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (OscInterfaceIds::OSCINPUT))
    {
        // Set while rebuildFromTree binds the nodes; it stores the settings itself once all are
        // bound.
        if (bindingInputs)
            return;

        // The input has already taken the change: its node heard it first.
        postUpdateInputs();
    }
    else if (tree == getTree() && property == OscInterfaceIds::ReceivePort)
    {
        receivePort = (int) tree[property];
        connectReceiver();
    }
}

void OSCInterface::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (!child.hasType (OscInterfaceIds::OSCINPUT))
        return;

    for (auto* input : oscInputs)
    {
        if (input->getTree() == child)
        {
            // Only marked here; postUpdateInputs removes it from the list before it stores the new
            // settings.
            input->markForDeletion();
            break;
        }
    }

    postUpdateInputs();
}

//==============================================================================
void OSCInterface::connectReceiver()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // After disconnect, neither a changed port nor a late retry may bind again.
    if (disconnected)
        return;

    // A port outside 1..65535 would wrap or bind any free port: it counts as one that cannot be bound.
    const bool bound = receivePort > 0 && receivePort <= 65535 && receiver.connect (receivePort);

    if (bound)
    {
        stopTimer (retryTimerId);
        // Forgotten on success, so that a later failure on the same port is told again.
        reportedBusyPort = -1;
        return;
    }

    receiver.disconnect(); // a failed connect has closed it already; a port out of range has not

    // A timer already running is left alone, since starting it again would put off the next
    // attempt.
    if (!isTimerRunning (retryTimerId))
        startTimer (retryTimerId, retryIntervalMs);

    // Each retry comes through here; without this test the user would get the same notice every
    // time.
    if (reportedBusyPort != receivePort)
    {
        reportedBusyPort = receivePort;
        tellBusyPort (receivePort);
    }
}

void OSCInterface::disconnect()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Set before the receiver closes, and tested at the start of connectReceiver.
    disconnected = true;
    stopTimer (retryTimerId);
    receiver.disconnect();
}

int OSCInterface::getBoundPort() const
{
    JUCE_ASSERT_MESSAGE_THREAD;
    return receiver.isConnected() ? receiver.getPort() : -1;
}

//==============================================================================
void OSCInterface::purgeDeletedInputs()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Runs backwards because removing an input moves the later ones down by one.
    for (int i = oscInputs.size(); --i >= 0;)
        if (oscInputs.getUnchecked (i)->isMarkedForDeletion())
            oscInputs.remove (i);
}

void OSCInterface::storePendingRoutes()
{
    // The table is filled outside the lock, which then covers only the exchange of the pointer, so
    // the device thread hardly waits. A finished table is not changed again.
    auto next = std::make_shared<Routes>();
    next->inputs.reserve ((size_t) oscInputs.size());

    for (auto* input : oscInputs)
        next->inputs.push_back (input->getSettings());

    const std::lock_guard<std::mutex> lock (pendingLock);
    pendingRoutes = std::move (next);
}

void OSCInterface::postUpdateInputs()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Purged first, so that the settings of a removed input do not reach the new table.
    purgeDeletedInputs();
    storePendingRoutes();

    auto* manager = DeviceManager::getInstanceWithoutCreating();
    if (manager == nullptr)
    {
        // Without a device manager the device cannot be looked up by its id, so the rebuild runs
        // at once on the calling thread.
        updateInputs();
        return;
    }

    // One rebuild waits at a time: it takes the settings stored last, so the
    // edits made meanwhile need no job of their own.
    if (rebuildPosted->exchange (true))
        return;

    // The job looks the device up by its id when it runs, so one removed meanwhile is passed over.
    // The flag is shared with the job and stays valid without the device.
    const bool posted = ThreadJobs::postDroppableToDeviceThread (
        [manager, id = getDeviceUniqueId(), flag = rebuildPosted]
        {
            flag->store (false); // before the settings are read: a later edit posts again
            if (const auto device = manager->getDevice (id))
                device->updateInputs();
        });

    if (!posted)
        rebuildPosted->store (false); // the ring was full: the next edit tries again
}

void OSCInterface::connect()
{
    if (DeviceManager::getInstanceWithoutCreating() == nullptr)
    {
        updateInputs();
        return;
    }

    // Posted before the device joins the list, so the inputs exist before anyone can listen to one.
    ThreadJobs::postToDeviceThread (
        [weak = weak_from_this()]
        {
            // The weak pointer lets the device go before the job runs. If this turns out to be the
            // last reference, the destructor must still run on the message thread, hence the
            // handover below.
            if (auto self = weak.lock())
            {
                self->updateInputs();
                ThreadJobs::releaseOnMessageThread (std::move (self));
            }
        });
}

void OSCInterface::updateInputs()
{
    ZARVIN_ASSERT_DEVICE_THREAD;
    // Keeps rebuilds apart: clearing, adding and publishing must not mix with those of another
    // call.
    const std::lock_guard<std::mutex> rebuild (rebuildLock);

    std::shared_ptr<const Routes> definitions;
    {
        const std::lock_guard<std::mutex> lock (pendingLock);
        // Takes a share of the table, so an edit that replaces pendingRoutes during the rebuild
        // does not pull it away.
        definitions = pendingRoutes;
    }

    if (definitions == nullptr)
        return;

    // Collected before the inputs are cleared, for the call at the end.
    const auto listeners = getAllInputListeners();
    clearInputs();

    juce::StringArray setNames;
    for (const auto& input : definitions->inputs)
        setNames.addIfNotAlreadyThere (input.inputSetName);
    // Sorted without regard to case, yet names that differ only in case stay separate sets, as the
    // duplicate test above is exact.
    setNames.sort (true);

    // Published as one table once all are there.
    std::vector<NewInput> added;
    const auto add = [&] (const juce::Identifier& id, const juce::String& description, int type, int set)
    {
        // Inputs beyond the limit are left out without a message.
        if ((int) added.size() < maxDeviceInputs)
            added.push_back ({id, description, type, set});
    };

    // One pass over the definitions for each set name, so the inputs of a set lie together and
    // keep the user's order within it.
    for (const auto& setName : setNames)
    {
        const int set = addInputSet (setName);

        for (const auto& input : definitions->inputs)
        {
            if (input.inputSetName != setName)
                continue;

            if (input.inputType == toInt (InputType::qualifierSet))
            {
                // A set of three items takes four places in the list: three qualifiers, then the
                // state input that carries the selected position.
                for (int k = 0; k < input.itemIdentifiers.size(); ++k)
                    add (input.itemIdentifiers.getReference (k), input.itemNames[k], toInt (InputType::qualifier), set);

                // The state input belongs to no input set, which the -1 stands for.
                add (input.identifier, "State_" + input.identifier.toString(), input.inputType, -1);
            }
            else if (isInputType (input.inputType))
            {
                add (input.identifier, input.description, input.inputType, set);
            }
        }
    }

    // The inputs come before the routes: a message matched against the new table then finds the
    // inputs it writes to.
    addInputs (added);
    publishRoutes (std::move (definitions));

    // Told last, when both the inputs and the routes are the new ones.
    for (auto* listener : listeners)
        listener->deviceInputsChanged();

    // The tree belongs to the message thread, so its notification is passed on to
    // handleAsyncUpdate there.
    triggerAsyncUpdate();
}

void OSCInterface::publishRoutes (std::shared_ptr<const Routes> next)
{
    // The settings stored for the rebuild are the ones published: one copy.
    const auto old = std::exchange (publishedRoutes, next);
    // The receive thread gets a plain pointer and takes no share of the table; publishedRoutes
    // owns the new one, and old keeps the previous one alive until the wait below is over.
    routes = next.get();

    // A reader that counted itself after the switch sees the new settings;
    // one that counted itself before may still walk the old ones. A message
    // takes microseconds to match.
    while (routeReaders.load() != 0)
        std::this_thread::yield();
}

void OSCInterface::handleAsyncUpdate()
{
    // No property value changes here: the message only tells the tree's listeners that the list of
    // inputs is new.
    getTree().sendPropertyChangeMessage (DeviceIds::DeviceInputsUpdated);
}

//==============================================================================
void OSCInterface::datagramReceived (const char* data, size_t size, uint32_t)
{
    // Any sender may drive the device: that is what it is for. Many wrap
    // their messages in bundles: each message inside counts as one sent alone.
    if (takeMessage (data, size) != OscInterfaceDatagram::Kind::bundle)
        return;

    if (!OscInterfaceDatagram::forEachBundledMessage (
            data, size, [this] (const char* element, size_t length) { takeMessage (element, length); }))
        ++datagramsIgnored;
}

OscInterfaceDatagram::Kind OSCInterface::takeMessage (const char* data, size_t size)
{
    // The message object is a member used again for each datagram, so its contents last only until
    // the next read.
    const auto kind = OscInterfaceDatagram::read (data, size, message);

    switch (kind)
    {
        case OscInterfaceDatagram::Kind::message:
            // The rate timer empties this counter each time, while messagesReceived keeps adding
            // up.
            ++messageCounter;
            ++messagesReceived;
            matchMessage (message);
            break;

        case OscInterfaceDatagram::Kind::bundle:
            break;

        case OscInterfaceDatagram::Kind::unusable:
            noteUnusableAddress (data, size);
            ++datagramsIgnored;
            break;

        case OscInterfaceDatagram::Kind::malformed:
            ++datagramsIgnored;
            break;
    }

    return kind;
}

void OSCInterface::matchMessage (const OscMessage& received) noexcept
{
    // Counted before the pointer is loaded: in the other order, publishRoutes could see no reader
    // and free the table in between. Each path must reach the matching decrement at the end, or
    // publishRoutes would wait for ever.
    routeReaders.fetch_add (1);

    if (const auto* current = routes.load())
    {
        const auto numArguments = received.arguments.size();

        for (const auto& input : current->inputs)
        {
            // The index counts from 0, so an input with index 1 ignores a message of one argument.
            // The loop goes on after a match: two inputs on one address can take arguments 0 and 1
            // of the same message.
            if (input.argumentIndex < 0 || (size_t) input.argumentIndex >= numArguments ||
                input.address != received.address)
                continue;

            input.deliver (*this, received.arguments[(size_t) input.argumentIndex]);
        }
    }

    routeReaders.fetch_sub (1);
}

void OSCInterface::noteUnusableAddress (const char* data, size_t size) noexcept
{
    const uint32_t hash = hashOf (data, size);
    const auto noticed = noticedAddressHashes.begin() + numNoticedAddresses;

    // Each address is noted once, up to maxAddressNotices of them; later ones are still counted as
    // ignored but no longer named.
    if (numNoticedAddresses >= maxAddressNotices || std::find (noticedAddressHashes.begin(), noticed, hash) != noticed)
        return;

    noticedAddressHashes[(size_t) numNoticedAddresses++] = hash;

    // describeAddress builds a short string; only the first datagram of each address gets here.
    const auto text = OscInterfaceDatagram::describeAddress (data, size);
    // Carries the text to the message thread without a lock. The slot is handed over when scope
    // ends, after the text and its final zero are written. With no free slot the notice is
    // dropped.
    const auto scope = noticeFifo.write (1);

    if (scope.blockSize1 > 0)
    {
        auto& slot = noticeTexts[(size_t) scope.startIndex1];
        // Leaves one byte for the final zero; a longer address is cut.
        const size_t length = std::min (text.size(), slot.size() - 1);
        std::memcpy (slot.data(), text.data(), length);
        slot[length] = 0;
    }
}

void OSCInterface::reportIgnoredAddresses()
{
    // Empties the queue one slot at a time; each slot is given back at the end of its turn, when
    // its text has been copied.
    for (;;)
    {
        const auto scope = noticeFifo.read (1);
        if (scope.blockSize1 == 0)
            return;

        const auto& slot = noticeTexts[(size_t) scope.startIndex1];
        // Text that is not UTF-8, as after a cut inside a character, is shown as a question mark.
        const auto text = Utf8Text::decode (slot.data(), std::strlen (slot.data())).value_or ("?");
        ignoredAddresses.add (text);
        std::cerr << "Zarvin: " << deviceName << " on port " << receivePort << " ignores messages to \"" << text
                  << "\": an address or argument type it cannot use" << std::endl;
    }
}

void OSCInterface::timerCallback (int timerId)
{
    if (timerId == rateTimerId)
    {
        // Reads and clears in one step, so a message counted at that moment falls into this period
        // or the next and is not lost.
        messagesInLastSecond = messageCounter.exchange (0);
        reportIgnoredAddresses();
    }
    else if (timerId == retryTimerId)
    {
        // A success stops this timer; a failure leaves it running.
        connectReceiver();
    }
}
