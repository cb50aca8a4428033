/*
 * Turns values from several device inputs into moved, triggered and released calls for listeners.
 * Tree changes arrive on the message thread, which posts jobs to the device thread; these resolve
 * each identifier, register for its input and post the validity back. From then on a device value
 * finds its identifiers by device and index and runs a movement, event or qualifier step, which
 * checks whether the combination is active before calling listeners. The identifier array belongs
 * to the device thread, the tree and rebuild flags to the message thread; atomics and the copied
 * listener list cross between them.
 */
#include "model/InputCombination.h"

#include "core/ModelIds.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "devices/ThreadJobs.h"
#include "model/MappingClock.h"

#include <algorithm>

namespace
{
int inputTypeOf (const juce::ValueTree& identifierNode)
{
    return (int) identifierNode.getProperty (ModelIds::InputType);
}

int deviceIdOf (const juce::ValueTree& identifierNode)
{
    return (int) identifierNode.getProperty (DeviceIds::DeviceUniqueId);
}

juce::Identifier inputNameOf (const juce::ValueTree& identifierNode)
{
    // A juce::Identifier must not be built from an empty text, so a missing name becomes the null
    // Identifier.
    const auto name = identifierNode.getProperty (ModelIds::InputId).toString();
    return name.isEmpty() ? juce::Identifier() : juce::Identifier (name);
}

// Finds the device only while it runs; message thread.
std::shared_ptr<Device> findRunningDevice (int deviceUniqueId)
{
    return DeviceManager::getInstance()->getDevice (deviceUniqueId);
}

// Compared unsigned, so -1 is never a valid index.
bool isInputIndexOf (const Device& device, int index)
{
    return (unsigned) index < (unsigned) device.getNumInputs();
}
} // namespace

InputCombination::InputCombination()
    : PropertyOwner (ModelIds::INPUTCOMBINATION)
{
    addProperty (ModelIds::Valid, true);
    // Stored as the double nearest the single-precision 0.4, as projects have it.
    addProperty (ModelIds::InputEventThreshold, (double) 0.4f);
}

InputCombination::~InputCombination() = default;

void InputCombination::addListener (Listener* listener)
{
    changeListeners (
        [listener] (ListenerList& list)
        {
            // Adding a listener twice leaves one entry, so a single removal is enough. The change
            // may run more than once on fresh copies, so it must depend only on the list it is
            // given.
            if (std::find (list.begin(), list.end(), listener) == list.end())
                list.push_back (listener);
        });
}

void InputCombination::removeListener (Listener* listener)
{
    changeListeners (
        [listener] (ListenerList& list)
        {
            if (const auto found = std::find (list.begin(), list.end(), listener); found != list.end())
                list.erase (found);
        });
}

void InputCombination::changeListeners (const std::function<void (ListenerList&)>& change)
{
    auto current = std::atomic_load (&listeners);

    for (;;)
    {
        auto changed = std::make_shared<ListenerList> (*current);
        change (*changed);

        // When another thread published first, the failed exchange loads that newer list into
        // current, and the change is applied again to a copy of it. Neither thread's change is
        // lost, and a spurious failure only costs another round.
        if (std::atomic_compare_exchange_weak (&listeners, &current, std::shared_ptr<const ListenerList> (changed)))
            return;
    }
}

bool InputCombination::isListening (Listener* listener) const
{
    const auto current = std::atomic_load (&listeners);
    return std::find (current->begin(), current->end(), listener) != current->end();
}

