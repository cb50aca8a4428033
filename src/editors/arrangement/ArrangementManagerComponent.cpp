/*
 * Presents the arrangements as table rows that can be edited in place and reordered by dragging.
 * Rows come straight from the children of the manager's tree: cell components bind to a child's
 * properties, while a drop asks the manager to move the child and then refreshes the table. Two
 * pieces of state steer the painting: hoverRow, set by mouse moves, places the drag handle, and
 * dropRow with isDraggingOver places the drop outline. Changing either needs a repaint of the
 * table to show.
 */
#include "editors/arrangement/ArrangementManagerComponent.h"

#include "core/ModelIds.h"
#include "editors/arrangement/AssociatedFileListComponent.h"
#include "model/ArrangementManager.h"
#include "outputs/views/MIDIAssignComponent.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
const juce::Colour orange{0xffffa500};

/** Orange lightened as the drop outline draws it: 0xffffbe48. */
juce::Colour lightOrange()
{
    // Moves each channel towards 255 by keeping about 5/7 of its distance, cut to a whole number.
    // Green 165 is 90 away, keeps 64.29 and becomes 190 (0xbe); blue 0 becomes 72 (0x48); red
    // stays 255.
    const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255 - (255 - c) * 0.71428573); };
    return juce::Colour (lighten (orange.getRed()), lighten (orange.getGreen()), lighten (orange.getBlue()),
                         orange.getAlpha());
}
} // namespace

AutoLoadAssociatedFilesButton::AutoLoadAssociatedFilesButton()
    : juce::Button ("AutoLoadAssociatedFilesButton")
{
    // A click flips the toggle state by itself, and through the Value bound in
    // refreshComponentForCell it reaches the arrangement's property.
    setClickingTogglesState (true);
}

void AutoLoadAssociatedFilesButton::paintButton (juce::Graphics& g, bool, bool)
{
    // A circle with 5 px above and below, centred across the width: at 60 x 22 the diameter is 12
    // and the left edge 24. The clamp keeps the diameter from going negative in a cell under 10 px
    // high.
    const auto diameter = (float) juce::jmax (getHeight() - 10, 0);
    g.setColour (getToggleState() ? orange : findColour (ZarvinLookAndFeel::grey2ColourId));
    g.fillEllipse ((float) (getWidth() - getHeight()) / 2.0f + 5.0f, 5.0f, diameter, diameter);
}

//==============================================================================
ArrangementManagerComponent::ArrangementManagerComponent()
    : table ({}, this)
{
    // The manager is not created just for this view. With no valid tree, getNumRows reports 0 and
    // the table stays empty.
    if (auto* manager = ArrangementManager::getInstanceWithoutCreating())
        arrangementManagerTree = manager->getTree();

    addAndMakeVisible (table);

    using Header = juce::TableHeaderComponent;
    // Neither set has the draggable or sortable flag, so the columns keep their places and the row
    // order stays that of the tree, which the drop code relies on.
    const auto fixed = Header::visible | Header::appearsOnColumnMenu;
    const auto sized = fixed | Header::resizable;
    auto& header = table.getHeader();
    header.addColumn ({}, handleColumn, 50, 30, -1, fixed);
    header.addColumn ("Name", nameColumn, 160, 30, -1, sized);
    header.addColumn ("MIDI", midiColumn, 160, 30, -1, sized);
    header.addColumn ("Associated Files", filesColumn, 200, 30, -1, sized);
    header.addColumn ("Auto-load", autoLoadColumn, 60, 30, -1, fixed);
    header.setColour (Header::highlightColourId, juce::Colour (0x00ffffff));

    // The handle follows the mouse over every part of the table.
    table.addMouseListener (this, true);
    // Comes last because it triggers resized, which gives the table its bounds.
    setSize (700, 600);
}

ArrangementManagerComponent::~ArrangementManagerComponent()
{
    // A learn started in the MIDI column ends with the dialog.
    if (auto* manager = ArrangementManager::getInstanceWithoutCreating())
        manager->cancelMidiLearn();

    table.removeMouseListener (this);
}

// Takes a position in this component's coordinates. The result is -1 where there is no row, such
// as below the last one, so callers must check it before using it as an index.
int ArrangementManagerComponent::rowAt (juce::Point<int> position) const
{
    const auto inTable = table.getLocalPoint (this, position);
    return table.getRowContainingPosition (inTable.x, inTable.y);
}

void ArrangementManagerComponent::mouseMove (const juce::MouseEvent& event)
{
    // Events also arrive from the table's nested children, each in its own coordinates, so they
    // are converted before the row is looked up.
    const auto row = rowAt (event.getEventRelativeTo (this).getPosition());

    // Repaints only when the row changes. Over the empty space below the rows the handle stays on
    // the last row hovered.
    if (row >= 0 && row != hoverRow)
    {
        hoverRow = row;
        table.repaint();
    }
}

