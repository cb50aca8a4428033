// The canvas selection and edit helpers as a user meets them: items on a
// canvas in a real window, clicked with xdotool (shift, ctrl, alt, right),
// then Duplicate, Delete, Copy, Cut and Paste checked on the scene tree and
// undone with one undo each.

#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "core/TreeObjectList.h"
#include "devices/DeviceManager.h"
#include "editors/canvas/Clipboard.h"
#include "model/ArrangementManager.h"
#include "model/SoloManager.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvin::test;

juce::File gallery()
{
    return juce::File (ZARVIN_GALLERY_DIR);
}

/** A canvas item: a box named after its node. */
struct Item : public SelectableComponent
{
    // The ValueTree is a handle, so the item works on the scene's own node and not on a copy.
    explicit Item (const juce::ValueTree& n)
        : node (n)
    {
    }

    juce::ValueTree& getValueTree() override { return node; }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // The counter rises when updateSelection() returns true. clickItem() uses it as the sign
        // that a click has arrived, which works for clicks that leave the selection unchanged too.
        if (updateSelection (e))
            ++inspectorShown;
    }

    void paint (juce::Graphics& g) override
    {
        // The canvas is looked up through the parents at paint time and is null for an item that
        // was never put on one, which then paints as unselected.
        auto* canvas = findParentComponentOfClass<SelectionCanvas>();
        const bool selected = canvas != nullptr && canvas->getSelectedItems().isSelected (this);
        g.fillAll (selected ? juce::Colours::orange : juce::Colours::darkgrey);
        g.setColour (juce::Colours::white);
        g.drawText (node.getType().toString() + " " + node[ModelIds::UniqueId].toString(), getLocalBounds(),
                    juce::Justification::centred);
    }

    juce::ValueTree node;
    int inspectorShown = 0;
};

/** The scene canvas's part in the selection: one item per node of the
    scene's three lists, deleted with its node. */
struct Canvas : public juce::Component, public SelectionCanvas
{
    explicit Canvas (const juce::ValueTree& sceneNode)
        : scene (sceneNode)
    {
        // The callbacks are set before the nodes, so that a change reported while the lists are
        // first filled already leads to a layout.
        for (auto* list : {&inputs, &outputs, &instruments})
            list->onChanged = [this] { resized(); };

        inputs.setNode (scene.getChildWithName (ModelIds::MAPPINGINPUTLIST));
        outputs.setNode (scene.getChildWithName (ModelIds::MAPPINGOUTPUTLIST));
        instruments.setNode (scene.getChildWithName (ModelIds::INSTRUMENTLIST));
    }

    juce::ValueTree getSceneTree() const override { return scene; }

    // Item::paint() reads its colour from the selection, so a newly selected item has to be
    // repainted to show it.
    void addToSelection (SelectableComponent* item) override
    {
        SelectionCanvas::addToSelection (item);
        item->repaint();
    }

    // The order here defines the item numbers used in the tests: with the scene from SetUp(), 0 to
    // 2 are the inputs 101 to 103, 3 is the output 201 and 4 is the instrument. Deleting or adding
    // nodes shifts the numbers after them.
    juce::Array<Item*> items()
    {
        juce::Array<Item*> all;

        for (auto* list : {&inputs, &outputs, &instruments})
            for (auto* item : *list)
                all.add (item);

        return all;
    }

