#include "editors/canvas/SceneComponent.h"

#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "editors/canvas/Clipboard.h"
#include "editors/devices/DeviceInputSelectorComponent.h"
#include "model/InputCombination.h"
#include "model/Scene.h"
#include "ui/Inspectable.h"
#include "ui/InspectorContainerComponent.h"
#include "ui/ZarvinLookAndFeel.h"

#include <unordered_map>

namespace
{
const juce::Colour orange{0xffffa500};
const juce::Colour numberGrey{0xff808080};

constexpr int typedNumberDelayMs = 200;
constexpr int cordPickDistance = 10;

/** A "DeviceInput" drag of the device-input list: {"DeviceInput", device id, input type, input id, ...}. */
bool isDeviceInputDrag (const juce::var& description)
{
    return DeviceInputSelectorComponent::isDeviceInputDescription (description);
}

bool hasNoModifiers (const juce::ModifierKeys& mods)
{
    return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isCommandDown() && !mods.isAltDown();
}

/** The digit of a main or number-pad digit key; -1 for any other key. */
int digitOf (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code >= '0' && code <= '9')
        return code - '0';

    if (code >= juce::KeyPress::numberPad0 && code <= juce::KeyPress::numberPad9)
        return code - juce::KeyPress::numberPad0;

    return -1;
}
} // namespace

//==============================================================================
SceneComponent::SceneComponent (const juce::ValueTree& sceneNode, bool buildNodesNow)
    : sceneTree (sceneNode)
    , instrumentNodes ([] (const juce::ValueTree& child) { return child.hasType (ModelIds::INSTRUMENT); },
                       [this] (const juce::ValueTree& child)
                       {
                           auto node = NodeComponentFactory::createInstrumentComponent (child);
                           addAndMakeVisible (*node);
                           return node;
                       })
    , outputNodes ([] (const juce::ValueTree& child) { return child.hasType (ModelIds::MAPPINGOUTPUT); },
                   [this] (const juce::ValueTree& child)
                   {
                       auto node = NodeComponentFactory::createMappingOutputComponent (child);
                       addAndMakeVisible (*node);
                       return node;
                   })
    , inputNodes ([] (const juce::ValueTree& child) { return child.hasType (ModelIds::MAPPINGINPUT); },
                  [this] (const juce::ValueTree& child)
                  {
                      auto node = NodeComponentFactory::createMappingInputComponent (child);
                      addAndMakeVisible (*node);
                      return node;
                  })
{
    inputNodes.onAdded = [this] (const juce::ValueTree& child, MappingInputComponent* node, int)
    { nodeAdded (node, child); };
    outputNodes.onAdded = [this] (const juce::ValueTree& child, MappingOutputComponent* node, int)
    { nodeAdded (node, child); };
    instrumentNodes.onAdded = [this] (const juce::ValueTree& child, InstrumentComponent* node, int)
    { nodeAdded (node, child); };

    inputNodes.onRemoved = [this] (const juce::ValueTree&, MappingInputComponent* node, int)
    {
        if (selectedCordInput == node)
            selectedCordInput = nullptr;

        nodeRemoved (node);
    };
    outputNodes.onRemoved = [this] (const juce::ValueTree&, MappingOutputComponent* node, int)
    { outputNodeRemoved (node); };
    instrumentNodes.onRemoved = [this] (const juce::ValueTree&, InstrumentComponent* node, int) { nodeRemoved (node); };

    inputNodes.onMoved = [this] (int, int) { resized(); };
    outputNodes.onMoved = [this] (int, int) { resized(); };
    instrumentNodes.onMoved = [this] (int, int) { resized(); };

    setWantsKeyboardFocus (true);
    sceneTree.addListener (this);
    addKeyListener (this);
    lasso.setColour (juce::LassoComponent<SelectableComponent*>::lassoOutlineColourId, orange);

    if (buildNodesNow)
        rebuildNodeComponents();
}

SceneComponent::~SceneComponent()
{
    stopTimer();
    sceneTree.removeListener (this);
    removeKeyListener (this);
    getSelectedItems().deselectAll();
}

//==============================================================================
void SceneComponent::visibilityChanged()
{
    if (isVisible() && !nodesBuilt)
        rebuildNodeComponents();
}

