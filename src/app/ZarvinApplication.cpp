/*
 * Takes the program from its start to its end and routes project files named on a command line to
 * the window host. initialise first settles whether this process goes on at all, then installs the
 * services, builds the window host and leaves the rest to finishStartUp, which is called back
 * later. Until a main window exists, initialCommandLine holds the file to open, whether it came
 * from this start or from a second one. shutdown then releases the parts in dependency order.
 */
#include "app/ZarvinApplication.h"

#include "app/CrashLog.h"
#include "app/CrashReports.h"
#include "app/EndUserLicenseAgreementComponent.h"
#include "app/ShellConstants.h"
#include "app/WebCommunicationManager.h"
#include "core/DialogService.h"
#include "core/Utf8Text.h"
#include "model/ProjectFiles.h"

namespace
{
// A function, because services takes its options in the constructor's initialiser list, before the
// body could set a field.
AppServices::Options programOptions()
{
    AppServices::Options options;
    options.installCrashHandler = true;
    return options;
}
} // namespace

ZarvinApplication::ZarvinApplication()
    : services (programOptions())
{
    appStartTimeMs = juce::Time::currentTimeMillis();
}

ZarvinApplication::~ZarvinApplication() = default;

ZarvinApplication* ZarvinApplication::getInstance() noexcept
{
    // Null when there is no application object or it is of another type.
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
    // The argument array keeps a path with spaces as one argument, which the single string passed
    // in does not.
    for (const auto& argument : getCommandLineParameterArray())
        initialCommandLine.arguments.push_back (argument.toStdString());

    // Sent along with the arguments, so a relative path is resolved against the folder of the
    // start that named it, not that of the running instance.
    initialCommandLine.workingFolder = juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString();

    using zarvin::platform::SingleInstance;
    singleInstance = std::make_unique<SingleInstance> (Shell::applicationName.toStdString());
    const auto role = singleInstance->start (initialCommandLine, [this] (const SingleInstance::CommandLine& commandLine)
                                             { openFromCommandLine (commandLine); });

    // Another instance runs (and has the command line): this start ends here.
    if (role == SingleInstance::Role::handedOver || role == SingleInstance::Role::handOverFailed)
    {
        singleInstance.reset();
        // quit only asks the message loop to end; without the return the rest of the start-up
        // would still run.
        quit();
        return;
    }

    // Installed before the window host, which is built on the services, and before the timer,
    // whose callback tests isInstalled.
    services.install();
    startCrashReportCheck();
    windowHost = std::make_unique<MainWindowHost> (services, commandManager);

    commandManager.registerAllCommandsForTarget (this);

    // The project is asked for at each call, so the auto saver follows a newly loaded one.
    autoSaver = std::make_unique<AutoSaver> ([this] { return services.getProject(); });
    AutoSaver::purgeOldAutoSaves();

    if (!EndUserLicenseAgreementComponent::showIfNotAgreed (services.getSettings()))
    {
        quit();
        return;
    }

    WebCommunicationManager::getInstance()->startUp ([this] { finishStartUp(); }, newVersionAvailable);
}

void ZarvinApplication::startCrashReportCheck()
{
    // Logs a crashed run left are offered once the program is up.
    struct Check final : juce::Timer
    {
        void timerCallback() override
        {
            // A juce::Timer repeats until stopped; this makes it fire once.
            stopTimer();
            if (auto* services = AppServices::getInstance(); services != nullptr && services->isInstalled())
                CrashReports::checkForCrashReports();
        }
    };

    crashReportCheck = std::make_unique<Check>();
    crashReportCheck->startTimer (crashReportDelayMs);
}

void ZarvinApplication::finishStartUp()
{
    // An empty tree stands for a new project. This comes first because openFromCommandLine merely
    // stores its argument while there is no main window.
    windowHost->loadProject ({});
    services.startServices();

    // A project named on the command line opens once the program is up.
    openFromCommandLine (initialCommandLine);
}

void ZarvinApplication::openFromCommandLine (const zarvin::platform::SingleInstance::CommandLine& commandLine)
{
    // Before the start-up continuation has made the first window, a handed
    // over project waits for it.
    if (getMainWindow() == nullptr)
    {
        // One command line is kept: a later one replaces it.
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
        // An argument that does not decode or names no project file gives File(), and the search
        // goes on with the next.
        const auto file = decoded ? projectFileFromCommandLine (*decoded, juce::File (*folder)) : juce::File();

        // Opened as File > Open opens it: unsaved work is not thrown away unasked.
        if (file != juce::File())
        {
            windowHost->openProjectFile (file);
            return;
        }
    }
}

void ZarvinApplication::shutdown()
{
    // The timer goes first so it cannot fire during the rest. The window host and the auto saver
    // both use the services, so they go before uninstall. A part that was never built is null, and
    // its reset does nothing.
    crashReportCheck.reset();
    windowHost.reset();
    autoSaver.reset();
    services.uninstall();
    singleInstance.reset();
}

//==============================================================================
ZarvinWindow* ZarvinApplication::getMainWindow() const noexcept
{
    return windowHost != nullptr ? windowHost->getMainWindow() : nullptr;
}

juce::File ZarvinApplication::projectFileFromCommandLine (const juce::String& commandLine,
                                                          const juce::File& workingFolder)
{
    auto text = commandLine.trim();

    // With working folder "/home/a", the ten characters "song.zrv" including quotes give positions
    // 1 to 8, song.zrv, and so /home/a/song.zrv.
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
    // The whole text is passed as one argument; projectFileFromCommandLine takes off its quotes.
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

    // A save that fails or is given up keeps the program running. "Don't Save" is neither value
    // and goes straight on to quitting.
    if (answer == save && !ProjectFiles::saveProject (services.getProject()))
        return;

    quitAndCleanUp();
}

void ZarvinApplication::quitAndCleanUp()
{
    quit();
    services.removeTemporaryFiles();
}
