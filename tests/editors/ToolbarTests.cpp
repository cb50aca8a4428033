// The main toolbar and the arrangement toolbar as a user meets them: a real
// window under Xvfb, buttons clicked and text typed with xdotool, and the
// project tree (and one undo) checked after each.

#include "ProjectWindowFixture.h"
#include "editors/toolbars/ToolbarComponent.h"
#include "support/PopupMenuInput.h"

#include <optional>

namespace
{
using namespace zarvin::test;

// Shows one ToolbarComponent, bound to the project's root tree, in the fixture's window. A test
// calls showToolbar() first, because toolbar is null until then. scene() and count() ask for
// arrangementNode() on each call, so they follow the current arrangement when it changes.
class ToolbarTest : public ProjectWindowTest
{
protected:
    // Each pair is an arrangement's name and its scene titles, and the first pair is the current
    // arrangement at the start. The project is bound before the toolbar is built, so the toolbar
    // finds its arrangements in root. The layout test counts on the default width of 1400.
    void showToolbar (const std::vector<std::pair<juce::String, juce::StringArray>>& arrangements, int width = 1400)
    {
        bindProject (arrangements);
        toolbar = std::make_unique<ToolbarComponent> (root);
        show (*toolbar, width, 40);
    }

    void TearDown() override { toolbar.reset(); }

    /** A real click on the button, then time for the tree's notices. */
    void press (juce::Component& button)
    {
        DesktopInput::click (button);
        pumpFor (100);
        // Without this wait, a second press of the same button could count as the other half of a
        // double-click.
        DesktopInput::waitOutDoubleClick();
    }

    juce::ValueTree scene (int index) { return arrangementNode().getChild (index); }
    // Gives 0 for an empty list, but also for a missing list or scene, because an invalid
    // ValueTree has no children.
    int count (int sceneIndex, const juce::Identifier& list)
    {
        return scene (sceneIndex).getChildWithName (list).getNumChildren();
    }

    // Null until showToolbar() and again after TearDown(), which is why closeOpenViews() tests it.
    std::unique_ptr<ToolbarComponent> toolbar;
};

TEST_F (ToolbarTest, LaysItsButtonsOutAsDrawn)
{
    showToolbar ({{"Main", {"Intro"}}});
    // This button starts hidden; it is shown here so that the picture saved below has it.
    toolbar->getNewVersionButton().setVisible (true);

    // Bounds are in the toolbar's own coordinates. The last four are placed from the right edge:
    // at width 1400 the mute button ends at 1365 + 30 = 1395, five pixels in, and perform mode
    // ends at 1332 + 30 = 1362, three pixels before it.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected = {
        {&toolbar->getArrangementToolbar(), {0, 5, 250, 30}},
        {&toolbar->getPresetsButton(), {253, 5, 90, 30}},
        {&toolbar->getSceneNameLabel(), {347, 5, 300, 30}},
        {&toolbar->getAddMappingInputButton(), {652, 5, 30, 30}},
        {&toolbar->getAddMappingOutputButton(), {687, 5, 30, 30}},
        {&toolbar->getAddConnectedMappingButton(), {722, 5, 30, 30}},
        {&toolbar->getAddInstrumentButton(), {757, 5, 30, 30}},
        {&toolbar->getSceneNotesButton(), {792, 5, 30, 30}},
        {&toolbar->getFeedbackButton(), {827, 5, 80, 30}},
        {&toolbar->getGlobalMuteButton(), {1365, 5, 30, 30}},
        {&toolbar->getPerformModeButton(), {1332, 5, 30, 30}},
        {&toolbar->getClearSolosButton(), {1299, 5, 30, 30}},
        {&toolbar->getNewVersionButton(), {1158, 5, 135, 30}},
    };

    int index = 0;

    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << "child " << index++;

