/*
 * Turns the movements, triggers and releases reported by an input combination into values and
 * sends them to the outputs of two ports. Tree changes are copied into members on the message
 * thread, so that the combination's callbacks on the "DeviceManager" thread need not read the
 * tree. The output lists belong to that second thread, so connecting, disconnecting and the send
 * buttons hand it jobs. A send first has to pass the scene's gate and then posts an activity
 * notice back to the message thread. Static helpers derive the node's Type and Name from the
 * inputs in its combination.
 */
#include "model/MappingInput.h"

#include "core/ModelIds.h"
#include "core/TreeValues.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "devices/ThreadJobs.h"
#include "model/MappingClock.h"
#include "model/MappingOutput.h"
#include "model/SceneGate.h"
#include "model/SignalHistory.h"
#include "model/UniqueIdGenerator.h"

#include <cmath>

std::atomic<const MappingInput*> currentMappingInput{nullptr};
std::atomic<float> currentMappingInputStrength{0.0f};
std::atomic<float> currentMappingInputMovement{0.0f};

namespace
{
UniqueIdGenerator& idGenerator()
{
    // A function-local static is built on first use, so even a caller that runs during static
    // initialisation finds a constructed generator.
    static UniqueIdGenerator generator;
    return generator;
}

// Draw the generator's start reading at program start, not at the first id.
[[maybe_unused]] const auto& generatorAtStart = idGenerator();

// NaN counts as different from everything, itself included, so a movement that maps to NaN is
// passed on each time, and so is the first number after it.
bool differs (float a, float b) noexcept
{
    return a != b || std::isnan (a) || std::isnan (b);
}
} // namespace

std::shared_ptr<MappingInput> MappingInput::create (const juce::ValueTree& node, SceneGate* scene)
{
    // The shared owner must exist before the tree is bound: weak_from_this() is empty in an object
    // no shared_ptr holds, and jobs posted with it would have no target.
    auto input = std::make_shared<MappingInput> (CreationKey(), scene);

    // Listen before the combination is bound: values may flow from then on.
    input->combination->addListener (input.get());
    input->setTree (node);
    return input;
}

MappingInput::MappingInput (CreationKey, SceneGate* sceneToUse)
    : PropertyOwner (ModelIds::MAPPINGINPUT)
    , scene (sceneToUse)
    , combination (std::make_shared<InputCombination>())
{
    addProperty (ModelIds::InputMin, 0.0);
    addProperty (ModelIds::InputMax, 1.0);
    addProperty (ModelIds::OutputMin, 0.0);
    addProperty (ModelIds::OutputMax, 127.0);
    addProperty (ModelIds::WarpFactor, 0.0);
    addProperty (ModelIds::OutputValue, 127);
    addProperty (ModelIds::AltOutputValue, 0);
    addProperty (ModelIds::OutputVelocitySensitive, true);
    addProperty (ModelIds::AltOutputVelocitySensitive, true);
    addProperty (ModelIds::ToggleMode, (int) trigger);
    addProperty (ModelIds::MovementThreshold, 0.5);
    addProperty (ModelIds::MovementThresholdEnabled, false);
    addProperty (ModelIds::ThresholdOnsetValue, 127);
    addProperty (ModelIds::ThresholdReleaseValue, 0);
    addProperty (ModelIds::ShouldSendValueOnThresholdOnset, true);
    addProperty (ModelIds::ShouldSendValueOnThresholdRelease, false);
    addProperty (ModelIds::InputValueMode, 0);
    addProperty (ModelIds::ShouldSendResetMessages, false);
    addProperty (ModelIds::ResetMessageValue, 0);
    // The id comes from a function, since a fixed default would give the same id to each node that
    // lacks one.
    addPropertyMadeWhenMissing (ModelIds::UniqueId, [] { return juce::var (createUniqueId()); });
    addProperty (ModelIds::Name, "New Mapping Input");
    addProperty (ModelIds::ShouldAutoGenerateName, true);
    addProperty (ModelIds::Type, 1);
    addProperty (ModelIds::LabelColour, "ffffffff");
    addRequiredChild (ModelIds::INPUTCOMBINATION);
}

