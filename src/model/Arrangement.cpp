/*
 * Scene edits are written to the bound node first, and the scene list's callbacks and
 * valueTreePropertyChanged then bring the Scene objects into line with it. The "CurrentScene"
 * property decides which scene is active: a change to it ends in activateCurrentScene, which
 * switches the scenes' activities and publishes them. currentSceneIndex and currentScene mirror
 * that property so that other threads can read them without touching the tree. Both are reset
 * before the scenes are cleared, so the order of the steps in the destructor and in
 * rebuildFromTree matters.
 */
#include "model/Arrangement.h"
#include "devices/ThreadJobs.h"

#include "core/LoadProgress.h"
#include "core/ModelIds.h"
#include "core/TreeValues.h"
#include "devices/DeviceManager.h"
#include "model/ArrangementManager.h"
#include "model/AssociatedFiles.h"
#include "model/SoloManager.h"
#include "outputs/OutputDevice.h"
#include "outputs/OutputIds.h"

#include <juce_events/juce_events.h>

// Every scene is built with the same currentScene holder, so replacing its content reaches all of
// them at once.
Arrangement::Arrangement()
    : PropertyOwner (ModelIds::ARRANGEMENT)
    , currentScene (std::make_shared<Scene::Activity::CurrentScene>())
    , scenes ([] (const juce::ValueTree& child) { return child.hasType (ModelIds::SCENE); },
              [this] (const juce::ValueTree& child)
              {
                  auto scene = std::make_unique<Scene> (child, currentScene);
                  LoadProgress::stepPast (child);
                  return scene;
              })
{
    // A removed scene is unpublished before it goes, so no reader is handed its activity afterwards.
    scenes.onAdded = [this] (auto&&...) { publishCurrentScene(); };
    scenes.onRemoved = [this] (auto&&...) { publishCurrentScene(); };
    // A move rebuilds all Scene objects instead of reordering them, so a pointer from getScene
    // must not be kept across one.
    scenes.onMoved = [this] (int, int) { rebuildFromTree(); };
    addProperty (ModelIds::NumScenes, 0);
    addProperty (ModelIds::Name, "New Arrangement");
    addProperty (ModelIds::CurrentScene, -1);
    addProperty (ModelIds::SoloCount, 0);
    addProperty (ModelIds::AssociatedProjectFileList, "");
    addProperty (ModelIds::AutoLoadAssociatedFiles, false);
    addProperty (ModelIds::MidiAssignment, "");
    selfReference = this;
}

Arrangement::~Arrangement()
{
    // The listener goes first so that the teardown causes no callbacks. The index and the activity
    // are then emptied while the scenes still exist, which gives readers on other threads null
    // instead of a dying scene's activity. Clearing masterReference makes switch jobs that are
    // still queued find no arrangement.
    getTree().removeListener (this);
    currentSceneIndex = -1;
    currentScene->set (nullptr);
    scenes.clear();
    masterReference.clear();
}

//==============================================================================
void Arrangement::rebuildFromTree()
{
    if (getTree().isValid())
        SoloManager::getInstance()->setArrangement (getTree());

    // The listener reports only later changes, so the count a newly bound node brings along is
    // posted here.
    postSoloCount (getProperty (ModelIds::SoloCount));

    // With the index at -1, a publish caused by clearing the list finds no current scene and hands
    // out null.
    currentSceneIndex = -1;
    currentScene->set (nullptr);
    scenes.clear();

    // The index is set before the scenes are built because publishCurrentScene looks the scene up
    // by it while they are being added.
    currentSceneIndex = (int) getProperty (ModelIds::CurrentScene);
    scenes.setNode (getTree());
    activateCurrentScene();
}

void Arrangement::postSoloCount (int count)
{
    // The count is captured by value, so the job does not depend on this object still existing
    // when it runs.
    ThreadJobs::postDroppableToDeviceThread ([count] { OutputDevice::setSoloCount (count); });
}

