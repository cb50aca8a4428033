// The preset browser, summary and builder as a performer meets them: the
// toolbar's "Presets" button opens the browser in the real program's main
// window under Xvfb on a folder of fixture presets; the filters and the
// search are driven with xdotool and the rows checked; the builder is filled
// in and saved by typing and clicking.

#include "app/ProgramWindowFixture.h"
#include "devices/DeviceIds.h"
#include "editors/presets/PresetBrowserComponent.h"
#include "editors/presets/PresetBuilderComponent.h"
#include "editors/sidebar/DynamicSidebarComponent.h"
#include "editors/sidebar/SceneListComponent.h"
#include "editors/sidebar/SidebarIds.h"
#include "editors/toolbars/ToolbarComponent.h"
#include "model/ArrangementManager.h"
#include "model/Preset.h"
#include "model/PresetFiles.h"
#include "model/PresetIds.h"
#include "platform/SystemFolders.h"
#include "support/PopupMenuInput.h"
#include "ui/DialogWindows.h"

#include <atomic>

namespace
{
using namespace zarvin::test;

// Each test starts with the main window open and four listable presets on disk, in core and user
// folders redirected into the fixture's temporary directory. `temp`, `user` and `component` come
// from the base fixture: `user.asked` collects the titles of the questions put to the performer,
// and `user.files` holds the answers for file choosers, an empty list acting as a cancelled
// chooser.
class PresetWindowTest : public ProgramWindowTest
{
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, because the folders below are built from
        // its `temp` directory and the window belongs to it.
        ProgramWindowTest::SetUp();

        zarvin::platform::SystemFolders folders;
        folders.programFilesX86 = temp.get().getChildFile ("programs32");
        folders.programFiles = temp.get().getChildFile ("programs");
        folders.programData = temp.get().getChildFile ("programdata");
        folders.userApplicationData = temp.get().getChildFile ("appdata");
        // The override has to be in force before the two preset folders are asked for just below;
        // otherwise the fixture files would be written to the machine's own folders.
        zarvin::platform::SystemFolders::setOverride (folders);

        const auto core = PresetFiles::getCorePresetFolder();
        const auto user = PresetFiles::getUserPresetFolder();
        // The fixture values are chosen to tell rules apart: "Preset 10" and "Preset 2" separate
        // natural from textual sorting, the blanks around "  Artist 10 " test trimming, the glove
        // listed twice tests merging, and "kit" and "drum" occur in Preset 2's description but not
        // in its name.
        writePreset (core.getChildFile ("Drums.preset"), "Drum Kit", "Artist 2", "Live drums on two gloves",
                     {"NgimuGloveDevice", "NgimuGloveDevice"}, "Kit, Live", "Drum Rack");
        writePreset (core.getChildFile ("P10.preset"), "Preset 10", "Artist 10", "Pads", {"XsensSuitDevice"}, "ambient",
                     "");
        writePreset (core.getChildFile ("Sub/P2.preset"), "Preset 2", "Artist 2", "A kit for drum practice", {}, "",
                     "");
        writePreset (user.getChildFile ("Mine/Bass.preset"), "Bass Line", "  Artist 10 ", "Walking bass",
                     {"NgimuGloveDevice"}, "bass", "Synth");

        // Not listed: an attachment for another system, and a file that is not XML.
        writePreset (core.getChildFile ("Other.preset"), "Other System", "X", "", {}, "", "", 2);
        // The text stops inside an attribute, so an XML parser rejects it. A failed ASSERT here,
        // or inside writePreset, makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE (core.getChildFile ("Broken.preset").replaceWithText ("<PRESET Name="));

        showMainWindow();
        toolbar = dynamic_cast<ToolbarComponent*> (&component->getToolbar());
        ASSERT_NE (toolbar, nullptr);
    }

    void TearDown() override
    {
        // A test may end with the browser still open. It goes before the folder override is
        // cleared and before the base takes the main window down; when a test has already closed
        // it, findWindow gives null and nothing happens.
        if (auto* dialog = findWindow ("Presets"))
            delete dialog;

        zarvin::platform::SystemFolders::clearOverride();
        ProgramWindowTest::TearDown();
    }

