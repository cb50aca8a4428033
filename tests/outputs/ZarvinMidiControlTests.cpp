/*
 * Runs the MIDI remote control against fake input ports and checks which ports it opens, which
 * message it learns for an arrangement and which arrangement that message then selects. Messages
 * come in on a thread of their own, while their effect on the project tree shows after the message
 * loop has run, so the tests pump before they look. Scans for inputs are mostly made by calling
 * the timer callback by hand, which keeps their number known. The later tests cover the real
 * system ports, what is logged while no sequencer is there, and the switch channels taken from the
 * settings.
 */
#include "core/DialogService.h"
#include "model/SceneTestFixture.h"
#include "outputs/PrivateTempFolder.h"
#include "outputs/SwitchRecorder.h"
#include "outputs/ZarvinMidiControl.h"
#include "platform/MidiSequencer.h"
#include "support/CapturedOutput.h"

#include <thread>

using namespace zarvin::test;

namespace
{
// One string holds content, order and count, so a single comparison checks them together and a
// failure prints the whole list.
std::string joined (const juce::StringArray& names)
{
    return names.joinIntoString (", ").toStdString();
}

/** MIDI inputs standing in for the system's: listed by name, opened through
    the control's seam; an opened port delivers on its own thread. */
struct FakeMidiInputs
{
    // The functions capture this object, and the deleter of an opened port writes to it too, so it
    // has to outlive the control and its ports.
    ZarvinMidiControl::InputPorts ports()
    {
        return {[this]
                {
                    juce::Array<juce::MidiDeviceInfo> devices;
                    for (const auto& name : listed)
                        devices.add ({name, "id-" + name});
                    return devices;
                },
                [this] (const juce::MidiDeviceInfo& device, ZarvinMidiControl&) -> std::shared_ptr<void>
                {
                    // Noted before the outcome is decided, so a failed attempt counts as well.
                    openAttempts.add (device.name);

                    if (failOnce.contains (device.name))
                    {
                        // Taking the name out makes the next attempt succeed; the empty pointer
                        // returned here stands for a failed open.
                        failOnce.removeString (device.name);
                        return {};
                    }

                    // The deleter stays with the pointer when it is converted to shared_ptr<void>,
                    // so the name lands in the closed list when the last owner lets go.
                    return std::shared_ptr<juce::String> (new juce::String (device.name),
                                                          [this] (juce::String* name)
                                                          {
                                                              closed.add (*name);
                                                              delete name;
                                                          });
                }};
    }

    /** Delivers the messages from the named input, on a thread of their own, as a MIDI driver does. */
    static void play (ZarvinMidiControl& control, const juce::String& deviceName,
                      std::initializer_list<juce::MidiMessage> messages)
    {
        // Joined before returning, which is why capturing by reference is enough. On return the
        // control has been handed the messages, but what it passed on to the message thread may
        // still be waiting. No port needs to be open under the given name.
        std::thread (
            [&]
            {
                for (const auto& message : messages)
                    control.handleIncomingMidiMessageFrom (deviceName, message);
            })
            .join();
    }

    // The first two are set by a test to steer listing and opening; the last two are filled in as
    // the control opens and releases ports.
    juce::StringArray listed, failOnce, openAttempts, closed;
};

// Answers a question with 0 and keeps the titles of notices, so a test can count what the user
// would have been told.
struct NoticeRecorder : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 0; }
    void noticeShown (const juce::String& title, const juce::String&, DialogService::Icon) override
    {
        notices.add (title);
    }
    juce::StringArray notices;
};

struct ZarvinMidiControlTests : SceneTest
{
    /** Arrangements A, B, C, each with one scene; A is current. */
    ArrangementManager& bindArrangements()
    {
        juce::ValueTree node (ModelIds::ARRANGEMENTMANAGER);

        for (auto name : {"A", "B", "C"})
        {
            juce::ValueTree arrangement (ModelIds::ARRANGEMENT);
            arrangement.setProperty (ModelIds::Name, name, nullptr);
            arrangement.appendChild (makeSceneNode(), nullptr);
            node.appendChild (arrangement, nullptr);
        }

        return bindProject (node);
    }

    // A missing property reads as an empty string, so empty means that no message is assigned.
    static juce::String assignmentOf (ArrangementManager& manager, int index)
    {
        return manager.getTree().getChild (index).getProperty (ModelIds::MidiAssignment).toString();
    }

    FakeMidiInputs inputs;
    NoticeRecorder notices;
    // Declared after the recorder it refers to: members are destroyed in reverse order, so the
    // answerer goes first.
    DialogService::ScopedAnswerer answerer{notices};
};
} // namespace

