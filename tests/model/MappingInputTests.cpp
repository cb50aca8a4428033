// Device values through identifier, combination, mapping input and mapping
// output into recording outputs, on the real "DeviceManager" thread.

#include "MappingTestFixture.h"
#include "model/SignalHistory.h"
#include "model/UniqueIdGenerator.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

using namespace zarvin::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatNear;
using ::testing::IsEmpty;
using ::testing::Pointwise;

namespace
{
// Compares the (actual, expected) pairs that Pointwise hands over. The tolerance absorbs float
// rounding of scaled values such as 127 * 0.8 = 101.6. Pointwise also demands equal lengths, so
// one message too many or too few fails as well.
MATCHER (NearlyEqual, "")
{
    return std::abs (std::get<0> (arg) - std::get<1> (arg)) < 1.0e-3f;
}

/** Counts the announcements a mapping input node makes. */
struct AnnouncementCounter : juce::ValueTree::Listener
{
    // JUCE keeps listeners per ValueTree handle, not per shared node, so the counter registers on
    // its own member handle. The registration then lasts as long as the counter, whatever happens
    // to the caller's handle.
    explicit AnnouncementCounter (juce::ValueTree nodeToWatch)
        : node (nodeToWatch)
    {
        node.addListener (this);
    }
    ~AnnouncementCounter() override { node.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        // A listener also hears of property changes in the node's children. Comparing trees tests
        // for the same underlying node, so this leaves out announcements from the input
        // combination.
        if (changed == node)
            ++counts[property.toString()];
    }

    // A property that was never announced reads as 0, because the map inserts a zero entry on
    // first access; that is also why this cannot be const.
    int operator[] (const juce::Identifier& property) { return counts[property.toString()]; }

    juce::ValueTree node;
    std::map<juce::String, int> counts;
};
} // namespace

//==============================================================================
// Trigger, Toggle and Gate over one Event input; hits 150 ms apart, so each
// hit triggers, and each release comes 250 ms after its trigger.
struct ModeCase
{
    const char* name;
    // 0 is Trigger, 1 is Toggle and 2 is Gate.
    int toggleMode;
    bool velocitySensitive;
    std::vector<float> strengths;
    // The values expected on port 0; expectedAlt holds those of port 1.
    std::vector<float> expectedMain;
    std::vector<float> expectedAlt;
};

class MappingInputModes : public MappingChainTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P (MappingInputModes, SendsToTheRightPorts)
{
    const auto& c = GetParam();
    // OutputValue is left at its default, so an unscaled main message is 127, while 20 makes an
    // alternate message easy to tell from it.
    auto input = startWithInput ("Tap", InputType::event,
                                 {{ModelIds::ToggleMode, c.toggleMode},
                                  {ModelIds::AltOutputValue, 20},
                                  {ModelIds::OutputVelocitySensitive, c.velocitySensitive},
                                  {ModelIds::AltOutputVelocitySensitive, c.velocitySensitive}});
    auto [main, alt] = connectMainAndAlt (*input);

    for (auto strength : c.strengths)
    {
        feed ("Tap", strength);
        advance (150);
    }

    // The last hit is only 150 ms old when the loop ends. Without this step a Gate's release, due
    // after 250 ms, would still be pending and the alternate port would look empty.
    advance (300);
    EXPECT_THAT (valuesOf (*main), Pointwise (NearlyEqual(), c.expectedMain));
    EXPECT_THAT (valuesOf (*alt), Pointwise (NearlyEqual(), c.expectedAlt));
}

