// The two dialog tables as a user meets them: opened from their commands in
// the real program's main window under Xvfb, clicked and typed into with
// xdotool, and checked against the tree, the settings file and the rows.

#include "app/ProgramWindowFixture.h"
#include "core/SettingsInterface.h"
#include "editors/tables/MappingOverviewComponent.h"
#include "editors/tables/OscDestinationListComponent.h"
#include "model/ArrangementManager.h"
#include "model/Scene.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OutputIds.h"

namespace
{
using namespace zarvin::test;
using Ids = ZarvinCommandTarget::CommandIds;

// Drives the destination table through its cells and compares two places after each edit: the
// manager's live tree and the copy in the settings. The call-out helpers read the message that a
// refused edit puts up.
class OscDestinationsWindowTest : public ProgramWindowTest
{
protected:
    juce::ValueTree destinations() { return OscDestinationManager::getInstance()->getTree(); }

    /** The destinations as the settings hold them now. */
    juce::ValueTree storedDestinations()
    {
        return services->getSettings().getTreeValue (SettingsIds::OscDestinationList);
    }

    // A call-out sits on the desktop as a window of its own, not inside the dialog, so it is
    // searched for among the top-level components. Returns null when none is open, which the test
    // uses to wait for it to close.
    static juce::CallOutBox* openCallOut()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* callOut = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                return callOut;

        return nullptr;
    }

    // Takes the first label that is a direct child, or an empty string when there is none.
    static juce::String callOutText (juce::CallOutBox& callOut)
    {
        for (auto* child : callOut.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();

        return {};
    }

    // Takes the row first, while JUCE's getCellComponent() takes the column first. The cell is
    // looked up on every call because the table may replace its cell components when rows change.
    // Null when the window is closed or the cell is not on screen.
    juce::Component* cell (int row, int column)
    {
        auto* table = toolContent<OscDestinationListComponent> ("OSC Destinations");
        return table != nullptr ? table->getTable().getCellComponent (column, row) : nullptr;
    }
};

TEST_F (OscDestinationsWindowTest, RowsAreAddedEditedWithinTheirLimitsAndDeletedAfterAsking)
{
    showMainWindow();
    ASSERT_TRUE (invoke (Ids::oscDestinations));
    auto* dialog = waitForToolWindow ("OSC Destinations");
    ASSERT_NE (dialog, nullptr);
    auto* table = toolContent<OscDestinationListComponent> ("OSC Destinations");
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getTable().getHeader().getNumColumns (true), 4);
    DesktopInput::saveToGallery (*dialog, "osc-destinations-empty", gallery());

    // Two clicks on the add button: two default rows, both stored at once.
    press (table->getAddButton());
    press (table->getAddButton());
    ASSERT_TRUE (pumpUntil ([&] { return table->getTable().getNumRows() == 2; }));
    // Checked without a further wait: by the time the rows show, the settings must hold them too.
    ASSERT_EQ (storedDestinations().getNumChildren(), 2);

    for (const auto& destination : destinations())
    {
        EXPECT_EQ (destination[OutputIds::Name].toString(), "Destination");
        EXPECT_EQ (destination[OutputIds::IPAddress].toString(), "127.0.0.1");
        EXPECT_EQ ((int) destination[OutputIds::Port], 9000);
    }

    // The two rows are otherwise identical, so the id is what tells them apart.
    EXPECT_NE (destinations().getChild (0)[OutputIds::UniqueId], destinations().getChild (1)[OutputIds::UniqueId]);

    // A name, then an address and ports: only valid ones reach the node and the settings.
    typeInto (*cell (0, OscDestinationListComponent::nameColumn), "Stage Left");
    EXPECT_EQ (destinations().getChild (0)[OutputIds::Name].toString(), "Stage Left");
    EXPECT_EQ (storedDestinations().getChild (0)[OutputIds::Name].toString(), "Stage Left");

    const juce::String badAddress ("Must be a valid IP address"), badPort ("Values must be between 1024 and 65535");
    const struct
    {
        int column;
        const char* typed;
        juce::Identifier property;
        // The value expected after the edit. For a refused entry it is the one left by the entries
        // before it, so the order of the list matters: "65536" must leave the 1024 typed just
        // before.
        juce::var stored;
        juce::String refusal;
    } edits[] = {
        {OscDestinationListComponent::addressColumn, "127.0.0.300", OutputIds::IPAddress, "127.0.0.1", badAddress},
        {OscDestinationListComponent::addressColumn, "localhost; rm", OutputIds::IPAddress, "127.0.0.1", badAddress},
        {OscDestinationListComponent::addressColumn, "127.0.0.2", OutputIds::IPAddress, "127.0.0.2", {}},
        {OscDestinationListComponent::portColumn, "1023", OutputIds::Port, 9000, badPort},
        {OscDestinationListComponent::portColumn, "1024", OutputIds::Port, 1024, {}},
        {OscDestinationListComponent::portColumn, "65536", OutputIds::Port, 1024, badPort},
        {OscDestinationListComponent::portColumn, "57120", OutputIds::Port, 57120, {}}, // SuperCollider's
        {OscDestinationListComponent::portColumn, "65535", OutputIds::Port, 65535, {}},
    };

