// The instrument node, the instrument selector and the instrument pages as a
// performer meets them: a real window under Xvfb with the canvas and the
// inspector host, real clicks from xdotool, and then the tree. Screenshots go
// to the gallery.

#include "../outputs/InstrumentTestFixture.h"
#include "CanvasTestFixture.h"
#include "core/DialogService.h"
#include "editors/canvas/InstrumentComponent.h"
#include "editors/devices/DeviceInputSelectorComponent.h"
#include "editors/instruments/ChordMachinePropertiesComponent.h"
#include "editors/instruments/InstrumentSelectorComponent.h"
#include "editors/instruments/NoteMatrixPropertiesComponent.h"
#include "model/InputIdentifier.h"
#include "outputs/InstrumentFactory.h"
#include "outputs/InstrumentIds.h"
#include "outputs/MidiOutputManager.h"
#include "support/DesktopInput.h"
#include "support/PopupMenuInput.h"
#include "ui/PropertiesContainerComponent.h"

#include <algorithm>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

/** The canvas above and the inspector host below, as the main window has them;
    an optional extra view sits in a column right of the canvas, covering none of its nodes. */
struct InstrumentWindow : public juce::Component
{
    // The canvas area belongs to the caller and the inspector host is a singleton, so this window
    // owns neither. It only lays them out as its children.
    explicit InstrumentWindow (juce::Component& canvasArea)
        : area (canvasArea)
    {
        setName ("Zarvin Instrument Editors Test");
        addAndMakeVisible (area);
        addAndMakeVisible (InspectorContainerComponent::getInstance());
    }

    // The inspector host is shared and outlives this window, so it is taken out before the
    // window's child list goes. The next window can then add it again.
    ~InstrumentWindow() override { removeChildComponent (InspectorContainerComponent::getInstance()); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }

    void resized() override
    {
        // The extra view gets its own width plus 20 pixels on each side. A view 140 wide in a
        // window 1300 wide leaves 1120 for the canvas, and the view covers x from 1140 to 1280.
        const int column = extra != nullptr ? extra->getWidth() + 40 : 0;
        area.setBounds (0, 0, getWidth() - column, 420);
        InspectorContainerComponent::getInstance()->setBounds (0, 420, getWidth(), getHeight() - 420);

        if (extra != nullptr)
            extra->setTopRightPosition (getWidth() - 20, 20);
    }

    // The view must have its size before this call, because resized() derives the column from its
    // width. The caller keeps ownership.
    void showExtra (juce::Component& view)
    {
        extra = &view;
        addAndMakeVisible (view);
        // Adding a child does not resize this window, so the layout is run by hand to narrow the
        // canvas.
        resized();
    }

    juce::Component& area;
    juce::Component* extra = nullptr;
};

// Joins three things for the tests: the window that takes real clicks, the virtual MIDI port that
// the instruments send to, and a reader that records what comes out of it. A playing test usually
// edits through the page, calls forgetAuditions(), feeds a device input, then calls deliver() and
// looks at notesPlayed().
class InstrumentEditorsWindowTest : public CanvasTest
{
protected:
    // The port is timed by midiClock, which is already constructed when this body runs. Queued
    // messages therefore come out when a test moves that clock, not as real time passes.
    InstrumentEditorsWindowTest()
    {
        host.makeInstruments();
        MidiOutputManager::getInstance()->createVirtualPort (midiClock);
    }

    // Runs after TearDown(), so the window is already gone. The order matters: first the page that
    // shows an instrument, then the arrangement with its instruments, then the port. The port also
    // has to go in this body, while the midiClock member it was given still exists.
    ~InstrumentEditorsWindowTest() override
    {
        InspectorContainerComponent::getInstance()->clearInspector();
        area.setArrangement ({});
        // The instruments end their notes before the port they send to goes.
        ArrangementManager::deleteInstance();
        sync();
        pumpFor (5);
        MidiOutputManager::deleteInstance();
        host.instrumentMaker = {};
    }

    void SetUp() override
    {
        window = std::make_unique<InstrumentWindow> (area);
        // A fatal failure here makes GoogleTest skip the test body, so no test clicks at a window
        // that is not on the display.
        ASSERT_TRUE (input::showWindow (*window, {0, 0, 1300, 900})) << "the window was never seen on the display";
        ASSERT_TRUE (pumpUntil ([this] { return canvas().isShowing(); }));
    }

    // Views that a test created as locals are already destroyed when this runs. The window goes
    // here, ahead of the fixture's destructor, because it refers to the canvas area without owning
    // it.
    void TearDown() override
    {
        input::release();
        pumpFor (50);
        window.reset();
    }

    void screenshot (const juce::String& name)
    {
        // Running the message loop for a moment lets pending repaints reach the display before the
        // picture is taken.
        pumpFor (150);
        EXPECT_TRUE (input::saveToGallery (*window, name, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    }

    // Button 1 is the left button and 3 the right, as xdotool counts them.
    void click (juce::Component& component, int button = 1)
    {
        // Two quick clicks on one spot would count as a double click. Waiting first keeps each
        // call a separate single click, even when a test clicks the same button twice.
        input::waitOutDoubleClick();
        input::click (component, button);
        pumpFor (150);
    }

    juce::ValueTree instruments (int sceneIndex = 0) const
    {
        return list (scene (sceneIndex), ModelIds::INSTRUMENTLIST);
    }

    /** Adds an instrument of the kind (0 chord machine, 1 note matrix) and waits for its node. */
    InstrumentComponent& addInstrument (int kind)
    {
        // The new node is expected at the end of the canvas's list, so the old count is its index.
        // With one node present, before is 1, the wait is for a count of 2, and node 1 is
        // returned.
        const int before = canvas().getNumInstrumentNodes();
        // No undo manager is passed, so this setup leaves no step in the undo history.
        Scene::addInstrument (scene(), kind, nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return canvas().getNumInstrumentNodes() == before + 1; }));
        return *canvas().getInstrumentNode (before);
    }

    /** Clicks a key of a keyboard: white keys below the black ones, black keys in their middle. */
    void clickKey (MidiNoteSelectorComponent& keyboard, int note)
    {
        const auto key = keyboard.getRectangleForKey (note);
        // A white key's rectangle also includes the part that neighbouring black keys overlap. On
        // a key 100 pixels high a white note is clicked 85 pixels down, clear of them, and a black
        // one 50 pixels down.
        const auto depth = juce::MidiMessage::isMidiNoteBlack (note) ? 0.5f : 0.85f;
        input::waitOutDoubleClick();
        input::clickAt (keyboard.localPointToGlobal (
            juce::Point<float> (key.getCentreX(), key.getY() + key.getHeight() * depth).roundToInt()));
        pumpFor (150);
    }

