#pragma once

#include "app/AppServices.h"
#include "app/AutoSaver.h"
#include "app/ZarvinWindow.h"
#include "platform/SingleInstance.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's application object: it installs the program's services,
    shows the agreement window on the first start, opens a new project and
    the main window, makes a tree the open project (loadProject), asks
    whether to save before quitting, and takes the services down at the end.
    Message thread only. */
class ZarvinApplication final : public juce::JUCEApplication
{
public:
    /** How long after construction the crash logs of an earlier run are looked for. */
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

    /** Makes the tree the open project and rebuilds the main window around it;
        an invalid tree makes a new empty project. The new window shows the
        load's progress until the project is built. */
    void loadProject (juce::ValueTree tree);

    /** The share of a load's progress bar that building the model takes; the views take the rest. */
    static constexpr double modelShareOfLoad = 0.5;

    /** Reads a project file and loads it; false (the open project stays) when it cannot be read. */
    bool openProjectFile (const juce::File& file);

    /** Opens the first project file the command line names, without asking
        about unsaved changes; nothing when it names none or it cannot be read. */
    void openFromCommandLine (const zarvin::platform::SingleInstance::CommandLine& commandLine);

    juce::ValueTree getProjectTree() const { return services.getProject(); }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    SettingsInterface& getSettings() { return services.getSettings(); }
    ZarvinWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    /** True when the tree's "version" names a later version than the running one. */
    static bool isProjectVersionNewer (const juce::ValueTree& tree);

    /** The project file a command line names: the text without surrounding
        double quotes, an absolute path or one relative to the working folder,
        ending in ".zarvin" or ".zrv" (any letter case); File() otherwise. */
    static juce::File projectFileFromCommandLine (const juce::String& commandLine, const juce::File& workingFolder);

    juce::Value newVersionAvailable{false};

private:
    void finishStartUp();
    void quitAndCleanUp();

    AppServices services;
    juce::ApplicationCommandManager commandManager;
    std::unique_ptr<ZarvinWindow> mainWindow;
    std::unique_ptr<AutoSaver> autoSaver;
    std::unique_ptr<zarvin::platform::SingleInstance> singleInstance;
    zarvin::platform::SingleInstance::CommandLine initialCommandLine;

    JUCE_DECLARE_NON_COPYABLE (ZarvinApplication)
};
