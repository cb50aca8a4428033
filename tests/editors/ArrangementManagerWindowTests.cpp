// The arrangement manager and the associated files as a user meets them: the
// "Arrangement Manager" command (Alt+A) in the real program's main window
// under Xvfb, rows renamed, switched, dragged and double-clicked with
// xdotool, and the arrangements' nodes and the file opener checked.

#include "app/ProgramWindowFixture.h"
#include "editors/arrangement/ArrangementManagerComponent.h"
#include "editors/arrangement/AssociatedFileListComponent.h"
#include "editors/arrangement/AssociatedFilesViewerComponent.h"
#include "editors/toolbars/ArrangementToolbarComponent.h"
#include "editors/toolbars/ToolbarComponent.h"
#include "model/ArrangementManager.h"
#include "model/AssociatedFiles.h"
#include "outputs/views/MIDIAssignComponent.h"

namespace
{
using namespace zarvin::test;
using Column = ArrangementManagerComponent::ColumnIds;

// Starts each test from three arrangements, Main, Encore and Spare at indexes 0 to 2, with Main as
// the current one, and an empty folder for documents. The window is not shown here: each test
// calls showMainWindow() itself, so it can first put files or flags on the nodes.
class ArrangementManagerWindowTest : public ProgramWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the lines below already read the project's
        // arrangements and the temporary folder.
        ProgramWindowTest::SetUp();
        auto* manager = ArrangementManager::getInstance();
        // The project already has one arrangement, so it is renamed and only two are added.
        // Passing nullptr as the undo manager keeps this write out of the undo history, which some
        // tests expect to be empty.
        arrangements().getChild (0).setProperty (ModelIds::Name, "Main", nullptr);
        manager->addArrangement ("Encore");
        manager->addArrangement ("Spare");
        // Set after both additions, so the tests start at index 0 whatever adding an arrangement
        // does to the current index.
        arrangements().setProperty (ModelIds::CurrentArrangement, 0, nullptr);
        pumpFor (20);

        documents = temp.get().getChildFile ("documents");
        documents.createDirectory();
    }

    juce::StringArray names()
    {
        // The names are read from the model and not from the table's cells, so a match shows that
        // an edit reached the nodes, in their order.
        juce::StringArray shown;
        for (const auto& arrangement : arrangements())
            shown.add (arrangement[ModelIds::Name].toString());
        return shown;
    }

    /** Opens the manager with its key and waits for it on the display. */
    ArrangementManagerComponent* openManager()
    {
        // The key goes to whichever window has the focus, so the main window must have it before
        // Alt+A is sent.
        DesktopInput::focus (*window);
        DesktopInput::pressKeys ({"alt+a"});

        // Gives nullptr when the window does not appear in time. Callers assert on the result
        // before they use the table.
        if (waitForToolWindow ("Arrangement Manager") == nullptr)
            return nullptr;

        return toolContent<ArrangementManagerComponent> ("Arrangement Manager");
    }

    static juce::Component* cell (ArrangementManagerComponent& table, int row, int column)
    {
        // The table takes the column id first and the row second, the reverse of this helper's
        // order. The column is an id from ColumnIds and not a position from the left.
        return table.getTable().getCellComponent (column, row);
    }

    /** The centre of the row's handle cell on the screen. */
    static juce::Point<int> handleOf (ArrangementManagerComponent& table, int row)
    {
        auto& list = table.getTable();
        // The last argument asks for a position relative to the table's own top left corner, which
        // is what localPointToGlobal of the same table expects.
        const auto area = list.getCellPosition (Column::handleColumn, row, true);
        return list.localPointToGlobal (area.getCentre());
    }

    // Writes a small file and sets its execute bit either way, so the result does not depend on
    // the system's default permissions. An executable keeps the shell line; for other files the
    // second write replaces it with plain text.
    juce::File document (const juce::String& name, bool executable = false)
    {
        auto file = documents.getChildFile (name);
        file.replaceWithText ("#!/bin/sh\n");
        if (!executable)
            file.replaceWithText ("notes\n");
        file.setExecutePermission (executable);
        return file;
    }

    // Keeps the order given, so a comparison with AssociatedFiles::get checks the order of the
    // entries as well as their paths.
    static juce::StringArray paths (std::initializer_list<juce::File> files)
    {
        juce::StringArray full;
        for (const auto& file : files)
            full.add (file.getFullPathName());
        return full;
    }

    juce::File documents;
};