    template <typename Page>
    Page* page()
    {
        // Gives null when no page is open or when the page is of another type. The inspector is
        // asked anew on each call, so a polling loop notices when the page has been replaced.
        return dynamic_cast<Page*> (InspectorContainerComponent::getInstance()->getCurrentInspector().get());
    }

    /** Clicks an instrument's node and waits for its page. */
    template <typename Page>
    Page& inspect (InstrumentComponent& node)
    {
        // The returned reference holds only while this page stays the current one. After
        // clearInspector() a test has to call inspect() again and take its panels from the new
        // page.
        click (node);
        EXPECT_TRUE (pumpUntil ([this] { return page<Page>() != nullptr && page<Page>()->isShowing(); }));
        pumpFor (100);
        return *page<Page>();
    }

    /** Lets the auditions of edits sound out, then starts a fresh record of the port. */
    void forgetAuditions()
    {
        sync();
        pumpFor (50);
        // Clicking keys and buttons on a page plays notes whose endings may still be queued.
        // Moving the clock beyond the audition length makes those endings due, and the notify()
        // below lets the port see the new time.
        midiClock.advance (MidiNoteGroup::playLengthMs + 100);
        auto& port = *MidiOutputManager::getInstance()->getVirtualPort();
        port.notify();
        EXPECT_TRUE (pumpUntil (
            [&port]
            {
                // getNextDueMs() returns false once nothing is queued, which is the condition
                // waited for. The time it writes is not used.
                double dueMs = 0.0;
                return !port.getNextDueMs (dueMs);
            }));
        sync();
        pumpFor (50);
        // The mark is set last. Set any earlier, the late endings of auditions would count as part
        // of the new record.
        readerStart = reader.size();
    }

    /** What came out since forgetAuditions. */
    std::vector<Bytes> sentSinceStart() const
    {
        const auto all = reader.bytes();
        // The start is limited to the record's size so that the begin iterator can never lie past
        // the end. Before the first forgetAuditions() the start is 0 and the whole record is
        // returned.
        return std::vector<Bytes> (all.begin() + (std::ptrdiff_t) juce::jmin (readerStart, all.size()), all.end());
    }

    /** The messages as hexadecimal text, for failure messages. */
    static juce::String describe (const std::vector<Bytes>& messages)
    {
        // Each message becomes spaced hexadecimal bytes, for example "90 3c 64" for a note-on of
        // note 60 with velocity 100.
        juce::StringArray lines;

        for (const auto& m : messages)
            lines.add (juce::String::toHexString (m.data(), (int) m.size()));

        return lines.joinIntoString (", ");
    }

    /** The note numbers of the note-ons among what came out since forgetAuditions. */
    std::vector<int> notesPlayed() const
    {
        std::vector<int> notes;

        // Masking with 0xF0 drops the channel, so 0x90 and 0x98 both count as note-ons. A note-on
        // with velocity 0 means note-off in MIDI and is left out. The notes keep the order in
        // which they came out.
        for (const auto& m : sentSinceStart())
            if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0)
                notes.push_back (m[1]);

        return notes;
    }

    /** Moves the port's clock to each due message until count more came out. */
    bool deliver (size_t count)
    {
        // The count is of messages of every kind, not of notes, and is relative to the mark. With
        // 6 messages before the mark and a count of 3, the reader has to reach 9.
        return deliverQueued (midiClock, *MidiOutputManager::getInstance()->getVirtualPort(), reader,
                              readerStart + count);
    }

    /** Lets every queued message out (the clock moves well past any note length). */
    void deliverEverything()
    {
        // Unlike forgetAuditions() this leaves readerStart alone, so a test can afterwards examine
        // the notes and their endings together as one record.
        sync();
        pumpFor (50);
        midiClock.advance (60'000);
        MidiOutputManager::getInstance()->getVirtualPort()->notify();
        auto& port = *MidiOutputManager::getInstance()->getVirtualPort();
        EXPECT_TRUE (pumpUntil (
            [&port]
            {
                double dueMs = 0.0;
                return !port.getNextDueMs (dueMs);
            }));
        pumpFor (50);
    }

    // The index starts at 0. A ValueTree is a handle to shared data, so writing through the
    // returned chord changes the machine itself. An index out of range gives an invalid tree
    // rather than a crash.
    static juce::ValueTree chordOf (const juce::ValueTree& machine, int index)
    {
        return machine.getChildWithName (InstrumentIds::CHORDLIST).getChild (index);
    }

    // The numbers come in stored order, which several tests rely on. The property is a parameter
    // because chords keep their notes under MidiNumber and matrices under NoteNumber. An invalid
    // or empty list gives an empty vector.
    static std::vector<int> storedNotes (const juce::ValueTree& list, const juce::Identifier& numberProperty)
    {
        std::vector<int> numbers;

        for (const auto& note : list)
            numbers.push_back (note[numberProperty]);

        return numbers;
    }

    static std::vector<int> chordNotes (const juce::ValueTree& machine, int index)
    {
        return storedNotes (chordOf (machine, index).getChildWithName (InstrumentIds::NOTELIST),
                            InstrumentIds::MidiNumber);
    }

    static std::vector<int> matrixNotes (const juce::ValueTree& matrix)
    {
        return storedNotes (matrix.getChildWithName (InstrumentIds::NOTES), InstrumentIds::NoteNumber);
    }

    /** A real click on a row of a list. */
    void clickRow (juce::ListBox& list, int row)
    {
        input::waitOutDoubleClick();
        // Passing true asks for the row's position relative to the list box itself, which takes
        // scrolling into account. The reduced rectangle keeps the click off the row's edges.
        input::clickIn (list, list.getRowPosition (row, true).reduced (10, 2));
        pumpFor (100);
    }

    /** The pixels of the component as it draws itself now. */
    static int countWhitePixels (juce::Component& component)
    {
        // The snapshot is drawn afresh into an image, so the mouse pointer or another window
        // cannot disturb the count.
        const auto image = component.createComponentSnapshot (component.getLocalBounds());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (pixels.getPixelColour (x, y).getBrightness() > 0.95f &&
                    pixels.getPixelColour (x, y).getSaturation() < 0.05f)
                    ++count;

        return count;
    }

    /** A chord machine whose first chord holds the notes and plays on "Tap",
        with its page freshly opened. */
    juce::ValueTree addChordOnTap (std::initializer_list<int> notes)
    {
        auto& node = addInstrument (0);
        auto machine = node.getValueTree();
        listenTo (chordOf (machine, 0), "Tap", InputType::event);

        for (int note : notes)
            ChordMachine::addNoteToChord (chordOf (machine, 0), note);

        // The notes were written to the tree directly, after the canvas had opened a page for the
        // new node. Closing it makes inspect() build a page that reads the chord as it now is.
        InspectorContainerComponent::getInstance()->clearInspector();
        inspect<ChordMachineInspectorComponent> (node);
        return machine;
    }

    /** Makes a device input of the test device one of a combination's inputs. */
    void listenTo (const juce::ValueTree& holder, const juce::String& inputName, InputType type)
    {
        // The holder is whatever carries the combination, either one chord or a whole note matrix,
        // and not the combination itself.
        InputCombination::addInput (holder.getChildWithName (InstrumentIds::INPUTCOMBINATION), deviceId,
                                    MappingTestDevice::typeName.toString(), inputName, toInt (type));
        sync();
    }

    // Declared before the reader because the reader is constructed from it. Members are destroyed
    // in reverse order, so the clock also outlives the reader.
    ManualClock midiClock;
    PortReader reader{midiClock};
    // How many recorded messages to skip. It is an index into everything the reader has received,
    // which is never cut back.
    size_t readerStart = 0;
    std::unique_ptr<InstrumentWindow> window;
};

