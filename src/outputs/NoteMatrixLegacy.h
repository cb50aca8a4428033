#pragma once

#include "outputs/Instrument.h"

#include <vector>

/** The note grid of older projects: the notes of a scale laid out in rows and
    columns; a vertical input picks the row and a horizontal input the column
    while a qualifier combination is on, and every change of cell, and every
    trigger, plays the cell's note with a fixed length on the virtual port.
    Not offered for new projects; it plays whatever scene is current.

    Threads: as Instrument; the moved and triggered callbacks send from the
    "DeviceManager" thread. Cached settings are atomics; the cell's tree
    properties are written on the message thread. */
class NoteMatrixLegacy : public Instrument
{
public:
    static constexpr int numScales = 9;

    NoteMatrixLegacy (const juce::ValueTree& node, Scene* scene, const SceneGate& gate);
    ~NoteMatrixLegacy() override;

    /** The note of the current cell, 0..127; 60 for a scale outside the table. */
    int getCurrentNote() const noexcept;

    int getCurrentRow() const noexcept { return currentRow.load(); }
    int getCurrentColumn() const noexcept { return currentColumn.load(); }
    bool isReady() const noexcept { return ready.load(); }

    static int positiveModulo (int64_t value, int divisor) noexcept;

    void inputCombinationMoved (std::shared_ptr<InputCombination> combination, float value) override;
    void inputCombinationTriggered (std::shared_ptr<InputCombination> combination, float strength) override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    enum CombinationIndex
    {
        rowCombination = 0,
        columnCombination = 1,
        qualifierCombination = 2
    };

    void buildScaleTables();
    void cacheSetting (const juce::Identifier& property);
    void updateRanges();
    /** Moves the cell to the last input values; true when the row or column changed. */
    bool updateCell();
    void playCurrentNote();
    void postCellToTree (const juce::Identifier& property, int value);

    std::atomic<bool> ready{false};
    std::atomic<int> tonic{60}, mode{0}, columnInterval{4};
    std::atomic<float> horizontalMin{0.0f}, horizontalMax{1.0f}, verticalMin{0.0f}, verticalMax{1.0f};
    std::atomic<float> horizontalRange{1.0f}, verticalRange{1.0f};
    std::atomic<float> lastHorizontalValue{0.0f}, lastVerticalValue{0.0f};
    std::atomic<int> numRows{9}, numColumns{3}, currentColumn{0}, currentRow{0}, tonicRow{4};
    std::atomic<int> noteLengthMs{300}, velocity{100}, midiChannel{1};
    std::atomic<bool> invertColumn{false};
    std::vector<std::vector<int>> scaleTables;
    const int portIndex; // always the virtual port: this instrument ignores "MidiOutputPort"

    JUCE_DECLARE_NON_COPYABLE (NoteMatrixLegacy)
};