// Edits three different rows and reads the nodes back after each step, so an edit that lands on
// the wrong row shows up at once.
TEST_F (ArrangementManagerWindowTest, RowsRenameSetAutoLoadAndLearnWithoutUndo)
{
    showMainWindow();
    auto* table = openManager();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getTable().getNumRows(), 3);
    // Passing true counts visible columns only.
    EXPECT_EQ (table->getTable().getHeader().getNumColumns (true), 5);

    typeInto (*cell (*table, 1, Column::nameColumn), "Encore Live");
    EXPECT_EQ (names(), juce::StringArray ({"Main", "Encore Live", "Spare"}));

    // Pressing twice checks that the button toggles: the first press sets the flag, the second
    // takes it back. Row 2 is then set alone, to show that a button writes to its own row.
    press (*cell (*table, 0, Column::autoLoadColumn));
    EXPECT_TRUE ((bool) arrangements().getChild (0)[ModelIds::AutoLoadAssociatedFiles]);
    press (*cell (*table, 0, Column::autoLoadColumn));
    EXPECT_FALSE ((bool) arrangements().getChild (0)[ModelIds::AutoLoadAssociatedFiles]);
    press (*cell (*table, 2, Column::autoLoadColumn));
    EXPECT_TRUE ((bool) arrangements().getChild (2)[ModelIds::AutoLoadAssociatedFiles]);

    // Covers the rename and the three presses above. It would also fail if the set-up had left
    // something to undo.
    EXPECT_FALSE (getGlobalUndoManager()->canUndo()) << "table edits are not undoable";

    // A double click in the MIDI column waits for a message for that row; closing the dialog ends it.
    auto* midi = dynamic_cast<MIDIAssignComponent*> (cell (*table, 1, Column::midiColumn));
    // The cast gives nullptr when the cell holds another kind of component, and the test stops
    // here instead of clicking on it.
    ASSERT_NE (midi, nullptr);
    DesktopInput::doubleClick (*midi);
    // The click travels through the display as a real event, so the target is polled for and not
    // read straight after the call.
    ASSERT_TRUE (pumpUntil ([] { return ArrangementManager::getInstance()->getMidiLearnTarget().isValid(); }));
    // Comparing two ValueTrees with == asks whether they refer to the same node, so another
    // arrangement with equal properties would not pass.
    EXPECT_EQ (ArrangementManager::getInstance()->getMidiLearnTarget(), arrangements().getChild (1));

    // The handle shows on the row under the mouse.
    const auto handle = handleOf (*table, 2);
    // With --sync xdotool returns only once the pointer has moved. The program still has to
    // receive the event, hence the wait for the hover row before the picture is taken.
    DesktopInput::runTool ({"xdotool", "mousemove", "--sync", juce::String (handle.x), juce::String (handle.y)});
    ASSERT_TRUE (pumpUntil ([&] { return table->getHoverRow() == 2; }));
    DesktopInput::saveToGallery (*services->getToolWindows().get ("Arrangement Manager"), "arrangement-manager",
                                 gallery());

    DesktopInput::pressKeys ({"Escape"});
    // The learn target is checked only after the window has gone, since closing it is what should
    // clear the target.
    ASSERT_TRUE (pumpUntil ([&] { return services->getToolWindows().get ("Arrangement Manager") == nullptr; }));
    EXPECT_FALSE (ArrangementManager::getInstance()->getMidiLearnTarget().isValid());
}

