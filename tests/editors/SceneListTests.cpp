// The "Scenes" panel as a user meets it: a real window under Xvfb, rows
// clicked, double-clicked, dragged and keyed with xdotool, the row menu
// worked from the keyboard, and the arrangement tree checked after each.

#include "ProjectWindowFixture.h"
#include "devices/OscMessage.h"
#include "devices/OscUdpSender.h"
#include "editors/canvas/Clipboard.h"
#include "editors/sidebar/SceneListComponent.h"
#include "outputs/SceneSwitchOutputDevice.h"
#include "outputs/ZarvinOscControl.h"
#include "support/EngineTestHost.h"
#include "support/PopupMenuInput.h"

namespace
{
using namespace zarvin::test;

/** The panel inside a drag-and-drop container, as the sidebar holds it. */
struct PanelHost : juce::Component, juce::DragAndDropContainer
{
    // The list is a member, so it is constructed before this body runs and destroyed before the
    // two bases, which means the drag container outlives it.
    PanelHost() { addAndMakeVisible (list); }
    void resized() override { list.setBounds (getLocalBounds()); }
    SceneListComponent list;
};

// Nothing is shown until a test calls showScenes() or builds the host itself, so list(), rowArea()
// and clickRow() may be used only after that. Tests then act through the display and check the
// arrangement tree first, the panel's selection second.
class SceneListTest : public ProjectWindowTest
{
protected:
    void showScenes (const juce::StringArray& titles)
    {
        // The project is bound before the panel is built, so the panel starts out on an
        // arrangement that already has its scenes.
        bindProject ({{"Main", titles}});
        host = std::make_unique<PanelHost>();
        show (*host, 350, 200);
    }

    // The panel goes before the fixture's other members do. A test that stopped before building it
    // leaves a null pointer here, which reset() accepts.
    void TearDown() override { host.reset(); }

    SceneListComponent& list() { return host->list; }

    // The result is in the list box's own coordinates with scrolling taken into account, so it can
    // be passed to clickIn() as it is, but needs localPointToGlobal() before it is used as a point
    // on the display.
    juce::Rectangle<int> rowArea (int row) { return list().getListBox().getRowPosition (row, true); }

    // Buttons are numbered as X numbers them: 1 is the left one and 3 the right one, which opens
    // the row menu.
    void clickRow (int row, int button = 1) { DesktopInput::clickIn (list().getListBox(), rowArea (row), button); }

    /** The row the list shows selected, once it has settled on the current scene. */
    bool showsCurrentScene()
    {
        const auto& box = list().getListBox();
        // With no current scene (-1) no row may be selected. Otherwise exactly one must be, and it
        // must be the current one: for scene 2, a selection of rows 1 and 2 fails on the count and
        // a selection of row 1 alone fails on the second test.
        return box.getNumSelectedRows() == (currentScene() >= 0 ? 1 : 0) &&
               (currentScene() < 0 || box.isRowSelected (currentScene()));
    }

    // Counted from 0 with separators included, as in chooseFromMenu(), where "Copy" is 0. It also
    // serves as an index into openMenuEntries().
    static constexpr int saveAsPresetEntry = 11;

    /** Right-clicks the row and clicks the menu entry at the position (separators counted). */
    void chooseFromMenu (int row, int entryPosition)
    {
        // A failed ASSERT returns from this helper only, so the calling test carries on and
        // reports its own failures after it.
        ASSERT_TRUE (chooseFromContextMenu (list().getListBox(), rowArea (row), entryPosition));
    }

