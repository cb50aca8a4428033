/*
 * Exercises the arrangement manager on small value trees built by hand. A test binds a tree
 * through bindProject, then calls the manager or edits the tree directly, and reads the outcome
 * back from the tree's properties and the name of the bound arrangement. Some switches take effect
 * only once the message loop has run, so those tests pump until the change shows, or pump for a
 * short while to show that nothing happened. A recorder answers the dialogs during each test, so
 * questions get an answer without a user and their titles can be compared.
 */
#include "SceneTestFixture.h"
#include "core/DialogService.h"
#include "devices/DeviceIds.h"

using namespace zarvin::test;

namespace
{
// Takes the user's place: titles are kept in order of arrival and each question gets the same
// preset answer. The text and icon of a notice are dropped.
struct NoticeRecorder : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question& question) override
    {
        questions.add (question.title);
        return answer;
    }
    void noticeShown (const juce::String& title, const juce::String&, DialogService::Icon) override
    {
        notices.add (title);
    }
    juce::StringArray notices, questions;
    // In the device removal test 0 declines and 1 agrees, so a test that leaves this alone
    // declines.
    int answer = 0;
};

struct ArrangementManagerTests : SceneTest
{
    /** A manager node with arrangements named A, B, C ..., each with one scene. */
    ArrangementManager& bindArrangements (int count)
    {
        juce::ValueTree node (ModelIds::ARRANGEMENTMANAGER);

        for (int i = 0; i < count; ++i)
        {
            juce::ValueTree arrangement (ModelIds::ARRANGEMENT);
            // With i = 2 this gives "C". The names let a test follow an arrangement after its
            // index has changed.
            arrangement.setProperty (ModelIds::Name, juce::String::charToString ((juce::juce_wchar) ('A' + i)),
                                     nullptr);
            arrangement.appendChild (makeSceneNode(), nullptr);
            node.appendChild (arrangement, nullptr);
        }

        return bindProject (node);
    }

    // Goes by the name stored in the current arrangement's tree instead of an index, so a check
    // still means the same arrangement after a move or removal.
    static juce::String boundName (ArrangementManager& manager)
    {
        return manager.getCurrentArrangementTree().getProperty (ModelIds::Name).toString();
    }

    static juce::MidiMessage noteOn (int channel, int note, int velocity = 100)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    NoticeRecorder notices;
    // Declared after the recorder it refers to: members are destroyed in reverse order, so the
    // answerer goes first and never outlives its target.
    DialogService::ScopedAnswerer answerer{notices};
};
} // namespace

TEST_F (ArrangementManagerTests, BindingAnEmptyNodeMakesANewArrangement)
{
    auto& manager = bindProject (juce::ValueTree (ModelIds::ARRANGEMENTMANAGER));
    ASSERT_EQ (manager.getNumArrangements(), 1);
    EXPECT_EQ (boundName (manager), "New Arrangement");
    EXPECT_EQ ((int) manager.getTree().getProperty (ModelIds::CurrentArrangement), 0);
    EXPECT_EQ (manager.getCurrentArrangementIndex(), 0);
    EXPECT_EQ (manager.getArrangement().getNumScenes(), 1);
    EXPECT_TRUE (manager.getArrangement().getScene (0)->isActive());
    // The current scene tree is reached through a static call, so binding a project must update it
    // along with the manager.
    EXPECT_EQ (Arrangement::getCurrentSceneTree(), manager.getCurrentArrangementTree().getChild (0));
}

TEST_F (ArrangementManagerTests, LoadingBindsTheFirstArrangementAndNamesIt)
{
    juce::ValueTree node (ModelIds::ARRANGEMENTMANAGER);
    // Index 1 is valid for two arrangements, so finding 0 later shows that loading resets the
    // stored index and does not merely repair a bad one.
    node.setProperty (ModelIds::CurrentArrangement, 1, nullptr);
    node.appendChild (juce::ValueTree (ModelIds::ARRANGEMENT), nullptr);
    node.appendChild (juce::ValueTree (ModelIds::ARRANGEMENT), nullptr);

    auto& manager = bindProject (node);
    // Comparing value trees tests for the same underlying node, not equal contents, so the second
    // arrangement could not pass for the first.
    EXPECT_EQ (manager.getCurrentArrangementTree(), node.getChild (0));
    EXPECT_EQ ((int) node.getProperty (ModelIds::CurrentArrangement), 0);
    // The first arrangement had no scene: it gets an untitled one.
    EXPECT_EQ (node.getChild (0).getNumChildren(), 1);
}