// Tries the same drag twice, first from the name column, which must change nothing, then from the
// handle, which must move the row.
TEST_F (ArrangementManagerWindowTest, DraggingARowByItsHandleMovesTheArrangementAndKeepsTheCurrentOne)
{
    showMainWindow();
    auto* table = openManager();
    ASSERT_NE (table, nullptr);

    // From the name column nothing moves.
    auto& list = table->getTable();
    // Works like handleOf but for the name column, so the two drags differ only in the column they
    // start and end in.
    const auto nameOf = [&] (int row)
    { return list.localPointToGlobal (list.getCellPosition (Column::nameColumn, row, true).getCentre()); };
    DesktopInput::drag (nameOf (0), nameOf (2));
    // There is no change to wait for when nothing should happen, so a fixed time passes before the
    // names are compared. Without it the check could run before a wrong move had taken place.
    pumpFor (200);
    // Keeps the press that starts the next drag from being counted with this one as a double
    // click.
    DesktopInput::waitOutDoubleClick();
    EXPECT_EQ (names(), juce::StringArray ({"Main", "Encore", "Spare"}));

    // Main leaves index 0 and lands behind Spare, so Encore and Spare each move up by one: Main,
    // Encore, Spare becomes Encore, Spare, Main.
    DesktopInput::drag (handleOf (*table, 0), handleOf (*table, 2), 20);
    ASSERT_TRUE (pumpUntil (
        [&] {
            return names() == juce::StringArray ({"Encore", "Spare", "Main"});
        }))
        << names().joinIntoString (",");
    // The current arrangement is stored as an index, so it must follow the move from 0 to 2. Left
    // at 0 it would now point at Encore, which the next line would catch by name.
    EXPECT_EQ ((int) arrangements()[ModelIds::CurrentArrangement], 2);
    EXPECT_EQ (ArrangementManager::getInstance()->getCurrentArrangementTree()[ModelIds::Name].toString(), "Main");
    // The mark that shows where a row would land must be gone once the drag is over.
    EXPECT_FALSE (table->isShowingDropTarget());
    EXPECT_EQ (list.getNumRows(), 3);
}

// Goes from the summary in a cell to the viewer and back to the nodes, using arrangement 1 while
// arrangement 0 is current, so that mixing up the two would be seen.
TEST_F (ArrangementManagerWindowTest, TheFilesCellOpensTheViewerOfItsOwnArrangement)
{
    const auto notes = document ("x.txt"), set = document ("set.als");
    AssociatedFiles::add (arrangements().getChild (1), notes.getFullPathName());
    AssociatedFiles::add (arrangements().getChild (1), set.getFullPathName());
    showMainWindow();
    auto* table = openManager();
    ASSERT_NE (table, nullptr);

    auto* summary = dynamic_cast<AssociatedFileListComponent*> (cell (*table, 1, Column::filesColumn));
    ASSERT_NE (summary, nullptr);
    // The summary names the first file and counts the rest: two files give one name and "+1
    // other". Row 0 has no files, so its text is empty.
    EXPECT_EQ (summary->getSummary(), "x.txt (+1 other)");
    EXPECT_EQ (dynamic_cast<AssociatedFileListComponent*> (cell (*table, 0, Column::filesColumn))->getSummary(), "");

    DesktopInput::doubleClick (*summary);
    // The dialog must both exist and be showing, because its content is used and its button
    // pressed next.
    ASSERT_TRUE (
        pumpUntil ([&] { return summary->getOpenDialog() != nullptr && summary->getOpenDialog()->isShowing(); }));
    auto* viewer = dynamic_cast<AssociatedFilesViewerComponent*> (summary->getOpenDialog()->getContentComponent());
    ASSERT_NE (viewer, nullptr);
    pumpFor (100);
    DesktopInput::focus (*summary->getOpenDialog());

    // Arrangement 1 is not the current one: "+" adds to its list, not the current one's.
    const auto third = document ("cues.md");
    // The chooser's answer has to be in place before the press that asks for it.
    user.files = {third};
    press (viewer->getAddButton());
    // The new file goes to the end of the list, behind the two that were added before the window
    // was shown.
    EXPECT_EQ (AssociatedFiles::get (arrangements().getChild (1)), paths ({notes, set, third}));
    EXPECT_TRUE (AssociatedFiles::get (arrangements().getChild (0)).isEmpty());
    EXPECT_EQ (viewer->getNumRows(), 3);
    DesktopInput::saveToGallery (*summary->getOpenDialog(), "associated-files-viewer", gallery());
}

