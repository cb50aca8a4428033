#pragma once

#include "app/DialogKeeper.h"
#include "core/EngineHost.h"
#include "core/SettingsInterface.h"
#include "devices/DeviceViews.h"
#include "editors/toolbars/ToolbarViews.h"
#include "outputs/ZarvinMidiControl.h"
#include "outputs/ZarvinOscControl.h"
#include "platform/PrivateTempFolder.h"
#include "ui/DialogWindows.h"
#include "ui/ZarvinLookAndFeel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

/** The program's composition root: the one place that makes the program-wide
    services in their order, installs itself as the engine's host (the one
    EngineHost the engine asks for the project, its windows and services),
    holds the open project, and takes it all down again in the order the
    program shuts down. The application, the end-to-end tests and the
    benchmarks that need the whole program use it; nothing else installs a hook.

    install() makes, in this order: the look and feel (the default of every
    component), the settings (the instance everything reads), the dialog
    windows, the device types, the openers of the commands' tool windows and
    the views the toolbars open, the engine host (the open toolbars then
    enable their buttons), the MIDI and OSC remote controls and the crash
    handler;
    startServices() then opens the virtual MIDI port "Zarvin" and reads the OSC
    destinations from the settings (the start-up continuation).
    uninstall() closes the tool windows, deletes the MIDI output manager, the
    arrangement manager, the OSC destination manager, the device manager (once
    its queued jobs ran), the web job thread, the solo manager and the undo
    manager, then the remote controls, removes the host and every hook and lets go of the
    settings (written to their file) and of the look and feel.

    Message thread only. */
class Preset;

class AppServices final : public EngineHost, private juce::ValueTree::Listener
{
public:
    struct Options
    {
        /** Where the settings file lives. */
        juce::File settingsFolder = SettingsInterface::getDefaultFolder();
        /** Where auto-saved projects go; they never enter the recent files. */
        juce::File autoSaveFolder;
        /** UDP port of the OSC remote control (0: one the system picks). */
        int oscControlPort = ZarvinOscControl::defaultPort;
        /** The MIDI inputs the MIDI remote control opens. */
        ZarvinMidiControl::InputPorts midiInputs = ZarvinMidiControl::systemInputPorts();
        /** Real dialog windows; tests that answer dialogs themselves turn this off. */
        bool showDialogWindows = true;
        /** The crash handler is a process-wide signal handler: the program only. */
        bool installCrashHandler = false;
        /** Where the private folder of this run's temporary files is made
            (empty: the system's temporary folder). */
        std::string temporaryFilesBase;
        /** Answers the host's questions about stand-ins (networks, clocks, the
            launcher ...) in place of the machine's own parts: tests. Outlives the services. */
        EngineHost* standIns = nullptr;
    };

    AppServices();
    explicit AppServices (Options options);
    /** Uninstalls when still installed. */
    ~AppServices() override;

    /** Makes the services and installs every hook. Once. */
    void install();
    /** The start-up continuation's services: the virtual MIDI port and the OSC destinations. */
    void startServices();
    /** Takes everything down in shut-down order; afterwards no singleton is left. */
    void uninstall();

    bool isInstalled() const noexcept { return installed; }

    /** The one instance while installed; null otherwise. */
    static AppServices* getInstance() noexcept;

    /** Makes every device family known to the device list (each family's
        registerDeviceType). install() does it; so may a test that makes
        devices of every family without the other services. */
    static void registerDeviceFamilies();

    SettingsInterface& getSettings();
    ZarvinLookAndFeel& getLookAndFeel() noexcept { return lookAndFeel; }
    ZarvinOscControl* getOscControl() noexcept { return oscControl.get(); }
    ZarvinMidiControl* getMidiControl() noexcept { return midiControl.get(); }

    /** The folder only this user can enter where this run keeps its
        temporary files; null when it could not be made. */
    const zarvin::platform::PrivateTempFolder* getTemporaryFolder() const noexcept;
    /** Deletes this run's temporary files (the folder and all inside it), and nothing else. */
    void removeTemporaryFiles();

    //==============================================================================
    /** The root "ZARVIN" node of the open project; invalid before the first load. */
    juce::ValueTree getProject() const override { return project; }

    /** Makes the tree the open project (an invalid tree: a new empty project):
        brings it up to date, removes the running devices on the "DeviceManager"
        thread and makes the project's own, binds the arrangements, and mirrors
        the root's "GlobalMute" into the outputs. Returns the new root. */
    juce::ValueTree loadProject (juce::ValueTree tree);