    for (const auto& edit : edits)
    {
        // The edits go to the second row, so the first keeps "Stage Left" for the checks after the
        // deletion.
        typeInto (*cell (1, edit.column), edit.typed);
        EXPECT_EQ (destinations().getChild (1)[edit.property], edit.stored) << edit.typed;
        EXPECT_EQ (storedDestinations().getChild (1)[edit.property], edit.stored) << edit.typed;

        // An accepted value opens no call-out, so there is nothing to read or close.
        if (edit.refusal.isEmpty())
            continue;

        // A refusal explains itself in a call-out, which a click elsewhere closes.
        ASSERT_TRUE (pumpUntil ([] { return openCallOut() != nullptr; })) << edit.typed;
        EXPECT_EQ (callOutText (*openCallOut()), edit.refusal);
        DesktopInput::clickIn (*table, {table->getWidth() - 30, table->getHeight() - 40, 4, 4});
        ASSERT_TRUE (pumpUntil ([] { return openCallOut() == nullptr; })) << edit.typed;
        // The next edit clicks into the table again, and that click must not pair up with the one
        // that closed the call-out.
        DesktopInput::waitOutDoubleClick();
    }

    DesktopInput::saveToGallery (*dialog, "osc-destinations-two-rows", gallery());

    // Delete: Cancel keeps the row, OK removes it from the list and the settings.
    user.answers = {0, 1};
    // A ValueTree shares its node, so this handle stays valid after the row is removed and can be
    // used to show that it is no longer in the list.
    const auto second = destinations().getChild (1);
    press (*cell (1, OscDestinationListComponent::deleteColumn));
    // The titles of all questions asked so far are joined, so this also fails if the question came
    // up twice.
    EXPECT_EQ (user.asked.joinIntoString ("|"), "Delete OSC Destination");
    EXPECT_EQ (destinations().getNumChildren(), 2);

    // The same button again; this time the second prepared answer is used.
    press (*cell (1, OscDestinationListComponent::deleteColumn));
    ASSERT_TRUE (pumpUntil ([&] { return table->getTable().getNumRows() == 1; }));
    EXPECT_EQ (destinations().indexOf (second), -1);
    EXPECT_EQ (storedDestinations().getNumChildren(), 1);
    EXPECT_EQ (storedDestinations().getChild (0)[OutputIds::Name].toString(), "Stage Left");

    // None of it is part of the project or its undo history.
    EXPECT_FALSE (getGlobalUndoManager()->canUndo());

    // The window closes with Escape; the command opens it again with the stored rows.
    DesktopInput::pressKeys ({"Escape"});
    // The old window must be gone before the command runs again, or the wait below could find it
    // instead of the new one. The earlier dialog and table pointers are not used from here on.
    ASSERT_TRUE (pumpUntil ([&] { return services->getToolWindows().get ("OSC Destinations") == nullptr; }));
    ASSERT_TRUE (invoke (Ids::oscDestinations));
    ASSERT_NE (waitForToolWindow ("OSC Destinations"), nullptr);
    EXPECT_EQ (toolContent<OscDestinationListComponent> ("OSC Destinations")->getTable().getNumRows(), 1);
}

//==============================================================================
class MappingOverviewWindowTest : public ProgramWindowTest
{
protected:
    /** A mapping output named name in the scene, sending the MIDI messages {type, channel, number}. */
    static void addOutput (juce::ValueTree scene, const juce::String& name,
                           std::initializer_list<std::array<int, 3>> messages, bool withOsc = false)
    {
        // The scene is passed by value but shares its node, so the output appears in the caller's
        // tree. The null undo manager keeps the fixture out of the undo history.
        auto output = Scene::createMappingOutput (scene, nullptr);
        output.setProperty (ModelIds::Name, name, nullptr);

        for (const auto& message : messages)
            output.appendChild (juce::ValueTree (OutputIds::MIDIOUTPUT, {{OutputIds::MessageType, message[0]},
                                                                         {OutputIds::Channel, message[1]},
                                                                         {OutputIds::MIDINumber, message[2]}}),
                                nullptr);

        if (withOsc)
            output.appendChild (juce::ValueTree (OutputIds::OSCOUTPUT), nullptr);
    }

