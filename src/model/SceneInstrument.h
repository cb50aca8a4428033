#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class Scene;
class SceneGate;

/** What a scene needs of the instruments it owns ("INSTRUMENT" nodes): the
    removal stages and the notice that the scene went inactive. The instrument
    classes implement it; the engine host makes them (EngineHost::makeInstrument). */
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
};
