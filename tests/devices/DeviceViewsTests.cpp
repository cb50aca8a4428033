// A device's views come from the views registered for its family, through
// the engine host; without them the device has none. The engine alone is
// linked here: no view is ever made.

#include "core/EngineHost.h"
#include "devices/Device.h"
#include "devices/DeviceViews.h"
#include "support/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
const juce::Identifier plainType{"PlainDevice"};

/** A device that keeps the views its family's registry gives. */
class PlainDevice : public Device
{
public:
    explicit PlainDevice (const juce::ValueTree& node)
        : Device (plainType, "Plain")
    {
        addOutput ("LED", "LED Colour", "ff0000");
        giveOutputEditors();
        setTree (node);
    }

    void sendOutput (const juce::Identifier&, juce::var, float) override {}
    void connect() override {}

protected:
    void rebuildFromTree() override {}
};

/** A host whose registry the test fills. */
struct RegistryHost : EngineHost
{
    const DeviceViewRegistry* getDeviceViews() const override { return &registry; }

    DeviceViewRegistry registry;
};
} // namespace

TEST (DeviceViewsTest, WithoutRegisteredViewsADeviceShowsNothing)
{
    PlainDevice device (zarvin::test::makeDeviceNode (plainType, 12001));

    EXPECT_TRUE (device.getIconPath().isEmpty());
    EXPECT_EQ (device.createDeviceComponent(), nullptr);
    EXPECT_EQ (device.createOutputComponent ("LED", {}), nullptr);
    ASSERT_EQ (device.getNumOutputs(), 1);
    EXPECT_EQ (device.getOutput (0)->getComponent(), nullptr);
}

TEST (DeviceViewsTest, ADeviceAsksTheViewsOfItsOwnFamily)
{
    RegistryHost host;
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
    std::vector<juce::String> asked;

    DeviceViews views;
    views.icon = [&] (const Device& device)
    {
        asked.push_back ("icon " + juce::String (device.getDeviceUniqueId()));
        return square;
    };
    views.makeTile = [&] (Device&) -> DeviceComponent*
    {
        asked.push_back ("tile");
        return nullptr;
    };
    views.makeOutputSummary = [&] (Device&, const juce::Identifier& id, const juce::ValueTree&) -> juce::Component*
    {
        asked.push_back ("summary " + id.toString());
        return nullptr;
    };
    views.giveOutputEditors = [&] (Device& device)
    { asked.push_back ("editors for " + juce::String (device.getNumOutputs()) + " output(s)"); };
    host.registry.add (plainType, views);
    host.registry.add ("OtherDevice", DeviceViews{[&] (const Device&)
                                                  {
                                                      asked.push_back ("other family");
                                                      return juce::Path();
                                                  }});

    EngineHost::Scoped installed (host);
    PlainDevice device (zarvin::test::makeDeviceNode (plainType, 12002));

    EXPECT_EQ (device.getIconPath(), square);
    EXPECT_EQ (device.createDeviceComponent(), nullptr);
    EXPECT_EQ (device.createOutputComponent ("LED", {}), nullptr);

    // The editors are given once the outputs exist, while the device is made.
    EXPECT_EQ (asked, (std::vector<juce::String>{"editors for 1 output(s)", "icon 12002", "tile", "summary LED"}));
    EXPECT_EQ (host.registry.find ("UnknownDevice"), nullptr);
}
