/*
 * Keeps the live objects of one scene in step with its tree and switches them on and off. Three
 * node lists make the mapping inputs, mapping outputs and instruments, and the scene wires inputs
 * to outputs from the cord nodes by unique id. Activation and flags are set first and then copied
 * by a device thread job into the gated fields that letsMappingsAct reads, so jobs posted later,
 * such as the one that ends notes, find the gates already changed. Objects that leave pass through
 * the device thread and are released on the message thread. The static functions edit only the
 * tree, and a scene listening to it follows.
 */
#include "model/Scene.h"

#include "core/EngineHost.h"
#include "core/ModelIds.h"
#include "devices/DeviceManager.h"
#include "devices/ThreadJobs.h"
#include "model/MappingInput.h"
#include "model/MappingOutput.h"

namespace
{
juce::String defaultTitle (const juce::ValueTree& node)
{
    // Counts from 1, so the first child is "Scene 1"; a node without a parent gets "Scene 0".
    const auto parent = node.getParent();
    return "Scene " + juce::String (parent.isValid() ? parent.indexOf (node) + 1 : 0);
}

// The scene editor makes a node's view when it hears this.
void announceNewNode (const juce::ValueTree& node, const void*, int)
{
    // The message needs a non-const tree, so it goes out through a copy of the handle, which
    // refers to the same node.
    juce::ValueTree (node).sendPropertyChangeMessage (ModelIds::NODECREATED);
}

// Removes every node of the list for which the predicate holds, through the undo manager.
template <typename Predicate>
void removeCords (juce::ValueTree scene, Predicate matches, juce::UndoManager* undo)
{
    auto cords = scene.getChildWithName (ModelIds::CONNECTEDNODELIST);
    // Matches are collected before the first removal, because removing a child while walking the
    // list would shift the ones after it.
    juce::Array<juce::ValueTree> doomed;

    for (const auto& cord : cords)
        if (matches (cord))
            doomed.add (cord);

    for (auto& cord : doomed)
        cords.removeChild (cord, undo);
}

void appendTo (juce::ValueTree scene, const juce::Identifier& listType, const juce::ValueTree& node,
               juce::UndoManager* undo)
{
    auto list = scene.getChildWithName (listType);

    // A scene without the list is left as it is, and the node stays without a parent.
    if (list.isValid())
        list.appendChild (node, undo);
}

void removeWithCords (juce::ValueTree node, const juce::Identifier& cordProperty, juce::UndoManager* undo)
{
    // The id and the scene, two levels above the node, are taken while the node is still in its
    // list.
    const auto id = (juce::int64) node.getProperty (ModelIds::UniqueId);
    removeCords (
        node.getParent().getParent(),
        [&] (const juce::ValueTree& cord) { return (juce::int64) cord.getProperty (cordProperty) == id; }, undo);
    // The node goes after its cords: valueTreeChildRemoved disconnects a cord by looking up both
    // ends, so both objects must still exist. Undo runs backwards and brings the node back before
    // its cords, so they can be linked again.
    Scene::removeNode (node, undo);
}
} // namespace

//==============================================================================
bool Scene::Activity::letsMappingsAct() const noexcept
{
    // Only the gated copies of the flags are read here, not the fields the scene sets. An active
    // scene acts without a look at the current one.
    if (gatedActive.load())
        return true;

    // Neither active nor global means no. What is left is a global scene that is not active, for
    // which the current scene decides.
    if (!gatedGlobal.load())
        return false;

    // The slot is held weakly. If it is gone, or holds no scene, actsOnDeviceInput is told that
    // there is no current scene.
    const auto published = currentScene.lock();
    const auto current = published != nullptr ? published->getForGates() : nullptr;
    return actsOnDeviceInput (false, true, current != nullptr,
                              current != nullptr && current->gatedIgnoresGlobalScenes.load());
}

