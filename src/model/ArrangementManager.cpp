/*
 * Holds the project's arrangements as child nodes and keeps a single Arrangement object bound to
 * one of them. Changing "CurrentArrangement" is what switches: the listener calls loadArrangement,
 * which binds the object to the node at that index. Where the binding is already right, the
 * property is written past this listener to avoid binding again. midiAssignments is derived from
 * the tree and keyed by arrangement index, so it is rebuilt whenever arrangements or their
 * assignments change. The device methods at the end search the whole tree below the manager's
 * node.
 */
#include "model/ArrangementManager.h"
#include "devices/ThreadJobs.h"

#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "model/Scene.h"

#include <juce_events/juce_events.h>

JUCE_IMPLEMENT_SINGLETON (ArrangementManager)

namespace
{
// A node without the property counts as naming device -1.
bool namesDevice (const juce::ValueTree& node, int deviceUniqueId)
{
    return (int) node.getProperty (DeviceIds::DeviceUniqueId, -1) == deviceUniqueId;
}

// Depth-first search that does not descend into a match, so a node nested inside another of the
// same type is not found.
void collect (const juce::ValueTree& node, const juce::Identifier& type, juce::Array<juce::ValueTree>& found)
{
    for (const auto& child : node)
    {
        if (child.hasType (type))
            found.add (child);
        else
            collect (child, type, found);
    }
}

// The search starts below the node; the node itself is not tested.
bool holdsNodeNamingDevice (const juce::ValueTree& node, const juce::Identifier& type, int deviceUniqueId)
{
    juce::Array<juce::ValueTree> found;
    collect (node, type, found);

    for (const auto& candidate : found)
        if (namesDevice (candidate, deviceUniqueId))
            return true;

    return false;
}
} // namespace

ArrangementManager::ArrangementManager()
    : PropertyOwner (ModelIds::ARRANGEMENTMANAGER)
{
    addProperty (ModelIds::CurrentArrangement, -1);
}

ArrangementManager::~ArrangementManager()
{
    // The listener is detached first, and clearing the instance pointer then makes
    // getInstanceWithoutCreating return null to jobs that run later.
    getTree().removeListener (this);
    clearSingletonInstance();
}

void ArrangementManager::bindProject (const juce::ValueTree& arrangementManagerNode)
{
    getInstance()->setTree (arrangementManagerNode);
}

//==============================================================================
void ArrangementManager::prepareTree()
{
    // An empty project gets one arrangement. It is bound directly, so this does not depend on the
    // property change being heard.
    if (getTree().isValid() && getTree().getNumChildren() == 0)
    {
        addArrangement ("New Arrangement");
        loadArrangement (0);
    }
}

void ArrangementManager::rebuildFromTree()
{
    auto first = getTree().getChildWithName (ModelIds::ARRANGEMENT);

    // The first arrangement may be bound already, as after prepareTree, and binding it again would
    // only repeat the work.
    if (arrangement.getTree() != first)
        arrangement.setTree (first);

    // A load binds the first arrangement; "CurrentArrangement" names it from now on.
    if (first.isValid())
        getTree().setPropertyExcludingListener (this, ModelIds::CurrentArrangement, getTree().indexOf (first), nullptr);

    // Must follow the binding, because addScene writes into the bound node. The new scene also
    // becomes current, since it is the only one.
    if (first.isValid() && first.getNumChildren() == 0)
        arrangement.addScene ({});

    rebuildMidiAssignments();
}

//==============================================================================
void ArrangementManager::loadArrangement (int index)
{
    // An index out of range, -1 included, leaves the present binding in place.
    if (juce::isPositiveAndBelow (index, getTree().getNumChildren()))
        arrangement.setTree (getTree().getChild (index));
}

void ArrangementManager::switchToArrangement (int index)
{
    ThreadJobs::postToMessageThread (
        [index]
        {
            // The manager is looked up when the job runs, as it may have been destroyed since the
            // job was posted.
            auto* manager = getInstanceWithoutCreating();

            if (manager == nullptr)
                return;

            auto tree = manager->getTree();
            auto target = tree.getChild (index);

            // The cast turns a negative index into a huge number, so one comparison covers both
            // ends. Asking for the arrangement already bound does nothing, so its current scene is
            // not reset to the start-up scene.
            if ((unsigned) index >= (unsigned) tree.getNumChildren() || target == manager->arrangement.getTree())
                return;

            // The target is not bound yet, so this only stores the scene number. The binding that
            // follows then activates the start-up scene directly instead of first activating the
            // scene that was saved as current.
            Arrangement::selectStartUpScene (target);
            tree.setProperty (ModelIds::CurrentArrangement, index, nullptr);
        });
}

int ArrangementManager::getCurrentArrangementIndex() const
{
    // Taken from the binding rather than from "CurrentArrangement"; -1 when the bound node is not
    // in the tree.
    return getTree().indexOf (arrangement.getTree());
}

