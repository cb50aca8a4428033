#pragma once

#include "core/EngineHost.h"
#include "gloves/NgimuBoardNetwork.h"
#include "inputdevices/PhoneDiscoverer.h"
#include "inputdevices/XsensController.h"
#include "model/ArrangementManager.h"
#include "outputs/DeviceFeedbackOutputDevice.h"
#include "outputs/InstrumentFactory.h"

#include <map>
#include <optional>

namespace zarvin::test
{
/** An engine host that answers what a test filled in and does nothing for
    the rest, as the base host does. Not installed: EngineTestHost installs
    one; the program's own host takes one as its stand-ins (AppServices::Options). */
class EngineStandIns : public EngineHost
{
public:
    EngineStandIns() = default;

    /** Answers device references and the outputs' project root from the
        arrangement manager, as the program does. */
    void useArrangementManager()
    {
        countReferences = &ArrangementManager::countDeviceReferencesOfInstance;
        removeReferences = &ArrangementManager::removeDeviceReferencesOfInstance;
        outputsProjectRoot = &ArrangementManager::getProjectRootOfInstance;
    }

    /** Makes instruments as the program does. */
    void makeInstruments()
    {
        instrumentMaker = [] (const juce::ValueTree& node, Scene& scene, const SceneGate& gate)
        { return std::shared_ptr<SceneInstrument> (InstrumentFactory::create (node, scene, gate)); };
    }

    juce::ValueTree project;
    std::function<void (juce::ValueTree)> projectLoader;
    std::function<void (const juce::ValueTree& root)> devicesLoader;
    std::function<void (const juce::ValueTree& arrangementManager)> arrangementsBinder;
    std::function<void (const juce::File&)> recentFileAdded;
    std::function<juce::File()> mostRecentFile;
    std::function<int (int deviceUniqueId)> countReferences;
    std::function<void (int deviceUniqueId)> removeReferences;
    std::function<juce::ValueTree()> outputsProjectRoot;
    std::function<std::shared_ptr<SceneInstrument> (const juce::ValueTree&, Scene&, const SceneGate&)> instrumentMaker;
    std::map<int, std::function<void()>> commandWindowOpeners;
    PresetBuilderMaker presetBuilderMaker;
    GloveChooserWindow gloveChooserWindow;
    std::function<void (const juce::StringArray& names)> midiOutputsReceiver;
    std::function<void()> deviceServicesReleaser;
    juce::ValueTree deviceList;
    std::optional<FeedbackDeviceAccess> feedbackDeviceAccess;
    std::function<void (NgimuGlove&)> gloveFinder;
    std::optional<NgimuHelpers::BoardNetwork> boardNetwork;
    std::optional<XsensLinkPorts> xsensLinkPorts;
    std::optional<PhoneNetwork> phoneNetwork;
    std::function<juce::int64()> phoneClock;
    ProgramLauncher programLauncher;
    /** The host installed when these were made: the device views, the
        toolbars' views and the output makers of a test (or the window
        suites' views) still come from it, so standing in for the program's
        services takes none of them away. */
    EngineHost& outer = EngineHost::get();

    const DeviceViewRegistry* getDeviceViews() const override { return outer.getDeviceViews(); }
    const ToolbarViews* getToolbarViews() const override { return outer.getToolbarViews(); }
    std::shared_ptr<OutputDevice> createOutput (const juce::ValueTree& node) override
    {
        return outer.createOutput (node);
    }
    juce::ValueTree getProject() const override { return project; }

    bool loadProjectTree (juce::ValueTree tree) override
    {
        if (!projectLoader)
            return false;

        projectLoader (std::move (tree));
        return true;
    }

    void loadDevicesOf (const juce::ValueTree& root) override { call (devicesLoader, root); }
    void bindArrangements (const juce::ValueTree& node) override { call (arrangementsBinder, node); }
    void addRecentFile (const juce::File& file) override { call (recentFileAdded, file); }
    juce::File getMostRecentFile() override { return mostRecentFile ? mostRecentFile() : juce::File(); }
    int countDeviceReferences (int id) override { return countReferences ? countReferences (id) : 0; }
    void removeDeviceReferences (int id) override { call (removeReferences, id); }
    juce::ValueTree getOutputsProjectRoot() override
    {
        return outputsProjectRoot ? outputsProjectRoot() : juce::ValueTree();
    }

    std::shared_ptr<SceneInstrument> makeInstrument (const juce::ValueTree& node, Scene& scene,
                                                     const SceneGate& gate) override
    {
        return instrumentMaker ? instrumentMaker (node, scene, gate) : nullptr;
    }

    std::function<void()> getCommandWindowOpener (int commandId) override
    {
        const auto found = commandWindowOpeners.find (commandId);
        return found != commandWindowOpeners.end() ? found->second : std::function<void()>();
    }

    PresetBuilderMaker getPresetBuilderMaker() override { return presetBuilderMaker; }
    GloveChooserWindow getGloveChooserWindow() override { return gloveChooserWindow; }
    void midiOutputsListed (const juce::StringArray& names) override { call (midiOutputsReceiver, names); }
    void releaseDeviceServices() override { call (deviceServicesReleaser); }
    juce::ValueTree getDeviceListStandIn() override { return deviceList; }

    const FeedbackDeviceAccess* getFeedbackDeviceAccess() override { return pointerTo (feedbackDeviceAccess); }

    std::function<void (NgimuGlove&)> getGloveFinder() override { return gloveFinder; }
    const NgimuHelpers::BoardNetwork* getBoardNetwork() override { return pointerTo (boardNetwork); }
    const XsensLinkPorts* getXsensLinkPorts() override { return pointerTo (xsensLinkPorts); }
    const PhoneNetwork* getPhoneNetwork() override { return pointerTo (phoneNetwork); }
    std::function<juce::int64()> getPhoneClock() override { return phoneClock; }
    ProgramLauncher getProgramLauncher() override { return programLauncher; }

    EngineStandIns (const EngineStandIns&) = delete;
    EngineStandIns& operator= (const EngineStandIns&) = delete;

private:
    template <typename Function, typename... Arguments>
    static void call (const Function& function, Arguments&&... arguments)
    {
        if (function)
            function (std::forward<Arguments> (arguments)...);
    }

    template <typename Value>
    static const Value* pointerTo (const std::optional<Value>& value)
    {
        return value.has_value() ? &*value : nullptr;
    }
};

/** The engine's host for suites that run parts of the program without its
    composition root: installed for its lifetime (the one before comes back
    when it goes). */
class EngineTestHost : public EngineStandIns
{
public:
    EngineTestHost()
        : installation (*this)
    {
    }

private:
    EngineHost::Scoped installation;
};
} // namespace zarvin::test
