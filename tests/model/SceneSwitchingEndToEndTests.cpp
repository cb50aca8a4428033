#include "SceneTestFixture.h"

#include <thread>

using namespace zarvin::test;

namespace
{
/** A project with two arrangements. Arrangement A: scene 0 wires the test
    device's Pitch to a mapping output and has an initialiser (10) and an exit
    message (11); scene 1 is empty; scene 2 has an initialiser (20) and an exit
    message (21). Arrangement B has one scene. */
struct EndToEnd : SceneTest
{
    EndToEnd()
    {
        startDevice();

        juce::ValueTree managerNode (ModelIds::ARRANGEMENTMANAGER);
        juce::ValueTree a (ModelIds::ARRANGEMENT);
        a.setProperty (ModelIds::Name, "A", nullptr);
        a.setProperty (ModelIds::CurrentScene, 0, nullptr);
        a.appendChild (makeSceneNode(), nullptr);
        a.appendChild (makeSceneNode(), nullptr);
        a.appendChild (makeSceneNode(), nullptr);
        auto scene0 = list (a.getChild (0), ModelIds::MAPPINGOUTPUTLIST);
        scene0.appendChild (makeMappingOutputNode (10, true), nullptr);
        scene0.appendChild (makeMappingOutputNode (11, false, true), nullptr);
        auto scene2 = list (a.getChild (2), ModelIds::MAPPINGOUTPUTLIST);
        scene2.appendChild (makeMappingOutputNode (20, true), nullptr);
        scene2.appendChild (makeMappingOutputNode (21, false, true), nullptr);
        managerNode.appendChild (a, nullptr);

        juce::ValueTree b (ModelIds::ARRANGEMENT);
        b.setProperty (ModelIds::Name, "B", nullptr);
        b.setProperty (ModelIds::MidiAssignment, "Keys;2;1;7", nullptr);
        b.appendChild (makeSceneNode(), nullptr);
        managerNode.appendChild (b, nullptr);

        arrangements = &loadProjectWith (managerNode);
    }

    Arrangement& arrangement() { return arrangements->getArrangement(); }
    juce::ValueTree sceneNode (int index) { return arrangement().getTree().getChild (index); }

    /** A mapping input on Pitch in scene 0, wired to a new mapping output that sends what it gets. */
    juce::ValueTree wirePitch()
    {
        auto input = addMappingInput (sceneNode (0));
        auto output = makeMappingOutputNode (1);
        list (sceneNode (0), ModelIds::MAPPINGOUTPUTLIST).appendChild (output, nullptr);
        Scene::connect (sceneNode (0), idOf (input), idOf (output), 0, nullptr);
        sync();
        return output;
    }

    void switchTo (int scene)
    {
        arrangement().switchToScene (scene);
        EXPECT_TRUE (pumpUntil ([&] { return arrangement().getCurrentSceneIndex() == scene; }));
        sync();
    }

    ArrangementManager* arrangements = nullptr;
};

std::vector<float> values (std::initializer_list<float> list)
{
    return list;
}
} // namespace

TEST_F (EndToEnd, LoadingSendsTheCurrentScenesInitialisers)
{
    EXPECT_EQ (arrangements->getCurrentArrangementTree().getProperty (ModelIds::Name).toString(), "A");
    EXPECT_EQ (log.take(), values ({10.0f}));
}

TEST_F (EndToEnd, DeviceValuesTravelThroughTheCurrentScenesCords)
{
    wirePitch();
    log.take();

    feed ("Pitch", 1.0f);
    feed ("Pitch", 0.5f);
    EXPECT_EQ (log.take(), values ({127.0f, 63.5f}));

    // Scene 0 is no longer current: its mappings stop acting.
    switchTo (1);
    log.take();
    feed ("Pitch", 1.0f);
    EXPECT_TRUE (log.take().empty());

    // A global scene 0 acts while scene 1 does not ignore global scenes.
    sceneNode (0).setProperty (ModelIds::IsGlobal, 1, nullptr);
    sync();
    feed ("Pitch", 0.0f);
    EXPECT_EQ (log.take(), values ({0.0f}));
    sceneNode (1).setProperty (ModelIds::IgnoreGlobalScenes, 1, nullptr);
    sync();
    feed ("Pitch", 1.0f);
    EXPECT_TRUE (log.take().empty());
}

