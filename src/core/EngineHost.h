#pragma once

#include <atomic>
#include <memory>

namespace juce
{
class ValueTree;
}

class DeviceViewRegistry;
class OutputDevice;

/** What the engine asks of the program around it: the open project, the
    views of engine objects, the windows a command opens, the services the
    engine hands work to. The engine never makes these itself; it asks the
    installed host, and every method of this base class does nothing (or
    answers "none"), which is what a headless engine and its tests get.

    The program's composition root derives from it and installs itself with
    one call; a test installs its own host for the length of a scope.

    get() may be called from any thread; install() only while no other
    thread of the engine runs (at start-up and shut-down). */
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

    //==============================================================================
    // Views the program makes for engine objects.

    /** The views of the device families; null: devices have no views. */
    virtual const DeviceViewRegistry* getDeviceViews() const;

    //==============================================================================
    // The open project.

    //==============================================================================
    // Windows and services.

    /** The output object of one child node of a "MAPPINGOUTPUT" node, in
        place of the one the node's output kind makes; null (what this base
        answers) leaves it to the kind. Tests make recording outputs here.
        Message thread. */
    virtual std::shared_ptr<OutputDevice> createOutput (const juce::ValueTree& outputNode);

private:
    static std::atomic<EngineHost*> installed;
};
