/*
 * Checks the canvas selection and the clipboard on a small scene of known nodes. Nodes are wrapped
 * in items, selected items are copied to nodes that belong to no tree, and paste adds these to the
 * current scene under new ids, with the cords between them rewired. The selection and the
 * clipboard are shared by the whole process and outlive a test, so the fixture empties them before
 * and after each one. The cords are gathered when copying, so a test must select, then copy, then
 * paste.
 */
#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "editors/canvas/Clipboard.h"
#include "model/SceneTestFixture.h"

#include <gtest/gtest.h>

namespace
{
/** A canvas item as plain as it gets: it shows one node. */
struct Item : public SelectableComponent
{
    explicit Item (juce::ValueTree n)
        : node (std::move (n))
    {
    }
    juce::ValueTree& getValueTree() override { return node; }

    // A ValueTree is a handle, so this refers to the same node as the scene and not to a copy of
    // it.
    juce::ValueTree node;
};

// Builds a scene with its four lists, all empty, which the fixture then finds by type and fills.
juce::ValueTree makeScene (const juce::String& title)
{
    return juce::ValueTree (ModelIds::SCENE, {{"Title", title}},
                            {juce::ValueTree (ModelIds::MAPPINGINPUTLIST),
                             juce::ValueTree (ModelIds::MAPPINGOUTPUTLIST), juce::ValueTree (ModelIds::INSTRUMENTLIST),
                             juce::ValueTree (ModelIds::CONNECTEDNODELIST)});
}

// Also builds the expected cords in the tests. They are compared with isEquivalentTo, which looks
// at type, properties and children, so both ids and the port must match.
juce::ValueTree makeCord (juce::int64 input, juce::int64 output, int port)
{
    return juce::ValueTree (ModelIds::CONNECTEDNODE, {{ModelIds::MappingInputUniqueId, input},
                                                      {ModelIds::MappingOutputUniqueId, output},
                                                      {ModelIds::MappingInputPortNumber, port}});
}

// A node without the property gives 0, which is none of the ids used here.
juce::int64 idOf (const juce::ValueTree& node)
{
    return (juce::int64) node[ModelIds::UniqueId];
}

/** A project whose current scene holds two mapping inputs, two mapping
    outputs, an instrument and three cords; the arrangement manager is bound
    to it, so paste finds the real current scene. */
class ClipboardTest : public zarvin::test::SceneTest
{
protected:
    void SetUp() override
    {
        // The leading :: picks the helper of this file over any member of the same name in the
        // base class.
        arrangement = juce::ValueTree (ModelIds::ARRANGEMENT, {{ModelIds::CurrentScene, 0}}, {::makeScene ("Verse")});
        scene = arrangement.getChild (0);

        inputs = scene.getChildWithName (ModelIds::MAPPINGINPUTLIST);
        outputs = scene.getChildWithName (ModelIds::MAPPINGOUTPUTLIST);
        instruments = scene.getChildWithName (ModelIds::INSTRUMENTLIST);
        cords = scene.getChildWithName (ModelIds::CONNECTEDNODELIST);

        // Inputs have ids in the hundreds from 101 and outputs from 201, so a failed check tells
        // which kind of node it found.
        for (juce::int64 id : {101, 102})
            inputs.appendChild (juce::ValueTree (ModelIds::MAPPINGINPUT, {{ModelIds::UniqueId, id}}), nullptr);
        for (juce::int64 id : {201, 202})
            outputs.appendChild (juce::ValueTree (ModelIds::MAPPINGOUTPUT, {{ModelIds::UniqueId, id}}), nullptr);
        instruments.appendChild (juce::ValueTree (ModelIds::INSTRUMENT, {{ModelIds::Type, "CHORDMACHINE"}}), nullptr);

        // Only the first cord uses port 1, so a paste that lost the port and fell back to 0 would
        // be noticed. Input 101 feeds both outputs, which lets tests copy one of its cords and
        // leave the other.
        cords.appendChild (makeCord (101, 201, 1), nullptr);
        cords.appendChild (makeCord (102, 201, 0), nullptr);
        cords.appendChild (makeCord (101, 202, 0), nullptr);

        juce::ValueTree manager (ModelIds::ARRANGEMENTMANAGER);
        // Adding the arrangement to the manager does not copy it, so the fixture's handles still
        // refer to the nodes that paste will change.
        manager.appendChild (arrangement, nullptr);
        bindProject (manager);
        Clipboard::clearSelectionAndClipboard();
    }