void Scene::Activity::publish (const std::vector<std::shared_ptr<Activity>>& activities,
                               const std::shared_ptr<CurrentScene>& slot)
{
    // The flags are copied now, on the calling thread, so the job carries one fixed state; a later
    // change needs its own publish. Null entries are skipped.
    std::vector<std::pair<std::shared_ptr<Activity>, State>> states;
    states.reserve (activities.size());

    for (const auto& activity : activities)
        if (activity != nullptr)
            states.push_back (
                {activity, {activity->active.load(), activity->global.load(), activity->ignoreGlobalScenes.load()}});

    auto current = slot != nullptr ? slot->get() : nullptr;

    // One job carries the flags of all the given scenes and the current scene, so no other job on
    // that thread runs between one scene's gates and the next. It is a named object because it is
    // run right here when it cannot be posted.
    ThreadJobs::Job handOver = [states = std::move (states), slot, current = std::move (current)]
    {
        for (const auto& [activity, state] : states)
        {
            activity->gatedActive = state.active;
            activity->gatedGlobal = state.global;
            activity->gatedIgnoresGlobalScenes = state.ignoreGlobalScenes;
        }

        // Stored atomically because the pointer is shared between threads.
        if (slot != nullptr)
            std::atomic_store (&slot->gated, current);
    };

    // Never dropped: a lost one would leave the gates on a scene that is no longer current.
    if (!ThreadJobs::postToDeviceThread (handOver))
        handOver();
}

//==============================================================================
Scene::Scene (const juce::ValueTree& node, std::shared_ptr<Activity::CurrentScene> currentScene)
    : PropertyOwner (ModelIds::SCENE)
    , activity (std::make_shared<Activity> (std::move (currentScene)))
    , deviceManager (DeviceManager::getInstance())
    , mappingInputs ([] (const juce::ValueTree& child) { return child.hasType (ModelIds::MAPPINGINPUT); },
                     [this] (const juce::ValueTree& child) { return MappingInput::create (child, activity.get()); },
                     [this] (std::shared_ptr<MappingInput> input) { retireMappingInput (std::move (input)); })
    , mappingOutputs ([] (const juce::ValueTree& child) { return child.hasType (ModelIds::MAPPINGOUTPUT); },
                      [] (const juce::ValueTree& child) { return std::make_shared<MappingOutput> (child); },
                      [this] (std::shared_ptr<MappingOutput> output) { retireMappingOutput (std::move (output)); })
    , instruments ([] (const juce::ValueTree& child) { return child.hasType (ModelIds::INSTRUMENT); },
                   [this] (const juce::ValueTree& child) { return createInstrument (child); },
                   [this] (std::shared_ptr<SceneInstrument> instrument) { retireInstrument (std::move (instrument)); })
{
    // Set before setTree, so that nodes already in the tree can be announced as well.
    mappingInputs.onAdded = announceNewNode;
    mappingOutputs.onAdded = announceNewNode;
    instruments.onAdded = announceNewNode;

    addProperty (ModelIds::Title, defaultTitle (node));
    addProperty (ModelIds::IsGlobal, 0);
    addProperty (ModelIds::IgnoreGlobalScenes, 0);
    addProperty (ModelIds::IsStartUpScene, false);
    addProperty (ModelIds::Description, "");
    addRequiredChild (ModelIds::MAPPINGINPUTLIST);
    addRequiredChild (ModelIds::MAPPINGOUTPUTLIST);
    addRequiredChild (ModelIds::CONNECTEDNODELIST);
    addRequiredChild (ModelIds::INSTRUMENTLIST);
    // Comes last: the lists, their callbacks and the declared properties and children must be in
    // place before the tree arrives.
    setTree (node);
}

Scene::~Scene()
{
    // Listening stops first, so no tree change calls into a scene that is being taken apart.
    getTree().removeListener (this);
    retireAll();
}

