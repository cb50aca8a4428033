// The main window and its main component on a real window under Xvfb: the
// areas' layout, and the title and saved flag following the project tree.

#include "MainWindowFixture.h"
#include "app/AppServices.h"
#include "app/ZarvinComponent.h"
#include "app/ZarvinWindow.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "editors/canvas/ArrangementComponent.h"
#include "editors/sidebar/DynamicSidebarComponent.h"
#include "editors/sidebar/SceneListComponent.h"
#include "editors/sidebar/SidebarIds.h"
#include "model/ArrangementManager.h"
#include "model/ProjectFiles.h"
#include "outputs/InstrumentIds.h"
#include "outputs/OutputIds.h"
#include "outputs/PrivateTempFolder.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
// These tests change the project tree or the ArrangementManager and check what the main window and
// its component make of it. Edits reach the title by two routes: a child added to the tree
// retitles the window inside the call, while a property change does so only once the message loop
// runs, so tests of properties must pump before they judge. The saved flag is read from
// ProjectFiles rather than from the window, and both must agree. The last test writes pictures of
// the window to the gallery.
class MainWindowTest : public zarvin::test::MainWindowFixture
{
};
} // namespace

TEST_F (MainWindowTest, TheAreasAreLaidOutAroundTheInspectorHost)
{
    // Resizing a JUCE component lays out its children within the call, so the bounds can be read
    // without pumping. The numbers keep a 3 pixel margin: the right-hand areas end at 350 + 887 =
    // 1237 of 1240, the inspector host starts 3 below the arrangement area's end at 360, and it
    // ends at 363 + 234 = 597 of 600.
    component->setSize (1240, 600);

    const struct
    {
        const char* area;
        juce::Component& view;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {"menu bar", component->getMenuBar(), {0, 0, 1240, 20}},
        {"toolbar", component->getToolbar(), {3, 20, 1234, 40}},
        {"sidebar", component->getSidebar(), {0, 60, 350, 540}},
        {"arrangement area", component->getArrangementArea(), {350, 60, 887, 300}},
        {"inspector host", component->getInspectorHost(), {350, 363, 887, 234}},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.view.getBounds(), c.bounds) << c.area;
        // Bounds are relative to the parent, so the expected rectangles share one origin only
        // while each area is a direct child of the component.
        EXPECT_EQ (c.view.getParentComponent(), component) << c.area;
        EXPECT_TRUE (c.view.isVisible()) << c.area;
    }

    // The menu bar is on top.
    EXPECT_EQ (component->getChildComponent (component->getNumChildComponents() - 1), &component->getMenuBar());
}

TEST_F (MainWindowTest, APropertyChangeRetitlesTheWindowOnTheMessageLoop)
{
    EXPECT_EQ (window->getName(), "Zarvin");

    auto scene = project.getChildWithName (ModelIds::ARRANGEMENTMANAGER).getChild (0).getChild (0);
    // Setting a property on an invalid tree changes nothing, so the wait below would only time
    // out; stopping here shows the real cause.
    ASSERT_TRUE (scene.isValid());
    scene.setProperty (ModelIds::Title, "Verse", nullptr);

    EXPECT_EQ (window->getName(), "Zarvin"); // not in the same call
    ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return window->getName() == "[Untitled Project] *"; }));
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
}

TEST_F (MainWindowTest, AChildChangeRetitlesTheWindowAtOnce)
{
    auto arrangement = project.getChildWithName (ModelIds::ARRANGEMENTMANAGER).getChild (0);
    arrangement.appendChild (juce::ValueTree (ModelIds::SCENE), nullptr);

    // Read without pumping: a title update that was merely posted would fail here.
    EXPECT_EQ (window->getName(), "[Untitled Project] *");
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
}

