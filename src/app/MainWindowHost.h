#pragma once

#include "app/ZarvinWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AppServices;
class ZarvinComponent;

/** The main window and the one road by which a tree becomes the open
    project: the commands (New Project, Open, Open Recent), a project file a
    second start hands over, and device conversion all load through it.

    A load never loses the open project unasked: a tree whose root is no
    project is refused with "Project Load Error", and a project saved by a
    newer version is loaded only when the user confirms "Project Version
    Conflict" (Cancel keeps the open project). A project read from a file
    becomes the current project file only once it is loaded, and counts as
    saved (unless it was converted from the older format), its window titled
    with its name. Every load makes a new main window and deletes the one before.

    It installs itself as the services' project loader, which it posts to the
    message loop: the command that asks for a load lives in the window the
    load replaces. Message thread only. */
class MainWindowHost
{
public:
    MainWindowHost (AppServices& services, juce::ApplicationCommandManager& commandManager);
    ~MainWindowHost();

    /** Makes the tree the open project in a new main window (an invalid tree:
        a new, empty project), which shows the load's progress until the
        project is built. file is the project file the tree was read from,
        juce::File() when none. False when nothing was loaded and the open
        project stays. */
    bool loadProject (juce::ValueTree tree, const juce::File& file = {});

    /** The share of a load's progress bar that building the model takes; the views take the rest. */
    static constexpr double modelShareOfLoad = 0.5;

    /** Opens a project file as File > Open does: asks whether to save
        unsaved work first, reads the file ("Project Load Error" when it holds
        no readable project) and loads it. False when nothing was loaded. */
    bool openProjectFile (const juce::File& file);

    ZarvinWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    ZarvinComponent* getMainComponent() const noexcept;

    /** True when the tree's "version" names a later version than the running one. */
    static bool isProjectVersionNewer (const juce::ValueTree& tree);

private:
    /** "Project Version Conflict": true when the user goes on with the load. */
    static bool confirmNewerVersion (const juce::ValueTree& tree);

    AppServices& services;
    juce::ApplicationCommandManager& commandManager;
    std::unique_ptr<ZarvinWindow> mainWindow;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (MainWindowHost)
};