MappingInput::~MappingInput()
{
    const MappingInput* self = this;
    // Clears the global only while it still points here; a plain store of null would wipe out
    // another mapping input selected meanwhile. A failed exchange writes the value it found into
    // its first argument, hence the local copy.
    currentMappingInput.compare_exchange_strong (self, nullptr);
}

juce::int64 MappingInput::createUniqueId()
{
    return idGenerator().next();
}

//==============================================================================
void MappingInput::rebuildFromTree()
{
    // Binding takes the same path as a later edit, so the two cannot treat a setting differently.
    // The order of the list does not matter for the threshold, because updateThreshold() reads its
    // three properties from the tree.
    for (const auto* property :
         {&ModelIds::ToggleMode, &ModelIds::OutputVelocitySensitive, &ModelIds::AltOutputVelocitySensitive,
          &ModelIds::InputMin, &ModelIds::InputMax, &ModelIds::OutputMin, &ModelIds::OutputMax, &ModelIds::WarpFactor,
          &ModelIds::OutputValue, &ModelIds::AltOutputValue, &ModelIds::ShouldSendResetMessages,
          &ModelIds::ResetMessageValue, &ModelIds::MovementThresholdEnabled, &ModelIds::MovementThreshold,
          &ModelIds::ThresholdOnsetValue, &ModelIds::ThresholdReleaseValue, &ModelIds::ShouldSendValueOnThresholdOnset,
          &ModelIds::ShouldSendValueOnThresholdRelease, &ModelIds::InputValueMode})
        takeOverProperty (*property);

    uniqueId = (juce::int64) getProperty (ModelIds::UniqueId);
    // After a bind the next toggle hit sends the main value again. thresholdAbove is left alone,
    // so binding while the input rests above the threshold does not cause a second onset.
    toggleState = false;
    previousMovementValue = 0.0f;
    lastSentMovementValue = 0.0f;
    mainNoticePending = false;
    altNoticePending = false;

    // Bound last, once every value the "DeviceManager" thread reads is in place.
    combination->setTree (getTree().getChildWithName (ModelIds::INPUTCOMBINATION));
}

// Copies one setting from the tree into the member that the "DeviceManager" thread reads. True
// means the property was a setting and is dealt with; false tells valueTreePropertyChanged() to go
// on and test for the buttons and the selection.
bool MappingInput::takeOverProperty (const juce::Identifier& property)
{
    const auto value = getProperty (property);

    if (property == ModelIds::InputMin)
        range.setInputMinimum ((float) (double) value);
    else if (property == ModelIds::InputMax)
        range.setInputMaximum ((float) (double) value);
    else if (property == ModelIds::OutputMin)
        range.setOutputMinimum ((float) (double) value);
    else if (property == ModelIds::OutputMax)
        range.setOutputMaximum ((float) (double) value);
    else if (property == ModelIds::WarpFactor)
        range.setWarpFactor ((float) (double) value);
    else if (property == ModelIds::OutputValue)
        outputValue = (float) (double) value;
    else if (property == ModelIds::AltOutputValue)
        altOutputValue = (float) (double) value;
    else if (property == ModelIds::OutputVelocitySensitive)
        outputVelocitySensitive = (bool) value;
    else if (property == ModelIds::AltOutputVelocitySensitive)
        altOutputVelocitySensitive = (bool) value;
    else if (property == ModelIds::ToggleMode)
        toggleMode = (int) value;
    else if (property == ModelIds::MovementThresholdEnabled)
        thresholdEnabled = (bool) value;
    else if (property == ModelIds::MovementThreshold)
        ; // only through the threshold below
    else if (property == ModelIds::ThresholdOnsetValue)
        onsetValue = (float) (double) value;
    else if (property == ModelIds::ThresholdReleaseValue)
        releaseValue = (float) (double) value;
    else if (property == ModelIds::ShouldSendValueOnThresholdOnset)
        sendOnOnset = (bool) value;
    else if (property == ModelIds::ShouldSendValueOnThresholdRelease)
        sendOnRelease = (bool) value;
    else if (property == ModelIds::InputValueMode)
        inputValueMode = (int) value;
    else if (property == ModelIds::ShouldSendResetMessages)
        shouldSendResetMessages = (bool) value;
    else if (property == ModelIds::ResetMessageValue)
        resetValue = (float) (double) value;
    else
        return false;

    // The threshold is kept in input units, so a shift of either input limit moves it too.
    if (property == ModelIds::InputMin || property == ModelIds::InputMax || property == ModelIds::MovementThreshold)
        updateThreshold();

    return true;
}

