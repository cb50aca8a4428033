#include "outputs/SceneSwitchOutputDevice.h"

#include "model/ModelIds.h"
#include "outputs/OutputIds.h"

#include <juce_events/juce_events.h>

namespace
{
// The "ARRANGEMENT" node at the manager's "CurrentArrangement"; invalid when none.
juce::ValueTree getCurrentArrangement()
{
    const auto manager = OutputDevice::getProjectRoot().getChildWithName (ModelIds::ARRANGEMENTMANAGER);
    return manager.getChild ((int) manager.getProperty (ModelIds::CurrentArrangement, -1));
}

juce::ValueTree getScene (const juce::ValueTree& arrangement, int index)
{
    int sceneIndex = 0;

    for (const auto& child : arrangement)
        if (child.hasType (ModelIds::SCENE) && sceneIndex++ == index)
            return child;

    return {};
}
} // namespace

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
    const int index = sceneToSwitchTo - 1;
    juce::MessageManager::callAsync ([index] { switchToScene (index); });
}

void SceneSwitchOutputDevice::switchToScene (int sceneIndex)
{
    auto arrangement = getCurrentArrangement();

    if (sceneIndex >= 0 && getScene (arrangement, sceneIndex).isValid())
        arrangement.setProperty (ModelIds::CurrentScene, sceneIndex, nullptr);
}

juce::String SceneSwitchOutputDevice::getTargetSceneTitle (const juce::ValueTree& sceneSwitchNode)
{
    const int index = (int) sceneSwitchNode.getProperty (OutputIds::SceneToSwitchTo, 1) - 1;
    return getScene (getCurrentArrangement(), index).getProperty (OutputIds::Title).toString();
}