INSTANTIATE_TEST_SUITE_P (
    Modes, MappingInputModes,
    ::testing::Values (ModeCase{"TriggerScalesByStrength", 0, true, {1.0f, 0.5f}, {127.0f, 63.5f}, {}},
                       ModeCase{"TriggerIgnoresStrengthWhenNotSensitive", 0, false, {1.0f, 0.5f}, {127.0f, 127.0f}, {}},
                       ModeCase{"ToggleAlternates", 1, false, {1.0f, 1.0f, 1.0f}, {127.0f, 127.0f}, {20.0f}},
                       ModeCase{"ToggleScalesBothValues", 1, true, {1.0f, 0.5f, 0.8f}, {127.0f, 101.6f}, {10.0f}},
                       ModeCase{"GateReleaseGoesToAltOnly", 2, true, {0.5f}, {63.5f}, {20.0f}},
                       ModeCase{"BelowEventThresholdSendsNothing", 0, true, {0.39f}, {}, {}}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (MappingChainTest, ToggleSends127Then0Then127ToOneOutputOnBothPorts)
{
    auto input = startWithInput ("Tap", InputType::event, {{ModelIds::ToggleMode, 1}});
    auto output = makeMappingOutput();
    connect (*input, output, 0);
    // With both ports on one output, a single recorder shows the order of main and alternate
    // messages, which two separate recorders could not.
    connect (*input, output, 1);

    for (int i = 0; i < 3; ++i)
    {
        feed ("Tap", 1.0f);
        advance (300);
    }

    EXPECT_THAT (valuesOf (*output), ElementsAre (127.0f, 0.0f, 127.0f));
}

TEST_F (MappingChainTest, GateReleaseComes250msAfterTheTrigger)
{
    auto input = startWithInput ("Tap", InputType::event, {{ModelIds::ToggleMode, 2}});
    auto [main, alt] = connectMainAndAlt (*input);

    feed ("Tap", 1.0f);
    EXPECT_THAT (valuesOf (*main), ElementsAre (127.0f));

    // One millisecond short of the release. The next step lands exactly on its due time, and a
    // delayed call whose time equals the clock's target counts as due.
    advance (249);
    EXPECT_THAT (valuesOf (*alt), IsEmpty());

    advance (1);
    EXPECT_THAT (valuesOf (*alt), ElementsAre (0.0f));
    EXPECT_THAT (valuesOf (*main), ElementsAre (127.0f));
}

TEST_F (MappingChainTest, GateOnQualifiersReleasesWhenLetGo)
{
    auto input =
        startWithInput ("Thumb", InputType::qualifier, {{ModelIds::ToggleMode, 2}, {ModelIds::AltOutputValue, 5}});
    auto [main, alt] = connectMainAndAlt (*input);

    feed ("Thumb", 1.0f);
    // No time passes in this test, so the release can only come from the value falling to 0 and
    // not from the delayed release that events use.
    feed ("Thumb", 0.0f);

    EXPECT_THAT (valuesOf (*main), ElementsAre (127.0f));
    EXPECT_THAT (valuesOf (*alt), ElementsAre (5.0f));
}

//==============================================================================
struct MovementCase
{
    const char* name;
    // Written to the node before the MappingInput is made, so these cases test the settings as
    // read at creation; EditsOfTheRangeReachTheNextValue covers later edits.
    std::vector<std::pair<juce::Identifier, juce::var>> properties;
    std::vector<float> values;
    std::vector<float> expected;
};

class MappingInputMovement : public MappingChainTest, public ::testing::WithParamInterface<MovementCase>
{
};

TEST_P (MappingInputMovement, SendsWhatTheSettingsGive)
{
    const auto& c = GetParam();
    startDevice();
    auto node = makeMappingInputNode();

    for (const auto& [name, value] : c.properties)
        node.setProperty (name, value, nullptr);

    addInput (node, "Pitch", InputType::movement);
    auto input = makeMappingInput (node);
    auto output = makeMappingOutput();
    connect (*input, output);

    // The clock is never advanced, so each message follows directly from a fed value.
    for (auto value : c.values)
        feed ("Pitch", value);

    EXPECT_THAT (valuesOf (*output), Pointwise (NearlyEqual(), c.expected));
}

// Clamping: 0.0 becomes 0.2 and gives output 0, which is not sent as a first value; 0.4 is
// halfway, so 63.5; 0.9 becomes 0.6, so 127. Change mode: 0.2 is a change of 0.2, times ten is 2,
// limited to 1, so 127; then 0.05 * 10 = 0.5 gives 63.5. A crossed threshold sends the full 127,
// not a scaled value, and must be left before it can send again. The threshold is a fraction of
// the input range: 0.2 + 0.25 * (0.6 - 0.2) = 0.3, which lies between 0.29 and 0.31.
INSTANTIATE_TEST_SUITE_P (
    Movement, MappingInputMovement,
    ::testing::Values (
        MovementCase{"DefaultsScaleTo127AndSkipRepeats", {}, {0.5f, 0.5f, 1.0f}, {63.5f, 127.0f}},
        MovementCase{"ClampsToTheInputRange",
                     {{ModelIds::InputMin, 0.2}, {ModelIds::InputMax, 0.6}},
                     {0.0f, 0.4f, 0.9f},
                     {63.5f, 127.0f}},
        MovementCase{
            "ChangeModeSendsTenTimesTheChange", {{ModelIds::InputValueMode, 1}}, {0.2f, 0.25f}, {127.0f, 63.5f}},
        MovementCase{"ThresholdCrossingSendsOnce",
                     {{ModelIds::MovementThresholdEnabled, true}},
                     {0.4f, 0.6f, 0.7f, 0.9f, 0.3f},
                     {127.0f}},
        MovementCase{"ThresholdSendsAgainAfterFallingBelow",
                     {{ModelIds::MovementThresholdEnabled, true}},
                     {0.6f, 0.3f, 0.6f},
                     {127.0f, 127.0f}},
        MovementCase{"ThresholdReleaseWhenAsked",
                     {{ModelIds::MovementThresholdEnabled, true},
                      {ModelIds::ShouldSendValueOnThresholdRelease, true},
                      {ModelIds::ThresholdReleaseValue, 3}},
                     {0.6f, 0.3f, 0.2f},
                     {127.0f, 3.0f}},
        MovementCase{"ThresholdOnAFallingInputRangeIsStillMidway",
                     {{ModelIds::MovementThresholdEnabled, true}, {ModelIds::InputMin, 1.0}, {ModelIds::InputMax, 0.0}},
                     {0.45f, 0.55f},
                     {127.0f}},
        MovementCase{"ThresholdAtAQuarterOfTheRange",
                     {{ModelIds::MovementThresholdEnabled, true},
                      {ModelIds::MovementThreshold, 0.25},
                      {ModelIds::InputMin, 0.2},
                      {ModelIds::InputMax, 0.6}},
                     {0.29f, 0.31f},
                     {127.0f}}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (MappingChainTest, MovementGatedByAQualifierEndsWithAResetValue)
{
    startDevice();
    // 7 cannot be mistaken for a scaled movement here, since the fed values would give 63.5, 127
    // or 0.
    auto node = makeMappingInputNode ({{ModelIds::ShouldSendResetMessages, true}, {ModelIds::ResetMessageValue, 7}});
    addInput (node, "Pitch", InputType::movement);
    addInput (node, "Thumb", InputType::qualifier);
    auto input = makeMappingInput (node);
    auto output = makeMappingOutput();
    connect (*input, output);

    feed ("Pitch", 0.5f); // qualifier not held: nothing
    feed ("Thumb", 1.0f);
    feed ("Pitch", 0.5f);
    feed ("Thumb", 0.0f);
    feed ("Pitch", 1.0f); // movement ended: the reset value
    feed ("Pitch", 0.0f); // nothing more until held again

    // Only the 0.5 fed while Thumb was held comes through as a movement. The 1.0 fed after the
    // release must not appear as 127, and the reset value must come just once although two more
    // movements follow it.
    EXPECT_THAT (valuesOf (*output), ElementsAre (63.5f, 7.0f));
}

//==============================================================================
TEST_F (MappingChainTest, SceneThatDoesNotActSendsNothingButToggleStateAdvances)
{
    // Main would send 127 and alternate 9, so the one value received at the end tells which side
    // the toggle was on.
    auto input = startWithInput ("Tap", InputType::event, {{ModelIds::ToggleMode, 1}, {ModelIds::AltOutputValue, 9}});
    auto node = input->getTree();
    auto output = makeMappingOutput();
    connect (*input, output, 0);
    connect (*input, output, 1);

    scene.acting = false;
    feed ("Tap", 1.0f);
    // Puts the next hit well clear of the first, so that it counts as a hit of its own.
    advance (300);
    // The Send button is held back by the scene too, not just device values.
    node.sendPropertyChangeMessage (ModelIds::SendMessageButtonPressed);
    sync();
    EXPECT_THAT (valuesOf (*output), IsEmpty());

    scene.acting = true;
    feed ("Tap", 1.0f);
    // The silent hit used up the main side. Had the toggle stood still while the scene did not
    // act, this hit would send 127.
    EXPECT_THAT (valuesOf (*output), ElementsAre (9.0f));
}

TEST_F (MappingChainTest, MappingInputWithoutSceneNeverSends)
{
    startDevice();
    auto node = makeMappingInputNode();
    addInput (node, "Pitch", InputType::movement);
    // Created directly instead of through makeMappingInput(), because this case needs a null
    // scene.
    auto input = MappingInput::create (node, nullptr);
    inputs.add (input);
    sync();
    auto output = makeMappingOutput();
    connect (*input, output);

    feed ("Pitch", 0.5f);
    EXPECT_THAT (valuesOf (*output), IsEmpty());
}

TEST_F (MappingChainTest, SendButtonsSendTheStoredValuesUnscaled)
{
    startDevice();
    auto node = makeMappingInputNode ({{ModelIds::OutputValue, 100}, {ModelIds::AltOutputValue, 11}});
    auto input = makeMappingInput (node);
    auto [main, alt] = connectMainAndAlt (*input);

    // sendPropertyChangeMessage() announces a property without storing anything, so a button press
    // is a pure event and can be repeated.
    node.sendPropertyChangeMessage (ModelIds::SendMessageButtonPressed);
    node.sendPropertyChangeMessage (ModelIds::SendAltMessageButtonPressed);
    sync();

    // The node has no inputs at all, so the buttons depend on neither a strength nor a range: 100
    // and 11 go out as stored.
    EXPECT_THAT (valuesOf (*main), ElementsAre (100.0f));
    EXPECT_THAT (valuesOf (*alt), ElementsAre (11.0f));
}

TEST_F (MappingChainTest, ConnectTwiceKeepsOneEntryAndDisconnectRemovesIt)
{
    auto input = startWithInput ("Pitch", InputType::movement);
    auto output = makeMappingOutput();
    connect (*input, output);
    connect (*input, output);
    // A port that does not exist is ignored and leaves the connection on port 0 as it was.
    connect (*input, output, 7); // no such port

    feed ("Pitch", 1.0f);
    // One disconnect has to be enough after two connects. If a second entry had stayed behind, the
    // 0.0 fed next would still reach the output.
    input->disconnectOutput (output, 0);
    sync();
    feed ("Pitch", 0.0f);

    EXPECT_THAT (valuesOf (*output), ElementsAre (127.0f));
}

TEST_F (MappingChainTest, RetiredMappingInputReceivesNothing)
{
    auto input = startWithInput ("Pitch", InputType::movement);
    auto output = makeMappingOutput();
    connect (*input, output);

    feed ("Pitch", 1.0f);
    // Retiring both detaches the mapping input and empties its combination, so no identifier is
    // left to pass device values on; the 0.0 fed next must go nowhere.
    retire (input);
    feed ("Pitch", 0.0f);

    EXPECT_TRUE (input->isDetached());
    EXPECT_EQ (input->getInputCombination()->getNumIdentifiers(), 0);
    EXPECT_THAT (valuesOf (*output), ElementsAre (127.0f));
}

//==============================================================================
TEST_F (MappingChainTest, ActivityNoticesComeAtMostOncePer300ms)
{
    auto input = startWithInput ("Pitch", InputType::movement);
    auto node = input->getTree();
    AnnouncementCounter counter (node);

    // No time passes between the three values, so they all fall into the period opened by the
    // first one.
    for (float v : {0.1f, 0.2f, 0.3f})
        feed ("Pitch", v);

    EXPECT_EQ (counter[ModelIds::InputMessageSent], 1); // even without outputs
    EXPECT_EQ (counter[ModelIds::InputMessageEnd], 0);

    // Stops one millisecond before the end of the period to pin down its length: the end must come
    // at 300 ms and not before.
    advance (299);
    EXPECT_EQ (counter[ModelIds::InputMessageEnd], 0);
    advance (1);
    EXPECT_EQ (counter[ModelIds::InputMessageEnd], 1);

    // Once the end has been announced, the next value opens a new period and is announced again.
    feed ("Pitch", 0.4f);
    EXPECT_EQ (counter[ModelIds::InputMessageSent], 2);

    // The alternate port keeps a period of its own: the main one opened just above is still
    // running and must not swallow this notice.
    node.sendPropertyChangeMessage (ModelIds::SendAltMessageButtonPressed);
    sync();
    EXPECT_EQ (counter[ModelIds::AltInputMessageSent], 1);
    advance (300);
    EXPECT_EQ (counter[ModelIds::AltInputMessageEnded], 1);
}

TEST_F (MappingChainTest, CurrentMappingInputRecordsStrengthMovementAndHistory)
{
    startDevice();
    auto node = makeMappingInputNode();
    addInput (node, "Tap", InputType::event);
    auto eventInput = makeMappingInput (node);
    // Selecting is an announcement on the node. The pointer is checked straight afterwards without
    // a sync(), so it has to be set before the call returns.
    node.sendPropertyChangeMessage (ModelIds::selectedAsCurrentMappingInput);
    EXPECT_EQ (currentMappingInput.load(), eventInput.get());

    feed ("Tap", 0.25f); // below the event threshold: still recorded
    EXPECT_FLOAT_EQ (currentMappingInputStrength.load(), 0.25f);

    // Change mode makes the recorded movement differ from the raw value, which shows at what stage
    // it is taken. Selecting this node takes over from the event input selected above.
    auto movementNode = makeMappingInputNode ({{ModelIds::InputValueMode, 1}});
    addInput (movementNode, "Pitch", InputType::movement);
    auto movementInput = makeMappingInput (movementNode);
    movementNode.sendPropertyChangeMessage (ModelIds::selectedAsCurrentMappingInput);

    auto& history = SignalHistory::getInstance();
    // The history is a singleton shared by the tests, so its write index can stand anywhere; the
    // test measures from here instead of assuming 0.
    const int before = history.getWriteIndex();
    feed ("Pitch", 0.02f);
    // The value is handed to the history by a message, so the message thread must run before the
    // index moves.
    pumpFor (5);

    // 0.02 * 10 = 0.2 is what the movement records, while the history takes the value after the
    // output range: 0.2 * 127 = 25.4.
    EXPECT_FLOAT_EQ (currentMappingInputMovement.load(), 0.2f); // after the change mode, before the range
    // Exactly one slot further, with the wrap at the end of the ring taken into account.
    EXPECT_EQ (history.getWriteIndex(), (before + 1) % SignalHistory::size);
    EXPECT_NEAR (history.getValue (before), 25.4f, 1.0e-3f);
}

//==============================================================================
// The history of the current mapping input is fed from the "DeviceManager"
// thread: however many values arrive, at most one message waits to take them.
namespace
{
/** The history's values, newest first. */
std::vector<float> newestFirst (const SignalHistory& history, int count)
{
    // The write index names the slot to be filled next, so the newest value lies one before it.
    // Adding size before the modulo keeps the index from going negative: with the write index at
    // 0, one step back is size - 1. count must not exceed size, or values would repeat.
    std::vector<float> values;

    for (int back = 1; back <= count; ++back)
        values.push_back (
            history.getValue ((history.getWriteIndex() - back + SignalHistory::size) % SignalHistory::size));

    return values;
}

/** The numbers last, last - 1, ... as floats. */
std::vector<float> countingDownFrom (int last, int count)
{
    // Floats hold whole numbers of this size exactly, so the vectors can be compared with plain
    // equality.
    std::vector<float> values;

    for (int i = 0; i < count; ++i)
        values.push_back ((float) (last - i));

    return values;
}
} // namespace

TEST_F (MappingChainTest, AFloodOfHistoryValuesLeavesAtMostOneMessagePending)
{
    auto& history = SignalHistory::getInstance();
    // An earlier test may have left a message under way in the shared history, and that would
    // spoil the counts below.
    ASSERT_TRUE (pumpUntil ([&] { return history.getNumPendingPosts() == 0; }));
    std::atomic<int> mostPending{0};
    const auto flood = [&] (int first, int count)
    {
        for (int i = first; i < first + count; ++i)
        {
            SignalHistory::post ((float) i);
            // The load and the store are two separate steps, which is fine because one thread at a
            // time runs flood(): the first is joined before the second starts.
            mostPending = std::max (mostPending.load(), history.getNumPendingPosts());
        }
    };

    // While the message thread is busy elsewhere.
    std::thread (flood, 0, 20000).join();
    // The message thread was blocked in join() and took nothing, so all 20000 values are covered
    // by this one message.
    EXPECT_EQ (history.getNumPendingPosts(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return history.getNumPendingPosts() == 0; }));
    // Older values were overwritten on the way; what remains must be the last size numbers,
    // counting down from 19999 without a gap.
    EXPECT_EQ (newestFirst (history, SignalHistory::size), countingDownFrom (19999, SignalHistory::size))
        << "the newest values, in order";

    // While the message thread takes them as they come.
    std::atomic<bool> done{false};
    // This time the message thread pumps while values arrive, which tests the handover between a
    // message being finished and the next one being posted. A value lost in that gap would show up
    // in the final comparison.
    std::thread producer (
        [&]
        {
            flood (20000, 20000);
            done = true;
        });
    // EXPECT and not ASSERT: an ASSERT would leave the test before join(), and destroying a thread
    // that is still joinable ends the whole program.
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }, 30000));
    producer.join();
    ASSERT_TRUE (pumpUntil ([&] { return history.getNumPendingPosts() == 0; }));
    EXPECT_EQ (newestFirst (history, SignalHistory::size), countingDownFrom (39999, SignalHistory::size));
    EXPECT_LE (mostPending.load(), 1);
}

