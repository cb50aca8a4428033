/*
 * Builds a chord machine's page, with an input panel and a threshold panel for each chord, of
 * which at most the current chord's pair is shown. The tree links the parts: controls write to it
 * or send notices, and the callbacks here update the mode text or lay the page out again. Laying
 * out matters because shouldShowPanel depends on currentChord and on the inputs in the chord's
 * combination. Separately, a timer moves trigger strengths from the chord machine to the visible
 * graph.
 */
#include "editors/instruments/ChordMachinePropertiesComponent.h"

#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "editors/instruments/ChordNames.h"
#include "editors/instruments/InstrumentHeader.h"
#include "model/InputCombination.h"
#include "outputs/ChordMachine.h"
#include "outputs/InstrumentIds.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
/** A note shifted out of 0..127 keeps its pitch class and lands in 116..127 or 0..11. */
int foldIntoMidiRange (int note)
{
    // Adds whole octaves' worth of wrapping without changing the pitch class: 130 becomes 118, and
    // both leave 10 when divided by 12.
    if (note > 127)
        return 116 + (note - 128) % 12;

    // The inner remainder lies between -11 and 0, so adding 12 makes it positive and the outer one
    // turns 12 back into 0: -5 becomes 7 and -24 becomes 0.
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

    // Each pass adds one entry to both lists, even for a chord missing from the tree, so position
    // i means chord i in either of them. getShownChord, shouldShowPanel and timerCallback rely on
    // this.
    for (int i = 0; i < ChordMachine::numChords; ++i)
    {
        inputPanels.push_back (addPanel<InputCombinationPanel> (true, true, false));

        const auto chord = chords.getChild (i);
        ChordNaming::storeChordNames (chord, ChordNaming::getChordNamesOfChord (chord));

        auto combination = chord.getChildWithName (InstrumentIds::INPUTCOMBINATION);
        inputPanels.back()->setInputCombination (combination);

        // A chord that is missing edits a threshold that is stored nowhere.
        const auto threshold = combination.isValid()
                                   ? combination.getPropertyAsValue (ModelIds::InputEventThreshold, nullptr)
                                   : juce::Value();
        thresholdPanels.push_back (addPanel<InputEventThresholdPanel> (threshold));
    }

    selectionPanel = addPanel<ChordSelectionPanel> (instrumentTree);
    editingPanel = addPanel<ChordEditingPanel> (instrumentTree);

    // Only a copy of the tree's value; valueTreePropertyChanged keeps it up to date.
    currentChord = instrumentTree[InstrumentIds::CurrentChord];

    InstrumentHeader::setUpChannelAndPort (instrumentTree, channelBox, channelLabel, toLabel, portBox);
    addAndMakeVisible (channelBox);
    addAndMakeVisible (channelLabel);
    addAndMakeVisible (toLabel);
    addAndMakeVisible (portBox);

    InstrumentHeader::setUpButton (modeButton, {}, 2);
    updateModeButton (instrumentTree[InstrumentIds::Mode]);
    addAndMakeVisible (modeButton);
    InstrumentHeader::setUpLabel (modeLabel, "Mode", juce::Justification::centred, 2);
    addAndMakeVisible (modeLabel);

    InstrumentHeader::setUpButton (stopButton, "Stop all chords", 18);
    addAndMakeVisible (stopButton);

    InstrumentHeader::setUpSustainButton (sustainButton, instrumentTree, InstrumentIds::EndChordsUponSceneSwitch, 117);
    addAndMakeVisible (sustainButton);

    transposeAmountBox.setLightStyle();

    // The IDs are shifted by 13 to run from 1 to 25, because ID 0 means no selection in a JUCE
    // combo box. The handler below reads the text rather than the ID, so the shift need not be
    // undone.
    for (int amount = -12; amount <= 12; ++amount)
        transposeAmountBox.addItem (juce::String (amount), amount + 13);

    transposeAmountBox.setTooltip (HelpText::getText (17));
    transposeAmountBox.onChange = [this] { transposeAmount = transposeAmountBox.getText().getIntValue(); };
    addAndMakeVisible (transposeAmountBox);

    InstrumentHeader::setUpButton (transposeButton, "Transpose", 17);
    // The amount is read at the click, not now. It starts at 0, so a click before any choice
    // rewrites the notes without moving them.
    transposeButton.onClick = [this] { transposeAllChords (transposeAmount); };
    addAndMakeVisible (transposeButton);

    modeButton.addListener (this);
    stopButton.addListener (this);
    instrumentTree.addListener (this);
    // Started last, when the panels that the callback reaches into exist.
    startTimer (50);
}

