/*
 * Keeps the held keys of keyboardState, the NOTE children of the current chord and the shown name
 * in step. Loading goes from the tree to the keys. Edits by key, shift, paste and clear go the
 * other way: they change keyboardState, its callbacks write to the tree, and the tree's child
 * callbacks renew the name. The callbacks write to whichever chord currentChord points at, so it
 * has to be set before keys change.
 */
#include "editors/instruments/ChordEditingPanel.h"

#include "core/DialogService.h"
#include "core/HelpText.h"
#include "editors/instruments/ChordNames.h"
#include "outputs/ChordMachine.h"
#include "outputs/InstrumentIds.h"

ChordEditingPanel::ChordEditingPanel (const juce::ValueTree& instrument)
    : InspectorPanelComponent ("Edit")
    , instrumentTree (instrument)
{
    // The notes pressed into the state here are the chord's own: not heard yet.
    currentChord = instrumentTree[InstrumentIds::CurrentChord];
    selectChord (currentChord);
    keyboardState.addListener (this);

    chordNameLabel.setJustificationType (juce::Justification::left);
    chordNameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    addAndMakeVisible (chordNameLabel);

    keyboard.setTooltip (HelpText::getText (8));
    addAndMakeVisible (keyboard);

    // The range is set before the value because a slider clips its value to the range it has at
    // that moment.
    const auto setUpDial = [this] (RotaryDial& dial, LightLabel& label, const juce::String& text, double maximum,
                                   double initial, int helpText)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setTooltip (HelpText::getText (helpText));
        addAndMakeVisible (label);
        dial.setRange (0.0, maximum, 1.0);
        dial.setValue (initial, juce::sendNotificationAsync);
        dial.setTooltip (HelpText::getText (helpText));
        addAndMakeVisible (dial);
    };

    setUpDial (velocityDial, velocityLabel, "Velocity", 127.0, 75.0, 13);
    setUpDial (noteSpreadDial, noteSpreadLabel, "Note Spread", 300.0, 0.0, 14);

    // One table serves both the set-up here and the listener registration at the end of the
    // constructor, so a new button needs only one entry.
    const std::tuple<ZarvinTextButton*, const char*, int> buttons[] = {
        {&testButton, "Test", 9},        {&clearButton, "Clear", 10}, {&semitoneUpButton, "+1", 15},
        {&semitoneDownButton, "-1", 15}, {&octaveUpButton, "+1", 16}, {&octaveDownButton, "-1", 16},
        {&copyButton, "Copy", 11},       {&pasteButton, "Paste", 12}};

    for (const auto& [button, text, helpText] : buttons)
    {
        button->setButtonText (text);
        button->setClickingTogglesState (false);
        button->setTooltip (HelpText::getText (helpText));
        addAndMakeVisible (*button);
    }

    for (auto [label, text, helpText] :
         {std::make_tuple (&octaveLabel, "octave", 16), std::make_tuple (&semitoneLabel, "semitone", 15)})
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setTooltip (HelpText::getText (helpText));
        addAndMakeVisible (*label);
    }

    // The first load ran before the dials had their ranges, and the set-up then gave them 75 and
    // 0. Loading again puts the chord's own velocity and note spread on them.
    selectChord (instrumentTree[InstrumentIds::CurrentChord]);

    velocityDial.addListener (this);
    noteSpreadDial.addListener (this);

    for (const auto& entry : buttons)
        std::get<0> (entry)->addListener (this);

    instrumentTree.addListener (this);
}

ChordEditingPanel::~ChordEditingPanel()
{
    // The keyboard component refers to keyboardState and is declared after it, so it is destroyed
    // first; keep that member order.
    instrumentTree.removeListener (this);
    keyboardState.removeListener (this);
}

juce::Array<int>& ChordEditingPanel::getCopiedChordNotes()
{
    static juce::Array<int> copiedChordNotes;
    return copiedChordNotes;
}

juce::ValueTree ChordEditingPanel::getCurrentChordTree() const
{
    // A missing list or an index out of range yields an invalid tree rather than an error, so
    // callers that write test isValid() where it matters. The returned handle shares the chord's
    // node, so changes through it reach the instrument.
    return instrumentTree.getChildWithName (InstrumentIds::CHORDLIST).getChild (currentChord);
}

//==============================================================================
void ChordEditingPanel::selectChord (int index)
{
    // The index comes first because the next two calls look the chord up through it, and the keys
    // are loaded before the name because updateChordName reads the keys. An index without a chord
    // leaves no key held and both dials at 0.
    currentChord = index;
    loadChord (getCurrentChordTree());
    updateChordName();
    resized();
}

