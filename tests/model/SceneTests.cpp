/*
 * Checks single Scene objects by editing their value trees, switching them active and inactive,
 * and reading what their outputs sent. A scene's object lists follow a node edit at once, but
 * sending values and releasing objects involve the device thread, so the tests call sync() before
 * they look at either. The outputs share one log, and take() empties it, so each expectation
 * covers just what was sent since the previous take.
 */
#include "SceneTestFixture.h"

using namespace zarvin::test;

namespace
{
using SceneTests = SceneTest;

// Gives a braced list the vector type that SendLog::take returns, so EXPECT_EQ compares values and
// order together.
std::vector<float> values (std::initializer_list<float> list)
{
    return list;
}
} // namespace

TEST_F (SceneTests, UntitledSceneIsNamedAfterItsPosition)
{
    juce::ValueTree arrangement (ModelIds::ARRANGEMENT);

    for (int i = 0; i < 3; ++i)
        arrangement.appendChild (juce::ValueTree (ModelIds::SCENE), nullptr);

    // The title is the child index plus one, so index 2 becomes "Scene 3".
    makeScene (arrangement.getChild (2));
    EXPECT_EQ (arrangement.getChild (2).getProperty (ModelIds::Title).toString(), "Scene 3");

    // A node without a parent has no position and counts as index -1, which makes the number 0.
    auto loose = juce::ValueTree (ModelIds::SCENE);
    makeScene (loose);
    EXPECT_EQ (loose.getProperty (ModelIds::Title).toString(), "Scene 0");

    // The loose node started with no children, so these four lists were added when its scene was
    // made.
    for (const auto& type : {ModelIds::MAPPINGINPUTLIST, ModelIds::MAPPINGOUTPUTLIST, ModelIds::CONNECTEDNODELIST,
                             ModelIds::INSTRUMENTLIST})
        EXPECT_TRUE (loose.getChildWithName (type).isValid());
}

TEST_F (SceneTests, ObjectsFollowTheNodesOfTheirLists)
{
    startDevice();
    auto node = makeSceneNode ({1, 2, 3});
    auto& scene = makeScene (node);
    ASSERT_EQ (scene.getNumMappingOutputs(), 3);

    // Moving the last output to the top, then deleting that node, retires exactly its object.
    auto outputs = list (node, ModelIds::MAPPINGOUTPUTLIST);
    // Weak pointers let the test watch an object's release without keeping it alive itself.
    std::weak_ptr<MappingOutput> last = scene.getMappingOutput (2);
    // The order 1, 2, 3 becomes 3, 1, 2. Removing index 0 must then retire the object that was
    // made third, not the one that was made first.
    outputs.moveChild (2, 0, nullptr);
    EXPECT_EQ (scene.getMappingOutput (0), last.lock());
    outputs.removeChild (0, nullptr);
    sync();
    EXPECT_TRUE (last.expired());
    ASSERT_EQ (scene.getNumMappingOutputs(), 2);
    EXPECT_EQ (scene.getMappingOutput (0)->getUniqueId(), idOf (outputs.getChild (0)));
    EXPECT_EQ (scene.getMappingOutput (1)->getUniqueId(), idOf (outputs.getChild (1)));

    // A mapping input added as first child stands at index 0; removing index 2 retires only that one.
    for (int i = 0; i < 3; ++i)
        addMappingInput (node);

    auto inputs = list (node, ModelIds::MAPPINGINPUTLIST);
    auto first = makeMappingInputNode();
    // The list now holds the new input followed by the three earlier ones, so index 2 below is the
    // second of those three.
    inputs.addChild (first, 0, nullptr);
    EXPECT_EQ (scene.getMappingInput (0)->getUniqueId(), idOf (first));

    std::weak_ptr<MappingInput> third = scene.getMappingInput (2);
    std::vector<std::weak_ptr<MappingInput>> others{scene.getMappingInput (0), scene.getMappingInput (1),
                                                    scene.getMappingInput (3)};
    inputs.removeChild (2, nullptr);
    sync();
    EXPECT_TRUE (third.expired());

    for (auto& other : others)
        EXPECT_FALSE (other.expired());

    // Objects and nodes are matched by index, so one object out of step would make later edits hit
    // the wrong mapping.
    for (int i = 0; i < scene.getNumMappingInputs(); ++i)
        EXPECT_EQ (scene.getMappingInput (i)->getUniqueId(), idOf (inputs.getChild (i)));
}

