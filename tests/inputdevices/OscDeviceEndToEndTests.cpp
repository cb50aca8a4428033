// An OSC program drives the generic OSC device, whose input feeds a mapping
// of the current scene to an OSC output: oscsend (liblo-tools, started with an
// argument vector) on one side, oscdump on the other, the program's device
// manager, mapping chain and output in between.

#include "inputdevices/OSCInterface.h"
#include "inputdevices/OscInterfaceIds.h"
#include "model/MappingTestFixture.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OutputDeviceFactory.h"
#include "outputs/OutputIds.h"
#include "outputs/PrivateTempFolder.h"
#include "platform/RuntimeEnvironment.h"
#include "support/OscDump.h"

#include "OscDeviceFixture.h"

using namespace zarvin::test;

namespace
{
constexpr int oscDeviceId = 24601;
} // namespace

/** The mapping chain with real outputs, liblo's tools and two free ports:
    one for the device, one for oscdump. */
struct OscToolsChain : MappingChainTest
{
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        if (!juce::File (oscsendPath).existsAsFile() || !juce::File (OscDump::path).existsAsFile())
            GTEST_SKIP() << "oscsend and oscdump (liblo-tools) are not installed";

        OSCInterface::registerDeviceType();
        outputHost.setMaker ({});

        devicePort = findFreePortWithOffset (0);
        dumpPort = findFreePortWithOffset (0);
        ASSERT_GT (devicePort, 0);
        ASSERT_GT (dumpPort, 0);
    }

    void TearDown() override { OscDestinationManager::deleteInstance(); }

    int devicePort = -1, dumpPort = -1;
};

struct OscDeviceEndToEnd : OscToolsChain
{
    void SetUp() override
    {
        OscToolsChain::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        // A movement input on "/fader" whose raw range is 0..10.
        auto device = makeOscDeviceNode (oscDeviceId, devicePort, "/fader", "OSC_fader");
        device.getChildWithName (OscInterfaceIds::OSCINPUTSET)
            .getChild (0)
            .setProperty (OscInterfaceIds::InputMaxValue, 10.0, nullptr);
        deviceNodes.add (device);
        manager->createDevice (device);
        ASSERT_TRUE (pumpUntil ([&] { return manager->getDevice (oscDeviceId) != nullptr; }));
    }
};

TEST_F (OscDeviceEndToEnd, OscsendDrivesAMappingWhoseOscOutputOscdumpCatches)
{
    auto mappingNode = makeMappingInputNode();
    InputCombination::addInput (mappingNode.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr), oscDeviceId,
                                OscInterfaceIds::deviceType.toString(), "OSC_fader", toInt (InputType::movement));
    auto mapping = makeMappingInput (mappingNode);

    juce::ValueTree outputNode (ModelIds::MAPPINGOUTPUT);
    juce::ValueTree osc (OutputKind::getNodeType (OutputKind::osc));
    osc.setProperty (OutputIds::AddressPattern, "/out", nullptr);
    osc.setProperty (OutputIds::SendPort, dumpPort, nullptr);
    outputNode.appendChild (osc, nullptr);
    auto output = std::make_shared<MappingOutput> (outputNode);
    outputs.add (output);
    connect (*mapping, output);

    PrivateTempFolder temp;
    OscDump dump (dumpPort, temp.get().getChildFile ("oscdump.bin"));
    ASSERT_TRUE (dump.started);

    // oscdump needs a moment to listen (longer on a loaded machine): send until it has caught one.
    const juce::StringArray fader{"127.0.0.1", juce::String (devicePort), "/fader", "f", "2.5"};
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            EXPECT_TRUE (oscsend (fader));
            sync();
            return !floatsSentTo (dump.received()).empty();
        }));

    // Raw 2.5 of 0..10 is a quarter of the movement, which the mapping's
    // output range (0..127 unless set) makes 31.75; an int argument counts as its float.
    const auto quarter = floatsSentTo (dump.received());
    EXPECT_FLOAT_EQ (quarter.front(), 31.75f);

    const auto before = quarter.size();
    ASSERT_TRUE (oscsend ({"127.0.0.1", juce::String (devicePort), "/fader", "i", "10"}));
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            sync();
            return floatsSentTo (dump.received()).size() > before;
        }));
    EXPECT_FLOAT_EQ (floatsSentTo (dump.received()).back(), 127.0f);
}

// The latency comparison's project: its device, mapping input and OSC output,
// read from the file the benchmark uses with its ports filled in, give the
// harness's number back unchanged.
struct LatencyBenchProject : OscToolsChain
{
    void SetUp() override
    {
        OscToolsChain::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        const auto text = juce::File (ZARVIN_BENCH_FIXTURES_DIR)
                              .getChildFile ("osc-device-latency.zarvin")
                              .loadFileAsString()
                              .replace ("@IN_PORT@", juce::String (devicePort))
                              .replace ("@OUT_PORT@", juce::String (dumpPort));
        project = juce::ValueTree::fromXml (text);
        ASSERT_TRUE (project.isValid());
    }

    juce::ValueTree scene() const
    {
        return project.getChildWithName (ModelIds::ARRANGEMENTMANAGER)
            .getChildWithName (ModelIds::ARRANGEMENT)
            .getChildWithName (ModelIds::SCENE);
    }

    juce::ValueTree project;
};

TEST_F (LatencyBenchProject, TheHarnessNumberComesBackUnchanged)
{
    const auto device = project.getChildWithName (ModelIds::DEVICEMANGER).getChildWithName (ModelIds::DEVICE);
    ASSERT_EQ (device[DeviceIds::DeviceType].toString(), OscInterfaceIds::deviceType.toString());
    deviceNodes.add (device);
    manager->createDevice (device);
    const int id = device[DeviceIds::DeviceUniqueId];
    ASSERT_TRUE (pumpUntil ([&] { return manager->getDevice (id) != nullptr; }));

    auto mapping = makeMappingInput (scene().getChildWithName (ModelIds::MAPPINGINPUTLIST).getChild (0));
    auto output = std::make_shared<MappingOutput> (scene().getChildWithName (ModelIds::MAPPINGOUTPUTLIST).getChild (0));
    outputs.add (output);
    connect (*mapping, output);

    PrivateTempFolder temp;
    OscDump dump (dumpPort, temp.get().getChildFile ("oscdump.bin"));
    ASSERT_TRUE (dump.started);

    // The harness sends sequence numbers and negative probes; both come back as sent.
    for (const auto* number : {"4242", "-17"})
    {
        const auto before = floatsSentTo (dump.received(), "/mapped/bend").size();
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                EXPECT_TRUE (oscsend ({"127.0.0.1", juce::String (devicePort), "/glove/bend", "f", number}));
                sync();
                return floatsSentTo (dump.received(), "/mapped/bend").size() > before;
            }));
        EXPECT_NEAR (floatsSentTo (dump.received(), "/mapped/bend").back(), juce::String (number).getFloatValue(),
                     0.01f);
    }
}