void ChordEditingPanel::loadChord (const juce::ValueTree& chord)
{
    // Released without telling anyone: the keys of the previous chord are not edits.
    keyboardState.reset();
    // The reset has to come before this call: releasing keys that are still held would reach
    // handleNoteOff, which would remove those notes from the newly selected chord, as currentChord
    // has already moved on.
    keyboardState.allNotesOff (1);

    // Once the panel listens to keyboardState, each noteOn below also runs handleNoteOn, which
    // writes to the current chord. The chord passed in must therefore be the current one.
    for (const auto& note : chord.getChildWithName (InstrumentIds::NOTELIST))
    {
        const int number = note[InstrumentIds::MidiNumber];

        if (juce::isPositiveAndBelow (number, 128))
            keyboardState.noteOn (1, number, 1.0f);
    }

    // The notification comes later from the message loop. sliderValueChanged then reads the dial
    // and the current chord as they are at that time, so quick changes of chord do not write one
    // chord's value into another.
    velocityDial.setValue ((int) chord[InstrumentIds::Velocity], juce::sendNotificationAsync);
    noteSpreadDial.setValue ((int) chord[InstrumentIds::NoteSpread], juce::sendNotificationAsync);
    keyboard.repaint();
}

void ChordEditingPanel::updateChordName()
{
    // One flag for each pitch class, so octave doublings count once: keys 60, 64, 67 and 72 set
    // flags 0, 4 and 7 and give a count of 3.
    int flags[12] = {};
    int count = 0;

    for (int note = 0; note < 128; ++note)
    {
        if (keyboardState.isNoteOn (1, note) && flags[note % 12] == 0)
        {
            flags[note % 12] = 1;
            ++count;
        }
    }

    const auto names = ChordNaming::getChordNames (flags, count);
    ChordNaming::storeChordNames (getCurrentChordTree(), names);
    chordNameLabel.setText (names.name, juce::dontSendNotification);
}

void ChordEditingPanel::testChord()
{
    auto chord = getCurrentChordTree();

    if (chord.isValid())
        chord.sendPropertyChangeMessage (InstrumentIds::SendChord);
}

void ChordEditingPanel::transposeChord (int semitones)
{
    // The held keys are gathered before any is changed; shifting during the scan would find a note
    // again at its new place, as 60 moved to 61 would be met next.
    juce::Array<int> held;

    for (int note = 0; note < 128; ++note)
        if (keyboardState.isNoteOn (1, note))
            held.add (note);

    // All keys are released before the first new one is pressed. Done note by note, 60 and 61
    // shifted by 1 would lose 61: pressing it for 60 would be undone by releasing the old 61. Each
    // release and press passes through the keyboard callbacks, which update the tree.
    for (int note : held)
        keyboardState.noteOff (1, note, 0.0f);

    // Notes shifted out of 0..127 are dropped.
    for (int note : held)
        if (juce::isPositiveAndBelow (note + semitones, 128))
            keyboardState.noteOn (1, note + semitones, 1.0f);

    // Played last, when the tree already holds the shifted notes. A note dropped on the way, such
    // as 120 + 12 = 132, does not return when the chord is shifted back.
    testChord();
}

void ChordEditingPanel::copyChordNotes()
{
    auto& copied = getCopiedChordNotes();
    // Copying an empty chord leaves the shared list empty, so a later paste adds nothing. Only
    // note numbers are taken, not velocity or note spread.
    copied.clear();

    for (const auto& note : getCurrentChordTree().getChildWithName (InstrumentIds::NOTELIST))
        copied.add (note[InstrumentIds::MidiNumber]);
}

//==============================================================================
void ChordEditingPanel::handleNoteOn (juce::MidiKeyboardState* source, int, int midiNoteNumber, float)
{
    if (source == &keyboardState)
        ChordMachine::addNoteToChord (getCurrentChordTree(), midiNoteNumber);
}

void ChordEditingPanel::handleNoteOff (juce::MidiKeyboardState* source, int, int midiNoteNumber, float)
{
    if (source == &keyboardState)
        ChordMachine::removeNoteFromChord (getCurrentChordTree(), midiNoteNumber);
}

void ChordEditingPanel::sliderValueChanged (juce::Slider* slider)
{
    auto chord = getCurrentChordTree();

    // Setting a property on an invalid tree trips a JUCE assertion, so a dial moved without a
    // chord has no effect.
    if (!chord.isValid())
        return;

    if (slider == &velocityDial)
        chord.setProperty (InstrumentIds::Velocity, (int) velocityDial.getValue(), nullptr);
    else if (slider == &noteSpreadDial)
        chord.setProperty (InstrumentIds::NoteSpread, (int) noteSpreadDial.getValue(), nullptr);
}

