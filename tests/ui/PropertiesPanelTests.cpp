/*
 * Tests the drum hit and orientation panels of the properties area, the sliders and dial they draw
 * with, and the page methods that add them. Fades are stepped by calling timerCallback() by hand
 * where exact levels matter, and by pumping the message loop where real delivery matters. Layout
 * is compared in exact pixels, and drawing is checked by sampling rendered images.
 */
#include "UiTestSupport.h"
#include "core/HelpText.h"
#include "support/MessageLoop.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/Icons.h"
#include "ui/OrientationPanelComponent.h"
#include "ui/PropertiesComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using InspectorPanelTest = zarvin::test::ZarvinLookAndFeelTest;

// Builds an event with a click count of 2 whose position is relative to the component, so a test
// can call mouseDoubleClick() directly without a window or a real mouse.
juce::MouseEvent doubleClickAt (juce::Component& component, int x, int y)
{
    const juce::Point<float> position ((float) x, (float) y);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &component, &component, now, position, now, 2, false);
}

TEST_F (InspectorPanelTest, DrumHitFadesByTenPercentPerTick)
{
    DrumHitPanelComponent panel (true, true, true, false);
    EXPECT_EQ (panel.getPanelWidth(), 100);
    EXPECT_EQ (panel.getTooltip(), HelpText::getText (20));

    panel.showHit0();
    EXPECT_FLOAT_EQ (panel.getHitLevel (0), 1.0f);
    EXPECT_TRUE (panel.isFading (0));

    // Timer callbacks need the message loop, which is not pumped in this test, so one call here is
    // exactly one tick: 1.0, then 0.9, then 0.81.
    panel.timerCallback (0);
    EXPECT_NEAR (panel.getHitLevel (0), 0.9f, 1.0e-6f);
    panel.timerCallback (0);
    EXPECT_NEAR (panel.getHitLevel (0), 0.81f, 1.0e-6f);

    // Starts at 2 for the two ticks already made. The limit of 100 ends the loop if the fade never
    // finishes.
    int ticks = 2;
    while (panel.isFading (0) && ticks < 100)
    {
        panel.timerCallback (0);
        ++ticks;
    }

    // 0.9 to the power 21 is about 0.109 and to the power 22 about 0.098, so the fade ends, and
    // the level drops to exactly 0, once it falls below a threshold between these two.
    EXPECT_EQ (ticks, 22);
    EXPECT_FLOAT_EQ (panel.getHitLevel (0), 0.0f);

    panel.showHit0();
    EXPECT_FLOAT_EQ (panel.getHitLevel (0), 1.0f) << "a new hit starts from full again";
}

TEST_F (InspectorPanelTest, CommandMessagesLightHitsFromOtherThreads)
{
    DrumHitPanelComponent panel (true, true, true, false);
    // Command messages are posted to the message thread, so nothing lights until the loop is
    // pumped. The second id, 7, lies beyond the hit indices 0 to 3 and must do no harm when it
    // arrives.
    panel.postCommandMessage (2);
    panel.postCommandMessage (7);
    // Tests for more than 0 rather than 1.0, because the fade may have begun by the time the
    // condition is looked at.
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return panel.getHitLevel (2) > 0.0f; }, 2000));
    EXPECT_FLOAT_EQ (panel.getHitLevel (0), 0.0f);
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return !panel.isFading (2); }, 5000)) << "fades out by itself";
}

TEST_F (InspectorPanelTest, DoubleClickZonesLightHits)
{
    DrumHitPanelComponent panel (true, true, true, false);
    panel.setSize (100, 90);

    // On a panel 90 px high, y = 10 lights hit 1, y = 45 lights hit 0 and y = 80 lights none.
    panel.mouseDoubleClick (doubleClickAt (panel, 10, 10));
    EXPECT_FLOAT_EQ (panel.getHitLevel (1), 1.0f);
    EXPECT_FLOAT_EQ (panel.getHitLevel (0), 0.0f);

    panel.mouseDoubleClick (doubleClickAt (panel, 10, 45));
    EXPECT_FLOAT_EQ (panel.getHitLevel (0), 1.0f);

    // A fresh panel is needed because hits 0 and 1 are still lit on the first one.
    DrumHitPanelComponent bottomOnly (true, true, true, false);
    bottomOnly.setSize (100, 90);
    bottomOnly.mouseDoubleClick (doubleClickAt (bottomOnly, 10, 80));
    for (int hit = 0; hit < 4; ++hit)
        EXPECT_FLOAT_EQ (bottomOnly.getHitLevel (hit), 0.0f);

    // With a height of 2 px, a click at y = 1 must not count as one in the zone of hit 1.
    DrumHitPanelComponent tiny (true, true, true, false);
    tiny.setSize (100, 2);
    tiny.mouseDoubleClick (doubleClickAt (tiny, 1, 1));
    EXPECT_FLOAT_EQ (tiny.getHitLevel (1), 0.0f);
}