    // Starts from an empty preset, fills it through the setters and adds devices and an attachment
    // straight to its tree. The default `resourceType` of -1 means no attachment; zero or more
    // adds one of that type. The function returns void because ASSERT_TRUE leaves with a bare
    // return.
    static void writePreset (const juce::File& file, const juce::String& name, const juce::String& creator,
                             const juce::String& description, const juce::StringArray& deviceTypes,
                             const juce::String& tags, const juce::String& requirements, int resourceType = -1)
    {
        auto preset = Preset::createEmpty();
        preset->setName (name);
        preset->setCreator (creator);
        preset->setDescription (description);
        preset->setTags (tags);
        preset->setRequirements (requirements);

        // A juce::ValueTree is a handle to shared data, so appending to this local variable
        // changes the preset itself.
        auto devices = preset->getTree().getChildWithName (PresetIds::DEVICELIST);

        // Ids count up from 20000 within one preset: the two gloves of "Drum Kit" get 20000 and
        // 20001. An empty list, as for "Preset 2", leaves the device list without children.
        for (int i = 0; i < deviceTypes.size(); ++i)
            devices.appendChild (juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceType, deviceTypes[i]},
                                                                     {DeviceIds::DeviceUniqueId, 20000 + i}}),
                                 nullptr);

        if (resourceType >= 0)
            preset->getTree()
                .getChildWithName (PresetIds::ASSOCIATEDPROJECTLIST)
                .appendChild (juce::ValueTree (PresetIds::ASSOCIATEDPROJECT, {{PresetIds::FileName, "Set"},
                                                                              {PresetIds::ResourceType, resourceType},
                                                                              {PresetIds::FileData, "0."}}),
                              nullptr);

        // "Sub" and "Mine" do not exist until a preset is written into them, so the parent folder
        // is made first.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (ProjectFiles::saveTreeToFile (preset->getTree(), file, false));
    }

    // Looks through the top-level windows for a dialog with exactly this title. The result is null
    // when there is none, and since deleting null does nothing, callers can pass it straight to
    // `delete`.
    static juce::DialogWindow* findWindow (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int c = desktop.getNumComponents(); --c >= 0;)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (c)))
                if (dialog->getName() == title)
                    return dialog;

        return nullptr;
    }

    /** Presses the toolbar's button and waits for the browser on the display. */
    PresetBrowserComponent* openBrowser()
    {
        // The dialog is looked up afresh on each round of the wait, because it may not exist yet
        // when the press returns. A timeout gives null instead of an assertion, as ASSERT macros
        // cannot be used in a function that returns a value; the tests assert on the pointer.
        press (toolbar->getPresetsButton());
        juce::DialogWindow* dialog = nullptr;

        if (!pumpUntil (
                [&]
                {
                    dialog = findWindow ("Presets");
                    return dialog != nullptr && dialog->isShowing();
                }))
            return nullptr;

        pumpFor (200);
        // xdotool's key presses go to the focused window, so the browser needs the focus before a
        // test types into it.
        DesktopInput::focus (*dialog);
        return dynamic_cast<PresetBrowserComponent*> (dialog->getContentComponent());
    }

    // Names come in row order, so a comparison checks the sorting as well as the filtering, and an
    // index into the result can serve as a table row number.
    static juce::StringArray shownNames (const PresetBrowserComponent& browser)
    {
        juce::StringArray names;

        for (const auto& preset : browser.getShownPresets())
            names.add (preset->getName());

        return names;
    }

    /** Clicks into the search box and types the words in place of its text. */
    void search (PresetBrowserComponent& browser, const juce::String& words)
    {
        // The click puts the keyboard focus in the editor. Selecting everything and deleting it
        // makes the new words replace the old ones; with empty `words` the deletion is the whole
        // edit.
        DesktopInput::click (browser.getSearchBox().getEditor());
        pumpFor (100);
        DesktopInput::pressKeys ({"ctrl+a", "BackSpace"});

        if (words.isNotEmpty())
            DesktopInput::typeText (words);

        // The outcome of this wait is not asserted: if the text never arrives, the caller's check
        // of the rows fails instead.
        pumpUntil ([&] { return browser.getSearchBox().getEditor().getText() == words; });
        pumpFor (100);
        // Without this pause the click of a following search could join this one into a double
        // click.
        DesktopInput::waitOutDoubleClick();
    }

    /** Opens the filter's menu with a click and walks to the item with the arrow keys. */
    void choose (juce::ComboBox& box, const juce::String& item)
    {
        // Stays -1 when no item has the text, and the assertion below then stops before a menu is
        // opened.
        int index = -1;

        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == item)
                index = i;

        ASSERT_GE (index, 0) << item;
        // The walk is relative to the current selection, on which the opened menu is expected to
        // start. From "All Creators" (0) to "Artist 10" (2) it takes two Down keys; the way back
        // gives -2, so two Up keys.
        const auto steps = index - box.getSelectedItemIndex();
        press (box);
        pumpFor (300);

        for (int i = 0; i < std::abs (steps); ++i)
            DesktopInput::pressKeys ({steps > 0 ? "Down" : "Up"});

        DesktopInput::pressKeys ({"Return"});
        // Reading the box's text proves that the walk ended on the intended item. A failure leaves
        // only this helper, so the calling test carries on with its next line.
        ASSERT_TRUE (pumpUntil ([&] { return box.getText() == item; })) << box.getText();
        pumpFor (100);
    }

    // Not owned: it points into the main window's component and is set at the end of SetUp.
    ToolbarComponent* toolbar = nullptr;
};