//==============================================================================
void InputCombination::rebuildFromTree()
{
    // While no resolution job has been posted since the last detach, there is nothing to undo on
    // the device thread and the tree can be read at once. Otherwise the old identifiers must be
    // detached there first, or they would stay registered beside the new ones.
    if (!mayHoldIdentifiers)
    {
        validate();
        return;
    }

    if (shuttingDown || rebuildPending)
        return;

    // Set before posting, so further requests fold into this rebuild. Children added or changed in
    // the meantime are still picked up, because validate reads the tree only after the detach.
    rebuildPending = true;
    ThreadJobs::callOnDeviceThread (weak_from_this(),
                                    [] (InputCombination& self)
                                    {
                                        self.detachFromDevices();
                                        ThreadJobs::callOnMessageThread (self.weak_from_this(),
                                                                         [] (InputCombination& c)
                                                                         {
                                                                             // Both flags are cleared before validate, since its
                                                                             // addIdentifier calls set mayHoldIdentifiers again;
                                                                             // clearing it afterwards would make the next rebuild
                                                                             // skip the detach.
                                                                             c.mayHoldIdentifiers = false;
                                                                             c.rebuildPending = false;
                                                                             c.validate();
                                                                         });
                                    });
}

void InputCombination::postRebuild()
{
    // Device callbacks come in on the device thread, while rebuildFromTree reads the tree and
    // flags that belong to the message thread.
    ThreadJobs::callOnMessageThread (weak_from_this(), [] (InputCombination& self) { self.rebuildFromTree(); });
}

void InputCombination::validate()
{
    if (shuttingDown)
        return;

    // With inputs to resolve, "Valid" keeps the value read from the file until
    // they are resolved: writing true first and then what they find would
    // change an untouched project twice.
    bool holdsIdentifiers = false;

    for (const auto& child : getTree())
        if (child.hasType (ModelIds::INPUTIDENTIFIER))
            holdsIdentifiers = true;

    // With no identifiers there is no resolution to wait for, so an empty combination is valid
    // immediately.
    if (holdsIdentifiers)
        invalid = !(bool) getProperty (ModelIds::Valid);
    else
        setValid (true);

    for (const auto& child : getTree())
        if (child.hasType (ModelIds::INPUTIDENTIFIER))
            addIdentifier (child);

    // The narrowing restores the single-precision value exactly: the default is stored as about
    // 0.400000006 and comes back as 0.4f, so a strength of 0.4f still reaches the threshold.
    eventThreshold = (float) (double) getProperty (ModelIds::InputEventThreshold);
}

void InputCombination::setValid (bool valid)
{
    // The flag follows even when the stored value already said so (and nobody is told).
    invalid = !valid;
    setProperty (ModelIds::Valid, valid);
}

void InputCombination::addIdentifier (const juce::ValueTree& child)
{
    auto identifier = std::make_shared<InputIdentifier> (child);
    // Set when the job is posted, not when it has run, so a rebuild requested in between still
    // takes the route through the device thread.
    mayHoldIdentifiers = true;

    // The job holds the combination weakly, so waiting in the queue does not keep it alive. If it
    // has gone by then, only the identifier is left to hand back.
    ThreadJobs::postDroppableToDeviceThread (
        [weak = weak_from_this(), identifier]() mutable
        {
            if (auto self = weak.lock())
            {
                const int index = identifier->resolve();
                auto device = DeviceManager::getInstance()->getDevice (identifier->getDeviceUniqueId());
                const bool found = device != nullptr && isInputIndexOf (*device, index);

                // Registering and storing happen in one device-thread job, so no device value is
                // handled between the two. An input that was not found is not stored and therefore
                // cannot hold back isActiveAt.
                if (found)
                {
                    device->addInputListener (index, self.get());
                    self->identifiers.add (identifier);
                }

                ThreadJobs::callOnMessageThread (weak, [found] (InputCombination& c) { c.setValid (found); });
                // This may be the last reference to the combination; handing it over keeps its
                // destruction off the device thread.
                ThreadJobs::releaseOnMessageThread (std::move (self));
            }

            ThreadJobs::releaseOnMessageThread (std::move (identifier));
        });
}