/** Answers every question with the button at a fixed index. */
struct FixedAnswer : DialogService::Answerer
{
    explicit FixedAnswer (int buttonIndex)
        : index (buttonIndex)
    {
    }

    int answerQuestion (const DialogService::Question& question) override
    {
        // The wording is kept so that a test can check which question was put, as well as what the
        // answer did.
        asked.add (question.title + ": " + question.message);
        return DialogService::resultForButton (index, question.buttons.size());
    }

    // Counts the question's buttons from 0. For the Clear Chord question 0 confirms and 1
    // declines.
    int index;
    juce::StringArray asked;
};
} // namespace

// Checks the node against its exact pixel layout, then checks that its text colour reacts to the
// label colour.
TEST_F (InstrumentEditorsWindowTest, TheNodeShowsItsKindChannelAndPortAndFollowsItsColour)
{
    auto& machine = addInstrument (0);
    auto& matrix = addInstrument (1);
    ASSERT_TRUE (pumpUntil ([&] { return machine.isShowing() && matrix.isShowing(); }));

    EXPECT_EQ (machine.getWidth(), 140);
    EXPECT_EQ (machine.getHeight(), 80);
    EXPECT_EQ (machine.typeText, "Chord Machine");
    EXPECT_EQ (matrix.typeText, "Note Matrix");

    // The numbers leave 5 pixels free at the right of the node, which is 140 wide: 90 + 45, 117 +
    // 18 and 5 + 130 all end at 135. The solo button ends at 114, 3 pixels before the mute button.
    // The name ends at 60 + 20 = 80, the node's bottom edge.
    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
        {&machine.channelBox, {90, 26, 45, 14}},    {&machine.channelCaption, {5, 26, 84, 14}},
        {&machine.portNameLabel, {90, 43, 45, 14}}, {&machine.portCaption, {5, 43, 84, 14}},
        {&machine.muteButton, {117, 5, 18, 18}},    {&machine.soloButton, {96, 5, 18, 18}},
        {&machine.nameLabel, {5, 60, 130, 20}}};

    for (const auto& [component, bounds] : layout)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    EXPECT_EQ (machine.channelBox.label.getText(), "1") << "the engine's default channel";

    // Text has to stay readable on its background, so a white label takes black text and a dark
    // blue one takes white. Colours are stored as hexadecimal text with alpha first.
    const std::pair<const char*, juce::Colour> colours[] = {{"ffffffff", juce::Colour (0xff000000)},
                                                            {"ff00008b", juce::Colour (0xffffffff)}};

    for (const auto& [stored, expectedText] : colours)
    {
        // The expectations follow without running the message loop, so the node has to recolour
        // its labels while the property is being set.
        machine.getValueTree().setProperty (InstrumentIds::LabelColour, stored, nullptr);
        EXPECT_EQ (machine.nameLabel.findColour (juce::Label::textColourId), expectedText) << stored;
        EXPECT_EQ (machine.channelCaption.findColour (juce::Label::textColourId), expectedText) << stored;
    }

    // A legacy note matrix has no icon, no type text and no page.
    juce::ValueTree legacy (InstrumentIds::INSTRUMENT);
    // This node is built from a loose tree and never joins the canvas.
    legacy.setProperty (InstrumentIds::Type, InstrumentIds::NOTEMATRIXLEGACY.toString(), nullptr);
    InstrumentComponent legacyNode (legacy);
    EXPECT_TRUE (legacyNode.typeText.isEmpty());
    // The caller owns what createInspector() returns. Wrapping it in a unique_ptr means a page
    // would still be freed if one were made and the expectation failed.
    EXPECT_EQ (std::unique_ptr<InspectorComponent> (legacyNode.createInspector()), nullptr);

    click (matrix);
    EXPECT_TRUE (Clipboard::isSelected (&matrix));
    EXPECT_FALSE (Clipboard::isSelected (&machine));
    screenshot ("instrument-nodes");
}

TEST_F (InstrumentEditorsWindowTest, MuteAndSoloButtonsAndTheNameWriteTheInstrument)
{
    auto& machine = addInstrument (0);
    ASSERT_TRUE (pumpUntil ([&] { return machine.isShowing(); }));
    auto node = machine.getValueTree();

    click (machine.muteButton);
    EXPECT_TRUE ((bool) node[InstrumentIds::Mute]);
    click (machine.soloButton);
    EXPECT_TRUE ((bool) node[InstrumentIds::Solo]);

    // The other direction, from the tree to the node. The name label has to follow at once, while
    // the channel box is given time to catch up.
    node.setProperty (InstrumentIds::Name, "Pads", nullptr);
    EXPECT_EQ (machine.nameLabel.getText(), "Pads");
    node.setProperty (InstrumentIds::MidiChannel, 9, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return machine.channelBox.label.getText() == "9"; }));
}

// The single undo at the end is the real check: if adding took several steps, something would
// still be in the list afterwards.
TEST_F (InstrumentEditorsWindowTest, TheSelectorAddsAnInstrumentToTheCurrentSceneInOneUndoableStep)
{
    InstrumentSelectorComponent selector;
    EXPECT_EQ (selector.getWidth(), 140);
    EXPECT_EQ (selector.getHeight(), 110);
    window->showExtra (selector);
    pumpFor (100);
    // Beside the canvas: the picture shows every output node whole.
    for (int i = 0; i < canvas().getNumOutputNodes(); ++i)
        EXPECT_FALSE (canvas().getOutputNode (i)->getScreenBounds().intersects (selector.getScreenBounds())) << i;

    // The selector lists the matrix first, the reverse of the kind numbers that addInstrument()
    // takes, where 0 is the chord machine. The check is fatal because the lines below index into
    // the list.
    ASSERT_EQ (selector.options.size(), 2);
    EXPECT_EQ (selector.options[0]->label.getText(), "Note Matrix");
    EXPECT_EQ (selector.options[1]->label.getText(), "Chord Machine");
    // Two columns 50 wide start at 10 and 70, which leaves 10 pixels between them. Both end at 10
    // + 100 = 110, the selector's height.
    EXPECT_EQ (selector.options[0]->getBounds(), juce::Rectangle<int> (10, 10, 50, 100));
    EXPECT_EQ (selector.options[1]->getBounds(), juce::Rectangle<int> (70, 10, 50, 100));
    EXPECT_EQ (selector.options[1]->label.getBounds(), juce::Rectangle<int> (0, 60, 50, 40));
    screenshot ("instrument-selector");

    click (selector.options[0]->iconButton);
    ASSERT_EQ (instruments().getNumChildren(), 1);
    EXPECT_EQ (instruments().getChild (0)[InstrumentIds::Type].toString(), "NOTEMATRIX");
    EXPECT_TRUE (pumpUntil ([this] { return canvas().getNumInstrumentNodes() == 1; }));

    // The add through the selector does go into the global undo history, unlike the one made by
    // the fixture's addInstrument().
    getGlobalUndoManager()->undo();
    EXPECT_EQ (instruments().getNumChildren(), 0);
}