// Turns the MovementThreshold fraction into a point on the input range: 0.25 with limits 0.2 and
// 0.6 gives 0.25 * 0.4 + 0.2 = 0.3. Swapped limits give the same point, since the span is absolute
// and counted from the lower limit. An empty range gives 0.
void MappingInput::updateThreshold()
{
    const auto m = (float) (double) getProperty (ModelIds::MovementThreshold);
    const auto inMin = (float) (double) getProperty (ModelIds::InputMin);
    const auto inMax = (float) (double) getProperty (ModelIds::InputMax);
    const auto span = std::abs (inMax - inMin);
    threshold = span > 0.0f ? m * span + juce::jmin (inMin, inMax) : 0.0f;
}

void MappingInput::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node == getTree())
    {
        if (takeOverProperty (property))
            return;

        // Only the notice counts; the button property's value is not read. The output value is
        // loaded inside the job, so an edit made before the job runs still takes effect.
        if (property == ModelIds::SendMessageButtonPressed)
            ThreadJobs::callOnDeviceThread (weak_from_this(),
                                            [] (MappingInput& self) { self.sendValue (self.outputValue.load()); });
        else if (property == ModelIds::SendAltMessageButtonPressed)
            ThreadJobs::callOnDeviceThread (weak_from_this(), [] (MappingInput& self)
                                            { self.sendAltValue (self.altOutputValue.load()); });
        else if (property == ModelIds::selectedAsCurrentMappingInput)
            currentMappingInput = this;

        return;
    }

    // Changes in nodes further down arrive here as well. The kind that InputIdentifier::resolve()
    // writes back is one of them, and it can alter this node's Type.
    if (property == ModelIds::InputType && node.hasType (ModelIds::INPUTIDENTIFIER))
        updateType (getTree());
}

void MappingInput::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (ModelIds::INPUTIDENTIFIER))
        updateType (getTree());
}

void MappingInput::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    // The tree reports a removal after the child has left its parent, so updateType() sees just
    // the inputs that remain.
    if (child.hasType (ModelIds::INPUTIDENTIFIER))
        updateType (getTree());
}

//==============================================================================
void MappingInput::inputCombinationMoved (std::shared_ptr<InputCombination>, float x)
{
    // Mode 1 replaces the position by ten times the size of the step since the last one: going
    // from 0.50 to 0.53, or back, gives about 0.3, and a repeated position gives 0. The range
    // mapping and the threshold below then work on that figure. The first step after a bind is
    // measured from 0.
    if (inputValueMode.load() == 1)
    {
        const float incoming = x;
        x = (float) ((double) std::abs (x - previousMovementValue.load()) * 10.0);
        previousMovementValue = incoming;
    }

    const float y = range.map (x);

    // Only the selected mapping input feeds these readings. It does so ahead of the threshold and
    // the scene's gate, so they follow the input even when nothing is sent. The global takes the
    // value before the range mapping, the history the one after it.
    if (currentMappingInput.load() == this)
    {
        currentMappingInputMovement = x;
        SignalHistory::post (y);
    }

    if (!thresholdEnabled.load())
    {
        // Moves that map to the same value as the one before are not sent again.
        if (differs (y, lastSentMovementValue.load()))
            sendValue (y);

        // Remembered whether or not the scene let the value out: the comparison is with the last
        // mapped value, not with the last one an output received.
        lastSentMovementValue = y;
        return;
    }

    // With the threshold enabled, crossings send the two fixed values and the mapped value stays
    // unused. At a threshold of 0.5 the moves 0.4, 0.5, 0.7, 0.3 give an onset at 0.5 and a
    // release at 0.3. The state follows each crossing even if its send is switched off, so
    // switching the send on while above waits for the next crossing.
    if (x >= threshold.load())
    {
        if (!thresholdAbove)
        {
            thresholdAbove = true;

            if (sendOnOnset.load())
                sendValue (onsetValue.load());
        }
    }
    else if (thresholdAbove) // below, or NaN
    {
        thresholdAbove = false;

        if (sendOnRelease.load())
            sendValue (releaseValue.load());
    }
}