TEST_F (SceneTests, ValuesTravelThroughPatchCordsOnlyWhileTheyExist)
{
    startDevice();
    auto node = makeSceneNode();
    auto& scene = makeScene (node);
    // The scene is not global, so its mappings act only while it is active; without this the empty
    // logs below would prove nothing about cords.
    scene.setActive (true);
    sync();

    auto input = addMappingInput (node);
    auto output = makeMappingOutputNode (1);
    // The id is set by hand so that a cord can name this output before the output is in the
    // scene's list.
    output.setProperty (ModelIds::UniqueId, (juce::int64) 4242, nullptr);

    // A cord added before the output it names links nothing.
    Scene::connect (node, idOf (input), 4242, 0, nullptr);
    list (node, ModelIds::MAPPINGOUTPUTLIST).appendChild (output, nullptr);
    sync();
    feed ("Pitch", 1.0f);
    EXPECT_TRUE (log.take().empty());

    // After a rebuild both ends exist and the cord is live.
    scene.setTree (node);
    sync();
    feed ("Pitch", 1.0f);
    // The cord carries the input's value, scaled from 1.0 to 127. OutputValue, here 1, is not what
    // a wired value sends.
    EXPECT_EQ (log.take(), values ({127.0f}));

    // Removing the cord unwires it.
    list (node, ModelIds::CONNECTEDNODELIST).removeAllChildren (nullptr);
    sync();
    feed ("Pitch", 0.5f);
    EXPECT_TRUE (log.take().empty());
}

TEST_F (SceneTests, InitialisersAreSentOnActivationAndOnRequest)
{
    auto node = makeSceneNode();
    auto outputs = list (node, ModelIds::MAPPINGOUTPUTLIST);
    outputs.appendChild (makeMappingOutputNode (5, true), nullptr);
    outputs.appendChild (makeMappingOutputNode (6), nullptr);
    outputs.appendChild (makeMappingOutputNode (7, false, true), nullptr);
    auto& scene = makeScene (node);

    scene.setActive (true);
    // The repeated call changes nothing, so the initialiser is still sent once.
    scene.setActive (true);
    sync();
    EXPECT_EQ (log.take(), values ({5.0f}));

    // This notifies listeners without changing the property, so it works as a trigger: the
    // initialisers go again and the scene stays active.
    node.sendPropertyChangeMessage (ModelIds::SendInitialisers);
    sync();
    EXPECT_EQ (log.take(), values ({5.0f}));
    EXPECT_TRUE (scene.isActive());

    // A muted initialiser sends nothing; exit messages go on deactivation.
    outputs.getChild (0).setProperty (OutputIds::Mute, true, nullptr);
    scene.setActive (false);
    sync();
    // Output 5 is no exit message and output 6 has neither flag, so 7 goes alone.
    EXPECT_EQ (log.take(), values ({7.0f}));

    scene.setActive (true);
    sync();
    EXPECT_TRUE (log.take().empty());
}

TEST_F (SceneTests, TheFlagIsReadWhenTheJobRuns)
{
    auto node = makeSceneNode();
    list (node, ModelIds::MAPPINGOUTPUTLIST).appendChild (makeMappingOutputNode (5, true), nullptr);
    auto& scene = makeScene (node);

    // Hold the device thread so the initialiser job waits, then clear the flag.
    std::atomic<bool> release{false};
    // The job refers to a local variable, so it has to end before the test returns; the sync()
    // below sees to that.
    manager->callOnDeviceThreadWithoutDropping (
        [&release]
        {
            while (!release.load())
                std::this_thread::yield();
        });
    scene.setActive (true);
    list (node, ModelIds::MAPPINGOUTPUTLIST).getChild (0).setProperty (ModelIds::Initialiser, false, nullptr);
    // The release has to come after the flag is cleared and before sync(), which would otherwise
    // wait behind a job that cannot end.
    release = true;
    sync();
    EXPECT_TRUE (log.take().empty());
}