    // Declared before the host, so it is destroyed after the panel.
    zarvin::test::EngineTestHost engineHost;
    std::unique_ptr<PanelHost> host;
};

TEST_F (SceneListTest, ClickingARowSwitchesToItsScene)
{
    showScenes ({"Intro", "Verse", "Chorus"});
    EXPECT_TRUE (showsCurrentScene());

    clickRow (2);
    // The model and the list are waited for separately: the scene may switch before the list has
    // repeated the change in its selection.
    ASSERT_TRUE (pumpUntil ([&] { return currentScene() == 2; }));
    EXPECT_TRUE (pumpUntil ([&] { return showsCurrentScene(); }));
    DesktopInput::saveToGallery (*host, "scenes-panel-current-chorus", gallery());
}

TEST_F (SceneListTest, ThePanelFollowsEveryWayOfSwitchingScenes)
{
    showScenes ({"Intro", "Verse", "Chorus", "Outro"});
    // The port actually in use is read back with getPort() when the message is sent, so the test
    // depends on no fixed number.
    ZarvinOscControl remote (0);
    ASSERT_TRUE (remote.isListening());
    OscUdpSender sender;

    // The lambdas hold references to the remote and the sender, so both must be declared before
    // this table and live through the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> switches = {
        {"the panel", [&] { clickRow (1); }},
        {"a scene-switch output", [] { SceneSwitchOutputDevice::switchToScene (3); }},
        {"the OSC remote control",
         [&]
         {
             OscMessage message ("/scene");
             message.addInt (3); // counted from 1
             ASSERT_TRUE (sender.send (message, "127.0.0.1", remote.getPort()));
         }},
    };
    // Matches the switches by position. Each value differs from the one before, starting from
    // scene 0, so no step can pass on the state left by the last; the OSC step sends 3 counted
    // from 1, which is index 2 here.
    const int expected[] = {1, 3, 2};

    for (size_t i = 0; i < switches.size(); ++i)
    {
        SCOPED_TRACE (switches[i].first);
        switches[i].second();
        ASSERT_TRUE (pumpUntil ([&] { return currentScene() == expected[i]; }));
        EXPECT_TRUE (pumpUntil ([&] { return showsCurrentScene(); }));
        DesktopInput::waitOutDoubleClick();
    }
}

TEST_F (SceneListTest, AddButtonAddsAnUntitledSceneThatIsCurrentInAnEmptyArrangement)
{
    showScenes ({"Only"});
    arrangement().removeScene (0); // binding gives an empty first arrangement a scene
    // An arrangement without scenes has -1 as its current scene, and the panel must have dropped
    // its row too before the button is tried.
    ASSERT_TRUE (pumpUntil ([&] { return list().getNumRows() == 0 && currentScene() == -1; }));

    list().addButtonClicked();
    ASSERT_EQ (arrangementNode().getNumChildren(), 1);
    EXPECT_TRUE (pumpUntil ([&] { return currentScene() == 0 && showsCurrentScene(); }));

    // The second scene is added behind the first without being switched to: two titles, and the
    // current scene is still 0. Only the first one, added to an empty arrangement, became current.
    list().addButtonClicked();
    EXPECT_EQ (sceneTitles().size(), 2);
    EXPECT_EQ (currentScene(), 0);
    EXPECT_FALSE (getGlobalUndoManager()->canUndo());
}

TEST_F (SceneListTest, DeleteKeyAsksThenDeletesAndKeepsASceneSelected)
{
    showScenes ({"Intro", "Verse", "Chorus"});
    clickRow (2);
    ASSERT_TRUE (pumpUntil ([&] { return currentScene() == 2; }));

    // The answer is set before the key is pressed because it is taken when the question comes up.
    questions.answer = 0; // Cancel
    DesktopInput::pressKeys ({"Delete"});
    // Waiting for the question proves that the key was handled. Without it the unchanged titles
    // below would also pass if the key had never arrived.
    ASSERT_TRUE (pumpUntil ([&] { return questions.questions.size() == 1; }));
    EXPECT_EQ (questions.questions[0], "Delete Scene");
    EXPECT_EQ (sceneTitles(), juce::StringArray ({"Intro", "Verse", "Chorus"}));

    questions.answer = 1; // OK
    DesktopInput::pressKeys ({"Delete"});
    ASSERT_TRUE (pumpUntil ([&] { return sceneTitles().size() == 2; }));
    EXPECT_EQ (sceneTitles(), juce::StringArray ({"Intro", "Verse"}));
    // The deleted scene was the last, at index 2, so that index no longer exists and the selection
    // moves to the new last row, 1.
    EXPECT_TRUE (pumpUntil ([&] { return currentScene() == 1 && showsCurrentScene(); }));
}

