// The scene notes as a performer meets them: the toolbar's button in the real
// program's main window under Xvfb opens the notes window, notes are typed
// with xdotool, and the scenes' "Description" and the font-size setting are
// checked.

#include "app/ProgramWindowFixture.h"
#include "core/SettingsInterface.h"
#include "editors/arrangement/SceneNotesComponent.h"
#include "editors/toolbars/ToolbarComponent.h"
#include "model/ArrangementManager.h"

namespace
{
using namespace zarvin::test;

class SceneNotesWindowTest : public ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        auto& arrangement = ArrangementManager::getInstance()->getArrangement();
        arrangement.addScene ({});
        scenes().getChild (0).setProperty (ModelIds::Title, "Intro", nullptr);
        scenes().getChild (1).setProperty (ModelIds::Title, "Verse", nullptr);
        scenes().setProperty (ModelIds::CurrentScene, 0, nullptr);
        showMainWindow();
        toolbar = dynamic_cast<ToolbarComponent*> (&component->getToolbar());
        ASSERT_NE (toolbar, nullptr);
    }

    juce::ValueTree scenes() { return ArrangementManager::getInstance()->getCurrentArrangementTree(); }
    juce::String notesOf (int scene) { return scenes().getChild (scene)[ModelIds::Description].toString(); }

    /** Presses the toolbar's button and waits for the window on the display. */
    SceneNotesComponent* openNotes()
    {
        press (toolbar->getSceneNotesButton());

        if (!pumpUntil (
                [this]
                { return toolbar->getSceneNotesWindow() != nullptr && toolbar->getSceneNotesWindow()->isShowing(); }))
            return nullptr;

        pumpFor (100);
        DesktopInput::focus (*toolbar->getSceneNotesWindow());
        return dynamic_cast<SceneNotesComponent*> (toolbar->getSceneNotesWindow()->getContentComponent());
    }

    void switchToScene (int index)
    {
        scenes().setProperty (ModelIds::CurrentScene, index, nullptr);
        pumpFor (50);
    }

    /** Opens the selector's pop-up menu with a click and walks to the size with the arrow keys. */
    void chooseFontSize (SceneNotesComponent& notes, int size)
    {
        auto& box = notes.getFontSizeBox();
        const auto steps = box.indexOfItemId (size) - box.indexOfItemId (box.getSelectedId());
        ASSERT_GT (steps, 0);

        press (box);
        ASSERT_TRUE (pumpUntil ([this] { return openMenu() != nullptr; }));
        pumpFor (200);

        for (int i = 0; i < steps; ++i)
            DesktopInput::pressKeys ({"Down"});

        DesktopInput::pressKeys ({"Return"});
        ASSERT_TRUE (pumpUntil ([&] { return box.getSelectedId() == size; }));
    }

    /** The pop-up menu on the display; null when none is. */
    juce::Component* openMenu()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int c = desktop.getNumComponents(); --c >= 0;)
            if (auto* shown = desktop.getComponent (c);
                shown->isShowing() && shown != window.get() && shown != toolbar->getSceneNotesWindow())
                return shown;

        return nullptr;
    }

    ToolbarComponent* toolbar = nullptr;
};

TEST_F (SceneNotesWindowTest, NotesFollowTheCurrentSceneAndAreKeptInEachScenesDescription)
{
    auto* notes = openNotes();
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (toolbar->getSceneNotesWindow()->getName(), "Scene Notes");

    DesktopInput::click (notes->getNotesEditor());
    DesktopInput::typeText ("Count in 4 bars");
    DesktopInput::pressKeys ({"Return"});
    DesktopInput::typeText ("Capo 2");
    ASSERT_TRUE (pumpUntil ([&] { return notesOf (0) == "Count in 4 bars\nCapo 2"; })) << notesOf (0);
    EXPECT_FALSE (getGlobalUndoManager()->canUndo()) << "notes are not undoable";

    // Another scene shows its own notes; going back shows the first scene's again.
    switchToScene (1);
    EXPECT_EQ (notes->getNotesEditor().getText(), "");
    DesktopInput::click (notes->getNotesEditor());
    DesktopInput::typeText ("Lights down");
    ASSERT_TRUE (pumpUntil ([&] { return notesOf (1) == "Lights down"; }));
    EXPECT_EQ (notesOf (0), "Count in 4 bars\nCapo 2");

    switchToScene (0);
    EXPECT_EQ (notes->getNotesEditor().getText(), "Count in 4 bars\nCapo 2");
    DesktopInput::saveToGallery (*notes, "scene-notes", gallery());

    // The saved project holds each scene's notes.
    const auto file = temp.get().getChildFile ("Notes.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (project, file, true));
    EXPECT_TRUE (file.loadFileAsString().contains ("Description=\"Lights down\""));
}

TEST_F (SceneNotesWindowTest, TheChosenFontSizeIsStoredAndShownAgainAfterClosing)
{
    auto* notes = openNotes();
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (notes->getFontSizeBox().getSelectedId(), 14); // the setting's default
    notes->getNotesEditor().setText ("Big letters", true);

    ASSERT_NO_FATAL_FAILURE (chooseFontSize (*notes, 24));
    EXPECT_EQ (services->getSettings().getValue (SettingsIds::SceneNotesFontSize), 24);
    EXPECT_FLOAT_EQ (notes->getNotesEditor().getFont().getHeight(), 24.0f);
    DesktopInput::saveToGallery (*notes, "scene-notes-font-24", gallery());

    // The close button lets the window go; the button opens it again as it was left.
    toolbar->getSceneNotesWindow()->closeButtonPressed();
    EXPECT_EQ (toolbar->getSceneNotesWindow(), nullptr);
    EXPECT_EQ (notesOf (0), "Big letters");

    notes = openNotes();
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (notes->getFontSizeBox().getSelectedId(), 24);
    EXPECT_EQ (notes->getNotesEditor().getText(), "Big letters");
}

TEST_F (SceneNotesWindowTest, WithoutACurrentSceneTheNotesStayWithTheSceneShownBefore)
{
    auto* notes = openNotes();
    ASSERT_NE (notes, nullptr);
    notes->getNotesEditor().setText ("Keep me", true);
    const auto shown = notes->getScene();

    switchToScene (-1);
    EXPECT_FALSE (notes->getScene().isValid());
    EXPECT_EQ (notes->getNotesEditor().getText(), "Keep me");
    EXPECT_EQ (shown[ModelIds::Description].toString(), "Keep me");
}

TEST (SceneNotesFontSize, AStoredSizeTheSelectorDoesNotOfferShowsAsTheNearestOne)
{
    const struct
    {
        int stored, shown;
    } cases[] = {{14, 14}, {72, 72}, {-1, 12}, {0, 12}, {13, 12}, {15, 14}, {40, 36}, {1000, 72}};

    for (const auto& c : cases)
        EXPECT_EQ (SceneNotesComponent::listedFontSize (c.stored), c.shown) << c.stored;
}

} // namespace