//==============================================================================
class AssociatedFilesViewerTest : public ArrangementManagerWindowTest
{
protected:
    /** Opens the viewer from the arrangement toolbar's button, for the current arrangement. */
    AssociatedFilesViewerComponent* openFromToolbar()
    {
        auto* toolbar = dynamic_cast<ToolbarComponent*> (&component->getToolbar());
        auto& bar = toolbar->getArrangementToolbar();
        press (bar.getAssociatedFilesButton());

        // Waits for the dialog to show, and gives nullptr if it does not in time. The focus is set
        // afterwards, so that later key presses such as Delete reach this dialog.
        if (!pumpUntil (
                [&]
                { return bar.getAssociatedFilesDialog() != nullptr && bar.getAssociatedFilesDialog()->isShowing(); }))
            return nullptr;

        pumpFor (100);
        DesktopInput::focus (*bar.getAssociatedFilesDialog());
        return dynamic_cast<AssociatedFilesViewerComponent*> (bar.getAssociatedFilesDialog()->getContentComponent());
    }

    // A list box has components only for rows in view, so this can give nullptr. Fetch the row
    // again after the list has changed, as its component may have been replaced or reused.
    AssociatedFileComponent* row (AssociatedFilesViewerComponent& viewer, int index)
    {
        return dynamic_cast<AssociatedFileComponent*> (viewer.getFileList().getComponentForRowNumber (index));
    }
};

// Puts seven entries on the current arrangement, of which only the plain text document may be
// opened.
TEST_F (AssociatedFilesViewerTest, OpenSkipsMissingFilesProgramsAndLaunchers)
{
    const auto notes = document ("x.txt");
    const auto script = document ("tune.sh", true);
    const auto launcher = document ("Player.desktop");
    const auto program = document ("noextension", true);
    auto current = arrangements().getChild (0);

    // In order: a document, a path with no file, an executable script, a launcher without the
    // execute bit, an executable without an extension, a relative path and a folder. Each of the
    // last six has a different reason to be skipped.
    for (const auto& path : {notes.getFullPathName(), documents.getChildFile ("gone.wav").getFullPathName(),
                             script.getFullPathName(), launcher.getFullPathName(), program.getFullPathName(),
                             juce::String ("relative.txt"), documents.getFullPathName()})
        AssociatedFiles::add (current, path);

    showMainWindow();
    auto* viewer = openFromToolbar();
    ASSERT_NE (viewer, nullptr);
    // The viewer lists all seven entries, including those that the open button passes over.
    EXPECT_EQ (viewer->getNumRows(), 7);

    press (viewer->getOpenButton());
    // Stops the test unless there is exactly one launch, because the next line reads element 0.
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0], (std::vector<std::string>{"xdg-open", notes.getFullPathName().toStdString()}));
}