TEST_F (ZarvinMidiControlTests, OpensEveryInputButItsOwnPortOnce)
{
    inputs.listed = {"Keys", "Zarvin", "Pads"};
    inputs.failOnce = {"Pads"};

    {
        ZarvinMidiControl control (inputs.ports());
        // Construction by itself opens nothing; that is left to the first tick.
        EXPECT_TRUE (inputs.openAttempts.isEmpty());

        // The timer opens what is listed.
        ASSERT_TRUE (pumpUntil ([&] { return control.getOpenInputNames().contains ("Keys"); }));
        // From here on ticks are made by hand, so the attempts counted below belong to known
        // scans.
        control.stopTimer();
        EXPECT_EQ (joined (control.getOpenInputNames()), "Keys");

        // An input that failed to open is tried again at the next tick.
        control.timerCallback();
        EXPECT_EQ (joined (control.getOpenInputNames()), "Keys, Pads");
        EXPECT_EQ (joined (inputs.openAttempts), "Keys, Pads, Pads");

        // Open inputs are not opened again; one listed later is.
        inputs.listed.add ("Drums");
        control.timerCallback();
        // A second tick with an unchanged list would show up as a repeated name in the attempts.
        control.timerCallback();
        EXPECT_EQ (joined (inputs.openAttempts), "Keys, Pads, Pads, Drums");
        EXPECT_FALSE (inputs.openAttempts.contains ("Zarvin"));
        EXPECT_TRUE (inputs.closed.isEmpty());
    }

    // Every opened input is closed with the control.
    inputs.closed.sort (false);
    // Compared after sorting, as the order in which the ports are closed does not matter.
    EXPECT_EQ (joined (inputs.closed), "Drums, Keys, Pads");
}

TEST_F (ZarvinMidiControlTests, LearnedMessagesSwitchArrangements)
{
    auto& manager = bindArrangements();
    inputs.listed = {"Keys", "Zarvin"};
    ZarvinMidiControl control (inputs.ports());
    control.timerCallback();

    // Learning B: only an assignable message is learned.
    manager.setMidiLearnTarget (manager.getTree().getChild (1));
    // The first four are passed over while the target stays set: a note-on with velocity 0 counts
    // as a note-off, and pitch wheel and clock are not assignable. The fifth, note 60, is the one
    // learned.
    FakeMidiInputs::play (control, "Keys",
                          {juce::MidiMessage::noteOff (1, 61), juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0),
                           juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::midiClock(),
                           juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)});
    ASSERT_TRUE (pumpUntil ([&] { return assignmentOf (manager, 1).isNotEmpty(); }));
    // The text starts with the input's name and ends with the note number. The velocity of 100 is
    // not part of it, so the same note matches at another strength.
    EXPECT_EQ (assignmentOf (manager, 1), "Keys;1;1;60");
    EXPECT_FALSE (manager.getMidiLearnTarget().isValid());
    // Learning a message does not also carry out the switch.
    EXPECT_EQ (manager.getCurrentArrangementIndex(), 0);

    // The learned message selects B; others, and the same from the own port, select nothing.
    SwitchRecorder switches (manager.getTree());
    // Each of these differs from the learned message in one respect: the channel, the note, or the
    // velocity of 0.
    FakeMidiInputs::play (control, "Keys",
                          {juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100),
                           juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100),
                           juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0)});
    FakeMidiInputs::play (control, "Zarvin", {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)});
    // The input's name has to match as a whole; one that merely begins with "Keys" is another
    // input.
    FakeMidiInputs::play (control, "Keys 2", {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)});
    FakeMidiInputs::play (control, "Keys", {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)});
    ASSERT_TRUE (pumpUntil ([&] { return manager.getCurrentArrangementIndex() == 1; }));
    // Leaves time for an unwanted further switch to show before the changes are counted.
    pumpFor (20);
    EXPECT_EQ (joined (switches.arrangementChanges()), "arrangement 1");

    // Learning the same message for C takes it away from B, with one notice.
    manager.setMidiLearnTarget (manager.getTree().getChild (2));
    // Velocity 90 instead of 100 still gives the same assignment text, which is why it collides
    // with B's.
    FakeMidiInputs::play (control, "Keys", {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)});
    ASSERT_TRUE (pumpUntil ([&] { return assignmentOf (manager, 2).isNotEmpty(); }));
    EXPECT_EQ (assignmentOf (manager, 2), "Keys;1;1;60");
    EXPECT_EQ (assignmentOf (manager, 1), "");
    EXPECT_EQ (joined (notices.notices), "Midi Message Used Twice");

    FakeMidiInputs::play (control, "Keys", {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)});
    EXPECT_TRUE (pumpUntil ([&] { return manager.getCurrentArrangementIndex() == 2; }));
}

TEST_F (ZarvinMidiControlTests, MessagesPostedAfterTheControlOrTheProjectWentAreHarmless)
{
    inputs.listed = {"Keys"};
    auto control = std::make_unique<ZarvinMidiControl> (inputs.ports());
    control->timerCallback();

    // No project: nothing is made to receive the message.
    FakeMidiInputs::play (*control, "Keys", {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)});
    // The message loop has not run since the message came in, so anything posted for it is
    // delivered by the pumping below, after the control is gone.
    control.reset();
    pumpFor (20);
    // Handling the message must not create a manager as a side effect.
    EXPECT_EQ (ArrangementManager::getInstanceWithoutCreating(), nullptr);
}