    // These bounds count from the arrangement bar's own corner. One pixel parts the neighbours:
    // the selector ends at 5 + 176 = 181 and the next button starts at 182.
    auto& arrangementBar = toolbar->getArrangementToolbar();
    EXPECT_EQ (arrangementBar.getSelector().getBounds(), juce::Rectangle<int> (5, 5, 176, 20));
    EXPECT_EQ (arrangementBar.getNewArrangementButton().getBounds(), juce::Rectangle<int> (182, 5, 20, 20));
    EXPECT_EQ (arrangementBar.getAssociatedFilesButton().getBounds(), juce::Rectangle<int> (203, 5, 20, 20));
    EXPECT_EQ (arrangementBar.getDeleteArrangementButton().getBounds(), juce::Rectangle<int> (224, 5, 20, 20));
    pumpFor (100);
    DesktopInput::saveToGallery (window, "toolbar-with-new-version", gallery());
}

TEST_F (ToolbarTest, AddButtonsAddToTheCurrentSceneInOneUndoEach)
{
    showToolbar ({{"Main", {"Intro", "Verse"}}});
    // The second scene is made current so that an add to the wrong scene shows up in scene 0. The
    // null undo manager keeps this change out of the history the test looks at.
    arrangementNode().setProperty (ModelIds::CurrentScene, 1, nullptr);
    auto* undo = getGlobalUndoManager();

    // The undo description a press must leave, and how many children each list of scene 1 must
    // then hold. The counts are totals, so they hold only because each pass undoes its own add
    // before the next one starts.
    struct Case
    {
        const char* transaction;
        juce::Component* button;
        int inputs, outputs, cords;
    };

    const Case cases[] = {
        {"Add Mapping Input", &toolbar->getAddMappingInputButton(), 1, 0, 0},
        {"Add Mapping Output", &toolbar->getAddMappingOutputButton(), 0, 1, 0},
        {"Add Mapping Input and Output", &toolbar->getAddConnectedMappingButton(), 1, 1, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.transaction);
        press (*c.button);
        EXPECT_EQ (count (1, ModelIds::MAPPINGINPUTLIST), c.inputs);
        EXPECT_EQ (count (1, ModelIds::MAPPINGOUTPUTLIST), c.outputs);
        EXPECT_EQ (count (1, ModelIds::CONNECTEDNODELIST), c.cords);
        EXPECT_EQ (count (0, ModelIds::MAPPINGINPUTLIST) + count (0, ModelIds::MAPPINGOUTPUTLIST), 0);
        EXPECT_EQ (undo->getUndoDescription(), c.transaction);

        // A single undo() has to take back the whole press: in the third case the input and the
        // output must both go.
        ASSERT_TRUE (undo->undo());
        pumpFor (20);
        EXPECT_EQ (count (1, ModelIds::MAPPINGINPUTLIST), 0);
        EXPECT_EQ (count (1, ModelIds::MAPPINGOUTPUTLIST), 0);
    }
}

TEST_F (ToolbarTest, AddingToAnArrangementWithoutScenesMakesASceneThatUndoKeeps)
{
    showToolbar ({{"Main", {"Only"}}});
    arrangement().removeScene (0); // binding gives an empty first arrangement a scene
    // The press must find the arrangement truly empty, or it would add to the old scene and the
    // test would prove nothing.
    ASSERT_TRUE (pumpUntil ([&] { return arrangementNode().getNumChildren() == 0; }));
    press (toolbar->getAddMappingInputButton());

    ASSERT_EQ (arrangementNode().getNumChildren(), 1);
    EXPECT_EQ (count (0, ModelIds::MAPPINGINPUTLIST), 1);
    // The scene made for the press is not part of the undoable step: the input count goes from 1
    // back to 0 while the scene count stays 1.
    ASSERT_TRUE (getGlobalUndoManager()->undo());
    EXPECT_EQ (arrangementNode().getNumChildren(), 1);
    EXPECT_EQ (count (0, ModelIds::MAPPINGINPUTLIST), 0);
}