ChordMachineInspectorComponent::~ChordMachineInspectorComponent()
{
    stopTimer();
    instrumentTree.removeListener (this);
}

int ChordMachineInspectorComponent::getShownChord() const noexcept
{
    // The tree may hold an index outside the lists. The -1 then matches no position, so neither an
    // input nor a threshold panel is shown, and the timer skips the graph.
    return juce::isPositiveAndBelow (currentChord, (int) inputPanels.size()) ? currentChord : -1;
}

bool ChordMachineInspectorComponent::shouldShowPanel (std::shared_ptr<InspectorPanelComponent> panel)
{
    const int shown = getShownChord();
    // Gives the panel's position by comparing pointers. Not found is -2, to keep it apart from the
    // -1 that getShownChord uses for no chord.
    const auto indexIn = [&panel] (const auto& list)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == panel)
                return (int) i;

        return -2;
    };

    if (const int i = indexIn (inputPanels); i != -2)
        return i == shown;

    // The position found in thresholdPanels is used on inputPanels as well, which works because
    // the lists are filled in pairs. The inputs are examined only for the current chord.
    if (const int i = indexIn (thresholdPanels); i != -2)
        return i == shown &&
               !InputCombination::containsOnlyQualifiers (inputPanels[(size_t) i]->getBox().getCombinationTree());

    // Panels in neither list, such as the selection and editing panels, do not depend on the
    // current chord.
    return true;
}

void ChordMachineInspectorComponent::timerCallback()
{
    // Taken and reset in one step, so a trigger arriving in between is not lost.
    const float strength = ChordMachine::lastTriggerStrength.exchange (0.0f);

    // The strength is taken even when no chord is shown, so an old trigger does not turn up later.
    // Without a new trigger a 0 is pushed, and of several triggers within 50 ms only the last one
    // stored is seen.
    if (const int shown = getShownChord(); shown >= 0)
        thresholdPanels[(size_t) shown]->graph.pushValue (strength);
}

void ChordMachineInspectorComponent::updateModeButton (int mode)
{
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

        // Reading is finished before the list is cleared, and clearing before notes are added, so
        // that shifted notes never mix with unshifted ones: with +2, a 60 moved to 62 could
        // otherwise meet the old 62.
        for (const auto& note : notes)
            numbers.addIfNotAlreadyThere (note[InstrumentIds::MidiNumber]);

        notes.removeAllChildren (nullptr);

        // Folding keeps the pitch class but not the octave, so opposite shifts need not cancel
        // out: 120 + 12 = 132 folds to 120, and -12 then gives 108.
        for (int number : numbers)
            ChordMachine::addNoteToChord (chord, foldIntoMidiRange (number + semitones));

        // Named after the refill, since the names are taken from the chord's stored notes.
        ChordNaming::storeChordNames (chord, ChordNaming::getChordNamesOfChord (chord));
        // Sent although the index is the same: the editing panel answers by loading the chord's
        // keys again.
        instrumentTree.sendPropertyChangeMessage (InstrumentIds::CurrentChord);
    }
}

//==============================================================================
void ChordMachineInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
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
        // Steps from 0 to 1 and back to 0. Only the tree is changed here, so a mode set from
        // elsewhere updates the button in the same way.
        instrumentTree.setProperty (InstrumentIds::Mode, mode + 1 < 2 ? mode + 1 : 0, nullptr);
    }
    else if (button == &stopButton)
    {
        instrumentTree.sendPropertyChangeMessage (InstrumentIds::StopAllChords);
    }
}

void ChordMachineInspectorComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != instrumentTree)
        return;

    if (property == InstrumentIds::CurrentChord)
    {
        // Updated before the layout, because shouldShowPanel picks the panels by this index.
        currentChord = instrumentTree[InstrumentIds::CurrentChord];
        resized();
    }
    else if (property == InstrumentIds::Mode)
    {
        updateModeButton (instrumentTree[InstrumentIds::Mode]);
    }
}

void ChordMachineInspectorComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // A new input can end the state in which the chord has only qualifiers, and its threshold
    // panel then has to appear. Other children, such as notes, do not affect which panels are
    // shown.
    if (child.hasType (ModelIds::INPUTIDENTIFIER))
        resized();
}

void ChordMachineInspectorComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    // JUCE reports a removal after the child has left its parent, so the check for qualifiers
    // already works on the remaining inputs and can hide the threshold panel.
    if (child.hasType (ModelIds::INPUTIDENTIFIER))
        resized();
}
