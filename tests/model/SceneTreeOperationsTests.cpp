/*
 * Checks the Scene functions that create, connect, remove, paste and renumber the nodes of a
 * scene's ValueTree. Each test starts from a scene prepared by makeScene, edits it through Scene
 * and reads the result back from the lists of inputs, outputs and cords. A cord holds no pointer
 * to the mappings it joins, only their ids and a port number, so many checks are about ids and
 * cords staying in step. Setup edits pass nullptr as undo manager where a later undo must take
 * back only the edit under test.
 */
#include "SceneTestFixture.h"

using namespace zarvin::test;

namespace
{
struct SceneTreeOperations : SceneTest
{
    // The members declared below are initialised before this body runs, so makeScene gets a valid
    // SCENE node.
    SceneTreeOperations() { makeScene (scene); }

    juce::ValueTree inputs() { return list (scene, ModelIds::MAPPINGINPUTLIST); }
    juce::ValueTree outputs() { return list (scene, ModelIds::MAPPINGOUTPUTLIST); }
    juce::ValueTree cords() { return list (scene, ModelIds::CONNECTEDNODELIST); }

    // Builds a loose cord by hand, for tests that need one without the checks connect makes.
    static juce::ValueTree cord (juce::int64 input, juce::int64 output, int port = 0)
    {
        return juce::ValueTree (ModelIds::CONNECTEDNODE)
            .setProperty (ModelIds::MappingInputUniqueId, input, nullptr)
            .setProperty (ModelIds::MappingOutputUniqueId, output, nullptr)
            .setProperty (ModelIds::MappingInputPortNumber, port, nullptr);
    }

    juce::ValueTree scene{ModelIds::SCENE};
    juce::UndoManager undo;
};
} // namespace

TEST_F (SceneTreeOperations, ConnectAddsEachCordOnce)
{
    // Input, output and port together identify a cord: the second (1, 2, 0) is dropped, while (1,
    // 2, 1) counts as another cord. No mapping with id 1 or 2 has been created, so connect does
    // not need its ends to exist.
    Scene::connect (scene, 1, 2, 0, &undo);
    Scene::connect (scene, 1, 2, 0, &undo);
    EXPECT_EQ (cords().getNumChildren(), 1);
    Scene::connect (scene, 1, 2, 1, &undo);
    EXPECT_EQ (cords().getNumChildren(), 2);

    // addConnectionNode does not look for duplicates.
    Scene::addConnectionNode (scene, cord (1, 2), &undo);
    EXPECT_EQ (cords().getNumChildren(), 3);
    EXPECT_EQ ((juce::int64) cords().getChild (0).getProperty (ModelIds::MappingOutputUniqueId), 2);

    // A scene node without its lists: nothing is added, the new node stays detached.
    juce::ValueTree bare (ModelIds::SCENE);
    Scene::connect (bare, 1, 2, 0, nullptr);
    EXPECT_FALSE (Scene::createMappingInput (bare, nullptr).getParent().isValid());
    // Missing lists are not created on demand either.
    EXPECT_EQ (bare.getNumChildren(), 0);
}

// One call makes an input, an output and a cord on port 0 between them. The cord is outside the
// undo transaction, so undo leaves it pointing at two ids that no mapping has. Redo must therefore
// bring back the same ids, or the cord would stay loose.
TEST_F (SceneTreeOperations, ConnectedMappingUndoLeavesTheCord)
{
    undo.beginNewTransaction ("Add Mapping Input and Output");
    Scene::createConnectedMapping (scene, &undo);

    ASSERT_EQ (inputs().getNumChildren(), 1);
    ASSERT_EQ (outputs().getNumChildren(), 1);
    const auto inputId = idOf (inputs().getChild (0));
    const auto outputId = idOf (outputs().getChild (0));
    // A missing property converts to 0, so any other value shows that an id was really stored.
    EXPECT_NE (inputId, 0);
    EXPECT_NE (outputId, 0);
    ASSERT_EQ (cords().getNumChildren(), 1);
    EXPECT_EQ ((juce::int64) cords().getChild (0).getProperty (ModelIds::MappingInputUniqueId), inputId);
    EXPECT_EQ ((juce::int64) cords().getChild (0).getProperty (ModelIds::MappingOutputUniqueId), outputId);
    EXPECT_EQ ((int) cords().getChild (0).getProperty (ModelIds::MappingInputPortNumber), 0);

    undo.undo();
    EXPECT_EQ (inputs().getNumChildren(), 0);
    EXPECT_EQ (outputs().getNumChildren(), 0);
    EXPECT_EQ (cords().getNumChildren(), 1);

    undo.redo();
    EXPECT_EQ (idOf (inputs().getChild (0)), inputId);
    EXPECT_EQ (idOf (outputs().getChild (0)), outputId);
    sync();
}