// Measures how much of one pixel column is lit. The limits accept the orange 0xffffa500 (red 255,
// green 165, blue 0) and reject white and greys, whose blue is as high as their red.
int countOrangeRows (const juce::Image& image, int x)
{
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto c = image.getPixelAt (x, y);
        rows += (c.getRed() > 200 && c.getGreen() > 100 && c.getBlue() < 60) ? 1 : 0;
    }
    return rows;
}

TEST_F (InspectorPanelTest, OnlyTheChosenIndicatorsAreDrawn)
{
    // The second panel has its first two flags off and its third on, so hits 0 and 1 leave it
    // without orange and hit 2 does not.
    DrumHitPanelComponent all (true, true, true, false), one (false, false, true, true);
    all.setSize (100, 300);
    one.setSize (100, 300);
    all.showHit0();
    all.showHit1();
    all.showHit2();
    one.showHit0();
    one.showHit1();

    // Lit bars are orange; hit 1 on the single-indicator panel has nothing to light.
    EXPECT_GT (countOrangeRows (zarvin::test::render (all), 50), 0);
    EXPECT_EQ (countOrangeRows (zarvin::test::render (one), 50), 0);

    one.showHit2();
    EXPECT_GT (countOrangeRows (zarvin::test::render (one), 50), 0);
}

TEST_F (InspectorPanelTest, OrientationLayout)
{
    OrientationPanelComponent panel (true);
    EXPECT_EQ (panel.getPanelWidth(), 150);
    panel.setSize (150, 270);

    // The two labels share the width inside 5 px margins: 150 - 2 * 5 = 140, or 70 each, so the
    // second starts at 5 + 70 = 75.
    EXPECT_EQ (panel.yawLabel.getBounds(), juce::Rectangle<int> (5, 27, 70, 10));
    EXPECT_EQ (panel.directionLabel.getBounds(), juce::Rectangle<int> (75, 27, 70, 10));
    EXPECT_EQ (panel.yawBar.getBounds(), juce::Rectangle<int> (5, 45, 140, 10));
    EXPECT_EQ (panel.setForwardsButton.getBounds(), juce::Rectangle<int> (66, 63, 22, 22));
    EXPECT_EQ (panel.rollDial.getBounds(), juce::Rectangle<int> (30, 125, 90, 115));
    EXPECT_EQ (panel.rollLabel.getBounds(), juce::Rectangle<int> (30, 240, 90, 20));
    // Ends 5 px from the right and bottom edges: 135 + 10 = 145 of 150, and 60 + 205 = 265 of 270.
    EXPECT_EQ (panel.pitchBar.getBounds(), juce::Rectangle<int> (135, 60, 10, 205));
    // getBounds() leaves out a component's transform, so this is the rectangle before the
    // transform checked next.
    EXPECT_EQ (panel.pitchLabel.getBounds(), juce::Rectangle<int> (95, 70, 60, 20));
    EXPECT_TRUE (panel.pitchLabel.isTransformed());
    EXPECT_EQ (panel.setForwardsButton.getParentComponent(), &panel);

    // Without the flag the button still exists as a member but is not made a child, so it is
    // neither drawn nor clickable.
    OrientationPanelComponent withoutButton (false);
    EXPECT_EQ (withoutButton.setForwardsButton.getParentComponent(), nullptr);
}

TEST_F (InspectorPanelTest, OrientationTextsAndColours)
{
    OrientationPanelComponent panel (true);
    EXPECT_EQ (panel.getTooltip(), HelpText::getText (90));
    EXPECT_EQ (panel.yawBar.getTooltip(), HelpText::getText (129));
    EXPECT_EQ (panel.pitchLabel.getTooltip(), HelpText::getText (101));
    EXPECT_EQ (panel.rollDial.getTooltip(), HelpText::getText (112));
    EXPECT_EQ (panel.directionLabel.getTooltip(), "The current direction");
    EXPECT_EQ (panel.setForwardsButton.getTooltip(), HelpText::getText (115));
    EXPECT_EQ (panel.setForwardsButton.getIcon(), Icons::get (Icons::setForwards));
    EXPECT_EQ (panel.yawLabel.findColour (juce::Label::textColourId).getARGB(), 0x80ffffffu);
    EXPECT_EQ (panel.directionLabel.findColour (juce::Label::textColourId).getARGB(), 0x80ffffffu);

    panel.setDirection (2);
    EXPECT_EQ (panel.directionLabel.getText(), "Left");
    // Indices outside the known directions, here 6 and -1, leave the previous text standing.
    panel.setDirection (6);
    EXPECT_EQ (panel.directionLabel.getText(), "Left");
    panel.setDirection (-1);
    EXPECT_EQ (panel.directionLabel.getText(), "Left");
    panel.setDirection (5);
    EXPECT_EQ (panel.directionLabel.getText(), "Down");
}

