// The two live graphs of input values, painted off screen: the event graph's
// ring, level bar and line, and the signal graph's smoothed line over its
// history, with the edge cases of their value ranges.

#include "diagnostics/views/InputEventGraph.h"
#include "diagnostics/views/InputSignalGraph.h"
#include "ui/UiTestSupport.h"

using namespace zarvin::test;

namespace
{
bool isWhite (const juce::Image& image, int x, int y)
{
    const auto pixel = image.getPixelAt (x, y);
    return pixel.getRed() > 230 && pixel.getGreen() > 230 && pixel.getBlue() > 230;
}

/** The topmost white row in a column, -1 when none. */
int whiteRowIn (const juce::Image& image, int x)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (isWhite (image, x, y))
            return y;
    return -1;
}

struct InputEventGraphTest : ZarvinLookAndFeelTest
{
    juce::Value threshold{0.25};
    InputEventGraph graph{threshold, true};
};

struct InputSignalGraphTest : ZarvinLookAndFeelTest
{
    SignalHistory history;
    InputSignalGraph graph{&history};

    void fill (float value)
    {
        for (int i = 0; i < SignalHistory::size; ++i)
            history.push (value);
    }
};

/** A graph that draws its history in a range of its own, as subclasses do. */
struct RangedGraph : InputSignalGraph
{
    RangedGraph (const SignalHistory* h, float lo, float hi)
        : InputSignalGraph (h)
        , minimum (lo)
        , maximum (hi)
    {
    }
    void drawGraph (juce::Graphics& g) override { drawGraphInRange (g, minimum, maximum); }
    float minimum, maximum;
};
} // namespace

TEST_F (InputEventGraphTest, TheNarrowBarShowsTheNewestEventAmongTheLastTen)
{
    graph.setSize (80, 100);
    EXPECT_EQ (graph.getBarLevel(), 0.0f);
    EXPECT_EQ (whiteRowIn (render (graph), 40), -1);

    graph.pushValue (0.5f);
    for (int i = 0; i < 9; ++i)
        graph.pushValue (0.0f);
    EXPECT_EQ (graph.getBarLevel(), 0.5f);
    EXPECT_EQ (whiteRowIn (render (graph), 40), 50);

    graph.pushValue (0.0f); // the 0.5 is now the eleventh newest
    EXPECT_EQ (graph.getBarLevel(), 0.0f);
    EXPECT_EQ (whiteRowIn (render (graph), 40), -1);

    graph.pushValue (-0.7f);
    EXPECT_EQ (graph.getBarLevel(), 0.0f);
    graph.pushValue (2.0f);
    EXPECT_EQ (graph.getBarLevel(), 2.0f);
    EXPECT_EQ (whiteRowIn (render (graph), 40), 0); // taller than the graph: clipped
}

TEST_F (InputEventGraphTest, TheRingWrapsAfterFiftyValues)
{
    for (int i = 0; i < InputEventGraph::numValues; ++i)
        graph.pushValue (0.1f);
    EXPECT_EQ (graph.getWriteIndex(), 0);

    graph.pushValue (0.9f);
    EXPECT_EQ (graph.getWriteIndex(), 1);
    EXPECT_EQ (graph.getValue (0), 0.9f);
    EXPECT_EQ (graph.getValue (1), 0.1f);
}

TEST_F (InputEventGraphTest, TheWideLineRunsAlongTheTopForFullStrength)
{
    InputEventGraph wide (juce::Value(), false);
    wide.setSize (200, 100);
    for (int i = 0; i < InputEventGraph::numValues; ++i)
        wide.pushValue (1.0f);

    // Points every 4 px, the last at x 196; the 2 px stroke is half outside the top edge.
    const auto image = render (wide);
    for (const int x : {0, 100, 195})
        EXPECT_TRUE (isWhite (image, x, 0)) << x;
    EXPECT_FALSE (isWhite (image, 199, 0));
    EXPECT_FALSE (isWhite (image, 100, 50));
}

TEST_F (InputEventGraphTest, TheThresholdLineSitsAtTheSharedValue)
{
    graph.setSize (80, 100);
    const auto image = render (graph);
    const auto orange = image.getPixelAt (40, 75);
    EXPECT_GT (orange.getRed(), 200);
    EXPECT_LT (orange.getBlue(), 80);

    // Someone else moves the shared threshold: the next paint follows it.
    threshold = 0.5;
    EXPECT_DOUBLE_EQ (graph.getThreshold(), 0.5);
    EXPECT_GT (render (graph).getPixelAt (40, 50).getRed(), 200);
}

TEST_F (InputSignalGraphTest, LinesSitWhereTheirValuesAre)
{
    graph.setSize (300, 100);

    // All zeros: along the bottom edge.
    auto image = render (graph);
    EXPECT_GE (whiteRowIn (image, 150), 98);

    // A constant 0.5: a flat line at mid-height.
    fill (0.5f);
    image = render (graph);
    for (const int x : {20, 150, 290})
        EXPECT_NEAR (whiteRowIn (image, x), 49, 1) << x;
    EXPECT_FLOAT_EQ (graph.getLatestValue(), 0.5f);

    // Out of range: clamped to the edges, never outside.
    fill (7.0f);
    EXPECT_LE (whiteRowIn (render (graph), 150), 1);
    fill (-3.0f);
    EXPECT_GE (whiteRowIn (render (graph), 150), 98);
}

TEST_F (InputSignalGraphTest, AStepClosesHalfTheGapPerColumn)
{
    // The oldest half 0, the newest half 1: at a width of 300 each column is one sample.
    for (int i = 0; i < SignalHistory::size; ++i)
        history.push (i < 150 ? 0.0f : 1.0f);
    graph.setSize (300, 1000);
    const auto image = render (graph);

    // No vertical edge at the step: the first column after it only reaches
    // half way (0.5), the next ones close half the remaining gap each.
    const auto column = [&] (int x) { return whiteRowIn (image, x); };
    EXPECT_GT (column (145), 990);
    EXPECT_GT (column (150), 250);
    EXPECT_LT (column (151), column (150));
    EXPECT_LT (column (152), column (151));
    EXPECT_LT (column (170), 10);
}

TEST_F (InputSignalGraphTest, RangesSwappedOrEmptyDrawAsTheyShould)
{
    fill (0.5f);
    struct Case
    {
        float minimum, maximum;
        int expectedRow;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 49}, // the plain range
        {1.0f, 0.0f, 49}, // swapped bounds draw the same
        {0.0f, 2.0f, 74}, // a quarter of the way up
        {0.5f, 0.5f, 99}, // empty range counts as 1: 0.5 is at its bottom
    };
    for (const auto& c : cases)
    {
        RangedGraph ranged (&history, c.minimum, c.maximum);
        ranged.setSize (300, 100);
        EXPECT_NEAR (whiteRowIn (render (ranged), 150), c.expectedRow, 2) << c.minimum << ".." << c.maximum;
    }

    // A graph one pixel wide draws only its background.
    graph.setSize (1, 100);
    EXPECT_EQ (whiteRowIn (render (graph), 0), -1);
}
