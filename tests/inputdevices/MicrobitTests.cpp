// The micro:bit device driven through the registry's listener operations:
// its inputs and output, accelerometer to pitch, roll and direction with
// smoothing, drum hits, buttons with long presses, pins on both models, the
// compass with its forward heading, events of other boards; and the registry:
// its lists, the connection state, the automatic choice of a board and its end
// with the device manager.

#include "PushedValues.h"

#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "inputdevices/Microbit.h"
#include "inputdevices/MicrobitHexFile.h"
#include "inputdevices/MicrobitIds.h"
#include "inputdevices/MicrobitManager.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zarvin::test;

namespace
{
// The id the fixture's board goes by. The device takes button, pin, reading and heading events
// only under exactly this id, so tests send it to be heard and a near copy of it to be ignored.
const std::string boardId = "e7f3a9c2b1d4";

// Builds the saved state of one device with only its type, its unique id and its board id. The
// other properties are left out so that the device has to fill in its own defaults. An empty board
// id makes the device search for a board by itself.
juce::ValueTree makeMicrobitNode (const juce::String& id = juce::String (boardId))
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, MicrobitIds::deviceType.toString(), nullptr);
    node.setProperty (DeviceIds::DeviceUniqueId, 31337, nullptr);
    node.setProperty (MicrobitIds::ConnectedMicrobitId, id, nullptr);
    return node;
}

// Drives one device without hardware: a test calls a listener operation through board(), take()
// collects what the device pushed in response, and value() reads what an input holds. The node is
// a shared handle to the same tree data the device uses, so setting a property on it reaches the
// device, and defaults the device writes can be read back from it.
struct MicrobitDevice : ::testing::Test
{
    // Listening starts after the device is built, so nothing from its construction is expected
    // among the pushed values.
    MicrobitDevice() { values.listenTo (*device); }

    ~MicrobitDevice() override
    {
        // The device is let go first and the registry deleted after it. The registry is a single
        // shared instance, so one left behind would carry its lists and listeners into the next
        // test, and MicrobitRegistry expects to start with neither.
        device.reset();
        MicrobitManager::deleteInstance();
    }

    /** The listener operations, as the link to the boards would call them. */
    MicrobitManager::Listener& board() { return *device; }

    // The tests compare the result of a take with the pushes made since the take before, so a test
    // has to take once after any set-up events it doesn't want to count.
    void take() { values.takeFrom (*device); }

    // Reads the value the input holds, not what was pushed. The two differ where a reading pushes
    // nothing: the input then still holds its earlier value.
    float value (const juce::Identifier& input) const
    {
        return device->getInput (device->getInputIndex (input))->getValue();
    }

    // Members are built in this order, and the device is constructed from the node, so the node
    // must stay declared above it.
    juce::ValueTree node = makeMicrobitNode();
    std::shared_ptr<Microbit> device = std::make_shared<Microbit> (node);
    PushedValues values;
};
} // namespace