TEST_F (SceneTreeOperations, RemovingAMappingInputTakesItsCordsAndUndoBringsThemBack)
{
    auto a = Scene::createMappingInput (scene, nullptr);
    auto b = Scene::createMappingInput (scene, nullptr);
    auto out1 = Scene::createMappingOutput (scene, nullptr);
    auto out2 = Scene::createMappingOutput (scene, nullptr);
    Scene::connect (scene, idOf (a), idOf (out1), 0, nullptr);
    Scene::connect (scene, idOf (a), idOf (out2), 0, nullptr);
    Scene::connect (scene, idOf (a), idOf (out2), 1, nullptr);
    Scene::connect (scene, idOf (b), idOf (out1), 0, nullptr);

    // The transaction groups the removal of the mapping with that of its cords, so a single undo
    // restores both.
    undo.beginNewTransaction ("Delete Selected Items");
    Scene::removeMappingInput (a, &undo);
    EXPECT_EQ (inputs().getNumChildren(), 1);
    // Three of the four cords start at a, one of them on port 1; only the cord from b to out1 is
    // left.
    ASSERT_EQ (cords().getNumChildren(), 1);
    EXPECT_EQ ((juce::int64) cords().getChild (0).getProperty (ModelIds::MappingInputUniqueId), idOf (b));

    undo.undo();
    EXPECT_EQ (inputs().getNumChildren(), 2);
    EXPECT_EQ (cords().getNumChildren(), 4);

    // All four cords are back, and two of them end at out1, one from a and one from b, so 4 - 2 =
    // 2 remain.
    Scene::removeMappingOutput (out1, nullptr);
    EXPECT_EQ (outputs().getNumChildren(), 1);
    EXPECT_EQ (cords().getNumChildren(), 2);

    // A node without a parent has no list to be taken from; the call only has to return.
    Scene::removeNode (juce::ValueTree (ModelIds::MAPPINGINPUT), nullptr);
    sync();
}

TEST_F (SceneTreeOperations, PastingCopiesWithOrWithoutFreshIds)
{
    auto source = Scene::createMappingInput (scene, nullptr);
    auto output = Scene::createMappingOutput (scene, nullptr);
    Scene::connect (scene, idOf (source), idOf (output), 0, nullptr);

    // With false the copy keeps the id of its source, so two inputs now share one id. Copies go to
    // the end of the list, hence the indexes 1 and 2.
    Scene::pasteMappingInput (scene, source, false, &undo);
    EXPECT_EQ (idOf (inputs().getChild (1)), idOf (source));

    Scene::pasteMappingInput (scene, source, true, &undo);
    EXPECT_NE (idOf (inputs().getChild (2)), idOf (source));

    Scene::pasteMappingOutput (scene, output, true, &undo);
    EXPECT_NE (idOf (outputs().getChild (1)), idOf (output));

    // Copies start unconnected.
    EXPECT_EQ (cords().getNumChildren(), 1);

    Scene::addInstrument (scene, 1, nullptr);
    Scene::pasteInstrument (scene, list (scene, ModelIds::INSTRUMENTLIST).getChild (0), &undo);
    EXPECT_EQ (list (scene, ModelIds::INSTRUMENTLIST).getChild (1).getProperty (ModelIds::Type).toString(),
               "NOTEMATRIX");
    sync();
}

// The ids are renewed in place on loose nodes, before they belong to any scene. Cord ends that
// name a copied mapping follow it to its new id, 11 to a and 22 to b. An end that names a mapping
// outside the set, such as 99, keeps its value and so still leads to the original.
TEST_F (SceneTreeOperations, RenewingIdsRewritesTheCordsAmongTheCopies)
{
    juce::Array<juce::ValueTree> copies;
    copies.add (juce::ValueTree (ModelIds::MAPPINGINPUT).setProperty (ModelIds::UniqueId, (juce::int64) 11, nullptr));
    copies.add (juce::ValueTree (ModelIds::MAPPINGOUTPUT).setProperty (ModelIds::UniqueId, (juce::int64) 22, nullptr));
    copies.add (cord (11, 22));
    copies.add (cord (99, 22, 1));
    // As read back from a file: the ids are texts.
    copies.add (cord (11, 22).setProperty (ModelIds::MappingInputUniqueId, "11", nullptr));

    Scene::renewUniqueIds (copies);

    const auto a = idOf (copies[0]);
    const auto b = idOf (copies[1]);
    EXPECT_NE (a, 11);
    EXPECT_NE (b, 22);
    EXPECT_EQ ((juce::int64) copies[2].getProperty (ModelIds::MappingInputUniqueId), a);
    EXPECT_EQ ((juce::int64) copies[2].getProperty (ModelIds::MappingOutputUniqueId), b);
    EXPECT_EQ ((juce::int64) copies[3].getProperty (ModelIds::MappingInputUniqueId), 99);
    EXPECT_EQ ((juce::int64) copies[3].getProperty (ModelIds::MappingOutputUniqueId), b);
    // The text "11" has to match the number 11; otherwise this cord would keep the old id.
    EXPECT_EQ ((juce::int64) copies[4].getProperty (ModelIds::MappingInputUniqueId), a);
}