void InputCombination::removeIdentifier (const juce::ValueTree& child)
{
    // Both values are read here, on the message thread, and captured by value so that the job does
    // not touch the tree node.
    const int deviceId = deviceIdOf (child);
    const auto name = inputNameOf (child);

    ThreadJobs::callOnDeviceThread (weak_from_this(),
                                    [deviceId, name] (InputCombination& self)
                                    {
                                        for (int i = 0; i < self.identifiers.size(); ++i)
                                        {
                                            auto identifier = self.identifiers.getUnchecked (i);

                                            if (identifier->getInputName() == name &&
                                                identifier->getDeviceUniqueId() == deviceId)
                                            {
                                                self.identifiers.remove (i);
                                                ThreadJobs::releaseOnMessageThread (std::move (identifier));
                                                // Only the first match is removed. Leaving the loop
                                                // here also means the shifted indices are not used
                                                // again.
                                                break;
                                            }
                                        }

                                        if (auto device = DeviceManager::getInstance()->getDevice (deviceId))
                                            device->removeInputListener (device->getInputIndex (name), &self);
                                    });
}

// The order matters: the identifiers name the inputs to unregister from, so they are released only
// afterwards. A device that is no longer running is passed over.
void InputCombination::detachFromDevices()
{
    auto* manager = DeviceManager::getInstance();

    for (auto& identifier : identifiers)
        if (auto device = manager->getDevice (identifier->getDeviceUniqueId()))
            device->removeInputListener (device->getInputIndex (identifier->getInputName()), this);

    // The message body is empty on purpose: the captured array is destroyed together with the
    // message, which moves the identifiers' release to the message thread. The clear below then
    // leaves the moved-from array in a known, empty state.
    if (!identifiers.isEmpty())
        ThreadJobs::postToMessageThread ([released = std::move (identifiers)] {});

    identifiers.clear();
}

//==============================================================================
void InputCombination::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Threshold and "Valid" changes on the bound node only refresh the atomics read by the device
    // thread. A changed device id on a child needs a rebuild, because its identifier was resolved
    // and registered for the former device.
    if (node == getTree())
    {
        if (property == ModelIds::InputEventThreshold)
            eventThreshold = (float) (double) node.getProperty (property);
        else if (property == ModelIds::Valid)
            invalid = !(bool) node.getProperty (property);
        else if (property == ModelIds::INPUTCOMBINATION)
            rebuildFromTree();

        return;
    }

    if (property == DeviceIds::DeviceUniqueId && node.hasType (ModelIds::INPUTIDENTIFIER))
        rebuildFromTree();
}

void InputCombination::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // A pending rebuild resolves every child, this one included.
    if (parent == getTree() && child.hasType (ModelIds::INPUTIDENTIFIER) && !shuttingDown && !rebuildPending)
        addIdentifier (child);
}

void InputCombination::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != getTree())
        return;

    // The removed child may have been the one that could not be found, so an invalid combination
    // resolves all remaining inputs again and can become valid. A valid one just drops this input.
    if (invalid)
        rebuildFromTree();
    else
        removeIdentifier (child);
}

//==============================================================================
void InputCombination::deviceInputReceived (int deviceUniqueId, const juce::String&, const DeviceInputValue& value)
{
    // Relaxed order is enough: the flag publishes no other data, and the identifiers are used on
    // this same thread.
    if (invalid.load (std::memory_order_relaxed))
        return;

    // Index-based: an identifier may be handled after a listener removed others.
    for (int i = 0; i < identifiers.size(); ++i)
    {
        auto& identifier = *identifiers.getUnchecked (i);

        if (identifier.getDeviceUniqueId() != deviceUniqueId || identifier.getInputIndex() != value.inputIndex)
            continue;

        switch (identifier.getInputType())
        {
            case toInt (InputType::movement):
                movementStep (value.value);
                break;
            case toInt (InputType::event):
                eventStep (value.value, identifier);
                break;
            case toInt (InputType::qualifier):
                // The cast drops the fraction, so 0.7 counts as released and 1.0 as pressed.
                qualifierStep ((int) value.value != 0, identifier);
                break;
            default:
                break;
        }
    }
}

void InputCombination::deviceInputRemoved (int)
{
    postRebuild();
}

void InputCombination::deviceInputsChanged()
{
    postRebuild();
}