TEST_F (PresetWindowTest, TheBrowserListsBothFoldersSortedByNameWithTheFiltersOnTheirFirstItem)
{
    auto* browser = openBrowser();
    ASSERT_NE (browser, nullptr);

    // Z to A at opening, numbers by value.
    ASSERT_TRUE (pumpUntil (
        [&] {
            // All four presets appear, including the two in subfolders, while "Other System" and
            // the broken file are left out. By value 10 is above 2, so "Preset 10" leads in
            // descending order.
            return shownNames (*browser) == juce::StringArray ({"Preset 10", "Preset 2", "Drum Kit", "Bass Line"});
        }))
        << shownNames (*browser).joinIntoString (",");
    EXPECT_EQ (browser->getCreatorFilter().getText(), "All Creators");
    EXPECT_EQ (browser->getDeviceFilter().getText(), "All Devices");

    // Creators trimmed and naturally sorted; each device kind once.
    juce::StringArray creators, devices;

    for (int i = 0; i < browser->getCreatorFilter().getNumItems(); ++i)
        creators.add (browser->getCreatorFilter().getItemText (i));

    for (int i = 0; i < browser->getDeviceFilter().getNumItems(); ++i)
        devices.add (browser->getDeviceFilter().getItemText (i));

    // "Artist 10" and "  Artist 10 " fall together once trimmed. Sorting as plain text would put
    // "Artist 10" before "Artist 2". Creator "X" is absent because its preset is not listed.
    EXPECT_EQ (creators, juce::StringArray ({"All Creators", "Artist 2", "Artist 10"}));
    // Two gloves in "Drum Kit" and one in "Bass Line" still give a single entry, under the display
    // name and not the stored type "NgimuGloveDevice".
    EXPECT_EQ (devices, juce::StringArray ({"All Devices", "Orbek Glove", "Xsens"}));

    DesktopInput::saveToGallery (*browser, "preset-browser", gallery());

    // A click on the "Name" header turns the order round.
    auto& header = browser->getTable().getHeader();
    DesktopInput::clickIn (header, header.getColumnPosition (0));
    ASSERT_TRUE (pumpUntil (
        [&] {
            return shownNames (*browser) == juce::StringArray ({"Bass Line", "Drum Kit", "Preset 2", "Preset 10"});
        }))
        << shownNames (*browser).joinIntoString (",");

    // Selecting a row describes the preset in the summary.
    DesktopInput::waitOutDoubleClick();
    // After the header click the order is ascending, so row 1 is "Drum Kit", with "Bass Line"
    // above it in row 0.
    DesktopInput::clickIn (browser->getTable(), browser->getTable().getRowPosition (1, true));
    ASSERT_TRUE (pumpUntil ([&] { return browser->getSelectedPreset() != nullptr; }));
    EXPECT_EQ (browser->getSelectedPreset()->getName(), "Drum Kit");
    auto& summary = browser->getSummary();
    EXPECT_EQ (summary.title.getText(), "Drum Kit");
    // The preset holds two gloves, but the summary names the kind once.
    EXPECT_EQ (summary.devices.getText(), "Orbek Glove");
    EXPECT_EQ (summary.requirements.getText(), "Drum Rack");
    EXPECT_EQ (summary.description.getText(), "Live drums on two gloves");
    pumpFor (100);
    DesktopInput::saveToGallery (summary, "preset-summary", gallery());
    DesktopInput::saveToGallery (*browser, "preset-browser-selected", gallery());
}