TEST_F (EndToEnd, SwitchingSendsExitMessagesAndInitialisersInSceneOrder)
{
    log.take();

    // From 0 to 2: the lower index reacts first, so scene 0's exit message goes first.
    switchTo (2);
    EXPECT_EQ (log.take(), values ({11.0f, 20.0f}));

    // From 2 to 0: scene 0's initialiser goes before scene 2's exit message.
    switchTo (0);
    EXPECT_EQ (log.take(), values ({10.0f, 21.0f}));

    // A scene-switch mapping: the output posts, the message thread switches.
    auto switcher = makeMappingOutputNode (1);
    switcher.removeAllChildren (nullptr);
    switcher.appendChild (
        juce::ValueTree (OutputIds::SCENESWITCHOUTPUT).setProperty (OutputIds::SceneToSwitchTo, 3, nullptr), nullptr);
    auto input = addMappingInput (sceneNode (0), "Tap", InputType::event);
    list (sceneNode (0), ModelIds::MAPPINGOUTPUTLIST).appendChild (switcher, nullptr);
    Scene::connect (sceneNode (0), idOf (input), idOf (switcher), 0, nullptr);
    sync();
    log.take();
    manager->getDevice (deviceId)->setInputValue ("Tap", 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return arrangement().getCurrentSceneIndex() == 2; }));
    sync();
    EXPECT_EQ (log.take(), values ({11.0f, 20.0f}));
}

namespace
{
/** An output that holds the "DeviceManager" thread inside its send until the
    test lets it go, so the message thread can do its part meanwhile. */
struct HoldingOutput : OutputDevice
{
    explicit HoldingOutput (const juce::ValueTree& node)
        : OutputDevice (node.getType())
    {
        setTree (node);
    }

    void sendValue (float) override
    {
        entered = true;
        released.wait (20000);
    }

    void rebuildFromTree() override {}

    std::atomic<bool> entered{false};
    juce::WaitableEvent released;
};
} // namespace

// One tap reaches two mappings of scene 0: the first switches to scene 3, and
// the message thread makes that switch while the "DeviceManager" thread is
// still handing the tap on. The second mapping acts all the same: it is
// decided against the scene the tap arrived in. The next tap meets scene 3.
TEST_F (EndToEnd, EveryMappingOneValueReachesIsDecidedAgainstTheSameScene)
{
    auto made = std::make_shared<std::shared_ptr<HoldingOutput>>();
    outputHost.setMaker (
        [this, made] (OutputKind::Number kind, const juce::ValueTree& node) -> std::shared_ptr<OutputDevice>
        {
            if (kind == OutputKind::sceneSwitch)
                return createOutputDevice (node);

            if (kind == OutputKind::osc)
                return *made = std::make_shared<HoldingOutput> (node);

            return std::make_shared<LoggingOutput> (node, false, log);
        });

    // Made first, so reached last: the device input calls its last listener first.
    auto toggleInput = addMappingInput (sceneNode (0), "Tap", InputType::event);
    toggleInput.setProperty (ModelIds::ToggleMode, 1, nullptr);
    toggleInput.setProperty (ModelIds::OutputVelocitySensitive, false, nullptr);
    auto played = makeMappingOutputNode (1);
    list (sceneNode (0), ModelIds::MAPPINGOUTPUTLIST).appendChild (played, nullptr);
    Scene::connect (sceneNode (0), idOf (toggleInput), idOf (played), 0, nullptr);

    auto switcher = makeMappingOutputNode (1);
    switcher.removeAllChildren (nullptr);
    switcher.appendChild (
        juce::ValueTree (OutputIds::SCENESWITCHOUTPUT).setProperty (OutputIds::SceneToSwitchTo, 3, nullptr), nullptr);
    switcher.appendChild (juce::ValueTree (OutputKind::getNodeType (OutputKind::osc)), nullptr);
    auto switchInput = addMappingInput (sceneNode (0), "Tap", InputType::event);
    list (sceneNode (0), ModelIds::MAPPINGOUTPUTLIST).appendChild (switcher, nullptr);
    Scene::connect (sceneNode (0), idOf (switchInput), idOf (switcher), 0, nullptr);
    sync();
    const auto holder = *made;
    ASSERT_NE (holder, nullptr);
    log.take();

    manager->getDevice (deviceId)->setInputValue ("Tap", 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return holder->entered.load(); }));
    EXPECT_TRUE (log.take().empty()); // the switch's mapping came first

    // The switch is made while the tap is still on its way.
    EXPECT_TRUE (pumpUntil ([&] { return arrangement().getCurrentSceneIndex() == 2; }));
    EXPECT_FALSE (arrangement().getScene (0)->isActive());
    holder->released.signal();
    sync();
    EXPECT_EQ (log.take(), values ({127.0f, 11.0f, 20.0f}));

    // The next tap comes after the switch: scene 0 no longer acts.
    holder->entered = false;
    manager->getDevice (deviceId)->setInputValue ("Tap", 0.0f);
    manager->getDevice (deviceId)->setInputValue ("Tap", 1.0f);
    sync();
    EXPECT_FALSE (holder->entered.load());
    EXPECT_TRUE (log.take().empty());
}

