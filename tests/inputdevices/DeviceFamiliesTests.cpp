// The one list of device families: what the menus and the device list are
// generated from must describe each family once and number its items apart.

#include "core/IconIndex.h"
#include "devices/DeviceFamily.h"

#include <gtest/gtest.h>

#include <set>

TEST (DeviceFamiliesTest, EveryTypeAndMenuNumberBelongsToOneFamily)
{
    std::set<juce::String> types;
    std::set<int> kinds, convertItems;

    for (const auto* family : DeviceFamilies::all())
    {
        SCOPED_TRACE (family->type.toString());
        // insert().second is false when the value is already in the set, so a type listed twice
        // fails here. Kinds and convert items are checked the same way.
        EXPECT_TRUE (types.insert (family->type.toString()).second);
        // Compares pointers: find() must return the very entry in the list, not an equal copy.
        EXPECT_EQ (DeviceFamilies::find (family->type.toString()), family);

        for (const auto& kind : family->kinds)
        {
            EXPECT_TRUE (kinds.insert (kind.number).second) << kind.number;
            EXPECT_GT (kind.number, 0);
            // A kind without menu text needs no icon. With text, the icon must be from 0 to
            // numIcons - 1.
            EXPECT_TRUE (kind.menuText.isEmpty() || juce::isPositiveAndBelow (kind.menuIcon, Icons::numIcons))
                << kind.menuText;
        }

        // Zero marks a family that is not offered for conversion, so several may have it.
        if (family->convertItem != 0)
        {
            EXPECT_TRUE (convertItems.insert (family->convertItem).second);
            EXPECT_TRUE (family->convertName.isNotEmpty());
            EXPECT_TRUE (family->make != nullptr) << "a device cannot convert to a family it cannot make";
        }
    }

    // The add-device menu answers with these numbers; projects' tests and
    // scripted users choose by them.
    EXPECT_EQ (kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ (convertItems, (std::set<int>{1, 2, 3}));
    // The lookup heeds case: "NgimuGloveDevice" is found in the next test.
    EXPECT_EQ (DeviceFamilies::find ("ngimuglovedevice"), nullptr);
}

TEST (DeviceFamiliesTest, EachPlaceShowsTheNameItAlwaysShowed)
{
    struct Case
    {
        const char* type;
        const char* listName;
        const char* convertName;
    };

    const Case cases[] = {{"OrbekGloveDevice", "Orbek Glove (veltro)", "Orbek Glove Veltro"},
                          {"NgimuGloveDevice", "Orbek Glove", "Orbek Glove"},
                          {"LeapMotionDevice", "Leap Motion", "Leap Motion"},
                          {"OscInterfaceDevice", "OSC Device", ""},
                          {"OstrelDevice", "", ""}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        const auto* family = DeviceFamilies::find (c.type);
        // Ends the test before a null family is read.
        ASSERT_NE (family, nullptr);
        EXPECT_EQ (family->listName, c.listName);
        EXPECT_EQ (family->convertName, c.convertName);
    }

    const auto* veltro = DeviceFamilies::find ("OrbekGloveDevice");
    ASSERT_NE (veltro, nullptr);
    // Must be an ASSERT, as the two elements are indexed below.
    ASSERT_EQ (veltro->kinds.size(), 2u);
    EXPECT_EQ (veltro->kinds[0].menuText, "Veltro (Left)");
    EXPECT_EQ (veltro->kinds[1].menuText, "Veltro (Right)");
}