// Republishes whichever scene now sits at the index without changing any scene's active state.
// When scene 2 of three is removed while current, index 2 is out of range and null is published
// until removeScene sets "CurrentScene" to 1.
void Arrangement::publishCurrentScene()
{
    auto* scene = getCurrentScene();
    currentScene->set (scene != nullptr ? scene->getActivity() : nullptr);
    Scene::Activity::publish ({}, currentScene);
}

// Works in three steps: flip the active states, publish all activities together, then let the
// changed scenes follow. Switching from scene 0 to 2 of three publishes three activities, while
// changed holds only scenes 0 and 2.
void Arrangement::activateCurrentScene()
{
    currentSceneIndex = (int) getProperty (ModelIds::CurrentScene);
    auto* current = getCurrentScene();
    currentScene->set (current != nullptr ? current->getActivity() : nullptr);

    // The gates see the whole switch at once, before anything that follows
    // it. Only the old and the new current scene react; the lower index first.
    std::vector<std::shared_ptr<Scene::Activity>> activities;
    std::vector<Scene*> changed;

    for (int i = 0; i < scenes.size(); ++i)
    {
        auto* scene = scenes.getObject (i);
        activities.push_back (scene->getActivity());

        if (scene->changeActive (i == currentSceneIndex.load()))
            changed.push_back (scene);
    }

    Scene::Activity::publish (activities, currentScene);

    for (auto* scene : changed)
        scene->followActivation();
}

//==============================================================================
void Arrangement::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // This also runs for change messages sent without a new value, which removeScene relies on.
    if (property == ModelIds::CurrentScene)
        activateCurrentScene();
    else if (property == ModelIds::SoloCount)
        postSoloCount (node.getProperty (ModelIds::SoloCount));
}

//==============================================================================
juce::ValueTree Arrangement::addScene (const juce::String& title)
{
    juce::ValueTree scene (ModelIds::SCENE);

    // The title is set before the node is appended, so the Scene built from it already finds it.
    if (title.isNotEmpty())
        scene.setProperty (ModelIds::Title, title, nullptr);

    auto tree = getTree();
    tree.appendChild (scene, nullptr);
    setProperty (ModelIds::NumScenes, tree.getNumChildren());

    // Only the first scene changes the selection; a second one leaves "CurrentScene" as it was.
    if (tree.getNumChildren() == 1)
        setProperty (ModelIds::CurrentScene, 0);

    // Sent last, so listeners find the scene already in the tree, counted and, if it is the only
    // one, current.
    scene.sendPropertyChangeMessage (ModelIds::NODECREATED);
    return scene;
}

template <typename Fn>
void Arrangement::forEachSceneSwitch (Fn fn)
{
    // Looks at exactly one depth: scene, output list, mapping output, output. A scene without the
    // list yields an invalid node, which has no children to visit. The loop variable is a handle
    // to the shared node, so fn's writes reach the tree.
    for (const auto& scene : getTree())
        for (const auto& mappingOutput : scene.getChildWithName (ModelIds::MAPPINGOUTPUTLIST))
            for (auto output : mappingOutput)
                if (output.hasType (OutputIds::SCENESWITCHOUTPUT))
                    fn (output);
}

void Arrangement::removeScene (int index)
{
    auto tree = getTree();

    if (!juce::isPositiveAndBelow (index, tree.getNumChildren()))
        return;

    // "SceneToSwitchTo" counts from one while index counts from zero. Removing index 1 therefore
    // turns target 3, the scene at index 2, into 2, and target 1 stays.
    forEachSceneSwitch (
        [index] (juce::ValueTree& output)
        {
            const int target = output.getProperty (OutputIds::SceneToSwitchTo);

            if (target > index && target > 0)
                output.setProperty (OutputIds::SceneToSwitchTo, target - 1, nullptr);
        });

    tree.removeChild (index, nullptr);

    const int remaining = tree.getNumChildren();
    const int current = getProperty (ModelIds::CurrentScene);

    // "CurrentScene" must not point past the end: with three scenes and the last one current, a
    // removal leaves two and the property becomes 1. In the last branch the number stays the same
    // although another scene may now have it. Writing an equal value would notify nobody, so the
    // message is sent explicitly to run activateCurrentScene.
    if (remaining == 0)
        setProperty (ModelIds::CurrentScene, -1);
    else if (current == remaining)
        setProperty (ModelIds::CurrentScene, remaining - 1);
    else
        tree.sendPropertyChangeMessage (ModelIds::CurrentScene);
}

