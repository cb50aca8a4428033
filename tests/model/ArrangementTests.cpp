/*
 * Checks the scenes, solos, start-up flags and associated files of one arrangement. Each test
 * binds a manager node with a single arrangement, then works through the arrangement object or its
 * tree and compares the two, since stored properties and live scene objects must stay in step.
 * Scene indices count from zero, with -1 for no current scene, while the targets stored in
 * scene-switch outputs count from one. Scene switches are posted, so tests pump messages before
 * they expect a new current scene.
 */
#include "SceneTestFixture.h"
#include "outputs/SceneSwitchOutputDevice.h"
#include "platform/FileOpener.h"
#include "support/EngineTestHost.h"

using namespace zarvin::test;

namespace
{
struct ArrangementTests : SceneTest
{
    /** Binds a project whose one arrangement holds the given scenes. */
    Arrangement& bindScenes (std::initializer_list<juce::ValueTree> sceneNodes, int currentScene = 0)
    {
        // The tree is completed before it is bound, so binding meets the stored scene index and
        // the scenes together.
        juce::ValueTree managerNode (ModelIds::ARRANGEMENTMANAGER);
        juce::ValueTree arrangementNode (ModelIds::ARRANGEMENT);
        arrangementNode.setProperty (ModelIds::CurrentScene, currentScene, nullptr);

        for (const auto& scene : sceneNodes)
            arrangementNode.appendChild (scene, nullptr);

        managerNode.appendChild (arrangementNode, nullptr);
        return bindProject (managerNode).getArrangement();
    }

    // Asks the manager on each call, so it follows the latest binding in tests that bind several
    // times.
    juce::ValueTree arrangementNode() { return ArrangementManager::getInstance()->getArrangement().getTree(); }
    int currentScene() { return arrangementNode().getProperty (ModelIds::CurrentScene); }

    /** A scene whose one mapping output switches to the given scene number. */
    static juce::ValueTree sceneWithSwitchTo (int target)
    {
        auto scene = makeSceneNode();
        juce::ValueTree output (ModelIds::MAPPINGOUTPUT);
        // The target counts from one: 3 means the scene at index 2.
        output.appendChild (
            juce::ValueTree (OutputIds::SCENESWITCHOUTPUT).setProperty (OutputIds::SceneToSwitchTo, target, nullptr),
            nullptr);
        list (scene, ModelIds::MAPPINGOUTPUTLIST).appendChild (output, nullptr);
        return scene;
    }

    // Relies on the shape built above: the first mapping output's first child must be the
    // scene-switch output.
    static int switchTargetOf (const juce::ValueTree& scene)
    {
        return list (scene, ModelIds::MAPPINGOUTPUTLIST)
            .getChild (0)
            .getChild (0)
            .getProperty (OutputIds::SceneToSwitchTo);
    }
};
} // namespace

TEST_F (ArrangementTests, AddingTheFirstSceneMakesItCurrent)
{
    // Starts with no scenes and -1, the stored value for no current scene.
    auto& arrangement = bindScenes ({}, -1);
    // Binding gave the empty arrangement one untitled scene, current and active.
    ASSERT_EQ (arrangement.getNumScenes(), 1);
    EXPECT_EQ (currentScene(), 0);
    EXPECT_TRUE (arrangement.getScene (0)->isActive());

    auto added = arrangement.addScene ("Verse");
    EXPECT_EQ (added.getProperty (ModelIds::Title).toString(), "Verse");
    EXPECT_EQ ((int) arrangementNode().getProperty (ModelIds::NumScenes), 2);
    EXPECT_EQ (currentScene(), 0);
    EXPECT_FALSE (arrangement.getScene (1)->isActive());
    // With two scenes, 2 is just past the end and -1 just before the start; both give null.
    EXPECT_EQ (arrangement.getScene (2), nullptr);
    EXPECT_EQ (arrangement.getScene (-1), nullptr);
}