TEST_F (PresetWindowTest, SearchWordsAndFiltersNarrowTheRows)
{
    auto* browser = openBrowser();
    ASSERT_NE (browser, nullptr);
    // Typing starts only when all four rows are there, so a slow listing cannot be mistaken for a
    // search result.
    ASSERT_TRUE (pumpUntil ([&] { return browser->getShownPresets().size() == 4; }));

    // `expected` is in row order. "drum kit" finds "Preset 2" through "A kit for drum practice",
    // so words may stand in any order; "user" finds "Bass Line" through its group; "orbek" matches
    // the device's display name. The quoted phrase finds nothing because the quote marks
    // themselves are looked for.
    struct Case
    {
        const char* words;
        juce::StringArray expected;
    };

    // Every word somewhere, in any case; the group counts as text; quotes stay part of a word.
    const Case cases[] = {
        {"drum kit", {"Drum Kit", "Preset 2"}},
        {"KIT live", {"Drum Kit"}},
        {"user", {"Bass Line"}},
        {"orbek", {"Drum Kit", "Bass Line"}},
        {"\"drum kit\"", {}},
        {"", {"Drum Kit", "Preset 10", "Preset 2", "Bass Line"}},
    };

    for (const auto& c : cases)
    {
        // Names the search words in each failure message of this round, since all cases share the
        // same lines.
        SCOPED_TRACE (c.words);
        search (*browser, c.words);
        EXPECT_TRUE (pumpUntil ([&] { return shownNames (*browser) == c.expected; }))
            << shownNames (*browser).joinIntoString (",");
    }

    // Typing restored the folders' order; now the creator filter, trimmed.
    choose (browser->getCreatorFilter(), "Artist 10");
    // These are the two presets by "Artist 10", still in folder order: the core folder's before
    // the user's.
    EXPECT_EQ (shownNames (*browser), juce::StringArray ({"Preset 10", "Bass Line"}));

    choose (browser->getDeviceFilter(), "Orbek Glove");
    // The filters add up: "Preset 10" has the creator but only an Xsens suit, so it drops out.
    EXPECT_EQ (shownNames (*browser), juce::StringArray ({"Bass Line"}));

    search (*browser, "walking");
    EXPECT_EQ (shownNames (*browser), juce::StringArray ({"Bass Line"}));
    search (*browser, "pads");
    // "Pads" is the description of "Preset 10", which the filters already hide. An empty result
    // shows that the search narrows the filtered rows and does not replace the filters.
    EXPECT_EQ (shownNames (*browser), juce::StringArray());
    DesktopInput::saveToGallery (*browser, "preset-browser-filtered", gallery());

    choose (browser->getCreatorFilter(), "All Creators");
    choose (browser->getDeviceFilter(), "All Devices");
    // All three restrictions have to be lifted to get the four rows back; "pads" is still in the
    // box until this search.
    search (*browser, "");
    EXPECT_EQ (browser->getShownPresets().size(), 4u);
}

TEST_F (PresetWindowTest, LoadingWithoutASelectionSaysSoAndADoubleClickLoadsAndCloses)
{
    auto* browser = openBrowser();
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return shownNames (*browser).size() == 4; }));

    // Nothing is selected in a newly opened browser, so the button asks and the browser stays open
    // for the second half of the test.
    press (browser->getLoadButton());
    EXPECT_TRUE (user.asked.contains ("No Preset Selected"));

    // "Preset 2" has no devices: its scene-less load finishes at once and closes the browser.
    const int row = shownNames (*browser).indexOf ("Preset 2");
    ASSERT_GE (row, 0);
    // The row's rectangle is relative to the table, whereas the double click takes a point on the
    // screen, hence the conversion.
    DesktopInput::doubleClickAt (
        browser->getTable().localPointToGlobal (browser->getTable().getRowPosition (row, true).getCentre()));
    EXPECT_TRUE (pumpUntil ([&] { return findWindow ("Presets") == nullptr; }));
}

