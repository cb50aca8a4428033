// The scene canvas off screen: its layout, and long runs of edits, undos and
// redos that must leave the scene's tree exactly as it was.

#include "CanvasTestFixture.h"

#include <random>

using namespace zarvin::test;

namespace
{
// Builds a single, undragged click whose press and release share one position, given in the
// component's own coordinates. With the default modifiers no mouse button is reported as down.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, position, now, 1, false);
}

// Drives the canvas by calling its handlers directly, so no real pointer or keyboard focus is
// involved. The helpers change the scene through those handlers, and the tests then compare the
// canvas with the scene's tree.
class SceneCanvasTest : public CanvasTest
{
protected:
    SceneComponent& shown() { return canvas(); }

    /** What a port drag and a release over the output's port do. */
    void dragCord (int input, int output, int port = 0)
    {
        auto& canvas = shown();
        auto* in = canvas.getInputNode (input);
        auto* highlight = in->getPortHighlight (port);
        canvas.dragPatchCord (mouseEventAt (*highlight, highlight->getLocalBounds().getCentre().toFloat()),
                              in->getValueTree(), port);
        auto* out = canvas.getOutputNode (output);
        // The port's bounds are relative to its output node, while mouseUp expects canvas
        // coordinates, so the node's position is added.
        const auto target = (out->getPosition() + out->inputPort.getBounds().getCentre()).toFloat();
        canvas.mouseUp (mouseEventAt (canvas, target));
    }

    void selectNodes (const juce::Array<SelectableComponent*>& nodes)
    {
        auto& canvas = shown();
        // The canvas and the clipboard hold separate selections. Both are emptied and refilled
        // together, since a leftover in either would leak into the next key press or copy.
        canvas.deselectAll();
        Clipboard::clearSelection();

        for (auto* node : nodes)
        {
            canvas.addToSelection (node);
            Clipboard::addToSelection (node);
        }
    }

    void pressKey (int keyCode) { shown().keyPressed (juce::KeyPress (keyCode), nullptr); }

    void dropNode (SelectableComponent* node, const juce::String& kind, juce::Point<int> at)
    {
        shown().itemDropped ({kind, node, at});
    }

    /** The canvas shows what the tree holds: one node per child, one link per drawable cord. */
    void expectCanvasMirrorsTree()
    {
        auto& canvas = shown();
        // The counts are asserted first because a mismatch would send the loop below past the end
        // of the tree. A failed ASSERT leaves just this helper, not the calling test.
        ASSERT_EQ (canvas.getNumInputNodes(), inputs().getNumChildren());
        ASSERT_EQ (canvas.getNumOutputNodes(), outputs().getNumChildren());

        for (int i = 0; i < canvas.getNumInputNodes(); ++i)
            EXPECT_TRUE (canvas.getInputNode (i)->getValueTree() == inputs().getChild (i));

        // Links are counted at the input end alone, main and alternative ports together, so a cord
        // is not counted twice. The total matches the cord list as long as no cord names a missing
        // node.
        int links = 0;

        for (int i = 0; i < canvas.getNumInputNodes(); ++i)
            links += canvas.getInputNode (i)->mainLinks.size() + canvas.getInputNode (i)->altLinks.size();

        EXPECT_EQ (links, cords().getNumChildren());
    }
};
} // namespace