TEST_F (ArrangementTests, RemovingScenesKeepsTheCurrentSceneValid)
{
    auto& arrangement = bindScenes ({makeSceneNode(), makeSceneNode(), makeSceneNode()}, 1);

    // The scene that follows the old current one becomes current.
    arrangement.removeScene (0);
    // Of A, B, C with B current, removing A moves B to 0 and C to 1. The index stays at 1, so C
    // takes over and B must be inactive.
    EXPECT_EQ (currentScene(), 1);
    EXPECT_TRUE (arrangement.getScene (1)->isActive());
    EXPECT_FALSE (arrangement.getScene (0)->isActive());

    // The last scene stays current at its new index.
    arrangement.removeScene (0);
    // Removing B leaves only C, so index 1 would point past the end and has to drop to 0.
    EXPECT_EQ (currentScene(), 0);
    EXPECT_TRUE (arrangement.getCurrentScene()->isActive());

    // An index out of range removes nothing.
    arrangement.removeScene (5);
    EXPECT_EQ (arrangement.getNumScenes(), 1);

    arrangement.removeScene (0);
    // With no scene left the index returns to -1, and both the scene and its activity are null.
    EXPECT_EQ (currentScene(), -1);
    EXPECT_EQ (arrangement.getCurrentScene(), nullptr);
    EXPECT_EQ (arrangement.getCurrentActivity(), nullptr);
}

TEST_F (ArrangementTests, RemovingAndMovingScenesKeepsSwitchTargets)
{
    struct Case
    {
        // from and to are indices, expected is a target that counts from one. Moving 2 to 0 puts C
        // first, so 1; moving 0 to 2 gives B, C, A, D, so 2; moving 3 to 0 gives D, A, B, C, so 4;
        // moving 1 to 1 leaves 3.
        int from, to, expected;
    };

    // Scenes A, B, C, D; the switch in D aims at C (3).
    for (const auto& c : {Case{2, 0, 1}, Case{0, 2, 2}, Case{3, 0, 4}, Case{1, 1, 3}})
    {
        auto& arrangement = bindScenes ({makeSceneNode(), makeSceneNode(), makeSceneNode(), sceneWithSwitchTo (3)}, 1);
        // Both handles are taken before the move, because afterwards index 1 or 3 may belong to
        // another scene.
        const auto current = arrangementNode().getChild (1);
        const auto switching = arrangementNode().getChild (3);
        arrangement.moveScene (c.from, c.to);
        EXPECT_EQ (switchTargetOf (switching), c.expected) << c.from << " to " << c.to;
        // B stays current wherever it lands: moving D to the front shifts it from 1 to 2, and the
        // stored index must follow.
        EXPECT_EQ (arrangementNode().getChild (currentScene()), current);
        EXPECT_TRUE (arrangement.getCurrentScene()->isActive());
    }

    struct RemoveCase
    {
        // target counts from one, removed from zero. In these cases the target drops by one when
        // removed is less than target: 3 becomes 2 whether C itself or A goes, and 1 becomes 0
        // when A goes. Removing index 2 leaves a target of 2 alone, since B stands before the gap.
        int target, removed, expected;
    };

    for (const auto& c : {RemoveCase{3, 2, 2}, RemoveCase{3, 0, 2}, RemoveCase{1, 0, 0}, RemoveCase{2, 2, 2}})
    {
        auto& arrangement =
            bindScenes ({makeSceneNode(), makeSceneNode(), makeSceneNode(), sceneWithSwitchTo (c.target)});
        // Held as a handle because removing an earlier scene moves this one from index 3 to 2.
        const auto switching = arrangementNode().getChild (3);
        arrangement.removeScene (c.removed);
        EXPECT_EQ (switchTargetOf (switching), c.expected) << c.target << " removing " << c.removed;
    }
}

// An undo puts a removed scene back at its place: the scene objects must
// stay in the order of their nodes.
TEST_F (ArrangementTests, AScenePutBackAmongOthersStandsAtItsPlace)
{
    auto& arrangement = bindScenes ({makeSceneNode(), makeSceneNode(), makeSceneNode()}, 2);
    auto tree = arrangementNode();
    juce::UndoManager undo;

    // Removing through the undo manager records the index, so the undo inserts the node at 0 again
    // instead of at the end.
    tree.removeChild (0, &undo);
    undo.undo();

    ASSERT_EQ (arrangement.getNumScenes(), 3);

    // If the restored scene's object were appended, the objects would run B, C, A against nodes A,
    // B, C and differ at once.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (arrangement.getScene (i)->getTree(), tree.getChild (i)) << i;

    EXPECT_EQ (arrangement.getCurrentScene()->getTree(), tree.getChild (2));
    EXPECT_EQ (arrangement.getCurrentActivity(), arrangement.getScene (2)->getActivity());
}