TEST_F (MicrobitDevice, OffersItsInputsInFiveSetsAndTheSetForwardsOutput)
{
    struct Row
    {
        int index;
        const char* name;
        const char* description;
        InputType type;
        const char* set;
    };
    // The index is the input's place in the device's list, so an inserted input shifts those after
    // it. Pins 0 to 16 sit at 12 plus their number, as with pin 16 at 28. There is no pin 17 or
    // 18, so pin 19 follows at 29 and pin 20 at 30, which makes 31 inputs in all.
    const Row rows[] = {
        {0, "Pitch", "", InputType::movement, "Orientation"},
        {2, "Yaw", "", InputType::movement, "Orientation"},
        {3, "ButtonA", "Button A", InputType::qualifier, "Buttons"},
        {6, "ButtonBLongPress", "Button B Long Press", InputType::event, "Buttons"},
        {7, "DrumHit", "Drum Hit", InputType::event, "Drum Hits"},
        {8, "Down", "Down", InputType::qualifier, "Direction"},
        {10, "Up", "Up", InputType::qualifier, "Direction"},
        {11, "CurrentDirection", "Current Direction", InputType::qualifierSet, nullptr},
        {12, "DigitalPin0", "Digital Pin 0", InputType::qualifier, "Pins (Digital)"},
        {15, "DigitalPin3", "Digital Pin 3 [v1]", InputType::qualifier, "Pins (Digital)"},
        {17, "DigitalPin5", "Digital Pin 5 [X]", InputType::qualifier, "Pins (Digital)"},
        {23, "DigitalPin11", "Digital Pin 11 [X]", InputType::qualifier, "Pins (Digital)"},
        {28, "DigitalPin16", "Digital Pin 16", InputType::qualifier, "Pins (Digital)"},
        {29, "DigitalPin19", "Digital Pin 19 [v2]", InputType::qualifier, "Pins (Digital)"},
        {30, "DigitalPin20", "Digital Pin 20 [v2]", InputType::qualifier, "Pins (Digital)"},
    };

    ASSERT_EQ (device->getNumInputs(), 31);
    ASSERT_EQ (device->getNumInputSets(), 5);
    EXPECT_FALSE (device->hasInput ("DigitalPin17"));
    EXPECT_FALSE (device->hasInput (MicrobitIds::Temperature));

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto* input = device->getInput (row.index);
        ASSERT_NE (input, nullptr);
        EXPECT_EQ (input->name, row.name);
        EXPECT_EQ (input->description, row.description);
        EXPECT_EQ (input->type, toInt (row.type));
        // CurrentDirection is a qualifier set in its own right and belongs to none of the five
        // input sets, which the index -1 stands for. Looking up a set name is left out for it.
        if (row.set == nullptr)
            EXPECT_EQ (input->inputSetIndex, -1);
        else
            EXPECT_EQ (device->getInputSetName (input->inputSetIndex), row.set);
    }

    ASSERT_EQ (device->getNumOutputs(), 1);
    EXPECT_EQ (device->getOutput (0)->outputId, MicrobitIds::SetForwards);
    EXPECT_EQ (device->getOutput (0)->displayName, "Set Forwards");
    EXPECT_EQ ((int) device->getOutput (0)->defaultValue, 0);

    // The node was made without these three properties, so finding them here shows that
    // constructing the device wrote its defaults into the node.
    EXPECT_EQ ((int) node[MicrobitIds::MicrobitModel], 1);
    EXPECT_EQ (node[MicrobitIds::Colour].toString(), "ffcc06c4");
    EXPECT_EQ (node[DeviceIds::UserDeviceName].toString(), "Microbit");
}

TEST (MicrobitDirection, PitchBandsLeaveGapsBetweenThem)
{
    struct Row
    {
        float pitch;
        int band;
    };
    // The rows sit close to both sides of the edges. Band 0 runs from 0 to just under 0.28333,
    // band 1 from about 0.38333 to just under 0.61667, and band 2 from about 0.71667 up to and
    // including 1. A pitch in a gap or outside 0 to 1 gives -1. For example, 0.3 lies between
    // bands 0 and 1 and has no direction.
    const Row rows[] = {
        {0.0f, 0},  {0.2833f, 0},      {0.28333333f, -1}, {0.3f, -1}, {0.38333336f, 1}, {0.5f, 1},    {0.6166667f, -1},
        {0.7f, -1}, {0.71666664f, -1}, {0.7166667f, 2},   {1.0f, 2},  {1.01f, -1},      {-0.01f, -1},
    };

    for (const auto& row : rows)
        EXPECT_EQ (getMicrobitDirectionBand (row.pitch), row.band) << row.pitch;
}