//==============================================================================
bool InputCombination::isActive() const noexcept
{
    return isActiveAt (MappingClock::get().getMilliseconds());
}

bool InputCombination::isActiveAt (double nowMs) const noexcept
{
    // Starting from true means that Movement inputs alone, or no inputs, count as active: a single
    // fader without qualifiers passes on each of its values.
    bool active = true;

    for (const auto& identifier : identifiers)
    {
        const int type = identifier->getInputType();

        if ((type == toInt (InputType::event) || type == toInt (InputType::qualifier)) && !identifier->isOnAt (nowMs))
            active = false;
    }

    return active;
}

template <typename Call>
void InputCombination::callListeners (Call&& call)
{
    // Keeps the combination alive for the whole walk, even if a listener drops the last outside
    // reference to it.
    const auto self = shared_from_this();
    const auto walked = std::atomic_load (&listeners);

    // Last to first. A listener may remove itself or others during the walk:
    // one no longer listening is skipped; one added meanwhile waits for the next.
    for (auto i = walked->rbegin(); i != walked->rend(); ++i)
    {
        // Comparing the list pointers first avoids a search per listener while nothing has
        // changed. The snapshot stays owned by walked, so a new list cannot reuse its address and
        // pass for it.
        if (std::atomic_load (&listeners) != walked && !isListening (*i))
            continue;

        call (**i, self);
    }
}

void InputCombination::qualifierStep (bool pressed, InputIdentifier& identifier)
{
    const double now = MappingClock::get().getMilliseconds();
    // Measured before the new state is set and with the same time as the check below, so a
    // difference can come only from this qualifier. With A held, pressing B goes from inactive to
    // active and triggers; letting go of either one releases.
    const bool wasActive = isActiveAt (now);
    identifier.setOn (pressed);

    // In a mixed combination qualifiers only gate the other inputs.
    for (const auto& other : identifiers)
        if (other->getInputType() != toInt (InputType::qualifier))
            return;

    const bool nowActive = isActiveAt (now);

    if (nowActive && !wasActive)
    {
        if (isTriggerLocked (now))
            return;

        // A trigger at 1000 ms locks until 1100: becoming active again at 1050 is ignored, at 1100
        // it triggers.
        triggerLockEndMs = now + eventWindowMs;
        callListeners ([] (Listener& l, std::shared_ptr<InputCombination> c)
                       { l.inputCombinationTriggered (std::move (c), 1.0f); });
    }
    else if (wasActive && !nowActive)
    {
        callListeners ([] (Listener& l, std::shared_ptr<InputCombination> c)
                       { l.inputCombinationReleased (std::move (c)); });
    }
}

void InputCombination::eventStep (float strength, InputIdentifier& identifier)
{
    const double now = MappingClock::get().getMilliseconds();
    // The hit is recorded before the check so that it counts towards it. With two Event inputs hit
    // at 1000 and 1060 ms, the first finds the other one off; the second falls inside the first
    // one's window, which ends at 1100, and triggers. The strength is passed on as received,
    // without comparing it to the threshold here.
    identifier.setOn (true);
    identifier.setEventWindowEnd (now + eventWindowMs);

    if (!isActiveAt (now) || isTriggerLocked (now))
        return;

    triggerLockEndMs = now + eventWindowMs;
    callListeners ([strength] (Listener& l, std::shared_ptr<InputCombination> c)
                   { l.inputCombinationTriggered (std::move (c), strength); });
    scheduleRelease();
}

void InputCombination::movementStep (float value)
{
    if (isActive())
    {
        // Remembers that listeners were told of a movement, so the end is reported once and only
        // after one. Since qualifiers in a mixed combination make no calls themselves, the end is
        // noticed at the next Movement value after the qualifier was let go.
        movementActive = true;
        callListeners ([value] (Listener& l, std::shared_ptr<InputCombination> c)
                       { l.inputCombinationMoved (std::move (c), value); });
    }
    else if (movementActive)
    {
        movementActive = false;
        callListeners ([] (Listener& l, std::shared_ptr<InputCombination> c)
                       { l.inputCombinationMovementEnded (std::move (c)); });
    }
}