TEST_F (SceneTests, ActingSceneRule)
{
    struct Case
    {
        bool active, global, hasCurrent, currentIgnoresGlobals, acts;
    };

    // A scene acts when it is active, or when it is global and no current scene ignores globals.
    // The first row shows that an active scene acts even though the current one ignores globals;
    // the last shows that a global scene acts when there is no current scene.
    const Case cases[] = {
        {true, false, true, true, true},  {false, false, true, false, false}, {false, false, false, false, false},
        {false, true, true, false, true}, {false, true, true, true, false},   {false, true, false, false, true},
    };

    for (const auto& c : cases)
    {
        // Each row gets its own slot, so the current scene of one row cannot decide the next.
        auto slot = std::make_shared<Scene::Activity::CurrentScene>();
        auto currentNode = makeSceneNode();
        currentNode.setProperty (ModelIds::IgnoreGlobalScenes, c.currentIgnoresGlobals ? 1 : 0, nullptr);
        auto& current = makeScene (currentNode, slot);

        auto node = makeSceneNode();
        node.setProperty (ModelIds::IsGlobal, c.global ? 1 : 0, nullptr);
        auto& scene = makeScene (node, slot);
        scene.setActive (c.active);

        if (c.hasCurrent)
            slot->set (current.getActivity());

        // The gates take the state in a job of the "DeviceManager" thread.
        Scene::Activity::publish ({}, slot);
        sync();
        EXPECT_EQ (scene.getActivity()->letsMappingsAct(), c.acts)
            << c.active << c.global << c.hasCurrent << c.currentIgnoresGlobals;
        // The scenes of each row stay in the fixture's list until it is torn down, so the slot is
        // emptied here to stop naming one of them as current.
        slot->set (nullptr);
    }
}