TEST_F (MicrobitDevice, AccelerometerIsSmoothedIntoRollPitchAndDirection)
{
    // The first reading moves each value a fifth of the way from 0.
    board().accelerometerReceived (boardId, 2048, -5000, 0);
    take();
    // An x of 2048 aims the roll at 1, so the first step gives 0 * 0.8 + 1 * 0.2 = 0.2. A y of
    // -5000 aims the pitch at 0, where it already is; it doesn't go negative.
    EXPECT_FLOAT_EQ (value (MicrobitIds::Roll), 0.19999999f);
    EXPECT_FLOAT_EQ (value (MicrobitIds::Pitch), 0.0f);
    // Pitch 0 is the Down band: the three direction inputs and the index.
    EXPECT_EQ (values.names(),
               (std::vector<juce::String>{"Roll", "Pitch", "Down", "Forwards", "Up", "CurrentDirection"}));
    // Down is band 0, so its own input gets 1 and CurrentDirection gets the band number, 0. That 0
    // is a real direction, not a sign that there is none.
    EXPECT_EQ (values.of ("Down"), (std::vector<float>{1.0f}));
    EXPECT_EQ (values.of ("CurrentDirection"), (std::vector<float>{0.0f}));

    // Held level (y 0 -> target 0.5), the pitch climbs through the gap into Forwards.
    struct Step
    {
        float pitch;
        int direction; // -1: the direction inputs are not pushed
    };
    // Each pitch is the one before times 0.8 plus 0.5 * 0.2. From 0 that gives 0.1, then 0.08 +
    // 0.1 = 0.18, then 0.144 + 0.1 = 0.244. The fourth step, 0.2952, is past the end of Down, and
    // the seventh, 0.3951424, is the first inside Forwards.
    const Step steps[] = {{0.1f, 0},      {0.18f, 0},      {0.244f, 0},    {0.2952f, -1},
                          {0.33616f, -1}, {0.368928f, -1}, {0.3951424f, 1}};

    for (const auto& step : steps)
    {
        board().accelerometerReceived (boardId, 0, 0, 0);
        take();
        EXPECT_NEAR (value (MicrobitIds::Pitch), step.pitch, 1e-5f);
        if (step.direction < 0)
        {
            // In a gap the device pushes no direction and keeps the last one, so CurrentDirection
            // still holds 0 for Down. Without the gap, a pitch trembling around one edge would
            // flip between two directions.
            EXPECT_TRUE (values.of ("CurrentDirection").empty());
            EXPECT_EQ (value (MicrobitIds::CurrentDirection), 0.0f);
        }
        else
        {
            EXPECT_EQ (values.of ("CurrentDirection"), (std::vector<float>{(float) step.direction}));
            EXPECT_EQ (value (MicrobitIds::Forwards), step.direction == 1 ? 1.0f : 0.0f);
            EXPECT_EQ (value (MicrobitIds::Down), step.direction == 0 ? 1.0f : 0.0f);
        }
    }

    EXPECT_EQ (device->getConnectionAnalyser().getStream (0)->getName(), "Orientation");
}

TEST_F (MicrobitDevice, ARunOfRisesGivesOneDrumHitScaledByItsLargestRise)
{
    struct Step
    {
        int x;
        std::vector<float> hits;
    };
    // Rises of 0, 700, 900 (the run), then a fall, which ends the peak.
    const Step steps[] = {
        {0, {}},
        {700, {}},
        {1600, {}},
        {1500, {0.6f}},
        {1400, {}},
        // Within the refractory count nothing fires however large the rise.
        {3400, {}},
        {3300, {}},
    };

    // A hit can only be seen on the reading that falls, since the run's largest rise isn't known
    // before then. Here the falls come at 1500, 1400 and 3300. The first fires with the largest
    // rise over 1500, 900 / 1500 = 0.6. The last follows a rise of 2000 but comes too soon after
    // that hit.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.x);
        board().accelerometerReceived (boardId, step.x, 0, 0);
        take();
        EXPECT_EQ (values.of ("DrumHit"), step.hits);
    }

    // Once the refractory count has run out, a rise of 1500 or more hits with strength 1.
    for (int i = 0; i < 12; ++i)
        board().accelerometerReceived (boardId, 0, 0, 0);
    // Going from 0 to 2000 is a rise of 2000, which would give 1.33 if it weren't held at 1. The
    // fall to 1000 ends the peak and lets the hit out.
    board().accelerometerReceived (boardId, 2000, 0, 0);
    board().accelerometerReceived (boardId, 1000, 0, 0);
    // This one take covers the twelve readings of 0 as well, so the single value expected below
    // also shows that they gave no hit of their own.
    take();
    EXPECT_EQ (values.of ("DrumHit"), (std::vector<float>{1.0f}));
}

TEST_F (MicrobitDevice, ButtonsAndLongPresses)
{
    struct Row
    {
        int button, state;
        std::vector<std::pair<juce::String, float>> pushed;
    };
    // State 0 is a release and any other state used here counts as pressed. State 2 pushes the
    // long press after the button itself, even with no state 1 before it, as for button B. State 5
    // pushes the button alone. Buttons 2 and -1 match neither A nor B and push nothing.
    const Row rows[] = {
        {0, 1, {{"ButtonA", 1.0f}}},
        {0, 0, {{"ButtonA", 0.0f}}},
        {1, 2, {{"ButtonB", 1.0f}, {"ButtonBLongPress", 1.0f}}},
        {1, 0, {{"ButtonB", 0.0f}}},
        {0, 2, {{"ButtonA", 1.0f}, {"ButtonALongPress", 1.0f}}},
        {0, 5, {{"ButtonA", 1.0f}}},
        {2, 1, {}},
        {-1, 1, {}},
    };

    for (const auto& row : rows)
    {
        board().buttonReceived (boardId, row.button, row.state);
        take();
        EXPECT_EQ (values.pushed, row.pushed) << row.button << " " << row.state;
    }
}