void SceneComponent::rebuildNodeComponents()
{
    nodesBuilt = true;
    getSelectedItems().deselectAll();
    cordSelected = false;
    selectedCordInput = nullptr;
    pendingSelection = {};

    inputNodes.setNode (sceneTree.getChildWithName (ModelIds::MAPPINGINPUTLIST));
    outputNodes.setNode (sceneTree.getChildWithName (ModelIds::MAPPINGOUTPUTLIST));
    linkAllCords();
    instrumentNodes.setNode (sceneTree.getChildWithName (ModelIds::INSTRUMENTLIST));
    resized();
    repaint();
}

void SceneComponent::nodeAdded (SelectableComponent* node, const juce::ValueTree& tree)
{
    // Cords may name a node before it arrives (an undo puts the node back
    // after its cords' parent list already holds them).
    linkAllCords();
    cordSelected = false;
    resized();
    repaint();

    if (pendingSelection.isValid() && pendingSelection == tree)
    {
        pendingSelection = {};
        selectAndInspect (node);
    }
}

void SceneComponent::nodeRemoved (SelectableComponent* node)
{
    getSelectedItems().deselect (node);
    Clipboard::deselect (node);
    cordSelected = false;
    resized();
    repaint();
}

void SceneComponent::outputNodeRemoved (MappingOutputComponent* output)
{
    for (auto* input : inputNodes)
    {
        input->mainLinks.removeAllInstancesOf (output);
        input->altLinks.removeAllInstancesOf (output);
    }

    for (auto* row : output->overviews)
        removeChildComponent (row);

    nodeRemoved (output);
}

SelectableComponent* SceneComponent::findNodeComponent (const juce::ValueTree& node) const
{
    if (auto* input = inputNodes.getObjectFor (node))
        return input;

    if (auto* output = outputNodes.getObjectFor (node))
        return output;

    return instrumentNodes.getObjectFor (node);
}

void SceneComponent::selectAndInspect (SelectableComponent* node)
{
    if (node == nullptr)
        return;

    if (auto* inspectable = dynamic_cast<Inspectable*> (node))
        InspectorContainerComponent::getInstance()->showInspectorFor (inspectable);

    selectOnly (node);
}

//==============================================================================
void SceneComponent::selectOnly (SelectableComponent* item)
{
    Clipboard::selectOnly (item);
    getSelectedItems().selectOnly (item);

    if (item != nullptr && item->isShowing())
        item->grabKeyboardFocus();

    repaint();
}

void SceneComponent::selectIfNotSelected (SelectableComponent* item)
{
    if (getSelectedItems().isSelected (item))
        return;

    Clipboard::selectOnly (item);
    getSelectedItems().selectOnly (item);
    repaint();
}

void SceneComponent::deselectAll()
{
    getSelectedItems().deselectAll();
}

SelectableComponent* SceneComponent::getSelectedItem (int index)
{
    return juce::isPositiveAndBelow (index, getSelectedItems().getNumSelected())
               ? getSelectedItems().getSelectedItem (index)
               : nullptr;
}

bool SceneComponent::isOnlySelected (SelectableComponent* item)
{
    return getSelectedItems().getNumSelected() == 1 && getSelectedItems().isSelected (item);
}

void SceneComponent::keepProgramWideSelectionInStep()
{
    Clipboard::clearSelection();

    for (auto* item : getSelectedItems())
        Clipboard::addToSelection (item);
}

//==============================================================================
void SceneComponent::setColourOfSelection (juce::Colour colour)
{
    auto* undo = getGlobalUndoManager();
    undo->beginNewTransaction ("Set colour of selected items");

    for (auto* item : getSelectedItems())
    {
        auto node = item->getValueTree();

        if (node.hasType (ModelIds::MAPPINGINPUT) || node.hasType (ModelIds::MAPPINGOUTPUT) ||
            node.hasType (ModelIds::INSTRUMENT))
            node.setProperty (ModelIds::LabelColour, juce::String::toHexString ((int) colour.getARGB()), undo);
    }
}

bool SceneComponent::canGroupSelection()
{
    if (getSelectedItems().getNumSelected() == 0)
        return false;

    for (auto* item : getSelectedItems())
        if (!item->getValueTree().hasType (ModelIds::MAPPINGOUTPUT))
            return false;

    return true;
}

