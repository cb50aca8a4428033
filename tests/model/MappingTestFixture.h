#pragma once

#include "ManualMappingClock.h"
#include "core/ModelIds.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "model/InputCombination.h"
#include "model/MappingInput.h"
#include "model/MappingOutput.h"
#include "model/SceneGate.h"
#include "outputs/OutputDevice.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"
#include "support/OutputMakerHost.h"
#include "support/TestDevice.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace zarvin::test
{

/** An output that records every value that passes the gates. */
class RecordingOutput : public OutputDevice
{
public:
    RecordingOutput (const juce::ValueTree& node, bool actsDuringGlobalMute)
        : OutputDevice (node.getType())
        , globalMuteKind (actsDuringGlobalMute)
    {
        setTree (node);
    }

    void sendValue (float value) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        values.push_back (value);
    }

    bool ignoresGlobalMute() const override { return globalMuteKind; }

    std::vector<float> getValues() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return values;
    }

protected:
    void rebuildFromTree() override
    {
        // Like the global-mute output, that kind follows neither its mute nor its solo.
        if (!globalMuteKind)
            bindMuteAndSolo (getTree());
    }

private:
    const bool globalMuteKind;
    mutable std::mutex mutex;
    std::vector<float> values;
};

/** A scene whose acting state the test sets. */
struct TestScene : SceneGate
{
    bool letsMappingsAct() const noexcept override { return acting.load(); }
    std::atomic<bool> acting{true};
};

/** A fresh device manager per test with one running MappingTestDevice, a
    manual mapping clock, recording outputs and helpers that wait for the
    "DeviceManager" thread. */
struct MappingChainTest : ::testing::Test
{
    static constexpr int deviceId = 20001;

    MappingChainTest()
    {
        DeviceManager::registerDeviceType (MappingTestDevice::typeName.toString(), "Mapping Test Device",
                                           [] (const juce::ValueTree& node)
                                           { return std::make_shared<MappingTestDevice> (node); });
        manager = DeviceManager::getInstance();
        OutputDevice::setSoloCount (0);
        OutputDevice::setGlobalMuteIsOn (false);
    }

    ~MappingChainTest() override
    {
        for (auto& input : inputs)
            retire (input);

        inputs.clear();
        outputs.clear();
        DeviceManager::deleteInstance();
        pumpFor (5);
        OutputDevice::setSoloCount (0);
        OutputDevice::setGlobalMuteIsOn (false);
    }

    /** Starts a MappingTestDevice and waits until it runs. */
    std::shared_ptr<Device> startDevice (int id = deviceId, char hand = ' ')
    {
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, MappingTestDevice::typeName.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, id, nullptr);

        if (hand != ' ')
            node.setProperty (MappingTestDevice::handProperty, (int) hand, nullptr);

