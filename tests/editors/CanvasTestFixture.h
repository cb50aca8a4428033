#pragma once

#include "core/GlobalUndoManager.h"
#include "editors/canvas/ArrangementComponent.h"
#include "editors/canvas/Clipboard.h"
#include "model/SceneTestFixture.h"
#include "ui/UiTestSupport.h"

namespace zarvin::test
{

/** A loaded project whose arrangement has two scenes, the first with two
    mapping inputs on the test device (Pitch, Roll) and three mapping outputs
    that send 1, 2 and 3; an arrangement area shows it. */
struct CanvasTest : SceneTest
{
    CanvasTest()
    {

        juce::ValueTree managerNode (ModelIds::ARRANGEMENTMANAGER);
        juce::ValueTree arrangementNode (ModelIds::ARRANGEMENT);
        arrangementNode.setProperty (ModelIds::CurrentScene, 0, nullptr);
        arrangementNode.appendChild (makeSceneNode ({1, 2, 3}), nullptr);
        arrangementNode.appendChild (makeSceneNode(), nullptr);
        managerNode.appendChild (arrangementNode, nullptr);
        arrangements = &loadProjectWith (managerNode);
        manager->loadDevices (root); // the device joins the project's device list
        startDevice();

        addMappingInput (scene(), "Pitch");
        addMappingInput (scene(), "Roll");
        getGlobalUndoManager()->clearUndoHistory();

        area.setArrangement (arrangements->getCurrentArrangementTree());
        area.setSize (800, 600);
        pumpFor (5);
    }

    ~CanvasTest() override
    {
        area.setArrangement ({});
        Clipboard::clearSelectionAndClipboard();
        deleteGlobalUndoManager();
    }

    juce::ValueTree scene (int index = 0) const { return arrangements->getCurrentArrangementTree().getChild (index); }

    juce::ValueTree inputs() const { return list (scene(), ModelIds::MAPPINGINPUTLIST); }
    juce::ValueTree outputs() const { return list (scene(), ModelIds::MAPPINGOUTPUTLIST); }
    juce::ValueTree cords() const { return list (scene(), ModelIds::CONNECTEDNODELIST); }

    SceneComponent& canvas() const
    {
        auto* shown = area.getCurrentSceneComponent();
        EXPECT_NE (shown, nullptr);
        return *shown;
    }

    ScopedZarvinLookAndFeel lookAndFeel;
    ArrangementManager* arrangements = nullptr;
    ArrangementComponent area;
};

} // namespace zarvin::test
