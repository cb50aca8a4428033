/*
 * Tests three small pieces of the interface: a colour palette with clickable swatches, a table
 * cell with a centred delete button, and a timer that repeats a task a set number of times. Mouse
 * events are handed straight to the swatches, while button clicks and timer ticks travel through
 * the message loop and have to be pumped.
 */
#include "UiTestSupport.h"
#include "support/MessageLoop.h"
#include "ui/ColourPalette.h"
#include "ui/DeleteComponent.h"
#include "ui/Icons.h"
#include "ui/RepeatedTask.h"

#include <gtest/gtest.h>

namespace
{
using SmallWidgetTest = zarvin::test::ZarvinLookAndFeelTest;

TEST_F (SmallWidgetTest, PaletteHasFortySwatchesInAnEightColumnGrid)
{
    ColourPalette palette;
    EXPECT_EQ (palette.getWidth(), 150);
    EXPECT_EQ (palette.getHeight(), 96);
    ASSERT_EQ (palette.colours.size(), 40);
    ASSERT_EQ (palette.swatches.size(), 40);

    // Swatches are 18 px wide and high inside a 3 px margin, eight to a row. Index 39 is column 7,
    // row 4: 3 + 7 * 18 = 129 and 3 + 4 * 18 = 75.
    EXPECT_EQ (palette.swatches[0]->getBounds(), juce::Rectangle<int> (3, 3, 18, 18));
    EXPECT_EQ (palette.swatches[9]->getBounds(), juce::Rectangle<int> (21, 21, 18, 18));
    EXPECT_EQ (palette.swatches[39]->getBounds(), juce::Rectangle<int> (129, 75, 18, 18));

    EXPECT_EQ (palette.colours[0].getARGB(), 0xff000000u);
    EXPECT_EQ (palette.colours[7].getARGB(), 0xffffffffu);
    EXPECT_EQ (palette.colours[8].getARGB(), 0xffff8080u);
    // The hues begin at index 8, so the last swatch is number 31 of 32, counted from 0, with a hue
    // of about 0.87. Stopping short of 0.9 keeps the end of the row from coming back round to red.
    EXPECT_NEAR (palette.colours[39].getHue(), 31.0f / 32.0f * 0.9f, 0.01f);

    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (palette.swatches[i]->getColour(), palette.colours[i]);
}

TEST_F (SmallWidgetTest, ClickingASwatchSelectsItsColour)
{
    ColourPalette palette;
    EXPECT_EQ (palette.selectedColour.getARGB(), 0x00000000u);

    const auto click = [&] (int index)
    {
        auto* swatch = palette.swatches[index];
        const auto centre = swatch->getLocalBounds().getCentre().toFloat();
        swatch->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 1.0f, 0.0f,
                                             0.0f, 0.0f, 0.0f, swatch, swatch, juce::Time::getCurrentTime(), centre,
                                             juce::Time::getCurrentTime(), 1, false));
    };

    click (7);
    EXPECT_EQ (palette.selectedColour.getARGB(), 0xffffffffu);
    click (8);
    EXPECT_EQ (palette.selectedColour.getARGB(), 0xffff8080u);
}

TEST_F (SmallWidgetTest, PaletteAndSwatchesPaint)
{
    ColourPalette palette;
    const auto image = zarvin::test::render (palette);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::white) << "the swatch's 1 px frame";
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xff000000u);
    EXPECT_EQ (image.getPixelAt (10, 30).getARGB(), 0xffff8080u) << "ninth swatch, second row";
}

TEST_F (SmallWidgetTest, DeleteComponentCentresASmallGreyButton)
{
    DeleteComponent cell;
    cell.setSize (40, 20);
    // The spare space is halved in whole pixels: (40 - 9) / 2 gives 15 and (20 - 9) / 2 gives 5.
    EXPECT_EQ (cell.button.getBounds(), juce::Rectangle<int> (15, 5, 9, 9));
    EXPECT_EQ (cell.button.getIcon(), Icons::get (Icons::remove));
    EXPECT_EQ (cell.button.getIconColourFor (false, false).getARGB(), 0xff737373u);
    EXPECT_EQ (cell.button.getIconColourFor (true, false), juce::Colour (0xff737373).brighter());

    int deletions = 0;
    // Clicks without a callback must be harmless. triggerClick() is asynchronous, so the loop is
    // pumped before onDelete is set. Otherwise this click could be counted as well.
    cell.button.triggerClick();
    zarvin::test::pumpFor (50);
    cell.onDelete = [&] { ++deletions; };
    cell.button.triggerClick();
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return deletions == 1; }, 2000));
}

struct RepeatCase
{
    int remaining;
    int runs;
};

TEST_F (SmallWidgetTest, RepeatedTaskRunsItsCountAndStops)
{
    // The task runs before the count is looked at, so 0 and negative counts still give one run.
    const RepeatCase cases[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};

    for (const auto& c : cases)
    {
        RepeatedTask repeated;
        int runs = 0;
        repeated.task = [&] { ++runs; };
        repeated.remaining = c.remaining;
        repeated.startTimer (1);
        ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return !repeated.isTimerRunning(); }, 5000)) << c.remaining;
        EXPECT_EQ (runs, c.runs) << c.remaining;
    }

    // Without a task the timer must still count down and stop.
    RepeatedTask empty;
    empty.remaining = 1;
    empty.startTimer (1);
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return !empty.isTimerRunning(); }, 5000));
}
} // namespace
