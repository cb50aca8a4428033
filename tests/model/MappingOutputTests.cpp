// Mapping outputs: their outputs, the mute, solo and global-mute gates (fed
// through the whole chain on the "DeviceManager" thread), the Send button
// and the initial content of new nodes.

#include "MappingTestFixture.h"
#include "core/DialogService.h"
#include "core/SettingsInterface.h"
#include "outputs/OutputIds.h"

#include <gmock/gmock.h>

using namespace zarvin::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

//==============================================================================
// One mapping output holding output A (of the case's kind) and output B (MIDI).
struct GateCase
{
    const char* name;
    // Flags of the mapping output as a whole; muteA and soloA belong to output A alone. Output B
    // is never muted or soloed, so it shows what the shared gates do by themselves.
    bool mappingMute, mappingSolo;
    OutputKind::Number kindA;
    bool muteA, soloA;
    // Set directly and not derived from the solo flags, so a case can act as if something
    // elsewhere were soloed: SoloElsewhereSilencesThisOne has a count of 1 with both of its flags
    // off.
    int soloCount;
    bool globalMute;
    bool expectA, expectB;
};

class SendGates : public MappingChainTest, public ::testing::WithParamInterface<GateCase>
{
};

TEST_P (SendGates, DecideWhichOutputsReceive)
{
    const auto& c = GetParam();
    auto input = startWithInput ("Pitch", InputType::movement);

    // Built by hand, with the flags and children in place before the MappingOutput is made, so the
    // gates must pick up their state at creation without any later change notice.
    juce::ValueTree outputNode (ModelIds::MAPPINGOUTPUT);
    outputNode.setProperty (ModelIds::Mute, c.mappingMute, nullptr);
    outputNode.setProperty (ModelIds::Solo, c.mappingSolo, nullptr);
    juce::ValueTree a (OutputKind::getNodeType (c.kindA));
    a.setProperty (ModelIds::Mute, c.muteA, nullptr);
    a.setProperty (ModelIds::Solo, c.soloA, nullptr);
    outputNode.appendChild (a, nullptr);
    outputNode.appendChild (juce::ValueTree (OutputIds::MIDIOUTPUT), nullptr);
    auto output = std::make_shared<MappingOutput> (outputNode);
    outputs.add (output);
    connect (*input, output);

    // Both switches are static, so they act on all outputs at once and not just on this one.
    OutputDevice::setSoloCount (c.soloCount);
    OutputDevice::setGlobalMuteIsOn (c.globalMute);
    feed ("Pitch", 1.0f);

    // One value is fed, so an open gate records exactly one message; two would mean the output was
    // served twice.
    EXPECT_EQ (valuesOf (*output, 0).size(), c.expectA ? 1u : 0u);
    EXPECT_EQ (valuesOf (*output, 1).size(), c.expectB ? 1u : 0u);
}