TEST_F (AssociatedFilesViewerTest, RowsShowMissingFilesDeleteAndRelocate)
{
    const auto present = document ("take.wav");
    // This file is never created. The dot is in the folder's name and the file has none, so taking
    // the extension from the whole path would wrongly give a badge.
    const auto missing = documents.getChildFile ("old folder.v2").getChildFile ("mix");
    auto current = arrangements().getChild (0);
    AssociatedFiles::add (current, present.getFullPathName());
    AssociatedFiles::add (current, missing.getFullPathName());

    showMainWindow();
    auto* viewer = openFromToolbar();
    ASSERT_NE (viewer, nullptr);
    ASSERT_EQ (viewer->getNumRows(), 2);

    auto* first = row (*viewer, 0);
    auto* second = row (*viewer, 1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->getNameLabel().getText(), "take.wav");
    EXPECT_EQ (first->getFolderLabel().getText(), documents.getFullPathName());
    EXPECT_EQ (first->getBadge().getExtension(), "WAV");
    EXPECT_FALSE (first->getRelocateButton().isVisible());
    EXPECT_EQ (second->getBadge().getExtension(), ".") << "a dot in the folder is no extension";
    EXPECT_FALSE (second->getBadge().getFileExists());
    EXPECT_TRUE (second->getRelocateButton().isVisible());
    DesktopInput::saveToGallery (*viewer->getTopLevelComponent(), "associated-files-missing", gallery());

    // The relocate button puts a chosen file in the missing entry's place.
    const auto found = document ("mix.wav");
    user.files = {found};
    press (second->getRelocateButton());
    // The entry is replaced at its own index: {present, missing} becomes {present, found}, not a
    // removal followed by an addition at the end.
    ASSERT_TRUE (pumpUntil ([&] { return AssociatedFiles::get (current) == paths ({present, found}); }));
    // The row is looked up again on each try and tested for nullptr, because refreshing the list
    // may replace the component that second points to.
    ASSERT_TRUE (
        pumpUntil ([&] { return row (*viewer, 1) != nullptr && !row (*viewer, 1)->getRelocateButton().isVisible(); }));

    // A click selects a row; Delete removes its entry.
    press (*row (*viewer, 0));
    // Delete acts on the selected row, so the selection must have arrived before the key is sent.
    ASSERT_TRUE (pumpUntil ([&] { return viewer->getFileList().getSelectedRow() == 0; }));
    DesktopInput::pressKeys ({"Delete"});
    ASSERT_TRUE (pumpUntil ([&] { return AssociatedFiles::get (current) == paths ({found}); }));
    EXPECT_EQ (viewer->getNumRows(), 1);
    EXPECT_FALSE (getGlobalUndoManager()->canUndo());
}

TEST (AssociatedFileTexts, NamesFoldersExtensionsAndSummaries)
{
    // Each row gives a path and the three texts expected from it. Only the last extension counts,
    // so "set.tar.gz" gives GZ, and the badge keeps six letters, so "markdown" gives MARKDO.
    // Without an extension the badge is a single dot. A path without a slash serves as its own
    // folder.
    const struct
    {
        const char* path;
        const char* name;
        const char* folder;
        const char* badge;
    } rows[] = {
        {"/music/x.txt", "x.txt", "/music", "TXT"},
        {"/music/set.tar.gz", "set.tar.gz", "/music", "GZ"},
        {"/music/readme.markdown", "readme.markdown", "/music", "MARKDO"},
        {"/music/v1.2/README", "README", "/music/v1.2", "."},
        {"/top.wav", "top.wav", "/", "WAV"},
        {"plain", "plain", "plain", "."},
        {"", "", "", "."},
    };

    for (const auto& r : rows)
    {
        EXPECT_EQ (AssociatedFileComponent::nameOf (r.path), r.name) << r.path;
        EXPECT_EQ (AssociatedFileComponent::folderOf (r.path), r.folder) << r.path;
        FileExtensionComponent badge;
        // The extension passes through the badge component, so the check covers both finding it
        // and the capitals and length that the badge gives it.
        badge.setExtension (AssociatedFileComponent::extensionOf (r.path));
        EXPECT_EQ (badge.getExtension(), r.badge) << r.path;
    }

    // One further file gives "other" and two give "others"; an empty list gives an empty text.
    const struct
    {
        juce::StringArray files;
        const char* summary;
    } summaries[] = {
        {{}, ""},
        {{"/a/x.txt"}, "x.txt"},
        {{"/a/x.txt", "/b/set.als"}, "x.txt (+1 other)"},
        {{"/a/x.txt", "/b/set.als", "/c/cue.md"}, "x.txt (+2 others)"},
    };

    for (const auto& s : summaries)
        EXPECT_EQ (AssociatedFileListComponent::summaryOf (s.files), s.summary);
}

} // namespace