void MappingInput::inputCombinationMovementEnded (std::shared_ptr<InputCombination>)
{
    // The reset goes out whether or not the threshold is enabled, and leaves lastSentMovementValue
    // as it is.
    if (shouldSendResetMessages.load())
        sendValue (resetValue.load());
}

void MappingInput::inputCombinationTriggered (std::shared_ptr<InputCombination> source, float strength)
{
    if (currentMappingInput.load() == this)
        currentMappingInputStrength = strength;

    // A hit that fails the combination's test neither sends nor flips the toggle.
    if (!source->reachesEventThreshold (strength))
        return;

    // A value of 127 at strength 0.5 becomes 63.5 when velocity sensitive and stays 127 when not.
    auto scaled = [strength] (float value, bool velocitySensitive)
    { return velocitySensitive ? value * strength : value; };

    // Successive hits alternate between the main and the alternative value. The state flips even
    // if the scene held the send back.
    if (toggleMode.load() == toggle)
    {
        if (toggleState.load())
            sendAltValue (scaled (altOutputValue.load(), altOutputVelocitySensitive.load()));
        else
            sendValue (scaled (outputValue.load(), outputVelocitySensitive.load()));

        // The mode is read again because the message thread may have changed it during the send;
        // the state then stays as it was.
        if (toggleMode.load() == toggle)
            toggleState = !toggleState.load();

        return;
    }

    // Trigger and gate act alike on a hit; they part only at the release.
    sendValue (scaled (outputValue.load(), outputVelocitySensitive.load()));
}

void MappingInput::inputCombinationReleased (std::shared_ptr<InputCombination>)
{
    // A release carries no strength, so the alternative value goes out unscaled whatever its
    // velocity setting.
    if (toggleMode.load() == gate)
        sendAltValue (altOutputValue.load());
}

//==============================================================================
bool MappingInput::sceneLetsMappingsAct() const noexcept
{
    return scene != nullptr && scene->letsMappingsAct();
}

void MappingInput::sendValue (float value)
{
    if (!sceneLetsMappingsAct())
        return;

    sendToOutputs (mainOutputs, value);
    // The notice tells that the scene let a value through; it is posted even when no output is
    // connected.
    postActivityNotice (mainNoticePending, ModelIds::InputMessageSent, ModelIds::InputMessageEnd);
}

void MappingInput::sendAltValue (float value)
{
    if (!sceneLetsMappingsAct())
        return;

    sendToOutputs (altOutputs, value);
    postActivityNotice (altNoticePending, ModelIds::AltInputMessageSent, ModelIds::AltInputMessageEnded);
}

// juce::Array returns its element by value and a null pointer past the end. The copy keeps the
// output alive during send(), even if that call leads to its removal from the list.
void MappingInput::sendToOutputs (const OutputList& outputs, float value)
{
    // The count is read again at each step: an output may be disconnected meanwhile.
    for (int i = 0; i < outputs.size(); ++i)
        if (auto output = outputs[i])
            output->send (value);
}