TEST_F (ArrangementManagerTests, AddingMovingAndRemovingArrangements)
{
    auto& manager = bindArrangements (3);

    manager.addArrangement ("D");
    EXPECT_EQ (boundName (manager), "D");
    EXPECT_EQ (manager.getCurrentArrangementIndex(), 3);

    // D goes from index 3 to 0 and the stored index has to follow it, giving D, A, B, C.
    manager.moveArrangement (3, 0);
    EXPECT_EQ (boundName (manager), "D");
    EXPECT_EQ ((int) manager.getTree().getProperty (ModelIds::CurrentArrangement), 0);

    // Removing the current arrangement makes the next one current.
    manager.removeArrangement (manager.getCurrentArrangementTree());
    EXPECT_EQ (boundName (manager), "A");

    // Removing another arrangement keeps the current one current.
    manager.getTree().setProperty (ModelIds::CurrentArrangement, 2, nullptr);
    // Writing the property is enough to rebind: C is current at once, without pumping.
    EXPECT_EQ (boundName (manager), "C");
    // Taking A out of A, B, C leaves B, C, so the index of C drops from 2 to 1.
    manager.removeArrangement (manager.getTree().getChild (0));
    EXPECT_EQ (boundName (manager), "C");
    EXPECT_EQ ((int) manager.getTree().getProperty (ModelIds::CurrentArrangement), 1);

    // Removing the last one: the first becomes current once the posted job ran.
    manager.removeArrangement (manager.getCurrentArrangementTree());
    EXPECT_TRUE (pumpUntil ([&] { return boundName (manager) == "B"; }));
    EXPECT_EQ (manager.getCurrentArrangementIndex(), 0);

    // This node was never a child of the manager, so nothing is removed and B remains.
    manager.removeArrangement (juce::ValueTree (ModelIds::ARRANGEMENT));
    EXPECT_EQ (manager.getNumArrangements(), 1);
}

TEST_F (ArrangementManagerTests, SwitchingSelectsTheStartUpScene)
{
    auto& manager = bindArrangements (2);
    // A value tree is a handle on shared data, so this one sees the changes the manager makes
    // later.
    auto second = manager.getTree().getChild (1);
    second.appendChild (makeSceneNode(), nullptr);
    Arrangement::toggleStartUpScene (second.getChild (1));

    // The thread is joined before pumping starts, so the request comes from another thread while
    // the wait for its effect stays on this one.
    std::thread ([&manager] { manager.switchToArrangement (1); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return boundName (manager) == "B"; }));
    EXPECT_EQ ((int) second.getProperty (ModelIds::CurrentScene), 1);
    EXPECT_TRUE (manager.getArrangement().getScene (1)->isActive());

    // With two arrangements the valid indices are 0 and 1; these lie beyond either end.
    for (int index : {5, -1})
    {
        manager.switchToArrangement (index);
        // Gives a wrongly posted switch the chance to run; without it the check could pass too
        // early.
        pumpFor (10);
        EXPECT_EQ (boundName (manager), "B");
    }
}