TEST_F (InspectorPanelTest, OrientationValuesAreClampedAndNaNIgnored)
{
    OrientationPanelComponent panel (true);
    panel.setYaw (1.5f);
    EXPECT_FLOAT_EQ (panel.yawBar.value, 1.0f);
    // NaN compares false with everything and can slip through a plain range clamp, so it has to be
    // turned away separately and the earlier value kept.
    panel.setYaw (std::nanf (""));
    EXPECT_FLOAT_EQ (panel.yawBar.value, 1.0f);
    panel.setPitch (-0.5f);
    EXPECT_FLOAT_EQ (panel.pitchBar.value, 0.0f);
    // Roll is stored as given, unlike yaw and pitch, which are held within 0 to 1.
    panel.setRoll (1.7f);
    EXPECT_FLOAT_EQ (panel.rollDial.value, 1.7f);
}

TEST_F (InspectorPanelTest, BarMarkersSitAtTheirValues)
{
    OrientationSlider vertical;
    vertical.vertical = true;
    vertical.setSize (10, 205);
    vertical.value = 0.5f;
    // The 10 px marker is centred on its value, and a vertical bar counts upwards: 205 * (1 - 0.5)
    // - 5 = 97.5. At value 0 it starts at 205 - 5 = 200, so half of it lies past the end of the
    // bar.
    EXPECT_EQ (vertical.getMarkerBounds(), juce::Rectangle<float> (0.0f, 97.5f, 10.0f, 10.0f));
    vertical.value = 0.0f;
    EXPECT_FLOAT_EQ (vertical.getMarkerBounds().getY(), 200.0f);

    OrientationSlider horizontal;
    horizontal.setSize (140, 10);
    horizontal.value = 1.0f;
    // Horizontal bars count from the left: 140 * 1 - 5 = 135.
    EXPECT_EQ (horizontal.getMarkerBounds(), juce::Rectangle<float> (135.0f, 0.0f, 10.0f, 10.0f));
}

TEST_F (InspectorPanelTest, RollDialDrawsInItsCentredSquare)
{
    RollSlider dial;
    dial.setSize (90, 115);
    // The side is the smaller dimension, 90, and the spare height is halved in whole pixels: (115
    // - 90) / 2 gives 12.
    EXPECT_EQ (dial.getDialSquare(), juce::Rectangle<float> (0.0f, 12.0f, 90.0f, 90.0f));
    // Angles are in radians with 0 at the top. 2.0944 is a third of a full turn, so the values 0
    // to 1 sweep 240 degrees and leave a 120 degree gap at the bottom.
    EXPECT_NEAR (RollSlider::markerAngle (0.0f), -2.0944, 1.0e-4);
    EXPECT_NEAR (RollSlider::markerAngle (0.5f), 0.0, 1.0e-9);
    EXPECT_NEAR (RollSlider::markerAngle (1.0f), 2.0944, 1.0e-4);

    dial.value = 0.5f;
    const auto image = zarvin::test::render (dial);
    // The square's centre is (45, 57). The three sampled points lie about 40 px from it, on the
    // ring's radius: at the top, at the upper left and in the gap.
    EXPECT_EQ (image.getPixelAt (45, 17).getARGB(), 0xffffa500u) << "marker at the top";
    EXPECT_EQ (image.getPixelAt (8, 40).getARGB(), 0xff000000u) << "ring";
    EXPECT_EQ (image.getPixelAt (45, 98).getAlpha(), 0) << "open at the bottom";

    // A NaN value must leave the ring undrawn too, not just the marker.
    dial.value = std::nanf ("");
    EXPECT_EQ (zarvin::test::render (dial).getPixelAt (8, 40).getAlpha(), 0);
}

TEST_F (InspectorPanelTest, PagesAddTheSharedPanels)
{
    // The using declaration makes the panel list reachable, so the test can compare its order and
    // its shared pointers with what the add methods return.
    struct Page : InspectorComponent
    {
        void resizeHeader (juce::Rectangle<int>) override {}
        using InspectorComponent::panels;
    } page;

    auto orientation = page.addOrientationPanel (false);
    auto drumHits = page.addDrumHitPanel();
    ASSERT_EQ (page.panels.size(), 2u);
    EXPECT_EQ (page.panels[0], orientation);
    EXPECT_EQ (drumHits->getParentComponent(), &page);
    EXPECT_FALSE (orientation->showSetForwardsButton);
}
} // namespace
