// A scripted hand tracker drives the tracker device made by the device
// manager, whose palm height and upward drum hits feed mappings of the
// current scene to recording outputs: the tracker's thread, the
// "DeviceManager" thread and the mapping chain in between.

#include "FakeHandTracker.h"

#include "inputdevices/LeapMotion.h"
#include "inputdevices/LeapMotionIds.h"
#include "model/MappingTestFixture.h"

#include <algorithm>

using namespace zarvin::test;

namespace
{
constexpr int trackerId = 24680;

HandTracker::Frame handAt (float height, float upwardSpeed = 0.0f)
{
    auto pose = FakeHandTracker::pose();
    pose.palmPosition = {0.0f, height, 0.0f};
    pose.palmVelocity = {0.0f, upwardSpeed, 0.0f};
    return FakeHandTracker::frameWith ({pose});
}
} // namespace

struct TrackerEndToEnd : MappingChainTest
{
    void SetUp() override
    {
        LeapMotion::registerDeviceType();

        juce::ValueTree device (ModelIds::DEVICE);
        device.setProperty (DeviceIds::DeviceType, LeapMotionIds::deviceType.toString(), nullptr);
        device.setProperty (DeviceIds::DeviceUniqueId, trackerId, nullptr);
        deviceNodes.add (device);
        manager->createDevice (device);
        ASSERT_TRUE (pumpUntil ([&] { return manager->getDevice (trackerId) != nullptr; }));
    }

    std::shared_ptr<MappingOutput> mapInput (const juce::String& input, InputType type)
    {
        auto node = makeMappingInputNode();
        InputCombination::addInput (node.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr), trackerId,
                                    LeapMotionIds::deviceType.toString(), input, toInt (type));
        auto mapping = makeMappingInput (node);
        auto output = makeMappingOutput();
        connect (*mapping, output);
        return output;
    }

    FakeHandTracker tracker;
};

TEST_F (TrackerEndToEnd, PalmHeightAndDrumHitsReachTheirMappings)
{
    const auto height = mapInput ("HeightPosition", InputType::movement);
    const auto drum = mapInput ("DrumHitUp", InputType::event);

    tracker.deliver ({handAt (100.0f), handAt (250.0f), handAt (400.0f)});
    sync();
    EXPECT_TRUE (valuesOf (*drum).empty());

    auto heights = valuesOf (*height);
    heights.erase (std::unique (heights.begin(), heights.end()), heights.end());
    ASSERT_EQ (heights.size(), 3u);
    EXPECT_NEAR (heights[0], 0.2f * 127.0f, 1e-3f);
    EXPECT_NEAR (heights[1], 0.5f * 127.0f, 1e-3f);
    EXPECT_NEAR (heights[2], 0.8f * 127.0f, 1e-3f);

    // The upward movement hits once however long it lasts.
    tracker.deliver ({handAt (400.0f, 450.0f), handAt (400.0f, 900.0f)});
    sync();
    const auto hits = valuesOf (*drum);
    ASSERT_FALSE (hits.empty());
    tracker.deliver ({handAt (400.0f, 900.0f)});
    sync();
    EXPECT_EQ (valuesOf (*drum), hits);

    // A lost hand is no movement: the height stays where it was.
    const auto sent = valuesOf (*height).size();
    tracker.deliver (FakeHandTracker::emptyFrame());
    sync();
    EXPECT_EQ (valuesOf (*height).size(), sent);
}
