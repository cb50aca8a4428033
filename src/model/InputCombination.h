#pragma once

#include "core/PropertyOwner.h"
#include "devices/DeviceInput.h"
#include "model/InputIdentifier.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

/** The set of device inputs that act together as one trigger or one
    controller. Bound to one "INPUTCOMBINATION" node; owns one InputIdentifier
    per "INPUTIDENTIFIER" child, listens to the device inputs they name and
    tells its listeners when it moved, stopped moving, was triggered or was
    released. Always created with std::make_shared.

    Threads: binding, tree callbacks and the static node editors on the
    message thread; device values, listener calls, detachFromDevices and
    removeListener on the "DeviceManager" thread; addListener on either. */
class InputCombination : public PropertyOwner,
                         public DeviceInput::Listener,
                         public std::enable_shared_from_this<InputCombination>
{
public:
    /** All four calls arrive on the "DeviceManager" thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A Movement value while the combination is active. */
        virtual void inputCombinationMoved (std::shared_ptr<InputCombination> combination, float value) = 0;
        /** The combination carrying Movement values stopped being active. */
        virtual void inputCombinationMovementEnded (std::shared_ptr<InputCombination> combination) = 0;
        /** Became active through an Event (its strength) or through qualifiers alone (1.0). */
        virtual void inputCombinationTriggered (std::shared_ptr<InputCombination> combination, float strength) = 0;
        /** A qualifier-only combination stopped being active, or 250 ms passed after an Event trigger. */
        virtual void inputCombinationReleased (std::shared_ptr<InputCombination> combination) = 0;
    };

    /** An Event input counts as on for this long after its latest hit; the
        combination triggers at most once in this time. */
    static constexpr int eventWindowMs = 100;
    /** Time from an Event trigger to its release. */
    static constexpr int eventReleaseDelayMs = 250;

    InputCombination();
    ~InputCombination() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** True when every Event and Qualifier input is on; Movement and
        Qualifier Set inputs do not count. "DeviceManager" thread. */
    bool isActive() const noexcept;

    bool reachesEventThreshold (float strength) const noexcept { return strength >= getEventThreshold(); }
    float getEventThreshold() const noexcept { return eventThreshold.load (std::memory_order_relaxed); }

    /** Stops all rebuilding; set by the owner's removal on the message thread. */
    void setShuttingDown() noexcept { shuttingDown = true; }
    bool isShuttingDown() const noexcept { return shuttingDown.load(); }

    /** False after a resolution found no running device input. */
    bool isValid() const noexcept { return !invalid.load(); }

    /** "DeviceManager" thread: stops listening to every device input and drops the identifiers. */
    void detachFromDevices();

    /** "DeviceManager" thread: the identifiers whose inputs were found. */
    int getNumIdentifiers() const noexcept { return identifiers.size(); }

    //==============================================================================
    /** Adds an input to a combination node under the rules that keep a
        combination playable: at most one Movement input and never a Movement
        together with an Event; a new Event or Qualifier replaces one of its
        own kind from the same device and input set. No undo. */
    static void addInput (juce::ValueTree combinationNode, int deviceUniqueId, const juce::String& deviceType,
                          const juce::String& inputId, int inputType);

    /** True when every input is a Qualifier, also when there is none. */
    static bool containsOnlyQualifiers (const juce::ValueTree& combinationNode);

    static void removeInputsOfSameSet (juce::ValueTree& combinationNode, int deviceUniqueId, int setId, int inputType);
    static void removeInputsOfType (juce::ValueTree& combinationNode, int inputType);

    //==============================================================================
    void deviceInputReceived (int deviceUniqueId, const juce::String& identifier,
                              const DeviceInputValue& value) override;
    void deviceInputRemoved (int deviceUniqueId) override;
    void deviceInputsChanged() override;

protected:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void rebuildFromTree() override;

private:
    void validate();
    /** "Valid" and the flag the "DeviceManager" thread reads. Message thread. */
    void setValid (bool valid);
    void addIdentifier (const juce::ValueTree& child);
    void removeIdentifier (const juce::ValueTree& child);
    void postRebuild();

    bool isActiveAt (double nowMs) const noexcept;
    bool isTriggerLocked (double nowMs) const noexcept { return nowMs < triggerLockEndMs; }
    void qualifierStep (bool pressed, InputIdentifier& identifier);
    void eventStep (float strength, InputIdentifier& identifier);
    void movementStep (float value);
    void scheduleRelease();

    template <typename Call>
    void callListeners (Call&& call);

    juce::Array<std::shared_ptr<InputIdentifier>> identifiers;
    // Copy-on-write: a change publishes a new list, a dispatch walks the list it
    // loaded, so neither thread ever waits for the other.
    using ListenerList = std::vector<Listener*>;
    std::shared_ptr<const ListenerList> listeners = std::make_shared<const ListenerList>();
    void changeListeners (const std::function<void (ListenerList&)>& change);
    bool isListening (Listener* listener) const;
    std::atomic<bool> invalid{false};
    double triggerLockEndMs = std::numeric_limits<double>::lowest();
    bool movementActive = false;
    std::atomic<float> eventThreshold{0.4f};
    std::atomic<bool> shuttingDown{false};

    // Message thread: whether resolution jobs may have left identifiers on the
    // device thread, and whether a rebuild will resolve every child anyway.
    bool mayHoldIdentifiers = false;
    bool rebuildPending = false;

    JUCE_DECLARE_NON_COPYABLE (InputCombination)
};