void Scene::rebuildFromTree()
{
    retireAll();

    // Inputs and outputs all exist before the cords are linked.
    mappingInputs.setNode (getTree().getChildWithName (ModelIds::MAPPINGINPUTLIST));
    // The instruments follow further down; cords do not refer to them.
    mappingOutputs.setNode (getTree().getChildWithName (ModelIds::MAPPINGOUTPUTLIST));

    // One look-up table, so wiring n cords costs n steps, not n * nodes.
    Places places;

    // Counts down so that of two inputs with the same id the one with the lower index is stored
    // last and wins. That is the one the search in link finds too.
    for (int i = mappingInputs.size(); --i >= 0;)
        if (auto* input = mappingInputs[i])
            places.inputs[input->getUniqueId()] = i;

    for (int i = mappingOutputs.size(); --i >= 0;)
        if (auto* output = mappingOutputs[i])
            places.outputs[output->getUniqueId()] = i;

    // The table holds list indexes, so it is good only until a list changes and is not kept beyond
    // this call.
    for (const auto& cord : getTree().getChildWithName (ModelIds::CONNECTEDNODELIST))
        link (cord, true, &places);

    instruments.setNode (getTree().getChildWithName (ModelIds::INSTRUMENTLIST));
    updateFlags();
}

void Scene::retireAll()
{
    mappingInputs.clear();
    mappingOutputs.clear();
    instruments.clear();
}

void Scene::updateFlags()
{
    activity->global = (int) getProperty (ModelIds::IsGlobal) != 0;
    activity->ignoreGlobalScenes = (int) getProperty (ModelIds::IgnoreGlobalScenes) != 0;
    // letsMappingsAct would go on using the old flags without this.
    Activity::publish ({activity}, activity->getCurrentSceneSlot());
}

std::shared_ptr<SceneInstrument> Scene::createInstrument (const juce::ValueTree& node)
{
    return EngineHost::get().makeInstrument (node, *this, *activity);
}

bool Scene::isOwnList (const juce::ValueTree& node, const juce::Identifier& listType) const
{
    // Tree listeners also hear about changes deeper down, so the type alone is not enough: the
    // list must sit directly under this scene.
    return node.hasType (listType) && node.getParent() == getTree();
}

//==============================================================================
void Scene::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Changes of nodes below the scene arrive here as well and are not the scene's own properties.
    if (node != getTree())
        return;

    // SendInitialisers works as a trigger: its value is not read, the change alone sends them.
    if (property == ModelIds::IsGlobal || property == ModelIds::IgnoreGlobalScenes)
        updateFlags();
    else if (property == ModelIds::SendInitialisers)
        sendInitialisers();
}

// The lists of mapping inputs, mapping outputs and instruments follow their
// nodes themselves; the scene wires the cords.
void Scene::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (child.hasType (ModelIds::CONNECTEDNODE) && isOwnList (parent, ModelIds::CONNECTEDNODELIST))
        link (child, true);
}

void Scene::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The child has already lost its parent here, so the check uses the list passed in.
    if (child.hasType (ModelIds::CONNECTEDNODE) && isOwnList (parent, ModelIds::CONNECTEDNODELIST))
        link (child, false);
}

//==============================================================================
void Scene::link (const juce::ValueTree& cord, bool connect, const Places* places)
{
    const auto inputId = (juce::int64) cord.getProperty (ModelIds::MappingInputUniqueId);
    const auto outputId = (juce::int64) cord.getProperty (ModelIds::MappingOutputUniqueId);
    const int port = cord.getProperty (ModelIds::MappingInputPortNumber);

    std::shared_ptr<MappingInput> input;
    std::shared_ptr<MappingOutput> output;

    // rebuildFromTree passes its table; a single cord added or removed later is worth a plain
    // search, which stops at the first match.
    if (places != nullptr)
    {
        if (const auto place = places->inputs.find (inputId); place != places->inputs.end())
            input = mappingInputs.getPointer (place->second);

        if (const auto place = places->outputs.find (outputId); place != places->outputs.end())
            output = mappingOutputs.getPointer (place->second);
    }
    else
    {
        for (int i = 0; i < mappingInputs.size() && input == nullptr; ++i)
            if (auto* candidate = mappingInputs[i]; candidate != nullptr && candidate->getUniqueId() == inputId)
                input = mappingInputs.getPointer (i);

        for (int i = 0; i < mappingOutputs.size() && output == nullptr; ++i)
            if (auto* candidate = mappingOutputs[i]; candidate != nullptr && candidate->getUniqueId() == outputId)
                output = mappingOutputs.getPointer (i);
    }

    // A cord with a missing end is not wired, but its node stays in the tree.
    if (input == nullptr || output == nullptr)
        return;

    if (connect)
        input->connectOutput (output, port);
    else
        input->disconnectOutput (output, port);
}

