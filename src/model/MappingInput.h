#pragma once

#include "core/PropertyOwner.h"
#include "core/SafelyDeleted.h"
#include "model/InputCombination.h"
#include "model/RangeMapping.h"

#include <atomic>
#include <memory>

class MappingOutput;
class SceneGate;

/** The left-hand node of a scene's patch: bound to one "MAPPINGINPUT" node,
    it owns an InputCombination, turns what the combination reports into
    output values (range, warp and threshold for Movement; Trigger, Toggle or
    Gate for events and qualifiers) and sends them to the mapping outputs its
    patch cords lead to: port 0 the main outputs, port 1 the alternative ones.
    Always held through std::shared_ptr; removed in stages (markForDeletion on
    the message thread, prepareForDeletion on the "DeviceManager" thread, then
    released on the message thread).

    Threads: construction, tree callbacks, connect / disconnect requests and
    the static name and kind helpers on the message thread; the combination
    callbacks, sendValue, sendAltValue and prepareForDeletion on the
    "DeviceManager" thread. */
class MappingInput : public PropertyOwner,
                     public InputCombination::Listener,
                     public SafelyDeleted,
                     public std::enable_shared_from_this<MappingInput>
{
public:
    enum ToggleMode
    {
        trigger = 0,
        toggle = 1,
        gate = 2
    };

    /** Activity notices are announced at most this often per port. */
    static constexpr int activityNoticeMs = 300;

private:
    struct CreationKey
    {
        explicit CreationKey() = default;
    };

public:
    /** Makes a mapping input bound to node. scene may be null: such a mapping
        input never sends. The object is owned by a shared_ptr before it starts
        listening, because values reach it on the "DeviceManager" thread from
        that moment on. */
    static std::shared_ptr<MappingInput> create (const juce::ValueTree& node, SceneGate* scene);

    MappingInput (CreationKey, SceneGate* scene);
    ~MappingInput() override;

    static juce::int64 createUniqueId();

    juce::int64 getUniqueId() const noexcept { return uniqueId.load(); }
    const std::shared_ptr<InputCombination>& getInputCombination() const noexcept { return combination; }

    /** Message thread: wires or unwires an output on the "DeviceManager"
        thread. Port 0 is the main outputs, port 1 the alternative outputs;
        other ports do nothing. */
    void connectOutput (std::shared_ptr<MappingOutput> output, int port);
    void disconnectOutput (std::shared_ptr<MappingOutput> output, int port);

    /** "DeviceManager" thread: sends to the main or the alternative outputs,
        when the scene lets mappings act. */
    void sendValue (float value);
    void sendAltValue (float value);

    /** Removal, first stage (message thread): the combination stops rebuilding. */
    int32_t markForDeletion() override;
    /** Removal, second stage ("DeviceManager" thread): no value reaches this object afterwards. */
    void prepareForDeletion() override;

    /** "Type" := 1 when the combination holds a Movement input, else 0
        (announced even when it stays 0). No undo. */
    static void updateType (juce::ValueTree mappingInputNode);

    /** "Name" from the names of the inputs, while "ShouldAutoGenerateName" is
        set. Devices are looked up in the project's "DEVICEMANGER" node: an
        input of a device the project no longer has reads "[removed device
        input]"; while a device of the project is not running yet the name
        stays as it is. No undo. */
    static void updateGeneratedName (juce::ValueTree mappingInputNode);

    //==============================================================================
    void inputCombinationMoved (std::shared_ptr<InputCombination> combination, float value) override;
    void inputCombinationMovementEnded (std::shared_ptr<InputCombination> combination) override;
    void inputCombinationTriggered (std::shared_ptr<InputCombination> combination, float strength) override;
    void inputCombinationReleased (std::shared_ptr<InputCombination> combination) override;

protected:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void rebuildFromTree() override;

private:
    using OutputList = juce::Array<std::shared_ptr<MappingOutput>>;

    bool takeOverProperty (const juce::Identifier& property);
    void updateThreshold();
    bool sceneLetsMappingsAct() const noexcept;
    void sendToOutputs (const OutputList& outputs, float value);
    void postActivityNotice (std::atomic<bool>& pending, const juce::Identifier& sent, const juce::Identifier& ended);
    void changeConnection (std::shared_ptr<MappingOutput> output, int port, bool connect);
    OutputList* getOutputList (int port) noexcept;

    SceneGate* const scene;
    RangeMapping range;
    std::shared_ptr<InputCombination> combination;
    OutputList mainOutputs, altOutputs;
    std::atomic<juce::int64> uniqueId{0};
    std::atomic<float> outputValue{127.0f}, altOutputValue{0.0f};
    std::atomic<bool> toggleState{false};
    std::atomic<bool> outputVelocitySensitive{true}, altOutputVelocitySensitive{true};
    std::atomic<int> toggleMode{trigger};
    std::atomic<float> previousMovementValue{0.0f}, lastSentMovementValue{0.0f};
    std::atomic<bool> shouldSendResetMessages{false};
    std::atomic<float> resetValue{0.0f};
    std::atomic<int> inputValueMode{0};
    std::atomic<bool> thresholdEnabled{false};
    std::atomic<float> threshold{0.5f};
    bool thresholdAbove = false; // "DeviceManager" thread only; kept across rebuilds
    std::atomic<float> onsetValue{127.0f}, releaseValue{0.0f};
    std::atomic<bool> sendOnOnset{true}, sendOnRelease{false};
    std::atomic<bool> mainNoticePending{false}, altNoticePending{false};

    JUCE_DECLARE_NON_COPYABLE (MappingInput)
};

/** The mapping input last announced with "selectedAsCurrentMappingInput";
    compared by identity only, never dereferenced. */
extern std::atomic<const MappingInput*> currentMappingInput;
/** The last trigger strength the current mapping input received, before any threshold. */
extern std::atomic<float> currentMappingInputStrength;
/** The last Movement value the current mapping input received, before the range mapping. */
extern std::atomic<float> currentMappingInputMovement;
