#include "app/AppServices.h"

#include "app/AutoSaver.h"
#include "app/CrashLog.h"
#include "app/DeviceFamilyViews.h"
#include "app/UserFeedbackComponent.h"
#include "app/WebCommunicationManager.h"
#include "app/ZarvinApplication.h"
#include "app/ZarvinCommandTarget.h"
#include "app/ZarvinPreferencesPanel.h"
#include "core/BackgroundWork.h"
#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "devices/DeviceFamily.h"
#include "devices/DeviceManager.h"
#include "diagnostics/views/WifiAnalyserComponent.h"
#include "diagnostics/views/glovesetup/NgimuConfigurationComponent.h"
#include "editors/arrangement/ArrangementManagerComponent.h"
#include "editors/arrangement/AssociatedFilesViewerComponent.h"
#include "editors/arrangement/SceneNotesComponent.h"
#include "editors/canvas/Clipboard.h"
#include "editors/instruments/InstrumentSelectorComponent.h"
#include "editors/presets/PresetBrowserComponent.h"
#include "editors/presets/PresetBuilderComponent.h"
#include "editors/tables/MappingOverviewComponent.h"
#include "editors/tables/OscDestinationListComponent.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveChooser.h"
#include "gloves/NgimuGloveScanner.h"
#include "gloves/views/NgimuGloveListComponent.h"
#include "inputdevices/MicrobitHexFile.h"
#include "inputdevices/MicrobitManager.h"
#include "inputdevices/PhoneDiscoverer.h"
#include "model/Arrangement.h"
#include "model/ArrangementManager.h"
#include "model/Preset.h"
#include "model/PresetFiles.h"
#include "model/ProjectFiles.h"
#include "model/SoloManager.h"
#include "outputs/InstrumentFactory.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OutputDevice.h"
#include "ui/PropertiesContainerComponent.h"

namespace
{
// Set by install() and cleared by uninstall(), not by the constructor, so an object that is made
// but not installed stays invisible to getInstance(). It owns nothing.
AppServices* currentServices = nullptr;
}

AppServices::AppServices()
    : AppServices (Options())
{
}

AppServices::AppServices (Options optionsToUse)
    : options (std::move (optionsToUse))
{
    // The registry is filled at construction, before install() can expose it to the engine through
    // getDeviceViews().
    registerDeviceViews (deviceViews);
}

AppServices::~AppServices()
{
    // Does nothing after an explicit uninstall(). Otherwise the shut-down runs here, while the
    // members it uses are still alive.
    uninstall();
}

AppServices* AppServices::getInstance() noexcept
{
    return currentServices;
}

SettingsInterface& AppServices::getSettings()
{
    // Valid only between install() and uninstall(). Outside them the pointer is null, and only a
    // debug build stops at the assertion.
    jassert (settings != nullptr);
    return *settings;
}

//==============================================================================
void AppServices::install()
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (!installed && currentServices == nullptr);

    // A debug build stops at the assertion above; a release build ignores the second call and
    // keeps the services it has.
    if (installed)
        return;

    installed = true;
    // Set before the services are made, so code that runs during the steps below can already find
    // this object.
    currentServices = this;

    // Every component made from here on draws with the program's look.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // Windows that are already open must be told of the new default. Counting down (2, 1, 0 for
    // three windows) keeps the index usable when a window leaves the desktop during its callback,
    // and the null check covers an index that has gone.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* component = juce::Desktop::getInstance().getComponent (i))
            component->sendLookAndFeelChange();

    // Comes before the hooks and the remote controls, so whatever they run can already reach the
    // settings through the shared instance.
    settings = std::make_unique<SettingsInterface> (options.settingsFolder);
    SettingsInterface::setInstance (settings.get());

    // Kept even when no dialog windows are set, because uninstall() puts this answerer back in
    // either case.
    previousAnswerer = DialogService::getAnswerer();

    if (options.showDialogWindows)
        DialogService::setAnswerer (&dialogWindows);

    installHooks();
    ProjectFiles::setProjectSaved (true); // a program starts with nothing unsaved

    midiControl = std::make_unique<ZarvinMidiControl> (options.midiInputs);
    oscControl = std::make_unique<ZarvinOscControl> (options.oscControlPort);

    if (options.installCrashHandler)
        CrashLog::install();

    // Folders of earlier runs that ended without removing theirs go first.
    zarvin::platform::PrivateTempFolder::removeLeftovers (options.temporaryFilesBase);
    // The sweep above runs before this run's folder exists, so it cannot take the new folder for a
    // leftover.
    temporaryFolder = std::make_unique<zarvin::platform::PrivateTempFolder> (options.temporaryFilesBase);

    // Preset load folders live in this run's private folder and go with it.
    if (temporaryFolder->isValid())
        PresetFiles::setTemporaryFolder (juce::File (juce::String (temporaryFolder->getPath())));
}