TEST_F (ToolbarTest, StateButtonsChangeTheTreeAndFollowIt)
{
    showToolbar ({{"Main", {"Intro"}}});

    // Both pairs must have the same type for this list to compile, so the two getters have to
    // return the same kind of button.
    for (auto [button, property] : {std::pair{&toolbar->getGlobalMuteButton(), ModelIds::GlobalMute},
                                    std::pair{&toolbar->getPerformModeButton(), ModelIds::PerformMode}})
    {
        SCOPED_TRACE (property.toString());
        press (*button);
        EXPECT_TRUE ((bool) root[property]);
        EXPECT_TRUE (button->getToggleState());

        root.setProperty (property, false, nullptr); // by other means
        // Nothing is pumped after setProperty(), so the button has to follow the tree within that
        // call. The press below then has to switch the property on again, which fails if the
        // button still works from its old state.
        EXPECT_FALSE (button->getToggleState());
        press (*button);
        EXPECT_TRUE ((bool) root[property]);
        press (*button);
        EXPECT_FALSE ((bool) root[property]);
        EXPECT_FALSE (button->getToggleState());
    }

    // Covers all six presses above: neither property may leave an undo step.
    EXPECT_FALSE (getGlobalUndoManager()->canUndo());
    root.setProperty (ModelIds::GlobalMute, true, nullptr);
    root.setProperty (ModelIds::PerformMode, true, nullptr);
    pumpFor (50);
    DesktopInput::saveToGallery (window, "toolbar-muted-perform-mode", gallery());
}

/** Where a button draws something: its pixels that are not transparent. */
std::vector<bool> inkOf (juce::Component& button)
{
    // The button is painted alone into an image of its own size, so whatever it leaves unpainted
    // stays transparent instead of showing the toolbar behind it.
    const auto image = button.createComponentSnapshot (button.getLocalBounds());
    // Runs row by row, so pixel (x, y) is at y * width + x. Two results can be compared index by
    // index only when their sizes match. The alpha limit of 128 leaves out the faint edges of
    // smoothed lines.
    std::vector<bool> ink;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink.push_back (image.getPixelAt (x, y).getAlpha() > 128);

    return ink;
}

// A red-green colour-blind performer, or one on a dark stage, tells the states apart by shape.
TEST_F (ToolbarTest, TheGlobalMuteShowsItsStateByItsSymbolAsWellAsItsColour)
{
    showToolbar ({{"Main", {"Intro"}}});
    auto& mute = toolbar->getGlobalMuteButton();
    const auto sounding = inkOf (mute);

    press (mute);
    ASSERT_TRUE ((bool) root[ModelIds::GlobalMute]);
    const auto muted = inkOf (mute);
    ASSERT_EQ (sounding.size(), muted.size());

    // changed counts pixels inked in just one of the two states, inked those of the muted symbol.
    // A change of colour alone leaves changed near 0. With 200 inked pixels, more than 200 / 5 =
    // 40 must differ.
    int changed = 0, inked = 0;
    for (size_t i = 0; i < muted.size(); ++i)
    {
        changed += sounding[i] != muted[i] ? 1 : 0;
        inked += muted[i] ? 1 : 0;
    }

    EXPECT_GT (changed, inked / 5) << "the muted symbol has the shape of the sounding one";
    DesktopInput::saveToGallery (window, "toolbar-global-mute-on", gallery());

    // Back by other means: the sounding symbol again.
    root.setProperty (ModelIds::GlobalMute, false, nullptr);
    // Compares shape only, since inkOf() drops the colours. The snapshot paints at once, so no
    // pumping is needed for the window.
    EXPECT_EQ (inkOf (mute), sounding);
}