        deviceNodes.add (node);
        manager->createDevice (node);
        EXPECT_TRUE (pumpUntil ([&] { return manager->getDevice (id) != nullptr; }));
        return manager->getDevice (id);
    }

    void stopDevice (int id = deviceId)
    {
        manager->removeDevice (id);
        EXPECT_TRUE (pumpUntil ([&] { return manager->getDevice (id) == nullptr; }));
    }

    /** Waits until every job posted so far has run, the values queued so far
        have been handed on, and what those posted to the message thread ran. */
    void sync()
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        manager->callOnDeviceThreadWithoutDropping (
            [this, done]
            {
                // A pass runs one job, then drains the queues: the second job runs after that drain.
                manager->callOnDeviceThreadWithoutDropping (
                    [done] { juce::MessageManager::callAsync ([done] { *done = true; }); });
            });
        EXPECT_TRUE (pumpUntil ([done] { return done->load(); }));
    }

    /** Sets a device input's value and waits until it went through the chain. */
    void feed (const juce::String& inputName, float value, int id = deviceId)
    {
        manager->getDevice (id)->setInputValue (juce::Identifier (inputName), value);
        sync();
    }

    /** Moves the clock on, runs what fell due and waits for the jobs it posted. */
    void advance (double ms)
    {
        clock.advance (ms);
        sync();
    }

    static juce::ValueTree
    makeMappingInputNode (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties = {})
    {
        juce::ValueTree node (ModelIds::MAPPINGINPUT);

        for (const auto& [name, value] : properties)
            node.setProperty (name, value, nullptr);

        return node;
    }

    static void addInput (juce::ValueTree mappingInputNode, const juce::String& inputName, InputType type,
                          int id = deviceId)
    {
        InputCombination::addInput (mappingInputNode.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr), id,
                                    MappingTestDevice::typeName.toString(), inputName, toInt (type));
    }

    /** Builds a mapping input on the node, waits until its inputs are resolved. */
    std::shared_ptr<MappingInput> makeMappingInput (const juce::ValueTree& node, SceneGate* sceneGate = nullptr)
    {
        auto input = MappingInput::create (node, sceneGate != nullptr ? sceneGate : &scene);
        inputs.add (input);
        sync();
        return input;
    }

    /** Starts the test device and builds a mapping input on one of its inputs. */
    std::shared_ptr<MappingInput>
    startWithInput (const juce::String& inputName, InputType type,
                    std::initializer_list<std::pair<juce::Identifier, juce::var>> properties = {})
    {
        startDevice();
        auto node = makeMappingInputNode (properties);
        addInput (node, inputName, type);
        return makeMappingInput (node);
    }

    /** A mapping output with one recording output of the given kind. */
    std::shared_ptr<MappingOutput> makeMappingOutput (OutputKind::Number kind = OutputKind::midi)
    {
        juce::ValueTree node (ModelIds::MAPPINGOUTPUT);
        node.appendChild (juce::ValueTree (OutputKind::getNodeType (kind)), nullptr);
        auto output = std::make_shared<MappingOutput> (node);
        outputs.add (output);
        return output;
    }

    static std::shared_ptr<RecordingOutput> recorder (const MappingOutput& output, int index = 0)
    {
        return std::dynamic_pointer_cast<RecordingOutput> (output.getOutput (index));
    }

    static std::vector<float> valuesOf (const MappingOutput& output, int index = 0)
    {
        auto r = recorder (output, index);
        return r != nullptr ? r->getValues() : std::vector<float>{};
    }

    void connect (MappingInput& input, const std::shared_ptr<MappingOutput>& output, int port = 0)
    {
        input.connectOutput (output, port);
        sync();
    }

    /** Two new mapping outputs, wired to port 0 and port 1 of the input. */
    std::pair<std::shared_ptr<MappingOutput>, std::shared_ptr<MappingOutput>> connectMainAndAlt (MappingInput& input)
    {
        auto main = makeMappingOutput();
        auto alt = makeMappingOutput();
        connect (input, main, 0);
        connect (input, alt, 1);
        return {main, alt};
    }

    /** Removes a mapping input in its three stages. */
    void retire (const std::shared_ptr<MappingInput>& input)
    {
        input->markForDeletion();
        manager->callOnDeviceThreadWithoutDropping ([input] { input->prepareForDeletion(); });
        sync();
    }

    // Outputs record what they are sent, unless a test makes others.
    OutputMakerHost outputHost{[] (OutputKind::Number kind, const juce::ValueTree& node)
                               { return std::make_shared<RecordingOutput> (node, kind == OutputKind::globalMute); }};
    /** What else the engine asks of its host; made before the device manager and
        gone after it, as its thread asks (feedback outputs, for one). */
    EngineTestHost host;
    ManualMappingClock clock;
    DeviceManager* manager = nullptr;
    TestScene scene;
    juce::Array<juce::ValueTree> deviceNodes;
    juce::Array<std::shared_ptr<MappingInput>> inputs;
    juce::Array<std::shared_ptr<MappingOutput>> outputs;
};

} // namespace zarvin::test
