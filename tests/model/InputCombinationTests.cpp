// Input identifiers and input combinations on the real "DeviceManager"
// thread, timed by a manual clock.

#include "MappingTestFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>

using namespace zarvin::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
/** Records the combination's reports as short texts ("triggered 0.9"). */
struct RecordingCombinationListener : InputCombination::Listener
{
    void inputCombinationMoved (std::shared_ptr<InputCombination>, float value) override
    {
        // Values are written in juce::String's short form, so 1.0f reads "triggered 1" and 0.25f
        // "moved 0.25"; the expected texts of the tests have to be spelled that way.
        add ("moved " + juce::String (value));
    }
    void inputCombinationMovementEnded (std::shared_ptr<InputCombination>) override { add ("ended"); }
    void inputCombinationTriggered (std::shared_ptr<InputCombination>, float strength) override
    {
        add ("triggered " + juce::String (strength));
    }
    void inputCombinationReleased (std::shared_ptr<InputCombination>) override { add ("released"); }

    // Reports arrive on the "DeviceManager" thread while the test reads the list from its own, so
    // this method and take() share the mutex.
    void add (const juce::String& text)
    {
        std::lock_guard<std::mutex> lock (mutex);
        calls.push_back (text.toStdString());
    }

    // Empties the list as it reads it, in one step under the lock. Each expectation therefore
    // covers just the reports since the previous take(), and a test can check stage by stage
    // without repeating earlier texts.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (calls, {});
    }

    std::mutex mutex;
    std::vector<std::string> calls;
};

// Binds one InputCombination to a node and listens to it. A test starts the device, fills the
// node, binds it, feeds inputs while moving the manual clock, and then compares listener.take().
// The device has to run before binding if its inputs are to be found, because an input that cannot
// be resolved is not held.
struct CombinationTest : MappingChainTest
{
    // Members are destroyed in reverse order, so the listener goes before the combination that
    // points to it. Unhooking it here, while both still exist, keeps a late report from reaching a
    // dead listener.
    ~CombinationTest() override
    {
        if (combination != nullptr)
        {
            combination->setShuttingDown();
            // The lambda shares ownership of the combination but has only a raw pointer to the
            // listener. The sync() after it must therefore finish before this destructor returns.
            manager->callOnDeviceThreadWithoutDropping (
                [c = combination, l = &listener]
                {
                    c->removeListener (l);
                    c->detachFromDevices();
                });
            sync();
        }
    }

    /** Binds a combination of the given inputs of the running test device. */
    void makeCombination (std::initializer_list<std::pair<const char*, InputType>> inputsToAdd)
    {
        // The inputs pass through the replacement rules of addInput, so a later one can push out
        // an earlier one: Tap and Flick belong to one set, and asking for both would leave only
        // Flick. Tests that need a node exactly as written append the children themselves.
        for (const auto& [name, type] : inputsToAdd)
            InputCombination::addInput (node, deviceId, MappingTestDevice::typeName.toString(), name, toInt (type));

        bind();
    }

    // The listener is registered before the tree is set, so it is in place for the first report.
    // The sync() lets the device thread catch up before a test reads Valid or counts identifiers.
    void bind()
    {
        combination = std::make_shared<InputCombination>();
        combination->addListener (&listener);
        combination->setTree (node);
        sync();
    }

    // A ValueTree is a handle to shared data, so edits a test makes through this member after
    // bind() are seen by the combination, and the Valid flag it writes can be read here.
    juce::ValueTree node{ModelIds::INPUTCOMBINATION};
    std::shared_ptr<InputCombination> combination;
    RecordingCombinationListener listener;
};
} // namespace

//==============================================================================
struct TwoEventsCase
{
    // Time between the Tap and the Slap. The clock stands still after the Slap, so no release can
    // appear in the expected texts.
    double gapMs;
    std::vector<std::string> expected;
};

class TwoEventInputs : public CombinationTest, public ::testing::WithParamInterface<TwoEventsCase>
{
};