// Grouping and ungrouping are undoable like every other structural edit of the
// canvas: an edit left out of the history would shift the children that the
// recorded edits name by index, and undoing those would change the wrong nodes.
void SceneComponent::groupSelectedMappingOutputs()
{
    juce::Array<juce::ValueTree> collected;

    for (auto* item : getSelectedItems())
        if (item->getValueTree().hasType (ModelIds::MAPPINGOUTPUT))
            collected.add (item->getValueTree());

    if (collected.isEmpty())
        return;

    auto* undo = getGlobalUndoManager();
    undo->beginNewTransaction ("Group Mapping Outputs");

    juce::Array<juce::ValueTree> moved;

    for (auto& mappingOutput : collected)
        while (mappingOutput.getNumChildren() > 0)
        {
            moved.add (mappingOutput.getChild (0));
            mappingOutput.removeChild (0, undo);
        }

    auto cords = sceneTree.getChildWithName (ModelIds::CONNECTEDNODELIST);

    for (const auto& mappingOutput : collected)
        for (int i = cords.getNumChildren(); --i >= 0;)
            if ((juce::int64) cords.getChild (i)[ModelIds::MappingOutputUniqueId] ==
                (juce::int64) mappingOutput[ModelIds::UniqueId])
                cords.removeChild (i, undo);

    for (int i = 1; i < collected.size(); ++i)
        Scene::removeMappingOutput (collected[i], undo);

    auto group = collected.getFirst();

    for (const auto& output : moved)
        group.appendChild (output, undo);

    group.setProperty (ModelIds::Name, "Group", undo);

    getSelectedItems().deselectAll();
    repaint();
    resized();
}

void SceneComponent::ungroupMappingOutput (juce::ValueTree mappingOutput)
{
    auto* undo = getGlobalUndoManager();
    undo->beginNewTransaction ("Ungroup Mapping Output");

    for (const auto& output : mappingOutput)
    {
        juce::ValueTree single (ModelIds::MAPPINGOUTPUT);
        single.appendChild (output.createCopy(), nullptr);
        Scene::pasteMappingOutput (sceneTree, single, true, undo);
    }

    Scene::removeMappingOutput (mappingOutput, undo);
}

void SceneComponent::setNodeAlpha (float alpha)
{
    for (auto* input : inputNodes)
    {
        input->setAlpha (alpha);
        input->cordAlpha = alpha;
    }

    for (auto* output : outputNodes)
        output->setAlpha (alpha);

    repaint();
}

void SceneComponent::isolateMappingInput (MappingInputComponent& input)
{
    setNodeAlpha (0.1f);
    input.setAlpha (1.0f);
    input.cordAlpha = 1.0f;

    for (auto* output : input.mainLinks)
        output->setAlpha (1.0f);

    for (auto* output : input.altLinks)
        output->setAlpha (1.0f);

    resized();
    repaint();
}

//==============================================================================
void SceneComponent::linkAllCords()
{
    // One look-up table per pass, so linking n cords costs n steps, not n * nodes.
    std::unordered_map<juce::int64, MappingInputComponent*> inputs;
    std::unordered_map<juce::int64, MappingOutputComponent*> outputs;

    for (auto* input : inputNodes)
        if (input != nullptr)
            inputs.emplace (input->uniqueId, input); // the first of equal ids, as a search finds it

    for (auto* output : outputNodes)
        if (output != nullptr)
            outputs.emplace (output->uniqueId, output);

    for (const auto& cord : sceneTree.getChildWithName (ModelIds::CONNECTEDNODELIST))
    {
        const auto input = inputs.find ((juce::int64) cord[ModelIds::MappingInputUniqueId]);
        const auto output = outputs.find ((juce::int64) cord[ModelIds::MappingOutputUniqueId]);

        if (input != inputs.end() && output != outputs.end())
            input->second->addLink ((int) cord[ModelIds::MappingInputPortNumber], output->second);
    }

    cordsLaidOut = false;
}

namespace
{
template <typename List>
auto* findByUniqueId (const List& nodes, juce::int64 id)
{
    for (auto* node : nodes)
        if (node != nullptr && node->uniqueId == id)
            return node;

    return decltype (*nodes.begin()) (nullptr);
}
} // namespace

void SceneComponent::addPatchCord (const juce::ValueTree& cord)
{
    auto* input = findByUniqueId (inputNodes, (juce::int64) cord[ModelIds::MappingInputUniqueId]);
    auto* output = findByUniqueId (outputNodes, (juce::int64) cord[ModelIds::MappingOutputUniqueId]);

    if (input != nullptr && output != nullptr)
        input->addLink ((int) cord[ModelIds::MappingInputPortNumber], output);

    cordsLaidOut = false;
}