    void resized() override
    {
        // Each list gets its own row, at y 10, 60 and 110, with its items at x 10, 170, 330 and so
        // on. Items never overlap, so a click in the middle of one cannot land on another.
        int y = 10;

        for (auto* list : {&inputs, &outputs, &instruments})
        {
            int x = 10;

            for (auto* item : *list)
            {
                item->setBounds (x, y, 150, 40);
                x += 160;
            }

            y += 50;
        }
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    juce::ValueTree scene;

    // Ownership goes to the list that asked for the item; the canvas holds it just as a child
    // component.
    std::unique_ptr<Item> makeItem (const juce::ValueTree& child)
    {
        auto item = std::make_unique<Item> (child);
        addAndMakeVisible (*item);
        return item;
    }

    // Takes the item over, so it is destroyed when this function returns. The selection holds
    // plain pointers and must let go of it before then.
    void forget (std::unique_ptr<Item> item)
    {
        // A deleted node's item leaves the canvas selection with it.
        getSelectedItems().deselect (item.get());
    }

    // Each list is given a test for the nodes it takes, a maker and a function that receives items
    // being removed. The lists are the last members, so they are destroyed before the scene handle
    // and the selection in the base class.
    TreeObjectList<Item> inputs{[] (const juce::ValueTree& c) { return c.hasType (ModelIds::MAPPINGINPUT); },
                                [this] (const juce::ValueTree& c) { return makeItem (c); },
                                [this] (std::unique_ptr<Item> item) { forget (std::move (item)); }};
    TreeObjectList<Item> outputs{[] (const juce::ValueTree& c) { return c.hasType (ModelIds::MAPPINGOUTPUT); },
                                 [this] (const juce::ValueTree& c) { return makeItem (c); },
                                 [this] (std::unique_ptr<Item> item) { forget (std::move (item)); }};
    TreeObjectList<Item> instruments{[] (const juce::ValueTree& c) { return c.hasType (ModelIds::INSTRUMENT); },
                                     [this] (const juce::ValueTree& c) { return makeItem (c); },
                                     [this] (std::unique_ptr<Item> item) { forget (std::move (item)); }};
};

// A cord names its two ends by their ids and not by position, so moving nodes leaves it intact,
// while a copied node with a new id needs a cord of its own.
juce::ValueTree makeCord (juce::int64 input, juce::int64 output, int port)
{
    return juce::ValueTree (ModelIds::CONNECTEDNODE, {{ModelIds::MappingInputUniqueId, input},
                                                      {ModelIds::MappingOutputUniqueId, output},
                                                      {ModelIds::MappingInputPortNumber, port}});
}

class SelectionHelpersTest : public ZarvinLookAndFeelTest
{
protected:
    void SetUp() override
    {
        // All four lists exist before the canvas is built, because it looks them up by type. The
        // inputs are child 0, which the delete test relies on.
        scene = juce::ValueTree (
            ModelIds::SCENE, {},
            {juce::ValueTree (ModelIds::MAPPINGINPUTLIST), juce::ValueTree (ModelIds::MAPPINGOUTPUTLIST),
             juce::ValueTree (ModelIds::INSTRUMENTLIST), juce::ValueTree (ModelIds::CONNECTEDNODELIST)});

        for (juce::int64 id : {101, 102, 103})
            list (ModelIds::MAPPINGINPUTLIST)
                .appendChild (juce::ValueTree (ModelIds::MAPPINGINPUT, {{ModelIds::UniqueId, id}}), nullptr);
        list (ModelIds::MAPPINGOUTPUTLIST)
            .appendChild (juce::ValueTree (ModelIds::MAPPINGOUTPUT, {{ModelIds::UniqueId, 201}}), nullptr);
        list (ModelIds::INSTRUMENTLIST)
            .appendChild (juce::ValueTree (ModelIds::INSTRUMENT, {{ModelIds::Type, "CHORDMACHINE"}}), nullptr);
        // Both cords end at output 201, so removing that one node has to remove both of them,
        // while removing input 101 concerns only the first.
        list (ModelIds::CONNECTEDNODELIST).appendChild (makeCord (101, 201, 0), nullptr);
        list (ModelIds::CONNECTEDNODELIST).appendChild (makeCord (102, 201, 1), nullptr);

        // The scene is the current one of a bound project, where paste puts its copies.
        juce::ValueTree manager (ModelIds::ARRANGEMENTMANAGER);
        manager.appendChild (juce::ValueTree (ModelIds::ARRANGEMENT, {{ModelIds::CurrentScene, 0}}, {scene}), nullptr);
        project.appendChild (manager, nullptr);
        // The manager is bound once its tree is complete, with scene 0 as the current one.
        ArrangementManager::bindProject (manager);

        Clipboard::clearSelectionAndClipboard();
        // Each test starts with an empty history, so canUndo() and a single undo() speak only of
        // what the test itself did.
        getGlobalUndoManager()->clearUndoHistory();

        canvas = std::make_unique<Canvas> (scene);
        ASSERT_TRUE (DesktopInput::showWindow (*canvas, {40, 40, 520, 200}));
    }