// The window excludes its upper end: a gap of 99 ms still triggers, one of 100 ms does not. The
// strength reported is 0.9, that of the Slap which completes the pair, not the 0.6 of the Tap.
TEST_P (TwoEventInputs, TriggerOnlyWhenBothHitWithinTheWindow)
{
    startDevice();
    makeCombination ({{"Tap", InputType::event}, {"Slap", InputType::event}});

    feed ("Tap", 0.6f);
    advance (GetParam().gapMs);
    feed ("Slap", 0.9f);

    EXPECT_THAT (listener.take(), ElementsAreArray (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (Gaps, TwoEventInputs,
                          ::testing::Values (TwoEventsCase{50.0, {"triggered 0.9"}},
                                             TwoEventsCase{99.0, {"triggered 0.9"}}, TwoEventsCase{100.0, {}},
                                             TwoEventsCase{150.0, {}}));

// The release is timed from the trigger, not from the first hit. The trigger comes at 50 ms, so
// the release is due at 300 ms: at 50 + 249 = 299 ms it is still outstanding, and the last
// millisecond brings it.
TEST_F (CombinationTest, TwoEventsTriggerThenReleaseAfter250ms)
{
    startDevice();
    makeCombination ({{"Tap", InputType::event}, {"Slap", InputType::event}});

    feed ("Tap", 0.6f);
    advance (50);
    feed ("Slap", 0.9f);
    advance (249);
    EXPECT_THAT (listener.take(), ElementsAre ("triggered 0.9"));

    advance (1);
    EXPECT_THAT (listener.take(), ElementsAre ("released"));
}

//==============================================================================
// One Event input: hit times in ms from the start, and what the listener hears
// by the end (each trigger's release comes 250 ms after it).
struct LockCase
{
    // Becomes the suffix of the generated test's name, so it must be unique in the suite and made
    // of letters and digits.
    const char* name;
    // Times are absolute and must not decrease, since the test turns each one into a step from the
    // hit before.
    std::vector<std::pair<double, float>> hits;
    std::vector<std::string> expected;
};

class TriggerLock : public CombinationTest, public ::testing::WithParamInterface<LockCase>
{
};

// The lock starts with a trigger and ends at exactly 100 ms: after a trigger at 0, a hit at 50 is
// dropped and one at 100 triggers again.
TEST_P (TriggerLock, HitsWithin100msOfATriggerDoNothing)
{
    startDevice();
    makeCombination ({{"Tap", InputType::event}});
    double now = 0.0;

    for (const auto& [time, strength] : GetParam().hits)
    {
        // Converts absolute times to clock steps: hits at 0, 120 and 240 advance the clock by 0,
        // 120 and 120 ms.
        advance (time - now);
        now = time;
        feed ("Tap", strength);
    }

    // Long enough for every pending release: the latest hit in the table, at 240 ms, has its
    // release due at 490 ms.
    advance (1000);
    EXPECT_THAT (listener.take(), ElementsAreArray (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (
    Lock, TriggerLock,
    ::testing::Values (LockCase{"SecondHitInsideTheLock", {{0, 1.0f}, {50, 1.0f}}, {"triggered 1", "released"}},
                       LockCase{"SecondHitAfterTheLock",
                                {{0, 1.0f}, {100, 0.5f}},
                                {"triggered 1", "triggered 0.5", "released", "released"}},
                       LockCase{"WeakHitStillTakesTheLock", {{0, 0.2f}, {60, 1.0f}}, {"triggered 0.2", "released"}},
                       LockCase{"ReleaseComesWhateverHappensMeanwhile",
                                {{0, 1.0f}, {120, 1.0f}, {240, 1.0f}},
                                {"triggered 1", "triggered 1", "triggered 1", "released", "released", "released"}}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Pins the boundary more finely than whole milliseconds: nothing is released at 249.9 ms, and
// reaching 250 ms is enough, without having to pass it.
TEST_F (CombinationTest, ReleaseFallsDueExactly250msAfterTheTrigger)
{
    startDevice();
    makeCombination ({{"Tap", InputType::event}});

    feed ("Tap", 1.0f);
    advance (249.9);
    EXPECT_THAT (listener.take(), ElementsAre ("triggered 1"));
    advance (0.1);
    EXPECT_THAT (listener.take(), ElementsAre ("released"));
}

//==============================================================================
TEST_F (CombinationTest, EventTriggersOnlyWhileTheQualifierIsHeld)
{
    startDevice();
    makeCombination ({{"Tap", InputType::event}, {"Thumb", InputType::qualifier}});

    feed ("Tap", 1.0f);
    // Waits beyond the 250 ms release time, so an unwanted trigger would show its release as well,
    // and the next Tap is clear of any lock.
    advance (300);
    EXPECT_THAT (listener.take(), IsEmpty());

    feed ("Thumb", 1.0f); // in a mixed combination qualifiers only gate
    feed ("Tap", 0.7f);
    advance (300);
    EXPECT_THAT (listener.take(), ElementsAre ("triggered 0.7", "released"));
}

// With Inverted set, the gate is open while Thumb is up, so the first Tap passes without Thumb
// ever being fed. Holding Thumb then closes it.
TEST_F (CombinationTest, InvertedQualifierGatesWhileReleased)
{
    startDevice();
    InputCombination::addInput (node, deviceId, "MappingTestDevice", "Tap", toInt (InputType::event));
    InputCombination::addInput (node, deviceId, "MappingTestDevice", "Thumb", toInt (InputType::qualifier));
    // Thumb is child 1 because addInput puts the new input last. The flag is set before bind(), so
    // the identifier finds it already stored.
    node.getChild (1).setProperty (ModelIds::Inverted, true, nullptr);
    bind();

    feed ("Tap", 1.0f);
    advance (300);
    EXPECT_THAT (listener.take(), ElementsAre ("triggered 1", "released"));

    feed ("Thumb", 1.0f);
    feed ("Tap", 1.0f);
    advance (300);
    EXPECT_THAT (listener.take(), IsEmpty());
}

// Without an event, the qualifiers themselves trigger, with strength 1, at the moment the last
// missing one goes down. The release then follows the first one let go, here after 30 ms, and not
// the 250 ms timer used for events.
TEST_F (CombinationTest, QualifiersAloneTriggerOnceAndReleaseOnAnyLetGo)
{
    startDevice();
    makeCombination ({{"ButtonA", InputType::qualifier}, {"Thumb", InputType::qualifier}});

    feed ("ButtonA", 1.0f);
    EXPECT_THAT (listener.take(), IsEmpty());

    feed ("Thumb", 1.0f);
    feed ("Thumb", 1.0f); // still held: nothing new
    EXPECT_THAT (listener.take(), ElementsAre ("triggered 1"));

    advance (30);
    feed ("ButtonA", 0.0f);
    feed ("ButtonA", 1.0f); // 30 ms after the trigger: locked, state recorded
    EXPECT_THAT (listener.take(), ElementsAre ("released"));

    feed ("ButtonA", 0.0f); // active again though it did not trigger: letting go releases
    // The clock now stands at 130 ms, past the lock of the trigger at 0. Thumb has been held all
    // along, so pressing ButtonA alone completes the combination.
    advance (100);
    feed ("ButtonA", 1.0f);
    EXPECT_THAT (listener.take(), ElementsAre ("released", "triggered 1"));
}

// The 0.1 comes before Thumb is held and is dropped without a trace. After Thumb is let go, the
// movement ends once: 0.5 and 0.75 add neither a value nor a second "ended".
TEST_F (CombinationTest, MovementPassesWhileTheQualifierIsHeld)
{
    startDevice();
    makeCombination ({{"Pitch", InputType::movement}, {"Thumb", InputType::qualifier}});

    feed ("Pitch", 0.1f);
    feed ("Thumb", 1.0f);
    feed ("Pitch", 0.25f);
    feed ("Thumb", 0.0f);
    feed ("Pitch", 0.5f);
    feed ("Pitch", 0.75f);

    EXPECT_THAT (listener.take(), ElementsAre ("moved 0.25", "ended"));
}

// A qualifierSet input has no say in the combination: its value 3 is not reported, and Pitch
// passes as if it stood alone.
TEST_F (CombinationTest, QualifierSetInputsNeitherGateNorReport)
{
    startDevice();
    makeCombination ({{"Pitch", InputType::movement}, {"Posture", InputType::qualifierSet}});

    feed ("Posture", 3.0f);
    feed ("Pitch", 0.5f);

    EXPECT_THAT (listener.take(), ElementsAre ("moved 0.5"));
}

//==============================================================================
TEST_F (CombinationTest, InputsOfAMissingDeviceOrInputMakeTheCombinationInvalid)
{
    startDevice();
    InputCombination::addInput (node, deviceId, "MappingTestDevice", "Pitch", toInt (InputType::movement));
    // Changed after addInput but before bind(), so the combination's first attempt to resolve the
    // input already looks for a device that is not there.
    node.getChild (0).setProperty (DeviceIds::DeviceUniqueId, 30000, nullptr); // not running
    bind();
    EXPECT_FALSE ((bool) node[ModelIds::Valid]);
    // An input that cannot be resolved is left out of the identifiers, which is why the Pitch
    // value fed next goes nowhere.
    EXPECT_EQ (combination->getNumIdentifiers(), 0);

    feed ("Pitch", 0.5f);
    EXPECT_THAT (listener.take(), IsEmpty());

    // The rebuild this starts is not complete when setProperty returns. The two syncs let it run
    // through before Valid is read.
    node.getChild (0).setProperty (DeviceIds::DeviceUniqueId, deviceId, nullptr); // rebuilds
    sync();
    sync();
    EXPECT_TRUE ((bool) node[ModelIds::Valid]);
    feed ("Pitch", 0.5f);
    EXPECT_THAT (listener.take(), ElementsAre ("moved 0.5"));

    node.getChild (0).setProperty (ModelIds::InputId, "NoSuchInput", nullptr);
    // Tells the tree's listeners of a change without altering any property; here it serves as the
    // signal to resolve the inputs again.
    node.sendPropertyChangeMessage (ModelIds::INPUTCOMBINATION); // the editors re-resolve
    sync();
    sync();
    EXPECT_FALSE ((bool) node[ModelIds::Valid]);
}

// Valid does not mean that every input was found. Missing fails first, then Thumb succeeds and
// overwrites the verdict, leaving Valid true with one identifier out of two. The combination still
// plays with the input it has, so the order of the children matters here.
TEST_F (CombinationTest, ValidHoldsTheVerdictOfTheLastInputResolved)
{
    startDevice();
    node.appendChild (
        InputIdentifier::createTree (deviceId, "MappingTestDevice", "Missing", toInt (InputType::qualifier)), nullptr);
    node.appendChild (
        InputIdentifier::createTree (deviceId, "MappingTestDevice", "Thumb", toInt (InputType::qualifier)), nullptr);
    bind();

    EXPECT_TRUE ((bool) node[ModelIds::Valid]);
    EXPECT_EQ (combination->getNumIdentifiers(), 1);
    feed ("Thumb", 1.0f);
    EXPECT_THAT (listener.take(), ElementsAre ("triggered 1"));
}

TEST_F (CombinationTest, RemovingTheDeviceLeavesTheCombinationInvalid)
{
    startDevice();
    makeCombination ({{"Pitch", InputType::movement}});
    EXPECT_TRUE ((bool) node[ModelIds::Valid]);

    stopDevice();
    // The removal reaches the combination through both threads: wait for it.
    EXPECT_TRUE (pumpUntil ([&] { return !(bool) node[ModelIds::Valid]; }));
    // The loop above watches only the Valid flag; this lets the device thread finish its queued
    // work before the identifiers are counted.
    sync();
    EXPECT_EQ (combination->getNumIdentifiers(), 0);
}

// With no inputs there is nothing to fail and nothing to wait for, so both answers are true.
TEST_F (CombinationTest, EmptyCombinationIsValidAndActive)
{
    startDevice();
    bind();
    EXPECT_TRUE ((bool) node[ModelIds::Valid]);

    bool active = false;
    // The state is asked for on the thread that reports inputs. The lambda writes to a local by
    // reference, so the sync() must come before the result is read and before the test ends.
    manager->callOnDeviceThreadWithoutDropping ([&] { active = combination->isActive(); });
    sync();
    EXPECT_TRUE (active);
}

// The removed child is Thumb, the qualifier. Its identifier has to go with the node, or Pitch
// would stay gated by an input that nobody can hold any more.
TEST_F (CombinationTest, RemovingAnInputNodeStopsItsValues)
{
    startDevice();
    makeCombination ({{"Pitch", InputType::movement}, {"Thumb", InputType::qualifier}});
    node.removeChild (1, nullptr);
    sync();

    feed ("Pitch", 0.5f); // no qualifier left to hold
    EXPECT_THAT (listener.take(), ElementsAre ("moved 0.5"));
    EXPECT_EQ (combination->getNumIdentifiers(), 1);
}

TEST_F (CombinationTest, EventThresholdFollowsTheNode)
{
    startDevice();
    bind();
    // Binding writes the default into the node. It was stored from a float, and (double) 0.4f is
    // slightly more than 0.4, so comparing with the literal 0.4 would fail. The threshold itself
    // counts as reached.
    EXPECT_DOUBLE_EQ ((double) node[ModelIds::InputEventThreshold], (double) 0.4f);
    EXPECT_FALSE (combination->reachesEventThreshold (0.39f));
    EXPECT_TRUE (combination->reachesEventThreshold (0.4f));

    // The new threshold applies as soon as the property is set; no sync() stands between this line
    // and the check.
    node.setProperty (ModelIds::InputEventThreshold, 0.8, nullptr);
    EXPECT_FALSE (combination->reachesEventThreshold (0.79f));
}

//==============================================================================
TEST (InputIdentifier, CreateTreeLeavesInvertedToBinding)
{
    auto node = InputIdentifier::createTree (12345, "Glove", "Tap", toInt (InputType::event));
    // A fresh node has no Inverted property at all. Constructing an InputIdentifier on it adds the
    // property as false, and the test sees that through its own handle to the same node.
    EXPECT_FALSE (node.hasProperty (ModelIds::Inverted));
    EXPECT_EQ ((int) node[DeviceIds::DeviceUniqueId], 12345);
    EXPECT_EQ (node[DeviceIds::DeviceType].toString(), "Glove");

    auto identifier = std::make_shared<InputIdentifier> (node);
    EXPECT_TRUE (node.hasProperty (ModelIds::Inverted));
    EXPECT_FALSE ((bool) node[ModelIds::Inverted]);
    EXPECT_EQ (identifier->getInputName(), juce::Identifier ("Tap"));
    EXPECT_EQ (identifier->getInputType(), toInt (InputType::event));
}

// Only a qualifier has its state flipped: inverted and on reads as off, inverted and off reads as
// on. An event or movement with the same flag reports its state unchanged.
TEST (InputIdentifier, InvertedCountsOnlyForQualifiers)
{
    struct Case
    {
        InputType type;
        bool inverted, on, expected;
    };

    for (const auto& c : {Case{InputType::qualifier, false, true, true}, Case{InputType::qualifier, true, true, false},
                          Case{InputType::qualifier, true, false, true}, Case{InputType::event, true, true, true},
                          Case{InputType::movement, true, false, false}})
    {
        auto node = InputIdentifier::createTree (1, "Glove", "Input", toInt (c.type));
        node.setProperty (ModelIds::Inverted, c.inverted, nullptr);
        InputIdentifier identifier (node);
        identifier.setOn (c.on);
        EXPECT_EQ (identifier.isOn(), c.expected) << toInt (c.type) << c.inverted << c.on;
    }
}

//==============================================================================
// The rules of InputCombination::addInput: the inputs already in the node,
// the one added, and the inputs that remain (in order).
struct AddInputCase
{
    const char* name;
    std::vector<std::pair<const char*, InputType>> existing;
    std::pair<const char*, InputType> added;
    // Input names in node order. "@2" marks an input of the added device where that differs from
    // the device of the existing ones.
    std::vector<std::string> expected;
    // By default the new input comes from the same device as the existing ones; cases about a
    // second device override it.
    int addedDeviceId = MappingChainTest::deviceId;
};

class CombinationRules : public MappingChainTest, public ::testing::WithParamInterface<AddInputCase>
{
};

// Works on the node alone, without binding a combination, so the table shows the effect of
// addInput and nothing else.
TEST_P (CombinationRules, AddInputKeepsTheCombinationPlayable)
{
    const auto& c = GetParam();
    startDevice();
    // A second running device of the same type, needed where an input of another device is added.
    // The id 30000 in the table is deliberately not started.
    startDevice (deviceId + 1);
    juce::ValueTree node (ModelIds::INPUTCOMBINATION);

    // The existing inputs are appended directly, past the rules, so addInput runs once per case.
    // Even a mix it would not have produced, such as Pitch with Tap, can be the starting point.
    for (const auto& [name, type] : c.existing)
        node.appendChild (InputIdentifier::createTree (deviceId, "MappingTestDevice", name, toInt (type)), nullptr);

    InputCombination::addInput (node, c.addedDeviceId, "MappingTestDevice", c.added.first, toInt (c.added.second));

    std::vector<std::string> remaining;

    for (const auto& child : node)
        remaining.push_back (
            child[ModelIds::InputId].toString().toStdString() +
            (c.addedDeviceId != deviceId && (int) child[DeviceIds::DeviceUniqueId] == c.addedDeviceId ? "@2" : ""));

    EXPECT_EQ (remaining, c.expected);
}

// Sets belong to one device: Flick replaces Tap on the same device, but stays beside it when it
// comes from another. Thumb lies outside every set, so it replaces only other such qualifiers and
// leaves ButtonA. The new input always ends up last, which is why replacing Pitch and Tap by Roll
// gives Thumb, Roll.
INSTANTIATE_TEST_SUITE_P (
    Rules, CombinationRules,
    ::testing::Values (
        AddInputCase{"MovementReplacesMovementAndEvents",
                     {{"Pitch", InputType::movement}, {"Tap", InputType::event}, {"Thumb", InputType::qualifier}},
                     {"Roll", InputType::movement},
                     {"Thumb", "Roll"}},
        AddInputCase{"EventReplacesMovement", {{"Pitch", InputType::movement}}, {"Slap", InputType::event}, {"Slap"}},
        AddInputCase{"EventReplacesAnEventOfItsSet",
                     {{"Tap", InputType::event}, {"Slap", InputType::event}},
                     {"Flick", InputType::event},
                     {"Slap", "Flick"}},
        AddInputCase{"EventOfAnotherDeviceIsAddedBeside",
                     {{"Tap", InputType::event}},
                     {"Flick", InputType::event},
                     {"Tap", "Flick@2"},
                     MappingChainTest::deviceId + 1},
        AddInputCase{"QualifierReplacesAQualifierOfItsSet",
                     {{"ButtonA", InputType::qualifier}, {"Thumb", InputType::qualifier}},
                     {"ButtonB", InputType::qualifier},
                     {"Thumb", "ButtonB"}},
        AddInputCase{"QualifiersOutsideEverySetCountAsOneSet",
                     {{"ButtonA", InputType::qualifier}, {"Thumb", InputType::qualifier}},
                     {"Thumb", InputType::qualifier},
                     {"ButtonA", "Thumb"}},
        AddInputCase{"QualifierSetsCombineFreely",
                     {{"Posture", InputType::qualifierSet}, {"Pitch", InputType::movement}},
                     {"Posture", InputType::qualifierSet},
                     {"Posture", "Pitch", "Posture"}},
        AddInputCase{"InputOfAStoppedDeviceReplacesNoSetMate",
                     {{"Tap", InputType::event}},
                     {"Flick", InputType::event},
                     {"Tap", "Flick@2"},
                     30000}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Reads only the kinds stored in the node; no device with id 1 runs here. An empty node counts as
// true, and a single event is enough to make it false.
TEST (CombinationNodes, ContainsOnlyQualifiers)
{
    juce::ValueTree node (ModelIds::INPUTCOMBINATION);
    EXPECT_TRUE (InputCombination::containsOnlyQualifiers (node));

    node.appendChild (InputIdentifier::createTree (1, "D", "A", toInt (InputType::qualifier)), nullptr);
    EXPECT_TRUE (InputCombination::containsOnlyQualifiers (node));

    node.appendChild (InputIdentifier::createTree (1, "D", "B", toInt (InputType::event)), nullptr);
    EXPECT_FALSE (InputCombination::containsOnlyQualifiers (node));
}

//==============================================================================
namespace
{
/** Stands for a device whose inputs the user defines (the generic OSC device). */
struct ConfigurableTestDevice : MappingTestDevice
{
    using MappingTestDevice::MappingTestDevice;
    // The one difference from MappingTestDevice. It makes the combination take the input's kind
    // from the device and correct the node, instead of relying on the stored kind.
    bool hasConfigurableInputs() const override { return true; }
};
} // namespace

TEST_F (CombinationTest, DeviceWithUserDefinedInputsRewritesTheStoredKind)
{
    // Must come before createDevice, which needs the type name to be known in order to make the
    // device named in the node.
    DeviceManager::registerDeviceType ("ConfigurableTestDevice", "Configurable",
                                       [] (const juce::ValueTree& n)
                                       { return std::make_shared<ConfigurableTestDevice> (n); });
    juce::ValueTree deviceNode (ModelIds::DEVICE);
    deviceNode.setProperty (DeviceIds::DeviceType, "ConfigurableTestDevice", nullptr);
    deviceNode.setProperty (DeviceIds::DeviceUniqueId, deviceId, nullptr);
    manager->createDevice (deviceNode);
    // The device appears some time after createDevice returns. Binding earlier would find no
    // device, and the stored kind could not be compared with the real one.
    ASSERT_TRUE (pumpUntil ([&] { return manager->getDevice (deviceId) != nullptr; }));

    // Stored as a Movement input, though the device now delivers events.
    node.appendChild (
        InputIdentifier::createTree (deviceId, "ConfigurableTestDevice", "Tap", toInt (InputType::movement)), nullptr);
    bind();

    EXPECT_EQ ((int) node.getChild (0)[ModelIds::InputType], toInt (InputType::event));
    feed ("Tap", 1.0f);
    EXPECT_THAT (listener.take(), ElementsAre ("triggered 1"));
}

// Thumb is already in the node when the pending rebuild runs, and it is also announced as a new
// child. Both routes lead to the same identifier, so the count must be 2; counting Thumb by each
// route would give 3.
TEST_F (CombinationTest, InputAddedWhileARebuildIsPendingIsHeldOnce)
{
    startDevice();
    makeCombination ({{"Pitch", InputType::movement}});

    node.sendPropertyChangeMessage (ModelIds::INPUTCOMBINATION);
    InputCombination::addInput (node, deviceId, "MappingTestDevice", "Thumb", toInt (InputType::qualifier));
    sync();
    sync();

    EXPECT_EQ (combination->getNumIdentifiers(), 2);
}

namespace
{
/** Holds the "DeviceManager" thread inside its movement report until let go. */
struct BlockingCombinationListener : RecordingCombinationListener
{
    void inputCombinationMoved (std::shared_ptr<InputCombination> combination, float value) override
    {
        // exchange() returns the old value, so only the first report stops here. Later ones must
        // pass, since a promise can be set just once and its future fetched just once.
        if (!blockedOnce.exchange (true))
        {
            entered.set_value();
            letGo.get_future().wait();
        }

        RecordingCombinationListener::inputCombinationMoved (std::move (combination), value);
    }

    // One signal in each direction: entered tells the test that the device thread is inside the
    // report, letGo tells the listener to return.
    std::promise<void> entered, letGo;
    std::atomic<bool> blockedOnce{false};
};
} // namespace

TEST_F (CombinationTest, AddingAListenerNeverWaitsForAReportInProgress)
{
    startDevice();
    makeCombination ({{"Pitch", InputType::movement}});

    BlockingCombinationListener blocking;
    RecordingCombinationListener late;
    combination->addListener (&blocking);

    // From here until letGo is set, the device thread is held, so nothing on the test's thread may
    // wait for it.
    manager->getDevice (deviceId)->setInputValue ("Pitch", 0.5f);
    ASSERT_EQ (blocking.entered.get_future().wait_for (std::chrono::seconds (20)), std::future_status::ready);

    // Runs on a thread of its own so that a blocked addListener shows up as a timeout after 20
    // seconds instead of hanging the test.
    auto adding = std::async (std::launch::async, [&] { combination->addListener (&late); });
    const auto addedWhileBlocked = adding.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
    // Has to come before adding.wait(): if addListener were waiting for the report to end, the
    // test would otherwise never get past that line.
    blocking.letGo.set_value();
    adding.wait();
    EXPECT_TRUE (addedWhileBlocked);

    sync();
    EXPECT_THAT (late.take(), IsEmpty()) << "a listener added during a walk waits for the next one";

    feed ("Pitch", 0.75f);
    EXPECT_THAT (late.take(), ElementsAre ("moved 0.75"));
    EXPECT_THAT (listener.take(), ElementsAre ("moved 0.5", "moved 0.75"));

    // Both listeners are locals that the fixture's destructor knows nothing about. They are
    // unhooked on the device thread, and the sync() makes sure this has happened before they go
    // out of scope.
    manager->callOnDeviceThreadWithoutDropping (
        [c = combination, b = &blocking, l = &late]
        {
            c->removeListener (b);
            c->removeListener (l);
        });
    sync();
}

TEST_F (CombinationTest, AListenerRemovedDuringAWalkIsNotCalled)
{
    struct Remover : RecordingCombinationListener
    {
        void inputCombinationMoved (std::shared_ptr<InputCombination> combination, float value) override
        {
            // Changes the listener list from inside a report, while the combination is still
            // walking through it.
            combination->removeListener (victim);
            RecordingCombinationListener::inputCombinationMoved (std::move (combination), value);
        }
        InputCombination::Listener* victim = nullptr;
    };

    startDevice();
    makeCombination ({{"Pitch", InputType::movement}});

    // Called last to first: the remover, added last, runs before the fixture's listener.
    Remover remover;
    // Set before the remover is registered, so its first report already has a listener to remove.
    remover.victim = &listener;
    combination->addListener (&remover);

    feed ("Pitch", 0.5f);
    EXPECT_THAT (remover.take(), ElementsAre ("moved 0.5"));
    // The fixture's listener was registered when the walk began, yet gets nothing: removal takes
    // effect for the walk in progress, not just for the next one.
    EXPECT_THAT (listener.take(), IsEmpty());

    manager->callOnDeviceThreadWithoutDropping ([c = combination, r = &remover] { c->removeListener (r); });
    sync();
}