void SceneComponent::removePatchCord (const juce::ValueTree& cord)
{
    auto* input = findByUniqueId (inputNodes, (juce::int64) cord[ModelIds::MappingInputUniqueId]);
    auto* output = findByUniqueId (outputNodes, (juce::int64) cord[ModelIds::MappingOutputUniqueId]);

    if (input != nullptr && output != nullptr)
        input->removeLink ((int) cord[ModelIds::MappingInputPortNumber], output);

    cordsLaidOut = false;
}

juce::Path SceneComponent::makeCordPath (juce::Point<float> start, juce::Point<float> end)
{
    const auto middle = start.x + (end.x - start.x) / 2.0f;
    juce::Path path;
    path.startNewSubPath (start);
    path.cubicTo ({middle, start.y}, {middle, end.y}, end);
    return path;
}

void SceneComponent::strokeCord (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void SceneComponent::dragPatchCord (const juce::MouseEvent& e, const juce::ValueTree& inputNode, int port)
{
    cordDragEnd = e.getEventRelativeTo (this).getPosition();

    if (!cordDragActive)
    {
        const auto bounds = getLocalArea (e.eventComponent->getParentComponent(), e.eventComponent->getBounds());
        cordDragStart = {bounds.getX() + bounds.getWidth() / 2, bounds.getY() + bounds.getHeight() / 2};
        cordDragInput = inputNode;
        cordDragActive = true;
        cordDragPort = port;
    }

    repaint();
}

bool SceneComponent::isCordInputInScene() const
{
    return cordDragInput.isValid() &&
           cordDragInput.getParent() == sceneTree.getChildWithName (ModelIds::MAPPINGINPUTLIST);
}

void SceneComponent::endCordDrag (juce::Point<int> release)
{
    cordDragActive = false;
    bool begun = false;

    // The input may have gone while the cord was dragged (an undo, another
    // view); a cord from it is never made.
    if (!isCordInputInScene())
    {
        cordDragInput = {};
        return;
    }

    const auto inputId = (juce::int64) cordDragInput[ModelIds::UniqueId];

    for (auto* output : outputNodes)
    {
        const auto port = output->getPosition() + output->inputPort.getPosition();

        if (release.x >= port.x - 20 && release.x < port.x + 24 && release.y >= port.y - 20 && release.y < port.y + 31)
        {
            // One release is one gesture: every output it reaches joins one transaction.
            if (!begun)
                getGlobalUndoManager()->beginNewTransaction ("Add Connection");

            begun = true;
            Scene::connect (sceneTree, inputId, (juce::int64) output->getValueTree()[ModelIds::UniqueId], cordDragPort,
                            getGlobalUndoManager());
        }
    }

    cordDragInput = {};
}

void SceneComponent::removeSelectedCord()
{
    if (selectedCordInput == nullptr || inputNodes.indexOf (selectedCordInput) < 0)
        return;

    const auto* links = selectedCordInput->getLinks (selectedCordPort);

    if (links == nullptr || !juce::isPositiveAndBelow (selectedCordIndex, links->size()))
        return;

    const auto inputId = selectedCordInput->uniqueId;
    const auto outputId = (*links)[selectedCordIndex]->uniqueId;
    auto cords = sceneTree.getChildWithName (ModelIds::CONNECTEDNODELIST);
    juce::Array<juce::ValueTree> doomed;

    for (const auto& cord : cords)
        if ((juce::int64) cord[ModelIds::MappingInputUniqueId] == inputId &&
            (juce::int64) cord[ModelIds::MappingOutputUniqueId] == outputId &&
            (int) cord[ModelIds::MappingInputPortNumber] == selectedCordPort)
            doomed.add (cord);

    auto* undo = getGlobalUndoManager();

    if (!doomed.isEmpty())
        undo->beginNewTransaction ("Remove Patch Cord");

    for (const auto& cord : doomed)
        cords.removeChild (cord, undo);
}

//==============================================================================
void SceneComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int usable = w > 80 ? w - 80 : 0;
    const int top = juce::jmin (h, 20);

    // Instruments, in rows along the top.
    int rowX = 40, rowY = top, rowHeight = 0, rowEnd = 40 + usable;
    bool firstInstrument = true;

    for (auto* instrument : instrumentNodes)
    {
        if (instrument == nullptr)
            continue;

        if (firstInstrument || rowEnd - rowX < 140)
        {
            if (!firstInstrument)
                rowY += rowHeight + 10;

            rowX = 40;
            rowHeight = juce::jmin (juce::jmax (0, h - rowY), 80);
            firstInstrument = false;
        }

        const int width = juce::jmin (juce::jmax (0, rowEnd - rowX), 140);
        instrument->setVisible (true);
        instrument->setBounds (rowX, rowY, width, rowHeight);
        rowX += width + juce::jmin (juce::jmax (0, rowEnd - rowX - width), 10);
    }

    const int columnTop = firstInstrument ? top : rowY + rowHeight + 10;
    const int inputWidth = juce::jmin (usable, 290);
    const int outputWidth = juce::jmin (usable - inputWidth, 290);
    const int outputX = 40 + usable - outputWidth;

    int y = columnTop;
    int bottom = 500;

    for (auto* input : inputNodes)
    {
        input->setBounds (40, y, inputWidth, 30);
        bottom = juce::jmax (bottom, input->getBottom());
        y += 35;
    }

    placeholderY = inputNodes.isEmpty() ? columnTop : inputNodes[inputNodes.size() - 1]->getBottom() + 5;

    y = columnTop;

    for (auto* output : outputNodes)
    {
        output->setBounds (outputX, y, outputWidth, 30);
        bottom = juce::jmax (bottom, output->getBottom());
        y += 35;

        const bool expanded = (bool) output->getValueTree()[ModelIds::ViewIsExpanded];

        for (auto* row : output->overviews)
        {
            if (expanded)
            {
                addAndMakeVisible (row);
                row->setBounds (outputX + 10, y, outputWidth - 10, 30);
                y += 35;
            }
            else if (row->getParentComponent() == this)
            {
                removeChildComponent (row);
            }
        }
    }

    for (auto* input : inputNodes)
    {
        auto place = [input] (PortHighlightComponent& highlight, PatchCordPortComponent& port, int dy, int height)
        { highlight.setBounds (input->getX() + port.getX() - 16, input->getY() + port.getY() - dy, 40, height); };

        addAndMakeVisible (input->mainPortHighlight);

        if (input->showsAltPort())
        {
            addAndMakeVisible (input->altPortHighlight);
            place (input->mainPortHighlight, input->mainPort, 4, 18);
            place (input->altPortHighlight, input->altPort, 4, 18);
        }
        else
        {
            // Only a highlight that is here is looked for among the children.
            if (input->altPortHighlight.getParentComponent() == this)
                removeChildComponent (&input->altPortHighlight);

            place (input->mainPortHighlight, input->mainPort, 15, 40);
        }
    }

    cordsLaidOut = false;

    // The viewport of the arrangement area scrolls the canvas.
    const int height = juce::jmax (500, bottom) + 50;

    if (getHeight() != height)
        setSize (w, height);
}

