/*
 * Turns an incoming value, whatever its size, into a scene change. The scene number is mirrored
 * from the node into an atomic, so sendValue can read it on its own thread without touching the
 * tree, and the switch itself is posted to the message thread.
 */
#include "outputs/SceneSwitchOutputDevice.h"
#include "devices/ThreadJobs.h"

#include "core/ModelIds.h"
#include "model/ArrangementManager.h"
#include "outputs/OutputIds.h"

#include <juce_events/juce_events.h>

SceneSwitchOutputDevice::SceneSwitchOutputDevice (const juce::ValueTree& node)
    : OutputDevice (OutputIds::SCENESWITCHOUTPUT)
{
    addProperty (OutputIds::SceneToSwitchTo, 1);
    setTree (node);
}

void SceneSwitchOutputDevice::rebuildFromTree()
{
    bindMuteAndSolo (getTree());
    sceneToSwitchTo = (int) getProperty (OutputIds::SceneToSwitchTo);
}

void SceneSwitchOutputDevice::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (isOwnNode (node) && property == OutputIds::SceneToSwitchTo)
        sceneToSwitchTo = (int) node.getProperty (property);
}

void SceneSwitchOutputDevice::sendValue (float)
{
    // The arrangement manager is reached on the message thread only: it is
    // deleted there at shut-down while values may still flow.
    const int index = sceneToSwitchTo - 1;
    // The lambda holds a copy of the index, not the device, so the job can outlive this object and
    // a later edit does not alter a switch already posted. A stored 1 posts index 0.
    ThreadJobs::postToMessageThread ([index] { switchToScene (index); });
}

void SceneSwitchOutputDevice::switchToScene (int sceneIndex)
{
    if (auto* manager = ArrangementManager::getInstanceWithoutCreating())
        manager->getArrangement().switchToScene (sceneIndex);
}

juce::String SceneSwitchOutputDevice::getTargetSceneTitle (const juce::ValueTree& sceneSwitchNode)
{
    auto* manager = ArrangementManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return {};

    // A missing property counts as scene 1. A stored 0 gives index -1, for which getChild returns
    // an invalid tree; the type check below then yields an empty title.
    const int index = (int) sceneSwitchNode.getProperty (OutputIds::SceneToSwitchTo, 1) - 1;
    const auto scene = manager->getCurrentArrangementTree().getChild (index);
    return scene.hasType (ModelIds::SCENE) ? scene.getProperty (OutputIds::Title).toString() : juce::String();
}