// A text button that acts once per click looks after the click as it did before it.
TEST_F (PresetWindowTest, TheActionButtonsDoNotStayLitAfterAClick)
{
    // Takes a picture before the click and one after it, with the mouse moved off in between so
    // that hover colours do not count. An ASSERT inside leaves only the lambda, and the remaining
    // buttons are still tried.
    const auto clickAndCompare = [this] (juce::TextButton& button)
    {
        const auto before = button.createComponentSnapshot (button.getLocalBounds());
        press (button);
        EXPECT_FALSE (button.getToggleState()) << button.getButtonText();

        // With the mouse away from it, the button is drawn as before the click.
        DesktopInput::runTool ({"xdotool", "mousemove", "1", "1"});
        ASSERT_TRUE (pumpUntil ([&] { return !button.isOver(); })) << button.getButtonText();
        const auto after = button.createComponentSnapshot (button.getLocalBounds());
        // One pixel near the left edge at mid-height stands for the button's background, away from
        // its centred text. A button left lit would differ there.
        const auto inside = button.getLocalBounds().getCentre().withX (3);
        EXPECT_EQ (after.getPixelAt (inside.x, inside.y), before.getPixelAt (inside.x, inside.y))
            << button.getButtonText();
    };

    // The load button asks for a selection; the import button's chooser is cancelled.
    auto* browser = openBrowser();
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return shownNames (*browser).size() == 4; }));
    clickAndCompare (browser->getLoadButton());
    clickAndCompare (browser->getImportButton());
    EXPECT_TRUE (user.asked.contains ("No Preset Selected"));
    DesktopInput::saveToGallery (*browser, "preset-browser-after-clicks", gallery());
    // Closes the browser before the builder is shown. `browser` points into the deleted window and
    // must not be used after this.
    delete findWindow ("Presets");

    // The builder's "Save" asks for the missing name.
    auto preset = Preset::createEmpty();
    // The builder is constructed directly and put on the display, without the dialog the program
    // wraps around it, so the test can reach its fields.
    PresetBuilderComponent builder (preset);
    ASSERT_TRUE (DesktopInput::showWindow (builder, {100, 100, 600, 600}));
    clickAndCompare (builder.saveButton);
    EXPECT_TRUE (user.asked.contains ("No Preset Name Added"));
}

TEST_F (PresetWindowTest, SaveAsPresetFromTheScenesPanelOpensTheBuilderOnThatScene)
{
    auto arrangement = ArrangementManager::getInstance()->getCurrentArrangementTree();
    // The first scene gets a title other than "Finale", so a builder opened on the wrong scene
    // would show in the name field.
    arrangement.getChild (0).setProperty (ModelIds::Title, "Opening", nullptr);
    ArrangementManager::getInstance()->getArrangement().addScene ("Finale");

    auto* sidebar = dynamic_cast<DynamicSidebarComponent*> (&component->getSidebar());
    ASSERT_NE (sidebar, nullptr);
    auto* list =
        dynamic_cast<SceneListComponent*> (sidebar->getPanelList().findPanel (SidebarIds::scenesPanel)->getContent());
    ASSERT_NE (list, nullptr);
    // Both scenes must have reached the list before the menu is opened, because the click below
    // aims at row 1.
    ASSERT_TRUE (pumpUntil ([&] { return list->isShowing() && list->getNumRows() == 2; }));

    // "Save As Preset" is the last entry of the row's menu (separators counted).
    ASSERT_TRUE (chooseFromContextMenu (list->getListBox(), list->getListBox().getRowPosition (1, true), 11));
    ASSERT_TRUE (pumpUntil ([&] { return findWindow ("Create Preset") != nullptr; }));

    auto* builder = dynamic_cast<PresetBuilderComponent*> (findWindow ("Create Preset")->getContentComponent());
    ASSERT_NE (builder, nullptr);
    EXPECT_EQ (builder->nameField.getText(), "Finale");
    const auto scenes = builder->getPreset()->getTree().getChildWithName (PresetIds::SCENELIST);
    // The arrangement has two scenes, but only the one whose menu was used goes into the preset.
    ASSERT_EQ (scenes.getNumChildren(), 1);
    EXPECT_EQ (scenes.getChild (0)[ModelIds::Title].toString(), "Finale");

    // TearDown looks only for the "Presets" window, so this one is closed here.
    delete findWindow ("Create Preset");
}

