#pragma once

#include "outputs/OscOutputDevice.h"
#include "ui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the "OSC Destinations" dialog: the user's named OSC
    destinations, one row each with a delete button, its name, IPv4 address
    and port, and a button under the table that adds one. It edits the
    destination manager's own list node, which stores itself in the settings
    after every change; nothing here is undoable or touches the project.
    Addresses that are not IPv4 and ports outside 1024..65535 are refused by
    their cells and never reach the node. Message thread only. */
class OscDestinationListComponent : public juce::Component,
                                    public juce::TableListBoxModel,
                                    private juce::ValueTree::Listener
{
public:
    enum ColumnIds
    {
        nameColumn = 1,
        addressColumn = 2,
        portColumn = 3,
        deleteColumn = 4
    };

    static constexpr int minimumPort = OscOutputDevice::lowestUserPort;
    static constexpr int maximumPort = OscOutputDevice::highestUserPort;

    OscDestinationListComponent();
    ~OscDestinationListComponent() override;

    juce::TableListBox& getTable() noexcept { return table; }
    juce::Button& getAddButton() noexcept { return addButton; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** Asks, then removes the destination when it is still in the list. */
    void askToDelete (const juce::ValueTree& destination);
    void contentChanged();

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { contentChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { contentChanged(); }

    juce::ValueTree destinations;
    juce::TableListBox table;
    IconButton addButton;

    JUCE_DECLARE_NON_COPYABLE (OscDestinationListComponent)
};