namespace
{
using namespace zarvin::test;

class AutoLoadTest : public AssociatedFilesViewerTest
{
protected:
    // Switches through the manager and waits until the index has changed. It returns void because
    // ASSERT_TRUE needs that, and a failed ASSERT leaves only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void switchTo (int index)
    {
        ArrangementManager::getInstance()->switchToArrangement (index);
        ASSERT_TRUE (
            pumpUntil ([&] { return ArrangementManager::getInstance()->getCurrentArrangementIndex() == index; }));
        // Gives whatever follows the switch time to run before the caller counts questions and
        // launches.
        pumpFor (50);
    }
};

TEST_F (AutoLoadTest, PerformModeAsksOncePerProjectFileBeforeOpeningFilesByThemselves)
{
    const auto notes = document ("x.txt");
    auto encore = arrangements().getChild (1);
    AssociatedFiles::add (encore, notes.getFullPathName());
    AssociatedFiles::add (encore, document ("run.desktop").getFullPathName());
    encore.setProperty (ModelIds::AutoLoadAssociatedFiles, true, nullptr);
    // Perform mode and the arrangement's own auto-load flag are both set before the window is
    // shown.
    project.setProperty (ModelIds::PerformMode, true, nullptr);
    user.files = {temp.get().getChildFile ("Gig.zarvin")};
    ASSERT_TRUE (ProjectFiles::saveProjectAs (project));
    ASSERT_EQ (ProjectFiles::getCurrentProjectFile(), temp.get().getChildFile ("Gig.zarvin"));
    // Saving has used the chooser, which is recorded among the questions, so the list is emptied
    // to count only what the switches ask.
    user.asked.clear();
    showMainWindow();

    // Refused: asked once, nothing opened, then or later.
    user.answers = {0};
    ASSERT_NO_FATAL_FAILURE (switchTo (1));
    EXPECT_EQ (user.asked, juce::StringArray ({"Open Associated Files"}));
    // Arrangement 1 is already current, so the test leaves it first; going back is then a real
    // switch that could ask again.
    ASSERT_NO_FATAL_FAILURE (switchTo (0));
    ASSERT_NO_FATAL_FAILURE (switchTo (1));
    EXPECT_EQ (user.asked.size(), 1);
    EXPECT_TRUE (launched.empty());

    // Another project file asks again; allowed, it opens the document and never the launcher.
    user.files = {temp.get().getChildFile ("Tour.zarvin")};
    ASSERT_TRUE (ProjectFiles::saveProjectAs (project));
    // Removes the chooser entries of the second save. What stays is the question from the first
    // file, so one new question makes the size 2.
    user.asked.removeString ("chooser Save As...");
    user.asked.removeString ("chooser *.zarvin");
    user.answers = {1};
    ASSERT_NO_FATAL_FAILURE (switchTo (0));
    ASSERT_NO_FATAL_FAILURE (switchTo (1));
    EXPECT_EQ (user.asked.size(), 2);
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0], (std::vector<std::string>{"xdg-open", notes.getFullPathName().toStdString()}));

    // A third visit asks nothing, so the count stays at 2, but the document is opened again and
    // the launches go from 1 to 2.
    ASSERT_NO_FATAL_FAILURE (switchTo (0));
    ASSERT_NO_FATAL_FAILURE (switchTo (1));
    EXPECT_EQ (user.asked.size(), 2) << "the answer is kept";
    EXPECT_EQ (launched.size(), 2u);
}
} // namespace
