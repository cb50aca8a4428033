#pragma once

#include "app/AppServices.h"
#include "app/AutoSaver.h"
#include "app/MainWindowHost.h"
#include "platform/SingleInstance.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's application object: it installs the program's services,
    shows the agreement window on the first start, opens a new project and
    the main window (MainWindowHost, through which every project loads), asks
    whether to save before quitting, and takes the services down at the end.
    Message thread only. */
class ZarvinApplication final : public juce::JUCEApplication
{
public:
    /** How long after the first start the crash logs of an earlier run are looked for. */
    static constexpr int crashReportDelayMs = 2000;

    ZarvinApplication();
    ~ZarvinApplication() override;

    static ZarvinApplication* getInstance() noexcept;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    /** The framework's single-instance lock is shared by every user of a
        Linux machine and hands nothing over, so the program keeps its own
        (zarvin::platform::SingleInstance): a second start hands its command
        line to the running instance, which opens the project file it names. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** Opens the first project file the command line names as File > Open
        does (MainWindowHost::openProjectFile: unsaved work is asked about
        first); nothing when it names none. */
    void openFromCommandLine (const zarvin::platform::SingleInstance::CommandLine& commandLine);

    juce::ValueTree getProjectTree() const { return services.getProject(); }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    SettingsInterface& getSettings() { return services.getSettings(); }
    ZarvinWindow* getMainWindow() const noexcept;

    /** The project file a command line names: the text without surrounding
        double quotes, an absolute path or one relative to the working folder,
        ending in ".zarvin" or ".zrv" (any letter case); File() otherwise. */
    static juce::File projectFileFromCommandLine (const juce::String& commandLine, const juce::File& workingFolder);

    juce::Value newVersionAvailable{false};

private:
    void startCrashReportCheck();
    void finishStartUp();
    void quitAndCleanUp();

    AppServices services;
    juce::ApplicationCommandManager commandManager;
    std::unique_ptr<MainWindowHost> windowHost;
    std::unique_ptr<AutoSaver> autoSaver;
    std::unique_ptr<zarvin::platform::SingleInstance> singleInstance;
    zarvin::platform::SingleInstance::CommandLine initialCommandLine;
    /** Looks for crash logs once, crashReportDelayMs after the start; owned,
        so a program that ends sooner leaves nothing behind. */
    std::unique_ptr<juce::Timer> crashReportCheck;

    JUCE_DECLARE_NON_COPYABLE (ZarvinApplication)
};