TEST_F (ToolbarTest, TheSceneNotesButtonWithNotesIsNotFilled)
{
    showToolbar ({{"Main", {"Intro"}}});
    auto& notes = toolbar->getSceneNotesButton();
    // Takes a new snapshot on each call, so the same lambda serves before and after the change. A
    // pixel this near the corner would show a filled background.
    const auto corner = [&notes] { return notes.createComponentSnapshot (notes.getLocalBounds()).getPixelAt (1, 1); };
    const auto without = corner();

    scene (0).setProperty (ModelIds::Description, "Slow start", nullptr);
    // The toggle state stands for "this scene has notes"; the pictures below are only meaningful
    // once it has switched on.
    ASSERT_TRUE (pumpUntil ([&] { return notes.getToggleState(); }));

    // The symbol turns white on the bar's own background; nothing is filled orange.
    const auto with = corner();
    EXPECT_NE (with, juce::Colour (0xffffa500));
    // The alpha is widened to int before 1 is added, so 255 does not wrap to 0. The comparison
    // means "no more opaque than before".
    EXPECT_LT (with.getAlpha(), without.getAlpha() + 1);
    const auto image = notes.createComponentSnapshot (notes.getLocalBounds());
    // Only exact matches count. Smoothed edge pixels are blends and fall in neither group, so more
    // than ten pure white pixels are asked for, not the whole symbol.
    int orange = 0, white = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            orange += image.getPixelAt (x, y) == juce::Colour (0xffffa500) ? 1 : 0;
            white += image.getPixelAt (x, y) == juce::Colours::white ? 1 : 0;
        }
    EXPECT_EQ (orange, 0);
    EXPECT_GT (white, 10);
    DesktopInput::saveToGallery (window, "toolbar-scene-notes-on", gallery());
}

TEST_F (ToolbarTest, ClearSolosWorksOnlyWhileSomethingIsSoloed)
{
    showToolbar ({{"Main", {"Intro"}}});
    auto& clearSolos = toolbar->getClearSolosButton();

    // A ValueTree is a handle to shared data, so outputs keeps showing the live list after the
    // toolbar changes it.
    auto outputs = scene (0).getChildWithName (ModelIds::MAPPINGOUTPUTLIST);
    outputs.appendChild (juce::ValueTree (ModelIds::MAPPINGOUTPUT, {{ModelIds::Solo, false}}), nullptr);
    // With nothing soloed, a press must not leave the button lit.
    press (clearSolos);
    EXPECT_FALSE (clearSolos.getToggleState());

    outputs.getChild (0).setProperty (ModelIds::Solo, true, nullptr);
    // The button's state rests on the arrangement's SoloCount, not on the click, so the count is
    // awaited before the button is checked.
    ASSERT_TRUE (pumpUntil ([&] { return (int) arrangementNode()[ModelIds::SoloCount] == 1; }));
    EXPECT_TRUE (clearSolos.getToggleState());
    pumpFor (50);
    DesktopInput::saveToGallery (window, "toolbar-solo", gallery());

    press (clearSolos);
    // The solo flag and the button are awaited separately, because the button may follow the tree
    // a little later.
    EXPECT_TRUE (pumpUntil ([&] { return !(bool) outputs.getChild (0)[ModelIds::Solo]; }));
    EXPECT_TRUE (pumpUntil ([&] { return !clearSolos.getToggleState(); }));
}

TEST_F (ToolbarTest, TheSceneNameLabelRenamesTheCurrentSceneAndEmptiesWithTheLastScene)
{
    showToolbar ({{"Main", {"Intro", "Verse"}}});
    auto& label = toolbar->getSceneNameLabel();
    EXPECT_EQ (label.getText(), "Intro");

    arrangement().switchToScene (1);
    ASSERT_TRUE (pumpUntil ([&] { return label.getText() == "Verse"; }));

    press (label);
    ASSERT_TRUE (pumpUntil ([&] { return label.isBeingEdited(); }));
    // Selects the old title so that the typed text replaces it instead of being added to "Verse".
    DesktopInput::pressKeys ({"ctrl+a"});
    DesktopInput::typeText ("Bridge");
    DesktopInput::pressKeys ({"Return"});
    ASSERT_TRUE (pumpUntil ([&] { return scene (1)[ModelIds::Title] == "Bridge"; }));
    // Renaming a scene through the label leaves no undo step.
    EXPECT_FALSE (getGlobalUndoManager()->canUndo());

    // The higher index goes first; removing scene 0 first would move the other scene down to index
    // 0.
    arrangement().removeScene (1);
    arrangement().removeScene (0);
    ASSERT_TRUE (pumpUntil ([&] { return arrangementNode().getNumChildren() == 0; }));
    // Without a scene the label has nothing to rename, so it must be empty and also refuse a
    // click.
    EXPECT_EQ (label.getText(), "");
    EXPECT_FALSE (label.isEditableOnSingleClick());
}