void ArrangementManagerComponent::mouseExit (const juce::MouseEvent& event)
{
    // Moving onto a cell of the table is no exit from the table.
    if (table.getLocalBounds().contains (table.getLocalPoint (event.eventComponent, event.getPosition())))
        return;

    hoverRow = -1;
    table.repaint();
}

void ArrangementManagerComponent::resized()
{
    table.setBounds (getLocalBounds());
}

int ArrangementManagerComponent::getNumRows()
{
    return arrangementManagerTree.isValid() ? arrangementManagerTree.getNumChildren() : 0;
}

void ArrangementManagerComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (findColour (ZarvinLookAndFeel::grey3ColourId));

    // The flag is needed as well as the row, since dropRow keeps its old value after a drag has
    // left.
    if (row == dropRow && isDraggingOver)
    {
        g.setColour (lightOrange());
        g.drawRect (0, 0, width, height, 1);
    }
}

void ArrangementManagerComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (columnId != handleColumn || row != hoverRow)
        return;

    // The path is a local copy, so scaling it leaves the icon itself alone. It keeps its
    // proportions inside a 4 px margin.
    auto handle = Icons::get (Icons::arrangementTable);
    const juce::Rectangle<float> area (4.0f, 4.0f, (float) juce::jmax (width - 8, 0),
                                       (float) juce::jmax (height - 8, 0));
    handle.applyTransform (handle.getTransformToScaleToFit (area, true));
    g.setColour (findColour (ZarvinLookAndFeel::grey5ColourId));
    g.fillPath (handle);
}

juce::Component* ArrangementManagerComponent::refreshComponentForCell (int row, int columnId, bool,
                                                                       juce::Component* existing)
{
    // The table hands over the old component and takes ownership of the one returned. Building a
    // new one each time ties the cell to the arrangement now at this row, which may differ after a
    // move. Deleting comes before the row check so that the early return does not leak it.
    delete existing;

    if (row >= getNumRows())
        return nullptr;

    auto arrangement = arrangementManagerTree.getChild (row);

    switch (columnId)
    {
        case nameColumn:
            return createTableCellLabel (arrangement.getPropertyAsValue (ModelIds::Name, nullptr));
        case midiColumn:
            return new MIDIAssignComponent (arrangement);
        case filesColumn:
            return new AssociatedFileListComponent (arrangement);
        case autoLoadColumn:
        {
            auto* button = new AutoLoadAssociatedFilesButton();
            // Binds both ways: a click writes the property, and a change of the property updates
            // the button. The null undo manager keeps such changes out of the undo history.
            button->getToggleStateValue().referTo (
                arrangement.getPropertyAsValue (ModelIds::AutoLoadAssociatedFiles, nullptr));
            return button;
        }
        // The handle column ends up here: with no component over it, what paintCell draws stays
        // visible.
        default:
            return nullptr;
    }
}

juce::var ArrangementManagerComponent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // Only the first selected row is dragged, even if several are selected. An empty var tells the
    // table not to start a drag.
    return rows.isEmpty() ? juce::var() : juce::var (rows[0]);
}

bool ArrangementManagerComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // The position is tested again as the drag moves, so straying to x = 50 or beyond counts as
    // leaving. What is being dragged is not examined until itemDropped.
    return details.localPosition.x < 50; // over the handle column
}

void ArrangementManagerComponent::itemDragMove (const SourceDetails& details)
{
    // Below the last row this is -1, which matches no row, so no outline is drawn.
    dropRow = rowAt (details.localPosition);
    isDraggingOver = true;
    table.repaint();
}

void ArrangementManagerComponent::itemDragExit (const SourceDetails&)
{
    // A drag that leaves the table leaves no outline behind.
    isDraggingOver = false;
    table.repaint();
}

void ArrangementManagerComponent::itemDropped (const SourceDetails& details)
{
    // A description that is not an int becomes -1 and fails the range check below, as does a drop
    // below the last row. Dropping row 0 on row 2 of three calls moveArrangement (0, 2).
    const auto from = details.description.isInt() ? (int) details.description : -1;
    const auto to = rowAt (details.localPosition);
    const auto count = getNumRows();

    if (!arrangementManagerTree.isValid() || !juce::isPositiveAndBelow (from, count) ||
        !juce::isPositiveAndBelow (to, count))
        return;

    if (auto* manager = ArrangementManager::getInstanceWithoutCreating())
        manager->moveArrangement (from, to);

    isDraggingOver = false;
    // The row count is unchanged, but the cells must be rebuilt to bind to the arrangements now at
    // their rows.
    table.updateContent();
    table.repaint();
}