TEST_F (PresetWindowTest, TheBuilderChecksItsFieldsAndSavesThePreset)
{
    auto preset = Preset::createEmpty();
    // Scene and name are in the preset before the builder is made, as the name field takes its
    // text at construction.
    preset->getTree().getChildWithName (PresetIds::SCENELIST).appendChild (juce::ValueTree (ModelIds::SCENE), nullptr);
    preset->setName ("Verse");
    PresetBuilderComponent builder (preset);
    ASSERT_TRUE (DesktopInput::showWindow (builder, {100, 100, 600, 600}));
    EXPECT_EQ (builder.nameField.getText(), "Verse");
    DesktopInput::saveToGallery (builder, "preset-builder-empty", gallery());

    // Each missing field is named in turn; nothing is written.
    DesktopInput::click (builder.nameField);
    pumpFor (150);
    // Clears the "Verse" that was filled in from the preset, so the first save has a missing name
    // to report; Return confirms the edit.
    DesktopInput::pressKeys ({"ctrl+a", "BackSpace", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return builder.nameField.getText().isEmpty(); }));
    DesktopInput::waitOutDoubleClick();
    // Every save stops at the first missing field, so three presses with one more field filled
    // each time give exactly one question each: name, then creator, then description.
    press (builder.saveButton);
    typeInto (builder.nameField, "Groove");
    press (builder.saveButton);
    typeInto (builder.creatorField, "Someone");
    press (builder.saveButton);
    EXPECT_EQ (user.asked,
               juce::StringArray ({"No Preset Name Added", "No Creator Name Added", "No Description Added"}))
        << user.asked.joinIntoString ("|");
    // The name field already reads "Groove", yet the preset keeps its old name: a refused save
    // does not pass on the fields filled so far.
    EXPECT_EQ (preset->getName(), "Verse");

    typeInto (builder.requirementsField, "Synth");
    typeInto (builder.tagsField, "Live, Piano");
    DesktopInput::click (builder.descriptionEditor);
    pumpFor (100);
    DesktopInput::typeText ("Two hands");
    // In this multi-line editor Return starts a new line, unlike in the single-line fields.
    DesktopInput::pressKeys ({"Return"});
    DesktopInput::typeText ("Slow");
    ASSERT_TRUE (pumpUntil ([&] { return builder.descriptionEditor.getText() == "Two hands\nSlow"; }));

    // A dropped file is attached and listed by its name.
    const auto attached = temp.get().getChildFile ("Live Set.als");
    ASSERT_TRUE (attached.replaceWithText ("als"));
    // The drop is made by calling the handler with a path and a position, not by dragging with the
    // mouse.
    builder.attachmentList.filesDropped ({attached.getFullPathName()}, 10, 10);
    builder.addAnalogLabRequirement();
    EXPECT_EQ (builder.requirementsField.getText(), "Synth, Arturia Analog Lab");
    pumpFor (100);
    DesktopInput::saveToGallery (builder, "preset-builder", gallery());

    // Forgets the three earlier questions, then queues the file that the save chooser will answer
    // with. It has to be queued before the press, since an empty queue means a cancelled chooser.
    user.asked.clear();
    const auto file = temp.get().getChildFile ("Groove.preset");
    user.files.push_back (file);
    press (builder.saveButton);
    ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile(); }));

    juce::String error;
    // The preset is read back from disk, so the checks below cover what was written and not what
    // the builder holds in memory.
    const auto saved = Preset::createShared (PresetFiles::readPresetFile (file, error));
    EXPECT_EQ (saved->getName(), "Groove");
    EXPECT_EQ (saved->getCreator(), "Someone");
    EXPECT_EQ (saved->getDescription(), "Two hands\nSlow");
    // Tags come back split at the comma, trimmed and in lower case: "Live, Piano" becomes "live"
    // and "piano". Requirements keep their case but come back sorted, with "Arturia Analog Lab"
    // ahead of "Synth" although it was added second.
    EXPECT_EQ (saved->getTags(), juce::StringArray ({"live", "piano"}));
    EXPECT_EQ (saved->getRequirements(), juce::StringArray ({"Arturia Analog Lab", "Synth"}));
    EXPECT_EQ (saved->getTree()
                   .getChildWithName (PresetIds::ASSOCIATEDPROJECTLIST)
                   .getChild (0)[PresetIds::FileName]
                   .toString(),
               "Live Set.als");
}