TEST_F (MappingChainTest, ClearingTheHistoryDropsTheValuesStillOnTheirWay)
{
    auto& history = SignalHistory::getInstance();
    // Joined before clear(), so the value has been posted but not yet taken when the history is
    // emptied.
    std::thread ([] { SignalHistory::post (0.7f); }).join();
    history.clear();
    // The message itself still arrives after clear(); it just must not bring the old value along.
    ASSERT_TRUE (pumpUntil ([&] { return history.getNumPendingPosts() == 0; }));
    EXPECT_EQ (newestFirst (history, SignalHistory::size), std::vector<float> (SignalHistory::size, 0.0f))
        << "a value of the mapping shown before never reaches the new one's graph";
}

TEST_F (MappingChainTest, AFloodOfDeviceValuesReachesTheHistoryThroughOneMessageAtATime)
{
    auto input = startWithInput ("Pitch", InputType::movement);
    input->getTree().sendPropertyChangeMessage (ModelIds::selectedAsCurrentMappingInput);
    auto& history = SignalHistory::getInstance();
    // The thread below calls the device directly, so the values come as fast as they can be set,
    // with no wait for each to be handled.
    auto device = manager->getDevice (deviceId);
    std::atomic<int> mostPending{0};

    std::thread receiver (
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                device->setInputValue (juce::Identifier ("Pitch"), (float) (i % 100) / 100.0f);
                mostPending = std::max (mostPending.load(), history.getNumPendingPosts());

                // Gives the other threads a chance to run now and then, so that taking and posting
                // values interleave.
                if (i % 500 == 0)
                    std::this_thread::yield();
            }
        });
    // The message thread does not pump while it waits here, so messages to the history would pile
    // up if each value posted its own.
    receiver.join();
    sync();
    EXPECT_LE (mostPending.load(), 1);
    EXPECT_LE (history.getNumPendingPosts(), 1);

    // The flood ends on 19999 % 100 = 99, that is 0.99, so 0.5 is a new value and cannot be
    // skipped as a repeat. It arrives as 0.5 * 127 = 63.5.
    feed ("Pitch", 0.5f);
    ASSERT_TRUE (pumpUntil ([&] { return history.getNumPendingPosts() == 0; }));
    EXPECT_FLOAT_EQ (newestFirst (history, 1)[0], 63.5f) << "the last value is the newest in the history";
}