TEST_F (ArrangementTests, SwitchingIsPostedAndChecked)
{
    auto& arrangement = bindScenes ({makeSceneNode(), makeSceneNode()});

    // Two scenes allow 0 and 1, so these test both sides of the range.
    for (int index : {2, -1})
    {
        arrangement.switchToScene (index);
        pumpFor (10);
        EXPECT_EQ (currentScene(), 0);
    }

    // From another thread, as scene-switch outputs and remote control do.
    std::thread ([&arrangement] { arrangement.switchToScene (1); }).join();
    // The call has returned but no message has been pumped yet, so the scene must not have
    // changed: switching directly on the calling thread would fail here.
    EXPECT_EQ (currentScene(), 0);
    EXPECT_TRUE (pumpUntil ([&] { return currentScene() == 1; }));
    EXPECT_TRUE (arrangement.getScene (1)->isActive());
    EXPECT_FALSE (arrangement.getScene (0)->isActive());
    EXPECT_EQ (arrangement.getCurrentActivity(), arrangement.getScene (1)->getActivity());

    // The scene-switch output goes through the manager's arrangement, which posts.
    SceneSwitchOutputDevice::switchToScene (0);
    EXPECT_TRUE (pumpUntil ([&] { return currentScene() == 0; }));
}

TEST_F (ArrangementTests, StartUpScenes)
{
    auto& arrangement = bindScenes ({makeSceneNode(), makeSceneNode(), makeSceneNode()});
    auto node = arrangementNode();

    Arrangement::toggleStartUpScene (node.getChild (1));
    Arrangement::toggleStartUpScene (node.getChild (2));
    // Flagging the third scene cleared the second one's flag: toggling on leaves a single start-up
    // scene.
    EXPECT_FALSE ((bool) node.getChild (1).getProperty (ModelIds::IsStartUpScene));
    EXPECT_EQ (arrangement.getStartUpSceneIndex(), 2);
    Arrangement::toggleStartUpScene (node.getChild (2));
    // A second toggle of the same scene clears its flag, and with none left the index is -1.
    EXPECT_EQ (arrangement.getStartUpSceneIndex(), -1);

    // Two flags, as stored files may hold: selection takes the first, the index is the last.
    node.getChild (0).setProperty (ModelIds::IsStartUpScene, true, nullptr);
    node.getChild (2).setProperty (ModelIds::IsStartUpScene, true, nullptr);
    // Scene 1 carries no flag, so arriving at 0 shows that the selection really changed the index.
    node.setProperty (ModelIds::CurrentScene, 1, nullptr);
    Arrangement::selectStartUpScene (node);
    EXPECT_EQ (currentScene(), 0);
    EXPECT_EQ (arrangement.getStartUpSceneIndex(), 2);

    // A duplicated start-up scene is not one; "NumScenes" stays.
    const auto numScenes = node.getProperty (ModelIds::NumScenes);
    node.getChild (2).setProperty (ModelIds::Title, "Chorus", nullptr);
    arrangement.duplicateScene (node.getChild (2), true, true);
    ASSERT_EQ (arrangement.getNumScenes(), 4);
    // The copy stands right after its source, which was last, and its title gets the prefix "Copy
    // of ".
    EXPECT_EQ (node.getChild (3).getProperty (ModelIds::Title).toString(), "Copy of Chorus");
    EXPECT_FALSE ((bool) node.getChild (3).getProperty (ModelIds::IsStartUpScene));
    EXPECT_EQ (node.getProperty (ModelIds::NumScenes), numScenes);
    // The copy also becomes the current scene, but only after pumping.
    EXPECT_TRUE (pumpUntil ([&] { return currentScene() == 3; }));
}

