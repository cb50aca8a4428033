/*
 * Edits the notes, velocity and note length stored in one instrument tree. Notes travel through
 * keyboardState: a pressed or released key calls handleNoteOn or handleNoteOff, which add the note
 * to the tree or remove it. The shift buttons use the same route, as transposeNotes empties the
 * stored notes and presses the shifted ones again. Velocity and note length are bound directly to
 * their tree properties. In the other direction, the matrix found by attachToNoteMatrix reports
 * played notes, which notePlayed hands to the keyboard's highlight.
 */
#include "editors/instruments/NoteMatrixEditPanel.h"
#include "devices/ThreadJobs.h"

#include "core/HelpText.h"
#include "model/ArrangementManager.h"
#include "outputs/InstrumentIds.h"

namespace
{
// The key velocity of the stored notes (100 / 127); the matrix plays its own velocity.
constexpr float storedKeyVelocity = 0.7874f;
} // namespace

NoteMatrixEditPanel::NoteMatrixEditPanel (const juce::ValueTree& instrument)
    : InspectorPanelComponent ("Edit")
    , instrumentTree (instrument)
{
    const std::tuple<ZarvinTextButton*, const char*, int> buttons[] = {{&semitoneUpButton, "+1", 85},
                                                                       {&semitoneDownButton, "-1", 85},
                                                                       {&octaveUpButton, "+1", 86},
                                                                       {&octaveDownButton, "-1", 86}};

    for (const auto& [button, text, helpText] : buttons)
    {
        button->setButtonText (text);
        button->setClickingTogglesState (false);
        button->setTooltip (HelpText::getText (helpText));
        addAndMakeVisible (*button);
    }

    const std::tuple<LightLabel*, const char*, juce::Justification, int> labels[] = {
        {&octaveLabel, "octave", juce::Justification::centred, 86},
        {&semitoneLabel, "semitone", juce::Justification::centred, 85},
        {&noteLengthLabel, "Note Length (ms)", juce::Justification::right, 83},
        {&velocityLabel, "Velocity", juce::Justification::centred, 84}};

    for (const auto& [label, text, justification, helpText] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (justification);
        label->setTooltip (HelpText::getText (helpText));
        addAndMakeVisible (*label);
    }

    // The dial gets its range and its 0 before it is bound to the tree: a setValue after the
    // binding would write 0 over the stored velocity.
    velocityDial.setRange (0.0, 127.0, 1.0);
    velocityDial.setValue (0.0);
    velocityDial.setTooltip (HelpText::getText (84));
    velocityDial.getValueObject().referTo (instrumentTree.getPropertyAsValue (InstrumentIds::Velocity, nullptr));
    addAndMakeVisible (velocityDial);

    // No range: any whole number typed is the note length.
    noteLengthBox.value.referTo (instrumentTree.getPropertyAsValue (InstrumentIds::NoteLengthInMs, nullptr));
    noteLengthBox.label.setTooltip (HelpText::getText (83));
    addAndMakeVisible (noteLengthBox);

    keyboard.setTooltip (HelpText::getText (87));
    addAndMakeVisible (keyboard);

    for (const auto& entry : buttons)
        std::get<0> (entry)->addListener (this);

    keyboardState.addListener (this);
    loadNotes();

    // The lookup of the live matrix runs later, from the message queue. By then the panel may be
    // gone, so the lambda holds a weak reference and does nothing once it is null.
    ThreadJobs::postToMessageThread (
        [weakThis = juce::WeakReference<NoteMatrixEditPanel> (this)]
        {
            if (weakThis != nullptr)
                weakThis->attachToNoteMatrix();
        });
}

NoteMatrixEditPanel::~NoteMatrixEditPanel()
{
    // noteMatrix doesn't keep the matrix alive, so lock gives null when the matrix went first and
    // there is nothing to leave.
    if (auto matrix = noteMatrix.lock())
        matrix->removeListener (this);

    keyboardState.removeListener (this);
    // Makes a still pending attachToNoteMatrix call find null instead of a destroyed panel.
    masterReference.clear();
}

void NoteMatrixEditPanel::loadNotes()
{
    for (const auto& note : instrumentTree.getChildWithName (InstrumentIds::NOTES))
    {
        const int number = note[InstrumentIds::NoteNumber];

        // Numbers outside 0..127 have no key and aren't pressed; they stay in the tree.
        if (juce::isPositiveAndBelow (number, 128))
            keyboardState.noteOn (1, number, storedKeyVelocity);
    }
}