void Arrangement::moveScene (int from, int to)
{
    auto tree = getTree();
    // The current scene is remembered as a node because its index may change with the move.
    const auto currentNode = tree.getChild (getProperty (ModelIds::CurrentScene));

    forEachSceneSwitch (
        [from, to] (juce::ValueTree& output)
        {
            // t is the target as a zero-based index. Moving 0 to 2 turns target 1 into 3, and
            // targets 2 and 3 into 1 and 2. Moving 2 to 0 turns target 3 into 1, and targets 1 and
            // 2 into 2 and 3. Targets outside the moved span stay.
            const int t = (int) output.getProperty (OutputIds::SceneToSwitchTo) - 1;

            if (t == from)
                output.setProperty (OutputIds::SceneToSwitchTo, to + 1, nullptr);
            else if (from < to && from < t && t <= to)
                output.setProperty (OutputIds::SceneToSwitchTo, t, nullptr);
            else if (from > to && to <= t && t < from)
                output.setProperty (OutputIds::SceneToSwitchTo, t + 2, nullptr);
        });

    tree.moveChild (from, to, nullptr);

    // The move has rebuilt the scenes with the old index, so this write puts activation back on
    // the same scene. If no scene was current, the property is left alone.
    if (const int newIndex = tree.indexOf (currentNode); currentNode.isValid() && newIndex >= 0)
        setProperty (ModelIds::CurrentScene, newIndex);
}

void Arrangement::duplicateScene (const juce::ValueTree& sceneNode, bool prefixTitle, bool switchToCopy)
{
    if (!sceneNode.isValid())
        return;

    auto copy = sceneNode.createCopy();

    if (prefixTitle)
        copy.setProperty (ModelIds::Title, "Copy of " + sceneNode.getProperty (ModelIds::Title).toString(), nullptr);

    // The flag is cleared before the copy joins the tree, so the arrangement does not get a second
    // start-up scene.
    if ((bool) copy.getProperty (ModelIds::IsStartUpScene, false))
        copy.setProperty (ModelIds::IsStartUpScene, false, nullptr);

    auto tree = getTree();
    tree.appendChild (copy, nullptr);

    // The copy goes to the end, so among three existing scenes it gets index 3.
    if (switchToCopy)
        switchToScene (tree.indexOf (copy));

    copy.sendPropertyChangeMessage (ModelIds::NODECREATED);
}

// Works by notification alone: no value is written, and whoever listens to the scene does the
// sending. An index out of range gives an invalid node and nothing happens.
void Arrangement::sendInitialisers (int index)
{
    auto scene = getTree().getChild (index);

    if (scene.isValid())
        scene.sendPropertyChangeMessage (ModelIds::SendInitialisers);
}

void Arrangement::clearAllSolos()
{
    auto unsolo = [] (juce::ValueTree node)
    {
        // Writing only where the flag is set spares the other nodes a change.
        if ((bool) node.getProperty (OutputIds::Solo, false))
            node.setProperty (OutputIds::Solo, false, nullptr);
    };

    for (const auto& scene : getTree())
    {
        for (const auto& mappingOutput : scene.getChildWithName (ModelIds::MAPPINGOUTPUTLIST))
        {
            unsolo (mappingOutput);

            for (const auto& output : mappingOutput)
                unsolo (output);
        }

        for (const auto& instrument : scene.getChildWithName (ModelIds::INSTRUMENTLIST))
            unsolo (instrument);
    }

    // Reset after the flags, so the count ends at 0 whatever listeners made of it while the flags
    // went down. The change is then posted to the device thread.
    setProperty (ModelIds::SoloCount, 0);
}

