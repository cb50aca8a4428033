/*
 * Gives window tests a fake project and a real desktop window, and answers dialogs without a user.
 * A test first calls bindProject, which builds arrangement and scene trees and hands them to the
 * arrangement manager, and then show, which puts the view in the window. The helpers after that
 * read state back from the manager's current arrangement, so they depend on a bound project. The
 * managers are process-wide singletons, so the destructor takes them down to keep one test's state
 * out of the next.
 */
#pragma once

#include "core/DialogService.h"
#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceManager.h"
#include "model/ArrangementManager.h"
#include "model/SoloManager.h"
#include "outputs/PrivateTempFolder.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvin::test
{

/** Answers every question with a chosen button and remembers the titles. */
struct QuestionRecorder : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question& question) override
    {
        questions.add (question.title);
        return answer;
    }
    void alertShown (const juce::String& title, const juce::String&, DialogService::Icon) override
    {
        alerts.add (title);
    }

    juce::StringArray questions, alerts;
    int answer = 1;
};

/** A project bound to the arrangement manager as opening it does, settings in
    a private folder, and a real window for the view under test. */
class ProjectWindowTest : public ZarvinLookAndFeelTest
{
protected:
    // Members are initialised before this body runs, so the settings object already exists when it
    // becomes the global instance.
    ProjectWindowTest() { SettingsInterface::setInstance (settings.get()); }

    ~ProjectWindowTest() override
    {
        // The view leaves the window while the managers still exist, and the loop runs before and
        // after their deletion to deliver queued messages. The settings go last: the members
        // outlive this body, so the global pointer is cleared before its object dies.
        window.removeAllChildren();
        window.removeFromDesktop();
        pumpFor (5);
        ArrangementManager::deleteInstance();
        SoloManager::deleteInstance();
        DeviceManager::deleteInstance();
        deleteGlobalUndoManager();
        pumpFor (5);
        SettingsInterface::setInstance (nullptr);
    }

    static juce::ValueTree makeScene (const juce::String& title)
    {
        juce::ValueTree scene (ModelIds::SCENE, {{ModelIds::Title, title}});

        for (const auto& type : {ModelIds::MAPPINGINPUTLIST, ModelIds::MAPPINGOUTPUTLIST, ModelIds::CONNECTEDNODELIST,
                                 ModelIds::INSTRUMENTLIST})
            scene.appendChild (juce::ValueTree (type), nullptr);

        return scene;
    }

    /** Arrangements by name, each with the scenes titled. */
    void bindProject (const std::vector<std::pair<juce::String, juce::StringArray>>& arrangements)
    {
        juce::ValueTree manager (ModelIds::ARRANGEMENTMANAGER);

        for (const auto& [name, titles] : arrangements)
        {
            juce::ValueTree arrangement (ModelIds::ARRANGEMENT, {{ModelIds::Name, name}});

            for (const auto& title : titles)
                arrangement.appendChild (makeScene (title), nullptr);

            // Scenes count from zero, so two titles give 0 and an empty list gives -1, meaning no
            // current scene.
            arrangement.setProperty (ModelIds::CurrentScene, titles.isEmpty() ? -1 : 0, nullptr);
            manager.appendChild (arrangement, nullptr);
        }

        // Kept in a member because a ValueTree child does not keep its parent alive; with a local
        // root the manager tree would lose its parent on return.
        root = juce::ValueTree (ModelIds::ZARVIN, {{ModelIds::GlobalMute, false}, {ModelIds::PerformMode, false}});
        root.appendChild (manager, nullptr);
        ArrangementManager::bindProject (manager);
        pumpFor (5);
    }

    juce::ValueTree arrangementNode() { return ArrangementManager::getInstance()->getCurrentArrangementTree(); }
    Arrangement& arrangement() { return ArrangementManager::getInstance()->getArrangement(); }
    int currentScene() { return arrangementNode()[ModelIds::CurrentScene]; }

    juce::StringArray sceneTitles()
    {
        juce::StringArray titles;

        for (const auto& scene : arrangementNode())
            titles.add (scene[ModelIds::Title].toString());

        return titles;
    }

    /** Shows the view alone in the test window at the given size. */
    void show (juce::Component& view, int width, int height)
    {
        window.addAndMakeVisible (view);
        view.setBounds (0, 0, width, height);
        ASSERT_TRUE (DesktopInput::showWindow (window, {30, 30, width, height}));
    }

    juce::File gallery() const { return juce::File (ZARVIN_GALLERY_DIR); }

    // Declared before the settings, which are built from its path and must be destroyed first.
    PrivateTempFolder folder;
    std::unique_ptr<SettingsInterface> settings = std::make_unique<SettingsInterface> (folder.get());
    QuestionRecorder questions;
    DialogService::ScopedAnswerer answerer{questions};
    juce::ValueTree root;

    struct Window : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } window;
};

} // namespace zarvin::test
