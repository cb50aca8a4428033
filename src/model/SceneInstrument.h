#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

class Scene;
class SceneGate;

/** What a scene needs of the instruments it owns ("INSTRUMENT" nodes): the
    removal stages and the notice that the scene went inactive. The instrument
    classes implement it and register their maker with setFactory. */
class SceneInstrument
{
public:
    virtual ~SceneInstrument() = default;

    /** "DeviceManager" thread, once the scene's gate has closed: the scene
        stopped being current; instruments end their notes. */
    virtual void sceneDeactivated() = 0;

    /** Removal, first stage (message thread): input combinations stop rebuilding. */
    virtual void prepareForRemoval() = 0;

    /** Removal, second stage ("DeviceManager" thread): no value reaches the instrument afterwards. */
    virtual void detachInputs() = 0;

    /** Makes the instrument of an "INSTRUMENT" node by its "Type" ("NOTEMATRIX",
        "CHORDMACHINE", "NOTEMATRIXLEGACY"); nullptr for any other type. The
        gate tells the instrument whether its scene acts; it outlives the
        instrument's second removal stage. */
    using Factory = std::function<std::shared_ptr<SceneInstrument> (const juce::ValueTree& node, Scene& scene,
                                                                    const SceneGate& gate)>;

    /** Installs the maker (an empty function: no instrument is made). Message thread. */
    static void setFactory (Factory factory);
    static const Factory& getFactory();
};