TEST_F (ToolbarTest, TheNewVersionButtonFollowsItsValue)
{
    // Already true before the toolbar follows it: following alone must not show the button, only a
    // later change does.
    juce::Value newVersion (true);
    showToolbar ({{"Main", {"Intro"}}});
    toolbar->followNewVersionAvailable (newVersion);
    EXPECT_FALSE (toolbar->getNewVersionButton().isVisible()); // starts hidden

    // Assigning true over true is no change and sends no notice, so the value goes through false
    // first. juce::Value tells its listeners later, from the message loop, hence the pumping
    // below.
    newVersion = false;
    newVersion = true;
    EXPECT_TRUE (pumpUntil ([&] { return toolbar->getNewVersionButton().isVisible(); }));
    newVersion = false;
    EXPECT_TRUE (pumpUntil ([&] { return !toolbar->getNewVersionButton().isVisible(); }));
}

//==============================================================================
class ArrangementToolbarTest : public ToolbarTest
{
protected:
    ArrangementToolbarComponent& bar() { return toolbar->getArrangementToolbar(); }
    juce::ComboBox& comboBox() { return bar().getSelector().getComboBox(); }
    // Reads the current arrangement from the tree, not from the combo box, so that a test can
    // check the two against each other.
    juce::String currentName() { return arrangementNode()[ModelIds::Name].toString(); }

    // Names in the order the list shows them, so comparisons also check the order.
    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (int i = 0; i < comboBox().getNumItems(); ++i)
            names.add (comboBox().getItemText (i));
        return names;
    }

    // Null when nothing is modal, and also when the front modal component is something else, such
    // as an open menu.
    static juce::AlertWindow* alertWindow()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }
};

TEST_F (ArrangementToolbarTest, ChoosingAnArrangementSwitchesToIt)
{
    showToolbar ({{"Live", {"A"}}, {"Rehearsal", {"B"}}, {"Encore", {"C"}}});
    EXPECT_EQ (listedNames(), juce::StringArray ({"Live", "Rehearsal", "Encore"}));
    EXPECT_EQ (comboBox().getText(), "Live");

    // Open the list with a click on the combo box's arrow, pick the third item.
    DesktopInput::clickIn (comboBox(), comboBox().getLocalBounds().removeFromRight (15));
    ASSERT_TRUE (pumpUntil (modalWindowIsOpen));
    // The menu is already modal here; this gives it time to be ready for the keys.
    pumpFor (100);
    // The keys move from the current item: from "Live" to "Rehearsal", then "Encore".
    DesktopInput::pressKeys ({"Down", "Down", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return currentName() == "Encore"; }));
    EXPECT_TRUE (pumpUntil ([&] { return comboBox().getText() == "Encore"; }));
    DesktopInput::saveToGallery (window, "toolbar-arrangement-encore", gallery());
}