TEST_F (InstrumentEditorsWindowTest, ChoosingAnInstrumentWithoutScenesFirstMakesAScene)
{
    auto& arrangement = arrangements->getArrangement();

    // Scene 0 is removed each time because the remaining scenes move down to fill its place.
    while (arrangement.getNumScenes() > 0)
        arrangement.removeScene (0);

    // With the history empty, the undo below can only reach what the click on the selector did.
    getGlobalUndoManager()->clearUndoHistory();
    InstrumentSelectorComponent selector;
    window->showExtra (selector);
    pumpFor (100);

    click (selector.options[1]->iconButton);
    const auto arrangementNode = arrangements->getCurrentArrangementTree();
    ASSERT_EQ (arrangementNode.getNumChildren(), 1);
    EXPECT_EQ (Arrangement::getCurrentSceneTree(), arrangementNode.getChild (0));
    ASSERT_EQ (instruments().getNumChildren(), 1);
    EXPECT_EQ (instruments().getChild (0)[InstrumentIds::Type].toString(), "CHORDMACHINE");

    // The scene made along the way is not part of the undoable step, so one undo takes back the
    // instrument alone.
    getGlobalUndoManager()->undo();
    EXPECT_EQ (instruments().getNumChildren(), 0) << "the undo takes the chord machine";
    EXPECT_EQ (arrangementNode.getNumChildren(), 1) << "and leaves the scene";
}

TEST_F (InstrumentEditorsWindowTest, AChordBuiltOnTheKeyboardPlaysExactlyThoseNotesWhenItsInputFires)
{
    auto& node = addInstrument (0);
    auto machine = node.getValueTree();
    listenTo (chordOf (machine, 0), "Tap", InputType::event);
    auto& inspector = inspect<ChordMachineInspectorComponent> (node);
    auto& editor = *inspector.editingPanel;
    ASSERT_TRUE (editor.isShowing());

    for (int note : {60, 64, 67})
        clickKey (editor.keyboard, note);

    EXPECT_EQ (chordNotes (machine, 0), (std::vector<int>{60, 64, 67}));
    EXPECT_EQ (editor.chordNameLabel.getText(), "C Major");
    EXPECT_EQ (chordOf (machine, 0)[InstrumentIds::ChordShortName].toString(), "C Major");
    EXPECT_EQ (inspector.selectionPanel->buttons[0]->getButtonText(), "C Major");

    // A key works as a toggle: clicking a held note takes it out. That leaves 60 and 67, which is
    // no full chord, so the label names the two notes instead. Adding 63 then gives C Minor.
    clickKey (editor.keyboard, 64);
    EXPECT_EQ (chordNotes (machine, 0), (std::vector<int>{60, 67}));
    EXPECT_EQ (editor.chordNameLabel.getText(), "C + G");
    clickKey (editor.keyboard, 63);
    EXPECT_EQ (editor.chordNameLabel.getText(), "C Minor");
    screenshot ("chord-machine-inspector");

    // Every key clicked above may have sounded as an audition. Without this call those notes would
    // be counted as played by the input.
    forgetAuditions();
    feed ("Tap", 1.0f);
    ASSERT_TRUE (deliver (3));
    auto played = notesPlayed();
    // Note 63 was added last and so is stored after 67. Sorting makes the check about which notes
    // sound, not about their order.
    std::sort (played.begin(), played.end());
    EXPECT_EQ (played, (std::vector<int>{60, 63, 67}));

    advance (250); // an event lets go after 250 ms; the default gate mode then ends the chord
    deliverEverything();
    // The mark has not moved since forgetAuditions(), so this counts the three notes already seen
    // as well as anything that came later.
    EXPECT_EQ (notesPlayed().size(), 3u) << "nothing else was played";
    EXPECT_TRUE (InstrumentTest::hungNotes (sentSinceStart()).empty()) << describe (sentSinceStart());
}

// Changes the stored notes between the start and the end of a chord. The notes that began, 60, 64
// and 67, must be the ones that end, although none of them is stored any more by then.
TEST_F (InstrumentEditorsWindowTest, EditingAChordWhileItSoundsLeavesNoNoteHanging)
{
    auto& node = addInstrument (0);
    auto machine = node.getValueTree();
    listenTo (chordOf (machine, 0), "Tap", InputType::event);
    auto& editor = *inspect<ChordMachineInspectorComponent> (node).editingPanel;

    for (int note : {60, 64, 67})
        clickKey (editor.keyboard, note);

    forgetAuditions();
    feed ("Tap", 1.0f);
    // The engine's time has not been advanced since the trigger, so the input is still held and
    // the chord still sounds during the edits below.
    ASSERT_TRUE (deliver (3));

    // While the chord is held: a note taken out, the chord shifted, the chord cleared.
    clickKey (editor.keyboard, 64);
    click (editor.octaveUpButton);
    EXPECT_EQ (chordNotes (machine, 0), (std::vector<int>{72, 79}));
    FixedAnswer ok (0);
    // The answerer must be in place before the click, because clearing asks a question. It refers
    // to ok, which is declared first and therefore outlives it.
    DialogService::ScopedAnswerer answering (ok);
    click (editor.clearButton);
    EXPECT_TRUE (chordNotes (machine, 0).empty());

    // The trigger is let go only now, when the chord it started has been emptied.
    advance (250);
    deliverEverything();
    EXPECT_TRUE (InstrumentTest::hungNotes (sentSinceStart()).empty()) << describe (sentSinceStart());
}

