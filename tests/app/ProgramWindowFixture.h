#pragma once

#include "IsolatedServices.h"
#include "app/AppServices.h"
#include "app/MainWindowHost.h"
#include "app/ZarvinCommandTarget.h"
#include "app/ZarvinComponent.h"
#include "app/ZarvinWindow.h"
#include "core/DialogService.h"
#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "model/ProjectFiles.h"
#include "outputs/PrivateTempFolder.h"
#include "platform/FileOpener.h"
#include "support/DesktopInput.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

namespace zarvin::test
{

/** The whole program as the application wires it (every hook installed by
    the composition root), its main window on the display, and the files the
    file opener was asked to open. The tool windows the commands open are
    found by their titles. */
class ProgramWindowTest : public ::testing::Test
{
protected:
    /** The services' options: the program kept to the test's folder; a test may change them. */
    virtual AppServices::Options makeOptions() { return isolatedServices (temp.get(), &standIns); }

    void SetUp() override
    {
        services = std::make_unique<AppServices> (makeOptions());
        services->install();
        answerer = std::make_unique<DialogService::ScopedAnswerer> (user);
        project = services->loadProject ({});
        getGlobalUndoManager()->clearUndoHistory();

        standIns.programLauncher = (
            [this] (const std::vector<std::string>& arguments)
            {
                launched.push_back (arguments);
                return true;
            });
    }

    void TearDown() override
    {
        services->setProjectLoader ({});
        standIns.programLauncher = {};
        services->getToolWindows().closeAll();
        host.reset();
        window.reset();
        answerer.reset();
        services->uninstall();
        ProjectFiles::setProjectSaved (true);
        ProjectFiles::clearCurrentFile();
        deleteGlobalUndoManager();
    }

    /** As the application does: a loaded project gets a new main window, once
        the command that asked for it has returned (into the fixture's window;
        startWindowHost loads through the program's own host instead). */
    void loadProjectsAsTheApplicationDoes()
    {
        services->setProjectLoader (
            [this] (juce::ValueTree tree, const juce::File&)
            {
                juce::MessageManager::callAsync (
                    [this, tree]
                    {
                        project = services->loadProject (tree);
                        openMainWindow();
                    });
            });
    }

    /** Runs the message loop until everything posted so far has run. */
    static void settle()
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        pumpUntil ([done] { return *done; });
    }

    /** From here on projects load as the program loads them (MainWindowHost),
        each into a main window of the host's: it starts with a new project. */
    void startWindowHost()
    {
        host = std::make_unique<MainWindowHost> (*services, commandManager);
        host->loadProject ({});
        project = services->getProject();
    }

    /** Makes a new main window on the project, in place of the one before. */
    void openMainWindow()
    {
        auto next = std::make_unique<ZarvinWindow> (&commandManager);
        component = new ZarvinComponent (project, next.get(), &commandManager);
        next->setContentOwned (component, true);
        window = std::move (next);
    }

    /** Opens the main window on the project and shows it. */
    void showMainWindow()
    {
        openMainWindow();
        ASSERT_TRUE (DesktopInput::showWindow (*window, {20, 20, 1240, 685}));
    }

    /** Invokes the command as its menu item does in the focused main window,
        then lets what it posted run. */
    bool invoke (juce::CommandID id)
    {
        DesktopInput::focus (*window);
        const auto handled = commandManager.invokeDirectly (id, false);
        pumpFor (20);
        return handled;
    }

    /** Waits until the tool window is on the display, then gives it the keyboard focus. */
    juce::DialogWindow* waitForToolWindow (const juce::String& title)
    {
        juce::DialogWindow* shown = nullptr;
        const auto found = pumpUntil (
            [&]
            {
                shown = services->getToolWindows().get (title);
                return shown != nullptr && shown->isShowing() && shown->getPeer() != nullptr;
            });

        if (!found)
            return nullptr;

        pumpFor (100);
        DesktopInput::focus (*shown);
        return shown;
    }

    /** The content of the open tool window, when it is of the type. */
    template <typename Content>
    Content* toolContent (const juce::String& title)
    {
        auto* shown = services->getToolWindows().get (title);
        return shown != nullptr ? dynamic_cast<Content*> (shown->getContentComponent()) : nullptr;
    }

    /** A real click, then time for the tree's notices; the next click is a new one. */
    static void press (juce::Component& target)
    {
        DesktopInput::click (target);
        pumpFor (100);
        DesktopInput::waitOutDoubleClick();
    }

    /** Clicks into a text cell, types the text and Return, and lets the edit land. */
    static void typeInto (juce::Component& cell, const juce::String& text)
    {
        DesktopInput::click (cell);
        pumpFor (150);
        DesktopInput::pressKeys ({"ctrl+a"});
        DesktopInput::typeText (text);
        DesktopInput::pressKeys ({"Return"});
        pumpFor (150);
        DesktopInput::waitOutDoubleClick();
    }

    juce::ValueTree arrangements() { return project.getChildWithName (ModelIds::ARRANGEMENTMANAGER); }

    juce::File gallery() const { return juce::File (ZARVIN_GALLERY_DIR); }

    PrivateTempFolder temp;
    EngineStandIns standIns;
    std::unique_ptr<AppServices> services;
    ScriptedUser user;
    std::unique_ptr<DialogService::ScopedAnswerer> answerer;
    juce::ApplicationCommandManager commandManager;
    juce::ValueTree project;
    std::unique_ptr<MainWindowHost> host;
    std::unique_ptr<ZarvinWindow> window;
    ZarvinComponent* component = nullptr;
    std::vector<std::vector<std::string>> launched;
};

} // namespace zarvin::test