//==============================================================================
void Scene::setActive (bool shouldBeActive)
{
    // A repeated call with the same state ends here, so initialisers and exit messages are not
    // sent twice.
    if (!changeActive (shouldBeActive))
        return;

    // Must come before followActivation: the gates' job has to be in the queue ahead of the one
    // that ends the notes.
    Activity::publish ({activity}, activity->getCurrentSceneSlot());
    followActivation();
}

bool Scene::changeActive (bool shouldBeActive) noexcept
{
    // exchange returns the old value, so the result is true just for a real change. The gates do
    // not know about it until publish runs.
    return activity->active.exchange (shouldBeActive) != shouldBeActive;
}

void Scene::followActivation()
{
    if (activity->active.load())
    {
        sendInitialisers();
        return;
    }

    // After the gates' hand-over, which was posted before: no instrument can
    // start a note once its notes have been ended.
    std::vector<std::weak_ptr<SceneInstrument>> playing;

    // Weak pointers let an instrument that is removed before the job runs go its own way instead
    // of being kept alive by the job.
    for (int i = 0; i < instruments.size(); ++i)
        if (auto instrument = instruments.getPointer (i))
            playing.push_back (instrument);

    ThreadJobs::Job endNotes = [playing]
    {
        for (const auto& weak : playing)
        {
            if (auto instrument = weak.lock())
            {
                instrument->sceneDeactivated();
                // The locked pointer may by now be the last one, and the instrument should not be
                // destroyed on the device thread.
                ThreadJobs::releaseOnMessageThread (std::move (instrument));
            }
        }
    };

    // Never dropped: a lost one would leave notes sounding.
    if (!ThreadJobs::postToDeviceThread (endNotes))
        endNotes();

    // Queued behind the job that ends the notes.
    sendExitMessages();
}

// One job per mapping output, each with a weak pointer, so a waiting job does not keep a removed
// output alive.
template <typename Fn>
void Scene::postSends (Fn shouldSend)
{
    // The flag is read when the job runs, so a change made meanwhile counts.
    for (int i = 0; i < mappingOutputs.size(); ++i)
        ThreadJobs::callOnDeviceThread (std::weak_ptr<MappingOutput> (mappingOutputs.getPointer (i)),
                                        [shouldSend] (MappingOutput& target)
                                        {
                                            if (shouldSend (target))
                                                target.sendOutputValue();
                                        });
}

void Scene::sendInitialisers()
{
    postSends ([] (const MappingOutput& output) { return output.isInitialiser(); });
}

void Scene::sendExitMessages()
{
    postSends ([] (const MappingOutput& output) { return output.isExitMessage(); });
}

//==============================================================================
// Retire jobs are never dropped: a lost one would leave an object attached to
// the devices after the scene that gates it is gone. They hold the activity,
// which the object's gate points to, until the object is detached.

void Scene::retireMappingInput (std::shared_ptr<MappingInput> input)
{
    if (input == nullptr)
        return;

    // Marked at once on the calling thread; the detaching waits for the device thread, where
    // mapping input may still be at work until the job runs.
    input->markForDeletion();
    ThreadJobs::postToDeviceThread (
        [input, gate = activity]() mutable
        {
            input->prepareForDeletion();
            ThreadJobs::releaseOnMessageThread (std::move (input));
        });
}