    // Runs while the items still exist, since members are destroyed only after TearDown.
    void TearDown() override { Clipboard::clearSelectionAndClipboard(); }

    // The array owns the item; the returned pointer is good until the item is removed or the
    // fixture ends.
    Item* itemFor (const juce::ValueTree& node) { return items.add (std::make_unique<Item> (node)); }

    // Replaces the selection, in the order given, which is also the order in which the copies
    // appear on the clipboard.
    void select (std::initializer_list<juce::ValueTree> nodes)
    {
        Clipboard::clearSelection();
        for (const auto& node : nodes)
            Clipboard::addToSelection (itemFor (node));
    }

    juce::ValueTree arrangement, scene, inputs, outputs, instruments, cords;
    juce::OwnedArray<Item> items;
    // Separate from the program's undo manager, so canUndo() here tells only about pastes that
    // were given this one.
    juce::UndoManager undoManager;
};
} // namespace

//==============================================================================
TEST_F (ClipboardTest, SelectionKeepsOrderAndHoldsEachItemOnce)
{
    auto* a = itemFor (inputs.getChild (0));
    auto* b = itemFor (inputs.getChild (1));
    auto* c = itemFor (outputs.getChild (0));

    Clipboard::addToSelection (a);
    Clipboard::addToSelection (b);
    // Adding a again changes nothing: the size stays 2.
    Clipboard::addToSelection (a);
    EXPECT_EQ (Clipboard::getSelection().size(), 2);
    EXPECT_TRUE (Clipboard::isSelected (b));
    EXPECT_FALSE (Clipboard::isSelected (c));

    Clipboard::addToSelection (c);
    // Three items are selected at this point, and selectOnly must drop the other two.
    Clipboard::selectOnly (b);
    ASSERT_EQ (Clipboard::getSelection().size(), 1);
    EXPECT_EQ (Clipboard::getSelection()[0].getComponent(), b);

    Clipboard::addToSelection (c);
    Clipboard::deselect (b);
    ASSERT_EQ (Clipboard::getSelection().size(), 1);
    EXPECT_EQ (Clipboard::getSelection()[0].getComponent(), c);
}

TEST_F (ClipboardTest, DestroyedItemsReadAsNullAndAreNotCopied)
{
    select ({inputs.getChild (0), outputs.getChild (0)});
    // OwnedArray deletes what it removes. Items are stored in the order they were made, so index 0
    // is the input's.
    items.remove (0); // the first selected item goes

    // The entry stays in the selection and reads as nullptr, so code that walks the selection has
    // to test each one.
    ASSERT_EQ (Clipboard::getSelection().size(), 2);
    EXPECT_EQ (Clipboard::getSelection()[0].getComponent(), nullptr);

    Clipboard::copySelection();

    // Only the output; without the first item no scene is known, so no cords.
    ASSERT_EQ (Clipboard::getClipboard().size(), 1);
    EXPECT_TRUE (Clipboard::getClipboard()[0].hasType (ModelIds::MAPPINGOUTPUT));
}

