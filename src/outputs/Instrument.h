#pragma once

#include "core/PropertyOwner.h"
#include "model/InputCombination.h"
#include "model/SceneGate.h"
#include "model/SceneInstrument.h"
#include "outputs/SoundingNotes.h"

#include <atomic>
#include <memory>
#include <vector>

class MidiOutputManager;
class Scene;

/** Base of the scene items that turn input combinations straight into MIDI
    notes (chord machine, note matrix, legacy note matrix). Binds to an
    "INSTRUMENT" node, registers the properties every instrument has, owns the
    instrument's input combinations and the record of its sounding notes, and
    decides whether the instrument may act on input now.

    Threads: construction, tree callbacks and prepareForRemoval on the
    message thread; the combination callbacks, sceneDeactivated and
    detachInputs on the "DeviceManager" thread. Notes leave from both. */
class Instrument : public PropertyOwner,
                   public SceneInstrument,
                   public InputCombination::Listener,
                   public std::enable_shared_from_this<Instrument>
{
public:
    ~Instrument() override;

    /** Whether the scene acts on input now (the acting-scene rule, atomics only). */
    bool isSceneActive() const noexcept { return sceneGate.letsMappingsAct(); }

    /** Not muted, global mute off, and soloed or nothing soloed. */
    bool passesInputGate() const noexcept;

    bool isMuted() const noexcept { return muted.load(); }
    bool isSoloed() const noexcept { return soloed.load(); }

    void sceneDeactivated() override {}

    /** Ends the sounding notes, then stops the combinations from rebuilding. */
    void prepareForRemoval() override;

    /** Stops listening to the combinations and detaches them from the devices. */
    void detachInputs() override;

    const std::vector<std::shared_ptr<InputCombination>>& getInputCombinations() const noexcept
    {
        return inputCombinations;
    }

    /** Notes started and not yet ended (for the views and tests). */
    int getNumSoundingNotes() const { return soundingNotes.getNumSounding(); }

    void inputCombinationMoved (std::shared_ptr<InputCombination>, float) override {}
    void inputCombinationMovementEnded (std::shared_ptr<InputCombination>) override {}
    void inputCombinationTriggered (std::shared_ptr<InputCombination>, float) override {}
    void inputCombinationReleased (std::shared_ptr<InputCombination>) override {}

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

protected:
    /** Registers the common properties with "Type" defaulting to the instrument
        type and creates numCombinations combinations this object listens to.
        Does not bind: each kind binds at the end of its own constructor. */
    Instrument (const juce::Identifier& instrumentType, Scene* owningScene, const SceneGate& gate, int numCombinations);

    /** Reads "Mute" and "Solo" into their atomics; part of each kind's rebuild. */
    void cacheMuteAndSolo();

    /** True once removal began; read under the notes' lock, so no note starts afterwards. */
    bool isRemoved() const noexcept { return removed.load(); }

    int findCombination (const InputCombination* combination) const noexcept;

    /** Not owned; the scene may be gone while the second removal stage runs,
        so only the message thread may use it. */
    Scene* const scene;
    MidiOutputManager* const midiOutputManager;
    std::vector<std::shared_ptr<InputCombination>> inputCombinations;
    SoundingNotes soundingNotes;

private:
    const SceneGate& sceneGate;
    std::atomic<bool> muted{false}, soloed{false}, removed{false};

    JUCE_DECLARE_NON_COPYABLE (Instrument)
};