// Thins out the notices of a port. The first send sets the flag and posts; later ones find it set
// and return until the delayed call clears it. Twenty sends within 100 ms thus give one sent
// notice and, 300 ms after it, one ended notice.
void MappingInput::postActivityNotice (std::atomic<bool>& pending, const juce::Identifier& sent,
                                       const juce::Identifier& ended)
{
    if (pending.exchange (true))
        return;

    ThreadJobs::callOnMessageThread (weak_from_this(),
                                     [&pending, sent, ended] (MappingInput& self)
                                     {
                                         // Announces the property without writing it, so listeners
                                         // react but the node stores nothing.
                                         self.getTree().sendPropertyChangeMessage (sent);

                                         MappingClock::get().callAfterDelay (
                                             activityNoticeMs,
                                             [weak = self.weak_from_this(), &pending, ended]
                                             {
                                                 // The flag behind the reference is a member of this
                                                 // same object, so it may be touched only while the
                                                 // lock holds the object.
                                                 if (auto input = weak.lock())
                                                 {
                                                     input->getTree().sendPropertyChangeMessage (ended);
                                                     pending = false;
                                                 }
                                             });
                                     });
}

//==============================================================================
MappingInput::OutputList* MappingInput::getOutputList (int port) noexcept
{
    if (port == 0)
        return &mainOutputs;

    if (port == 1)
        return &altOutputs;

    return nullptr;
}

void MappingInput::connectOutput (std::shared_ptr<MappingOutput> output, int port)
{
    changeConnection (std::move (output), port, true);
}

void MappingInput::disconnectOutput (std::shared_ptr<MappingOutput> output, int port)
{
    changeConnection (std::move (output), port, false);
}

// Both requests end in one job on the "DeviceManager" thread, the one that walks the lists while
// sending, so the lists need no lock.
void MappingInput::changeConnection (std::shared_ptr<MappingOutput> output, int port, bool connect)
{
    // A queued request must not keep an output alive that is removed meanwhile; the job then finds
    // null and does nothing.
    std::weak_ptr<MappingOutput> weakOutput = output;

    ThreadJobs::callOnDeviceThread (weak_from_this(),
                                    [weakOutput, port, connect] (MappingInput& self)
                                    {
                                        auto target = weakOutput.lock();
                                        auto* list = self.getOutputList (port);

                                        if (target == nullptr || list == nullptr)
                                            return;

                                        // One entry per output: a repeated connect does not make
                                        // it receive values twice, and a single disconnect is
                                        // enough.
                                        if (connect)
                                            list->addIfNotAlreadyThere (target);
                                        else
                                            list->removeAllInstancesOf (target);

                                        // After a disconnect this may be the last reference, so it
                                        // is handed over instead of being dropped at the end of
                                        // the job on this thread.
                                        ThreadJobs::releaseOnMessageThread (std::move (target));
                                    });
}

int32_t MappingInput::markForDeletion()
{
    // Outputs and listener stay in place at this stage: the "DeviceManager" thread may be using
    // them, and prepareForDeletion() takes them down there.
    const auto previous = SafelyDeleted::markForDeletion();
    combination->setShuttingDown();
    return previous;
}

void MappingInput::prepareForDeletion()
{
    for (auto* list : {&mainOutputs, &altOutputs})
    {
        // Moving the references out first leaves clear() with null pointers, so no output can be
        // destroyed on this thread.
        for (auto& output : *list)
            ThreadJobs::releaseOnMessageThread (std::move (output));

        list->clear();
    }

    // The listener goes first, so anything the combination reports while it leaves the devices no
    // longer arrives here. The object counts as detached only after both steps.
    combination->removeListener (this);
    combination->detachFromDevices();
    setDetached();
}

//==============================================================================
void MappingInput::updateType (juce::ValueTree node)
{
    const auto combinationNode = node.getChildWithName (ModelIds::INPUTCOMBINATION);
    bool hasMovement = false;

    for (const auto& child : combinationNode)
        if (child.hasType (ModelIds::INPUTIDENTIFIER) &&
            child.getProperty (ModelIds::InputType) == juce::var (toInt (InputType::movement)))
            hasMovement = true;

    // One Movement input is enough: two events and a movement give 1. A missing or empty
    // combination has no children to visit and gives 0.
    if (hasMovement)
        TreeValues::set (node, ModelIds::Type, 1, nullptr);
    else if ((int) node.getProperty (ModelIds::Type) != 0)
        TreeValues::set (node, ModelIds::Type, 0, nullptr);
    else
        node.sendPropertyChangeMessage (ModelIds::Type); // the editors refresh on it
}

