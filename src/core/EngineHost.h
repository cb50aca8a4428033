#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Device;
class NgimuGlove;
class OutputDevice;
class Scene;
class SceneGate;
class SceneInstrument;
struct FeedbackDeviceAccess;
struct PhoneNetwork;
struct XsensLinkPorts;

namespace juce
{
class Component;
}

namespace NgimuGloveHelpers
{
struct GloveInfo;
}

namespace NgimuHelpers
{
struct BoardNetwork;
}

class DeviceViewRegistry;
struct ToolbarViews;

/** What the engine asks of the program around it: the open project, the
    views of engine objects, the windows a command opens, the services the
    engine hands work to. The engine never makes these itself; it asks the
    installed host, and every method of this base class does nothing (or
    answers "none"), which is what a headless engine and its tests get.

    The program's composition root derives from it and installs itself with
    one call; a test installs its own host for the length of a scope.

    get() may be called from any thread; install() only while no other
    thread of the engine runs (at start-up and shut-down). Views that show
    what the host answers listen for a host being installed or removed. */
class EngineHost
{
public:
    virtual ~EngineHost() = default;

    /** The installed host, or one that does nothing. */
    static EngineHost& get() noexcept;

    /** Makes host the one get() answers (nullptr: the one that does nothing).
        The host must outlive its installation. */
    static void install (EngineHost* host) noexcept;

    /** Installs a host for its lifetime and puts back the one before. */
    class Scoped
    {
    public:
        explicit Scoped (EngineHost& host) noexcept;
        ~Scoped();

    private:
        EngineHost* previous;
    };

    /** Told when a host is installed or removed (by install() or Scoped), on
        the message thread: a view that shows what the host answers asks again.
        Listeners are added and removed on the message thread; a host installed
        on another thread (a headless test) tells nobody. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void engineHostChanged() = 0;
    };

    static void addListener (Listener*);
    static void removeListener (Listener*);

    //==============================================================================
    // Views the program makes for engine objects.

    /** The views of the device families; null: devices have no views. */
    virtual const DeviceViewRegistry* getDeviceViews() const;

    /** The views the toolbars open that belong to other parts of the program
        (presets, feedback, instruments, scene notes, associated files); null:
        none, and their buttons stay disabled. Message thread. */
    virtual const ToolbarViews* getToolbarViews() const { return nullptr; }

    //==============================================================================
    // The open project.

    /** The root "ZARVIN" node of the open project; invalid when none is open. */
    virtual juce::ValueTree getProject() const { return {}; }

    /** Loads a tree as the open project (a device conversion); false when
        there is no program to load it. Message thread. */
    virtual bool loadProjectTree (juce::ValueTree) { return false; }

    /** A project being loaded: its devices replace the running ones. Message thread. */
    virtual void loadDevicesOf (const juce::ValueTree& /*root*/) {}

    /** A project being loaded: the arrangements bind to its "ARRANGEMENTMANAGER". Message thread. */
    virtual void bindArrangements (const juce::ValueTree& /*arrangementManager*/) {}

    /** Puts a project file first in the recent files. Message thread. */
    virtual void addRecentFile (const juce::File&) {}

    /** The most recent file; juce::File() when there is none. Message thread. */
    virtual juce::File getMostRecentFile() { return {}; }

    /** How many mapping nodes refer to the device, and deleting them. Message thread. */
    virtual int countDeviceReferences (int /*deviceUniqueId*/) { return 0; }
    virtual void removeDeviceReferences (int /*deviceUniqueId*/) {}

    /** The root the scene-switch and global-mute outputs change. Message thread. */
    virtual juce::ValueTree getOutputsProjectRoot() { return {}; }

    /** The instrument of an "INSTRUMENT" node, by its "Type"; null for none. Message thread. */
    virtual std::shared_ptr<SceneInstrument> makeInstrument (const juce::ValueTree& /*node*/, Scene&, const SceneGate&)
    {
        return {};
    }

    //==============================================================================
    // Windows and services.

    /** What a command that opens a window (or a file) of another part of the
        program runs; empty when the program has none, and the command is greyed. */
    virtual std::function<void()> getCommandWindowOpener (int /*commandId*/) { return {}; }

    /** Opens the "OSC Destinations" window (the OSC output editor's edit
        button); false when there is none. */
    virtual bool openOscDestinations() { return false; }

    /** What makes the preset builder of a scene ("Save As Preset"); empty: none. */
    using PresetBuilderMaker = std::function<std::unique_ptr<juce::Component> (const juce::ValueTree& scene)>;
    virtual PresetBuilderMaker getPresetBuilderMaker() { return {}; }

    /** The window in which the user chooses among several gloves (see
        NgimuGloveHelpers::chooseGlove); empty: the dialog service's plain list. */
    using GloveChooserWindow =
        std::function<void (const std::vector<NgimuGloveHelpers::GloveInfo>& gloves, const Device* forDevice,
                            std::function<void (const NgimuGloveHelpers::GloveInfo& chosen)> onChosen)>;
    virtual GloveChooserWindow getGloveChooserWindow() { return {}; }

    /** On the "DeviceManager" thread, with the names of the system's MIDI outputs. */
    virtual void midiOutputsListed (const juce::StringArray& /*names*/) {}

    /** From the device manager's destructor, before its thread stops: releases
        the program-wide helpers of device families. Message thread. */
    virtual void releaseDeviceServices() {}

    /** The output object of one child node of a "MAPPINGOUTPUT" node, in
        place of the one the node's output kind makes; null (what this base
        answers) leaves it to the kind. Tests make recording outputs here.
        Message thread. */
    virtual std::shared_ptr<OutputDevice> createOutput (const juce::ValueTree& outputNode);

    //==============================================================================
    // Stand-ins tests put in place of the machine's own; none by default.

    /** The "DEVICEMANGER" node new device ids must not clash with; invalid:
        the running device manager's. Message thread. */
    virtual juce::ValueTree getDeviceListStandIn() { return {}; }

    /** How device feedback outputs reach devices; null: through the device manager. */
    virtual const FeedbackDeviceAccess* getFeedbackDeviceAccess() { return nullptr; }

    /** Finds the glove a device stands for and tells the device (connectToFoundGlove
        or gloveNotFound); empty: the program's glove scanner looks. Message thread. */
    virtual std::function<void (NgimuGlove&)> getGloveFinder() { return {}; }

    /** The glove boards' ports and serial ports; null: the real ones. Read as gloves connect. */
    virtual const NgimuHelpers::BoardNetwork* getBoardNetwork() { return nullptr; }

    /** The suit's handshake and receive ports; null: the streamer's. Read at each handshake. */
    virtual const XsensLinkPorts* getXsensLinkPorts() { return nullptr; }

    /** The phone app's ports and the wall clock the phone discoverer is made
        with; null or empty: the real ones. Read when the discoverer is made. */
    virtual const PhoneNetwork* getPhoneNetwork() { return nullptr; }
    virtual std::function<juce::int64()> getPhoneClock() { return {}; }

    /** Starts a program from an argument vector in place of the real launcher
        (true when it started); empty: the real one. Any thread. */
    using ProgramLauncher = std::function<bool (const std::vector<std::string>& arguments)>;
    virtual ProgramLauncher getProgramLauncher() { return {}; }

private:
    static std::atomic<EngineHost*> installed;

    static void tellListeners();
};