const zarvin::platform::PrivateTempFolder* AppServices::getTemporaryFolder() const noexcept
{
    // The object can exist although its folder could not be made, so callers get null for that
    // case as well as before install() and after uninstall().
    return temporaryFolder != nullptr && temporaryFolder->isValid() ? temporaryFolder.get() : nullptr;
}

void AppServices::removeTemporaryFiles()
{
    // There is no folder object before install() or after uninstall(), and the call then does
    // nothing.
    if (temporaryFolder != nullptr)
        temporaryFolder->removeAll();
}

void AppServices::registerDeviceFamilies()
{
    // A family without a make function gets no factory. Nothing here touches a member, which is
    // why it works without an installed object.
    for (const auto* family : DeviceFamilies::all())
        if (family->make)
            DeviceFamilies::registerFactory (*family);
}

void AppServices::installHooks()
{
    registerDeviceFamilies();

    ProjectFiles::setAutoSaveFolder (getAutoSaveFolder());
    makeWindowOpeners();
    makeToolbarViews();
    // Comes last, so the openers and the toolbar views are in place before the engine can ask this
    // host for them.
    hostInstallation.emplace (*this); // the open toolbars enable their buttons
}

void AppServices::makeToolbarViews()
{
    // These are makers, not views: each call builds a new component, which the caller then owns.
    auto& views = toolbarViews;
    views.sceneNotes = [] { return std::make_unique<SceneNotesComponent>(); };
    views.instrumentSelector = [] { return std::make_unique<InstrumentSelectorComponent>(); };
    views.userFeedback = makeFeedbackForm();
    views.associatedFiles = [] (const juce::ValueTree& arrangement)
    { return std::make_unique<AssociatedFilesViewerComponent> (arrangement); };
    views.presetBrowser = [] { return std::make_unique<PresetBrowserComponent>(); };
}

void AppServices::makeWindowOpeners()
{
    using Ids = ZarvinCommandTarget::CommandIds;

    // A second opener for the same command replaces the first.
    const auto addOpener = [this] (int command, std::function<void()> open)
    { windowOpeners[command] = std::move (open); };

    using Scope = DialogKeeper::Scope;
    // The content is made each time the command runs, before open() is called, so also when a
    // window of that title is already showing. The function holds this object, so it must not run
    // after the object is gone.
    const auto opener = [this] (const juce::String& title, auto makeContent, Scope scope = Scope::program)
    { return [this, title, makeContent, scope] { toolWindows.open (title, makeContent(), title, scope); }; };

    // These two edit the open project: they close when another project is loaded.
    addOpener (
        Ids::arrangementManager,
        opener (
            "Arrangement Manager", [] { return std::make_unique<ArrangementManagerComponent>(); }, Scope::project));
    // Captures this object rather than the tree: at installation the project is still invalid, and
    // the window needs the one that is open when the command runs.
    addOpener (Ids::mappingOverview,
               opener (
                   "MIDI Mapping Overview", [this] { return std::make_unique<MappingOverviewComponent> (project); },
                   Scope::project));
    addOpener (Ids::oscDestinations,
               opener ("OSC Destinations", [] { return std::make_unique<OscDestinationListComponent>(); }));
    // The panel gets a reference to the settings, so uninstall() has to close the tool windows
    // before it deletes them.
    addOpener (Ids::preferences,
               opener ("Preferences", [this] { return std::make_unique<ZarvinPreferencesPanel> (*settings); }));

    addOpener (Ids::giveFeedback, opener ("User Feedback", makeFeedbackForm()));
    addOpener (Ids::gloveSetup,
               opener ("Orbek Glove Setup", [] { return std::make_unique<NgimuConfigurationComponent>(); }));
    addOpener (Ids::networkAnalyser,
               opener ("Wireless Network Analyser", [] { return std::make_unique<WifiAnalyserComponent>(); }));

    // The micro:bit firmware commands offer a copy of the chosen file.
    for (const auto& [command, file] :
         {std::pair (Ids::hexUniversal, MicrobitHexFiles::universal), std::pair (Ids::hexV1, MicrobitHexFiles::v1),
          std::pair (Ids::hexV2, MicrobitHexFiles::v2)})
        addOpener (command, [file = file] { saveMicrobitHexFile (MicrobitHexFiles::pathOf (file)); });

    // Loading keeps its preset in currentPreset and so needs this object; importing keeps nothing
    // and captures nothing.
    addOpener (Ids::loadPreset, [this] { loadPresetFile(); });
    addOpener (Ids::importPreset, [] { importPresetFile(); });
}

