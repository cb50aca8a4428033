/*
 * Plays a grid of scale notes steered by a row input and a column input, with a third input as a
 * condition. A moved value is stored as the last position, updateCell turns the positions into a
 * row and a column, and a change of cell plays the note that getCurrentNote works out from the
 * scale table. A trigger plays the current cell again without moving it. New cells are also
 * written back to the tree, by a call handed to the message thread. Settings are cached from the
 * tree, and inputs are ignored while rebuildFromTree is at work.
 */
#include "outputs/NoteMatrixLegacy.h"

#include "devices/ThreadJobs.h"
#include "outputs/InstrumentIds.h"
#include "outputs/MidiOutputManager.h"

#include <cmath>

namespace
{
// A cell is left downward only when the position falls this far below its edge.
constexpr float hysteresis = 0.08f;
// Grid positions are kept within this, so that the cell always fits an int.
constexpr double positionLimit = 1.0e6;

// The cell of a grid position; nothing for a position that is not a finite number
// (a zero-width input range).
bool cellOf (float position, int& cell)
{
    if (!std::isfinite (position))
        return false;

    // Floor and not a plain cast, so that -0.3 falls into cell -1 and not into cell 0.
    cell = (int) std::floor (juce::jlimit (-positionLimit, positionLimit, (double) position));
    return true;
}
} // namespace

NoteMatrixLegacy::NoteMatrixLegacy (const juce::ValueTree& node, Scene* owningScene, const SceneGate& gate)
    : Instrument (InstrumentIds::NOTEMATRIXLEGACY, owningScene, gate, 3)
    , portIndex (MidiOutputManager::virtualPortIndex)
{
    addProperty (InstrumentIds::Tonic, 60);
    addProperty (InstrumentIds::Mode, 0);
    addProperty (InstrumentIds::NumColumns, 3);
    addProperty (InstrumentIds::NumRows, 9);
    addProperty (InstrumentIds::ColumnInterval, 4);
    addProperty (InstrumentIds::TonicRow, 4);
    addProperty (InstrumentIds::NoteLengthInMs, 300);
    addProperty (InstrumentIds::NoteVelocity, 100);
    addProperty (InstrumentIds::HorizontalInputMin, 0.0);
    addProperty (InstrumentIds::HorizontalInputMax, 1.0);
    addProperty (InstrumentIds::VerticalInputMin, 0.0);
    addProperty (InstrumentIds::VerticalInputMax, 1.0);
    addProperty (InstrumentIds::CurrentRow, 0);
    addProperty (InstrumentIds::CurrentColumn, 0);
    addProperty (InstrumentIds::InvertColumn, 0);
    addRequiredChild (InstrumentIds::ROWINPUT);
    addRequiredChild (InstrumentIds::COLUMNINPUT);
    addRequiredChild (InstrumentIds::QUALIFIERLIST);
    buildScaleTables();
    setTree (node);
}

NoteMatrixLegacy::~NoteMatrixLegacy()
{
    getTree().removeListener (this);
}

void NoteMatrixLegacy::buildScaleTables()
{
    // The Mode property is an index into this list, so its order is part of the stored data.
    // Entries are semitones above the tonic, and the length of a row is the number of degrees that
    // make one octave step.
    scaleTables = {
        {0, 2, 4, 5, 7, 9, 11},                 // Ionian (major)
        {0, 2, 3, 5, 7, 9, 10},                 // Dorian
        {0, 1, 3, 5, 7, 8, 10},                 // Phrygian
        {0, 2, 4, 6, 7, 9, 11},                 // Lydian
        {0, 2, 4, 5, 7, 9, 10},                 // Mixolydian
        {0, 2, 3, 5, 7, 8, 10},                 // Aeolian (natural minor)
        {0, 1, 3, 5, 6, 8, 10},                 // Locrian
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, // chromatic
        {0, 12, 19, 24, 28, 31, 36},            // harmonic series
    };
}