namespace
{
/** The project's "DEVICEMANGER" node for a mapping input node: that of the
    project the node lies in, else (a node not in a project yet) that of the
    open project; invalid when there is none. */
juce::ValueTree deviceListFor (const juce::ValueTree& mappingInputNode)
{
    const auto root = mappingInputNode.getRoot();

    if (root.hasType (ModelIds::ZARVIN))
        return root.getChildWithName (ModelIds::DEVICEMANGER);

    auto* manager = DeviceManager::getInstanceWithoutCreating();
    return manager != nullptr ? manager->getState() : juce::ValueTree();
}

// Gives the first direct child with the id, or an invalid tree when none matches or the list
// itself is invalid.
juce::ValueTree findDeviceNode (const juce::ValueTree& deviceList, int deviceUniqueId)
{
    for (const auto& device : deviceList)
        if (device.hasType (ModelIds::DEVICE) && (int) device.getProperty (DeviceIds::DeviceUniqueId) == deviceUniqueId)
            return device;

    return {};
}
} // namespace

// Joins the parts in node order: an input "Pad" on a device without a hand letter and an inverted
// "Pedal" on one with the letter L give "Pad + ~Pedal L". The name is written only at the end, so
// a return in the middle leaves the old one whole.
void MappingInput::updateGeneratedName (juce::ValueTree node)
{
    if (!(bool) node.getProperty (ModelIds::ShouldAutoGenerateName))
        return;

    const auto deviceList = deviceListFor (node);
    juce::String name;
    int count = 0;

    for (const auto& child : node.getChildWithName (ModelIds::INPUTCOMBINATION))
    {
        if (!child.hasType (ModelIds::INPUTIDENTIFIER))
            continue;

        // Removed inputs count as well, so their placeholders are separated like the other parts.
        if (count++ > 0)
            name << " + ";

        const auto id = (int) child.getProperty (DeviceIds::DeviceUniqueId);
        auto device = DeviceManager::getInstance()->getDevice (id);

        // Whether the device is gone is the project's to say: a loaded
        // project's devices join the running list later, on the
        // "DeviceManager" thread, and the list may still hold the previous
        // project's device of the same id.
        if (deviceList.isValid())
        {
            // An equal id is not proof of the same device. The check further down compares the
            // trees, and ValueTree equality means the same underlying node, not equal content.
            const auto deviceNode = findDeviceNode (deviceList, id);

            if (!deviceNode.isValid())
            {
                name << "[removed device input]";
                continue;
            }

            // Its inputs are not known before it runs: the name stays as it is.
            if (device == nullptr || device->getTree() != deviceNode)
                return;
        }
        else if (device == nullptr)
        {
            // With no device node to ask, the running list alone decides.
            name << "[removed device input]";
            continue;
        }

        const auto inputId = child.getProperty (ModelIds::InputId).toString();
        juce::String part;

        // An empty InputId skips the lookup and ends in the placeholder, as does a lookup that
        // yields no input.
        if (auto* input = inputId.isEmpty() ? nullptr : device->getInput (device->getInputIndex (inputId)))
        {
            part = input->description.isNotEmpty() ? input->description : input->name;

            if ((bool) child.getProperty (ModelIds::Inverted))
                part = "~" + part;
        }
        else
        {
            part = "Invalid or Removed Device Input";
        }

        // A space stands for no letter. The cast through unsigned char keeps a char with its high
        // bit set from turning into a negative code. The letter also follows the placeholder of an
        // invalid input.
        if (const auto hand = device->getHandLetter(); hand != ' ')
            part << " " << juce::String::charToString ((juce::juce_wchar) (unsigned char) hand);

        name << part;
    }

    // This covers a combination that is missing or holds no input identifier.
    if (name.isEmpty())
        name = "Empty Mapping Input";

    TreeValues::set (node, ModelIds::Name, name, nullptr);
}