void AppServices::loadPresetFile()
{
    const auto file = DialogService::chooseFileToOpen ("Please select a file to open...",
                                                       ProjectFiles::getDefaultFolder(), "*.preset");

    // An empty file means that none was chosen. The preset loaded earlier stays current.
    if (file == juce::File())
        return;

    juce::String error;
    const auto tree = PresetFiles::readPresetFile (file, error);

    // A failed read shows as an invalid tree, with the reason in error. Returning here leaves
    // currentPreset as it was.
    if (!tree.isValid())
    {
        DialogService::showNotice ("Could Not Load Preset", error, DialogService::Icon::NoIcon);
        return;
    }

    // Held in a member so that the preset outlives this command, until the next load or
    // uninstall(). Its path is set before load(), so it is known while the preset loads.
    currentPreset = Preset::createShared (tree);
    currentPreset->setFilePath (file.getFullPathName());
    currentPreset->load();
}

void AppServices::importPresetFile()
{
    const auto result = PresetFiles::chooseAndImportPresetFile();

    // Only these two results are announced; any other ends without a notice.
    if (result == PresetFiles::ImportResult::imported)
        DialogService::showNotice ("Success",
                                   "Preset imported successfully. You can open it now via the preset browser",
                                   DialogService::Icon::NoIcon);
    else if (result == PresetFiles::ImportResult::failed)
        DialogService::showNotice ("Error", "Preset could not be installed", DialogService::Icon::NoIcon);
}

std::function<std::unique_ptr<juce::Component>()> AppServices::makeFeedbackForm()
{
    // The settings are dereferenced when a form is made, not when this maker is, so the maker may
    // run only while they exist. Each form is handed the same shared draft instead of a new one.
    return [this] { return std::make_unique<UserFeedbackComponent> (*settings, feedbackDraft); };
}

void AppServices::startServices()
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (installed);

    MidiOutputManager::getInstance()->createVirtualPort();
    // Called for its effect: asking for the instance makes the manager, and the result is not
    // needed.
    OscDestinationManager::getInstance();
}

//==============================================================================
void AppServices::uninstall()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (!installed)
        return;

    // Views first: the inspector page on screen may hold model objects. The
    // host itself is a view the framework deletes at its own shut-down (it
    // cannot be made again once deleted), so it is only emptied here.
    if (auto* inspector = InspectorContainerComponent::getInstanceWithoutCreating())
        inspector->clearInspector();

    // The windows go while the managers and settings their contents may use still exist.
    toolWindows.closeAll();
    currentPreset.reset();

    // Workers still talking to a board or training a model are told to end first:
    // what they would hand back has nowhere to go now.
    BackgroundWork::stopAll();

    MidiOutputManager::deleteInstance();
    ArrangementManager::deleteInstance();
    OscDestinationManager::deleteInstance();

    // Asked for without creating, so that shut-down does not make a device manager only to delete
    // it.
    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
    {
        // Blocks the message thread until the queued jobs are done; deleting the manager first
        // could take devices away from a running job.
        devices->waitForTaskQueue();
        DeviceManager::deleteInstance();
    }

    WebCommunicationManager::deleteInstance();
    SoloManager::deleteInstance();
    deleteGlobalUndoManager();

    oscControl.reset();
    midiControl.reset();
    temporaryFolder.reset(); // removes this run's temporary files

    // The listener goes before the tree is let go, so nothing that happens to the old project
    // reaches this object any more.
    project.removeListener (this);
    project = {};
    // The mute flag is shared by the outputs and outlives this object, so a muted project must not
    // leave it on for a later installation in the same process.
    OutputDevice::setGlobalMuteIsOn (false);
    projectLoader = nullptr;

    // The host stays installed until here, so the managers deleted above can still ask it
    // questions while they go.
    removeHooks();

    DialogService::setAnswerer (previousAnswerer);
    previousAnswerer = nullptr;

    // The shared pointer is cleared first, so nobody can reach the settings through it while they
    // are being destroyed.
    SettingsInterface::setInstance (nullptr);
    settings.reset(); // writes the file when a change waits

    // Null makes JUCE fall back to its own look. The default must not keep pointing at a member
    // that dies with this object.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // Cleared at the very end, so getInstance() still answers for code that runs during the steps
    // above.
    installed = false;
    currentServices = nullptr;
}