//==============================================================================
TEST_F (ClipboardTest, CopyTakesTheNodesThenTheCordsBetweenThem)
{
    // Inputs 101 and 102 both feed output 201; 101 -> 202 is not copied.
    select ({outputs.getChild (0), inputs.getChild (0), inputs.getChild (1)});
    Clipboard::copySelection();

    const auto& clipboard = Clipboard::getClipboard();
    // Three nodes and the two cords with both ends selected make 5.
    ASSERT_EQ (clipboard.size(), 5);
    EXPECT_EQ (idOf (clipboard[0]), 201);
    EXPECT_EQ (idOf (clipboard[1]), 101);
    EXPECT_EQ (idOf (clipboard[2]), 102);
    EXPECT_TRUE (clipboard[3].isEquivalentTo (makeCord (101, 201, 1)));
    EXPECT_TRUE (clipboard[4].isEquivalentTo (makeCord (102, 201, 0)));
    EXPECT_FALSE (clipboard[0].getParent().isValid()) << "clipboard copies belong to no tree";
}

TEST_F (ClipboardTest, PasteIsOneUndoStepWithFreshIdsAndRewiredCords)
{
    select ({inputs.getChild (0), outputs.getChild (0)});
    Clipboard::copySelection();
    // The count is 3, so the pasted cord is expected at index 3.
    const auto cordsBefore = cords.getNumChildren();

    Clipboard::paste (&undoManager);

    ASSERT_EQ (inputs.getNumChildren(), 3);
    ASSERT_EQ (outputs.getNumChildren(), 3);
    ASSERT_EQ (cords.getNumChildren(), cordsBefore + 1);

    const auto newInput = idOf (inputs.getChild (2));
    const auto newOutput = idOf (outputs.getChild (2));
    for (juce::int64 old : {101, 102, 201, 202})
    {
        EXPECT_NE (newInput, old);
        EXPECT_NE (newOutput, old);
    }
    // Both ends must name the new nodes, while port 1 is carried over from the copied cord.
    EXPECT_TRUE (cords.getChild (cordsBefore).isEquivalentTo (makeCord (newInput, newOutput, 1)));

    // The copied nodes keep their ids and cords; so does the clipboard.
    EXPECT_EQ (idOf (inputs.getChild (0)), 101);
    EXPECT_TRUE (cords.getChild (0).isEquivalentTo (makeCord (101, 201, 1)));
    // New ids are given to what is pasted and not to the clipboard's own copies, which can
    // therefore be pasted again.
    EXPECT_EQ (idOf (Clipboard::getClipboard()[0]), 101);

    EXPECT_EQ (undoManager.getUndoDescription(), "Paste");
    // A single undo must take back both nodes and the cord. That nothing is left to undo
    // afterwards shows they formed one step.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (inputs.getNumChildren(), 2);
    EXPECT_EQ (outputs.getNumChildren(), 2);
    EXPECT_EQ (cords.getNumChildren(), cordsBefore);
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (ClipboardTest, PastingTwiceGivesTwoIndependentSets)
{
    select ({inputs.getChild (0), outputs.getChild (0)});
    Clipboard::copySelection();

    Clipboard::paste (&undoManager);
    Clipboard::paste (&undoManager);

    // Two inputs plus one from each paste make 4, and the cords grow from 3 to 5. Each new cord,
    // at index 3 and 4, must join the nodes of its own paste.
    ASSERT_EQ (inputs.getNumChildren(), 4);
    EXPECT_NE (idOf (inputs.getChild (2)), idOf (inputs.getChild (3)));
    EXPECT_NE (idOf (outputs.getChild (2)), idOf (outputs.getChild (3)));
    EXPECT_TRUE (
        cords.getChild (3).isEquivalentTo (makeCord (idOf (inputs.getChild (2)), idOf (outputs.getChild (2)), 1)));
    EXPECT_TRUE (
        cords.getChild (4).isEquivalentTo (makeCord (idOf (inputs.getChild (3)), idOf (outputs.getChild (3)), 1)));
}

TEST_F (ClipboardTest, InputCopiedAloneIsPastedUnconnected)
{
    select ({inputs.getChild (0)});
    Clipboard::copySelection();
    // Input 101 has two cords, but neither output is selected, so the clipboard holds the node
    // alone.
    EXPECT_EQ (Clipboard::getClipboard().size(), 1);

    Clipboard::paste (&undoManager);
    EXPECT_EQ (inputs.getNumChildren(), 3);
    EXPECT_EQ (cords.getNumChildren(), 3);
}

TEST_F (ClipboardTest, CordsAreTakenAtCopyTime)
{
    select ({inputs.getChild (0), outputs.getChild (0), instruments.getChild (0)});
    Clipboard::copySelection();

    // The nodes go but the lists stay, because paste still needs somewhere to put the copies. The
    // cord that appears afterwards can come only from the clipboard.
    inputs.removeAllChildren (nullptr);
    outputs.removeAllChildren (nullptr);
    instruments.removeAllChildren (nullptr);
    cords.removeAllChildren (nullptr);

    Clipboard::paste (&undoManager);

    ASSERT_EQ (inputs.getNumChildren(), 1);
    ASSERT_EQ (outputs.getNumChildren(), 1);
    ASSERT_EQ (instruments.getNumChildren(), 1);
    EXPECT_EQ (instruments.getChild (0)[ModelIds::Type].toString(), "CHORDMACHINE");
    ASSERT_EQ (cords.getNumChildren(), 1);
    EXPECT_TRUE (
        cords.getChild (0).isEquivalentTo (makeCord (idOf (inputs.getChild (0)), idOf (outputs.getChild (0)), 1)));
}

TEST_F (ClipboardTest, CopyWithNothingSelectedEmptiesTheClipboard)
{
    // Puts a scene on the clipboard first, so that finding it empty shows that copySelection()
    // cleared it.
    Clipboard::copyTree (scene);
    Clipboard::copySelection();
    EXPECT_TRUE (Clipboard::getClipboard().isEmpty());

    Clipboard::paste (&undoManager);
    EXPECT_EQ (arrangement.getNumChildren(), 1);
    EXPECT_EQ (inputs.getNumChildren(), 2);
}

TEST_F (ClipboardTest, CopiedSceneIsDuplicatedWithoutChangingTheCurrentScene)
{
    Clipboard::copyTree (scene);
    Clipboard::paste (&undoManager);

    ASSERT_EQ (arrangement.getNumChildren(), 2);
    EXPECT_EQ (arrangement.getChild (1)["Title"].toString(), "Copy of Verse");
    // The copy is added behind the original at index 1, so index 0 still refers to the scene the
    // user was in.
    EXPECT_EQ ((int) arrangement[ModelIds::CurrentScene], 0);
}

TEST_F (ClipboardTest, WithoutACurrentSceneOnlyScenesArePasted)
{
    select ({inputs.getChild (0), outputs.getChild (0)});
    Clipboard::copySelection();
    // With -1 no scene is current. The clipboard holds two nodes and a cord, and none of them may
    // end up in the scene.
    arrangement.setProperty (ModelIds::CurrentScene, -1, nullptr);

    Clipboard::paste (&undoManager);

    EXPECT_EQ (inputs.getNumChildren(), 2);
    EXPECT_EQ (outputs.getNumChildren(), 2);
    EXPECT_EQ (cords.getNumChildren(), 3);
}

TEST_F (ClipboardTest, PasteGoesOnTheProgramsUndoManager)
{
    select ({inputs.getChild (0)});
    Clipboard::copySelection();

    // Called without an argument, so the step must be found on the global undo manager and not on
    // the fixture's.
    Clipboard::paste();

    ASSERT_EQ (inputs.getNumChildren(), 3);
    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Paste");
    ASSERT_TRUE (getGlobalUndoManager()->undo());
    EXPECT_EQ (inputs.getNumChildren(), 2);
    // Deletes the global manager so that its history does not reach the next test.
    deleteGlobalUndoManager();
}