void SceneComponent::childrenChanged()
{
    // A node that went takes its cords with it.
    cordsLaidOut = false;
}

void SceneComponent::layOutCords()
{
    cordPaths.clearQuick();
    cordLayouts.clear();

    for (auto* input : inputNodes)
    {
        for (int port = 0; port < 2; ++port)
        {
            if (port == 1 && !(input->toggleMode > 0 && input->type != 1))
                continue;

            const auto& links = *input->getLinks (port);
            const auto start = (input->getPosition() + input->getPortAnchor (port)).toFloat();

            for (int k = 0; k < links.size(); ++k)
            {
                const auto* output = links[k];
                const auto end = (output->getPosition() + output->getPortAnchor()).toFloat();
                cordPaths.add (makeCordPath (start, end));
                // Widened by the thickest stroke: a straight cord's own bounds have no height.
                const auto bounds = cordPaths.getReference (cordPaths.size() - 1).getBounds().expanded (2.0f);
                cordLayouts.push_back ({input, port, k, bounds});
            }
        }
    }

    cordsLaidOut = true;
    cordPicked = false;
}

void SceneComponent::pickCord()
{
    // The cord nearest the click; one farther than the pick distance is never
    // selected, so only cords whose bounds come that close are measured.
    int best = 100000;
    pickedCord = -1;

    for (int i = 0; i < cordPaths.size(); ++i)
    {
        const auto& layout = cordLayouts[(size_t) i];

        if (!layout.bounds.expanded ((float) cordPickDistance).contains (lastMouseDown))
            continue;

        juce::Point<float> nearest;
        cordPaths.getReference (i).getNearestPoint (lastMouseDown, nearest, juce::AffineTransform(), 0.6f);
        const auto distance = nearest.getDistanceFrom (lastMouseDown);

        if (distance < (float) best)
        {
            best = (int) distance;
            pickedCord = i;
            pickedDistance = distance;
        }
    }

    if (pickedCord >= 0)
    {
        const auto& layout = cordLayouts[(size_t) pickedCord];
        selectedCordInput = layout.input;
        selectedCordIndex = layout.link;
        selectedCordPort = layout.port;
    }

    cordPicked = true;
}