    /** Loads a tree as the open project; file is the project file it was read
        from, juce::File() when it comes from no file (a new project, a device
        conversion). */
    using ProjectLoader = std::function<void (juce::ValueTree tree, const juce::File& file)>;

    /** What loads a project for the commands and the engine's own requests
        (device conversion): the application sets one that also rebuilds its
        window (MainWindowHost); by default loadProject. */
    void setProjectLoader (ProjectLoader loader);

    /** Loads the tree through the project loader (the commands' way to load). */
    void requestProjectLoad (juce::ValueTree tree, const juce::File& file);

    /** The folder the auto-saves go to. */
    juce::File getAutoSaveFolder() const;

    /** The tool windows the commands open ("Arrangement Manager", "OSC
        Destinations", "MIDI Mapping Overview"), at most one of each. */
    DialogKeeper& getToolWindows() noexcept { return toolWindows; }

    /** The feedback text written but not sent yet; kept while the program runs. */
    juce::String& getFeedbackDraft() noexcept { return *feedbackDraft; }

    //==============================================================================
    // The engine's host.
    const DeviceViewRegistry* getDeviceViews() const override { return &deviceViews; }
    const ToolbarViews* getToolbarViews() const override { return &toolbarViews; }
    bool loadProjectTree (juce::ValueTree tree) override;
    void loadDevicesOf (const juce::ValueTree& root) override;
    void bindArrangements (const juce::ValueTree& arrangementManager) override;
    void addRecentFile (const juce::File& file) override;
    juce::File getMostRecentFile() override;
    int countDeviceReferences (int deviceUniqueId) override;
    void removeDeviceReferences (int deviceUniqueId) override;
    juce::ValueTree getOutputsProjectRoot() override;
    std::shared_ptr<SceneInstrument> makeInstrument (const juce::ValueTree& node, Scene& scene,
                                                     const SceneGate& gate) override;
    std::function<void()> getCommandWindowOpener (int commandId) override;
    bool openOscDestinations() override;
    PresetBuilderMaker getPresetBuilderMaker() override;
    GloveChooserWindow getGloveChooserWindow() override;
    void midiOutputsListed (const juce::StringArray& names) override;
    void releaseDeviceServices() override;
    const FeedbackDeviceAccess* getFeedbackDeviceAccess() override;
    juce::ValueTree getDeviceListStandIn() override;
    std::function<void (NgimuGlove&)> getGloveFinder() override;
    const NgimuHelpers::BoardNetwork* getBoardNetwork() override;
    const XsensLinkPorts* getXsensLinkPorts() override;
    const PhoneNetwork* getPhoneNetwork() override;
    std::function<juce::int64()> getPhoneClock() override;
    ProgramLauncher getProgramLauncher() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    void installHooks();
    /** The openers of the commands' tool windows, by command. */
    void makeWindowOpeners();
    /** The maker of the feedback form, which the command and the toolbar's button open. */
    std::function<std::unique_ptr<juce::Component>()> makeFeedbackForm();
    /** The makers of the views the toolbars open, answered while this is the host. */
    void makeToolbarViews();
    /** "Load Preset": a chosen "*.preset" file becomes the current preset and is loaded. */
    void loadPresetFile();
    /** "Import Preset": a chosen "*.preset" file is copied into the user preset folder. */
    static void importPresetFile();
    void removeHooks();
    /** The stand-ins the options name, else the base host's "none". */
    EngineHost& standIns() noexcept;

    const Options options;
    bool installed = false;
    DeviceViewRegistry deviceViews;
    ToolbarViews toolbarViews;

    ZarvinLookAndFeel lookAndFeel;
    std::unique_ptr<SettingsInterface> settings;
    DialogWindows dialogWindows;
    DialogService::Answerer* previousAnswerer = nullptr;
    std::unique_ptr<ZarvinMidiControl> midiControl;
    std::unique_ptr<ZarvinOscControl> oscControl;
    std::unique_ptr<zarvin::platform::PrivateTempFolder> temporaryFolder;

    juce::ValueTree project;
    ProjectLoader projectLoader;
    DialogKeeper toolWindows;
    std::map<int, std::function<void()>> windowOpeners;
    std::optional<EngineHost::Scoped> hostInstallation;
    std::shared_ptr<juce::String> feedbackDraft = std::make_shared<juce::String>();
    /** The preset the "Load Preset" command loaded last; released at shut-down. */
    std::shared_ptr<Preset> currentPreset;

    JUCE_DECLARE_NON_COPYABLE (AppServices)
};