TEST_F (MicrobitDevice, PinsFollowTheLevelOnAV1AndItsInverseOnAV2)
{
    struct Row
    {
        int model, slot;
        bool level;
        const char* input; // nullptr: nothing pushed
        float value;
    };
    // A slot is a place in the list of pin inputs, not a pin number: slot 17 is pin 19 and slot 18
    // is pin 20. Slots 5 and 11 are pins marked [X] and push nothing on the v1, and slots 19 and
    // -1 lie outside the list. On a v2 the level is turned round, so slot 17 high gives 0 and slot
    // 3 low gives 1.
    const Row rows[] = {
        {1, 0, true, "DigitalPin0", 1.0f},   {1, 17, true, "DigitalPin19", 1.0f}, {1, 18, false, "DigitalPin20", 0.0f},
        {2, 17, true, "DigitalPin19", 0.0f}, {2, 3, false, "DigitalPin3", 1.0f},  {1, 5, true, nullptr, 0.0f},
        {1, 11, true, nullptr, 0.0f},        {1, 19, true, nullptr, 0.0f},        {1, -1, true, nullptr, 0.0f},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("model " + juce::String (row.model) + " slot " + juce::String (row.slot));
        // Changing the property on the node is enough to switch the running device, and the next
        // pin event is already read by the new model's rule.
        node.setProperty (MicrobitIds::MicrobitModel, row.model, nullptr);
        EXPECT_EQ (device->getModel(), row.model);
        board().pinReceived (boardId, row.slot, row.level);
        take();

        if (row.input == nullptr)
        {
            EXPECT_TRUE (values.pushed.empty());
        }
        else
        {
            ASSERT_EQ (values.pushed.size(), 1u);
            EXPECT_EQ (values.pushed[0].first, row.input);
            EXPECT_EQ (values.pushed[0].second, row.value);
        }
    }

    // The board's own report of its model counts whatever its id.
    board().modelReceived ("another board", 2);
    // The last row left the model at 1, so a 2 here can only have come from the report.
    EXPECT_EQ (device->getModel(), 2);
}

TEST_F (MicrobitDevice, HeadingIsMeasuredFromTheForwardHeading)
{
    struct Row
    {
        int degrees;
        float target;
    };
    // The target is the turn from the forward heading, brought into -179 to 180 degrees, over 360
    // plus 0.5, so straight ahead is 0.5. With forwards at 350, heading 10 is -340, which wraps to
    // 20 and gives about 0.556. Heading 170 is half a turn and gives 1, while 171 wraps to -179
    // and gives about 0.003, so the value jumps from one end to the other there.
    const Row rows[] = {{10, 20.0f / 360.0f + 0.5f}, {170, 1.0f}, {171, -179.0f / 360.0f + 0.5f}, {350, 0.5f}};

    board().headingReceived (boardId, 350);
    // The output stores the heading received last as the new forward heading, so a heading has to
    // arrive before it is sent.
    device->sendOutput (MicrobitIds::SetForwards, 0, 0.0f);
    EXPECT_EQ (device->getForwardHeading(), 350);
    // Clears away what the first heading pushed, so that the count of one Yaw push in the loop
    // starts clean.
    take();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.degrees);
        // Yaw is smoothed like pitch and roll, so each result depends on the one before it. The
        // value is read before the event because the set-up heading may already have moved it.
        const float before = value (MicrobitIds::Yaw);
        board().headingReceived (boardId, row.degrees);
        take();
        EXPECT_EQ (device->getCurrentHeading(), row.degrees);
        EXPECT_NEAR (value (MicrobitIds::Yaw), before * 0.8f + row.target * 0.19999999f, 1e-6f);
        EXPECT_EQ (values.of ("Yaw").size(), 1u);
    }

    device->setForwards();
    EXPECT_EQ (device->getForwardHeading(), 350);
    EXPECT_EQ (device->getConnectionAnalyser().getStream (1)->getName(), "Magnetometer");
}

