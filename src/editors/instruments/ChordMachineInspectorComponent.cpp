/*
 * Builds a chord machine's page from a header and two panels, one to select a chord and one to
 * edit it. The parts do not call each other: they share the instrument's tree, and a control
 * changes a property or sends a notice there, to which the listeners react. The page's own
 * callback then updates the mode text and the layout. Transposing rewrites the notes of the chords
 * directly and afterwards sends a notice so that the editor reloads.
 */
#include "editors/instruments/ChordMachineInspectorComponent.h"

#include "core/HelpText.h"
#include "editors/instruments/ChordNames.h"
#include "editors/instruments/InstrumentHeader.h"
#include "outputs/ChordMachine.h"
#include "outputs/InstrumentIds.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
/** A note shifted out of 0..127 keeps its pitch class and lands in 116..127 or 0..11. */
int foldIntoMidiRange (int note)
{
    // Counting starts again at 116 for each twelve notes above the range: 128 becomes 116, 139
    // becomes 127 and 140 is 116 again.
    if (note > 127)
        return 116 + (note - 128) % 12;

    // The remainder of a negative number is zero or negative in C++, so 12 is added and the
    // remainder taken again: -1 becomes 11 and -12 becomes 0.
    if (note < 0)
        return (note % 12 + 12) % 12;

    return note;
}
} // namespace

ChordMachineInspectorComponent::ChordMachineInspectorComponent (const juce::ValueTree& instrument)
    : instrumentTree (instrument)
{
    auto name = instrumentTree.getPropertyAsValue (InstrumentIds::Name, nullptr);
    setNameValue (name, HelpText::getText (3));
    setIcon (Icons::get (Icons::chordMachine));
    auto mute = instrumentTree.getPropertyAsValue (InstrumentIds::Mute, nullptr);
    showMuteButton (mute);
    auto solo = instrumentTree.getPropertyAsValue (InstrumentIds::Solo, nullptr);
    showSoloButton (solo);

    const auto chords = instrumentTree.getChildWithName (InstrumentIds::CHORDLIST);

    // The names are worked out from the stored notes before the panels are built, so the panels
    // start with names that match the notes.
    for (int i = 0; i < ChordMachine::numChords; ++i)
        ChordNaming::storeChordNames (chords.getChild (i), ChordNaming::getChordNamesOfChord (chords.getChild (i)));

    selectionPanel = addPanel<ChordSelectionPanel> (instrumentTree);
    editingPanel = addPanel<ChordEditingPanel> (instrumentTree);

    currentChord = instrumentTree[InstrumentIds::CurrentChord];

    InstrumentHeader::setUpChannelAndPort (instrumentTree, channelBox, channelLabel, toLabel, portBox);
    addAndMakeVisible (channelBox);
    addAndMakeVisible (channelLabel);
    addAndMakeVisible (toLabel);
    addAndMakeVisible (portBox);

    InstrumentHeader::setUpButton (modeButton, {}, 2);
    // The text is set by hand once, because the callback that keeps it current only runs on a
    // change and is registered at the end.
    updateModeButton (instrumentTree[InstrumentIds::Mode]);
    addAndMakeVisible (modeButton);
    InstrumentHeader::setUpLabel (modeLabel, "Mode", juce::Justification::centred, 2);
    addAndMakeVisible (modeLabel);

    InstrumentHeader::setUpButton (stopButton, "Stop all chords", 18);
    addAndMakeVisible (stopButton);

    InstrumentHeader::setUpSustainButton (sustainButton, instrumentTree, InstrumentIds::EndChordsUponSceneSwitch, 117);
    addAndMakeVisible (sustainButton);

    transposeAmountBox.setLightStyle();

    // Item IDs run from 1 for -12 to 25 for 12, since a JUCE combo box keeps ID 0 for no
    // selection.
    for (int amount = -12; amount <= 12; ++amount)
        transposeAmountBox.addItem (juce::String (amount), amount + 13);

    transposeAmountBox.setTooltip (HelpText::getText (17));
    transposeAmountBox.onChange = [this] { transposeAmount = transposeAmountBox.getText().getIntValue(); };
    addAndMakeVisible (transposeAmountBox);

    InstrumentHeader::setUpButton (transposeButton, "Transpose", 17);
    transposeButton.onClick = [this] { transposeAllChords (transposeAmount); };
    addAndMakeVisible (transposeButton);

    modeButton.addListener (this);
    stopButton.addListener (this);
    instrumentTree.addListener (this);
}