TEST_F (SceneTests, InstrumentsAreMadeByTypeAndKeptAlignedWithTheirNodes)
{
    // Deactivation is logged beside the outputs' values: the instrument's
    // marker, plus 100 when its scene's gate was still open then.
    struct FakeInstrument : SceneInstrument
    {
        FakeInstrument (std::vector<juce::String>& eventsToUse, juce::String nameToUse, SendLog& logToUse,
                        float markerToUse, const SceneGate& gateToUse)
            : events (eventsToUse)
            , name (std::move (nameToUse))
            , log (logToUse)
            , marker (markerToUse)
            , gate (gateToUse)
        {
        }
        // With the gate still open a marker of -1 would be logged as 99, so the log shows both the
        // order of events and the state of the gate.
        void sceneDeactivated() override { log.add (gate.letsMappingsAct() ? marker + 100.0f : marker); }
        void prepareForRemoval() override { events.push_back (name + " prepared"); }
        void detachInputs() override { detached = true; }
        std::vector<juce::String>& events;
        juce::String name;
        SendLog& log;
        const float marker;
        const SceneGate& gate;
        // Atomic because the detaching may happen on another thread than the one that reads the
        // flag.
        std::atomic<bool> detached{false};
    };

    std::vector<juce::String> events;
    host.instrumentMaker = (
        [this, &events] (const juce::ValueTree& node, Scene&, const SceneGate& gate) -> std::shared_ptr<SceneInstrument>
        {
            const auto type = node.getProperty (ModelIds::Type).toString();

            // A node without a type gets no object, yet it keeps its place in the scene's
            // instrument list as a null entry.
            if (type.isEmpty())
                return nullptr;

            return std::make_shared<FakeInstrument> (events, type, log, type == "CHORDMACHINE" ? -1.0f : -2.0f, gate);
        });

    auto node = makeSceneNode();
    list (node, ModelIds::MAPPINGOUTPUTLIST).appendChild (makeMappingOutputNode (9, false, true), nullptr);
    auto& scene = makeScene (node);
    scene.setActive (true);

    Scene::addInstrument (node, 0, nullptr);
    // The number 3 stands for no instrument type here, so the node is added without a Type
    // property.
    Scene::addInstrument (node, 3, nullptr);
    Scene::addInstrument (node, 1, nullptr);
    ASSERT_EQ (scene.getNumInstruments(), 3);
    EXPECT_EQ (list (node, ModelIds::INSTRUMENTLIST).getChild (0).getProperty (ModelIds::Type).toString(),
               "CHORDMACHINE");
    EXPECT_FALSE (list (node, ModelIds::INSTRUMENTLIST).getChild (1).hasProperty (ModelIds::Type));
    EXPECT_EQ (scene.getInstrument (1), nullptr);
    // An index past the end gives null, just as the typeless entry does.
    EXPECT_EQ (scene.getInstrument (7), nullptr);

    // Removing the typeless node leaves the note matrix where it was.
    std::weak_ptr<SceneInstrument> matrix = scene.getInstrument (2);
    list (node, ModelIds::INSTRUMENTLIST).removeChild (1, nullptr);
    EXPECT_EQ (scene.getInstrument (1), matrix.lock());

    // Deactivation: the instruments end their notes once the gate has
    // closed, so none can start another; then the exit message goes.
    sync();
    log.take();
    scene.setActive (false);
    sync();
    // The instruments come in list order and without the added 100, so the gate was closed for
    // both; the exit message 9 follows them.
    EXPECT_EQ (log.take(), values ({-1.0f, -2.0f, 9.0f}));

    // This strong pointer keeps the instrument alive so that its flag can be read after removal.
    // It must be reset before the expiry check, which could not succeed otherwise.
    auto held = std::static_pointer_cast<FakeInstrument> (matrix.lock());
    list (node, ModelIds::INSTRUMENTLIST).removeChild (1, nullptr);
    // Checked before sync(), because the preparation has to happen within the removal itself; the
    // detaching is only expected after it.
    EXPECT_EQ (events.back(), "NOTEMATRIX prepared");
    sync();
    EXPECT_TRUE (held->detached.load());
    held.reset();
    pumpFor (5);
    EXPECT_TRUE (matrix.expired());

    // The scene goes while the recorded events still exist.
    scenes.clear();
    sync();
    // The maker refers to the local events, so it is dropped before that vector goes out of scope.
    host.instrumentMaker = {};
}

TEST_F (SceneTests, DestroyingASceneRetiresEverythingOnTheMessageThread)
{
    startDevice();
    auto node = makeSceneNode();
    auto& scene = makeScene (node);
    scene.setActive (true);
    auto input = addMappingInput (node);
    list (node, ModelIds::MAPPINGOUTPUTLIST).appendChild (makeMappingOutputNode (3), nullptr);
    Scene::connect (node, idOf (input), idOf (list (node, ModelIds::MAPPINGOUTPUTLIST).getChild (0)), 0, nullptr);
    sync();
    feed ("Pitch", 1.0f);
    // Proves that the chain works while the scene lives; otherwise the empty log at the end would
    // mean nothing.
    ASSERT_EQ (log.take().size(), 1u);

    std::weak_ptr<MappingInput> weakInput = scene.getMappingInput (0);
    std::weak_ptr<MappingOutput> weakOutput = scene.getMappingOutput (0);
    std::weak_ptr<const Scene::Activity> activity = scene.getActivity();
    scenes.clear();

    // Values keep arriving while the scene goes; none reaches a released object.
    manager->getDevice (deviceId)->setInputValue ("Pitch", 0.3f);
    sync();
    // Once sync() has let the device thread finish its jobs, the message thread needs a turn to
    // let go of the last references.
    pumpFor (5);
    EXPECT_TRUE (weakInput.expired());
    EXPECT_TRUE (weakOutput.expired());
    // The activity is shared with code outside the scene, so its expiry shows that nobody still
    // holds the state of a scene that is gone.
    EXPECT_TRUE (activity.expired());
    EXPECT_TRUE (log.take().empty());
}
