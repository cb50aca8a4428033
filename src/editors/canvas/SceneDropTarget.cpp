/*
 * Uses the drag description to decide what a drop means: a plain string names a node already on
 * the canvas and leads to moveNode, a device-input array leads to addMappingInput, and anything
 * else is ignored. One flag, set on enter and cleared on exit or drop, decides whether
 * paintPlaceholder draws, at the height last given to setPlaceholderY. Edits go to the scene tree,
 * while findNode supplies node components only for their positions.
 */
#include "editors/canvas/SceneDropTarget.h"

#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/devices/DeviceInputSelectorComponent.h"
#include "model/InputCombination.h"
#include "model/Scene.h"

namespace
{
/** A "DeviceInput" drag of the device-input list: {"DeviceInput", device id, input type, input id, ...}. */
bool isDeviceInputDrag (const juce::var& description)
{
    return DeviceInputSelectorComponent::isDeviceInputDescription (description);
}
} // namespace

// The canvas is held by reference and must outlive this object, as must whatever findNodeComponent
// captures. The ValueTree is a handle that shares the scene node, so edits made here reach the
// scene itself.
SceneDropTarget::SceneDropTarget (juce::Component& canvasComponent, const juce::ValueTree& sceneNode,
                                  NodeFinder findNodeComponent)
    : canvas (canvasComponent)
    , sceneTree (sceneNode)
    , findNode (std::move (findNodeComponent))
{
}

void SceneDropTarget::itemDragEnter (const SourceDetails& details)
{
    if (isDeviceInputDrag (details.description))
    {
        deviceInputDragOver = true;
        canvas.resized();
        canvas.repaint();
    }
}

void SceneDropTarget::itemDragExit (const SourceDetails& details)
{
    if (isDeviceInputDrag (details.description))
    {
        deviceInputDragOver = false;
        canvas.resized();
        canvas.repaint();
    }
}

void SceneDropTarget::moveNode (const juce::Identifier& listType, const SourceDetails& details)
{
    auto list = sceneTree.getChildWithName (listType);
    auto* source = dynamic_cast<SelectableComponent*> (details.sourceComponent.get());

    if (source == nullptr || !list.isValid())
        return;

    // n is -1 when the dragged node is not in this list, which blocks the move below.
    const int n = list.indexOf (source->getValueTree());
    int t = -1;

    // Picks the last child whose top edge is at or above the drop point. With tops at 10, 50 and
    // 90, a drop at y 60 gives t = 1, and dragging the first node there turns A, B, C into B, A,
    // C. Children without a component are passed over.
    for (int i = 0; i < list.getNumChildren(); ++i)
        if (auto* node = findNode (list.getChild (i)); node != nullptr && node->getY() <= details.localPosition.y)
            t = i;

    // Moving a node is undoable: later edits in the history name children by index.
    if (n >= 0 && t >= 0 && t != n)
    {
        auto* undo = getGlobalUndoManager();
        undo->beginNewTransaction (listType == ModelIds::MAPPINGINPUTLIST ? "Move Mapping Input"
                                                                          : "Move Mapping Output");
        list.moveChild (n, t, undo);
    }
}

void SceneDropTarget::itemDropped (const SourceDetails& details)
{
    const auto& description = details.description;

    if (description.toString() == "MappingInputComponent" && !description.isArray())
    {
        // Inputs move only within the left half and outputs only within the right. In a canvas 800
        // wide, a drop at exactly x 400 moves neither.
        if (details.localPosition.x < canvas.getWidth() / 2)
            moveNode (ModelIds::MAPPINGINPUTLIST, details);

        return;
    }

    if (description.toString() == "MappingOutputComponent" && !description.isArray())
    {
        if (details.localPosition.x > canvas.getWidth() / 2)
            moveNode (ModelIds::MAPPINGOUTPUTLIST, details);

        return;
    }

    if (!isDeviceInputDrag (description))
        return;

    // A drop ends the drag, so the flag is cleared here as well as in itemDragExit.
    deviceInputDragOver = false;
    addMappingInput (description);
    canvas.resized();
    canvas.repaint();
}

void SceneDropTarget::addMappingInput (const juce::var& description)
{
    const int deviceId = description[1];
    const int inputType = description[2];
    const auto inputId = description[3].toString();
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    const auto device = devices != nullptr ? devices->getDeviceTree (deviceId) : juce::ValueTree();

    // An absent device manager and an unknown device id both end here, before a transaction is
    // begun.
    if (!device.isValid())
        return;

    auto* undo = getGlobalUndoManager();
    undo->beginNewTransaction ("Add Mapping Input");
    const auto node = Scene::createMappingInput (sceneTree, undo);

    if (auto combination = node.getChildWithName (ModelIds::INPUTCOMBINATION); combination.isValid())
        InputCombination::addInput (combination, deviceId, device[DeviceIds::DeviceType].toString(), inputId,
                                    inputType);
}

void SceneDropTarget::paintPlaceholder (juce::Graphics& g) const
{
    if (!deviceInputDragOver)
        return;

    juce::Path outline;
    outline.addRoundedRectangle (40.0f, (float) placeholderY, 290.0f, 30.0f, 6.0f, 1.0f, true, true, true, true);
    juce::Path dashed;
    // Dashes of 3 with gaps of 5. The array length passed below must be even, and the result is
    // already an outline shape, hence fillPath rather than strokePath.
    const float dashes[] = {3.0f, 5.0f};
    juce::PathStrokeType (0.5f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.fillPath (dashed);
}
