#pragma once

#include "IsolatedServices.h"
#include "app/AppServices.h"
#include "app/ZarvinComponent.h"
#include "app/ZarvinWindow.h"
#include "core/GlobalUndoManager.h"
#include "model/ProjectFiles.h"
#include "outputs/PrivateTempFolder.h"

#include <gtest/gtest.h>

namespace zarvin::test
{
/** The whole program kept to a folder of the test's own, with a new project
    in a main window whose commands go through the fixture's command manager. */
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto options = isolatedServices (temp.get());
        settingsFolder = options.settingsFolder;
        services = std::make_unique<AppServices> (options);
        services->install();
        project = services->loadProject ({});

        window = std::make_unique<ZarvinWindow> (&commandManager);
        component = new ZarvinComponent (project, window.get(), &commandManager);
        window->setContentOwned (component, true);
        ProjectFiles::setProjectSaved (true);
    }

    void TearDown() override
    {
        window.reset();
        services->uninstall();
        ProjectFiles::setProjectSaved (true);
        ProjectFiles::clearCurrentFile();
        deleteGlobalUndoManager();
    }

    PrivateTempFolder temp;
    juce::File settingsFolder;
    std::unique_ptr<AppServices> services;
    juce::ApplicationCommandManager commandManager;
    juce::ValueTree project;
    std::unique_ptr<ZarvinWindow> window;
    ZarvinComponent* component = nullptr;
};
} // namespace zarvin::test