TEST_F (SceneCanvasTest, LaysOutItsColumnsAndRowsByTheCanvasWidth)
{
    struct Case
    {
        int width, instruments;
        juce::Rectangle<int> firstInput, firstOutput, lastInstrument;
    };

    // The expected outputs end 40 px from the right edge, are at most 290 wide and start no
    // further left than 330. At 800 that gives x = 800 - 40 - 290 = 470; at 600 the limit of 330
    // wins and leaves 600 - 40 - 330 = 230. In the last case the third instrument sits in a second
    // row ending at 110 + 80 = 190, and the nodes start 10 px below it.
    const Case cases[] = {
        {600, 0, {40, 20, 290, 30}, {330, 20, 230, 30}, {}},
        {800, 0, {40, 20, 290, 30}, {470, 20, 290, 30}, {}},
        {400, 3, {40, 200, 290, 30}, {330, 200, 30, 30}, {40, 110, 140, 80}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        auto instruments = list (scene(), ModelIds::INSTRUMENTLIST);
        // The cases share one scene, so instruments from the previous case must go before the new
        // ones are counted.
        instruments.removeAllChildren (nullptr);

        for (int i = 0; i < c.instruments; ++i)
            Scene::addInstrument (scene(), 0, nullptr);

        area.setSize (c.width, 600);
        auto& canvas = shown();
        EXPECT_EQ (canvas.getInputNode (0)->getBounds(), c.firstInput);
        // Rows are 35 px apart: a node 30 px high and a gap of 5.
        EXPECT_EQ (canvas.getInputNode (1)->getY(), c.firstInput.getY() + 35);
        EXPECT_EQ (canvas.getOutputNode (0)->getBounds(), c.firstOutput);

        if (c.instruments > 0)
            EXPECT_EQ (canvas.getInstrumentNode (c.instruments - 1)->getBounds(), c.lastInstrument);
    }

    // An empty scene's canvas is 550 px high.
    arrangements->getArrangement().switchToScene (1);
    // The area follows a scene switch through the message loop, so the old canvas may still be
    // current right after the call.
    ASSERT_TRUE (pumpUntil ([this] { return area.getCurrentSceneComponent() == area.getSceneComponent (1); }));
    EXPECT_EQ (shown().getHeight(), 550);
}

TEST_F (SceneCanvasTest, ConnectingTheSamePortToTheSameOutputTwiceAddsOneCord)
{
    dragCord (0, 1);
    dragCord (0, 1);
    EXPECT_EQ (cords().getNumChildren(), 1);
    EXPECT_EQ (shown().getInputNode (0)->mainLinks.size(), 1);
}

TEST_F (SceneCanvasTest, ACordFromAnInputDeletedDuringTheDragIsNeverMade)
{
    auto& canvas = shown();
    auto* highlight = &canvas.getInputNode (0)->mainPortHighlight;
    canvas.dragPatchCord (mouseEventAt (*highlight, {5.0f, 5.0f}), inputs().getChild (0), 0);

    // Another view removes the input while the cord is in the air.
    Scene::removeMappingInput (inputs().getChild (0), nullptr);
    auto* out = canvas.getOutputNode (0);
    // The release lands on a valid output port, so the missing input is the one thing that can
    // stop the cord.
    canvas.mouseUp (mouseEventAt (canvas, (out->getPosition() + out->inputPort.getPosition()).toFloat()));

    EXPECT_EQ (cords().getNumChildren(), 0);
    EXPECT_FALSE (canvas.isDraggingCord());
}

TEST_F (SceneCanvasTest, CordsToANodeThatWentAreNeitherDrawnNorFollowed)
{
    dragCord (0, 0);
    dragCord (1, 0);
    dragCord (1, 2);
    auto& canvas = shown();

    // The output goes without its cords (a cord list edited by hand, say).
    list (scene(), ModelIds::MAPPINGOUTPUTLIST).removeChild (0, nullptr);
    // The tree still lists all three cords, but two of them name the removed output. Input 0 loses
    // its sole link, and input 1 keeps the one to the former output 2.
    EXPECT_EQ (cords().getNumChildren(), 3);
    EXPECT_EQ (canvas.getInputNode (0)->mainLinks.size(), 0);
    EXPECT_EQ (canvas.getInputNode (1)->mainLinks.size(), 1);

    render (canvas);
    EXPECT_EQ (canvas.getCordPaths().size(), 1);
}

// A paint lays the cords out only after something they hang on changed: a
// node that moves takes its cord along, and a click picks the cord under it.
TEST_F (SceneCanvasTest, CordsFollowTheirNodesAndAClickPicksTheOneUnderIt)
{
    dragCord (0, 2);
    auto& canvas = shown();
    const auto startOfCord = [&canvas]
    {
        // Cord paths are laid out during a paint, so reading them without rendering first could
        // return the previous layout.
        render (canvas);
        EXPECT_EQ (canvas.getCordPaths().size(), 1);
        // EXPECT_EQ does not stop the lambda, so an empty list gets a default point instead of a
        // reference to a missing element.
        return canvas.getCordPaths().isEmpty() ? juce::Point<float>()
                                               : canvas.getCordPaths().getReference (0).getPointAlongPath (0.0f);
    };
    const auto portOf = [&canvas] (int index)
    {
        auto* input = canvas.getInputNode (index);
        return (input->getPosition() + input->getPortAnchor (0)).toFloat();
    };

    EXPECT_EQ (startOfCord(), portOf (0));
    // With two inputs, moving child 0 to index 1 swaps them, so the cord's input is found at index
    // 1 from here on.
    inputs().moveChild (0, 1, nullptr);
    ASSERT_EQ (canvas.getInputNode (1)->mainLinks.size(), 1);
    EXPECT_EQ (startOfCord(), portOf (1));

    // Half the path's length gives a point on the drawn curve itself, wherever the cord bends.
    const auto middle = canvas.getCordPaths().getReference (0).getPointAlongPath (
        canvas.getCordPaths().getReference (0).getLength() / 2.0f);
    canvas.mouseDown (mouseEventAt (canvas, middle));
    canvas.mouseUp (mouseEventAt (canvas, middle));
    render (canvas);
    EXPECT_TRUE (canvas.isCordSelected());

    canvas.mouseDown (mouseEventAt (canvas, middle + juce::Point<float> (0.0f, 40.0f)));
    canvas.mouseUp (mouseEventAt (canvas, middle + juce::Point<float> (0.0f, 40.0f)));
    render (canvas);
    EXPECT_FALSE (canvas.isCordSelected());

    // A cord between nodes of one row is straight, its path's bounds flat: it is still drawn.
    dragCord (0, 0);
    const auto from = portOf (0);
    auto* output = canvas.getOutputNode (0);
    // Checks the premise of the flat case: if the two ports were not level, the pixel test below
    // would pass without trying a straight cord.
    ASSERT_EQ (from.y, (float) (output->getY() + output->getPortAnchor().y));
    const auto image = render (canvas);
    // Halfway between the port and the output's left edge, clear of both nodes. The pixel on the
    // cord must differ from the one 12 px below it.
    const auto x = (int) (from.x + ((float) output->getX() - from.x) / 2.0f);
    EXPECT_NE (image.getPixelAt (x, (int) from.y), image.getPixelAt (x, (int) from.y + 12));
}

TEST_F (SceneCanvasTest, BackspaceDeletesTheSelectedNodesWithTheirCordsInOneStep)
{
    dragCord (0, 0);
    dragCord (1, 1);
    // A deep copy, taken once the cords exist, so the later edits cannot alter it.
    const auto before = scene().createCopy();
    auto& canvas = shown();

    // Neither cord has both its ends selected: the first goes because of its input, the second
    // because of its output.
    selectNodes ({canvas.getInputNode (0), canvas.getOutputNode (1)});
    pressKey (juce::KeyPress::backspaceKey);

    EXPECT_EQ (inputs().getNumChildren(), 1);
    EXPECT_EQ (outputs().getNumChildren(), 2);
    EXPECT_EQ (cords().getNumChildren(), 0);
    EXPECT_EQ (canvas.getNumSelected(), 0);
    EXPECT_TRUE (Clipboard::getSelection().isEmpty());
    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Delete Selected Items");

    ASSERT_TRUE (getGlobalUndoManager()->undo());
    // Equivalence covers properties and child order, so the restored nodes must also be back at
    // their old positions.
    EXPECT_TRUE (scene().isEquivalentTo (before));
    expectCanvasMirrorsTree();
}

TEST_F (SceneCanvasTest, CopyAndPasteGoToTheCurrentSceneWithFreshIdsAndTheCordBetweenThem)
{
    dragCord (0, 1);
    auto& canvas = shown();
    selectNodes ({canvas.getInputNode (0), canvas.getOutputNode (1)});

    Clipboard::copySelection();
    Clipboard::paste();

    ASSERT_EQ (inputs().getNumChildren(), 3);
    ASSERT_EQ (outputs().getNumChildren(), 4);
    // Pasted nodes are appended: with two inputs and three outputs before, the new ones are at
    // index 2 and 3.
    const auto newInput = idOf (inputs().getChild (2));
    const auto newOutput = idOf (outputs().getChild (3));
    EXPECT_NE (newInput, idOf (inputs().getChild (0)));
    EXPECT_NE (newOutput, idOf (outputs().getChild (1)));
    ASSERT_EQ (cords().getNumChildren(), 2);
    // The copied cord has to name the new ids. Had it kept the old ones, it would be a second cord
    // between the original nodes.
    EXPECT_EQ ((juce::int64) cords().getChild (1)[ModelIds::MappingInputUniqueId], newInput);
    EXPECT_EQ ((juce::int64) cords().getChild (1)[ModelIds::MappingOutputUniqueId], newOutput);
    expectCanvasMirrorsTree();

    // The pasted node is announced, selected and shown like every new node.
    EXPECT_EQ (canvas.getNumSelected(), 1);

    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Paste");
    ASSERT_TRUE (getGlobalUndoManager()->undo());
    EXPECT_EQ (inputs().getNumChildren(), 2);
    EXPECT_EQ (outputs().getNumChildren(), 3);
    EXPECT_EQ (cords().getNumChildren(), 1);
}

TEST_F (SceneCanvasTest, DroppingANodeMovesItInItsOwnColumnOnly)
{
    auto& canvas = shown();
    // A ValueTree is a handle to shared data, and == compares identity, so this follows the same
    // node through the moves below.
    const auto first = inputs().getChild (0);

    // An input dropped on the right half stays where it is.
    dropNode (canvas.getInputNode (0), "MappingInputComponent", {canvas.getWidth() - 50, 60});
    EXPECT_TRUE (inputs().getChild (0) == first);

    // Five pixels into the second row is enough to land at index 1, whose top is 20 + 35 = 55.
    dropNode (canvas.getInputNode (0), "MappingInputComponent", {60, canvas.getInputNode (1)->getY() + 5});
    EXPECT_TRUE (inputs().getChild (1) == first);
    EXPECT_TRUE (canvas.getInputNode (1)->getValueTree() == first);
    EXPECT_EQ (canvas.getInputNode (1)->getY(), 55);

    ASSERT_TRUE (getGlobalUndoManager()->undo());
    EXPECT_TRUE (inputs().getChild (0) == first);
}

TEST_F (SceneCanvasTest, GroupingAndUngroupingAreEachOneUndoStep)
{
    dragCord (0, 0);
    // Taken with the cord in place, because grouping removes it and the undo has to bring it back.
    const auto before = scene().createCopy();
    auto& canvas = shown();
    selectNodes ({canvas.getOutputNode (0), canvas.getOutputNode (1), canvas.getOutputNode (2)});
    ASSERT_TRUE (canvas.canGroupSelection());

    canvas.groupSelectedMappingOutputs();
    ASSERT_EQ (outputs().getNumChildren(), 1);
    EXPECT_EQ (outputs().getChild (0).getNumChildren(), 3);
    EXPECT_EQ (outputs().getChild (0)[ModelIds::Name].toString(), "Group");
    EXPECT_EQ (cords().getNumChildren(), 0);

    canvas.ungroupMappingOutput (outputs().getChild (0));
    EXPECT_EQ (outputs().getNumChildren(), 3);
    expectCanvasMirrorsTree();

    // The first undo reverts the ungrouping, the second the grouping together with the cord it
    // removed.
    ASSERT_TRUE (getGlobalUndoManager()->undo());
    ASSERT_TRUE (getGlobalUndoManager()->undo());
    EXPECT_TRUE (scene().isEquivalentTo (before));
    expectCanvasMirrorsTree();
}

TEST_F (SceneCanvasTest, TwoHundredRandomEditsUndosAndRedosEndInTheOriginalTree)
{
    const auto original = scene().createCopy();
    // The fixed seed makes a failing step come up again when the same build is rerun.
    std::mt19937 random (20240611);
    // Both bounds are inclusive, hence count - 1. A count of 0 would give an invalid range, so
    // callers check for nodes before they pick.
    auto pick = [&random] (int count) { return std::uniform_int_distribution<int> (0, count - 1) (random); };
    auto* undo = getGlobalUndoManager();
    auto& canvas = shown();
    int edits = 0;

    for (int step = 0; step < 200; ++step)
    {
        // Read afresh at each step, since deletes, pastes, groupings, undos and redos all change
        // the counts.
        const int inputs = canvas.getNumInputNodes(), outputs = canvas.getNumOutputNodes();

        switch (pick (7))
        {
            case 0: // connect
                if (inputs > 0 && outputs > 0)
                    dragCord (pick (inputs), pick (outputs));
                break;

            case 1: // delete one or two nodes
            {
                juce::Array<SelectableComponent*> nodes;

                if (inputs > 0)
                    nodes.add (canvas.getInputNode (pick (inputs)));
                if (outputs > 0 && pick (2) == 0)
                    nodes.add (canvas.getOutputNode (pick (outputs)));

                // With no inputs left and no output drawn, the list is empty, so Backspace is also
                // tried with nothing selected.
                selectNodes (nodes);
                pressKey (juce::KeyPress::backspaceKey);
                break;
            }

            case 2: // copy and paste an input with an output
                if (inputs > 0 && outputs > 0)
                {
                    selectNodes ({canvas.getInputNode (pick (inputs)), canvas.getOutputNode (pick (outputs))});
                    Clipboard::copySelection();
                    Clipboard::paste();
                }
                break;

            case 3: // move an input or an output
                // The target row is picked independently and can be the node's own. Outputs move
                // just when fewer than two inputs remain, and they are dropped near the right edge
                // to stay in their own column.
                if (inputs > 1)
                    dropNode (canvas.getInputNode (pick (inputs)), "MappingInputComponent",
                              {60, canvas.getInputNode (pick (inputs))->getY() + 5});
                else if (outputs > 1)
                    dropNode (canvas.getOutputNode (pick (outputs)), "MappingOutputComponent",
                              {canvas.getWidth() - 60, canvas.getOutputNode (pick (outputs))->getY() + 5});
                break;

            case 4:
                // The result is ignored because an empty history is a legitimate state here; undo
                // then returns false and changes nothing.
                undo->undo();
                break;

            case 5:
                undo->redo();
                break;

            case 6: // group two outputs
                if (outputs > 1)
                {
                    // The first and last outputs are distinct because there are at least two, and
                    // either may itself be a group from an earlier step.
                    selectNodes ({canvas.getOutputNode (0), canvas.getOutputNode (outputs - 1)});
                    canvas.groupSelectedMappingOutputs();
                }
                break;
        }

        ++edits;
        expectCanvasMirrorsTree();

        // A failed check inside the helper does not end this loop, so it stops here and names the
        // step that broke the mirror instead of piling up later failures.
        if (HasFailure())
            FAIL() << "after step " << step;
    }

    // Redone to the newest edit, then undone to the start and redone again.
    while (undo->canRedo())
        undo->redo();

    const auto edited = scene().createCopy();
    // Makes sure the run changed something; otherwise the comparison after undoing would hold
    // trivially.
    EXPECT_FALSE (edited.isEquivalentTo (original));

    // Reaching the original relies on the history being empty when the test began and still
    // holding all the steps made since.
    while (undo->canUndo())
        undo->undo();

    EXPECT_TRUE (scene().isEquivalentTo (original)) << scene().toXmlString() << "\n---\n" << original.toXmlString();
    expectCanvasMirrorsTree();

    while (undo->canRedo())
        undo->redo();

    EXPECT_EQ (edits, 200);
    // Replaying the whole history has to rebuild the same tree, including the ids given to pasted
    // nodes and groups.
    EXPECT_TRUE (scene().isEquivalentTo (edited));
    expectCanvasMirrorsTree();
}

TEST_F (SceneCanvasTest, TypedNumbersConnectTheSelectedInputsMainOrAlternativePort)
{
    auto& canvas = shown();
    struct Case
    {
        // Typed numbers count outputs from 1 and the expected index from 0, so '3' means output 2.
        // A "." after the digit selects port 1, the alternative one.
        juce::Array<int> keys;
        int output, port;
    };

    const Case cases[] = {
        {{'3', '.'}, 2, 1},
        {{juce::KeyPress::numberPad2}, 1, 0},
        {{'.', '1'}, 0, 0}, // a "." before any digit changes nothing
    };

    for (const auto& c : cases)
    {
        selectNodes ({canvas.getInputNode (0)});

        for (auto key : c.keys)
            pressKey (key);

        const auto outputId = idOf (outputs().getChild (c.output));
        // The cord may appear some time after the key press, so the test polls for it. Cords from
        // earlier cases stay, but the cases use different outputs, so an old cord cannot satisfy a
        // later one.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                for (const auto& cord : cords())
                    if ((juce::int64) cord[ModelIds::MappingOutputUniqueId] == outputId &&
                        (int) cord[ModelIds::MappingInputPortNumber] == c.port)
                        return true;

                return false;
            }));
    }

    // Numbers out of range, or with no mapping input selected, connect nothing.
    const int before = cords().getNumChildren();
    pressKey ('9');
    selectNodes ({canvas.getOutputNode (0)});
    pressKey ('1');
    // A cord that is never made gives no event to wait for, so the loop runs for a fixed time
    // before the count is compared.
    pumpFor (400);
    EXPECT_EQ (cords().getNumChildren(), before);
}