TEST_F (ZarvinMidiControlTests, TheSystemsInputsAreCheckedBeforeUse)
{
    // This machine may have no MIDI inputs at all: listing and opening then give nothing.
    auto ports = ZarvinMidiControl::systemInputPorts();
    ZarvinMidiControl control (ports);
    control.timerCallback();
    EXPECT_EQ (control.getOpenInputNames().size(), ports.listDevices().size());
    // An identifier that no device has gives a null pointer, as a failed open does.
    EXPECT_EQ (ports.openDevice ({"No Such Input", "no-such-input"}, control), nullptr);
}

TEST_F (ZarvinMidiControlTests, InputsThatCannotBeListedAreLoggedOnceNotAtEveryScan)
{
    inputs.listed = {"Keys"};
    auto ports = inputs.ports();
    juce::String reason = "the sequencer is not there";
    int listings = 0;
    // Captured by reference, so emptying the text further down makes the inputs available again
    // for the same control.
    ports.unavailable = [&reason] { return reason; };
    // The capture copies the fake's listing function before the member is replaced, so the wrapper
    // calls the old function and not itself.
    ports.listDevices = [list = ports.listDevices, &listings]
    {
        ++listings;
        return list();
    };
    ZarvinMidiControl control (ports);

    // Outlives the capture, so the checks run once the error output is back to normal.
    std::string log;
    {
        CapturedOutput errors (2);
        for (int second = 0; second < 5; ++second)
            control.timerCallback();

        reason = {};
        control.timerCallback();
        control.timerCallback();
        log = errors.text();
    }

    EXPECT_EQ (CapturedOutput::count (log, "cannot list the MIDI inputs, the sequencer is not there"), 1) << log;
    EXPECT_EQ (CapturedOutput::count (log, "lists the MIDI inputs again"), 1) << log;
    // Seven ticks, but the five with a reason skip the listing; the last two list.
    EXPECT_EQ (listings, 2);
    EXPECT_EQ (joined (control.getOpenInputNames()), "Keys");
}

TEST_F (ZarvinMidiControlTests, TheSystemsInputsAreNotAskedForWhileThereIsNoSequencer)
{
    // Asking makes the ALSA library try the sequencer and print its failure each time.
    const bool missing = zarvin::platform::midiSequencerError() != 0;
    std::string log;
    {
        CapturedOutput errors (2);
        ZarvinMidiControl control (ZarvinMidiControl::systemInputPorts());
        for (int second = 0; second < 3; ++second)
            control.timerCallback();
        log = errors.text();
    }

    // Three ticks without a sequencer may name the device once, in the control's own line; output
    // from the library at each scan would raise the count.
    EXPECT_EQ (CapturedOutput::count (log, zarvin::platform::midiSequencerDevice), missing ? 1 : 0) << log;
    EXPECT_EQ (CapturedOutput::count (log, "ALSA"), missing ? 1 : 0) << log;
}

TEST_F (ZarvinMidiControlTests, SwitchChannelsFollowTheSettings)
{
    PrivateTempFolder folder;
    SettingsInterface settings (folder.get());
    // Registered before the control is made, since its constructor already has to find the channel
    // set below.
    SettingsInterface::setInstance (&settings);
    settings.setValue (SettingsIds::SceneSwitchMidiChannel, 5);

    {
        ZarvinMidiControl control (inputs.ports());
        EXPECT_EQ (control.getSceneSwitchChannel(), 5);
        // Not set so far, so the default holds.
        EXPECT_EQ (control.getArrangementSwitchChannel(), 2);

        settings.setValue (SettingsIds::ArrangementSwitchMidiChannel, 9);
        settings.setValue (SettingsIds::SceneSwitchMidiChannel, 3);
        // A setting that has nothing to do with MIDI must leave both channels as they are. The new
        // values are read without pumping, so a change takes effect within setValue.
        settings.setValue (SettingsIds::SceneNotesFontSize, 20);
        EXPECT_EQ (control.getSceneSwitchChannel(), 3);
        EXPECT_EQ (control.getArrangementSwitchChannel(), 9);
    }

    // The control no longer listens once it is gone.
    settings.setValue (SettingsIds::SceneSwitchMidiChannel, 4);
    // The settings object is local to this test; left registered, the pointer would dangle and the
    // next test would not start without settings.
    SettingsInterface::setInstance (nullptr);
}

TEST_F (ZarvinMidiControlTests, WithoutSettingsTheChannelsKeepTheirDefaults)
{
    // The defaults can be seen only if no earlier test left an instance behind.
    ASSERT_EQ (SettingsInterface::getInstance(), nullptr);
    ZarvinMidiControl control (inputs.ports());
    EXPECT_EQ (control.getSceneSwitchChannel(), 1);
    EXPECT_EQ (control.getArrangementSwitchChannel(), 2);
}