TEST_F (PresetWindowTest, TheAnalogLabRequirementIsAddedOnce)
{
    PresetBuilderComponent builder (Preset::createEmpty());

    // Pairs of the field's text before and after. An empty text gets no separator, "Synth" gets ",
    // ", and "Synth," already ends in a comma, so the name follows directly. An existing "Analog
    // Lab" is given its maker's name in place and nothing is appended; a complete entry stays as
    // it is.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Arturia Analog Lab"},
        {"Synth", "Synth, Arturia Analog Lab"},
        {"Synth,", "Synth,Arturia Analog Lab"},
        {"Analog Lab, Analog Lab V", "Arturia Analog Lab, Arturia Analog Lab V"},
        {"Arturia Analog Lab", "Arturia Analog Lab"},
    };

    for (const auto& [before, after] : cases)
    {
        // Sets the starting text afresh for each case without telling listeners, so only the call
        // below acts on it.
        builder.requirementsField.setText (before, juce::dontSendNotification);
        builder.addAnalogLabRequirement();
        EXPECT_EQ (builder.requirementsField.getText(), after) << before;
    }
}
} // namespace

namespace
{
TEST_F (PresetWindowTest, TheAttachmentListTakesDroppedFilesFoldersAndMidiPreferences)
{
    ProjectFileListComponent list;
    list.setSize (270, 172);
    ASSERT_TRUE (DesktopInput::showWindow (list, {100, 100, 270, 172}));
    DesktopInput::saveToGallery (list, "preset-attachments-empty", gallery());

    const auto first = temp.get().getChildFile ("One.als");
    const auto second = temp.get().getChildFile ("Two.wav");
    ASSERT_TRUE (first.replaceWithText ("1"));
    ASSERT_TRUE (second.replaceWithText ("2"));
    list.filesDropped ({first.getFullPathName(), second.getFullPathName()}, 10, 10);
    EXPECT_EQ (list.getAttachmentPaths(), juce::StringArray (first.getFullPathName(), second.getFullPathName()));

    // A folder asks for its launch file; a cancelled chooser attaches it without one.
    const auto folder = temp.get().getChildFile ("Project");
    // juce::File::create also makes the missing parent folders, so "Project" and "Songs" come into
    // being with the file.
    ASSERT_TRUE (folder.getChildFile ("Songs/Live.als").create());
    // No chooser answer is queued yet, so this drop counts as cancelled: the folder is attached
    // but gets no launch file.
    list.filesDropped ({folder.getFullPathName()}, 10, 10);
    EXPECT_TRUE (list.getLaunchFiles().empty());
    user.files.push_back (folder.getChildFile ("Songs/Live.als"));
    list.filesDropped ({folder.getFullPathName()}, 10, 10);
    // Launch files are keyed by the folder's file identifier, and the value is the path relative
    // to that folder.
    EXPECT_EQ (list.getLaunchFiles().at ((juce::uint64) folder.getFileIdentifier()), "Songs/Live.als");
    // Two files and the same folder twice make four: dropping a path again adds another entry.
    EXPECT_EQ (list.getAttachmentPaths().size(), 4);
    EXPECT_EQ (user.asked.joinIntoString ("|"),
               "Provide Launch File For Directory|chooser *|Provide Launch File For Directory|chooser *");

    // The instrument's preferences give way to the configuration picked from them.
    const auto preferences = temp.get().getChildFile ("plugin.prefmidi.xml");
    ASSERT_TRUE (preferences.replaceWithText ("<rootnode/>"));
    const auto config = temp.get().getChildFile ("Arturia Midi Config - [Keys] -2021.xml");
    ASSERT_TRUE (config.replaceWithText ("<midiconfig/>"));
    list.setMidiConfigExtractor ([&] (const juce::File&) { return config.getFullPathName(); });
    juce::StringArray added;
    list.onMidiConfigAdded = [&] (const juce::String& path) { added.add (path); };
    list.filesDropped ({preferences.getFullPathName()}, 10, 10);
    // Index 4 is the fifth entry, right after the four above. It holds the configuration's path in
    // place of the dropped preferences, and the callback reported that path once.
    EXPECT_EQ (list.getAttachmentPaths()[4], config.getFullPathName());
    EXPECT_EQ (added, juce::StringArray ({config.getFullPathName()}));
    pumpFor (100);
    DesktopInput::saveToGallery (list, "preset-attachments", gallery());

    // The Delete key removes the selected row only.
    DesktopInput::clickIn (list, list.getRowPosition (1, true));
    pumpFor (100);
    DesktopInput::pressKeys ({"Delete"});
    ASSERT_TRUE (pumpUntil ([&] { return list.getAttachmentPaths().size() == 4; }));
    EXPECT_EQ (list.getAttachmentPaths()[0], first.getFullPathName());
    EXPECT_EQ (list.getAttachmentPaths()[1], folder.getFullPathName());
}
} // namespace