void NoteMatrixEditPanel::transposeNotes (int semitones)
{
    // reset clears the keys without sending note-offs, so handleNoteOff doesn't run and the stored
    // notes are removed separately below.
    keyboardState.reset();
    auto notes = instrumentTree.getChildWithName (InstrumentIds::NOTES);
    // The copy must be deep, since notes refers to the same node that is emptied next and refilled
    // by handleNoteOn during the loop.
    const auto before = notes.createCopy();
    notes.removeAllChildren (nullptr);

    for (const auto& note : before)
    {
        // With +12, note 60 becomes 72, while 120 becomes 132 and is dropped; a later -12 doesn't
        // bring it back.
        const int shifted = (int) note[InstrumentIds::NoteNumber] + semitones;

        if (juce::isPositiveAndBelow (shifted, 128))
            keyboardState.noteOn (1, shifted, storedKeyVelocity);
    }

    keyboard.repaint();
}

void NoteMatrixEditPanel::attachToNoteMatrix()
{
    auto* manager = ArrangementManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return;

    auto& arrangement = manager->getArrangement();

    for (int s = 0; s < arrangement.getNumScenes(); ++s)
    {
        auto* scene = arrangement.getScene (s);

        for (int i = 0; scene != nullptr && i < scene->getNumInstruments(); ++i)
        {
            auto instrument = std::dynamic_pointer_cast<Instrument> (scene->getInstrument (i));

            // ValueTree compares by the node referred to, not by content, so another matrix with
            // equal notes isn't mistaken for this one.
            if (instrument == nullptr || instrument->getTree() != instrumentTree)
                continue;

            if (auto matrix = std::dynamic_pointer_cast<NoteMatrix> (instrument))
            {
                noteMatrix = matrix;
                matrix->addListener (this);
            }

            // The search ends at the first instrument with this tree, even if it is no NoteMatrix.
            return;
        }
    }
}

//==============================================================================
void NoteMatrixEditPanel::buttonClicked (juce::Button* button)
{
    if (button == &semitoneUpButton)
        transposeNotes (1);
    else if (button == &semitoneDownButton)
        transposeNotes (-1);
    else if (button == &octaveUpButton)
        transposeNotes (12);
    else if (button == &octaveDownButton)
        transposeNotes (-12);
}

void NoteMatrixEditPanel::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    NoteMatrix::addNote (instrumentTree, midiNoteNumber);
}

void NoteMatrixEditPanel::handleNoteOff (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    NoteMatrix::removeNote (instrumentTree, midiNoteNumber);
}

void NoteMatrixEditPanel::notePlayed (int noteNumber)
{
    // The note goes to the highlight and not to keyboardState, where a press would be stored
    // through handleNoteOn as a new note.
    keyboard.setHighlightedNote (noteNumber);
}

//==============================================================================
void NoteMatrixEditPanel::resizeContent (juce::Rectangle<int> contentArea)
{
    auto area = contentArea.reduced (5);
    keyboard.setBounds (area.removeFromTop (juce::jmin (80, area.getHeight())));
    area.removeFromTop (juce::jmin (10, area.getHeight()));

    const auto takeRight = [] (juce::Rectangle<int>& from, int px)
    { return from.removeFromRight (juce::jmin (px, from.getWidth())); };
    const auto takeTop = [] (juce::Rectangle<int>& from, int px)
    { return from.removeFromTop (juce::jmin (px, from.getHeight())); };

    auto shiftColumn = takeRight (area, 120);
    // In the 120 px column the label takes x 0 to 60, the up button 95 to 120 and, after a gap of
    // 3, the down button 67 to 92. takeTop shortens shiftColumn itself, so the next call lands
    // below: the rows start at 0 and, after the 3 px gap, at 23.
    const auto shiftRow = [&] (juce::Label& label, juce::Button& down, juce::Button& up)
    {
        auto row = takeTop (shiftColumn, 20);
        label.setBounds (row.withWidth (juce::jmin (60, row.getWidth())));
        up.setBounds (takeRight (row, 25));
        takeRight (row, 3);
        down.setBounds (takeRight (row, 25));
    };
    shiftRow (semitoneLabel, semitoneDownButton, semitoneUpButton);
    takeTop (shiftColumn, 3);
    shiftRow (octaveLabel, octaveDownButton, octaveUpButton);

    takeRight (area, 10);
    auto dialColumn = takeRight (area, 70);
    velocityDial.setBounds (takeTop (dialColumn, 50));
    takeTop (dialColumn, 5);
    velocityLabel.setBounds (takeTop (dialColumn, 20));

    takeRight (area, 10);
    auto lengthRow = takeTop (area, 20);
    auto lengthColumn = takeRight (lengthRow, 160);
    noteLengthLabel.setBounds (lengthColumn.withWidth (juce::jmin (90, lengthColumn.getWidth())));
    noteLengthBox.setBounds (takeRight (lengthColumn, 60));
}
