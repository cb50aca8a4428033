/*
 * Mirrors a scene's tree as node components and turns mouse and keys into changes of that tree.
 * Edits go one way: a key or drag changes the tree, the tree's callbacks and the node lists report
 * it, and the canvas then updates links, layout and painting. Three node lists own the components,
 * while the cords, the selection and the drop target read those lists. Whatever refers to a node
 * must therefore let go of it before its list deletes it. resized is the single place that sets
 * node positions, and it also sets the canvas's own height.
 */
#include "editors/canvas/SceneComponent.h"

#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "editors/canvas/Clipboard.h"
#include "model/Scene.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/PropertiesSource.h"

namespace
{
const juce::Colour numberGrey{0xff808080};

constexpr int typedNumberDelayMs = 200;

bool hasNoModifiers (const juce::ModifierKeys& mods)
{
    // Ctrl and Command are tested separately because they are different keys on macOS.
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
    , cords (*this, sceneNode, inputNodes, outputNodes)
    , selection (*this, *this, inputNodes, outputNodes, instrumentNodes)
    , dropTarget (*this, sceneNode, [this] (const juce::ValueTree& node) { return findNodeComponent (node); })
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
    // The callbacks are in place before the rebuild at the end of the constructor first fills the
    // lists.
    inputNodes.onAdded = [this] (const juce::ValueTree& child, MappingInputComponent* node, int)
    { nodeAdded (node, child); };
    outputNodes.onAdded = [this] (const juce::ValueTree& child, MappingOutputComponent* node, int)
    { nodeAdded (node, child); };
    instrumentNodes.onAdded = [this] (const juce::ValueTree& child, InstrumentComponent* node, int)
    { nodeAdded (node, child); };

    inputNodes.onRemoved = [this] (const juce::ValueTree&, MappingInputComponent* node, int)
    {
        // The cord layer keeps a plain pointer to the selected cord's input, so it has to drop it
        // while the node is leaving.
        cords.forgetInput (node);
        nodeRemoved (node);
    };
    outputNodes.onRemoved = [this] (const juce::ValueTree&, MappingOutputComponent* node, int)
    { outputNodeRemoved (node); };
    instrumentNodes.onRemoved = [this] (const juce::ValueTree&, InstrumentComponent* node, int) { nodeRemoved (node); };

    // A node's place follows from its index in the list, so a move means a new layout.
    inputNodes.onMoved = [this] (int, int) { resized(); };
    outputNodes.onMoved = [this] (int, int) { resized(); };
    instrumentNodes.onMoved = [this] (int, int) { resized(); };

    setWantsKeyboardFocus (true);
    sceneTree.addListener (this);
    // As its own key listener the canvas also gets the keys that a focused child leaves unused,
    // since JUCE passes those up through the parents.
    addKeyListener (this);

    if (buildNodesNow)
        rebuildNodeComponents();
}

SceneComponent::~SceneComponent()
{
    stopTimer();
    sceneTree.removeListener (this);
    removeKeyListener (this);
    // The node lists are destroyed before the selection, so the selected pointers are cleared
    // while the nodes still exist.
    getSelectedItems().deselectAll();
}

//==============================================================================
void SceneComponent::visibilityChanged()
{
    // Builds at the first showing; later hiding and showing keeps the components.
    if (isVisible() && !nodesBuilt)
        rebuildNodeComponents();
}

void SceneComponent::rebuildNodeComponents()
{
    nodesBuilt = true;
    // The selection, the picked cord and the pending node all belong to the old set of components,
    // so they are cleared before the lists get their nodes again.
    getSelectedItems().deselectAll();
    cords.reset();
    pendingSelection = {};

    inputNodes.setNode (sceneTree.getChildWithName (ModelIds::MAPPINGINPUTLIST));
    outputNodes.setNode (sceneTree.getChildWithName (ModelIds::MAPPINGOUTPUTLIST));
    // A cord can be linked once the nodes at both its ends exist, so this follows both mapping
    // lists. Instruments take no part in cords and can come later.
    cords.linkAll();
    instrumentNodes.setNode (sceneTree.getChildWithName (ModelIds::INSTRUMENTLIST));
    resized();
    repaint();
}

void SceneComponent::nodeAdded (SelectableComponent* node, const juce::ValueTree& tree)
{
    // Cords may name a node before it arrives (an undo puts the node back
    // after its cords' parent list already holds them).
    cords.linkAll();
    cords.deselect();
    resized();
    repaint();

    // ValueTree equality means the same underlying node, not equal contents, so a copy with
    // identical properties would not match.
    if (pendingSelection.isValid() && pendingSelection == tree)
    {
        pendingSelection = {};
        selectAndInspect (node);
    }
}

void SceneComponent::nodeRemoved (SelectableComponent* node)
{
    // Runs while the component still exists, so that the selection does not keep a pointer to it.
    // The selected cord is dropped too, as it may have ended at this node.
    selection.forget (node);
    cords.deselect();
    resized();
    repaint();
}

void SceneComponent::outputNodeRemoved (MappingOutputComponent* output)
{
    // Input nodes hold plain pointers to the outputs they feed; these go first, before the layout
    // or a paint can follow them.
    cords.unlinkOutput (output);

    // The overview rows are children of the canvas, not of the output node, so they do not leave
    // the canvas along with it.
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

    // Selecting comes after the inspector is shown because selectOnly also moves the keyboard
    // focus to a node that is on screen.
    selectOnly (node);
}

//==============================================================================
void SceneComponent::setNodeAlpha (float alpha)
{
    // Cords are painted by the canvas, so an input's component alpha does not reach them;
    // cordAlpha carries the same value for its cords. Instruments keep their alpha.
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
    // Fades all mapping nodes first, then restores the input and its linked outputs. An output
    // linked from both ports is simply set twice. setNodeAlpha (1.0f) undoes the effect.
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
void SceneComponent::resized()
{
    // Leaves a margin of 40 on either side: a width of 1000 gives 920 usable pixels, from x 40 to
    // 960. Narrow or low canvases clamp to zero instead of going negative.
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

        // A new row starts when fewer than 140 pixels remain. With a width of 700 the row ends at
        // 660, so boxes start at 40, 190, 340 and 490; the next would start at 640 with 20 pixels
        // left and wraps.
        if (firstInstrument || rowEnd - rowX < 140)
        {
            if (!firstInstrument)
                rowY += rowHeight + 10;

            rowX = 40;
            rowHeight = juce::jmin (juce::jmax (0, h - rowY), 80);
            firstInstrument = false;
        }

        // Narrower than 140 only when the whole row is, since the first instrument gets a row
        // however little room there is.
        const int width = juce::jmin (juce::jmax (0, rowEnd - rowX), 140);
        instrument->setVisible (true);
        instrument->setBounds (rowX, rowY, width, rowHeight);
        rowX += width + juce::jmin (juce::jmax (0, rowEnd - rowX - width), 10);
    }

    // firstInstrument is still true here when there are no instruments, and the columns then start
    // at the top.
    const int columnTop = firstInstrument ? top : rowY + rowHeight + 10;
    const int inputWidth = juce::jmin (usable, 290);
    // The input column takes its width first. With 400 usable pixels it gets 290 and the outputs
    // get 110, starting at x 330 where the inputs end.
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

    // The placeholder sits where the next input would go: below the last one with the usual gap of
    // 5, or at the column's top when there is none.
    dropTarget.setPlaceholderY (inputNodes.isEmpty() ? columnTop : inputNodes[inputNodes.size() - 1]->getBottom() + 5);

    y = columnTop;

    for (auto* output : outputNodes)
    {
        output->setBounds (outputX, y, outputWidth, 30);
        bottom = juce::jmax (bottom, output->getBottom());
        y += 35;

        // A missing property converts to false, so such an output is collapsed. Expanded rows
        // advance y and push the following outputs down.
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
        // The highlight is a child of the canvas but the port lies inside the node, so the node's
        // position is added to the port's. The zone is wider than the bar's left edge by 16
        // pixels.
        auto place = [input] (PortHighlightComponent& highlight, PatchCordPortComponent& port, int dy, int height)
        { highlight.setBounds (input->getX() + port.getX() - 16, input->getY() + port.getY() - dy, 40, height); };

        // Adding a child that is already here changes nothing, so this can run at each layout.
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

    cords.invalidate();

    // The viewport of the arrangement area scrolls the canvas.
    const int height = juce::jmax (500, bottom) + 50;

    // setSize calls resized again, and the nested pass repeats the layout with the new height; the
    // test ends this once the height has settled. Twenty inputs without instruments end at 20 + 19
    // * 35 + 30 = 715, giving a height of 765.
    if (getHeight() != height)
        setSize (w, height);
}

void SceneComponent::childrenChanged()
{
    // A node that went takes its cords with it.
    cords.invalidate();
}

//==============================================================================
void SceneComponent::paintOverChildren (juce::Graphics& g)
{
    cords.paintDraggedCord (g);

    // Only what crosses the clip is drawn: a tall canvas shows a few of its nodes.
    const auto clip = g.getClipBounds();
    // Drawn after the dragged cord, so numbers and laid-out cords cover it; the drop placeholder
    // comes on top of all.
    paintNumbers (g, clip);
    cords.paint (g, clip);
    dropTarget.paintPlaceholder (g);
}

void SceneComponent::paintNumbers (juce::Graphics& g, juce::Rectangle<int> clip) const
{
    g.setFont (juce::Font (12.0f));

    for (int j = 0; j < outputNodes.size(); ++j)
    {
        const auto* node = outputNodes[j];
        const juce::Rectangle<int> number (node->getRight(), node->getY(), 30, node->getHeight());

        if (!number.intersects (clip))
            continue;

        g.setColour (numberGrey);
        // Shows the index plus one, which is the number to type to connect the selected inputs to
        // this output.
        g.drawText (juce::String (j + 1), number, juce::Justification::centred);
    }

    for (int i = 0; i < inputNodes.size(); ++i)
    {
        auto* node = inputNodes[i];

        if (!juce::Rectangle<int> (node->getX() - 30, node->getY(), 30, node->getHeight()).intersects (clip))
            continue;

        const auto combination = node->getValueTree().getChildWithName (ModelIds::INPUTCOMBINATION);
        // An input without a combination child counts as not valid and gets the red field too.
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
}

//==============================================================================
void SceneComponent::mouseDown (const juce::MouseEvent& e)
{
    // Clicks forwarded from child components keep the selection, and so do Shift, Command and Alt,
    // so that a click or lasso can extend it.
    if (e.eventComponent == this && !e.mods.isShiftDown() && !e.mods.isCommandDown() && !e.mods.isAltDown())
        selection.clear();

    // Forwarded events carry the child's coordinates, hence the conversion. The cord is picked
    // during the next paint, which the repaint below brings about.
    cords.clickedAt (e.getEventRelativeTo (this).position.roundToInt().toFloat());

    if (e.eventComponent == this && !e.mods.isPopupMenu())
        selection.beginLasso (e);

    repaint();
}

void SceneComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        selection.dragLasso (e);

    repaint();
}

void SceneComponent::mouseUp (const juce::MouseEvent& e)
{
    // The release usually comes from a port's hot zone, so its position is converted before
    // outputs are looked up under it.
    if (cords.isDragging())
        cords.endDrag (e.getEventRelativeTo (this).getPosition());

    selection.endLasso();
    repaint();
}

//==============================================================================
bool SceneComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto& mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        if (!hasNoModifiers (mods))
            return false;

        // A selected cord goes first: one Backspace removes the cord and leaves selected nodes
        // alone. The key counts as used even when nothing is selected.
        if (cords.isSelected())
            cords.removeSelected();
        else if (getSelectedItems().getNumSelected() > 0)
            selection.deleteSelected();

        return true;
    }