//==============================================================================
void NoteMatrixLegacy::rebuildFromTree()
{
    ready = false;

    for (const auto& property :
         {InstrumentIds::NumColumns, InstrumentIds::Mode, InstrumentIds::Tonic, InstrumentIds::ColumnInterval,
          InstrumentIds::TonicRow, InstrumentIds::NoteLengthInMs, InstrumentIds::NoteVelocity, InstrumentIds::NumRows,
          InstrumentIds::HorizontalInputMin, InstrumentIds::HorizontalInputMax, InstrumentIds::VerticalInputMin,
          InstrumentIds::VerticalInputMax, InstrumentIds::MidiChannel, InstrumentIds::InvertColumn})
        cacheSetting (property);

    cacheMuteAndSolo();

    // The position of each holder must match the row, column and qualifier indices that
    // inputCombinationMoved uses.
    const juce::Identifier holders[] = {InstrumentIds::ROWINPUT, InstrumentIds::COLUMNINPUT,
                                        InstrumentIds::QUALIFIERLIST};

    for (size_t i = 0; i < 3; ++i)
    {
        auto holder = getTree().getChildWithName (holders[i]);
        inputCombinations[i]->setTree (holder.getOrCreateChildWithName (InstrumentIds::INPUTCOMBINATION, nullptr));
    }

    ready = true;
}

void NoteMatrixLegacy::cacheSetting (const juce::Identifier& property)
{
    const auto value = getProperty (property);

    if (property == InstrumentIds::NumColumns)
        numColumns = (int) value;
    else if (property == InstrumentIds::NumRows)
        numRows = (int) value;
    else if (property == InstrumentIds::Mode)
        mode = (int) value;
    else if (property == InstrumentIds::Tonic)
        tonic = (int) value;
    else if (property == InstrumentIds::ColumnInterval)
        columnInterval = (int) value;
    else if (property == InstrumentIds::TonicRow)
        tonicRow = (int) value;
    else if (property == InstrumentIds::NoteLengthInMs)
        noteLengthMs = (int) value;
    else if (property == InstrumentIds::NoteVelocity)
        velocity = (int) value;
    else if (property == InstrumentIds::MidiChannel)
        midiChannel = (int) value;
    else if (property == InstrumentIds::InvertColumn)
        invertColumn = (bool) value;
    else if (property == InstrumentIds::HorizontalInputMin)
        horizontalMin = (float) (double) value;
    else if (property == InstrumentIds::HorizontalInputMax)
        horizontalMax = (float) (double) value;
    else if (property == InstrumentIds::VerticalInputMin)
        verticalMin = (float) (double) value;
    else if (property == InstrumentIds::VerticalInputMax)
        verticalMax = (float) (double) value;
    else
        return;

    updateRanges();
}

void NoteMatrixLegacy::updateRanges()
{
    // A range may be negative, which reverses the axis: with min 1 and max 0, a value of 0.25 lies
    // at (0.25 - 1) / -1 = 0.75. With a range of zero the position is not finite and the cell
    // stays.
    horizontalRange = horizontalMax.load() - horizontalMin.load();
    verticalRange = verticalMax.load() - verticalMin.load();
}

// The four Set properties work as commands: a change of one copies the last input value into the
// matching bound, and its own value is not read. CurrentRow and CurrentColumn, written by
// postCellToTree, also arrive here and pass through cacheSetting without effect.
void NoteMatrixLegacy::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    Instrument::valueTreePropertyChanged (node, property);

    if (node != getTree())
        return;

    // The stores come back through this callback and update the cache.
    if (property == InstrumentIds::SetVerticalInputMin)
        setProperty (InstrumentIds::VerticalInputMin, (double) lastVerticalValue.load());
    else if (property == InstrumentIds::SetVerticalInputMax)
        setProperty (InstrumentIds::VerticalInputMax, (double) lastVerticalValue.load());
    else if (property == InstrumentIds::SetHorizontalInputMin)
        setProperty (InstrumentIds::HorizontalInputMin, (double) lastHorizontalValue.load());
    else if (property == InstrumentIds::SetHorizontalInputMax)
        setProperty (InstrumentIds::HorizontalInputMax, (double) lastHorizontalValue.load());
    else
        cacheSetting (property);
}

//==============================================================================
int NoteMatrixLegacy::positiveModulo (int64_t value, int divisor) noexcept
{
    // In C++ the remainder takes the sign of the value: -1 % 7 is -1, which becomes 6. The divisor
    // must be positive.
    const auto remainder = value % divisor;
    return (int) (remainder < 0 ? remainder + divisor : remainder);
}