TEST_F (SceneListTest, DeletingTheOnlySceneLeavesNoSelection)
{
    showScenes ({"Only"});
    clickRow (0);
    DesktopInput::pressKeys ({"Delete"});
    ASSERT_TRUE (pumpUntil ([&] { return sceneTitles().isEmpty(); }));
    EXPECT_EQ (currentScene(), -1);
    EXPECT_TRUE (pumpUntil ([&] { return list().getListBox().getNumSelectedRows() == 0; }));
}

TEST_F (SceneListTest, TheRowMenuActsOnTheClickedScene)
{
    showScenes ({"Intro", "Verse", "Chorus"});
    // Looks the child up afresh on each call, because duplicating, deleting and cutting change
    // which scene stands at an index.
    auto scene = [&] (int i) { return arrangementNode().getChild (i); };

    chooseFromMenu (1, 2); // "Duplicate"
    ASSERT_TRUE (pumpUntil ([&] { return sceneTitles().size() == 4; }));
    EXPECT_EQ (sceneTitles()[3], "Copy of Verse");
    EXPECT_NE (currentScene(), 3); // the copy is not switched to

    chooseFromMenu (2, 5); // "Always Active"
    EXPECT_TRUE ((bool) scene (2)[ModelIds::IsGlobal]);
    // The two flags exclude each other, so setting one has to clear the other; both directions are
    // tried on the same scene, "Chorus".
    chooseFromMenu (2, 6); // "Exclusive" clears "Always Active"
    EXPECT_TRUE ((bool) scene (2)[ModelIds::IgnoreGlobalScenes]);
    EXPECT_FALSE ((bool) scene (2)[ModelIds::IsGlobal]);
    chooseFromMenu (2, 5); // and the other way round
    EXPECT_TRUE ((bool) scene (2)[ModelIds::IsGlobal]);
    EXPECT_FALSE ((bool) scene (2)[ModelIds::IgnoreGlobalScenes]);

    chooseFromMenu (1, 7); // "Make Startup Scene"
    EXPECT_TRUE ((bool) scene (1)[ModelIds::IsStartUpScene]);

    chooseFromMenu (0, 0); // "Copy"
    ASSERT_EQ (Clipboard::getClipboard().size(), 1);
    EXPECT_EQ (Clipboard::getClipboard()[0][ModelIds::Title].toString(), "Intro");

    // Row 3 is the "Copy of Verse" made above, so deleting it brings back the three titles the
    // test began with and the steps after it can count on them.
    chooseFromMenu (3, 3); // "Delete", without a question
    EXPECT_EQ (sceneTitles(), juce::StringArray ({"Intro", "Verse", "Chorus"}));
    EXPECT_TRUE (questions.questions.isEmpty());

    chooseFromMenu (0, 1); // "Cut"
    EXPECT_EQ (sceneTitles(), juce::StringArray ({"Verse", "Chorus"}));
    EXPECT_EQ (Clipboard::getClipboard()[0][ModelIds::Title].toString(), "Intro");

    EXPECT_FALSE (getGlobalUndoManager()->canUndo()); // none of these is undoable
    // The clipboard is reached through static functions and outlives the fixture, so the cut scene
    // would otherwise still be there for the next test.
    Clipboard::clearSelectionAndClipboard();
}