//==============================================================================
void SceneComponent::paintOverChildren (juce::Graphics& g)
{
    if (cordDragActive && cordDragEnd.y != cordDragStart.y)
    {
        g.setColour (orange);
        strokeCord (g, makeCordPath (cordDragStart.toFloat(), cordDragEnd.toFloat()), 2.0f);
    }

    g.setFont (juce::Font (12.0f));

    // Only what crosses the clip is drawn: a tall canvas shows a few of its nodes.
    const auto clip = g.getClipBounds();

    for (int j = 0; j < outputNodes.size(); ++j)
    {
        const auto* node = outputNodes[j];
        const juce::Rectangle<int> number (node->getRight(), node->getY(), 30, node->getHeight());

        if (!number.intersects (clip))
            continue;

        g.setColour (numberGrey);
        g.drawText (juce::String (j + 1), number, juce::Justification::centred);
    }

    for (int i = 0; i < inputNodes.size(); ++i)
    {
        auto* node = inputNodes[i];

        if (!juce::Rectangle<int> (node->getX() - 30, node->getY(), 30, node->getHeight()).intersects (clip))
            continue;

        const auto combination = node->getValueTree().getChildWithName (ModelIds::INPUTCOMBINATION);
        const bool valid = combination.isValid() && (bool) combination[ModelIds::Valid];

        if (!valid)
        {
            g.setColour (juce::Colour (0xffff0000));
            g.fillRect (node->getX() - 26, node->getY() + 4, 22, juce::jmax (node->getHeight() - 8, 0));
        }

        g.setColour (valid ? numberGrey : juce::Colours::white);
        g.drawText (juce::String (i + 1), node->getX() - 30, node->getY(), 30, node->getHeight(),
                    juce::Justification::centred);
    }

    // The cords; the one nearest the last click on the canvas, within 10 px, is selected.
    if (!cordsLaidOut)
        layOutCords();

    if (!cordPicked)
        pickCord();

    const int picked = pickedCord >= 0 && pickedDistance < (float) cordPickDistance ? pickedCord : -1;
    cordSelected = picked >= 0;
    const auto cordColour = findColour (ZarvinLookAndFeel::grey6ColourId);
    const auto reach = clip.toFloat();

    for (int i = 0; i < cordPaths.size(); ++i)
    {
        const auto& layout = cordLayouts[(size_t) i];

        if (!layout.bounds.intersects (reach))
            continue;

        g.setColour ((i == picked ? orange : cordColour).withMultipliedAlpha (layout.input->cordAlpha));
        strokeCord (g, cordPaths.getReference (i), i == picked ? 4.0f : 2.0f);
    }

    if (deviceInputDragOver)
    {
        juce::Path outline;
        outline.addRoundedRectangle (40.0f, (float) placeholderY, 290.0f, 30.0f, 6.0f, 1.0f, true, true, true, true);
        juce::Path dashed;
        const float dashes[] = {3.0f, 5.0f};
        juce::PathStrokeType (0.5f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        g.fillPath (dashed);
    }
}

//==============================================================================
void SceneComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && !e.mods.isShiftDown() && !e.mods.isCommandDown() && !e.mods.isAltDown())
    {
        Clipboard::clearSelection();
        getSelectedItems().deselectAll();
    }

    lastMouseDown = e.getEventRelativeTo (this).position.roundToInt().toFloat();
    cordPicked = false;

    if (e.eventComponent == this && !e.mods.isPopupMenu())
    {
        addChildComponent (lasso);
        lasso.beginLasso (e, this);
    }

    repaint();
}

void SceneComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
    {
        lasso.toFront (false);
        lasso.dragLasso (e);
        keepProgramWideSelectionInStep();
    }

    repaint();
}

void SceneComponent::mouseUp (const juce::MouseEvent& e)
{
    if (cordDragActive)
        endCordDrag (e.getEventRelativeTo (this).getPosition());

    lasso.endLasso();
    removeChildComponent (&lasso);
    repaint();
}

void SceneComponent::findLassoItemsInArea (juce::Array<SelectableComponent*>& results, const juce::Rectangle<int>& area)
{
    auto take = [&] (SelectableComponent* node)
    {
        if (node != nullptr && !area.isEmpty() && !node->getBounds().isEmpty() && node->getBounds().intersects (area))
            results.add (node);
    };

    for (auto* node : inputNodes)
        take (node);

    for (auto* node : outputNodes)
        take (node);

    for (auto* node : instrumentNodes)
        take (node);
}

juce::SelectedItemSet<SelectableComponent*>& SceneComponent::getLassoSelection()
{
    return getSelectedItems();
}

//==============================================================================
bool SceneComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto& mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        if (!hasNoModifiers (mods))
            return false;

        if (cordSelected)
            removeSelectedCord();
        else if (getSelectedItems().getNumSelected() > 0)
            deleteSelectedItems();

        return true;
    }

    if (key.getKeyCode() == '.' && hasNoModifiers (mods))
    {
        if (typingNumber)
            typedPort = 1;

        return false;
    }

    if (const auto digit = digitOf (key); digit >= 0)
    {
        if (!typingNumber)
        {
            typingNumber = true;
            startTimer (typedNumberDelayMs);
        }

        typedNumber << digit;
        return true;
    }

    if (hasNoModifiers (mods) && (key.getKeyCode() == 'M' || key.getKeyCode() == 'm'))
    {
        toggleOnSelection (ModelIds::Mute);
        return true;
    }

    if (hasNoModifiers (mods) && (key.getKeyCode() == 'S' || key.getKeyCode() == 's'))
    {
        toggleOnSelection (ModelIds::Solo);
        return true;
    }

    return false;
}

void SceneComponent::deleteSelectedItems()
{
    auto* undo = getGlobalUndoManager();
    undo->beginNewTransaction ("Delete Selected Items");

    // Removing a node deletes its component, which leaves getSelectedItems().
    juce::Array<juce::ValueTree> trees;

    for (auto* item : getSelectedItems())
        trees.add (item->getValueTree());

    for (const auto& tree : trees)
    {
        if (tree.hasType (ModelIds::MAPPINGINPUT))
            Scene::removeMappingInput (tree, undo);
        else if (tree.hasType (ModelIds::MAPPINGOUTPUT))
            Scene::removeMappingOutput (tree, undo);
        else if (tree.hasType (ModelIds::INSTRUMENT))
            Scene::removeNode (tree, undo);
    }

    getSelectedItems().deselectAll();
    repaint();
}

void SceneComponent::toggleOnSelection (const juce::Identifier& property)
{
    juce::Array<juce::ValueTree> trees;

    for (auto* item : getSelectedItems())
        if (item->getValueTree().hasType (ModelIds::MAPPINGOUTPUT) ||
            item->getValueTree().hasType (ModelIds::INSTRUMENT))
            trees.add (item->getValueTree());

    bool allOn = true;

    for (const auto& tree : trees)
        allOn = allOn && (bool) tree[property];

    for (auto& tree : trees)
        tree.setProperty (property, !allOn, nullptr);
}

void SceneComponent::timerCallback()
{
    stopTimer();
    typingNumber = false;
    connectTypedNumber();
    typedPort = 0;
    typedNumber.clear();
}

void SceneComponent::connectTypedNumber()
{
    const int n = typedNumber.getIntValue() - 1;

    if (!juce::isPositiveAndBelow (n, outputNodes.size()))
        return;

    const auto outputId = (juce::int64) outputNodes[n]->getValueTree()[ModelIds::UniqueId];
    bool begun = false;

    // One typed number is one gesture, however many inputs it connects.
    for (auto* item : getSelectedItems())
    {
        if (auto* input = dynamic_cast<MappingInputComponent*> (item))
        {
            if (!begun)
                getGlobalUndoManager()->beginNewTransaction ("Add Connection");

            begun = true;
            Scene::connect (sceneTree, (juce::int64) input->getValueTree()[ModelIds::UniqueId], outputId, typedPort,
                            getGlobalUndoManager());
        }
    }
}