    void TearDown() override
    {
        // The canvas goes first, while the singletons and the scene its items refer to are still
        // there.
        canvas.reset();
        Clipboard::clearSelectionAndClipboard();
        deleteGlobalUndoManager();
        ArrangementManager::deleteInstance();
        SoloManager::deleteInstance();
        // Gives messages still in the queue a chance to be delivered before the device manager is
        // deleted.
        pumpFor (5);
        DeviceManager::deleteInstance();
        pumpFor (5);
    }

    // Returns a handle to the shared node, so appending to the result changes the scene itself.
    juce::ValueTree list (const juce::Identifier& type) { return scene.getChildWithName (type); }
    int count (const juce::Identifier& type) { return list (type).getNumChildren(); }

    // The pointer is good only until the item's node leaves the scene, so it is fetched anew for
    // each use.
    Item* item (int index) { return canvas->items()[index]; }

    /** A real click on the item; waits until the item has seen it. */
    void clickItem (int index, int button = 1, const juce::StringArray& keys = {})
    {
        // A second click on the same item must not count as a double click.
        if (index == lastClicked)
            DesktopInput::waitOutDoubleClick();

        auto* target = item (index);
        // Read before the click, so that an earlier click on the same item cannot satisfy the
        // wait.
        const auto before = target->inspectorShown;
        DesktopInput::clickIn (*target, target->getLocalBounds(), button, keys);
        ASSERT_TRUE (pumpUntil ([&] { return target->inspectorShown > before; }));
        lastClicked = index;
    }

    // Matches no item, so the first click of a test does not wait.
    int lastClicked = -1;

    /** The canvas selection and the program-wide list, as item indices. */
    std::pair<juce::Array<int>, juce::Array<int>> selections()
    {
        juce::Array<int> inCanvas, inList;
        const auto all = canvas->items();

        // Canvas items here are all of type Item, which makes the cast valid; a selected component
        // that is no longer on the canvas would give -1 and fail the comparison.
        for (auto* selected : canvas->getSelectedItems())
            inCanvas.add (all.indexOf (static_cast<Item*> (selected)));

        for (const auto& entry : Clipboard::getSelection())
            inList.add (all.indexOf (static_cast<Item*> (entry.getComponent())));

        return {inCanvas, inList};
    }

    // The canvas selection and the program-wide list must agree, in the order of selection too:
    // {0, 3} is not equal to {3, 0}.
    void expectSelected (const juce::Array<int>& expected)
    {
        const auto [inCanvas, inList] = selections();
        EXPECT_EQ (inCanvas, expected);
        EXPECT_EQ (inList, expected);
    }

    // The plain click leaves just the first item selected, whatever was selected before, and each
    // shift click then adds one. The indices become the selection order that expectSelected()
    // compares.
    void selectByShiftClicks (const juce::Array<int>& indices)
    {
        clickItem (indices[0]);

        for (int i = 1; i < indices.size(); ++i)
            clickItem (indices[i], 1, {"shift"});
    }