TEST_F (InstrumentEditorsWindowTest, AMatrixEditedInItsPanelPlaysTheEditedNotes)
{
    auto& node = addInstrument (1);
    auto matrix = node.getValueTree();
    listenTo (matrix, "Pitch", InputType::movement);
    auto& inspector = inspect<NoteMatrixInspectorComponent> (node);
    auto& editor = *inspector.editPanel;
    ASSERT_TRUE (editor.isShowing());
    EXPECT_TRUE (inspector.inputPanel->isShowing());
    EXPECT_EQ (inspector.inputPanel->getBox().entries.size(), 1u) << "the matrix's movement input";
    EXPECT_FALSE (inspector.inputPanel->allowEvent);

    // The notes are entered from high to low on purpose. Their stored order then differs from
    // their pitch order, and the playback below shows which of the two counts.
    for (int note : {67, 60})
        clickKey (editor.keyboard, note);

    EXPECT_EQ (matrixNotes (matrix), (std::vector<int>{67, 60}));
    forgetAuditions();

    // With two notes, a movement of 0.25 plays the lower one, 60, and 0.75 the higher one, 67.
    // Stored order is 67 then 60, so the matrix goes by pitch here.
    feed ("Pitch", 0.25f);
    feed ("Pitch", 0.75f);
    // Four messages, not two, because endings of notes are counted too and the second note-on may
    // come behind one.
    ASSERT_TRUE (deliver (4));
    EXPECT_EQ (notesPlayed(), (std::vector<int>{60, 67}));
    EXPECT_TRUE (pumpUntil ([&] { return editor.keyboard.getHighlightedNote() == 67; }))
        << "the note played last is lit";

    click (editor.octaveUpButton);
    EXPECT_EQ (matrixNotes (matrix), (std::vector<int>{79, 72}));
    forgetAuditions();
    feed ("Pitch", 0.25f);
    ASSERT_TRUE (deliver (1));
    // After the shift the matrix holds 79 and 72, and the same 0.25 now finds 72 as the lower
    // note.
    EXPECT_EQ (notesPlayed().front(), 72);
    EXPECT_TRUE (pumpUntil ([&] { return editor.keyboard.getHighlightedNote() == 72; }));
    screenshot ("note-matrix-inspector");

    deliverEverything();
    // Looks at the record from the very start of the test, so the auditions made by the key clicks
    // must have ended as well.
    EXPECT_TRUE (InstrumentTest::hungNotes (reader.bytes()).empty()) << describe (reader.bytes());
}

TEST_F (InstrumentEditorsWindowTest, TheChordPageCyclesTheModeAndNamesEveryChordWhenItOpens)
{
    auto& node = addInstrument (0);
    auto machine = node.getValueTree();
    // Notes 61, 65 and 69 are C#, F and A, four semitones apart each time, which makes an
    // augmented chord. They are written straight to the tree, without the page.
    ChordMachine::addNoteToChord (chordOf (machine, 4), 61);
    ChordMachine::addNoteToChord (chordOf (machine, 4), 65);
    ChordMachine::addNoteToChord (chordOf (machine, 4), 69);

    // The page the canvas opened for the new node named the chords before these notes came.
    InspectorContainerComponent::getInstance()->clearInspector();
    auto& inspector = inspect<ChordMachineInspectorComponent> (node);
    EXPECT_EQ (chordOf (machine, 4)[InstrumentIds::ChordName].toString(), "C# / F / A Aug5");
    // A button shows the short name without the list of notes. Buttons are indexed from 0 but
    // labelled from 1, so buttons[3] shows "4".
    auto& buttons = inspector.selectionPanel->buttons;
    EXPECT_EQ (buttons[4]->getButtonText(), "C# Aug5");
    EXPECT_EQ (buttons[3]->getButtonText(), "4") << "a chord without notes shows its number";

    // Each pair is the stored mode and the one a click should give. The mode switches between 0
    // and 1, and a stored 5, which is neither, goes to 0.
    const std::pair<int, int> modes[] = {{1, 0}, {0, 1}, {5, 0}};

    for (const auto& [stored, next] : modes)
    {
        machine.setProperty (InstrumentIds::Mode, stored, nullptr);
        click (inspector.modeButton);
        EXPECT_EQ ((int) machine[InstrumentIds::Mode], next) << stored;
        EXPECT_EQ (inspector.modeButton.getButtonText(), next == 0 ? "Trigger" : "Gate");
    }

    click (inspector.sustainButton);
    EXPECT_FALSE ((bool) machine[InstrumentIds::EndChordsUponSceneSwitch]);
}

TEST_F (InstrumentEditorsWindowTest, AChordButtonPicksTheChordAndPlaysItOnce)
{
    auto& node = addInstrument (0);
    auto machine = node.getValueTree();
    ChordMachine::addNoteToChord (chordOf (machine, 2), 62);
    ChordMachine::addNoteToChord (chordOf (machine, 2), 65);
    auto& inspector = inspect<ChordMachineInspectorComponent> (node);
    auto& buttons = inspector.selectionPanel->buttons;

    forgetAuditions();
    // One click does three things checked below: it stores the current chord, moves the editing
    // panel to it and plays it.
    click (*buttons[2]);
    EXPECT_EQ ((int) machine[InstrumentIds::CurrentChord], 2);
    // isCurrentChord marks the chord being edited. It is separate from the toggle state checked at
    // the end, which marks the chord the machine last played.
    EXPECT_TRUE (buttons[2]->isCurrentChord);
    EXPECT_FALSE (buttons[0]->isCurrentChord);
    EXPECT_EQ (inspector.currentChord, 2);
    EXPECT_EQ (inspector.editingPanel->chordNameLabel.getText(), "D + F");
    ASSERT_TRUE (deliver (2));
    EXPECT_EQ (notesPlayed(), (std::vector<int>{62, 65}));

    // The count after this click still starts at the same mark, so it stays at 2 only if the
    // second click was silent.
    click (*buttons[2]);
    deliverEverything();
    EXPECT_EQ (notesPlayed().size(), 2u) << "the current chord's button plays nothing more";

    // The chord the machine played stays orange until another one plays.
    listenTo (chordOf (machine, 2), "Tap", InputType::event);
    feed ("Tap", 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return buttons[2]->getToggleState(); }));
    // The input lets go after 250 ms, and the mark on the button has to survive that.
    advance (250);
    pumpFor (100);
    EXPECT_TRUE (buttons[2]->getToggleState());
    screenshot ("chord-machine-chord-played");
}