// Global mute decides first: while it is on, only the global mute output acts, even if it is muted
// itself, and Solo does not help the others. Otherwise a mute on the mapping output stops
// everything and a mute on one output stops that one, even when it is soloed. With a solo count
// above 0, an output also needs its own Solo or that of the mapping output; the latter lets all of
// its outputs through.
INSTANTIATE_TEST_SUITE_P (
    Gates, SendGates,
    ::testing::Values (
        GateCase{"NothingSoloedEverythingSends", false, false, OutputKind::midi, false, false, 0, false, true, true},
        GateCase{"MutedMappingOutputSendsNothing", true, false, OutputKind::globalMute, false, false, 0, false, false,
                 false},
        GateCase{"MutedOutputIsPassedBy", false, false, OutputKind::osc, true, false, 0, false, false, true},
        GateCase{"GlobalMuteLetsOnlyTheGlobalMuteOutputAct", false, false, OutputKind::globalMute, false, false, 0,
                 true, true, false},
        GateCase{"GlobalMuteOutputIgnoresItsOwnMute", false, false, OutputKind::globalMute, true, false, 0, true, true,
                 false},
        GateCase{"GlobalMuteStopsSoloedOutputs", false, true, OutputKind::midi, false, true, 1, true, false, false},
        GateCase{"SoloElsewhereSilencesThisOne", false, false, OutputKind::midi, false, false, 1, false, false, false},
        GateCase{"SoloedMappingOutputSendsToAllItsOutputs", false, true, OutputKind::midi, false, false, 1, false, true,
                 true},
        GateCase{"SoloedOutputSendsAlone", false, false, OutputKind::midi, false, true, 2, false, true, false},
        GateCase{"MutedAndSoloedOutputIsPassedBy", false, false, OutputKind::midi, true, true, 1, false, false, false}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (MappingChainTest, MuteAndSoloEditsTakeEffectWithTheNextValue)
{
    auto input = startWithInput ("Pitch", InputType::movement);
    auto output = makeMappingOutput();
    connect (*input, output);
    auto outputNode = output->getTree();

    // Every feed uses a different value, so none is dropped as a repeat and each recorded number
    // names its feed: 0.1 gives 12.7 and 0.5 gives 63.5.
    feed ("Pitch", 0.1f);
    // The mapping output's own Mute needs no pumping before the next feed, unlike the Mute of the
    // output inside it further down.
    outputNode.setProperty (ModelIds::Mute, true, nullptr);
    feed ("Pitch", 0.2f);
    outputNode.setProperty (ModelIds::Mute, false, nullptr);
    outputNode.getChild (0).setProperty (ModelIds::Mute, true, nullptr);
    pumpFor (20); // the output device's own Mute value is told asynchronously
    feed ("Pitch", 0.3f);
    outputNode.getChild (0).setProperty (ModelIds::Mute, false, nullptr);
    // Nothing here is soloed yet, so the count alone must hold back the 0.4.
    OutputDevice::setSoloCount (1);
    feed ("Pitch", 0.4f);
    outputNode.getChild (0).setProperty (ModelIds::Solo, true, nullptr); // reaches the mapping output at once
    pumpFor (20); // the output device's own Solo value is told asynchronously
    feed ("Pitch", 0.5f);

    EXPECT_THAT (valuesOf (*output), ElementsAre (12.7f, 63.5f));
}

TEST_F (MappingChainTest, SendButtonSendsTheStoredValueThroughTheGates)
{
    startDevice();
    auto output = makeMappingOutput();
    auto node = output->getTree();
    node.setProperty (ModelIds::OutputValue, 42, nullptr);

    node.sendPropertyChangeMessage (ModelIds::SendMessageButtonPressed);
    // The first send has to be finished before Mute is set, otherwise the mute could overtake it
    // and stop the value that is meant to pass.
    sync();
    node.setProperty (ModelIds::Mute, true, nullptr);
    // The second press meets the mute. The button uses the same gates as device values, so 42 is
    // recorded only once.
    node.sendPropertyChangeMessage (ModelIds::SendMessageButtonPressed);
    sync();

    EXPECT_THAT (valuesOf (*output), ElementsAre (42.0f));
}

TEST_F (MappingChainTest, RemovingTheMiddleOutputKeepsTheOthersSending)
{
    startDevice();
    juce::ValueTree node (ModelIds::MAPPINGOUTPUT);

    for (auto kind : {OutputKind::midi, OutputKind::osc, OutputKind::speech})
        node.appendChild (juce::ValueTree (OutputKind::getNodeType (kind)), nullptr);

    auto output = std::make_shared<MappingOutput> (node);
    outputs.add (output);
    // Fetched before the removal, so the objects can be recognised afterwards even though their
    // indices change.
    auto first = recorder (*output, 0);
    auto second = recorder (*output, 1);
    auto third = recorder (*output, 2);

    node.removeChild (1, nullptr);
    ASSERT_EQ (output->getNumOutputs(), 2);
    EXPECT_EQ (output->getOutput (0), first);
    // The third output has moved up into the gap and is still the same object, not a new one made
    // for that place.
    EXPECT_EQ (output->getOutput (1), third);

    // Sends belong on the device thread. The lambda holds its own shared pointer, so the mapping
    // output stays alive until the call has run.
    manager->callOnDeviceThreadWithoutDropping ([output] { output->send (5.0f); });
    sync();
    EXPECT_THAT (first->getValues(), ElementsAre (5.0f));
    // The recorder taken above keeps the removed output alive, which makes it possible to check
    // that it is no longer served.
    EXPECT_THAT (second->getValues(), IsEmpty());
    EXPECT_THAT (third->getValues(), ElementsAre (5.0f));
}

TEST_F (MappingChainTest, UnknownChildKeepsRemovalAligned)
{
    startDevice();
    juce::ValueTree node (ModelIds::MAPPINGOUTPUT);
    // A child of an unknown type gets an empty slot rather than none, so that output index and
    // child index stay equal. If it were skipped, removing child 1 below would take away the OSC
    // output instead of the MIDI one.
    node.appendChild (juce::ValueTree ("SOMETHINGELSE"), nullptr);
    node.appendChild (juce::ValueTree (OutputIds::MIDIOUTPUT), nullptr);
    node.appendChild (juce::ValueTree (OutputIds::OSCOUTPUT), nullptr);
    auto output = std::make_shared<MappingOutput> (node);
    outputs.add (output);
    auto osc = recorder (*output, 2);

    EXPECT_EQ (output->getOutput (0), nullptr);
    node.removeChild (1, nullptr);

    // The empty slot counts as well, so two remain: the empty one and OSC.
    ASSERT_EQ (output->getNumOutputs(), 2);
    EXPECT_EQ (output->getOutput (1), osc);
    // The send has to step over the empty slot to reach OSC.
    manager->callOnDeviceThreadWithoutDropping ([output] { output->send (1.0f); });
    sync();
    EXPECT_THAT (osc->getValues(), ElementsAre (1.0f));
}

// An undo puts a removed output back at its place, and an editor may move
// outputs: each output object must stay with its own node.
TEST_F (MappingChainTest, InsertedAndMovedOutputsStayWithTheirNodes)
{
    startDevice();
    juce::ValueTree node (ModelIds::MAPPINGOUTPUT);
    node.appendChild (juce::ValueTree (OutputIds::MIDIOUTPUT), nullptr);
    node.appendChild (juce::ValueTree (OutputIds::OSCOUTPUT), nullptr);
    auto output = std::make_shared<MappingOutput> (node);
    outputs.add (output);
    // A weak pointer identifies the object without keeping it alive, which the expiry check at the
    // end depends on.
    std::weak_ptr<RecordingOutput> osc = recorder (*output, 1);

    juce::UndoManager undo;
    node.removeChild (0, &undo);
    // Puts the MIDI node back at index 0. Its output must be inserted there too and not appended,
    // or every later index would point to the wrong node.
    undo.undo();
    ASSERT_EQ (output->getNumOutputs(), 2);
    EXPECT_EQ (output->getOutput (1), osc.lock()) << "the restored MIDI output goes before it";
    // The output object for the restored node may be a new one, so the check compares the node it
    // belongs to.
    EXPECT_EQ (output->getOutput (0)->getTree(), node.getChild (0));

    // OSC moves to the front and must bring its existing object along instead of having one built
    // anew.
    node.moveChild (1, 0, nullptr);
    EXPECT_EQ (output->getOutput (0), osc.lock());

    // Removes OSC, now at index 0. If the move had not been followed, the MIDI output would be
    // dropped and OSC would never expire.
    node.removeChild (0, nullptr);
    sync();
    pumpFor (5);
    EXPECT_TRUE (osc.expired());
    ASSERT_EQ (output->getNumOutputs(), 1);
    EXPECT_EQ (output->getOutput (0)->getTree(), node.getChild (0));
}

TEST_F (MappingChainTest, RemovedOutputIsReleasedOnTheMessageThread)
{
    startDevice();
    auto output = makeMappingOutput();
    std::weak_ptr<RecordingOutput> removed = recorder (*output);

    output->getTree().removeChild (0, nullptr);
    EXPECT_FALSE (removed.expired()); // a send may still hold it until the device thread's pass ends
    // The order matters: first the device thread finishes its pass, then the message thread gets
    // the time to let go of the output.
    sync();
    pumpFor (5);
    EXPECT_TRUE (removed.expired());
}

//==============================================================================
TEST_F (MappingChainTest, InitialContentFillsOnlyNewEmptyNodes)
{
    // Settings 1 and 2 put a MIDI or an OSC output into a new node; 0 and 3 leave it empty.
    struct Case
    {
        int setting;
        bool emptyNode;
        std::vector<juce::String> expectedChildren;
    };

    // A folder name that does not exist yet keeps test runs apart, and the settings of the user's
    // own installation are not touched.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("zarvin-mapping-settings", {});
    ASSERT_TRUE (folder.createDirectory());

    {
        // The inner scope ends the life of the settings object before its folder is deleted.
        SettingsInterface settings (folder);
        SettingsInterface::setInstance (&settings);

        for (const auto& c : {Case{0, true, {}}, Case{1, true, {"MIDIOUTPUT"}}, Case{2, true, {"OSCOUTPUT"}},
                              Case{3, true, {}}, Case{1, false, {}}})
        {
            settings.setValue (SettingsIds::MappingOutputInitialContent, c.setting);
            juce::ValueTree node (ModelIds::MAPPINGOUTPUT);

            // A single property is enough for the node to count as existing content. It then gets
            // no output although setting 1 would add one.
            if (!c.emptyNode)
                node.setProperty (ModelIds::Name, "Kept", nullptr);

            // The constructor itself adds the initial child to the node, so the tree can be read
            // right after it.
            MappingOutput output (node);
            std::vector<juce::String> children;

            for (const auto& child : node)
                children.push_back (child.getType().toString());

            EXPECT_EQ (children, c.expectedChildren) << c.setting << c.emptyNode;
            EXPECT_EQ (output.getNumOutputs(), (int) c.expectedChildren.size());
        }

        // Must come before the settings object goes out of scope, or the instance pointer would be
        // left dangling.
        SettingsInterface::setInstance (nullptr);
    }

    folder.deleteRecursively();
}

// Opening a project draws no ids: a stored id is kept and the generator is
// not asked, while a node without one gets the next id.
TEST_F (MappingChainTest, StoredUniqueIdIsKeptAndNoneIsDrawn)
{
    // Ids drawn faster than the clock runs lead it by one each, so the
    // generator's next ids are its previous one plus one for a while.
    for (int i = 0; i < 2000; ++i)
        MappingOutput::createUniqueId();

    juce::ValueTree node (ModelIds::MAPPINGOUTPUT);
    node.setProperty (ModelIds::UniqueId, (juce::int64) 1234567890123, nullptr);
    // Without the lead built up above, the clock could pass the last id between the two draws, and
    // after would jump by more than one even though the constructor drew nothing.
    const auto before = MappingOutput::createUniqueId();
    MappingOutput output (node);
    const auto after = MappingOutput::createUniqueId();

    EXPECT_EQ (output.getUniqueId(), 1234567890123);
    EXPECT_EQ (after, before + 1);

    juce::ValueTree fresh (ModelIds::MAPPINGOUTPUT);
    MappingOutput drawn (fresh);
    // A node without an id draws exactly one, the next in line, and writes it back to the tree so
    // that it is stored with the project.
    EXPECT_EQ (drawn.getUniqueId(), after + 1);
    EXPECT_EQ ((juce::int64) fresh[ModelIds::UniqueId], after + 1);
}

TEST (MappingOutputKinds, NamesAndNodeTypes)
{
    EXPECT_EQ (OutputKind::getName (0), "MIDI");
    EXPECT_EQ (OutputKind::getName (1), "OSC");
    EXPECT_EQ (OutputKind::getName (6), "Speech");
    // 6 is the highest kind here, so 7 and -1 test both sides of the valid range.
    EXPECT_EQ (OutputKind::getName (7), "ERROR!");
    EXPECT_EQ (OutputKind::getName (-1), "ERROR!");

    // The round trip also shows that no two kinds share a node type, as getNumber() could not
    // return both of them.
    for (int kind = 0; kind < OutputKind::count(); ++kind)
        EXPECT_EQ (OutputKind::getNumber (OutputKind::getNodeType (kind)), kind);

    EXPECT_EQ (OutputKind::getNumber ("MAPPINGOUTPUT"), -1);
}

TEST (MappingOutputInitialisers, SceneSwitchesCannotBeInitialisers)
{
    // Takes the place of the dialogs and keeps the titles, so the test can see which notices were
    // raised without anyone having to close them.
    struct NoticeCounter : DialogService::Answerer
    {
        int answerQuestion (const DialogService::Question&) override { return 0; }
        void noticeShown (const juce::String& title, const juce::String&, DialogService::Icon) override
        {
            titles.add (title);
        }
        juce::StringArray titles;
    } notices;
    // Declared after notices and so destroyed before it: the service stops using the answerer
    // while it still exists.
    DialogService::ScopedAnswerer answerer (notices);

    juce::ValueTree node (ModelIds::MAPPINGOUTPUT);
    EXPECT_TRUE (MappingOutput::checkCanBeInitialiser (node));
    node.appendChild (juce::ValueTree (OutputIds::MIDIOUTPUT), nullptr);
    EXPECT_TRUE (MappingOutput::checkCanBeInitialiser (node));
    // An accepted node must raise no notice, whether it is empty or holds a plain output.
    EXPECT_TRUE (notices.titles.isEmpty());

    // Two scene switches on purpose: the check must report the problem once and not once per
    // child.
    node.appendChild (juce::ValueTree (OutputIds::SCENESWITCHOUTPUT), nullptr);
    node.appendChild (juce::ValueTree (OutputIds::SCENESWITCHOUTPUT), nullptr);
    EXPECT_FALSE (MappingOutput::checkCanBeInitialiser (node));
    EXPECT_EQ (notices.titles, juce::StringArray ("Scene Switches can't be Initialisers or Exit Messages"));
}
