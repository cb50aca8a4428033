/*
 * Shows the list of OSC destinations as a table whose cells edit the tree directly. Each row
 * stands for the child at the same index, and the name, address and port cells are bound to that
 * child's properties, so an edit needs no code here. Adding goes through the manager and deleting
 * through askToDelete(). Both come back as child callbacks on the shared node, and
 * contentChanged() then rebuilds the cells.
 */
#include "editors/tables/OscDestinationListComponent.h"

#include "core/DialogService.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OutputIds.h"
#include "ui/DeleteComponent.h"
#include "ui/IPAddressLabel.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/NumberBox.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
// Leaves out the sortable, draggable and resizable flags. Sorting by header would have no effect
// on the rows, which follow the order of the tree's children; only the name column adds resizing.
constexpr auto editable = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;

void makeWhiteEditableText (juce::Label& label)
{
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
}
} // namespace

OscDestinationListComponent::OscDestinationListComponent()
    : table ({}, this)
{
    // A ValueTree is a handle to a shared node, so edits made through this copy reach the
    // manager's list. Without a manager it stays invalid and the table has no rows.
    if (auto* manager = OscDestinationManager::getInstance())
        destinations = manager->getTree();

    addAndMakeVisible (table);

    addButton.setIcon (Icons::get (Icons::add), 5);
    addButton.setIconColours (findColour (ZarvinLookAndFeel::grey5ColourId), juce::Colour (0xffffa500),
                              juce::Colours::white);
    addButton.setTransparentBackground (false);
    addButton.onClick = []
    {
        if (auto* manager = OscDestinationManager::getInstance())
            manager->addDestination();
    };
    addAndMakeVisible (addButton);

    // The delete column comes first, so it is the leftmost.
    auto& header = table.getHeader();
    header.addColumn ({}, deleteColumn, 20, 20, -1, editable);
    header.addColumn ("Destination Name", nameColumn, 200, 30, -1, editable | juce::TableHeaderComponent::resizable);
    header.addColumn ("IP Address", addressColumn, 80, 30, -1, editable);
    header.addColumn ("Port", portColumn, 60, 30, -1, editable);

    // Listeners belong to this particular ValueTree object, so the destructor must remove it from
    // the same member.
    destinations.addListener (this);
    setSize (450, 400);
}

OscDestinationListComponent::~OscDestinationListComponent()
{
    destinations.removeListener (this);
}

int OscDestinationListComponent::getNumRows()
{
    return destinations.isValid() ? destinations.getNumChildren() : 0;
}

// The table owns the component returned here and hands it back as existing on the next refresh.
// This method has to delete it or return it again; it always deletes, and deleting null does
// nothing.
juce::Component* OscDestinationListComponent::refreshComponentForCell (int row, int columnId, bool,
                                                                       juce::Component* existing)
{
    // Cells are made anew on every refresh, so each shows the node now at its row.
    delete existing;

    // The table may ask for rows past the end. This check comes after the delete so that the old
    // cell of a vanished row is freed too.
    if (row >= getNumRows())
        return nullptr;

    auto destination = destinations.getChild (row);

    switch (columnId)
    {
        case nameColumn:
            return createTableCellLabel (destination.getPropertyAsValue (OutputIds::Name, nullptr));
        case addressColumn:
        {
            auto* address = new IPAddressLabel<RegularLabel>();
            makeWhiteEditableText (address->label);
            // Binds the cell to the property in both directions; the null undo manager keeps the
            // edit out of any undo history.
            address->value.referTo (destination.getPropertyAsValue (OutputIds::IPAddress, nullptr));
            return address;
        }
        case portColumn:
        {
            auto* port = new IntegerNumberBox();
            port->label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
            port->label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
            port->label.setJustificationType (juce::Justification::centred);
            port->setRange (minimumPort, maximumPort, {});
            port->value.referTo (destination.getPropertyAsValue (OutputIds::Port, nullptr));
            return port;
        }
        case deleteColumn:
        {
            auto* remove = new DeleteComponent();
            // Captures the node and not the row number, so the right destination is meant even if
            // rows shift before the answer comes.
            remove->onDelete = [this, destination] { askToDelete (destination); };
            return remove;
        }
        default:
            return nullptr;
    }
}

void OscDestinationListComponent::askToDelete (const juce::ValueTree& destination)
{
    const auto answer = DialogService::askQuestion ({"Delete OSC Destination",
                                                     "Are you sure you want to delete this OSC destination?",
                                                     {"OK", "Cancel"},
                                                     DialogService::Icon::NoIcon});

    // Only 1, the OK button, goes on to delete; any other answer leaves the list as it is.
    if (answer != 1)
        return;

    // The row may have gone while the question was open.
    if (const auto index = destinations.indexOf (destination); index >= 0)
        destinations.removeChild (index, nullptr);
}

void OscDestinationListComponent::contentChanged()
{
    // Makes the table ask for the row count again and refresh its visible cells.
    table.updateContent();
    resized();
}

void OscDestinationListComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}

void OscDestinationListComponent::resized()
{
    // At the initial height of 400 the margins leave 380: the table takes 350, the button row the
    // lowest 20, and 10 stay free between them. In a lower window the table takes all the height
    // first.
    auto area = getLocalBounds().reduced (20, 10);
    table.setBounds (area.removeFromTop (juce::jmin (350, area.getHeight())));

    auto buttonRow = area.removeFromBottom (juce::jmin (20, area.getHeight()));
    addButton.setBounds (buttonRow.getX() + 5, buttonRow.getY(), 20, 20);
}