TEST_F (ArrangementManagerTests, LearnedMessagesSwitchArrangements)
{
    auto& manager = bindArrangements (3);
    auto arrangements = manager.getTree();

    manager.setMidiLearnTarget (arrangements.getChild (2));
    // Note-offs and silent note-ons leave the learn pending.
    manager.assignMidiMessage ("Keys", juce::MidiMessage::noteOff (1, 60));
    // By MIDI convention a note-on with velocity 0 means note-off.
    manager.assignMidiMessage ("Keys", noteOn (1, 60, 0));
    EXPECT_EQ (manager.getMidiLearnTarget(), arrangements.getChild (2));

    manager.assignMidiMessage ("Keys", noteOn (1, 60));
    // The stored text starts with the device name and ends with the note number, 60; the velocity
    // of 100 is not part of it.
    EXPECT_EQ (arrangements.getChild (2).getProperty (ModelIds::MidiAssignment).toString(), "Keys;1;1;60");
    EXPECT_FALSE (manager.getMidiLearnTarget().isValid());

    // The learn ended with the previous message, so the same call now switches instead of
    // assigning.
    manager.assignMidiMessage ("Keys", noteOn (1, 60));
    EXPECT_TRUE (pumpUntil ([&] { return boundName (manager) == "C"; }));

    // Learning the same message for A takes it away from C, with a notice.
    manager.setMidiLearnTarget (arrangements.getChild (0));
    manager.assignMidiMessage ("Keys", noteOn (1, 60));
    EXPECT_EQ (arrangements.getChild (2).getProperty (ModelIds::MidiAssignment).toString(), "");
    EXPECT_EQ (arrangements.getChild (0).getProperty (ModelIds::MidiAssignment).toString(), "Keys;1;1;60");
    EXPECT_EQ (notices.notices, juce::StringArray ({"Midi Message Used Twice"}));

    // Learning it again for A shows nothing.
    manager.setMidiLearnTarget (arrangements.getChild (0));
    manager.assignMidiMessage ("Keys", noteOn (1, 60));
    // A already owned the message, so no other arrangement loses it and the count stays at the one
    // earlier notice.
    EXPECT_EQ (notices.notices.size(), 1);

    manager.assignMidiMessage ("Keys", noteOn (1, 60));
    EXPECT_TRUE (pumpUntil ([&] { return boundName (manager) == "A"; }));

    // Another device, or the current arrangement's own message, changes nothing.
    manager.assignMidiMessage ("Pads", noteOn (1, 60));
    manager.assignMidiMessage ("Keys", noteOn (1, 60));
    pumpFor (10);
    EXPECT_EQ (boundName (manager), "A");
}

TEST_F (ArrangementManagerTests, ReorderingOrEditingAssignmentsCancelsALearn)
{
    auto& manager = bindArrangements (2);
    manager.setMidiLearnTarget (manager.getTree().getChild (1));
    // A moves past the target B. The learn is dropped although B still exists.
    manager.moveArrangement (0, 1);
    EXPECT_FALSE (manager.getMidiLearnTarget().isValid());

    manager.setMidiLearnTarget (manager.getTree().getChild (1));
    // The edit is made to A while B is the target: a change to another arrangement's assignment
    // cancels the learn too.
    manager.getTree().getChild (0).setProperty (ModelIds::MidiAssignment, "Keys;2;1;7", nullptr);
    EXPECT_FALSE (manager.getMidiLearnTarget().isValid());

    // A stored text that does not parse matches nothing.
    manager.getTree().getChild (1).setProperty (ModelIds::MidiAssignment, "Keys;2;1", nullptr);
    manager.assignMidiMessage ("Keys", juce::MidiMessage::controllerEvent (1, 7, 5));
    EXPECT_TRUE (pumpUntil ([&] { return manager.getCurrentArrangementIndex() == 0; }));
}

