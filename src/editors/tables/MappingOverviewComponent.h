#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One MIDI output of a mapping output of the current arrangement. */
struct MappingOverviewRow
{
    int channel = 0;
    int messageType = 0;
    int midiNumber = 0;
    /** 1-based position of the scene in its arrangement. */
    int sceneNumber = 0;
    juce::String sceneTitle;
    juce::String outputName;
    /** Another row sends the same message type, channel and number. */
    bool isDuplicate = false;
};

/** Orders overview rows by one column: forwards is the header's first click
    and shows the largest values first. */
struct MappingOverviewSorter
{
    int columnIndex = 0;
    bool forwards = true;

    /** Negative, zero or positive as a sorts before, with or after b. */
    int compareElements (const MappingOverviewRow& a, const MappingOverviewRow& b) const;
};

/** The content of the "MIDI Mapping Overview" dialog: every MIDI output of
    every mapping output in every scene of the current arrangement, in one
    sortable table, with the rows that collide (same message type, channel and
    number) highlighted. A snapshot taken when it is made; it does not follow
    later edits. Message thread only. */
class MappingOverviewComponent : public juce::Component, public juce::TableListBoxModel
{
public:
    enum ColumnIds
    {
        sceneColumn = 1,
        nameColumn = 2,
        messageTypeColumn = 3,
        channelColumn = 4,
        numberColumn = 5
    };

    explicit MappingOverviewComponent (const juce::ValueTree& projectTree);

    /** The rows of the arrangement node's MIDI outputs, duplicates marked, in collection order. */
    static juce::Array<MappingOverviewRow> collectRows (const juce::ValueTree& arrangementNode);

    /** The text of a cell; empty for an unknown column. */
    static juce::String getCellText (const MappingOverviewRow& row, int columnId);

    const juce::Array<MappingOverviewRow>& getRows() const noexcept { return rows; }
    juce::TableListBox& getTable() noexcept { return table; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;

    void resized() override;

private:
    juce::Array<MappingOverviewRow> rows;
    juce::TableListBox table;
    juce::ValueTree project;

    JUCE_DECLARE_NON_COPYABLE (MappingOverviewComponent)
};
