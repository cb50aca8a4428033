#pragma once

#include "core/PropertyOwner.h"
#include "core/TreeObjectList.h"

#include <atomic>
#include <memory>

class OutputDevice;

/** The output end of a mapping: bound to one "MAPPINGOUTPUT" node, it owns
    one OutputDevice per output child node (made by the installed EngineHost,
    or else by the node's OutputKind) and forwards the values of the
    mapping inputs connected to it through the mute, solo and global-mute
    gates. Always held through std::shared_ptr.

    Threads: construction, binding and tree callbacks on the message thread;
    send and sendOutputValue on the "DeviceManager" thread. The output list is
    guarded by its own lock, which is never held while an output sends. */
class MappingOutput : public PropertyOwner, public std::enable_shared_from_this<MappingOutput>
{
public:
    explicit MappingOutput (const juce::ValueTree& node);
    ~MappingOutput() override;

    /** "DeviceManager" thread: forwards one value to the outputs the gates let through. */
    void send (float value);
    void sendOutputValue() { send ((float) outputValue.load()); }

    bool isInitialiser() const noexcept { return initialiser.load(); }
    bool isExitMessage() const noexcept { return exitMessage.load(); }
    juce::int64 getUniqueId() const noexcept { return uniqueId.load(); }

    /** Whether any output node has "Solo" set, read from the tree. */
    bool hasSoloedOutput() const;

    /** The number of entries in the output list (one per output child node). */
    int getNumOutputs() const;
    std::shared_ptr<OutputDevice> getOutput (int index) const;

    static juce::int64 createUniqueId();

    /** Whether the node may be marked "Initialiser" or "ExitMessage": not
        while it holds a scene switch, which gets a notice. Message thread. */
    static bool checkCanBeInitialiser (const juce::ValueTree& mappingOutputNode);

protected:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void rebuildFromTree() override;

private:
    std::shared_ptr<OutputDevice> createOutputFor (const juce::ValueTree& child) const;
    static void retire (std::shared_ptr<OutputDevice> output);

    std::atomic<juce::int64> uniqueId{0};
    std::atomic<bool> muted{false}, soloed{false}, anyOutputSoloed{false};
    std::atomic<double> outputValue{1.0};
    std::atomic<bool> initialiser{false}, exitMessage{false};
    bool destroying = false;
    // One entry per output child node, also for children of no known kind (an
    // empty entry), so that indices stay those of the children.
    TreeObjectList<OutputDevice, std::shared_ptr<OutputDevice>, juce::CriticalSection> outputs;

    JUCE_DECLARE_NON_COPYABLE (MappingOutput)
};