TEST_F (InstrumentEditorsWindowTest, CopyPasteMergesAndClearAsksFirst)
{
    auto& node = addInstrument (0);
    auto machine = node.getValueTree();
    auto& inspector = inspect<ChordMachineInspectorComponent> (node);
    auto& editor = *inspector.editingPanel;

    for (int note : {62, 65})
        clickKey (editor.keyboard, note);

    click (editor.copyButton);
    click (*inspector.selectionPanel->buttons[1]);

    for (int note : {65, 69})
        clickKey (editor.keyboard, note);

    // The copied chord is 62 and 65 and the target holds 65 and 69. The shared 65 is not doubled,
    // and 62 is added at the end, giving 65, 69, 62.
    click (editor.pasteButton);
    EXPECT_EQ (chordNotes (machine, 1), (std::vector<int>{65, 69, 62}));

    FixedAnswer cancel (1);
    {
        // The inner scope removes the declining answerer before the confirming one is installed
        // below.
        DialogService::ScopedAnswerer answering (cancel);
        click (editor.clearButton);
    }
    EXPECT_EQ (cancel.asked,
               juce::StringArray ("Clear Chord: Are you sure you want to remove all the notes from this chord?"));
    EXPECT_EQ (chordNotes (machine, 1).size(), 3u);

    FixedAnswer ok (0);
    DialogService::ScopedAnswerer answering (ok);
    click (editor.clearButton);
    EXPECT_TRUE (chordNotes (machine, 1).empty());
    EXPECT_EQ (chordOf (machine, 1)[InstrumentIds::ChordName].toString(), "");
    // An emptied chord loses its name and its button falls back to the number, here index 1 shown
    // as "2".
    EXPECT_EQ (inspector.selectionPanel->buttons[1]->getButtonText(), "2");
}

// Two ways to move notes treat the edge of the MIDI range, 0 to 127, differently. The octave
// button drops a note that would leave it, while transposing all chords moves such a note by an
// octave to bring it back.
TEST_F (InstrumentEditorsWindowTest, ShiftingAChordDropsWhatLeavesTheRangeAndTransposingAllFolds)
{
    auto& node = addInstrument (0);
    auto machine = node.getValueTree();
    auto& inspector = inspect<ChordMachineInspectorComponent> (node);
    auto& editor = *inspector.editingPanel;

    ChordMachine::addNoteToChord (chordOf (machine, 0), 120);
    ChordMachine::addNoteToChord (chordOf (machine, 0), 60);
    // The notes were added to the tree behind the panel's back, so the chord is selected again
    // before its buttons are used.
    editor.selectChord (0);
    click (editor.octaveUpButton);
    // 120 + 12 is 132, above 127, so that note goes. 60 becomes 72.
    EXPECT_EQ (chordNotes (machine, 0), (std::vector<int>{72}));

    struct Case
    {
        std::vector<int> notes;
        int semitones;
        std::vector<int> expected;
    };

    // Folding shifts by 12 back into range: 125 + 5 = 130 becomes 118, and 3 - 5 = -2 becomes 10.
    // In {127, 115} up 12, 139 folds to 127 and 115 also lands on 127, so the two merge into one
    // note.
    const Case cases[] = {{{120}, 12, {120}},      {{125}, 5, {118}},       {{3}, -5, {10}},
                          {{60, 72}, 0, {60, 72}}, {{127, 115}, 12, {127}}, {{64, 67}, -12, {52, 55}}};

    for (const auto& c : cases)
    {
        // Chord 5 is not the current chord, which shows that the transposition reaches beyond the
        // one being edited.
        auto notes = chordOf (machine, 5).getChildWithName (InstrumentIds::NOTELIST);
        notes.removeAllChildren (nullptr);

        for (int n : c.notes)
            ChordMachine::addNoteToChord (chordOf (machine, 5), n);

        inspector.transposeAllChords (c.semitones);
        EXPECT_EQ (chordNotes (machine, 5), c.expected) << c.semitones;
    }

    // The last case left 52 and 55, and the stored name has to follow the transposed notes.
    EXPECT_EQ (chordOf (machine, 5)[InstrumentIds::ChordName].toString(), "E + G");

    // The amount box: the whole numbers -12 to 12.
    ASSERT_EQ (inspector.transposeAmountBox.getNumItems(), 25);
    EXPECT_EQ (inspector.transposeAmountBox.getItemText (0), "-12");
    EXPECT_EQ (inspector.transposeAmountBox.getItemText (24), "12");
    // Item ids are the amount plus 13, so -12 has id 1 and 12 has id 25. A JUCE combo box uses id
    // 0 for "nothing selected", which is why the amount itself cannot serve as the id.
    inspector.transposeAmountBox.setSelectedId (2 + 13);
    pumpFor (50);
    EXPECT_EQ (inspector.getTransposeAmount(), 2);
    click (inspector.transposeButton);
    // The button uses the amount chosen in the box: 52 and 55 go up 2 to 54 and 57.
    EXPECT_EQ (chordNotes (machine, 5), (std::vector<int>{54, 57}));
}

TEST_F (InstrumentEditorsWindowTest, TheMatrixPanelShiftsKeepsOrderAndEditsVelocityAndLength)
{
    auto& node = addInstrument (1);
    auto matrix = node.getValueTree();

    struct Case
    {
        std::vector<int> notes;
        int octaveOrSemitone; // which button: 12 octave up, -1 semitone down
        std::vector<int> expected;
    };

    // The matrix buttons drop notes as well: 120 + 12 and 0 - 1 both leave the range. The notes
    // that remain keep their stored order.
    const Case cases[] = {{{60, 120, 64}, 12, {72, 76}}, {{0, 5}, -1, {4}}};

    for (const auto& c : cases)
    {
        matrix.getChildWithName (InstrumentIds::NOTES).removeAllChildren (nullptr);

        for (int n : c.notes)
            NoteMatrix::addNote (matrix, n);

        // The notes changed without the page, so each case closes it and works on a new one.
        InspectorContainerComponent::getInstance()->clearInspector();
        auto& editor = *inspect<NoteMatrixInspectorComponent> (node).editPanel;
        click (c.octaveOrSemitone == 12 ? editor.octaveUpButton : editor.semitoneDownButton);
        EXPECT_EQ (matrixNotes (matrix), c.expected);
    }

    // The page of the last case is still open and the matrix still holds the 4 from it. Clicking
    // 60, 67 and 60 again adds two notes and takes the first one out, which leaves 4 and 67.
    auto& editor = *page<NoteMatrixInspectorComponent>()->editPanel;
    for (int note : {60, 67, 60})
        clickKey (editor.keyboard, note);

    EXPECT_EQ (matrixNotes (matrix), (std::vector<int>{4, 67})) << "clicking a held key removes only that note";

    // A length of 0 has to be stored as it is, not refused or raised to some minimum.
    input::typeInto (editor.noteLengthBox.label, "0");
    EXPECT_EQ ((int) matrix[InstrumentIds::NoteLengthInMs], 0);

    editor.velocityDial.setValue (64.0);
    EXPECT_EQ ((int) matrix[InstrumentIds::Velocity], 64);
    EXPECT_EQ ((int) editor.velocityDial.getMinimum(), 0);
    EXPECT_EQ ((int) editor.velocityDial.getMaximum(), 127);
}