TEST_F (SceneListTest, SaveAsPresetOpensTheBuilderOnlyOnceItsMakerIsInstalled)
{
    engineHost.presetBuilderMaker = {};
    showScenes ({"Intro", "Verse"});

    // Without a maker the entry is greyed: a click leaves the menu open and opens nothing.
    clickRow (1, 3);
    ASSERT_TRUE (pumpUntil (modalWindowIsOpen));
    // An open menu may not accept clicks at once, and a click that came too early would look just
    // like a click on a greyed entry.
    waitUntilMenuTakesClicks();
    DesktopInput::saveToGallery (*juce::ModalComponentManager::getInstance()->getModalComponent (0),
                                 "scenes-menu-without-preset-builder", gallery());
    DesktopInput::click (*openMenuEntries()[saveAsPresetEntry]);
    // That nothing happens cannot be waited for as a condition, so the loop runs for a fixed time
    // before the menu is checked to be still open.
    pumpFor (200);
    EXPECT_TRUE (modalWindowIsOpen());
    DesktopInput::pressKeys ({"Escape"});
    ASSERT_TRUE (pumpUntil ([] { return !modalWindowIsOpen(); }));
    DesktopInput::waitOutDoubleClick();
    EXPECT_EQ (list().getPresetDialog(), nullptr);

    juce::StringArray madeFor;
    // The maker holds a reference to madeFor, a local of this test, while engineHost belongs to
    // the fixture. That is why the maker is emptied again before the test ends.
    engineHost.presetBuilderMaker = [&] (const juce::ValueTree& scene) -> std::unique_ptr<juce::Component>
    {
        madeFor.add (scene[ModelIds::Title].toString());
        auto view = std::make_unique<juce::Component>();
        view->setSize (300, 200);
        return view;
    };

    chooseFromMenu (1, saveAsPresetEntry);
    ASSERT_TRUE (pumpUntil ([&] { return list().getPresetDialog() != nullptr; }));
    EXPECT_EQ (list().getPresetDialog()->getName(), "Create Preset");
    EXPECT_EQ (madeFor, juce::StringArray ({"Verse"}));

    // The dialog is deleted here by hand, before the maker and the locals it refers to go away.
    delete list().getPresetDialog();
    engineHost.presetBuilderMaker = {};
}

