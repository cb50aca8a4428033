// The MIDI-learn field as a user meets it: double-clicked and right-clicked
// with xdotool in a real window under Xvfb, and MIDI arriving from the remote
// control's input thread while the field listens.

#include "editors/ProjectWindowFixture.h"
#include "outputs/ZarvinMidiControl.h"
#include "outputs/views/MIDIAssignComponent.h"
#include "support/PopupMenuInput.h"

#include <thread>

namespace
{
using namespace zarvin::test;

/** Fields for the first two arrangements, one above the other. */
struct Fields : juce::Component
{
    // Each field gets its arrangement's node. ValueTree handles share their data, so a field and a
    // test reading the same node see the same properties.
    Fields (const juce::ValueTree& first, const juce::ValueTree& second)
        : a (first)
        , b (second)
    {
        addAndMakeVisible (a);
        addAndMakeVisible (b);
    }
    void resized() override
    {
        a.setBounds (0, 0, getWidth(), 30);
        b.setBounds (0, 30, getWidth(), 30);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }

    MIDIAssignComponent a, b;
};

// Each test starts with two arrangements, an open input called "Faders" and a window with one
// field per arrangement. Mouse input reaches the fields through the window, while MIDI goes
// straight into the remote control.
class MIDIAssignComponentTest : public ProjectWindowTest
{
protected:
    void SetUp() override
    {
        // The project has to be bound before the fields are built, because they take children 0
        // and 1 of the arrangement tree.
        bindProject ({{"Live", {"A"}}, {"Encore", {"B"}}});
        plugIn ("Faders");
        const auto manager = ArrangementManager::getInstance()->getTree();
        fields = std::make_unique<Fields> (manager.getChild (0), manager.getChild (1));
        // A height of 60 gives each field its full row of 30 pixels.
        show (*fields, 300, 60);
    }

    void TearDown() override
    {
        // A test can end while a field still listens, for instance after a failed ASSERT, so
        // learning is cancelled while the fields still exist.
        ArrangementManager::getInstance()->cancelMidiLearn();
        fields.reset();
    }

    juce::ValueTree node (int index) { return ArrangementManager::getInstance()->getTree().getChild (index); }

    void doubleClick (MIDIAssignComponent& field)
    {
        DesktopInput::doubleClick (field);
        pumpFor (100);
        // Without this wait, a second call straight afterwards could be taken as more clicks of
        // the same double-click. Two tests call this twice in a row.
        DesktopInput::waitOutDoubleClick();
    }

    /** A message as a MIDI controller's input thread delivers it. */
    void playOnController (const juce::String& device, const juce::MidiMessage& message)
    {
        // The lambda captures by reference, which works because join() keeps both arguments alive
        // until the call is over. The field may change only later, on the message thread, so
        // callers pump until it does.
        std::thread input ([&] { remote->handleIncomingMidiMessageFrom (device, message); });
        input.join();
    }

    /** Makes the controller named an input the remote control has open. */
    void plugIn (const juce::String& device)
    {
        // The same text serves as the device's name and identifier. Calling timerCallback()
        // directly makes the control look at the list now instead of at its next timer tick.
        connected.add ({device, device});
        remote->timerCallback();
    }

    /** A remote control that opens whatever controllers are connected. */
    std::unique_ptr<ZarvinMidiControl> makeRemote()
    {
        // The first function reads the fixture's list anew on each call, so later edits to it are
        // seen. The second returns a shared int as the open port's handle, so no system MIDI
        // device is involved.
        return std::make_unique<ZarvinMidiControl> (ZarvinMidiControl::InputPorts{
            [this] { return connected; },
            [] (const juce::MidiDeviceInfo&, ZarvinMidiControl&) { return std::make_shared<int> (0); }});
    }

