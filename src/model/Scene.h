#pragma once

#include "core/PropertyOwner.h"
#include "core/TreeObjectList.h"
#include "model/SceneGate.h"
#include "model/SceneInstrument.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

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
        a freed scene.

        It is kept twice. The message thread's copy (active, global,
        ignoreGlobalScenes and CurrentScene::get) changes at once; the gates'
        copy, which mapping inputs and instruments decide against, changes
        only in jobs on the "DeviceManager" thread (publish). Those run
        between two input values, never while one is handed on: every mapping
        one value reaches is decided against the same scene, and a switch that
        one of them asks for takes effect after all of them. */
    class Activity : public SceneGate
    {
    public:
        /** Where an arrangement publishes its current scene's activity (null
            when it has none), in the message thread's copy and the gates'. */
        struct CurrentScene
        {
            /** Any thread: the current scene as the message thread knows it. */
            std::shared_ptr<const Activity> get() const noexcept { return std::atomic_load (&current); }
            /** Any thread: the current scene the gates decide against. */
            std::shared_ptr<const Activity> getForGates() const noexcept { return std::atomic_load (&gated); }
            /** Message thread: the message thread's copy only; publish hands it to the gates. */
            void set (std::shared_ptr<const Activity> activity) noexcept
            {
                std::atomic_store (&current, std::move (activity));
            }

        private:
            friend class Activity;
            std::shared_ptr<const Activity> current, gated;
        };

        explicit Activity (std::shared_ptr<CurrentScene> arrangementsCurrentScene)
            : currentScene (std::move (arrangementsCurrentScene))
        {
        }

        /** Decided on the gates' copy. */
        bool letsMappingsAct() const noexcept override;

        /** Message thread: hands the message thread's copy of these activities
            and the current scene of the slot (when there is one), as they are
            now, to the gates in one job, so no value sees half of a switch.
            Without a "DeviceManager" thread to post to they are handed over at once. */
        static void publish (const std::vector<std::shared_ptr<Activity>>& activities,
                             const std::shared_ptr<CurrentScene>& slot);

        /** The slot this activity's arrangement publishes in; null outside an arrangement. */
        std::shared_ptr<CurrentScene> getCurrentSceneSlot() const noexcept { return currentScene.lock(); }

        std::atomic<bool> active{false}, global{false}, ignoreGlobalScenes{false};

    private:
        struct State
        {
            bool active, global, ignoreGlobalScenes;
        };

        std::atomic<bool> gatedActive{false}, gatedGlobal{false}, gatedIgnoresGlobalScenes{false};

        // Weak: the current scene's own activity is published in it, and a
        // strong reference both ways would keep the two alive for ever.
        const std::weak_ptr<CurrentScene> currentScene;
    };

    /** currentScene: where the owning arrangement publishes its current scene;
        null for a scene outside an arrangement (it then never has a current scene). */
    explicit Scene (const juce::ValueTree& node, std::shared_ptr<Activity::CurrentScene> currentScene = {});
    ~Scene() override;

    /** Message thread. Activating sends the initialisers; deactivating lets the
        instruments end their notes, then sends the exit messages. Both happen
        in jobs on the "DeviceManager" thread after the gates took the new state. */
    void setActive (bool shouldBeActive);

    /** setActive in two steps, for an arrangement that switches several scenes
        at once and publishes them together between the steps: the message
        thread's flag (true when it changed), then what follows a change. */
    bool changeActive (bool shouldBeActive) noexcept;
    void followActivation();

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
    /** Places of the mapping inputs and outputs by unique id (the first of equal ids). */
    struct Places
    {
        std::unordered_map<juce::int64, int> inputs, outputs;
    };

    /** Wires or unwires a cord's mapping input and output; with places, finds
        them there instead of searching the lists. */
    void link (const juce::ValueTree& cord, bool connect, const Places* places = nullptr);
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