TEST_F (InstrumentEditorsWindowTest, ARightClickOutsideTheSelectionSelectsOnlyTheInstrument)
{
    auto& node = addInstrument (0);
    ASSERT_TRUE (pumpUntil ([&] { return node.isShowing(); }));
    auto& firstOutput = *canvas().getOutputNode (0);
    auto& secondOutput = *canvas().getOutputNode (1);
    click (firstOutput);
    input::waitOutDoubleClick();
    // Shift extends the selection, so both outputs are selected before the right click tests
    // whether that selection is dropped.
    input::click (secondOutput, 1, {"shift"});
    pumpFor (150);
    ASSERT_EQ (canvas().getSelectedItems().getNumSelected(), 2);

    // A right click on an instrument outside the selection selects only it, then opens the menu.
    click (node, 3);
    EXPECT_TRUE (canvas().isOnlySelected (&node));
    EXPECT_TRUE (Clipboard::isSelected (&node));
    EXPECT_FALSE (Clipboard::isSelected (&firstOutput));
    // The right click left a popup menu open, and it is closed so that it does not stay over the
    // window when the test ends.
    input::pressKeys ({"Escape"});
    pumpFor (200);
}

TEST_F (InstrumentEditorsWindowTest, AnInputDroppedOnAChordsBoxPlaysThatChordAndBringsItsThreshold)
{
    DeviceInputSelectorComponent selector;
    // The size is set before showExtra(), which reads the width. At 360 the canvas keeps 900 of
    // the window's 1300 pixels.
    selector.setSize (360, 200);
    window->showExtra (selector);
    auto& node = addInstrument (0);
    auto machine = node.getValueTree();
    auto& inspector = inspect<ChordMachineInspectorComponent> (node);
    auto& inputs = *inspector.inputPanels[0];
    ASSERT_TRUE (inputs.isShowing());
    // There is one input panel and one threshold panel for each chord, and the page shows those of
    // the current chord, here chord 0.
    EXPECT_FALSE (inspector.inputPanels[1]->isVisible()) << "only the current chord's inputs";
    EXPECT_FALSE (inspector.thresholdPanels[0]->isVisible()) << "a chord without inputs has no threshold";
    EXPECT_EQ (inputs.getBox().getCombinationTree(),
               chordOf (machine, 0).getChildWithName (InstrumentIds::INPUTCOMBINATION));

    for (int note : {60, 64, 67})
        clickKey (inspector.editingPanel->keyboard, note);

    // The device, its "Hits" set, then "Tap" dragged onto the chord's box.
    clickRow (selector.getDeviceList(), 0);
    // Each list is filled by the choice made in the one before it, so the test waits for the
    // entries before it clicks on them.
    ASSERT_TRUE (pumpUntil ([&] { return selector.getInputSetModel().setNames.contains ("Hits"); }));
    clickRow (selector.getInputSetList(), selector.getInputSetModel().setNames.indexOf ("Hits"));
    ASSERT_TRUE (pumpUntil (
        [&] { return !selector.getInputModel().rows.empty() && selector.getInputModel().rows[0].text == "Tap"; }));
    clickRow (selector.getInputList(), 0);
    const auto from =
        selector.getInputList().localPointToGlobal (selector.getInputList().getRowPosition (0, true).getCentre());
    input::drag (from, inputs.getBox().getScreenBounds().getCentre(), 20);

    const auto combination = chordOf (machine, 0).getChildWithName (InstrumentIds::INPUTCOMBINATION);
    ASSERT_TRUE (pumpUntil ([&] { return combination.getNumChildren() == 1; }));
    EXPECT_EQ (combination.getChild (0)[ModelIds::InputId].toString(), "Tap");
    // The result is ignored on purpose. This only lets running animations finish before the panel
    // is checked and the picture is taken.
    pumpUntil ([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); });
    EXPECT_TRUE (pumpUntil ([&] { return inspector.thresholdPanels[0]->isShowing(); }))
        << "an event input brings the threshold without reopening the page";
    EXPECT_EQ (inspector.thresholdPanels[0]->getWidth(), 25);
    screenshot ("chord-machine-inputs");

    forgetAuditions();
    feed ("Tap", 1.0f);
    ASSERT_TRUE (deliver (3));
    auto played = notesPlayed();
    std::sort (played.begin(), played.end());
    EXPECT_EQ (played, (std::vector<int>{60, 64, 67}));

    advance (250);
    deliverEverything();
    EXPECT_EQ (notesPlayed().size(), 3u);
    EXPECT_TRUE (InstrumentTest::hungNotes (sentSinceStart()).empty()) << describe (sentSinceStart());

    // Without inputs, or with qualifiers alone, a chord has no threshold to show.
    auto editable = combination;
    // Holding a handle keeps the input alive after its removal, so the same node can be added back
    // at the end.
    const auto tap = editable.getChild (0);
    editable.removeChild (0, nullptr);
    EXPECT_FALSE (inspector.thresholdPanels[0]->isVisible());
    // A qualifier alone does not trigger the chord, so the threshold has nothing to act on and
    // stays hidden until the event input returns.
    editable.appendChild (InputIdentifier::createTree (deviceId, MappingTestDevice::typeName.toString(), "ButtonA",
                                                       toInt (InputType::qualifier)),
                          nullptr);
    EXPECT_FALSE (inspector.thresholdPanels[0]->isVisible());
    editable.appendChild (tap, nullptr);
    EXPECT_TRUE (inspector.thresholdPanels[0]->isVisible());
    sync();
}

TEST_F (InstrumentEditorsWindowTest, TheThresholdFollowsADragAndStaysWithinTheGraph)
{
    auto machine = addChordOnTap ({60, 67});
    auto& graph = page<ChordMachineInspectorComponent>()->thresholdPanels[0]->graph;
    ASSERT_TRUE (pumpUntil ([&] { return graph.isShowing(); }));
    const auto combination = chordOf (machine, 0).getChildWithName (InstrumentIds::INPUTCOMBINATION);
    // Reads the property anew on each call, so the checks below see the value left by the latest
    // drag.
    const auto threshold = [&combination] { return (double) combination[ModelIds::InputEventThreshold]; };
    const auto bounds = graph.getScreenBounds();

    struct Case
    {
        const char* where;
        juce::Point<int> to;
        double expected;
    };

    // The top edge stands for 1.0 and the bottom edge for 0.0. On a graph 80 pixels high, a point
    // 20 pixels down gives 1 - 20 / 80 = 0.75. Points outside the graph stay at the nearer end.
    const Case cases[] = {
        {"far above the graph", {bounds.getCentreX(), bounds.getY() - 60}, 1.0},
        {"far below the graph", {bounds.getCentreX(), bounds.getBottom() + 60}, 0.0},
        {"a quarter from the top", {bounds.getCentreX(), bounds.getY() + bounds.getHeight() / 4}, 0.75}};

    for (const auto& c : cases)
    {
        input::waitOutDoubleClick();
        input::drag (bounds.getCentre(), c.to, 10);
        pumpFor (150);
        // The tolerance is worth two pixels of the graph's height, which absorbs rounding to whole
        // pixels. The two checks after it are still needed, because the tolerance alone would let
        // through a value slightly above 1 or below 0.
        EXPECT_NEAR (threshold(), c.expected, 2.0 / bounds.getHeight()) << c.where;
        EXPECT_GE (threshold(), 0.0) << c.where;
        EXPECT_LE (threshold(), 1.0) << c.where;
    }

    // Dragged to the very top, the strongest trigger still plays the chord.
    input::waitOutDoubleClick();
    input::drag (bounds.getCentre(), {bounds.getCentreX(), bounds.getY() - 60}, 10);
    // Compared exactly, because a drag beyond the top must give 1.0 itself and not a value close
    // to it.
    EXPECT_TRUE (pumpUntil ([&] { return threshold() == 1.0; }));
    sync();
    screenshot ("chord-machine-threshold");
    forgetAuditions();
    // Strength and threshold are now both 1.0, so the chord plays only if a trigger equal to the
    // threshold counts.
    feed ("Tap", 1.0f);
    ASSERT_TRUE (deliver (2));
    EXPECT_EQ (notesPlayed(), (std::vector<int>{60, 67}));
    advance (250);
    deliverEverything();
}