TEST_F (ArrangementManagerTests, DeviceReferences)
{
    auto& manager = bindArrangements (2);
    auto scene = manager.getTree().getChild (1).getChild (0);

    // Mapping input 0 uses the device twice, input 1 uses another device.
    auto twice = makeMappingInputNode();
    addInput (twice, "Pitch", InputType::movement, 30001);
    addInput (twice, "ButtonA", InputType::qualifier, 30001);
    auto once = makeMappingInputNode();
    addInput (once, "Pitch", InputType::movement, 30002);
    list (scene, ModelIds::MAPPINGINPUTLIST).appendChild (twice, nullptr);
    list (scene, ModelIds::MAPPINGINPUTLIST).appendChild (once, nullptr);

    auto feedback = makeMappingOutputNode (1);
    feedback.appendChild (
        juce::ValueTree (ModelIds::DEVICEFEEDBACKOUTPUT).setProperty (DeviceIds::DeviceUniqueId, 30001, nullptr),
        nullptr);
    list (scene, ModelIds::MAPPINGOUTPUTLIST).appendChild (feedback, nullptr);
    juce::ValueTree instrument (ModelIds::INSTRUMENT);
    instrument.appendChild (
        juce::ValueTree (ModelIds::INPUTIDENTIFIER).setProperty (DeviceIds::DeviceUniqueId, 30001, nullptr), nullptr);
    list (scene, ModelIds::INSTRUMENTLIST).appendChild (instrument, nullptr);
    // Both mapping inputs are connected to the one feedback output, so removing that output must
    // clear both connections.
    Scene::connect (scene, idOf (list (scene, ModelIds::MAPPINGINPUTLIST).getChild (0)), idOf (feedback), 0, nullptr);
    Scene::connect (scene, idOf (list (scene, ModelIds::MAPPINGINPUTLIST).getChild (1)), idOf (feedback), 0, nullptr);

    // Two inputs in the first mapping, one feedback output and one instrument make four.
    EXPECT_EQ (manager.countDeviceReferences (30001), 4);
    EXPECT_EQ (manager.countDeviceReferences (30002), 1);

    // The device manager asks the manager through its hooks.
    manager.replaceDeviceReferences (30002, 30003);
    EXPECT_EQ (manager.countDeviceReferences (30003), 1);
    manager.replaceDeviceReferences (30001, 30004);
    // Of the four references to 30001 three move to 30004, which leaves the one in the feedback
    // output.
    EXPECT_EQ (manager.countDeviceReferences (30001), 1) << "feedback outputs keep their device";
    // Undoes the replacement, so that the removal below meets all four references again.
    manager.replaceDeviceReferences (30004, 30001);

    manager.removeDeviceReferences (30001);
    // The mapping that used the device twice is deleted as a whole; the one left is on 30003.
    EXPECT_EQ (list (scene, ModelIds::MAPPINGINPUTLIST).getNumChildren(), 1);
    EXPECT_EQ (list (scene, ModelIds::MAPPINGOUTPUTLIST).getNumChildren(), 0);
    EXPECT_EQ (list (scene, ModelIds::INSTRUMENTLIST).getNumChildren(), 0);
    EXPECT_EQ (list (scene, ModelIds::CONNECTEDNODELIST).getNumChildren(), 0);
    EXPECT_EQ (manager.countDeviceReferences (30001), 0);
    EXPECT_EQ (manager.countDeviceReferences (30003), 1);
}

TEST_F (ArrangementManagerTests, RemovingAUsedDeviceAsksAndDeletesItsMappings)
{
    // Not called manager as in the other tests, because here that name is needed for the fixture's
    // device manager.
    auto& arrangements = bindArrangements (1);
    juce::ValueTree device (ModelIds::DEVICE);
    device.setProperty (DeviceIds::DeviceType, MappingTestDevice::typeName.toString(), nullptr);
    device.setProperty (DeviceIds::DeviceUniqueId, deviceId, nullptr);
    root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (device, nullptr);
    manager->loadDevices (root);
    // The device is not there as soon as loadDevices returns, so the test pumps until it can be
    // looked up.
    ASSERT_TRUE (pumpUntil ([&] { return manager->getDevice (deviceId) != nullptr; }));
    deviceNodes.add (device);
    auto scene = arrangements.getCurrentArrangementTree().getChild (0);
    addMappingInput (scene);
    // The question depends on the device being in use, so this reference has to exist before
    // removal is tried.
    ASSERT_EQ (arrangements.countDeviceReferences (deviceId), 1);

    manager->selectDevice (deviceNodes[0]);
    // The preset answer is still 0: removal reports false and the mapping input survives.
    EXPECT_FALSE (manager->removeCurrentDevice());
    EXPECT_EQ (notices.questions, juce::StringArray ({"Device Is Used In Project"}));
    EXPECT_EQ (list (scene, ModelIds::MAPPINGINPUTLIST).getNumChildren(), 1);

    notices.answer = 1;
    manager->selectDevice (deviceNodes[0]);
    EXPECT_TRUE (manager->removeCurrentDevice());
    EXPECT_EQ (list (scene, ModelIds::MAPPINGINPUTLIST).getNumChildren(), 0);
    sync();
}