void Arrangement::switchToScene (int index)
{
    ThreadJobs::postToMessageThread (
        [arrangement = selfReference, index]
        {
            if (auto* self = arrangement.get())
            {
                auto tree = self->getTree();

                // The range is checked when the job runs, not when it is posted: a request for
                // index 3 is dropped if only three scenes remain by then.
                if (juce::isPositiveAndBelow (index, tree.getNumChildren()))
                    TreeValues::set (tree, ModelIds::CurrentScene, index, nullptr);
            }
        });
}

juce::ValueTree Arrangement::getCurrentSceneTree()
{
    auto* manager = ArrangementManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return {};

    // A missing "CurrentScene" reads as -1, for which getChild returns an invalid node.
    const auto& arrangement = manager->getCurrentArrangementTree();
    return arrangement.getChild (arrangement.getProperty (ModelIds::CurrentScene, -1));
}

void Arrangement::addSceneIfEmpty (const juce::ValueTree& arrangementNode)
{
    if (!arrangementNode.isValid() || arrangementNode.getNumChildren() == 0)
        ArrangementManager::getInstance()->getArrangement().addScene ({});
}

//==============================================================================
void Arrangement::toggleStartUpScene (juce::ValueTree sceneNode)
{
    if ((bool) sceneNode.getProperty (ModelIds::IsStartUpScene, false))
    {
        sceneNode.setProperty (ModelIds::IsStartUpScene, false, nullptr);
        return;
    }

    // The other flags go down before this one goes up, so two scenes are not flagged even for a
    // moment. A scene without a parent has no siblings to clear.
    for (auto sibling : sceneNode.getParent())
        if ((bool) sibling.getProperty (ModelIds::IsStartUpScene, false))
            sibling.setProperty (ModelIds::IsStartUpScene, false, nullptr);

    sceneNode.setProperty (ModelIds::IsStartUpScene, true, nullptr);
}

int Arrangement::getStartUpSceneIndex() const
{
    int index = -1;

    // There is no early exit, so with flags on scenes 1 and 3 this returns 3, while
    // selectStartUpScene takes 1. They agree as long as toggleStartUpScene keeps a single flag.
    for (int i = 0; i < getTree().getNumChildren(); ++i)
        if ((bool) getTree().getChild (i).getProperty (ModelIds::IsStartUpScene, false))
            index = i;

    return index;
}

void Arrangement::selectStartUpScene (juce::ValueTree arrangementNode)
{
    for (int i = 0; i < arrangementNode.getNumChildren(); ++i)
    {
        if ((bool) arrangementNode.getChild (i).getProperty (ModelIds::IsStartUpScene, false))
        {
            TreeValues::set (arrangementNode, ModelIds::CurrentScene, i, nullptr);
            return;
        }
    }
}

//==============================================================================
juce::StringArray Arrangement::getAssociatedFiles() const
{
    // The list lives in the bound node and not in this object, so binding another arrangement also
    // changes which list these methods work on.
    return AssociatedFiles::get (getTree());
}

void Arrangement::addAssociatedFile (const juce::String& path)
{
    AssociatedFiles::add (getTree(), path);
}

void Arrangement::removeAssociatedFile (const juce::String& path)
{
    AssociatedFiles::remove (getTree(), path);
}

void Arrangement::replaceAssociatedFile (const juce::String& oldPath, const juce::String& newPath)
{
    AssociatedFiles::replace (getTree(), oldPath, newPath);
}

void Arrangement::openAssociatedFiles() const
{
    AssociatedFiles::open (getAssociatedFiles());
}