TEST_F (ArrangementToolbarTest, WithoutACurrentSceneTheSceneNameIsEmptyAndRenamesNothing)
{
    // The arrangement without scenes comes second because binding gives an empty first arrangement
    // a scene.
    showToolbar ({{"Live", {"Intro", "Verse"}}, {"Empty", {}}});
    auto& label = toolbar->getSceneNameLabel();
    EXPECT_EQ (label.getText(), "Intro");

    // Switch with the arrangement list, as a performer does.
    DesktopInput::clickIn (comboBox(), comboBox().getLocalBounds().removeFromRight (15));
    ASSERT_TRUE (pumpUntil (modalWindowIsOpen));
    pumpFor (100);
    DesktopInput::pressKeys ({"Down", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return currentName() == "Empty"; }));
    ASSERT_TRUE (pumpUntil ([&] { return label.getText().isEmpty(); })) << label.getText();
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());

    // Neither a click nor a double-click edits it.
    DesktopInput::waitOutDoubleClick();
    DesktopInput::doubleClick (label);
    // A fixed wait, since there is no event to wait for: an editor opened by mistake gets time to
    // appear before the check.
    pumpFor (300);
    EXPECT_FALSE (label.isBeingEdited());
    // arrangementNode() is now "Empty", so "Live" is read straight from the manager's first child.
    // Its titles show that the clicks renamed nothing in the arrangement just left.
    const auto live = root.getChildWithName (ModelIds::ARRANGEMENTMANAGER).getChild (0);
    EXPECT_EQ (live.getChild (0)[ModelIds::Title].toString(), "Intro");
    EXPECT_EQ (live.getChild (1)[ModelIds::Title].toString(), "Verse");
    EXPECT_EQ (label.getText(), "");
    DesktopInput::saveToGallery (window, "toolbar-arrangement-without-scenes", gallery());

    // Back in an arrangement with scenes, the field names and renames its current scene again.
    DesktopInput::clickIn (comboBox(), comboBox().getLocalBounds().removeFromRight (15));
    ASSERT_TRUE (pumpUntil (modalWindowIsOpen));
    pumpFor (100);
    // One step up from "Empty" is "Live", whose current scene is still the first.
    DesktopInput::pressKeys ({"Up", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return label.getText() == "Intro"; }));
    EXPECT_TRUE (label.isEditableOnSingleClick());
}

TEST_F (ArrangementToolbarTest, TypingANameRenamesTheCurrentArrangement)
{
    showToolbar ({{"Live", {"A"}}, {"Rehearsal", {"B"}}});
    // Leaves out the right 30 pixels, where the arrow is, so the click starts editing the text
    // instead of opening the list.
    DesktopInput::clickIn (comboBox(), comboBox().getLocalBounds().withTrimmedRight (30));
    pumpFor (200);
    DesktopInput::pressKeys ({"ctrl+a"});
    DesktopInput::typeText ("Festival");
    DesktopInput::pressKeys ({"Return"});

    ASSERT_TRUE (pumpUntil ([&] { return currentName() == "Festival"; }));
    // The new name takes the old one's place in the list; no entry is added or moved.
    EXPECT_TRUE (pumpUntil ([&] { return listedNames() == juce::StringArray ({"Festival", "Rehearsal"}); }));
    EXPECT_TRUE (pumpUntil ([&] { return comboBox().getText() == "Festival"; }));
    EXPECT_FALSE (getGlobalUndoManager()->canUndo());
}

TEST_F (ArrangementToolbarTest, NewArrangementAddsTheNameGivenOrNothingOnCancel)
{
    showToolbar ({{"Live", {"A"}}});

    // Each pair is the key that ends the dialog and the total number of arrangements afterwards.
    // Escape leaves the single one; Return, in the second pass, makes it two.
    for (const auto& [key, expectedCount] :
         {std::pair{juce::String ("Escape"), 1}, std::pair{juce::String ("Return"), 2}})
    {
        SCOPED_TRACE (key);
        press (bar().getNewArrangementButton());
        ASSERT_TRUE (pumpUntil ([&] { return alertWindow() != nullptr; }));
        EXPECT_EQ (alertWindow()->getName(), "New Arrangement");
        pumpFor (200);

        if (key == "Return")
            DesktopInput::saveToGallery (*alertWindow(), "toolbar-new-arrangement", gallery());

        // The keys go to whichever window has the focus, so the dialog must have it first.
        DesktopInput::focus (*alertWindow());
        DesktopInput::pressKeys ({key});
        ASSERT_TRUE (pumpUntil ([&] { return alertWindow() == nullptr; }));
        pumpFor (50);
        EXPECT_EQ (ArrangementManager::getInstance()->getNumArrangements(), expectedCount);
    }

    // Index 1, because the new arrangement is added after "Live". Nothing was typed, so its name
    // is the one the dialog offered.
    const auto added = ArrangementManager::getInstance()->getTree().getChild (1);
    EXPECT_EQ (added[ModelIds::Name].toString(), "New Arrangement");
    EXPECT_TRUE (pumpUntil ([&] { return listedNames().contains ("New Arrangement"); }));
}