TEST_F (MicrobitDevice, EventsOfOtherBoardsChangeNothing)
{
    // The ids are one character short, one too long, empty, in upper case, and bytes that aren't
    // valid UTF-8. Together they rule out matching by prefix, ignoring case, or treating an empty
    // id as a match for every board.
    for (const std::string& other : {std::string ("e7f3a9c2b1d"), std::string ("e7f3a9c2b1d5"), std::string(),
                                     std::string ("E7F3A9C2B1D4"), std::string ("\xff\xfe")})
    {
        board().accelerometerReceived (other, 2048, 2048, 0);
        board().buttonReceived (other, 0, 2);
        board().pinReceived (other, 0, true);
        board().headingReceived (other, 90);
        board().temperatureReceived (other, 30);
    }

    take();
    EXPECT_TRUE (values.pushed.empty());
    EXPECT_EQ (device->getCurrentHeading(), 0);

    // The chosen board's temperature has no input to go to.
    board().temperatureReceived (boardId, 30);
    take();
    EXPECT_TRUE (values.pushed.empty());
}

//==============================================================================
TEST (MicrobitRegistry, StartsEmptyAndIsOneInstanceUntilDeleted)
{
    auto* registry = MicrobitManager::getInstance();
    ASSERT_NE (registry, nullptr);
    EXPECT_EQ (MicrobitManager::getInstance(), registry);
    EXPECT_EQ (registry->getNumConnectedMicrobits(), 0);
    EXPECT_EQ (registry->getNumListeners(), 0);

    // Asking about an empty id or one that isn't valid UTF-8 must give a plain no, just as for a
    // well-formed id that isn't listed.
    for (const std::string& id : {std::string(), boardId, std::string ("\xc3\x28")})
    {
        EXPECT_FALSE (registry->isConnected (id));
        EXPECT_FALSE (registry->isAvailable (id));
    }

    // An id in both lists counts as connected; ids are compared exactly.
    registry->setMicrobits ({"abc", "def"}, {"def", "ghi"});
    EXPECT_TRUE (registry->isConnected ("def"));
    EXPECT_TRUE (registry->isAvailable ("ghi"));
    EXPECT_FALSE (registry->isConnected ("ABC"));
    EXPECT_FALSE (registry->isConnected ("ab"));

    MicrobitManager::deleteInstance();
    // Asked without creating, because getInstance() would build a new registry and hide whether
    // the old one had gone. The next line does build one, and its empty list shows that the lists
    // set above went with the old instance. It is then deleted again for the tests that follow.
    EXPECT_EQ (MicrobitManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (MicrobitManager::getInstance()->getNumConnectedMicrobits(), 0);
    MicrobitManager::deleteInstance();
}

TEST_F (MicrobitDevice, ConnectionStateFollowsTheRegistryLists)
{
    auto& registry = *MicrobitManager::getInstance();
    EXPECT_EQ ((int) device->getConnectionState().getValue(), 0);
    EXPECT_FALSE (device->isAutoSelecting());

    struct Row
    {
        juce::StringArray connected, available;
        int state;
    };
    // The state is 1 when the device's board is connected, 4 when it is only available, and 0 when
    // it is in neither list. Being connected wins when both lists hold the board, and another
    // board's connection doesn't count.
    const Row rows[] = {
        {{}, {juce::String (boardId)}, 4},
        {{juce::String (boardId)}, {juce::String (boardId)}, 1},
        {{"other"}, {}, 0},
    };

    for (const auto& row : rows)
    {
        registry.setMicrobits (row.connected, row.available);
        // A board's notice, from the thread that talks to the boards, reaches the state on the message thread.
        std::thread link ([this] { board().microbitConnected (boardId); });
        // The notice has been given once the thread is joined, but the state only changes when the
        // message thread runs, so it has to be pumped for. The last row sends the same notice and
        // still expects 0: the state is worked out from the registry's lists, not from the notice.
        link.join();
        EXPECT_TRUE (pumpUntil ([&] { return (int) device->getConnectionState().getValue() == row.state; }));
    }

    registry.setMicrobits ({juce::String (boardId)}, {});
    // A new board id on the node updates the state at once, without pumping, unlike a notice from
    // another thread. Only the id changes here; the lists stay as they were.
    node.setProperty (MicrobitIds::ConnectedMicrobitId, "elsewhere", nullptr);
    EXPECT_EQ ((int) device->getConnectionState().getValue(), 0);
    node.setProperty (MicrobitIds::ConnectedMicrobitId, juce::String (boardId), nullptr);
    EXPECT_EQ ((int) device->getConnectionState().getValue(), 1);
}

TEST (MicrobitAutoSelection, TakesTheFirstConnectedBoardOnce)
{
    // Counts change messages. A ChangeBroadcaster delivers them later through the message loop,
    // which is why the count is pumped for and not read directly.
    struct ChangeCount : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;

    auto node = makeMicrobitNode ({});
    auto device = std::make_shared<Microbit> (node);
    device->addChangeListener (&changes);
    EXPECT_TRUE (device->isAutoSelecting());

    // Nothing connected: the timer keeps going and nothing changes.
    device->timerCallback();
    EXPECT_TRUE (device->isAutoSelecting());
    EXPECT_EQ (node[MicrobitIds::ConnectedMicrobitId].toString(), "");

    MicrobitManager::getInstance()->setMicrobits ({"first", "second"}, {});
    // The first of the two connected boards is taken and its id written to the node. That ends the
    // search, and the connection state follows in the same call.
    device->timerCallback();
    EXPECT_FALSE (device->isAutoSelecting());
    EXPECT_EQ (node[MicrobitIds::ConnectedMicrobitId].toString(), "first");
    EXPECT_EQ ((int) device->getConnectionState().getValue(), 1);
    EXPECT_TRUE (pumpUntil ([&] { return changes.count == 1; }));

    // Emptying the id later does not start the search again.
    node.setProperty (MicrobitIds::ConnectedMicrobitId, "", nullptr);
    EXPECT_FALSE (device->isAutoSelecting());
    EXPECT_EQ ((int) device->getConnectionState().getValue(), 0);

    device->removeChangeListener (&changes);
    device.reset();

    // A board the user chose before the search found one is kept.
    auto chosenNode = makeMicrobitNode ({});
    auto chosen = std::make_shared<Microbit> (chosenNode);
    chosenNode.setProperty (MicrobitIds::ConnectedMicrobitId, "second", nullptr);
    // The registry still lists "first" and "second" from above, so this callback could have taken
    // "first". It finds an id already there, keeps it and ends the search.
    chosen->timerCallback();
    EXPECT_EQ (chosenNode[MicrobitIds::ConnectedMicrobitId].toString(), "second");
    EXPECT_FALSE (chosen->isAutoSelecting());
    chosen.reset();
    MicrobitManager::deleteInstance();
}

TEST (MicrobitRegistryLifetime, GoesWithTheDeviceManager)
{
    // The device manager builds devices from the type named in a node, so the type has to be
    // registered before the node is loaded.
    Microbit::registerDeviceType();
    zarvin::test::EngineTestHost host;
    // This hands the deletion of the registry to the host, to be run when the device manager ends.
    // It is set before any device is loaded, and the test itself doesn't delete the registry.
    host.deviceServicesReleaser = [] { MicrobitManager::deleteInstance(); };
    auto* manager = DeviceManager::getInstance();

    juce::ValueTree root (ModelIds::ZARVIN);
    root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (makeMicrobitNode(), nullptr);
    manager->loadDevices (root);
    ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 1; }));
    // Loading the device brought the registry into being. Both checks use the call that doesn't
    // create one, since getInstance() would make this one pass by itself and the last one fail.
    EXPECT_NE (MicrobitManager::getInstanceWithoutCreating(), nullptr);

    DeviceManager::deleteInstance();
    pumpFor (20);
    EXPECT_EQ (MicrobitManager::getInstanceWithoutCreating(), nullptr);
}