void InputCombination::scheduleRelease()
{
    // The delayed call holds the combination weakly and goes through the device thread, where
    // listeners expect their calls. Each trigger schedules its own release: one at 1000 ms is
    // released at about 1250, even if another trigger follows at 1120.
    MappingClock::get().callAfterDelay (eventReleaseDelayMs,
                                        [weak = weak_from_this()]
                                        {
                                            ThreadJobs::callOnDeviceThread (
                                                weak,
                                                [] (InputCombination& self)
                                                {
                                                    self.callListeners (
                                                        [] (Listener& l, std::shared_ptr<InputCombination> c)
                                                        { l.inputCombinationReleased (std::move (c)); });
                                                });
                                        });
}

//==============================================================================
void InputCombination::addInput (juce::ValueTree combinationNode, int deviceUniqueId, const juce::String& deviceType,
                                 const juce::String& inputId, int inputType)
{
    auto newNode = InputIdentifier::createTree (deviceUniqueId, deviceType, inputId, inputType);

    // An empty result means the device is not running and its sets are unknown, so nothing is
    // replaced. That differs from -1, which stands for an input outside every set and is compared
    // like any other set.
    auto setIdOfNewInput = [&]() -> std::optional<int>
    {
        if (auto device = findRunningDevice (deviceUniqueId))
            return inputId.isEmpty() ? -1 : device->getInputSetId (juce::Identifier (inputId));

        return std::nullopt;
    };

    switch (inputType)
    {
        case toInt (InputType::movement):
            // Qualifiers stay, as they can gate the new Movement input.
            removeInputsOfType (combinationNode, toInt (InputType::movement));
            removeInputsOfType (combinationNode, toInt (InputType::event));
            break;

        case toInt (InputType::event):
            removeInputsOfType (combinationNode, toInt (InputType::movement));
            // Only the same set on the same device is cleared. Events from other sets or devices
            // remain and must then be hit within the same window to trigger together.
            if (auto setId = setIdOfNewInput())
                removeInputsOfSameSet (combinationNode, deviceUniqueId, *setId, toInt (InputType::event));
            break;

        case toInt (InputType::qualifier):
            if (auto setId = setIdOfNewInput())
                removeInputsOfSameSet (combinationNode, deviceUniqueId, *setId, toInt (InputType::qualifier));
            break;

        default:
            break;
    }

    // Appended after the removals, so the new input cannot be caught by its own replacement rule.
    combinationNode.appendChild (newNode, nullptr);
}

bool InputCombination::containsOnlyQualifiers (const juce::ValueTree& combinationNode)
{
    for (const auto& child : combinationNode)
        if (inputTypeOf (child) != toInt (InputType::qualifier))
            return false;

    return true;
}

void InputCombination::removeInputsOfSameSet (juce::ValueTree& combinationNode, int deviceUniqueId, int setId,
                                              int inputType)
{
    // Matches are collected first, because removing a child while walking the node would shift the
    // ones still to be visited.
    juce::Array<juce::ValueTree> toRemove;

    for (const auto& child : combinationNode)
    {
        if (deviceIdOf (child) != deviceUniqueId || inputTypeOf (child) != inputType)
            continue;

        // Two inputs outside every set (-1) count as the same set.
        if (auto device = findRunningDevice (deviceUniqueId))
            if (device->getInputSetId (inputNameOf (child)) == setId)
                toRemove.add (child);
    }

    for (auto& child : toRemove)
        combinationNode.removeChild (child, nullptr);
}

void InputCombination::removeInputsOfType (juce::ValueTree& combinationNode, int inputType)
{
    // Runs backwards so that a removal moves only children already checked: with three children,
    // removing index 1 leaves index 0 in place for the next step.
    for (int i = combinationNode.getNumChildren(); --i >= 0;)
        if (inputTypeOf (combinationNode.getChild (i)) == inputType)
            combinationNode.removeChild (i, nullptr);
}
