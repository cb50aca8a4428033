// What the views give a glove: its icon follows the hand of its node.

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "gloves/XoscGlove.h"
#include "gloves/XoscGloveIds.h"
#include "ui/Icons.h"

#include <gtest/gtest.h>

namespace
{
// A void hand leaves the property off the node altogether, so the glove has to fall back on its
// own default.
juce::ValueTree makeGloveNode (const juce::Identifier& deviceType, const juce::Identifier& handProperty, juce::var hand)
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, deviceType.toString(), nullptr);
    if (!hand.isVoid())
        node.setProperty (handProperty, hand, nullptr);
    return node;
}

TEST (GloveViews, TheIconFollowsTheHandOfTheNewNode)
{
    struct Case
    {
        const char* family;
        juce::var hand;
        int icon;
    };
    // No hand must give the same icon as hand 0, and 1 the other-hand icon. The three cases are
    // repeated for both families, as each has its own class and its own pair of icons.
    const Case cases[] = {{"Veltro", juce::var(), Icons::xoscGlove}, {"Veltro", 0, Icons::xoscGlove},
                          {"Veltro", 1, Icons::xoscGloveOtherHand},  {"Orbek Glove", juce::var(), Icons::ngimuGlove},
                          {"Orbek Glove", 0, Icons::ngimuGlove},     {"Orbek Glove", 1, Icons::ngimuGloveOtherHand}};

    for (const auto& c : cases)
    {
        // Names the failing case, since all six run in one test body.
        SCOPED_TRACE (juce::String (c.family) + " hand " + c.hand.toString());
        std::shared_ptr<Device> glove;

        if (juce::String (c.family) == "Veltro")
            glove = std::make_shared<XoscGlove> (makeGloveNode (XoscGloveIds::deviceType, XoscGloveIds::Hand, c.hand));
        else
            glove =
                std::make_shared<NgimuGlove> (makeGloveNode (NgimuGloveIds::deviceType, NgimuGloveIds::Hand, c.hand));

        // Compares the looked-up icon rather than the number, because the glove hands out what
        // Icons::get returns.
        EXPECT_EQ (glove->getIconPath(), Icons::get (c.icon));
    }
}
} // namespace