//==============================================================================
TEST_F (MappingChainTest, TwoIdsDrawnInARowDiffer)
{
    const auto first = MappingInput::createUniqueId();
    const auto second = MappingInput::createUniqueId();
    EXPECT_NE (first, second);
    // A plain counter starting near zero would fail here: ids have the size of a clock reading in
    // milliseconds.
    EXPECT_GT (first, juce::int64 (1600000000000));
}

namespace
{
// Kept outside readClock() so that a test can set the time while the generator only holds the
// function.
juce::int64 clockReading = 0;
juce::int64 readClock()
{
    return clockReading;
}
} // namespace

// Ids drawn within one millisecond follow each other without waiting for the
// clock (a project's thousands of nodes, a paste), and the clock takes over
// again once it has passed them.
TEST (UniqueIdGenerator, IdsWithinOneMillisecondCountOnWithoutWaiting)
{
    clockReading = 1700000000000;
    // The reading at construction already counts as used, so the first id is one above it.
    UniqueIdGenerator generator (&readClock);

    std::vector<juce::int64> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back (generator.next()); // the clock stands still

    EXPECT_EQ (ids, (std::vector<juce::int64>{1700000000001, 1700000000002, 1700000000003}));

    // The clock says 2 but 3 was already given out. Following the clock would hand out a
    // duplicate, so the next id is the last one plus one, 4.
    clockReading = 1700000000002; // behind the last id: counting goes on
    EXPECT_EQ (generator.next(), 1700000000004);

    // Now the clock is ahead of the last id, and its reading is used as it is, without adding one.
    clockReading = 1700000000500;
    EXPECT_EQ (generator.next(), 1700000000500);
}

