/*
 * Keeps a running total of soloed nodes in an arrangement tree and writes it to the tree's
 * "SoloCount" property. setArrangement moves the listener to the new tree and counts it in full;
 * from then on the tree callbacks adjust the total by one per solo found. Both routes look at
 * mapping outputs, their direct children and instruments, and they must keep covering the same
 * nodes or the total drifts.
 */
#include "model/SoloManager.h"

#include "core/ModelIds.h"
#include "core/PropertyOwner.h"
#include "outputs/OutputIds.h"
#include "outputs/OutputKind.h"

JUCE_IMPLEMENT_SINGLETON (SoloManager)

namespace
{
bool isSoloed (const juce::ValueTree& node)
{
    return (bool) node.getProperty (OutputIds::Solo, false);
}
} // namespace

SoloManager::SoloManager()
{
    PropertyOwner::setListenerExcludedFromDefaults (this);
}

SoloManager::~SoloManager()
{
    arrangementTree.removeListener (this);

    // Clears the slot only while it still holds this object, so a listener set since then stays.
    if (PropertyOwner::getListenerExcludedFromDefaults() == this)
        PropertyOwner::setListenerExcludedFromDefaults (nullptr);

    clearSingletonInstance();
}

bool SoloManager::isSoloable (const juce::ValueTree& node)
{
    if (node.hasType (ModelIds::MAPPINGOUTPUT) || node.hasType (ModelIds::INSTRUMENT))
        return true;

    const auto* kind = OutputKind::find (node.getType());
    return kind != nullptr && kind->soloable;
}

void SoloManager::setArrangement (const juce::ValueTree& arrangementNode)
{
    arrangementTree.removeListener (this);
    arrangementTree = arrangementNode;
    arrangementTree.addListener (this);
    recount();
}

void SoloManager::recount()
{
    if (!arrangementTree.isValid())
        return;

    count = 0;

    for (const auto& child : arrangementTree)
        count += countSolosInScene (child);

    // Written without an undo manager: undoing a solo change comes back through the callbacks,
    // which adjust the total themselves.
    arrangementTree.setProperty (ModelIds::SoloCount, count, nullptr);
}

int SoloManager::countSolosInScene (const juce::ValueTree& sceneNode)
{
    int solos = 0;

    // A scene without this list yields an invalid tree, which iterates as empty.
    for (const auto& output : sceneNode.getChildWithName (ModelIds::MAPPINGOUTPUTLIST))
    {
        solos += isSoloed (output) ? 1 : 0;

        for (const auto& outputNode : output)
            solos += isSoloed (outputNode) ? 1 : 0;
    }

    for (const auto& instrument : sceneNode.getChildWithName (ModelIds::INSTRUMENTLIST))
        solos += isSoloed (instrument) ? 1 : 0;

    return solos;
}

void SoloManager::update()
{
    // A total below zero cannot be right, so it is rebuilt from the tree instead of being
    // published.
    if (count < 0)
    {
        recount();
        return;
    }

    if (arrangementTree.isValid())
        arrangementTree.setProperty (ModelIds::SoloCount, count, nullptr);
}

void SoloManager::add (int delta)
{
    count += delta;
    update();
}

// Adding a soloed output with two soloed children calls add(1) three times, taking a total of 4 to
// 7.
void SoloManager::countIn (const juce::ValueTree& node, int direction)
{
    if (isSoloed (node))
        add (direction);

    if (node.hasType (ModelIds::MAPPINGOUTPUT))
        for (const auto& outputNode : node)
            countIn (outputNode, direction);
}

void SoloManager::countInScene (const juce::ValueTree& sceneNode, int direction)
{
    for (const auto& output : sceneNode.getChildWithName (ModelIds::MAPPINGOUTPUTLIST))
        countIn (output, direction);

    for (const auto& instrument : sceneNode.getChildWithName (ModelIds::INSTRUMENTLIST))
        countIn (instrument, direction);
}

void SoloManager::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Writing "SoloCount" also triggers this callback; the first test ends it there.
    if (property != OutputIds::Solo || !isSoloable (node) || !node.hasProperty (OutputIds::Solo))
        return;

    // Callbacks come only for real changes, so each one is a flip.
    add (isSoloed (node) ? 1 : -1);
}

void SoloManager::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // A subtree arrives as one callback for its top node, so solos nested inside must be searched
    // for here.
    if (isSoloable (child))
        countIn (child, 1);
    else if (child.hasType (ModelIds::SCENE))
        countInScene (child, 1);
}

void SoloManager::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (isSoloable (child))
        countIn (child, -1);
    else if (child.hasType (ModelIds::SCENE))
        countInScene (child, -1);
}