juce::ValueTree ArrangementManager::addArrangement (const juce::String& name)
{
    juce::ValueTree node (ModelIds::ARRANGEMENT);

    if (name.isNotEmpty())
        node.setProperty (ModelIds::Name, name, nullptr);

    addArrangementTree (node);
    return node;
}

void ArrangementManager::addArrangementTree (const juce::ValueTree& arrangementNode)
{
    auto tree = getTree();
    tree.appendChild (arrangementNode, nullptr);
    // The node must be in the tree before its index can be found: added to two arrangements it
    // gets 2. This path does not go through switchToArrangement, so no start-up scene is selected.
    tree.setProperty (ModelIds::CurrentArrangement, tree.indexOf (arrangementNode), nullptr);
}

void ArrangementManager::removeArrangement (const juce::ValueTree& arrangementNode)
{
    auto tree = getTree();

    // A node of another tree is ignored. What becomes of the current arrangement is settled in
    // valueTreeChildRemoved.
    if (arrangementNode.isValid() && arrangementNode.getParent() == tree)
        tree.removeChild (arrangementNode, nullptr);
}

void ArrangementManager::moveArrangement (int from, int to)
{
    auto tree = getTree();
    const int current = getProperty (ModelIds::CurrentArrangement);
    // Kept as a node so it can be found again after the move: with three arrangements and the
    // first one current, moving 0 to 2 sets "CurrentArrangement" to 2.
    const auto currentNode = tree.getChild (current);

    tree.moveChild (from, to, nullptr);
    setProperty (ModelIds::CurrentArrangement, currentNode.isValid() ? tree.indexOf (currentNode) : current);
}

//==============================================================================
void ArrangementManager::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (property == ModelIds::CurrentArrangement)
        loadArrangement (node.getProperty (ModelIds::CurrentArrangement));
    else if (property == ModelIds::MidiAssignment)
        rebuildMidiAssignments();
}

void ArrangementManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Children added deeper in the tree, such as scenes, are reported here too and do not affect
    // the map.
    if (parent == getTree() && child.hasType (ModelIds::ARRANGEMENT))
        rebuildMidiAssignments();
}

void ArrangementManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != getTree() || !child.hasType (ModelIds::ARRANGEMENT))
        return;

    auto tree = getTree();
    // The child has already left the tree at this point, so it is not counted.
    const int remaining = tree.getNumChildren();

    if (remaining > 0)
    {
        // This is -1 when the bound arrangement itself was removed. If it was the first of three,
        // index 0 is still valid and the message binds the one that moved up. If it was the last,
        // index 2 is no longer below 2 and the first arrangement is chosen.
        const int boundIndex = tree.indexOf (arrangement.getTree());

        // Another arrangement went: the bound one stays current at its new index.
        if (boundIndex >= 0)
            tree.setPropertyExcludingListener (this, ModelIds::CurrentArrangement, boundIndex, nullptr);
        else if ((int) getProperty (ModelIds::CurrentArrangement) < remaining)
            tree.sendPropertyChangeMessage (ModelIds::CurrentArrangement);
        else
            switchToArrangement (0);
    }

    rebuildMidiAssignments();
}

void ArrangementManager::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    rebuildMidiAssignments();
}

//==============================================================================
void ArrangementManager::setMidiLearnTarget (const juce::ValueTree& arrangementNode)
{
    // An earlier target is told first that learning has ended; passing an invalid node therefore
    // only cancels.
    cancelMidiLearn();
    midiLearnTarget = arrangementNode;
}

void ArrangementManager::cancelMidiLearn()
{
    if (!midiLearnTarget.isValid())
    {
        midiLearnTarget = {};
        return;
    }

    // The member is emptied before the message goes out, because the message comes back through
    // valueTreePropertyChanged and rebuildMidiAssignments into this method. That second call must
    // find no target, or it would send again without end.
    auto target = midiLearnTarget;
    midiLearnTarget = {};
    // The MIDI-assign field stops showing that it listens.
    target.sendPropertyChangeMessage (ModelIds::MidiAssignment);
}

void ArrangementManager::rebuildMidiAssignments()
{
    // Any rebuild ends learning, so a changed assignment or arrangement order also cancels a
    // pending target.
    cancelMidiLearn();
    midiAssignments.clear();

    for (int i = 0; i < getTree().getNumChildren(); ++i)
    {
        const auto text = getTree().getChild (i).getProperty (ModelIds::MidiAssignment).toString();

        // Arrangements without an assignment get no entry: with the first and third of three
        // assigned, the keys are 0 and 2.
        if (text.isNotEmpty())
        {
            auto assignment = std::make_shared<MidiAssignment>();
            assignment->fromString (text);
            midiAssignments[i] = std::move (assignment);
        }
    }
}