TEST_F (MappingChainTest, EditsOfTheRangeReachTheNextValue)
{
    auto input = startWithInput ("Pitch", InputType::movement);
    auto node = input->getTree();
    auto output = makeMappingOutput();
    connect (*input, output);

    feed ("Pitch", 1.0f);
    // After both edits the output range runs downwards, from 20 to 10, so the lowest input gives
    // 20. There is no sync() before the next value: the edits must already count for it.
    node.setProperty (ModelIds::OutputMax, 10.0, nullptr);
    node.setProperty (ModelIds::OutputMin, 20.0, nullptr);
    feed ("Pitch", 0.0f);

    EXPECT_THAT (valuesOf (*output), ElementsAre (127.0f, 20.0f));
}

//==============================================================================
// Values keep flowing from a producer thread while the message thread edits,
// rebuilds, rewires and finally retires the mapping: nothing may race (the
// suite also runs under ThreadSanitizer) and values still arrive.
TEST_F (MappingChainTest, EditsRebuildsAndRewiringWhileValuesFlow)
{
    auto input = startWithInput ("Pitch", InputType::movement);
    auto node = input->getTree();
    auto output = makeMappingOutput();
    connect (*input, output);
    auto device = manager->getDevice (deviceId);

    std::atomic<bool> stop{false};
    std::thread producer (
        [&]
        {
            // Cycles through 0.00 to 0.99, so values keep changing, and keep crossing the
            // threshold in the rounds that switch it on.
            for (int i = 0; !stop; ++i)
            {
                device->setInputValue ("Pitch", (float) (i % 100) / 100.0f);
                std::this_thread::sleep_for (std::chrono::microseconds (50));
            }
        });

    for (int round = 0; round < 20; ++round)
    {
        // Each round changes the settings in a different mix: the warp factor cycles through 0,
        // 0.5 and 1, the threshold is on every fourth round and Solo every second.
        node.setProperty (ModelIds::OutputMax, 100.0 + round, nullptr);
        node.setProperty (ModelIds::WarpFactor, (round % 3) * 0.5, nullptr);
        node.setProperty (ModelIds::MovementThresholdEnabled, round % 4 == 3, nullptr);
        // Announcing the combination on itself asks for a rebuild without changing its content.
        node.getChildWithName (ModelIds::INPUTCOMBINATION).sendPropertyChangeMessage (ModelIds::INPUTCOMBINATION);
        // The producer does not pause, so a value may be on its way to this output at the very
        // moment it is taken out and put back.
        input->disconnectOutput (output, 0);
        input->connectOutput (output, 0);
        output->getTree().setProperty (ModelIds::Solo, round % 2 == 0, nullptr);
        pumpFor (5);
    }

    pumpFor (20);
    stop = true;
    // stop must be set first, or this join would wait forever.
    producer.join();
    sync();

    // Timing decides which values get through, so only their arrival can be checked.
    EXPECT_FALSE (valuesOf (*output).empty());
}