TEST_F (SceneListTest, GlobalScenesAreGreyWhileAnExclusiveSceneIsCurrent)
{
    showScenes ({"Exclusive", "Always", "Plain", "Start"});
    auto scene = [&] (int i) { return arrangementNode().getChild (i); };
    // The current scene is 0, so it is the exclusive one that decides how the "Always" row is
    // painted. The null undo manager keeps this setup out of the undo history.
    scene (0).setProperty (ModelIds::IgnoreGlobalScenes, true, nullptr);
    scene (1).setProperty (ModelIds::IsGlobal, true, nullptr);
    Arrangement::toggleStartUpScene (scene (3));
    pumpFor (50);

    // Paints one row off screen as unselected and finds its text colour. Only fully opaque pixels
    // count, which leaves out half-transparent glyph edges, and the brightest wins. The search
    // starts from a default colour, transparent black, so an area without text returns that.
    const auto titleColour = [&] (int row)
    {
        auto image =
            renderWith (350, 22, [&] (juce::Graphics& g) { list().paintListBoxItem (row, g, 350, 22, false); });
        // The colour of the brightest pixel in the title's area.
        juce::Colour brightest;
        for (int y = 0; y < 22; ++y)
            for (int x = 40; x < 120; ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255 &&
                    image.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                    brightest = image.getPixelAt (x, y);
        return brightest;
    };

    EXPECT_EQ (titleColour (1), juce::Colour (0xff808080));
    EXPECT_EQ (titleColour (2), juce::Colours::white);
    DesktopInput::saveToGallery (*host, "scenes-panel-exclusive-current", gallery());

    clickRow (2);
    ASSERT_TRUE (pumpUntil ([&] { return currentScene() == 2; }));
    // The current scene is now a plain one, so the always-active row goes from grey to the same
    // orange as the current row.
    EXPECT_EQ (titleColour (1), juce::Colour (0xffffa500));
    EXPECT_EQ (titleColour (2), juce::Colour (0xffffa500)); // the current row
    pumpFor (50);
    DesktopInput::saveToGallery (*host, "scenes-panel-flags", gallery());
}

TEST_F (SceneListTest, DoubleClickRenamesTheScene)
{
    showScenes ({"Intro", "Verse"});
    DesktopInput::doubleClickAt (list().getListBox().localPointToGlobal (rowArea (1).getCentre()));
    ASSERT_TRUE (pumpUntil (
        [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }));
    // Fetched again once the wait has succeeded; the pointer is good only while the dialog is
    // open, so it is not used after Return.
    auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    EXPECT_EQ (window->getName(), "Rename Scene");
    EXPECT_EQ (window->getTextEditorContents ("SceneName"), "Verse");
    pumpFor (200);
    DesktopInput::saveToGallery (*window, "scenes-panel-rename", gallery());

    DesktopInput::focus (*window);
    // Selects the old title, so that the typed text replaces "Verse" and is not added to it.
    DesktopInput::pressKeys ({"ctrl+a"});
    DesktopInput::typeText ("Bridge");
    DesktopInput::pressKeys ({"Return"});
    ASSERT_TRUE (pumpUntil ([&] { return sceneTitles()[1] == "Bridge"; }));
    EXPECT_FALSE (getGlobalUndoManager()->canUndo());
}

TEST_F (SceneListTest, DraggingARowMovesTheSceneAndKeepsTheCurrentScene)
{
    showScenes ({"Intro", "Verse", "Chorus"});
    // A ValueTree is a handle to a shared node and compares by identity, so this still means
    // "Intro" after the node has moved from index 0 to 2.
    const auto currentNode = arrangementNode().getChild (0);
    auto& box = list().getListBox();

    DesktopInput::drag (box.localPointToGlobal (rowArea (0).getCentre()),
                        box.localPointToGlobal (rowArea (2).getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return sceneTitles() == juce::StringArray ({"Verse", "Chorus", "Intro"}); }));
    // The current index has to follow the move: had it stayed 0, it would now point to "Verse".
    EXPECT_EQ (arrangementNode().getChild (currentScene()), currentNode);
    EXPECT_TRUE (pumpUntil ([&] { return showsCurrentScene(); }));
    DesktopInput::waitOutDoubleClick();

    // Below the last row nothing moves; a sidebar panel's drag is not for the list.
    DesktopInput::drag (box.localPointToGlobal (rowArea (0).getCentre()),
                        box.localPointToGlobal (rowArea (2).getCentre().translated (0, 60)));
    pumpFor (300);
    EXPECT_EQ (sceneTitles(), juce::StringArray ({"Verse", "Chorus", "Intro"}));
    EXPECT_FALSE (list().isInterestedInDragSource ({"SidebarPanel", &box, {}}));
}

TEST_F (SceneListTest, FollowsTheArrangementItIsGiven)
{
    // Two arrangements are needed, so the host is built here, as showScenes() binds just one.
    bindProject ({{"One", {"A1", "A2"}}, {"Two", {"B1", "B2", "B3"}}});
    host = std::make_unique<PanelHost>();
    show (*host, 350, 200);
    EXPECT_EQ (list().getNumRows(), 2);

    ArrangementManager::getInstance()->switchToArrangement (1);
    ASSERT_TRUE (pumpUntil ([&] { return arrangementNode()[ModelIds::Name] == "Two"; }));
    auto node = arrangementNode();
    // The panel is handed the new arrangement explicitly; its row count then goes from 2 to 3
    // without further pumping, while the selection is given time to settle.
    list().setCurrentArrangement (node);
    EXPECT_EQ (list().getNumRows(), 3);
    EXPECT_TRUE (pumpUntil ([&] { return showsCurrentScene(); }));
}
} // namespace
