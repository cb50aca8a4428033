#pragma once

#include "core/PropertyOwner.h"
#include "core/TreeObjectList.h"
#include "model/SceneGate.h"
#include "model/SceneInstrument.h"

#include <atomic>
#include <memory>

class DeviceManager;
class MappingInput;
class MappingOutput;

/** One page of an arrangement, bound to a "SCENE" node: owns one mapping
    input, mapping output and instrument object per node of its lists, wires
    the patch cords ("CONNECTEDNODE") between them, sends its initialisers when
    it becomes current and its exit messages when it stops being current.
    Objects leave in three stages (message thread, "DeviceManager" thread,
    message thread), so none is destroyed while the device thread may use it.

    Threads: everything on the message thread, except isActive, isGlobal,
    ignoresGlobalScenes and the gate, which any thread may read. */
class Scene : public PropertyOwner
{
public:
    /** The scene's acting state, shared with the objects it owns and kept
        alive by their removal jobs, so the "DeviceManager" thread never reads
        a freed scene. */
    class Activity : public SceneGate
    {
    public:
        /** Where an arrangement publishes its current scene's activity (null
            when it has none). Written on the message thread with
            std::atomic_store, read on any thread with std::atomic_load. */
        struct CurrentScene
        {
            std::shared_ptr<const Activity> get() const noexcept { return std::atomic_load (&current); }
            void set (std::shared_ptr<const Activity> activity) noexcept
            {
                std::atomic_store (&current, std::move (activity));
            }

        private:
            std::shared_ptr<const Activity> current;
        };

        explicit Activity (std::shared_ptr<CurrentScene> arrangementsCurrentScene)
            : currentScene (std::move (arrangementsCurrentScene))
        {
        }

        bool letsMappingsAct() const noexcept override;

        std::atomic<bool> active{false}, global{false}, ignoreGlobalScenes{false};

    private:
        // Weak: the current scene's own activity is published in it, and a
        // strong reference both ways would keep the two alive for ever.
        const std::weak_ptr<CurrentScene> currentScene;
    };

    /** currentScene: where the owning arrangement publishes its current scene;
        null for a scene outside an arrangement (it then never has a current scene). */
    explicit Scene (const juce::ValueTree& node, std::shared_ptr<Activity::CurrentScene> currentScene = {});
    ~Scene() override;

    /** Message thread. Activating sends the initialisers; deactivating lets the
        instruments end their notes, then sends the exit messages. */
    void setActive (bool shouldBeActive);

    void sendInitialisers();
    void sendExitMessages();

    bool isActive() const noexcept { return activity->active.load(); }
    bool isGlobal() const noexcept { return activity->global.load(); }
    bool ignoresGlobalScenes() const noexcept { return activity->ignoreGlobalScenes.load(); }
    const std::shared_ptr<Activity>& getActivity() const noexcept { return activity; }

    int getNumMappingInputs() const { return mappingInputs.size(); }
    int getNumMappingOutputs() const { return mappingOutputs.size(); }
    std::shared_ptr<MappingInput> getMappingInput (int index) const { return mappingInputs.getPointer (index); }
    std::shared_ptr<MappingOutput> getMappingOutput (int index) const { return mappingOutputs.getPointer (index); }

    /** Empty for an index out of range or a node of no known instrument type. */
    std::shared_ptr<SceneInstrument> getInstrument (int index) const { return instruments.getPointer (index); }
    int getNumInstruments() const { return instruments.size(); }

    //==============================================================================
    // Tree operations of the editors. Each takes an optional undo manager (null:
    // not undoable) and opens no transaction. Message thread.

    static juce::ValueTree createMappingInput (juce::ValueTree scene, juce::UndoManager* undo);
    static juce::ValueTree createMappingOutput (juce::ValueTree scene, juce::UndoManager* undo);
    /** A mapping output, a mapping input and a cord from input port 0; the cord is not undoable. */
    static void createConnectedMapping (juce::ValueTree scene, juce::UndoManager* undo);
    /** Appends a cord unless one with the same three values exists. */
    static void connect (juce::ValueTree scene, juce::int64 inputId, juce::int64 outputId, int port,
                         juce::UndoManager* undo);
    static void addConnectionNode (juce::ValueTree scene, juce::ValueTree cord, juce::UndoManager* undo);
    /** 0 "CHORDMACHINE", 1 "NOTEMATRIX", 2 "NOTEMATRIXLEGACY"; other kinds add a node without "Type". */
    static void addInstrument (juce::ValueTree scene, int kind, juce::UndoManager* undo);
    static void pasteMappingInput (juce::ValueTree scene, const juce::ValueTree& source, bool newId,
                                   juce::UndoManager* undo);
    static void pasteMappingOutput (juce::ValueTree scene, const juce::ValueTree& source, bool newId,
                                    juce::UndoManager* undo);
    static void pasteInstrument (juce::ValueTree scene, const juce::ValueTree& source, juce::UndoManager* undo);
    static void removeNode (juce::ValueTree node, juce::UndoManager* undo);
    /** Removes the node's cords, then the node, so an undo restores the node first. */
    static void removeMappingInput (juce::ValueTree node, juce::UndoManager* undo);
    static void removeMappingOutput (juce::ValueTree node, juce::UndoManager* undo);
    /** Fresh ids for the mapping inputs and outputs of copied nodes, with the cords among them rewritten. */
    static void renewUniqueIds (juce::Array<juce::ValueTree>& nodes);

    /** The "Type" text of an instrument kind; empty outside the table. */
    static juce::String getInstrumentType (int kind);

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

protected:
    void rebuildFromTree() override;

private:
    void retireAll();
    void link (const juce::ValueTree& cord, bool connect);
    std::shared_ptr<SceneInstrument> createInstrument (const juce::ValueTree& node);
    void retireMappingInput (std::shared_ptr<MappingInput> input);
    void retireMappingOutput (std::shared_ptr<MappingOutput> output);
    void retireInstrument (std::shared_ptr<SceneInstrument> instrument);
    void updateFlags();
    bool isOwnList (const juce::ValueTree& node, const juce::Identifier& listType) const;
    template <typename Fn>
    void postSends (Fn shouldSend);

    const std::shared_ptr<Activity> activity;
    DeviceManager* const deviceManager;

    template <typename T>
    using ObjectList = TreeObjectList<T, std::shared_ptr<T>>;

    // One object per node of the scene's lists; an "INSTRUMENT" node of no
    // known type keeps an empty place.
    ObjectList<MappingInput> mappingInputs;
    ObjectList<MappingOutput> mappingOutputs;
    ObjectList<SceneInstrument> instruments;

    JUCE_DECLARE_NON_COPYABLE (Scene)
};