// Without a learn target the message selects an arrangement; with one it becomes that
// arrangement's assignment. The first match ends the search, so one message asks for at most one
// switch.
void ArrangementManager::assignMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    if (!midiLearnTarget.isValid())
    {
        for (const auto& [index, assignment] : midiAssignments)
        {
            if (assignment->matches (deviceName, message))
            {
                switchToArrangement (index);
                return;
            }
        }

        return;
    }

    // A message that cannot be assigned leaves learning on, waiting for the next one.
    if (!MidiAssignment::isAssignable (message))
        return;

    // Copied because the property writes below trigger a rebuild, which empties midiLearnTarget.
    auto target = midiLearnTarget;
    MidiAssignment learned;
    learned.setFromMidiMessage (deviceName, message);

    juce::Array<juce::ValueTree> duplicates;

    // Duplicates are collected first and cleared afterwards, since each write makes the listener
    // clear and refill the map this loop walks through. The target itself is left out, so learning
    // its present message again is no duplicate.
    for (const auto& [index, assignment] : midiAssignments)
    {
        const auto node = getTree().getChild (index);

        if (*assignment == learned && index < getTree().getNumChildren() && node != target)
            duplicates.add (node);
    }

    for (auto& node : duplicates)
        node.setProperty (ModelIds::MidiAssignment, "", nullptr);

    const auto text = learned.toString();

    // Setting an equal text would notify nobody, so the message is sent explicitly and the field
    // stops showing that it listens.
    if (target.getProperty (ModelIds::MidiAssignment).toString() != text)
        target.setProperty (ModelIds::MidiAssignment, text, nullptr);
    else
        target.sendPropertyChangeMessage (ModelIds::MidiAssignment);

    midiLearnTarget = {};
    rebuildMidiAssignments();

    // The notice comes last, when the tree and the map already agree.
    if (!duplicates.isEmpty())
        DialogService::showNotice ("Midi Message Used Twice",
                                   "You had already assigned this MIDI message to another arrangement. The old has "
                                   "been unassigned so the new one is unique",
                                   DialogService::Icon::NoIcon);
}

//==============================================================================
juce::Array<juce::ValueTree> ArrangementManager::findNodes (const juce::Identifier& type) const
{
    // The matches are gathered before they are returned, so callers may change or remove nodes
    // while walking the result.
    juce::Array<juce::ValueTree> found;
    collect (getTree(), type, found);
    return found;
}

// Without a manager there are no references to count, and asking does not create one.
int ArrangementManager::countDeviceReferencesOfInstance (int deviceUniqueId)
{
    auto* manager = getInstanceWithoutCreating();
    return manager != nullptr ? manager->countDeviceReferences (deviceUniqueId) : 0;
}

void ArrangementManager::removeDeviceReferencesOfInstance (int deviceUniqueId)
{
    if (auto* manager = getInstanceWithoutCreating())
        manager->removeDeviceReferences (deviceUniqueId);
}

juce::ValueTree ArrangementManager::getProjectRootOfInstance()
{
    auto* manager = getInstanceWithoutCreating();
    // The project root is the parent of the manager's node.
    return manager != nullptr ? manager->getTree().getParent() : juce::ValueTree();
}

int ArrangementManager::countDeviceReferences (int deviceUniqueId) const
{
    int count = 0;

    // Inputs and feedback outputs both count, one per node: two inputs and one feedback output
    // naming device 7 give 3.
    for (const auto& type : {ModelIds::INPUTIDENTIFIER, ModelIds::DEVICEFEEDBACKOUTPUT})
        for (const auto& node : findNodes (type))
            count += namesDevice (node, deviceUniqueId) ? 1 : 0;

    return count;
}

void ArrangementManager::replaceDeviceReferences (int oldDeviceUniqueId, int newDeviceUniqueId)
{
    for (auto node : findNodes (ModelIds::INPUTIDENTIFIER))
        if (namesDevice (node, oldDeviceUniqueId))
            node.setProperty (DeviceIds::DeviceUniqueId, newDeviceUniqueId, nullptr);
}

// Removes the whole mapping or instrument rather than the identifier inside it. One match is
// enough, so a mapping input naming devices 3 and 7 goes when 7 does. Each pass searches afresh,
// so nodes that went in an earlier pass are not visited again.
void ArrangementManager::removeDeviceReferences (int deviceUniqueId)
{
    for (auto& node : findNodes (ModelIds::MAPPINGINPUT))
        if (holdsNodeNamingDevice (node, ModelIds::INPUTIDENTIFIER, deviceUniqueId))
            Scene::removeMappingInput (node, nullptr);

    for (auto& node : findNodes (ModelIds::INSTRUMENT))
        if (holdsNodeNamingDevice (node, ModelIds::INPUTIDENTIFIER, deviceUniqueId))
            Scene::removeNode (node, nullptr);

    for (auto& node : findNodes (ModelIds::MAPPINGOUTPUT))
        if (holdsNodeNamingDevice (node, ModelIds::DEVICEFEEDBACKOUTPUT, deviceUniqueId))
            Scene::removeMappingOutput (node, nullptr);
}