// While a load unpacks its attachments a window shows how far it is, and its
// Cancel asks the work to stop; the window goes when its owner lets go.
TEST_F (PresetWindowTest, TheProgressWindowFollowsTheUnpackingAndItsCancelAsksItToStop)
{
    DialogWindows windows;
    // Both values are captured by reference in the request's callbacks. They are declared before
    // `window`, so they are destroyed after it and outlast any call it makes.
    std::atomic<double> fraction{0.25};
    std::atomic<bool> cancelled{false};

    DialogService::ProgressRequest request;
    request.title = "Loading Preset";
    request.message = "Unpacking the files of \"Drum Kit\"...";
    request.fraction = [&] { return fraction.load(); };
    request.cancel = [&] { cancelled = true; };

    // A separate search is needed because juce::AlertWindow does not derive from
    // juce::DialogWindow, so findWindow would pass over it.
    const auto findAlert = []() -> juce::AlertWindow*
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int c = desktop.getNumComponents(); --c >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (c)))
                if (alert->getName() == "Loading Preset")
                    return alert;

        return nullptr;
    };

    // The returned handle keeps the progress window open, so it has to be held until the end of
    // the test.
    auto window = windows.progressShown (request);
    ASSERT_NE (window, nullptr);
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            alert = findAlert();
            return alert != nullptr && alert->isShowing();
        }));

    juce::ProgressBar* bar = nullptr;
    juce::TextButton* cancel = nullptr;

    // The bar and the button are not exposed by name, so they are picked out of the window's
    // children by type.
    for (auto* child : alert->getChildren())
    {
        if (auto* b = dynamic_cast<juce::ProgressBar*> (child))
            bar = b;
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            cancel = b;
    }

    ASSERT_NE (bar, nullptr);
    ASSERT_NE (cancel, nullptr);
    EXPECT_EQ (cancel->getButtonText(), "Cancel");
    // What the bar shows, as assistive technology reads it.
    const auto shown = [bar]
    {
        // Gives -1 when the bar has no accessible value. That lies outside the 0 to 1 range of a
        // fraction, so it cannot pass for real progress.
        auto* handler = bar->getAccessibilityHandler();
        return handler != nullptr && handler->getValueInterface() != nullptr
                   ? handler->getValueInterface()->getCurrentValue()
                   : -1.0;
    };
    EXPECT_TRUE (pumpUntil ([&] { return shown() == 0.25; })) << shown();

    // Changing the variable is enough: the window asks the `fraction` callback again by itself,
    // with no call from the owner.
    fraction = 0.6;
    EXPECT_TRUE (pumpUntil ([&] { return shown() == 0.6; })) << shown();
    pumpFor (100);
    DesktopInput::saveToGallery (*alert, "preset-progress", gallery());

    DesktopInput::click (*cancel);
    ASSERT_TRUE (pumpUntil ([&] { return cancelled.load(); }));
    // Cancelling is only a request. The window stays open while the work winds down, and the
    // disabled button prevents a second request.
    EXPECT_EQ (cancel->getButtonText(), "Cancelling...");
    EXPECT_FALSE (cancel->isEnabled());
    DesktopInput::saveToGallery (*alert, "preset-progress-cancelling", gallery());

    // Letting go of the handle is what closes the window. `alert`, `bar` and `cancel` point into
    // it and must not be used from here on.
    window.reset();
    EXPECT_TRUE (pumpUntil ([&] { return findAlert() == nullptr; }));
}