void Scene::retireMappingOutput (std::shared_ptr<MappingOutput> output)
{
    if (output == nullptr)
        return;

    // An output has nothing to detach and holds no gate. The trip through the device thread lets
    // jobs queued earlier finish with it before it is released.
    ThreadJobs::postToDeviceThread ([output]() mutable { ThreadJobs::releaseOnMessageThread (std::move (output)); });
}

void Scene::retireInstrument (std::shared_ptr<SceneInstrument> instrument)
{
    if (instrument == nullptr)
        return;

    // Done in two steps like a mapping input: preparation here, detaching of its inputs on the
    // device thread.
    instrument->prepareForRemoval();
    ThreadJobs::postToDeviceThread (
        [instrument, gate = activity]() mutable
        {
            instrument->detachInputs();
            ThreadJobs::releaseOnMessageThread (std::move (instrument));
        });
}

//==============================================================================
juce::String Scene::getInstrumentType (int kind)
{
    // The order is the meaning of kind: 0 gives "CHORDMACHINE" and 2 gives "NOTEMATRIXLEGACY",
    // while -1 or 3 gives an empty string. A new entry also needs the bound below raised.
    static const char* const types[] = {"CHORDMACHINE", "NOTEMATRIX", "NOTEMATRIXLEGACY"};
    return juce::isPositiveAndBelow (kind, 3) ? juce::String (types[kind]) : juce::String();
}

juce::ValueTree Scene::createMappingInput (juce::ValueTree scene, juce::UndoManager* undo)
{
    juce::ValueTree node (ModelIds::MAPPINGINPUT);
    appendTo (scene, ModelIds::MAPPINGINPUTLIST, node, undo);
    // The returned handle refers to the node now in the list, so properties written to it during
    // the append, such as its id, can be read by the caller.
    return node;
}

juce::ValueTree Scene::createMappingOutput (juce::ValueTree scene, juce::UndoManager* undo)
{
    // The new object adds the initial output of the settings to the empty node.
    juce::ValueTree node (ModelIds::MAPPINGOUTPUT);
    appendTo (scene, ModelIds::MAPPINGOUTPUTLIST, node, undo);
    return node;
}

void Scene::createConnectedMapping (juce::ValueTree scene, juce::UndoManager* undo)
{
    const auto output = createMappingOutput (scene, undo);
    const auto input = createMappingInput (scene, undo);
    // Ids are read after both nodes have been appended, because the two create functions do not
    // set them. The cord goes to port 0.
    connect (scene, (juce::int64) input.getProperty (ModelIds::UniqueId),
             (juce::int64) output.getProperty (ModelIds::UniqueId), 0, nullptr);
}

void Scene::connect (juce::ValueTree scene, juce::int64 inputId, juce::int64 outputId, int port,
                     juce::UndoManager* undo)
{
    // Input, output and port must all match to count as a duplicate; the same pair may be joined
    // again at another port.
    for (const auto& cord : scene.getChildWithName (ModelIds::CONNECTEDNODELIST))
        if ((juce::int64) cord.getProperty (ModelIds::MappingInputUniqueId) == inputId &&
            (juce::int64) cord.getProperty (ModelIds::MappingOutputUniqueId) == outputId &&
            (int) cord.getProperty (ModelIds::MappingInputPortNumber) == port)
            return;

    juce::ValueTree cord (ModelIds::CONNECTEDNODE);
    // Filled in before the append, since valueTreeChildAdded reads these properties as soon as the
    // cord is in the list. Written without undo, so the append is the one step to take back.
    cord.setProperty (ModelIds::MappingInputUniqueId, inputId, nullptr);
    cord.setProperty (ModelIds::MappingOutputUniqueId, outputId, nullptr);
    cord.setProperty (ModelIds::MappingInputPortNumber, port, nullptr);
    appendTo (scene, ModelIds::CONNECTEDNODELIST, cord, undo);
}

