#pragma once

#include "core/PropertyOwner.h"
#include "model/Arrangement.h"
#include "model/MidiAssignment.h"

#include <map>
#include <memory>

/** Owner of the project's arrangements, bound to the root's
    "ARRANGEMENTMANAGER" node: holds the one Arrangement object and re-binds it
    to whichever "ARRANGEMENT" child is current, adds, moves and removes
    arrangements, learns and matches the MIDI messages that select them, and
    counts, rewrites and removes the project's references to a device.

    Threads: switchToArrangement from any thread (it only posts); everything
    else on the message thread. */
class ArrangementManager : public PropertyOwner
{
public:
    ~ArrangementManager() override;

    // getInstance: the one instance, made on first use under a lock; deleteInstance at shut-down.
    JUCE_DECLARE_SINGLETON (ArrangementManager, false)

    /** Binds the manager to a loaded project's "ARRANGEMENTMANAGER" node (the
        project loader's arrangement target). */
    static void bindProject (const juce::ValueTree& arrangementManagerNode);

    //==============================================================================
    // Arrangements; all tree writes without undo.

    /** Binds the arrangement object to the child at the index; nothing outside the children. */
    void loadArrangement (int index);
    /** Any thread: posts the switch; the message thread then selects the
        arrangement's start-up scene and makes it current, unless it already is. */
    void switchToArrangement (int index);
    /** The bound arrangement's index among the children; -1 when none. */
    int getCurrentArrangementIndex() const;
    int getNumArrangements() const { return getTree().getNumChildren(); }
    Arrangement& getArrangement() noexcept { return arrangement; }
    const juce::ValueTree& getCurrentArrangementTree() const noexcept { return arrangement.getTree(); }

    juce::ValueTree addArrangement (const juce::String& name);
    /** Appends the node and makes it current. */
    void addArrangementTree (const juce::ValueTree& arrangementNode);
    void removeArrangement (const juce::ValueTree& arrangementNode);
    /** Moves a child; the current arrangement stays current. */
    void moveArrangement (int from, int to);

    //==============================================================================
    // MIDI assignments

    /** Cancels a pending learn, then waits for a message for this arrangement. */
    void setMidiLearnTarget (const juce::ValueTree& arrangementNode);
    void cancelMidiLearn();
    const juce::ValueTree& getMidiLearnTarget() const noexcept { return midiLearnTarget; }
    /** Message thread: every MIDI message of the remote control. Learns it when
        a learn is pending, otherwise switches to the arrangement it selects. */
    void assignMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message);
    void rebuildMidiAssignments();

    //==============================================================================
    // Device references

    /** "INPUTIDENTIFIER" and "DEVICEFEEDBACKOUTPUT" nodes naming the device. */
    int countDeviceReferences (int deviceUniqueId) const;
    /** Rewrites the input identifiers; feedback outputs keep their device. */
    void replaceDeviceReferences (int oldDeviceUniqueId, int newDeviceUniqueId);
    /** Removes the mapping inputs, instruments and mapping outputs that use the device. */
    void removeDeviceReferences (int deviceUniqueId);

    /** The instance's answers for the device manager's reference hooks and the
        outputs' project root, which the composition root installs: 0, nothing
        and an invalid tree while no instance exists. The root is the parent of
        the instance's node. */
    static int countDeviceReferencesOfInstance (int deviceUniqueId);
    static void removeDeviceReferencesOfInstance (int deviceUniqueId);
    static juce::ValueTree getProjectRootOfInstance();

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

protected:
    void rebuildFromTree() override;
    void prepareTree() override;

private:
    ArrangementManager();

    /** Every node of the type under the bound node, depth first; a found node's subtree is not searched. */
    juce::Array<juce::ValueTree> findNodes (const juce::Identifier& type) const;

    Arrangement arrangement;
    juce::ValueTree midiLearnTarget;
    std::map<int, std::shared_ptr<MidiAssignment>> midiAssignments;

    JUCE_DECLARE_NON_COPYABLE (ArrangementManager)
};