//==============================================================================
namespace
{
// Stands in for the user in front of the dialogs: it returns a file set beforehand, and it keeps
// each request and notice so that a test can check what was asked and said.
struct SaveAnswers : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 0; }
    juce::File chooseFile (const DialogService::FileRequest& request) override
    {
        requests.push_back (request);
        // An empty file, which is what a new object holds, means that the user cancelled.
        return fileToSave;
    }
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        notices.add (title + ": " + message);
    }

    std::vector<DialogService::FileRequest> requests;
    juce::File fileToSave;
    juce::StringArray notices;
};
} // namespace

TEST (MicrobitHexFile, IsCopiedWholeToTheChosenPlaceOrNotAtAll)
{
    SaveAnswers answers;
    // Dialogs go to the answers object while this scope lives. It is declared after that object so
    // that it ends first.
    DialogService::ScopedAnswerer scope (answers);

    const auto folder = juce::File::createTempFile ("hex-files");
    ASSERT_TRUE (folder.getChildFile ("firmware").createDirectory());
    const auto source = folder.getChildFile ("firmware/Microbit for Zarvin (v1).hex");
    ASSERT_TRUE (source.replaceWithText (":020000040000FA\n:00000001FF\n"));
    const auto target = folder.getChildFile ("chosen.hex");

    struct Row
    {
        const char* what;
        juce::File source;
        juce::File chosen;
        bool copied;
        bool asked; // where to save
        const char* notice;
    };
    // Each row has its own outcome: cancelled, copied, refused before asking, and failed after
    // asking. Only the missing source goes without a request, so the four rows leave three
    // requests, the number checked after the loop.
    const Row rows[] = {
        {"cancelled", source, juce::File(), false, true, nullptr},
        {"chosen", source, target, true, true, nullptr},
        // Told before the user picks a place that would stay empty.
        {"missing source", folder.getChildFile ("firmware/none.hex"), folder.getChildFile ("other.hex"), false, false,
         "Hex File Not Installed: The micro:bit hex file \"none.hex\" is not installed with this copy of Zarvin"},
        {"unwritable place", source, folder.getChildFile ("no-such-folder/chosen.hex"), false, true,
         "Hex File Not Saved: The micro:bit hex file could not be written to "},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        answers.fileToSave = row.chosen;
        // Requests pile up over the rows because they are inspected later, so each row counts only
        // what it added. Notices are cleared for each row instead.
        const auto requestsBefore = answers.requests.size();
        answers.notices.clear();
        EXPECT_EQ (saveMicrobitHexFile (row.source.getFullPathName()), row.copied);
        EXPECT_EQ (answers.requests.size() - requestsBefore, row.asked ? 1u : 0u);
        // A failed copy must not leave a file at the chosen place. The cancelled row has no place
        // to look at and is passed over.
        if (row.chosen != juce::File())
            EXPECT_EQ (row.chosen.existsAsFile(), row.copied);
        if (row.notice == nullptr)
            EXPECT_TRUE (answers.notices.isEmpty());
        else
            EXPECT_TRUE (answers.notices.size() == 1 && answers.notices[0].startsWith (row.notice))
                << answers.notices.joinIntoString ("\n");
    }

    EXPECT_EQ (target.loadFileAsString(), source.loadFileAsString());
    ASSERT_EQ (answers.requests.size(), 3u);
    EXPECT_EQ (answers.requests[0].title, "Choose where to save micro:bit hex file");
    EXPECT_EQ (answers.requests[0].patterns, "*.hex");
    EXPECT_TRUE (answers.requests[0].forSaving);
    // The dialog opens on the desktop with the source's own file name filled in, without the
    // folder it came from.
    EXPECT_EQ (answers.requests[0].initialLocation, juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
                                                        .getChildFile ("Microbit for Zarvin (v1).hex"));

    // An existing file at the chosen place is replaced, and nothing is left beside it.
    ASSERT_TRUE (target.replaceWithText ("older"));
    answers.fileToSave = target;
    EXPECT_TRUE (saveMicrobitHexFile (source.getFullPathName()));
    EXPECT_EQ (target.loadFileAsString(), source.loadFileAsString());
    // Directly inside the folder there should be chosen.hex and no other file; the source lies one
    // level down and isn't counted. Hidden files are left out here, so the next line looks for
    // leftovers whose names start with a dot.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);

    // A Windows-style path names the file after its last backslash.
    answers.fileToSave = juce::File();
    answers.notices.clear();
    // No file exists at this path, so the notice about a missing source appears and shows which
    // name was worked out. Splitting only at forward slashes would put the whole path in the
    // quotes.
    saveMicrobitHexFile ("C:\\Program Files\\Zarvin\\Microbit for Zarvin (v2).hex");
    ASSERT_EQ (answers.notices.size(), 1);
    EXPECT_TRUE (answers.notices[0].contains ("\"Microbit for Zarvin (v2).hex\"")) << answers.notices[0];

    // Only the end of the path is compared, because what comes before it depends on where the
    // program is installed.
    EXPECT_TRUE (MicrobitHexFiles::pathOf (MicrobitHexFiles::universal)
                     .endsWith ("Contents/Resources/microbit/universal/Microbit for Zarvin (Universal).hex"));
    folder.deleteRecursively();
}
