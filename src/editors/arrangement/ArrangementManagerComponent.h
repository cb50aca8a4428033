#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The auto-load switch of one arrangement: a filled circle, orange when on. */
class AutoLoadAssociatedFilesButton : public juce::Button
{
public:
    AutoLoadAssociatedFilesButton();
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};

/** The content of the "Arrangement Manager" dialog: one row per arrangement
    of the project, in order, where the user renames it, learns the MIDI
    message that switches to it, sees and opens its associated files, sets
    whether they open by themselves in Perform Mode, and reorders the
    arrangements by dragging a row by its handle. None of it is undoable. It
    reads the live "ARRANGEMENTMANAGER" node at every refresh and does not
    listen to it. Message thread only. */
class ArrangementManagerComponent : public juce::Component,
                                    public juce::TableListBoxModel,
                                    public juce::DragAndDropTarget,
                                    public juce::DragAndDropContainer
{
public:
    enum ColumnIds
    {
        handleColumn = 1,
        nameColumn = 2,
        midiColumn = 3,
        filesColumn = 4,
        autoLoadColumn = 5
    };

    ArrangementManagerComponent();
    ~ArrangementManagerComponent() override;

    juce::TableListBox& getTable() noexcept { return table; }
    int getHoverRow() const noexcept { return hoverRow; }
    bool isShowingDropTarget() const noexcept { return isDraggingOver; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    /** The table row under a point of this component; -1 when none. */
    int rowAt (juce::Point<int> position) const;

    int dropRow = -1;
    bool isDraggingOver = false;
    int hoverRow = -1;
    juce::ValueTree arrangementManagerTree;
    juce::TableListBox table;

    JUCE_DECLARE_NON_COPYABLE (ArrangementManagerComponent)
};