int NoteMatrixLegacy::getCurrentNote() const noexcept
{
    const int scale = mode.load();

    if (!juce::isPositiveAndBelow (scale, (int) scaleTables.size()))
        return 60;

    const auto& table = scaleTables[(size_t) scale];
    const int size = (int) table.size();
    // With tonic 60, tonic row 4, column interval 4 and the first table, row 5 in column 1 is
    // degree 1 + 4 = 5, so 60 + 9 = 69. The product is 64 bits wide because a column can reach a
    // million.
    const int64_t degree =
        (int64_t) (currentRow.load() - tonicRow.load()) + (int64_t) currentColumn.load() * columnInterval.load();
    // Rounded down to fit positiveModulo: degree -1 of seven is octave -1 and entry 6, so 60 + 11
    // - 12 = 59.
    const auto octave = (int64_t) std::floor ((double) degree / size);
    const auto note = table[(size_t) positiveModulo (degree, size)] + tonic.load() + 12 * octave;
    return (int) juce::jlimit ((int64_t) 0, (int64_t) 127, note);
}

bool NoteMatrixLegacy::updateCell()
{
    bool changed = false;
    int cell = 0;

    // With 9 rows over 0..1, a value of 0.5 gives y = 4 and 0.99 gives 7.92, so row 8 is reached
    // only at the upper bound.
    const float y =
        (float) (numRows.load() - 1) * (lastVerticalValue.load() - verticalMin.load()) / verticalRange.load();

    // From row 4, y = 3.95 is within 0.08 and changes nothing, 3.9 moves to row 3, and 5.0 moves
    // up at once.
    if (std::abs (y - (float) currentRow.load()) > hysteresis && cellOf (y, cell) && cell != currentRow.load())
    {
        currentRow = cell;
        postCellToTree (InstrumentIds::CurrentRow, cell);
        changed = true;
    }

    const float x =
        (float) (numColumns.load() - 1) * (lastHorizontalValue.load() - horizontalMin.load()) / horizontalRange.load();

    if (std::abs (x - (float) currentColumn.load()) > hysteresis && cellOf (x, cell))
    {
        // The stored column is the negated one while inverted, and so is the comparison.
        cell = juce::jmax (0, cell);

        // Column 2 becomes -2, so with an interval of 4 it lowers the note by 8 degrees where it
        // would have raised it.
        if (invertColumn.load())
            cell = -cell;

        if (cell != currentColumn.load())
        {
            currentColumn = cell;
            postCellToTree (InstrumentIds::CurrentColumn, cell);
            changed = true;
        }
    }

    return changed;
}

void NoteMatrixLegacy::postCellToTree (const juce::Identifier& property, int value)
{
    // The weak pointer does not keep the instrument alive for the call, and it requires the
    // instrument to be owned by a shared_ptr.
    ThreadJobs::callOnMessageThread (weak_from_this(),
                                     [property, value] (Instrument& self) { self.setProperty (property, value); });
}

void NoteMatrixLegacy::playCurrentNote()
{
    // A negative length would put the note-off before the note-on.
    soundingNotes.play (0, portIndex, midiChannel.load(), getCurrentNote(), velocity.load(), 0,
                        juce::jmax (0, noteLengthMs.load()));
}

void NoteMatrixLegacy::inputCombinationMoved (std::shared_ptr<InputCombination> combination, float value)
{
    if (!ready.load() || !passesInputGate())
        return;

    // Movement values are 0..1: anything below, or not a number, moves nothing.
    if (!(value >= 0.0f))
        return;

    const int index = findCombination (combination.get());

    if (index != rowCombination && index != columnCombination)
        return;

    // Values that come while the qualifier is inactive are not stored either, so the Set
    // properties do not pick them up.
    if (!inputCombinations[qualifierCombination]->isActive())
        return;

    (index == rowCombination ? lastVerticalValue : lastHorizontalValue) = value;

    const juce::ScopedLock sl (soundingNotes.getLock());

    // updateCell comes first, so the cell follows the input even when the note is withheld, and no
    // late note follows for a cell already entered.
    if (updateCell() && !isRemoved() && passesInputGate())
        playCurrentNote();
}

void NoteMatrixLegacy::inputCombinationTriggered (std::shared_ptr<InputCombination>, float)
{
    if (!ready.load() || !passesInputGate())
        return;

    const juce::ScopedLock sl (soundingNotes.getLock());

    // Asked again because the gate or the removal may have changed while this thread waited for
    // the lock.
    if (!isRemoved() && passesInputGate())
        playCurrentNote();
}