TEST_F (MainWindowTest, ActivityNoticesChangeNeitherTitleNorSavedFlag)
{
    auto scene = project.getChildWithName (ModelIds::ARRANGEMENTMANAGER).getChild (0).getChild (0);

    // These two are stored in the tree as real properties, unlike the notices below, which call
    // the listeners without writing a value.
    for (const auto& notice : {ModelIds::InputMessageSent, ModelIds::InputMessageEnd})
        scene.setProperty (notice, true, nullptr);

    // What the model, the device list and the views announce stores nothing
    // either: a device joining as a project loads, a node selected, a scene
    // switched to.
    for (const auto& notice :
         {DeviceIds::DeviceAdded, DeviceIds::DeviceInputsUpdated, ModelIds::selectedAsCurrentMappingInput,
          ModelIds::SendInitialisers, ModelIds::AltInputMessageSent, ModelIds::AltInputMessageEnded,
          ModelIds::NODECREATED, OutputIds::Select, InstrumentIds::ChordPlayed})
        scene.sendPropertyChangeMessage (notice);

    // Property changes retitle the window from the message loop, so without this wait the checks
    // would pass even if a notice had wrongly marked the project as changed.
    zarvin::test::pumpFor (50);
    EXPECT_EQ (window->getName(), "Zarvin");
    EXPECT_TRUE (ProjectFiles::isProjectSaved());
}

TEST_F (MainWindowTest, SwitchingArrangementRebindsTheArrangementAreaAndTheSidebar)
{
    auto* manager = ArrangementManager::getInstance();
    auto second = manager->addArrangement ("Second");

    for (int i = 0; i < 3; ++i)
        second.appendChild (juce::ValueTree (ModelIds::SCENE), nullptr);

    // The index counts from zero, so 1 is the arrangement just added. Nothing is pumped
    // afterwards: the area and the sidebar must have rebound by the time this call returns.
    project.getChildWithName (ModelIds::ARRANGEMENTMANAGER).setProperty (ModelIds::CurrentArrangement, 1, nullptr);
    ASSERT_EQ (manager->getCurrentArrangementTree(), second);

    auto* area = dynamic_cast<ArrangementComponent*> (&component->getArrangementArea());
    ASSERT_NE (area, nullptr);
    EXPECT_EQ (area->getNumSceneComponents(), second.getNumChildren());

    auto* sidebar = dynamic_cast<DynamicSidebarComponent*> (&component->getSidebar());
    ASSERT_NE (sidebar, nullptr);
    auto* scenes =
        dynamic_cast<SceneListComponent*> (sidebar->getPanelList().findPanel (SidebarIds::scenesPanel)->getContent());
    ASSERT_NE (scenes, nullptr);
    // Comparing ValueTrees tests for the same underlying node, so an equal copy of the arrangement
    // would not pass.
    EXPECT_EQ (scenes->getArrangement(), second);
    EXPECT_EQ (scenes->getNumRows(), 3);
}

TEST_F (MainWindowTest, TheWindowWithItsSidebarAndToolbarsGoesToTheGallery)
{
    using zarvin::test::DesktopInput::saveToGallery;
    const auto gallery = juce::File (ZARVIN_GALLERY_DIR);
    ASSERT_TRUE (zarvin::test::DesktopInput::showWindow (*window, {0, 0, 1400, 900}));
    saveToGallery (*component, "main-window-empty-project", gallery);

    auto& arrangement = ArrangementManager::getInstance()->getArrangement();
    for (const auto* title : {"Verse", "Chorus", "Bridge", "Outro"})
        arrangement.addScene (title);

    auto scenes = ArrangementManager::getInstance()->getCurrentArrangementTree();
    scenes.getChild (1).setProperty (ModelIds::IsGlobal, true, nullptr);
    arrangement.switchToScene (2);
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return (int) scenes[ModelIds::CurrentScene] == 2; }));

    // The sidebar and the toolbar show the current scene.
    auto* sidebar = dynamic_cast<DynamicSidebarComponent*> (&component->getSidebar());
    ASSERT_NE (sidebar, nullptr);
    auto* sceneList =
        dynamic_cast<SceneListComponent*> (sidebar->getPanelList().findPanel (SidebarIds::scenesPanel)->getContent());
    // The list's selection may follow the tree's CurrentScene later, so it gets a wait of its own
    // before the picture is taken.
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return sceneList->getListBox().isRowSelected (2); }));
    zarvin::test::pumpFor (200);
    saveToGallery (*component, "main-window-several-scenes", gallery);
}