ChordMachineInspectorComponent::~ChordMachineInspectorComponent()
{
    instrumentTree.removeListener (this);
}

void ChordMachineInspectorComponent::updateModeButton (int mode)
{
    // Any other mode leaves the button's text as it was.
    if (mode == ChordMachine::triggerMode)
        modeButton.setButtonText ("Trigger");
    else if (mode == ChordMachine::gateMode)
        modeButton.setButtonText ("Gate");
}

void ChordMachineInspectorComponent::transposeAllChords (int semitones)
{
    for (auto chord : instrumentTree.getChildWithName (InstrumentIds::CHORDLIST))
    {
        auto notes = chord.getChildWithName (InstrumentIds::NOTELIST);
        juce::Array<int> numbers;

        // The numbers are copied out first, as the list is emptied and refilled below; a number
        // stored twice is taken once.
        for (const auto& note : notes)
            numbers.addIfNotAlreadyThere (note[InstrumentIds::MidiNumber]);

        notes.removeAllChildren (nullptr);

        // Folding can bring two notes together: with +12, 115 moves to 127, while 127 goes to 139
        // and folds back to 127. Shifting back by -12 therefore does not restore each chord.
        for (int number : numbers)
            ChordMachine::addNoteToChord (chord, foldIntoMidiRange (number + semitones));

        ChordNaming::storeChordNames (chord, ChordNaming::getChordNamesOfChord (chord));
        // The index is unchanged; the notice makes the editing panel load its keys again from the
        // rewritten notes, which it would otherwise not show.
        instrumentTree.sendPropertyChangeMessage (InstrumentIds::CurrentChord);
    }
}

//==============================================================================
void ChordMachineInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    // The widths passed to right() add up to 356 and those passed to left() to 198, so a full
    // header takes 554.
    InstrumentHeader::Slicer slicer{area};
    portBox.setBounds (slicer.right (110, true));
    toLabel.setBounds (slicer.right (20, false));
    channelBox.setBounds (slicer.right (30, true));
    channelLabel.setBounds (slicer.right (78, false));
    transposeButton.setBounds (slicer.right (70, true));
    slicer.right (3, false);
    transposeAmountBox.setBounds (slicer.right (45, true));

    modeLabel.setBounds (slicer.left (40, true));
    modeButton.setBounds (slicer.left (50, true));
    slicer.left (3, false);
    sustainButton.setBounds (slicer.left (22, true));
    slicer.left (3, false);
    stopButton.setBounds (slicer.left (80, true));
}

void ChordMachineInspectorComponent::buttonClicked (juce::Button* button)
{
    if (button == &modeButton)
    {
        const int mode = instrumentTree[InstrumentIds::Mode];
        // Switches between 0 and 1; a mode that was not yet stored reads as 0 and becomes 1. The
        // button's text follows through valueTreePropertyChanged, not from here.
        instrumentTree.setProperty (InstrumentIds::Mode, mode + 1 < 2 ? mode + 1 : 0, nullptr);
    }
    else if (button == &stopButton)
    {
        // Nothing is stored: the notice alone is the command to the tree's listeners.
        instrumentTree.sendPropertyChangeMessage (InstrumentIds::StopAllChords);
    }
}

void ChordMachineInspectorComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Changes inside the chords arrive here too and are ignored.
    if (node != instrumentTree)
        return;

    if (property == InstrumentIds::CurrentChord)
    {
        currentChord = instrumentTree[InstrumentIds::CurrentChord];
        resized();
    }
    else if (property == InstrumentIds::Mode)
    {
        updateModeButton (instrumentTree[InstrumentIds::Mode]);
    }
}