TEST_F (InstrumentEditorsWindowTest, TheTriggerGraphShowsEachTriggerStrengthAndFallsBackBetweenThem)
{
    auto machine = addChordOnTap ({60, 67});
    auto& graph = page<ChordMachineInspectorComponent>()->thresholdPanels[0]->graph;
    ASSERT_TRUE (pumpUntil ([&] { return graph.isShowing(); }));
    pumpFor (100);

    // The graph must draw nothing near white by itself, or the pixel counts below would not
    // measure the bar.
    const int quiet = countWhitePixels (graph);
    EXPECT_EQ (quiet, 0) << "no trigger yet: no bar";
    const int start = graph.getWriteIndex();
    // No input has been fed yet, so the index moves because the page keeps adding values while the
    // graph is on show.
    EXPECT_TRUE (pumpUntil ([&] { return graph.getWriteIndex() != start; })) << "the graph is fed while it shows";

    // A stream of triggers, one below the threshold: each shows as a bar of its strength.
    int lastLit = 0;

    // The strengths rise so that each count can be compared with the one before. The first is
    // compared with 0, which proves that even the weak trigger draws something.
    for (float strength : {0.3f, 0.9f})
    {
        feed ("Tap", strength);
        ASSERT_TRUE (pumpUntil ([&] { return std::abs (graph.getBarLevel() - strength) < 0.001f; })) << strength;
        // Kept short so that the bar is repainted but not yet pushed out by the zeros that follow
        // a trigger.
        pumpFor (20);
        const int lit = countWhitePixels (graph);
        EXPECT_GT (lit, lastLit) << "a stronger trigger draws a taller bar";
        lastLit = lit;
        // Longer than the 250 ms after which an event lets go, so the next strength arrives as a
        // new trigger.
        advance (300);
        deliverEverything();
    }

    // Between triggers the graph takes zeros, so after ten of them the bar is gone.
    EXPECT_TRUE (pumpUntil ([&] { return graph.getBarLevel() == 0.0f; }));
    pumpFor (20);
    EXPECT_EQ (countWhitePixels (graph), 0);

    // A current chord beyond the twelve shows no inputs and no graph, and the timer feeds none.
    auto& inspector = *page<ChordMachineInspectorComponent>();
    // Chord indices run from 0 to 11, so 15 matches no panel. The page must cope with such a
    // stored value and still show its editing panel.
    machine.setProperty (InstrumentIds::CurrentChord, 15, nullptr);
    pumpFor (200);

    for (size_t i = 0; i < inspector.inputPanels.size(); ++i)
        EXPECT_FALSE (inspector.inputPanels[i]->isVisible() || inspector.thresholdPanels[i]->isVisible()) << i;

    EXPECT_TRUE (inspector.editingPanel->isVisible());
}

TEST_F (InstrumentEditorsWindowTest, TheNodeMenuCopiesAColourToAnotherNodeAndTakesKeys)
{
    auto& node = addInstrument (0);
    ASSERT_TRUE (pumpUntil ([&] { return node.isShowing(); }));
    node.getValueTree().setProperty (InstrumentIds::LabelColour, "ff8fbc8f", nullptr);
    // A tiny rectangle in the middle of the node, so the right click lands close to its centre.
    const auto middle = node.getLocalBounds().withSizeKeepingCentre (4, 4);

    // The entry number starts at 0 and counts separators. Copy, Cut, Duplicate and Delete are 0 to
    // 3, the separator is 4, and Copy Colour is 5.
    ASSERT_TRUE (chooseFromContextMenu (node, middle, 5)); // "Copy Colour"
    EXPECT_EQ (SelectableComponent::getCopiedColour(), juce::Colour (0xff8fbc8f));

    auto& output = *canvas().getOutputNode (0);
    // Pasting a colour acts on the selected items, so the output is selected first.
    click (output);
    // Copy, Cut, Duplicate, Delete, -, Initialiser, Exit Message, -, Copy Colour, Paste Colour
    ASSERT_TRUE (chooseFromContextMenu (output, output.getLocalBounds().withSizeKeepingCentre (4, 4), 9));
    EXPECT_EQ (outputs().getChild (0)[ModelIds::LabelColour].toString(), "ff8fbc8f");
    EXPECT_EQ (getGlobalUndoManager()->getUndoDescription(), "Set colour of selected items");

    // The menu chosen with the keyboard: the third entry is "Duplicate".
    input::waitOutDoubleClick();
    input::clickIn (node, middle, 3);
    ASSERT_TRUE (pumpUntil (modalWindowIsOpen));
    pumpFor (150);
    // Away from the menu, so that no entry is lit by the mouse.
    const auto away = window->getScreenBounds().getBottomRight() - juce::Point<int> (20, 20);
    input::runTool ({"xdotool", "mousemove", "--sync", juce::String (away.x), juce::String (away.y)});
    pumpFor (150);
    // The first Down lights the first entry, so three of them reach the third one and Return
    // chooses it.
    input::pressKeys ({"Down", "Down", "Down", "Return"});
    ASSERT_TRUE (pumpUntil ([] { return !modalWindowIsOpen(); }));
    EXPECT_TRUE (pumpUntil ([this] { return canvas().getNumInstrumentNodes() == 2; }));
    ASSERT_EQ (instruments().getNumChildren(), 2);
    // The duplicate comes after the original in the list and takes the label colour along.
    EXPECT_EQ (instruments().getChild (1)[InstrumentIds::LabelColour].toString(), "ff8fbc8f");
}