TEST_F (ArrangementToolbarTest, DeleteAsksOnceAndRefusesTheLastArrangement)
{
    showToolbar ({{"Live", {"A"}}, {"Rehearsal", {"B"}}});

    press (bar().getDeleteArrangementButton());
    // questions records the titles of the questions and alerts the program raises. The count
    // falling to 1 below shows that this question was answered with yes.
    EXPECT_EQ (questions.questions, juce::StringArray ({"Delete Arrangement"}));
    ASSERT_TRUE (pumpUntil ([&] { return ArrangementManager::getInstance()->getNumArrangements() == 1; }));
    EXPECT_TRUE (pumpUntil ([&] { return listedNames().size() == 1; }));

    press (bar().getDeleteArrangementButton());
    // Still the one question from the first press: the last arrangement is refused with an alert,
    // without asking.
    EXPECT_EQ (questions.questions.size(), 1);
    EXPECT_EQ (questions.alerts, juce::StringArray ({"Error"}));
    EXPECT_EQ (ArrangementManager::getInstance()->getNumArrangements(), 1);
}

//==============================================================================
/** Stand-ins for the views other parts of the program make, so the toolbar's
    buttons can be seen opening them without the rest of the program. */
struct StandInView : juce::Component
{
    // The name is what openViewNames() reports, so each maker must give its view a different one.
    explicit StandInView (const juce::String& name)
    {
        setName (name);
        setSize (200, 100);
    }
};

// The sceneNotes maker has to return a SceneNotesView, so this cannot be a StandInView, and
// findStandIns() looks for both types.
struct StandInNotes : SceneNotesView
{
    StandInNotes()
    {
        setName ("notes");
        setSize (200, 100);
    }
    void updateScene() override {}
};

/** A host that answers the toolbars' views with stand-ins, and the rest as
    the host it was installed over does. */
struct StandInViewsHost : EngineHost
{
    // Handed out by address, so it must be filled before the host is installed and live as long as
    // the installation.
    ToolbarViews views;
    // Taken while this host is being built, before it is installed. Looked up later, get() could
    // return this very host, and getDeviceViews() would call itself without end.
    EngineHost& outer = EngineHost::get();

    const ToolbarViews* getToolbarViews() const override { return &views; }
    const DeviceViewRegistry* getDeviceViews() const override { return outer.getDeviceViews(); }
};

// Adds a host whose views can be installed and removed in the middle of a test. Nothing is
// installed at the start, so a test first sees the toolbar without these views.
class ToolbarViewsTest : public ToolbarTest
{
protected:
    // The order matters: open views are closed while the toolbar still exists, then the toolbar
    // goes, and the host it takes its views from goes last. The last reset() does nothing if the
    // test has already removed the host.
    void TearDown() override
    {
        closeOpenViews();
        ToolbarTest::TearDown();
        installation.reset();
    }

    /** Installs a host with the stand-ins, as the program installs its own. */
    void installStandIns()
    {
        // The views must be in place before the host is installed, because the toolbar reads them
        // at once to enable its buttons.
        host.views = standIns();
        installation.emplace (host);
    }

    // The makers capture nothing, so they can be called long after this function returns. The
    // files view puts the name of the arrangement it was given into its own name, so "files of
    // Live" also proves that the right arrangement was passed.
    static ToolbarViews standIns()
    {
        ToolbarViews views;
        views.presetBrowser = [] { return std::make_unique<StandInView> ("presets"); };
        views.userFeedback = [] { return std::make_unique<StandInView> ("feedback"); };
        views.instrumentSelector = [] { return std::make_unique<StandInView> ("instruments"); };
        views.sceneNotes = [] { return std::make_unique<StandInNotes>(); };
        views.associatedFiles = [] (const juce::ValueTree& arrangement)
        { return std::make_unique<StandInView> ("files of " + arrangement[ModelIds::Name].toString()); };
        return views;
    }

