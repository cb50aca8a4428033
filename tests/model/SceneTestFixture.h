#pragma once

#include "MappingTestFixture.h"
#include "model/Arrangement.h"
#include "model/ArrangementManager.h"
#include "model/ProjectFiles.h"
#include "model/Scene.h"
#include "model/SoloManager.h"
#include "outputs/OutputDeviceFactory.h"
#include "outputs/OutputIds.h"
#include "support/EngineTestHost.h"

#include <mutex>
#include <vector>

namespace zarvin::test
{

/** The values every output sent, in the order they were sent, across outputs. */
struct SendLog
{
    void add (float value)
    {
        std::lock_guard<std::mutex> lock (mutex);
        values.push_back (value);
    }

    std::vector<float> take()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (values, {});
    }

    std::mutex mutex;
    std::vector<float> values;
};

/** A recording output that also writes into one log shared by all outputs. */
class LoggingOutput : public RecordingOutput
{
public:
    LoggingOutput (const juce::ValueTree& node, bool actsDuringGlobalMute, SendLog& logToUse)
        : RecordingOutput (node, actsDuringGlobalMute)
        , log (logToUse)
    {
    }

    void sendValue (float value) override
    {
        RecordingOutput::sendValue (value);
        log.add (value);
    }

private:
    SendLog& log;
};

/** The mapping-chain fixture with scenes, arrangements and the solo manager:
    outputs log into one shared log; the managers go before the device manager. */
struct SceneTest : MappingChainTest
{
    SceneTest()
    {
        host.useArrangementManager();
        outputHost.setMaker (
            [this] (OutputKind::Number kind, const juce::ValueTree& node) -> std::shared_ptr<OutputDevice>
            {
                // Scene switches are real: they act on the arrangement.
                if (kind == OutputKind::sceneSwitch)
                    return createOutputDevice (node);

                return std::make_shared<LoggingOutput> (node, kind == OutputKind::globalMute, log);
            });
    }

    ~SceneTest() override
    {
        scenes.clear();
        ArrangementManager::deleteInstance();
        SoloManager::deleteInstance();
        sync();
        pumpFor (5);
    }

    /** A "SCENE" node whose mapping outputs hold one MIDI output each; the
        outputs send their number (OutputValue) when they fire. */
    static juce::ValueTree makeSceneNode (std::initializer_list<int> outputValues = {})
    {
        juce::ValueTree scene (ModelIds::SCENE);

        for (const auto& type : {ModelIds::MAPPINGINPUTLIST, ModelIds::MAPPINGOUTPUTLIST, ModelIds::CONNECTEDNODELIST,
                                 ModelIds::INSTRUMENTLIST})
            scene.appendChild (juce::ValueTree (type), nullptr);

        auto outputs = scene.getChildWithName (ModelIds::MAPPINGOUTPUTLIST);

        for (int value : outputValues)
            outputs.appendChild (makeMappingOutputNode (value), nullptr);

        return scene;
    }

    static juce::ValueTree makeMappingOutputNode (int outputValue, bool initialiser = false, bool exitMessage = false)
    {
        juce::ValueTree node (ModelIds::MAPPINGOUTPUT);
        node.setProperty (ModelIds::OutputValue, outputValue, nullptr);
        node.setProperty (ModelIds::Initialiser, initialiser, nullptr);
        node.setProperty (ModelIds::ExitMessage, exitMessage, nullptr);
        node.appendChild (juce::ValueTree (OutputIds::MIDIOUTPUT), nullptr);
        return node;
    }

    static juce::ValueTree list (const juce::ValueTree& scene, const juce::Identifier& type)
    {
        return scene.getChildWithName (type);
    }

    /** A mapping input on the test device's input, appended to the scene's list. */
    juce::ValueTree addMappingInput (juce::ValueTree scene, const juce::String& inputName = "Pitch",
                                     InputType type = InputType::movement)
    {
        auto node = makeMappingInputNode();
        addInput (node, inputName, type);
        list (scene, ModelIds::MAPPINGINPUTLIST).appendChild (node, nullptr);
        sync();
        return node;
    }

    static juce::int64 idOf (const juce::ValueTree& node) { return node.getProperty (ModelIds::UniqueId); }

    Scene& makeScene (const juce::ValueTree& node, std::shared_ptr<Scene::Activity::CurrentScene> current = {})
    {
        auto* scene = scenes.add (std::make_unique<Scene> (node, std::move (current)));
        sync();
        return *scene;
    }

    /** A project root with an arrangement manager bound to it. */
    ArrangementManager& bindProject (const juce::ValueTree& arrangementManagerNode)
    {
        root = juce::ValueTree (ModelIds::ZARVIN);
        root.appendChild (arrangementManagerNode, nullptr);
        ArrangementManager::bindProject (arrangementManagerNode);
        sync();
        return *ArrangementManager::getInstance();
    }

    /** The same through the project loader, which hands the arrangement
        manager its node as opening a project does. */
    ArrangementManager& loadProjectWith (const juce::ValueTree& arrangementManagerNode)
    {
        juce::ValueTree project (ModelIds::ZARVIN);
        project.appendChild (arrangementManagerNode, nullptr);
        host.arrangementsBinder = &ArrangementManager::bindProject;
        root = ProjectFiles::loadProject (project);
        host.arrangementsBinder = {};
        sync();
        return *ArrangementManager::getInstance();
    }

    SendLog log;
    juce::OwnedArray<Scene> scenes;
    juce::ValueTree root;
};

} // namespace zarvin::test