void Scene::addConnectionNode (juce::ValueTree scene, juce::ValueTree cord, juce::UndoManager* undo)
{
    // Takes the cord as it is, without the duplicate test of connect.
    appendTo (scene, ModelIds::CONNECTEDNODELIST, cord, undo);
}

void Scene::addInstrument (juce::ValueTree scene, int kind, juce::UndoManager* undo)
{
    juce::ValueTree node (ModelIds::INSTRUMENT);

    // An unknown kind still adds an instrument, with no Type set.
    if (const auto type = getInstrumentType (kind); type.isNotEmpty())
        node.setProperty (ModelIds::Type, type, nullptr);

    appendTo (scene, ModelIds::INSTRUMENTLIST, node, undo);
}

void Scene::pasteMappingInput (juce::ValueTree scene, const juce::ValueTree& source, bool newId,
                               juce::UndoManager* undo)
{
    // A copy, because the source may still belong to a tree and a node can have only one parent.
    auto copy = source.createCopy();

    // Set before the append, so the object made for the copy starts with the new id. Without newId
    // the copy keeps the source's id, and cords that name it still match.
    if (newId)
        copy.setProperty (ModelIds::UniqueId, MappingInput::createUniqueId(), nullptr);

    appendTo (scene, ModelIds::MAPPINGINPUTLIST, copy, undo);
}

void Scene::pasteMappingOutput (juce::ValueTree scene, const juce::ValueTree& source, bool newId,
                                juce::UndoManager* undo)
{
    auto copy = source.createCopy();

    // As for a pasted input: the id is in place before the scene makes the object.
    if (newId)
        copy.setProperty (ModelIds::UniqueId, MappingOutput::createUniqueId(), nullptr);

    appendTo (scene, ModelIds::MAPPINGOUTPUTLIST, copy, undo);
}

void Scene::pasteInstrument (juce::ValueTree scene, const juce::ValueTree& source, juce::UndoManager* undo)
{
    // No id to renew here, since cords name only mapping inputs and outputs.
    appendTo (scene, ModelIds::INSTRUMENTLIST, source.createCopy(), undo);
}

void Scene::removeNode (juce::ValueTree node, juce::UndoManager* undo)
{
    auto parent = node.getParent();

    if (parent.isValid())
        parent.removeChild (node, undo);
}

void Scene::removeMappingInput (juce::ValueTree node, juce::UndoManager* undo)
{
    removeWithCords (node, ModelIds::MappingInputUniqueId, undo);
}

void Scene::removeMappingOutput (juce::ValueTree node, juce::UndoManager* undo)
{
    removeWithCords (node, ModelIds::MappingOutputUniqueId, undo);
}

void Scene::renewUniqueIds (juce::Array<juce::ValueTree>& nodes)
{
    // The cords in the array are changed along with the nodes. For input 5, output 9 and a cord
    // from 5 to 9, new ids 101 and 102 turn the cord into 101 to 9 and then 101 to 102. An end
    // whose node is not in the array keeps its id.
    auto renew = [&nodes] (juce::ValueTree& node, juce::int64 newId, const juce::Identifier& cordProperty)
    {
        // Read before it is overwritten, since the cords are still found by the old id.
        const auto oldId = (juce::int64) node.getProperty (ModelIds::UniqueId);
        node.setProperty (ModelIds::UniqueId, newId, nullptr);

        for (auto& other : nodes)
            if (other.hasType (ModelIds::CONNECTEDNODE) && (juce::int64) other.getProperty (cordProperty) == oldId)
                other.setProperty (cordProperty, newId, nullptr);
    };

    for (auto& node : nodes)
    {
        if (node.hasType (ModelIds::MAPPINGINPUT))
            renew (node, MappingInput::createUniqueId(), ModelIds::MappingInputUniqueId);
        else if (node.hasType (ModelIds::MAPPINGOUTPUT))
            renew (node, MappingOutput::createUniqueId(), ModelIds::MappingOutputUniqueId);
    }
}