    /** The names of the stand-ins shown in windows on the desktop. */
    static juce::String openViewNames()
    {
        juce::StringArray names;
        auto& desktop = juce::Desktop::getInstance();

        for (int c = 0; c < desktop.getNumComponents(); ++c)
            if (auto* shown = desktop.getComponent (c); shown != nullptr && shown->isShowing())
                for (auto* view : findStandIns (*shown))
                    names.add (view->getName());

        // Sorted so that the result does not depend on the order of the windows: with two views
        // open it is "notes, presets" either way. An empty string means that none is open.
        names.sort (false);
        return names.joinIntoString (", ");
    }

    static juce::Array<juce::Component*> findStandIns (juce::Component& parent)
    {
        juce::Array<juce::Component*> found;

        for (auto* child : parent.getChildren())
        {
            if (dynamic_cast<StandInView*> (child) != nullptr || dynamic_cast<StandInNotes*> (child) != nullptr)
                found.add (child);
            else
                found.addArray (findStandIns (*child));
        }

        return found;
    }

    /** Closes the modal dialogs and call-out box the buttons opened, and the scene notes window. */
    void closeOpenViews()
    {
        // Each was launched to delete itself when it leaves its modal state.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            // The component may already be deleted here, so its pointer is only compared, never
            // followed.
            pumpUntil ([modal] { return juce::Component::getCurrentlyModalComponent() != modal; });
        }

        // The scene notes window is not reached by the modal loop, so the toolbar closes it. In
        // TearDown() the toolbar may be null, if the test ended before showing one.
        if (toolbar != nullptr)
            toolbar->closeSceneNotes();

        pumpFor (50);
    }

    // One button for each of the five makers in standIns(). Needs a shown toolbar.
    std::vector<juce::Button*> viewButtons()
    {
        return {&toolbar->getPresetsButton(), &toolbar->getFeedbackButton(), &toolbar->getAddInstrumentButton(),
                &toolbar->getSceneNotesButton(), &toolbar->getArrangementToolbar().getAssociatedFilesButton()};
    }

    // Declared before installation, so it is destroyed after it and outlives its own installation.
    StandInViewsHost host;
    std::optional<EngineHost::Scoped> installation;
};

TEST_F (ToolbarViewsTest, ButtonsWhoseViewIsNotInstalledStayDisabledUntilItIs)
{
    showToolbar ({{"Live", {"Intro"}}});

    for (auto* button : viewButtons())
        EXPECT_FALSE (button->isEnabled()) << button->getTooltip();

    pumpFor (100);
    DesktopInput::saveToGallery (window, "toolbar-views-not-installed", gallery());

    // A real click on a disabled button opens nothing.
    for (auto* button : viewButtons())
    {
        if (!button->isVisible())
            continue; // "Feedback" keeps its slot but is not shown

        press (*button);
        EXPECT_EQ (openViewNames(), "") << button->getTooltip();
    }

    // Installing a host with the makers enables the open toolbar's buttons at once.
    installStandIns();

    for (auto* button : viewButtons())
        EXPECT_TRUE (button->isEnabled()) << button->getTooltip();

    // A button and the complete result openViewNames() must give after a press. The feedback
    // button has no case because it is not shown and cannot be clicked; only its enabled state is
    // checked.
    struct Case
    {
        juce::Button* button;
        const char* opened;
    };

    const Case cases[] = {
        {&toolbar->getPresetsButton(), "presets"},
        {&toolbar->getAddInstrumentButton(), "instruments"},
        {&toolbar->getArrangementToolbar().getAssociatedFilesButton(), "files of Live"},
        {&toolbar->getSceneNotesButton(), "notes"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opened);
        // Closing the previous view may leave the focus elsewhere, so the window is brought back
        // before the click.
        DesktopInput::focus (window);
        press (*c.button);
        EXPECT_TRUE (pumpUntil ([&] { return openViewNames() == c.opened; })) << openViewNames();
        // Closed before the next case, because the comparison above is with the names of all open
        // views.
        closeOpenViews();
    }

    // Removing the host again (as the program does at shut-down) disables the buttons.
    installation.reset();

    for (auto* button : viewButtons())
        EXPECT_FALSE (button->isEnabled()) << button->getTooltip();
}
} // namespace