TEST_F (ArrangementTests, AssociatedFiles)
{
    auto& arrangement = bindScenes ({makeSceneNode()});
    arrangement.addAssociatedFile ("/a/song.als");
    arrangement.addAssociatedFile ("/b/notes.txt");
    arrangement.addAssociatedFile ("/a/song.als");
    // Adding does not look for duplicates: the same path is listed twice, in the order of the
    // calls.
    EXPECT_EQ (arrangement.getAssociatedFiles(), juce::StringArray ({"/a/song.als", "/b/notes.txt", "/a/song.als"}));

    // One call removes both entries of this path, leaving just the notes file.
    arrangement.removeAssociatedFile ("/a/song.als");
    EXPECT_EQ (arrangementNode().getProperty (ModelIds::AssociatedProjectFileList).toString(), "/b/notes.txt");
    arrangement.removeAssociatedFile ("/b/notes.txt");
    EXPECT_EQ (arrangementNode().getProperty (ModelIds::AssociatedProjectFileList).toString(), "");

    // Replacing is text replacement: it also rewrites a longer entry.
    arrangement.addAssociatedFile ("/x/set");
    arrangement.addAssociatedFile ("/x/set-two");
    arrangement.replaceAssociatedFile ("/x/set", "/y/set");
    EXPECT_EQ (arrangementNode().getProperty (ModelIds::AssociatedProjectFileList).toString(), "/y/set;/y/set-two");
}

TEST_F (ArrangementTests, OpensOnlyExistingFilesThroughTheOpener)
{
    std::vector<std::vector<std::string>> launched;
    // Records the arguments and starts no program; returning true reports a successful launch.
    host.programLauncher = (
        [&launched] (const std::vector<std::string>& arguments)
        {
            launched.push_back (arguments);
            return true;
        });

    // createTempFile only picks an unused name, so the folder itself still has to be created.
    const auto folder = juce::File::createTempFile ("associated");
    ASSERT_TRUE (folder.createDirectory());
    // The name holds a space and characters a shell would act on. It must reach the launcher as a
    // single, unchanged argument.
    const auto awkward = folder.getChildFile ("take 1 $(touch x) & `id`.wav");
    ASSERT_TRUE (awkward.create());

    auto& arrangement = bindScenes ({makeSceneNode()});
    // The list holds an empty entry, the existing file, a missing file, a relative path and a
    // folder; just the existing file may be launched.
    arrangementNode().setProperty (ModelIds::AssociatedProjectFileList,
                                   ";" + awkward.getFullPathName() + ";" +
                                       folder.getChildFile ("gone.wav").getFullPathName() + ";relative.wav;" +
                                       folder.getFullPathName(),
                                   nullptr);
    arrangement.openAssociatedFiles();

    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0], (std::vector<std::string>{"xdg-open", awkward.getFullPathName().toStdString()}));

    // The launcher refers to the local vector, so it is taken out before that vector goes out of
    // scope.
    host.programLauncher = {};
    folder.deleteRecursively();
}

TEST_F (ArrangementTests, ClearingSolosUnsolosEverythingAndZeroesTheCount)
{
    auto scene = makeSceneNode ({1, 2});
    scene.getOrCreateChildWithName (ModelIds::INSTRUMENTLIST, nullptr)
        .appendChild (juce::ValueTree (ModelIds::INSTRUMENT), nullptr);
    auto& arrangement = bindScenes ({scene, makeSceneNode ({3})});
    auto outputs = list (arrangementNode().getChild (0), ModelIds::MAPPINGOUTPUTLIST);
    // Solos are set at four places: a mapping output, a device inside another mapping output, an
    // instrument, and a mapping output of the scene that is not current. Each adds one to the
    // count.
    outputs.getChild (0).setProperty (OutputIds::Solo, true, nullptr);
    outputs.getChild (1).getChild (0).setProperty (OutputIds::Solo, true, nullptr);
    list (arrangementNode().getChild (0), ModelIds::INSTRUMENTLIST)
        .getChild (0)
        .setProperty (OutputIds::Solo, true, nullptr);
    list (arrangementNode().getChild (1), ModelIds::MAPPINGOUTPUTLIST)
        .getChild (0)
        .setProperty (OutputIds::Solo, true, nullptr);
    EXPECT_EQ ((int) arrangementNode().getProperty (ModelIds::SoloCount), 4);
    // The arrangement's own count is already 4; sync() comes before reading the count the output
    // devices use.
    sync();
    EXPECT_EQ (OutputDevice::getSoloCount(), 4);

    arrangement.clearAllSolos();
    EXPECT_EQ ((int) arrangementNode().getProperty (ModelIds::SoloCount), 0);
    // The count is held in the tree, in the solo manager and for the output devices, and clearing
    // has to bring all three to zero.
    EXPECT_EQ (SoloManager::getInstance()->getCount(), 0);
    EXPECT_FALSE ((bool) outputs.getChild (0).getProperty (OutputIds::Solo));
    sync();
    EXPECT_EQ (OutputDevice::getSoloCount(), 0);
}
