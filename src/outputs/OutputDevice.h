#pragma once

#include "core/PropertyOwner.h"

#include <atomic>
#include <functional>
#include <memory>

/** One output of a mapping output, bound to one child node of a "MAPPINGOUTPUT"
    node: turns a mapped value into an effect (MIDI, OSC, a scene switch ...).
    Also holds the program-wide state the send gate reads.

    Threads: sendValue and sendIfAllowed on the "DeviceManager" thread; binding
    and tree callbacks on the message thread. The last reference should be
    released on the message thread (the destructor stops listening to the
    node). */
class OutputDevice : public PropertyOwner, public std::enable_shared_from_this<OutputDevice>
{
public:
    ~OutputDevice() override;

    /** Performs the output's effect with a value that passed the gate. */
    virtual void sendValue (float value) = 0;

    /** True only for the global-mute output, which keeps working while the global mute is on. */
    virtual bool ignoresGlobalMute() const { return false; }

    /** Makes the mute and solo flags follow the node's "Mute" and "Solo". */
    void bindMuteAndSolo (const juce::ValueTree& outputNode);

    /** The per-output step of the send gate: nothing while the global mute is
        on (unless ignoresGlobalMute) or while muted; otherwise sends when this
        output is soloed, nothing is soloed, or its mapping output is soloed.
        Returns whether it sent. */
    bool sendIfAllowed (float value, bool ownerSoloed);

    bool isMuted() const noexcept { return muted.load(); }
    bool isSoloed() const noexcept { return soloed.load(); }

    //==============================================================================
    /** The program-wide mirror of the root's "GlobalMute", set by its owner on
        the message thread, read on the "DeviceManager" thread. */
    static bool globalMuteIsOn() noexcept;
    static void setGlobalMuteIsOn (bool isOn) noexcept;

    /** The current arrangement's "SoloCount", copied on the "DeviceManager" thread. */
    static int getSoloCount() noexcept;
    static void setSoloCount (int count) noexcept;

    /** The project's root "ZARVIN" node, which the outputs that change the
        project (scene switch, global mute) change; the host gives it. Message thread. */
    static juce::ValueTree getProjectRoot();

protected:
    explicit OutputDevice (const juce::Identifier& nodeType);

    /** True when the node is this output's own node (tree callbacks come for the whole subtree). */
    bool isOwnNode (const juce::ValueTree& node) const { return node == getTree(); }

private:
    /** Copies the node's "Mute" and "Solo" into the flags as they change. */
    struct MuteAndSoloFollower : juce::ValueTree::Listener
    {
        explicit MuteAndSoloFollower (OutputDevice& o)
            : owner (o)
        {
        }
        ~MuteAndSoloFollower() override { node.removeListener (this); }

        void follow (const juce::ValueTree& outputNode);
        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;

        OutputDevice& owner;
        juce::ValueTree node;
    };

    std::atomic<bool> muted{false}, soloed{false};
    MuteAndSoloFollower muteAndSolo{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputDevice)
};