void AppServices::removeHooks()
{
    Clipboard::clearSelectionAndClipboard();
    // The host goes before the openers and views it answers with, the reverse of the order in
    // installHooks().
    hostInstallation.reset(); // the open toolbars disable their buttons
    windowOpeners.clear();
    toolbarViews = {};
    // The folder itself is already gone when uninstall() gets here, so the preset files must
    // forget its path.
    PresetFiles::setTemporaryFolder ({});
}

//==============================================================================
juce::ValueTree AppServices::loadProject (juce::ValueTree tree)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (installed);

    // A tool window of the project that goes would edit a project no longer open.
    toolWindows.closeProjectWindows();

    project.removeListener (this);
    // The member changes only when this call returns: getProject() still answers with the old root
    // while the new project loads. The listener is off meanwhile and goes back on with the new
    // root.
    project = ProjectFiles::loadProject (std::move (tree));
    project.addListener (this);

    // The listener hears only later changes, so the value the project comes with is applied by
    // hand. A root without the property counts as not muted.
    OutputDevice::setGlobalMuteIsOn ((bool) project.getProperty (ModelIds::GlobalMute, false));
    return project;
}

void AppServices::setProjectLoader (ProjectLoader loader)
{
    projectLoader = std::move (loader);
}

juce::File AppServices::getAutoSaveFolder() const
{
    // An empty option selects the auto-saver's own folder.
    return options.autoSaveFolder != juce::File() ? options.autoSaveFolder : AutoSaver::getAutoSaveFolder();
}

void AppServices::requestProjectLoad (juce::ValueTree tree, const juce::File& file)
{
    // A loader that is set takes over the whole job, the file included, so nothing below runs. An
    // empty function counts as no loader and selects the default path.
    if (projectLoader)
    {
        projectLoader (std::move (tree), file);
        return;
    }

    loadProject (std::move (tree));

    // A tree that comes from no file, such as one from loadProjectTree(), is not reported as an
    // opened project file.
    if (file != juce::File())
        ProjectFiles::openedProjectFile (file);
}

void AppServices::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A listener on the root also hears changes in every node below it, so the property name alone
    // is not enough: the node must be the project root itself. If the property is removed, the
    // default false switches the mute off.
    if (property == ModelIds::GlobalMute && node.hasType (ModelIds::ZARVIN) && node == project)
        OutputDevice::setGlobalMuteIsOn ((bool) node.getProperty (ModelIds::GlobalMute, false));
}

//==============================================================================
bool AppServices::loadProjectTree (juce::ValueTree tree)
{
    // True says that the request was passed on, not that the loader succeeded.
    requestProjectLoad (std::move (tree), {});
    return true;
}

// A loaded project: the devices that ran go on the "DeviceManager" thread,
// after any job queued there, then the project's own are made; then the
// arrangements bind.
void AppServices::loadDevicesOf (const juce::ValueTree& root)
{
    auto* devices = DeviceManager::getInstance();
    devices->removeAllDevices();
    devices->loadDevices (root);
}

void AppServices::bindArrangements (const juce::ValueTree& arrangementManager)
{
    ArrangementManager::bindProject (arrangementManager);
}

// The recent files live in the settings; auto-saved copies never join them.
void AppServices::addRecentFile (const juce::File& file)
{
    // Without settings, before install() or after uninstall(), the file is silently dropped.
    if (settings != nullptr)
        settings->addRecentFile (file);
}

