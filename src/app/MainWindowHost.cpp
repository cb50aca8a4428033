#include "app/MainWindowHost.h"

#include "app/AppServices.h"
#include "app/ProjectLoadingComponent.h"
#include "app/ShellConstants.h"
#include "app/ZarvinComponent.h"
#include "core/DialogService.h"
#include "core/LoadProgress.h"
#include "core/ModelIds.h"
#include "devices/ThreadJobs.h"
#include "model/ProjectFiles.h"
#include "platform/ProcessMemory.h"

#include <array>

namespace
{
/** The three numbers of a "%d.%d.%d" version; parts that do not parse count as 0. */
std::array<int, 3> versionNumbers (const juce::String& version)
{
    std::array<int, 3> numbers{};
    auto rest = version.trim();

    for (auto& number : numbers)
    {
        const auto part = rest.upToFirstOccurrenceOf (".", false, false);
        number = part.containsOnly ("0123456789") && part.isNotEmpty() ? part.getIntValue() : 0;
        rest = rest.fromFirstOccurrenceOf (".", false, false);
    }

    return numbers;
}
} // namespace

MainWindowHost::MainWindowHost (AppServices& servicesToUse, juce::ApplicationCommandManager& commandManagerToUse)
    : services (servicesToUse)
    , commandManager (commandManagerToUse)
{
    services.setProjectLoader (
        [weak = std::weak_ptr<bool> (alive), this] (juce::ValueTree tree, const juce::File& file)
        {
            ThreadJobs::postToMessageThread (
                [weak, this, tree, file]
                {
                    if (weak.lock() != nullptr)
                        loadProject (tree, file);
                });
        });
}

MainWindowHost::~MainWindowHost()
{
    services.setProjectLoader ({});
    mainWindow.reset();
}

ZarvinComponent* MainWindowHost::getMainComponent() const noexcept
{
    return mainWindow != nullptr ? dynamic_cast<ZarvinComponent*> (mainWindow->getContentComponent()) : nullptr;
}

bool MainWindowHost::loadProject (juce::ValueTree tree, const juce::File& file)
{
    // Another program's XML (or a preset, or the settings) is no project:
    // turned into an empty one, Save would write over it.
    if (tree.isValid() && !tree.hasType (ModelIds::ZARVIN) && !tree.hasType (ModelIds::ZARVINMODEL))
    {
        ProjectFiles::showProjectLoadError();
        return false;
    }

    // Declining keeps the open project; before the first window there is none
    // to keep, and a new empty project takes its place.
    if (isProjectVersionNewer (tree) && !confirmNewerVersion (tree))
    {
        if (mainWindow == nullptr)
            loadProject ({});

        return false;
    }

    // A project of the older format is converted: its file holds something
    // else until it is saved again.
    const auto converted = tree.hasType (ModelIds::ZARVINMODEL);
    const auto name = file != juce::File() ? file.getFileNameWithoutExtension()
                      : tree.isValid()     ? ProjectFiles::getProjectName()
                                           : juce::String();

    // The new window comes before the old one goes. Until the project is
    // built it shows how far the load has come.
    mainWindow = std::make_unique<ZarvinWindow> (&commandManager);
    auto* loading = new ProjectLoadingComponent (name);
    mainWindow->setContentOwned (loading, false);
    ZarvinComponent* component = nullptr;

    {
        LoadProgress::ScopedListener progress (*loading);
        loading->loadProgressed (0.0);

        // The model first, then the views of its scenes.
        juce::ValueTree root;

        {
            LoadProgress::Stage model (0.0, modelShareOfLoad);
            root = services.loadProject (std::move (tree));
        }

        if (file != juce::File())
        {
            ProjectFiles::openedProjectFile (file);
            ProjectFiles::setProjectSaved (!converted);
        }

        LoadProgress::Stage views (modelShareOfLoad, 1.0);
        component = new ZarvinComponent (root, mainWindow.get(), &commandManager);
    }

    mainWindow->setContentOwned (component, true);
    mainWindow->setTopLeftPosition (ZarvinWindow::defaultX, ZarvinWindow::defaultY);

    if (file != juce::File())
        mainWindow->setName (converted ? ZarvinComponent::titleOfUnsavedProject()
                                       : ZarvinComponent::titleOfSavedProject());

    // The file's text, the parser's buffers and the project replaced are gone.
    zarvin::platform::releaseFreedMemory();
    return true;
}

bool MainWindowHost::openProjectFile (const juce::File& file)
{
    const auto tree = ProjectFiles::readProjectToOpen (file, services.getProject(), true);
    return tree.isValid() && loadProject (tree, file);
}

bool MainWindowHost::confirmNewerVersion (const juce::ValueTree& tree)
{
    const auto answer = DialogService::askQuestion (
        {"Project Version Conflict",
         "This project has been saved in a newer version of Zarvin (" + tree[ModelIds::version].toString() +
             ") than the version you are using (" + Shell::applicationVersion +
             "). Doing this could damage the project file in unpredictable ways and is strongly discouraged! "
             "Are you sure you want to proceed?",
         {"OK", "Cancel"}});

    return answer == 1;
}

bool MainWindowHost::isProjectVersionNewer (const juce::ValueTree& tree)
{
    const auto version = tree[ModelIds::version].toString();

    if (version.isEmpty())
        return false;

    return versionNumbers (version) > versionNumbers (Shell::applicationVersion);
}