    juce::ValueTree project{ModelIds::ZARVIN}, scene;
    std::unique_ptr<Canvas> canvas;
};

TEST_F (SelectionHelpersTest, ClicksFollowTheSelectionRules)
{
    struct Case
    {
        const char* what;
        juce::Array<int> before;
        int clicked;
        int button;
        juce::StringArray keys;
        juce::Array<int> after;
    };

    // The cases run one after another on the same canvas, so each starts from the selection the
    // last one left and has to set up its own. In the ctrl case, items 0, 1 and 2 are selected and
    // a ctrl click on 1 leaves 0 and 2.
    const Case cases[] = {
        {"plain click on an unselected item", {0, 1}, 2, 1, {}, {2}},
        {"right click on a selected item", {0, 1, 2}, 1, 3, {}, {0, 1, 2}},
        {"right click on an unselected item", {0, 1}, 3, 3, {}, {3}},
        {"shift click on a selected item", {0, 1}, 1, 1, {"shift"}, {0, 1}},
        {"shift click on an unselected item", {0}, 4, 1, {"shift"}, {0, 4}},
        {"ctrl click on a selected item", {0, 1, 2}, 1, 1, {"ctrl"}, {0, 2}},
        {"alt click", {0, 1}, 3, 1, {"alt"}, {0, 1}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        selectByShiftClicks (c.before);
        expectSelected (c.before);

        clickItem (c.clicked, c.button, c.keys);
        expectSelected (c.after);
    }

    DesktopInput::saveToGallery (*canvas, "canvas-selection", gallery());
}

TEST_F (SelectionHelpersTest, AClickOutsideTheItemIsNotItsConcern)
{
    auto* first = item (0);
    // The event names the canvas as its component, not the item, so the item must refuse it and
    // leave the selection empty.
    const auto event =
        juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, {}, {}, {}, {}, {}, canvas.get(),
                          canvas.get(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    EXPECT_FALSE (first->updateSelection (event));
    expectSelected ({});
}

TEST_F (SelectionHelpersTest, DuplicateCopiesUnconnectedWithNewIdsInOneUndo)
{
    selectByShiftClicks ({0, 3}); // input 101 and output 201, joined by a cord

    // The item is just the one asked; the whole canvas selection is duplicated, the output
    // included.
    item (0)->duplicateSelection();

    ASSERT_EQ (count (ModelIds::MAPPINGINPUTLIST), 4);
    ASSERT_EQ (count (ModelIds::MAPPINGOUTPUTLIST), 2);
    // Copies are appended, so with inputs at 0 to 2 the new one is at 3, and the new output
    // follows the old one at 1.
    const auto newInput = list (ModelIds::MAPPINGINPUTLIST).getChild (3);
    const auto newOutput = list (ModelIds::MAPPINGOUTPUTLIST).getChild (1);
    EXPECT_NE ((juce::int64) newInput[ModelIds::UniqueId], 101);
    EXPECT_NE ((juce::int64) newOutput[ModelIds::UniqueId], 201);
    // Still the two cords from SetUp(): the one between the duplicated nodes is not copied with
    // them.
    EXPECT_EQ (count (ModelIds::CONNECTEDNODELIST), 2);
    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Duplicate Items");
    DesktopInput::saveToGallery (*canvas, "canvas-duplicated", gallery());

    ASSERT_TRUE (getGlobalUndoManager()->undo());
    EXPECT_EQ (count (ModelIds::MAPPINGINPUTLIST), 3);
    EXPECT_EQ (count (ModelIds::MAPPINGOUTPUTLIST), 1);
}

TEST_F (SelectionHelpersTest, DeleteRemovesItemsAndCordsAndOneUndoBringsThemBack)
{
    // Fills the clipboard, so that finding it empty after the deletion shows that deleting cleared
    // it.
    Clipboard::copyTree (scene.getChild (0)); // something to paste
    selectByShiftClicks ({0, 1, 3});

    item (0)->deleteSelection();

    EXPECT_EQ (count (ModelIds::MAPPINGINPUTLIST), 1);
    EXPECT_EQ (count (ModelIds::MAPPINGOUTPUTLIST), 0);
    EXPECT_EQ (count (ModelIds::CONNECTEDNODELIST), 0);
    EXPECT_EQ (canvas->items().size(), 2);
    expectSelected ({});
    EXPECT_TRUE (Clipboard::getClipboard().isEmpty());

    // Pasting from an empty clipboard adds nothing. It opens no undo step either, as the single
    // undo below has to reach the deletion.
    Clipboard::paste();
    EXPECT_EQ (count (ModelIds::MAPPINGINPUTLIST), 1);

    ASSERT_TRUE (getGlobalUndoManager()->undo());
    EXPECT_EQ (getGlobalUndoManager()->getRedoDescription(), "Delete Scene Mappings");
    EXPECT_EQ (count (ModelIds::MAPPINGINPUTLIST), 3);
    EXPECT_EQ (count (ModelIds::MAPPINGOUTPUTLIST), 1);
    EXPECT_EQ (count (ModelIds::CONNECTEDNODELIST), 2);
    // The canvas follows the undo as well: three inputs, one output and the instrument have items
    // again.
    EXPECT_EQ (canvas->items().size(), 5);
}

TEST_F (SelectionHelpersTest, CutThenPasteRestoresTheItemsWithTheirCord)
{
    selectByShiftClicks ({0, 3});

    Clipboard::cutSelection(); // the Cut command hands the cut to the first selected item

    EXPECT_EQ (count (ModelIds::MAPPINGINPUTLIST), 2);
    EXPECT_EQ (count (ModelIds::MAPPINGOUTPUTLIST), 0);
    EXPECT_EQ (count (ModelIds::CONNECTEDNODELIST), 0);
    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Cut Scene Mappings");
    expectSelected ({});
    // Both cords leave the scene with output 201, but only the one from 101 has both ends in the
    // selection, so the clipboard holds two nodes and one cord.
    EXPECT_EQ (Clipboard::getClipboard().size(), 3); // two nodes and their cord

    Clipboard::paste();

    EXPECT_EQ (count (ModelIds::MAPPINGINPUTLIST), 3);
    EXPECT_EQ (count (ModelIds::MAPPINGOUTPUTLIST), 1);
    ASSERT_EQ (count (ModelIds::CONNECTEDNODELIST), 1);
    const auto cord = list (ModelIds::CONNECTEDNODELIST).getChild (0);
    // Inputs 102 and 103 were left, so the pasted one is at index 2. The cord is compared with the
    // ids the pasted nodes now have, whether or not they equal the old ones.
    EXPECT_EQ (cord[ModelIds::MappingInputUniqueId],
               list (ModelIds::MAPPINGINPUTLIST).getChild (2)[ModelIds::UniqueId]);
    EXPECT_EQ (cord[ModelIds::MappingOutputUniqueId],
               list (ModelIds::MAPPINGOUTPUTLIST).getChild (0)[ModelIds::UniqueId]);
}

TEST_F (SelectionHelpersTest, CopyListsTheCanvasSelectionAndItsCords)
{
    selectByShiftClicks ({1, 3, 4});

    item (1)->copySelection();

    const auto& copies = Clipboard::getClipboard();
    // Input 102, output 201 and the instrument in selection order, then the cord between 102 and
    // 201. The cord from 101 is left out because that input is not selected.
    ASSERT_EQ (copies.size(), 4);
    EXPECT_EQ ((juce::int64) copies[0][ModelIds::UniqueId], 102);
    EXPECT_TRUE (copies[2].hasType (ModelIds::INSTRUMENT));
    EXPECT_TRUE (copies[3].hasType (ModelIds::CONNECTEDNODE));
    EXPECT_EQ (Clipboard::getSelection().size(), 3);
    EXPECT_EQ (count (ModelIds::MAPPINGINPUTLIST), 3);
}

TEST_F (SelectionHelpersTest, AnEmptySelectionDuplicatesNothingAndOpensNoTransaction)
{
    // Item 0 is only the object the call is made on; it is not selected, so there is nothing to
    // duplicate or cut.
    item (0)->duplicateSelection();
    EXPECT_FALSE (getGlobalUndoManager()->canUndo());
    EXPECT_EQ (count (ModelIds::MAPPINGINPUTLIST), 3);

    item (0)->cutSelection();
    EXPECT_TRUE (Clipboard::getClipboard().isEmpty());
    EXPECT_EQ (count (ModelIds::MAPPINGINPUTLIST), 3);
}

TEST (SelectionHelpersWithoutCanvas, DoWhatLittleTheyCan)
{
    auto node = juce::ValueTree (ModelIds::MAPPINGINPUT, {{ModelIds::UniqueId, 7}});
    auto parent = juce::ValueTree (ModelIds::MAPPINGINPUTLIST, {}, {node});
    // This item has no parent component, so it finds no canvas, and there is no window or bound
    // project around it either.
    Item loose (node);

    Clipboard::clearSelectionAndClipboard();
    Clipboard::copyTree (node);
    // Without a canvas the clipboard is still cleared, but the node stays in its parent.
    loose.deleteSelection();
    EXPECT_TRUE (Clipboard::getClipboard().isEmpty());
    EXPECT_EQ (parent.getNumChildren(), 1);

    // Put straight into the program-wide list, as there is no canvas selection to do it. Copying
    // then takes the canvas's selection, which is missing, and leaves both the list and the
    // clipboard empty.
    Clipboard::addToSelection (&loose);
    loose.copySelection();
    EXPECT_TRUE (Clipboard::getSelection().isEmpty());
    EXPECT_TRUE (Clipboard::getClipboard().isEmpty());

    loose.duplicateSelection();
    loose.cutSelection();
    EXPECT_EQ (parent.getNumChildren(), 1);
}
} // namespace