    if (key.getKeyCode() == '.' && hasNoModifiers (mods))
    {
        // A point counts only after a digit: "12." means output 12 with port 1, while "12" alone
        // means port 0.
        if (typingNumber)
            typedPort = 1;

        return false;
    }

    if (const auto digit = digitOf (key); digit >= 0)
    {
        // Later digits do not restart the timer, so the whole number has to arrive within about
        // 200 ms of its first digit.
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
        selection.toggle (ModelIds::Mute);
        return true;
    }

    if (hasNoModifiers (mods) && (key.getKeyCode() == 'S' || key.getKeyCode() == 's'))
    {
        selection.toggle (ModelIds::Solo);
        return true;
    }

    return false;
}

void SceneComponent::timerCallback()
{
    stopTimer();
    typingNumber = false;
    // Reads the typed number and port, so both are reset only afterwards.
    connectTypedNumber();
    typedPort = 0;
    typedNumber.clear();
}

void SceneComponent::connectTypedNumber()
{
    const int n = typedNumber.getIntValue() - 1;

    // Typing 3 gives index 2. Typing 0 gives -1, which is refused here like a number beyond the
    // last output.
    if (!juce::isPositiveAndBelow (n, outputNodes.size()))
        return;

    const auto outputId = (juce::int64) outputNodes[n]->getValueTree()[ModelIds::UniqueId];
    bool begun = false;

    // One typed number is one gesture, however many inputs it connects.
    for (auto* item : getSelectedItems())
    {
        if (auto* input = dynamic_cast<MappingInputComponent*> (item))
        {
            // Begun at the first mapping input found, so a selection without any leaves no new
            // transaction behind.
            if (!begun)
                getGlobalUndoManager()->beginNewTransaction ("Add Connection");

            begun = true;
            Scene::connect (sceneTree, (juce::int64) input->getValueTree()[ModelIds::UniqueId], outputId, typedPort,
                            getGlobalUndoManager());
        }
    }
}