TEST_F (EndToEnd, SoloCountsFollowEveryChangeAndGateTheOutputs)
{
    auto wired = wirePitch();
    auto other = list (sceneNode (2), ModelIds::MAPPINGOUTPUTLIST).getChild (0);
    log.take();

    struct Step
    {
        std::function<void()> change;
        int expectedCount;
    };

    const Step steps[] = {
        {[&] { other.setProperty (OutputIds::Solo, true, nullptr); }, 1},
        {[&] { other.getChild (0).setProperty (OutputIds::Solo, true, nullptr); }, 2},
        {[&] { wired.getChild (0).setProperty (OutputIds::Solo, true, nullptr); }, 3},
        {[&] { other.getParent().removeChild (other, nullptr); }, 1},
        {[&] { arrangement().duplicateScene (sceneNode (0), true, false); }, 2},
        {[&] { arrangement().removeScene (3); }, 1},
        {[&] { wired.getChild (0).setProperty (OutputIds::Solo, false, nullptr); }, 0},
    };

    for (const auto& step : steps)
    {
        step.change();
        sync();
        EXPECT_EQ ((int) arrangement().getTree().getProperty (ModelIds::SoloCount), step.expectedCount);
        EXPECT_EQ (OutputDevice::getSoloCount(), step.expectedCount);
    }

    // A solo in another scene silences the unsoloed wired output; its own solo lets it through.
    list (sceneNode (2), ModelIds::MAPPINGOUTPUTLIST).getChild (0).setProperty (OutputIds::Solo, true, nullptr);
    feed ("Pitch", 1.0f);
    EXPECT_TRUE (log.take().empty());
    wired.setProperty (OutputIds::Solo, true, nullptr);
    feed ("Pitch", 0.0f);
    EXPECT_EQ (log.take(), values ({0.0f}));

    // Another arrangement brings its own count to the device thread.
    arrangements->switchToArrangement (1);
    EXPECT_TRUE (pumpUntil ([&] { return arrangements->getCurrentArrangementIndex() == 1; }));
    sync();
    EXPECT_EQ (OutputDevice::getSoloCount(), 0);
}

TEST_F (EndToEnd, ALearnedMidiMessageSwitchesArrangements)
{
    arrangements->assignMidiMessage ("Keys", juce::MidiMessage::controllerEvent (1, 7, 0));
    pumpFor (20);
    EXPECT_EQ (arrangements->getCurrentArrangementIndex(), 0);

    arrangements->assignMidiMessage ("Keys", juce::MidiMessage::controllerEvent (1, 7, 90));
    EXPECT_TRUE (pumpUntil ([&] { return arrangements->getCurrentArrangementIndex() == 1; }));

    // Learn a note for A, then play it.
    arrangements->setMidiLearnTarget (arrangements->getTree().getChild (0));
    arrangements->assignMidiMessage ("Keys", juce::MidiMessage::noteOn (3, 40, (juce::uint8) 64));
    arrangements->assignMidiMessage ("Keys", juce::MidiMessage::noteOn (3, 40, (juce::uint8) 64));
    EXPECT_TRUE (pumpUntil ([&] { return arrangements->getCurrentArrangementIndex() == 0; }));
    EXPECT_TRUE (arrangement().getCurrentScene()->isActive());
}

// Values flow from a transport thread and the device thread reads the current
// scene while the message thread switches scenes, rebuilds them and edits cords.
TEST_F (EndToEnd, ValuesKeepFlowingWhileScenesSwitchAndRebuild)
{
    auto output = wirePitch();
    sceneNode (1).setProperty (ModelIds::IsGlobal, 1, nullptr);
    auto device = manager->getDevice (deviceId);

    std::atomic<bool> running{true};
    std::thread producer (
        [&]
        {
            float value = 0.0f;

            while (running.load())
            {
                device->setInputValue ("Pitch", value);
                value = value > 0.9f ? 0.0f : value + 0.01f;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    std::thread reader (
        [&]
        {
            while (running.load())
            {
                if (auto current = arrangement().getCurrentActivity())
                    (void) current->letsMappingsAct();

                std::this_thread::yield();
            }
        });

    for (int round = 0; round < 30; ++round)
    {
        arrangement().switchToScene (round % 3);
        pumpFor (2);

        if (round % 5 == 0)
            arrangement().moveScene (0, 2); // the order change rebuilds every scene
        if (round % 5 == 2)
            arrangement().moveScene (2, 0);
        if (round % 7 == 3)
        {
            auto scene = sceneNode (0);
            auto input = addMappingInput (scene);
            Scene::connect (scene, idOf (input), idOf (output), 0, nullptr);
            pumpFor (2);
            Scene::removeMappingInput (input, nullptr);
        }
    }

    running = false;
    producer.join();
    reader.join();
    sync();

    // Still wired after all of it: the scene holding the cord sends when current.
    const int wiredScene = arrangement().getTree().indexOf (output.getParent().getParent());
    switchTo (wiredScene);
    log.take();
    feed ("Pitch", 1.0f);
    feed ("Pitch", 0.0f);
    EXPECT_EQ (log.take(), values ({127.0f, 0.0f}));
}
