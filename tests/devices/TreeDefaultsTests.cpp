/*
 * Checks applyTo(), which brings a juce::ValueTree node to a fixed set of properties: present
 * values stay, missing ones take their default, and properties without a default are removed. An
 * invalid tree stays invalid.
 */
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/TreeDefaults.h"

#include <gtest/gtest.h>

namespace
{
TreeDefaults deviceListDefaults()
{
    TreeDefaults defaults{ModelIds::DEVICEMANGER, {}};
    defaults.defaults.set (DeviceIds::CurrentDevice, -1);
    return defaults;
}
} // namespace

TEST (TreeDefaults, KeepsPresentValuesAndDropsEverythingElse)
{
    juce::ValueTree node (ModelIds::DEVICEMANGER);
    node.setProperty ("X", 1, nullptr);
    node.setProperty (DeviceIds::CurrentDevice, 2, nullptr);

    deviceListDefaults().applyTo (node);

    ASSERT_EQ (node.getNumProperties(), 1);
    EXPECT_EQ ((int) node[DeviceIds::CurrentDevice], 2);
}

TEST (TreeDefaults, MissingValuesTakeTheirDefaultsInOrder)
{
    TreeDefaults defaults{"ROOT", {}};
    defaults.defaults.set ("B", 2);
    defaults.defaults.set ("A", "a");
    juce::ValueTree node ("ROOT");
    node.setProperty ("A", "kept", nullptr);

    defaults.applyTo (node);

    ASSERT_EQ (node.getNumProperties(), 2);
    // "A" was there first, yet "B" leads: the order is that of the defaults and not that of the
    // node. Code that walks the properties by index can thus rely on it.
    EXPECT_EQ (node.getPropertyName (0), juce::Identifier ("B"));
    EXPECT_EQ ((int) node["B"], 2);
    EXPECT_EQ (node["A"].toString(), "kept");
}

TEST (TreeDefaults, EmptyNodeGetsCurrentDeviceMinusOne)
{
    juce::ValueTree node (ModelIds::DEVICEMANGER);
    deviceListDefaults().applyTo (node);
    EXPECT_EQ ((int) node[DeviceIds::CurrentDevice], -1);
}

TEST (TreeDefaults, InvalidTreeIsLeftAlone)
{
    juce::ValueTree invalid;
    deviceListDefaults().applyTo (invalid);
    EXPECT_FALSE (invalid.isValid());
}