    /** Three scenes: two send note 60 on channel 1, one output holds two MIDI
        outputs, one output only OSC; a second arrangement is not listed. */
    void makeFixtureProject()
    {
        auto* manager = ArrangementManager::getInstance();
        auto other = manager->addArrangement ("Elsewhere");
        Arrangement::addSceneIfEmpty (other);
        pumpFor (20);
        // A failed ASSERT leaves only this helper, so the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_GT (other.getNumChildren(), 0);
        // Note 61 is used nowhere else, so a row from this arrangement would stand out in the
        // list.
        addOutput (other.getChild (0), "Hidden", {{0, 1, 61}});
        arrangements().setProperty (ModelIds::CurrentArrangement, 0, nullptr);
        pumpFor (20);

        auto arrangement = arrangements().getChild (0);
        // Scenes are added through the manager below, so it must have followed the change of index
        // first or they would land in "Elsewhere".
        ASSERT_EQ (manager->getCurrentArrangementTree(), arrangement);
        arrangement.getChild (0).setProperty (ModelIds::Title, "Intro", nullptr);
        manager->getArrangement().addScene ({});
        manager->getArrangement().addScene ({});
        arrangement.getChild (1).setProperty (ModelIds::Title, "Verse", nullptr);
        arrangement.getChild (2).setProperty (ModelIds::Title, "Outro", nullptr);

        // "Pad" and the first message of "Lead" are both {0, 1, 60}, which makes them the one pair
        // of duplicates. Type 9 has no name and brings out the error text in the type column.
        addOutput (arrangement.getChild (0), "Pad", {{0, 1, 60}});
        addOutput (arrangement.getChild (0), "Lights", {}, true);
        addOutput (arrangement.getChild (1), "Lead", {{0, 1, 60}, {3, 16, 7}});
        addOutput (arrangement.getChild (2), "bass", {{5, 2, 12}});
        addOutput (arrangement.getChild (2), "Bass", {{9, 3, 0}});
        pumpFor (20);
    }

    // Turns each row into one line in the order the table holds them, with " *" after a duplicate,
    // so that a single comparison covers order, text and marks.
    static juce::StringArray shownRows (MappingOverviewComponent& overview)
    {
        juce::StringArray shown;

        for (const auto& row : overview.getRows())
        {
            juce::StringArray cells;
            // Column ids start at 1, because JUCE reserves 0.
            for (int column = 1; column <= 5; ++column)
                cells.add (MappingOverviewComponent::getCellText (row, column));
            shown.add (cells.joinIntoString (" | ") + (row.isDuplicate ? " *" : ""));
        }

        return shown;
    }

    // Finds the header cell by its id, so the click lands correctly whatever the column widths
    // are. The pause at the end lets a second click on the same header count as a new single
    // click.
    void clickHeader (MappingOverviewComponent& overview, int columnId)
    {
        auto& header = overview.getTable().getHeader();
        DesktopInput::clickIn (header, header.getColumnPosition (header.getIndexOfColumnId (columnId, true)));
        pumpFor (100);
        DesktopInput::waitOutDoubleClick();
    }
};

