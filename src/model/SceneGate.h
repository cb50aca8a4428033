#pragma once

/** What a mapping input asks of its scene before it sends: whether the scene
    acts on device input now. The scene implements it with actsOnDeviceInput;
    read on the "DeviceManager" thread, so implementations read atomics only. */
class SceneGate
{
public:
    virtual ~SceneGate() = default;

    virtual bool letsMappingsAct() const noexcept = 0;

    /** The acting-scene rule. An active scene acts; an inactive scene acts
        only when it is global, and then unless the arrangement's current scene
        ignores global scenes (an arrangement without a current scene ignores
        nothing). */
    static constexpr bool actsOnDeviceInput (bool isActive, bool isGlobal, bool hasCurrentScene,
                                             bool currentSceneIgnoresGlobalScenes) noexcept
    {
        if (isActive)
            return true;

        if (!isGlobal)
            return false;

        return !hasCurrentScene || !currentSceneIgnoresGlobalScenes;
    }
};