    // Declared before the remote control, whose functions read this list: it is built first and
    // destroyed last.
    juce::Array<juce::MidiDeviceInfo> connected;
    std::unique_ptr<ZarvinMidiControl> remote = makeRemote();
    std::unique_ptr<Fields> fields;
};

TEST_F (MIDIAssignComponentTest, AMessageWhileListeningFillsTheField)
{
    EXPECT_EQ (fields->a.getDisplayText(), "Double-click to assign");
    DesktopInput::saveToGallery (*fields, "midi-learn-unassigned", gallery());

    doubleClick (fields->a);
    ASSERT_TRUE (fields->a.isListening());
    EXPECT_EQ (fields->a.getDisplayText(), "Listening for MIDI...");
    DesktopInput::saveToGallery (*fields, "midi-learn-listening", gallery());

    playOnController ("Faders", juce::MidiMessage::controllerEvent (2, 7, 64));
    ASSERT_TRUE (pumpUntil ([&] { return !fields->a.isListening(); }));
    EXPECT_EQ (fields->a.getDisplayText(), "Faders | CC | 2 | 7");
    // The stored form is device;type;channel;number. Type 2 is shown as CC, so "Faders;2;2;7"
    // reads "Faders | CC | 2 | 7".
    EXPECT_EQ (node (0)[ModelIds::MidiAssignment].toString(), "Faders;2;2;7");
    DesktopInput::saveToGallery (*fields, "midi-learn-assigned", gallery());
}

TEST_F (MIDIAssignComponentTest, WithoutAMidiInputTheFieldSaysSoUntilOneIsPluggedIn)
{
    // The controller unplugged: the control closes what it had open.
    connected.clear();
    // The new control is built while the list is empty. The assignment then destroys the old
    // control, which had "Faders" open.
    remote = makeRemote();
    ASSERT_FALSE (ZarvinMidiControl::isAnyInputOpen());

    doubleClick (fields->a);
    ASSERT_TRUE (fields->a.isListening());
    // A field can listen without any input being open; only its text tells the two situations
    // apart.
    EXPECT_EQ (fields->a.getDisplayText(), "No MIDI input connected");
    DesktopInput::saveToGallery (*fields, "midi-learn-no-input", gallery());

    // A controller plugged in while the field waits: it listens, and learns from it.
    plugIn ("Keys");
    ASSERT_TRUE (pumpUntil ([&] { return fields->a.getDisplayText() == "Listening for MIDI..."; }));
    playOnController ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_TRUE (pumpUntil ([&] { return !fields->a.isListening(); }));
    EXPECT_EQ (fields->a.getDisplayText(), "Keys | NOTE | 1 | 60");
}

TEST_F (MIDIAssignComponentTest, OnlyOneFieldListens)
{
    doubleClick (fields->a);
    doubleClick (fields->b);
    EXPECT_FALSE (fields->a.isListening());
    EXPECT_TRUE (fields->b.isListening());

    // "Keys" was never plugged in here. The message is handed directly to the remote control, so
    // the name is just the text that ends up in the assignment.
    playOnController ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_TRUE (pumpUntil ([&] { return !fields->b.isListening(); }));
    EXPECT_EQ (fields->b.getDisplayText(), "Keys | NOTE | 1 | 60");
    EXPECT_EQ (node (0)[ModelIds::MidiAssignment].toString(), "");
}

TEST_F (MIDIAssignComponentTest, ASecondDoubleClickEndsListeningWithoutAssigning)
{
    doubleClick (fields->a);
    doubleClick (fields->a);
    EXPECT_FALSE (fields->a.isListening());

    playOnController ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // No change is expected, so there is no condition to wait for; 200 ms gives a wrong assignment
    // time to show up.
    pumpFor (200);
    EXPECT_EQ (node (0)[ModelIds::MidiAssignment].toString(), "");
    EXPECT_EQ (fields->a.getDisplayText(), "Double-click to assign");
}

TEST_F (MIDIAssignComponentTest, ALongDeviceNameIsShortened)
{
    // The name has 30 characters; the field shows its first 21 followed by three dots. Type 1 is
    // shown as NOTE.
    node (0).setProperty (ModelIds::MidiAssignment, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234;1;3;60", nullptr);
    EXPECT_EQ (fields->a.getDisplayText(), "ABCDEFGHIJKLMNOPQRSTU... | NOTE | 3 | 60");
}

TEST_F (MIDIAssignComponentTest, RemoveAssignmentFromTheRightClickMenu)
{
    node (0).setProperty (ModelIds::MidiAssignment, "Faders;2;2;7", nullptr);
    ASSERT_EQ (fields->a.getDisplayText(), "Faders | CC | 2 | 7");

    // The last entry of the right-click menu.
    ASSERT_TRUE (chooseFromMenuUntil ([&] { DesktopInput::click (fields->a, 3); }, -1,
                                      [&] { return node (0)[ModelIds::MidiAssignment].toString().isEmpty(); }));
    EXPECT_EQ (fields->a.getDisplayText(), "Double-click to assign");
    // The setup wrote the assignment with a null undo manager, so an undo step found here could
    // only come from the menu's removal.
    EXPECT_FALSE (getGlobalUndoManager()->canUndo());
}
} // namespace
