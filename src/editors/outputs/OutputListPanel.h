#pragma once

#include "core/TreeObjectList.h"
#include "editors/outputs/OutputOverviewComponent.h"
#include "ui/PropertiesPanelComponent.h"

class OutputListPanel;

/** The outputs of one mapping output as rows, one of them selected. A click
    selects a row, Backspace deletes the selected output, a dropped output
    kind (from the output type list) is appended. The selected index (-1 for
    none) is posted as a command message to the selection receiver (the
    inspector page), which acts on it after the current event. Additions and
    removals are not undoable. Message thread only. */
class OutputListComponent : public juce::Component,
                            public juce::DragAndDropTarget,
                            private juce::ValueTree::Listener,
                            public juce::SettableTooltipClient
{
public:
    OutputListComponent (const juce::ValueTree& mappingOutput, juce::Component* selectionReceiver,
                         OutputListPanel* panel);
    ~OutputListComponent() override;

    /** Appends a new, empty output of an output kind (0 to 6); a scene switch
        is refused with a notice while the mapping output is an initialiser or
        exit message; other numbers add nothing. */
    void addOutput (int kind);
    /** Selects the row of that output node (none when it is not one) and reports it. */
    void selectOutput (const juce::ValueTree& output);
    /** Places the rows again and repaints, after a change of rows or selection. */
    void update();

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getNumRows() const noexcept { return rows.size(); }
    InspectorOutputOverviewComponent* getRow (int index) const noexcept { return rows[index]; }

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDropped (const SourceDetails&) override;

private:
    void postSelection();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    OutputListPanel* panel;
    int selectedIndex = -1;
    juce::ValueTree mappingOutput;
    juce::Component::SafePointer<juce::Component> selectionReceiver;
    TreeObjectList<InspectorOutputOverviewComponent> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputListComponent)
};

/** The "Outputs" panel of the mapping output inspector: the output list in a
    viewport that scrolls vertically without scroll bars. */
class OutputListPanel : public InspectorPanelComponent
{
public:
    OutputListPanel (const juce::ValueTree& mappingOutput, juce::Component* selectionReceiver);
    ~OutputListPanel() override;

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> area) override;
    int getPanelWidth() override { return 280; }

    juce::Viewport viewport;
    OutputListComponent list;
};

/** The rows of the output type list: the kinds that can be added (MIDI, OSC,
    Scene Switch, Device Feedback, Global Mute); a row's index is its kind. */
class OutputFormatSelectorModel : public juce::ListBoxModel
{
public:
    explicit OutputFormatSelectorModel (OutputListComponent& list);

    int getNumRows() override { return names.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    juce::String getTooltipForRow (int row) override;

    juce::StringArray names;

private:
    OutputListComponent* list;
};

/** The "Output Type" panel: a double click on a kind, or dragging it onto the
    output list, appends a new output of that kind. */
class OutputFormatSelectorPanel : public InspectorPanelComponent
{
public:
    explicit OutputFormatSelectorPanel (OutputListComponent& list);
    ~OutputFormatSelectorPanel() override;

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> area) override { listBox.setBounds (area); }
    int getPanelWidth() override { return 200; }

    juce::ListBox listBox;
    OutputFormatSelectorModel model;
};