void ChordEditingPanel::buttonClicked (juce::Button* button)
{
    if (button == &semitoneUpButton)
        transposeChord (1);
    else if (button == &semitoneDownButton)
        transposeChord (-1);
    else if (button == &octaveUpButton)
        transposeChord (12);
    else if (button == &octaveDownButton)
        transposeChord (-12);
    else if (button == &copyButton)
        copyChordNotes();
    else if (button == &pasteButton)
    {
        // Merges: notes already in the chord stay, nothing is removed.
        for (int note : getCopiedChordNotes())
            if (juce::isPositiveAndBelow (note, 128))
                keyboardState.noteOn (1, note, 1.0f);

        keyboard.resized();
    }
    else if (button == &testButton)
        testChord();
    else if (button == &clearButton)
    {
        const DialogService::Question question{
            "Clear Chord", "Are you sure you want to remove all the notes from this chord?", {"OK", "Cancel"}};

        // Here the callbacks are wanted, unlike in loadChord: each released key reaches
        // handleNoteOff, which takes its note out of the tree. Any answer other than 1 leaves the
        // chord as it is.
        if (DialogService::askQuestion (question) == 1)
            keyboardState.allNotesOff (1);
    }
}

void ChordEditingPanel::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A tree listener also hears changes in child nodes, hence the check of the node. The message
    // may come with an unchanged index, which serves as a request to reload the keys after the
    // notes were rewritten elsewhere.
    if (node == instrumentTree && property == InstrumentIds::CurrentChord)
    {
        selectChord (instrumentTree[InstrumentIds::CurrentChord]);
        // Follows selectChord so that the newly selected chord is the one played.
        testChord();
    }
}

void ChordEditingPanel::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // For an edit on the keyboard, JUCE updates the key state before it calls the listener that
    // changes the tree, so the name is worked out from the new set of keys. The same holds for
    // removal.
    if (child.hasType (InstrumentIds::NOTE))
        updateChordName();
}

void ChordEditingPanel::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (InstrumentIds::NOTE))
        updateChordName();
}

//==============================================================================
void ChordEditingPanel::resizeContent (juce::Rectangle<int> contentArea)
{
    auto area = contentArea.reduced (5);
    // Cuts a strip from the top or left and shrinks the rectangle passed in, so the order of calls
    // is the layout. When less than px is left the strip gets what remains, down to nothing.
    const auto take = [] (juce::Rectangle<int>& from, int px, bool fromTop)
    {
        const int amount = juce::jmin (px, fromTop ? from.getHeight() : from.getWidth());
        return fromTop ? from.removeFromTop (amount) : from.removeFromLeft (amount);
    };

    chordNameLabel.setBounds (take (area, 15, true));
    take (area, 5, true);
    keyboard.setBounds (take (area, 70, true));
    take (area, 10, true);

    // Test / Clear over Copy / Paste.
    auto buttonColumn = take (area, 103, false);
    // A full row of 103 holds two buttons of 50 with a gap of 3. withWidth returns a copy, so the
    // row is still whole when the right button is cut from it.
    const auto buttonRow = [&buttonColumn, &take] (juce::Button& left, juce::Button& right)
    {
        auto row = take (buttonColumn, 20, true);
        left.setBounds (row.withWidth (juce::jmin (50, row.getWidth())));
        right.setBounds (row.removeFromRight (juce::jmin (50, row.getWidth())));
    };
    buttonRow (testButton, clearButton);
    take (buttonColumn, 3, true);
    buttonRow (copyButton, pasteButton);

    // semitone -1 +1 over octave -1 +1, at the right.
    auto shiftColumn = area.removeFromRight (juce::jmin (120, area.getWidth()));
    // Placed from the right edge inwards. In a row of 120, up covers 95 to 120, down 67 to 92 and
    // the label 0 to 60.
    const auto shiftRow = [&shiftColumn, &take] (juce::Label& label, juce::Button& down, juce::Button& up)
    {
        auto row = take (shiftColumn, 20, true);
        label.setBounds (row.withWidth (juce::jmin (60, row.getWidth())));
        up.setBounds (row.removeFromRight (juce::jmin (25, row.getWidth())));
        row.removeFromRight (juce::jmin (3, row.getWidth()));
        down.setBounds (row.removeFromRight (juce::jmin (25, row.getWidth())));
    };
    shiftRow (semitoneLabel, semitoneDownButton, semitoneUpButton);
    take (shiftColumn, 3, true);
    shiftRow (octaveLabel, octaveDownButton, octaveUpButton);

    // The dials get what the side columns leave: of a width of 460, 103 and 120 go to the buttons,
    // and the margins take 20 of the remaining 237. The 217 left hold the columns of 70 and 90.
    auto dials = area.reduced (10, 0);
    const auto dialColumn = [&dials, &take] (int width, juce::Slider& dial, juce::Label& label)
    {
        auto column = take (dials, width, false);
        dial.setBounds (take (column, 50, true));
        take (column, 5, true);
        label.setBounds (take (column, 20, true));
    };
    dialColumn (70, velocityDial, velocityLabel);
    dialColumn (90, noteSpreadDial, noteSpreadLabel);
}