//==============================================================================
void SceneComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Tested first, so that a newly announced output is selected here rather than handled as an
    // ordinary output change below.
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
            cords.deselect();

        repaint();
    }
    else if (node.hasType (ModelIds::MAPPINGOUTPUT))
    {
        // Properties such as ViewIsExpanded decide how much room an output takes, so the columns
        // are laid out again.
        resized();
        repaint();
    }
    else if (property == ModelIds::SCENE)
    {
        // Before the first build there is nothing to replace; the nodes are made when the canvas
        // is shown.
        if (nodesBuilt)
            rebuildNodeComponents();
    }
    else if (property == ModelIds::Valid)
    {
        // The red field behind an input's number is painted by the canvas, not by the node.
        repaint();
    }
}

void SceneComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (child.hasType (ModelIds::CONNECTEDNODE))
    {
        // The selected cord is remembered by port and index, which a new cord may shift, so the
        // selection is dropped.
        cords.addCord (child);
        cords.deselect();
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
        // Unlinks the cord first, so that the next layout no longer includes it.
        cords.removeCord (child);
        cords.deselect();
    }

    if (parent.hasType (ModelIds::MAPPINGOUTPUT))
        resized();

    repaint();
}

// A reorder outside the three node lists makes all components again. Before the first build it is
// ignored, which keeps a canvas that was never shown empty.
void SceneComponent::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // The node lists follow their own children.
    if (parent.hasType (ModelIds::MAPPINGINPUTLIST) || parent.hasType (ModelIds::MAPPINGOUTPUTLIST) ||
        parent.hasType (ModelIds::INSTRUMENTLIST) || !nodesBuilt)
        return;

    rebuildNodeComponents();
}
