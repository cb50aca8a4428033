/*
 * Lists the MIDI outputs of the current arrangement in a table and marks those that collide. The
 * constructor calls collectRows() once, which walks the scenes, their mapping outputs and the MIDI
 * outputs below them and copies the values into rows. From then on painting and sorting work on
 * that array alone and do not read the tree again. A change of sort order rearranges the array in
 * place, so a row number means a position in the sorted order.
 */
#include "editors/tables/MappingOverviewComponent.h"

#include "core/ModelIds.h"
#include "model/ArrangementManager.h"
#include "outputs/MidiOutputDevice.h"
#include "outputs/OutputIds.h"
#include "ui/ZarvinLookAndFeel.h"

// The column index is 0-based, one less than the column id. For channels 3 and 5 the order is -2,
// which forwards turns into 2, so the row with channel 5 comes first.
int MappingOverviewSorter::compareElements (const MappingOverviewRow& a, const MappingOverviewRow& b) const
{
    int order = 0;

    switch (columnIndex)
    {
        case 0:
            order = a.sceneNumber - b.sceneNumber;
            break;
        case 1:
            order = a.outputName.compare (b.outputName); // by code point, case matters
            break;
        case 2:
            order = a.messageType - b.messageType;
            break;
        case 3:
            order = a.channel - b.channel;
            break;
        case 4:
            order = a.midiNumber - b.midiNumber;
            break;
        default:
            // All rows count as equal here, so the stable sort in sortOrderChanged() leaves their
            // order alone for an unknown column.
            return 0;
    }

    return forwards ? -order : order;
}

//==============================================================================
MappingOverviewComponent::MappingOverviewComponent (const juce::ValueTree& projectTree)
    : table ({}, this)
    , project (projectTree)
{
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff808080));
    table.setOutlineThickness (1);

    auto& header = table.getHeader();
    header.addColumn ("Scene", sceneColumn, 120, 30);
    header.addColumn ("Mapping Output Name", nameColumn, 160, 30);
    header.addColumn ("Message Type", messageTypeColumn, 140, 30);
    header.addColumn ("MIDI Channel", channelColumn, 80, 30);
    header.addColumn ("MIDI Number", numberColumn, 80, 30);
    addAndMakeVisible (table);

    // Opening the overview must not create a manager as a side effect; without one the table stays
    // empty.
    if (auto* manager = ArrangementManager::getInstanceWithoutCreating())
        rows = collectRows (manager->getCurrentArrangementTree());

    table.updateContent();
    setSize (640, 400);
}

// An invalid node, or a scene without a mapping output list, has no children to loop over and so
// adds no rows.
juce::Array<MappingOverviewRow> MappingOverviewComponent::collectRows (const juce::ValueTree& arrangementNode)
{
    juce::Array<MappingOverviewRow> found;

    for (int sceneIndex = 0; sceneIndex < arrangementNode.getNumChildren(); ++sceneIndex)
    {
        const auto scene = arrangementNode.getChild (sceneIndex);

        for (const auto& mappingOutput : scene.getChildWithName (ModelIds::MAPPINGOUTPUTLIST))
        {
            if (!mappingOutput.hasType (ModelIds::MAPPINGOUTPUT))
                continue;

            for (const auto& output : mappingOutput)
            {
                if (!output.hasType (OutputIds::MIDIOUTPUT))
                    continue;

                MappingOverviewRow row;
                row.channel = output.getProperty (OutputIds::Channel, 0);
                row.messageType = output.getProperty (OutputIds::MessageType, 0);
                row.midiNumber = output.getProperty (OutputIds::MIDINumber, 0);
                // Counts each child of the arrangement node, so a scene without MIDI outputs still
                // uses up its number.
                row.sceneNumber = sceneIndex + 1;
                row.sceneTitle = scene.getProperty (ModelIds::Title).toString();
                row.outputName = mappingOutput.getProperty (ModelIds::Name).toString();
                found.add (row);
            }
        }
    }

    // This needs a second pass because a row can collide with one collected later. Each row looks
    // for its own match, so both sides of a collision are marked: with equal type and number and
    // channels 1, 2, 1, rows 0 and 2 are marked and row 1 is not. The inner loop stops at the
    // first match.
    for (int i = 0; i < found.size(); ++i)
    {
        auto& row = found.getReference (i);

        for (int j = 0; j < found.size() && !row.isDuplicate; ++j)
        {
            const auto& other = found.getReference (j);
            // Without i != j every row would match itself and be marked.
            row.isDuplicate = i != j && other.channel == row.channel && other.midiNumber == row.midiNumber &&
                              other.messageType == row.messageType;
        }
    }

    return found;
}

juce::String MappingOverviewComponent::getCellText (const MappingOverviewRow& row, int columnId)
{
    switch (columnId)
    {
        case sceneColumn:
            return juce::String (row.sceneNumber) + " - " + row.sceneTitle;
        case nameColumn:
            return row.outputName;
        case messageTypeColumn:
            return MidiOutputDevice::getMessageTypeName (row.messageType);
        case channelColumn:
            return juce::String (row.channel);
        case numberColumn:
            return juce::String (row.midiNumber);
        default:
            return {};
    }
}

int MappingOverviewComponent::getNumRows()
{
    return rows.size();
}

void MappingOverviewComponent::paintRowBackground (juce::Graphics& g, int row, int, int, bool)
{
    // The table can ask for row numbers past the end of the list, hence the range check.
    if (juce::isPositiveAndBelow (row, rows.size()) && rows.getReference (row).isDuplicate)
        g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
}

void MappingOverviewComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (!juce::isPositiveAndBelow (row, rows.size()) || columnId < sceneColumn || columnId > numberColumn)
        return;

    const auto centred = columnId == channelColumn || columnId == numberColumn;
    const auto x = columnId == sceneColumn ? 5 : 0;

    g.setColour (juce::Colours::white);
    // One line at a minimum scale of 1.0: text too long for its cell is cut short, not squeezed.
    g.drawFittedText (getCellText (rows.getReference (row), columnId), x, 0, width, height,
                      centred ? juce::Justification::centred : juce::Justification::centredLeft, 1, 1.0f);
}

void MappingOverviewComponent::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    if (rows.size() >= 2)
    {
        // Column ids start at 1 and the sorter's index at 0, so id 3 becomes index 2, the message
        // type. Passing true keeps equal rows in their previous order: sorting by channel and then
        // by scene leaves the rows of each scene ordered by channel.
        MappingOverviewSorter sorter{newSortColumnId - 1, isForwards};
        rows.sort (sorter, true);
    }

    table.updateContent();
    resized();
}

void MappingOverviewComponent::resized()
{
    table.setBounds (getLocalBounds());
}