TEST_F (MappingOverviewWindowTest, ListsTheCurrentArrangementsMidiOutputsAndSortsByTheClickedColumn)
{
    ASSERT_NO_FATAL_FAILURE (makeFixtureProject());
    showMainWindow();

    // Uses the keyboard shortcut where the other test invokes the command, so the key mapping is
    // covered too.
    DesktopInput::pressKeys ({"ctrl+shift+m"});
    auto* dialog = waitForToolWindow ("MIDI Mapping Overview");
    ASSERT_NE (dialog, nullptr);
    auto* overview = toolContent<MappingOverviewComponent> ("MIDI Mapping Overview");
    ASSERT_NE (overview, nullptr);

    // Before any sorting the rows follow the tree: by scene, then output, then message. "Lights"
    // sends only OSC and has no row.
    EXPECT_EQ (shownRows (*overview), juce::StringArray ({
                                          "1 - Intro | Pad | Note On | 1 | 60 *",
                                          "2 - Verse | Lead | Note On | 1 | 60 *",
                                          "2 - Verse | Lead | Control Change | 16 | 7",
                                          "3 - Outro | bass | Program Change | 2 | 12",
                                          "3 - Outro | Bass | Midi Type Name Error | 3 | 0",
                                      }));
    DesktopInput::saveToGallery (*dialog, "midi-mapping-overview", gallery());

    // The first click shows the largest channel first, the second the smallest.
    clickHeader (*overview, MappingOverviewComponent::channelColumn);
    // JUCE sorts forwards on the first click of a header, and the sorter puts the largest value
    // first when forwards.
    EXPECT_EQ (overview->getRows().getFirst().channel, 16);
    EXPECT_EQ (overview->getRows().getLast().channel, 1);
    clickHeader (*overview, MappingOverviewComponent::channelColumn);
    EXPECT_EQ (overview->getRows().getFirst().channel, 1);
    EXPECT_EQ (overview->getRows().getLast().channel, 16);
    DesktopInput::saveToGallery (*dialog, "midi-mapping-overview-by-channel", gallery());

    // A snapshot: later edits show when the window is opened again.
    arrangements()
        .getChild (0)
        .getChild (1)
        .getChildWithName (ModelIds::MAPPINGOUTPUTLIST)
        .getChild (0)
        .getChild (0)
        .setProperty (OutputIds::Channel, 2, nullptr);
    // Sorted by channel, the two rows on channel 1 come first. They keep their marks although
    // "Lead" now sends {0, 2, 60} in the tree and no longer matches "Pad".
    EXPECT_TRUE (overview->getRows()[0].isDuplicate || overview->getRows()[1].isDuplicate);
    DesktopInput::pressKeys ({"Escape"});
    ASSERT_TRUE (pumpUntil ([&] { return services->getToolWindows().get ("MIDI Mapping Overview") == nullptr; }));

    // The shortcut belongs to the main window, which needs the keyboard focus back after the
    // dialog has closed.
    DesktopInput::focus (*window);
    DesktopInput::pressKeys ({"ctrl+shift+m"});
    ASSERT_NE (waitForToolWindow ("MIDI Mapping Overview"), nullptr);
    overview = toolContent<MappingOverviewComponent> ("MIDI Mapping Overview");
    ASSERT_NE (overview, nullptr);

    // The list is built anew from the edited tree, so no two messages are equal any more.
    for (const auto& row : overview->getRows())
        EXPECT_FALSE (row.isDuplicate) << row.outputName;
}

TEST_F (MappingOverviewWindowTest, AnArrangementWithoutMidiOutputsShowsOnlyTheHeaders)
{
    showMainWindow();
    ASSERT_TRUE (invoke (Ids::mappingOverview));
    auto* dialog = waitForToolWindow ("MIDI Mapping Overview");
    ASSERT_NE (dialog, nullptr);
    auto* overview = toolContent<MappingOverviewComponent> ("MIDI Mapping Overview");
    EXPECT_EQ (overview->getTable().getNumRows(), 0);
    EXPECT_EQ (overview->getTable().getHeader().getNumColumns (true), 5);
    DesktopInput::saveToGallery (*dialog, "midi-mapping-overview-empty", gallery());
}

// Tests the comparison on its own with made-up rows, so it needs no window or project.
TEST (MappingOverviewSorter, ComparesByTheColumnsValueLargestFirstWhenForwards)
{
    const auto row = [] (int scene, const char* name, int type, int channel, int number)
    {
        MappingOverviewRow r;
        r.sceneNumber = scene;
        r.outputName = name;
        r.messageType = type;
        r.channel = channel;
        r.midiNumber = number;
        return r;
    };

    // The rows differ in every column, so none of the cases is a tie. Only the channel is larger
    // in a (16 against 1), which is why the expected results flip for that column.
    const auto a = row (1, "Bass", 2, 16, 7), b = row (3, "bass", 3, 1, 60);

    const struct
    {
        // Counts from 0, one less than the column id: the channel has id 4 and index 3.
        int columnIndex;
        bool forwards;
        bool aFirst;
    } cases[] = {
        {0, false, true},  {0, true, false}, // scene number
        {1, false, true},  {1, true, false}, // "B" (66) before "b" (98) ascending
        {2, false, true},  {2, true, false}, // the type's number: 2 before 3
        {3, false, false}, {3, true, true},  // channel
        {4, false, true},  {4, true, false}, // MIDI number
    };

    for (const auto& c : cases)
    {
        const MappingOverviewSorter sorter{c.columnIndex, c.forwards};
        EXPECT_EQ (sorter.compareElements (a, b) < 0, c.aFirst) << c.columnIndex << " " << c.forwards;
        // The swapped pair must give the opposite answer, since sorting needs a consistent order.
        EXPECT_EQ (sorter.compareElements (b, a) < 0, !c.aFirst) << c.columnIndex << " " << c.forwards;
    }

    // An index without a column makes all rows equal. The extra parentheses keep the macro from
    // splitting its arguments at the comma inside the braces.
    EXPECT_EQ ((MappingOverviewSorter{7, true}.compareElements (a, b)), 0);
    // Names that differ only in case are not equal, so their order does not depend on where they
    // stood before.
    EXPECT_NE ((MappingOverviewSorter{1, true}.compareElements (a, row (1, "BASS", 2, 16, 7))), 0);
}

} // namespace
