// The scene-switch and global-mute outputs acting on a real project: an
// arrangement manager bound to a project root, values from the mapping chain.

#include "model/SceneTestFixture.h"
#include "outputs/SceneSwitchOutputDevice.h"

using namespace zarvin::test;

namespace
{
/** A project whose one arrangement holds scenes with the given titles, scene 0
    current; scene-switch and global-mute outputs are the real ones. */
struct SystemOutputTest : SceneTest
{
    SystemOutputTest()
    {
        outputHost.setMaker (
            [this] (OutputKind::Number kind, const juce::ValueTree& node) -> std::shared_ptr<OutputDevice>
            {
                if (kind == OutputKind::sceneSwitch || kind == OutputKind::globalMute)
                    return createOutputDevice (node);

                return std::make_shared<LoggingOutput> (node, false, log);
            });
    }

    Arrangement& bindScenes (std::initializer_list<const char*> titles)
    {
        juce::ValueTree managerNode (ModelIds::ARRANGEMENTMANAGER);
        juce::ValueTree arrangementNode (ModelIds::ARRANGEMENT);
        arrangementNode.setProperty (ModelIds::CurrentScene, 0, nullptr);

        for (const auto* title : titles)
            arrangementNode.appendChild (makeSceneNode().setProperty (ModelIds::Title, title, nullptr), nullptr);

        managerNode.appendChild (arrangementNode, nullptr);
        auto& arrangement = bindProject (managerNode).getArrangement();
        root.setProperty (OutputIds::GlobalMute, false, nullptr);
        return arrangement;
    }

    bool waitForScene (Arrangement& arrangement, int index)
    {
        return pumpUntil ([&] { return arrangement.getCurrentSceneIndex() == index; });
    }

    /** A mapping output in the scene holding one output node; returns the mapping output node. */
    static juce::ValueTree addOutput (juce::ValueTree scene, const juce::ValueTree& outputNode)
    {
        juce::ValueTree node (ModelIds::MAPPINGOUTPUT);
        node.appendChild (outputNode, nullptr);
        list (scene, ModelIds::MAPPINGOUTPUTLIST).appendChild (node, nullptr);
        return node;
    }
};
} // namespace

TEST_F (SystemOutputTest, SceneSwitchMakesItsSceneCurrentThroughTheArrangementOnEveryValue)
{
    auto& arrangement = bindScenes ({"Intro", "Verse"});
    juce::ValueTree node (OutputIds::SCENESWITCHOUTPUT);
    SceneSwitchOutputDevice output (node);
    EXPECT_EQ ((int) node.getProperty (OutputIds::SceneToSwitchTo), 1);

    node.setProperty (OutputIds::SceneToSwitchTo, 2, nullptr);
    EXPECT_EQ (SceneSwitchOutputDevice::getTargetSceneTitle (node), "Verse");
    output.sendValue (0.0f);
    ASSERT_TRUE (waitForScene (arrangement, 1));
    EXPECT_EQ ((int) arrangement.getTree().getProperty (ModelIds::CurrentScene), 1);
    EXPECT_TRUE (arrangement.getScene (1)->isActive());
    EXPECT_FALSE (arrangement.getScene (0)->isActive());

    arrangement.switchToScene (0);
    ASSERT_TRUE (waitForScene (arrangement, 0));
    output.sendValue (0.0f);
    ASSERT_TRUE (waitForScene (arrangement, 1)) << "a value of 0 switches too";

    for (const int target : {3, 0, -2})
    {
        node.setProperty (OutputIds::SceneToSwitchTo, target, nullptr);
        EXPECT_EQ (SceneSwitchOutputDevice::getTargetSceneTitle (node), "") << target;
        output.sendValue (1.0f);
        pumpFor (20);
        EXPECT_EQ (arrangement.getCurrentSceneIndex(), 1) << target;
    }
}

TEST_F (SystemOutputTest, SwitchPostedBeforeTheArrangementManagerWentDoesNothing)
{
    auto& arrangement = bindScenes ({"Intro", "Verse"});
    const auto arrangementNode = arrangement.getTree();
    juce::ValueTree node (OutputIds::SCENESWITCHOUTPUT);
    node.setProperty (OutputIds::SceneToSwitchTo, 2, nullptr);
    SceneSwitchOutputDevice output (node);

    // As at shut-down: the value is sent, then the manager is deleted before the message thread runs the switch.
    juce::WaitableEvent sent;
    manager->callOnDeviceThreadWithoutDropping (
        [&]
        {
            output.sendValue (1.0f);
            sent.signal();
        });
    ASSERT_TRUE (sent.wait (20000));
    ArrangementManager::deleteInstance();
    pumpFor (20);
    EXPECT_EQ ((int) arrangementNode.getProperty (ModelIds::CurrentScene), 0);
    EXPECT_EQ (SceneSwitchOutputDevice::getTargetSceneTitle (node), "");
}

TEST_F (SystemOutputTest, MappedValuesSwitchScenesAndSetTheProjectsGlobalMute)
{
    startDevice();
    auto& arrangement = bindScenes ({"Intro", "Verse"});
    auto scene0 = arrangement.getTree().getChild (0);
    const auto input = addMappingInput (scene0);
    const auto toVerse = addOutput (
        scene0, juce::ValueTree (OutputIds::SCENESWITCHOUTPUT).setProperty (OutputIds::SceneToSwitchTo, 2, nullptr));
    const auto mute = addOutput (scene0, juce::ValueTree (OutputIds::GLOBALMUTEOUTPUT));
    Scene::connect (scene0, idOf (input), idOf (toVerse), 0, nullptr);
    Scene::connect (scene0, idOf (input), idOf (mute), 0, nullptr);
    sync();

    // Pitch 1 maps to 127: the scene switches and the global mute goes on.
    feed ("Pitch", 1.0f);
    ASSERT_TRUE (waitForScene (arrangement, 1));
    ASSERT_TRUE (pumpUntil ([&] { return (bool) root.getProperty (OutputIds::GlobalMute); }));

    // Back in scene 0 with the global mute on, only the global-mute output acts:
    // Pitch 0 clears the mute, and the scene stays.
    arrangement.switchToScene (0);
    ASSERT_TRUE (waitForScene (arrangement, 0));
    sync(); // the scene gates follow on the device thread, between two values
    OutputDevice::setGlobalMuteIsOn (true);
    feed ("Pitch", 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return !(bool) root.getProperty (OutputIds::GlobalMute); }));
    pumpFor (20);
    EXPECT_EQ (arrangement.getCurrentSceneIndex(), 0);
}
