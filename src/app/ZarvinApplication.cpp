#include "app/ZarvinApplication.h"
#include "devices/ThreadJobs.h"

#include "app/CrashLog.h"
#include "app/CrashReports.h"
#include "app/EndUserLicenseAgreementComponent.h"
#include "app/ProjectLoadingComponent.h"
#include "app/ShellConstants.h"
#include "app/WebCommunicationManager.h"
#include "app/ZarvinComponent.h"
#include "core/DialogService.h"
#include "core/LoadProgress.h"
#include "core/ModelIds.h"
#include "core/Utf8Text.h"
#include "model/ProjectFiles.h"

#include <array>

namespace
{
AppServices::Options programOptions()
{
    AppServices::Options options;
    options.installCrashHandler = true;
    return options;
}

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

ZarvinApplication::ZarvinApplication()
    : services (programOptions())
{
    appStartTimeMs = juce::Time::currentTimeMillis();

    // Logs a crashed run left are offered once the program is up.
    juce::Timer::callAfterDelay (crashReportDelayMs,
                                 []
                                 {
                                     if (auto* services = AppServices::getInstance();
                                         services != nullptr && services->isInstalled())
                                         CrashReports::checkForCrashReports();
                                 });
}

ZarvinApplication::~ZarvinApplication() = default;

ZarvinApplication* ZarvinApplication::getInstance() noexcept
{
    return dynamic_cast<ZarvinApplication*> (juce::JUCEApplicationBase::getInstance());
}

const juce::String ZarvinApplication::getApplicationName()
{
    return Shell::applicationName;
}

const juce::String ZarvinApplication::getApplicationVersion()
{
    return Shell::applicationVersion;
}

//==============================================================================
void ZarvinApplication::initialise (const juce::String&)
{
    for (const auto& argument : getCommandLineParameterArray())
        initialCommandLine.arguments.push_back (argument.toStdString());

    initialCommandLine.workingFolder = juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString();

    using zarvin::platform::SingleInstance;
    singleInstance = std::make_unique<SingleInstance> (Shell::applicationName.toStdString());
    const auto role = singleInstance->start (initialCommandLine, [this] (const SingleInstance::CommandLine& commandLine)
                                             { openFromCommandLine (commandLine); });

    // Another instance runs (and has the command line): this start ends here.
    if (role == SingleInstance::Role::handedOver || role == SingleInstance::Role::handOverFailed)
    {
        singleInstance.reset();
        quit();
        return;
    }

    services.install();
    services.setProjectLoader (
        [this] (juce::ValueTree tree)
        {
            // Device conversion asks from a view of the window that loading replaces.
            ThreadJobs::postToMessageThread (
                [this, tree]
                {
                    if (getInstance() == this)
                        loadProject (tree);
                });
        });

    commandManager.registerAllCommandsForTarget (this);

    autoSaver = std::make_unique<AutoSaver> ([this] { return services.getProject(); });
    AutoSaver::purgeOldAutoSaves();

    if (!EndUserLicenseAgreementComponent::showIfNotAgreed (services.getSettings()))
    {
        quit();
        return;
    }

    WebCommunicationManager::getInstance()->startUp ([this] { finishStartUp(); }, newVersionAvailable);
}

void ZarvinApplication::finishStartUp()
{
    loadProject ({});
    services.startServices();

    // A project named on the command line opens once the program is up.
    openFromCommandLine (initialCommandLine);
}

void ZarvinApplication::openFromCommandLine (const zarvin::platform::SingleInstance::CommandLine& commandLine)
{
    // Before the start-up continuation has made the first window, a handed
    // over project waits for it.
    if (mainWindow == nullptr)
    {
        initialCommandLine = commandLine;
        return;
    }

    // The text comes from another process: only well-formed UTF-8 becomes a path.
    const auto text = [] (const std::string& bytes) { return Utf8Text::decode (bytes.data(), bytes.size()); };
    const auto folder = text (commandLine.workingFolder);

    if (!folder || !juce::File::isAbsolutePath (*folder) || !juce::File (*folder).isDirectory())
        return;

    for (const auto& argument : commandLine.arguments)
    {
        const auto decoded = text (argument);
        const auto file = decoded ? projectFileFromCommandLine (*decoded, juce::File (*folder)) : juce::File();

        if (file != juce::File())
        {
            openProjectFile (file);
            return;
        }
    }
}

void ZarvinApplication::shutdown()
{
    mainWindow.reset();
    autoSaver.reset();
    services.uninstall();
    singleInstance.reset();
}

//==============================================================================
void ZarvinApplication::loadProject (juce::ValueTree tree)
{
    // The new window comes before the old one goes. Until the project is
    // built it shows how far the load has come.
    auto window = std::make_unique<ZarvinWindow> (&commandManager);
    mainWindow = std::move (window);
    auto* loading = new ProjectLoadingComponent (tree.isValid() ? ProjectFiles::getProjectName() : juce::String());
    mainWindow->setContentOwned (loading, false);

    ZarvinComponent* content = nullptr;

    {
        LoadProgress::ScopedListener progress (*loading);
        loading->loadProgressed (0.0);

        if (isProjectVersionNewer (tree))
        {
            const auto answer = DialogService::askQuestion (
                {"Project Version Conflict",
                 "This project has been saved in a newer version of Zarvin (" + tree[ModelIds::version].toString() +
                     ") than the version you are using (" + Shell::applicationVersion +
                     "). Doing this could damage the project file in unpredictable ways and is strongly discouraged! "
                     "Are you sure you want to proceed?",
                 {"OK", "Cancel"}});

            if (answer == 0)
                quit(); // the load still runs to its end
        }

        // The model first, then the views of its scenes.
        juce::ValueTree root;

        {
            LoadProgress::Part model (0.0, modelShareOfLoad);
            root = services.loadProject (std::move (tree));
        }

        LoadProgress::Part views (modelShareOfLoad, 1.0);
        content = new ZarvinComponent (root, mainWindow.get(), &commandManager);
    }

    mainWindow->setContentOwned (content, true);
    mainWindow->setTopLeftPosition (ZarvinWindow::defaultX, ZarvinWindow::defaultY);
}

bool ZarvinApplication::openProjectFile (const juce::File& file)
{
    juce::ValueTree tree;

    if (!ProjectFiles::loadTreeFromFile (file, tree, "*.zarvin"))
        return false;

    loadProject (tree);
    return true;
}

bool ZarvinApplication::isProjectVersionNewer (const juce::ValueTree& tree)
{
    const auto version = tree[ModelIds::version].toString();

    if (version.isEmpty())
        return false;

    return versionNumbers (version) > versionNumbers (Shell::applicationVersion);
}

juce::File ZarvinApplication::projectFileFromCommandLine (const juce::String& commandLine,
                                                          const juce::File& workingFolder)
{
    auto text = commandLine.trim();

    if (text.length() > 2 && text.startsWithChar ('"') && text.endsWithChar ('"'))
        text = text.substring (1, text.length() - 1);

    if (text.isEmpty())
        return {};

    if (!text.endsWithIgnoreCase (".zarvin") && !text.endsWithIgnoreCase (".zrv"))
        return {};

    return juce::File::isAbsolutePath (text) ? juce::File (text) : workingFolder.getChildFile (text);
}

void ZarvinApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    openFromCommandLine (
        {{commandLine.toStdString()}, juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString()});
}

//==============================================================================
void ZarvinApplication::systemRequestedQuit()
{
    if (ProjectFiles::isProjectSaved())
    {
        quitAndCleanUp();
        return;
    }

    const auto answer = DialogService::askQuestion (
        {"Quit", "Save the current Project before exiting?", {"Save", "Don't Save", "Cancel"}});
    const auto cancel = 0, save = 1;

    if (answer == cancel)
        return;

    if (answer == save && !ProjectFiles::saveProject (services.getProject()))
        return;

    quitAndCleanUp();
}

void ZarvinApplication::quitAndCleanUp()
{
    quit();
    services.removeTemporaryFiles();
}