juce::File AppServices::getMostRecentFile()
{
    // An empty file stands for no recent file. The list keeps its newest entry first, so index 0
    // is the answer.
    if (settings == nullptr || settings->getRecentFiles().isEmpty())
        return {};

    return juce::File (settings->getRecentFiles()[0]);
}

// Removing a device asks about, and removes, the mappings that use it; the
// scene-switch and global-mute outputs change the project the arrangements belong to.
int AppServices::countDeviceReferences (int deviceUniqueId)
{
    return ArrangementManager::countDeviceReferencesOfInstance (deviceUniqueId);
}

void AppServices::removeDeviceReferences (int deviceUniqueId)
{
    ArrangementManager::removeDeviceReferencesOfInstance (deviceUniqueId);
}

juce::ValueTree AppServices::getOutputsProjectRoot()
{
    return ArrangementManager::getProjectRootOfInstance();
}

std::shared_ptr<SceneInstrument> AppServices::makeInstrument (const juce::ValueTree& node, Scene& scene,
                                                              const SceneGate& gate)
{
    return InstrumentFactory::create (node, scene, gate);
}

std::function<void()> AppServices::getCommandWindowOpener (int commandId)
{
    // Looked up with find(), because indexing would add an empty entry for an unknown command.
    // Such a command gets an empty function, which the caller must test before calling.
    const auto found = windowOpeners.find (commandId);
    return found != windowOpeners.end() ? found->second : std::function<void()>();
}

// The OSC output editor's edit button runs the "OSC Destinations" command.
bool AppServices::openOscDestinations()
{
    // In a process whose application is of another type, such as a test, the cast gives null and
    // no command runs, yet the answer is still true. The command is invoked asynchronously, so the
    // window opens after the current event has been handled.
    if (auto* application = dynamic_cast<ZarvinApplication*> (juce::JUCEApplicationBase::getInstance()))
        application->getCommandManager().invokeDirectly (ZarvinCommandTarget::oscDestinations, true);

    return true;
}

// "Save As Preset": a preset of the scene, named after it, completed in the builder.
EngineHost::PresetBuilderMaker AppServices::getPresetBuilderMaker()
{
    // Captures nothing, so the maker does not depend on this object's lifetime. A scene without a
    // title gives a preset with an empty name.
    return [] (const juce::ValueTree& scene) -> std::unique_ptr<juce::Component>
    {
        auto preset = Preset::createEmpty();
        preset->addScene (scene);
        preset->setName (scene.getProperty (ModelIds::Title).toString());
        return std::make_unique<PresetBuilderComponent> (preset);
    };
}

// Among several gloves found, the user chooses from the list of gloves.
EngineHost::GloveChooserWindow AppServices::getGloveChooserWindow()
{
    return &NgimuGloveHelpers::DeviceListComponent::choose;
}

void AppServices::midiOutputsListed (const juce::StringArray& names)
{
    MidiOutputManager::updateAvailableOutputsOfInstance (names);
}

void AppServices::releaseDeviceServices()
{
    NgimuGloveHelpers::Scanner::releaseInstance();
    MicrobitManager::deleteInstance();
    PhoneDiscoverer::deleteInstance();
}

//==============================================================================
EngineHost& AppServices::standIns() noexcept
{
    // A plain host, made on first use, supplies the default answers, so the getters below need no
    // null check of their own.
    static EngineHost none;
    return options.standIns != nullptr ? *options.standIns : none;
}

const FeedbackDeviceAccess* AppServices::getFeedbackDeviceAccess()
{
    return standIns().getFeedbackDeviceAccess();
}

juce::ValueTree AppServices::getDeviceListStandIn()
{
    return standIns().getDeviceListStandIn();
}

std::function<void (NgimuGlove&)> AppServices::getGloveFinder()
{
    return standIns().getGloveFinder();
}

const NgimuHelpers::BoardNetwork* AppServices::getBoardNetwork()
{
    return standIns().getBoardNetwork();
}

const XsensLinkPorts* AppServices::getXsensLinkPorts()
{
    return standIns().getXsensLinkPorts();
}

const PhoneNetwork* AppServices::getPhoneNetwork()
{
    return standIns().getPhoneNetwork();
}

std::function<juce::int64()> AppServices::getPhoneClock()
{
    return standIns().getPhoneClock();
}

EngineHost::ProgramLauncher AppServices::getProgramLauncher()
{
    return standIns().getProgramLauncher();
}