//==============================================================================
bool SceneComponent::isInterestedInDragSource (const SourceDetails&)
{
    return true;
}

void SceneComponent::itemDragEnter (const SourceDetails& details)
{
    if (isDeviceInputDrag (details.description))
    {
        deviceInputDragOver = true;
        resized();
        repaint();
    }
}

void SceneComponent::itemDragExit (const SourceDetails& details)
{
    if (isDeviceInputDrag (details.description))
    {
        deviceInputDragOver = false;
        resized();
        repaint();
    }
}

void SceneComponent::moveNode (const juce::Identifier& listType, const SourceDetails& details)
{
    auto list = sceneTree.getChildWithName (listType);
    auto* source = dynamic_cast<SelectableComponent*> (details.sourceComponent.get());

    if (source == nullptr || !list.isValid())
        return;

    const int n = list.indexOf (source->getValueTree());
    int t = -1;

    for (int i = 0; i < list.getNumChildren(); ++i)
        if (auto* node = findNodeComponent (list.getChild (i));
            node != nullptr && node->getY() <= details.localPosition.y)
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

void SceneComponent::itemDropped (const SourceDetails& details)
{
    const auto& description = details.description;

    if (description.toString() == "MappingInputComponent" && !description.isArray())
    {
        if (details.localPosition.x < getWidth() / 2)
            moveNode (ModelIds::MAPPINGINPUTLIST, details);

        return;
    }

    if (description.toString() == "MappingOutputComponent" && !description.isArray())
    {
        if (details.localPosition.x > getWidth() / 2)
            moveNode (ModelIds::MAPPINGOUTPUTLIST, details);

        return;
    }

    if (!isDeviceInputDrag (description))
        return;

    deviceInputDragOver = false;
    const int deviceId = description[1];
    const int inputType = description[2];
    const auto inputId = description[3].toString();
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    const auto device = devices != nullptr ? devices->getDeviceTree (deviceId) : juce::ValueTree();

    if (device.isValid())
    {
        auto* undo = getGlobalUndoManager();
        undo->beginNewTransaction ("Add Mapping Input");
        const auto node = Scene::createMappingInput (sceneTree, undo);

        if (auto combination = node.getChildWithName (ModelIds::INPUTCOMBINATION); combination.isValid())
            InputCombination::addInput (combination, deviceId, device[DeviceIds::DeviceType].toString(), inputId,
                                        inputType);
    }

    resized();
    repaint();
}

//==============================================================================
void SceneComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (property == ModelIds::NODECREATED)
    {
        if (!node.hasType (ModelIds::MAPPINGINPUT) && !node.hasType (ModelIds::MAPPINGOUTPUT) &&
            !node.hasType (ModelIds::INSTRUMENT))
            return;

        // The model may announce the node before this canvas has made its component.
        if (auto* component = findNodeComponent (node))
            selectAndInspect (component);
        else
            pendingSelection = node;

        if (!node.hasType (ModelIds::INSTRUMENT))
            cordSelected = false;

        repaint();
    }
    else if (node.hasType (ModelIds::MAPPINGOUTPUT))
    {
        resized();
        repaint();
    }
    else if (property == ModelIds::SCENE)
    {
        if (nodesBuilt)
            rebuildNodeComponents();
    }
    else if (property == ModelIds::Valid)
    {
        repaint();
    }
}

void SceneComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (child.hasType (ModelIds::CONNECTEDNODE))
    {
        addPatchCord (child);
        cordSelected = false;
        repaint();
    }
    else if (parent.hasType (ModelIds::MAPPINGOUTPUT))
    {
        resized();
    }
}

void SceneComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (child.hasType (ModelIds::CONNECTEDNODE))
    {
        removePatchCord (child);
        cordSelected = false;
    }

    if (parent.hasType (ModelIds::MAPPINGOUTPUT))
        resized();

    repaint();
}

void SceneComponent::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // The node lists follow their own children.
    if (parent.hasType (ModelIds::MAPPINGINPUTLIST) || parent.hasType (ModelIds::MAPPINGOUTPUTLIST) ||
        parent.hasType (ModelIds::INSTRUMENTLIST) || !nodesBuilt)
        return;

    rebuildNodeComponents();
}
