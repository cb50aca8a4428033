#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The charts of the report pages, drawn as inline SVG when the page is made, so a
    saved report shows them in any browser, offline and without scripts. Each chart is
    one <svg id="..."> element whose data groups carry their values in a data-values
    attribute ("null" for a value that is not finite, which leaves a gap in a line). */
namespace ReportChart
{
struct Series
{
    juce::String name;
    /** Where each point lies on the x axis, and its value; a pair that is not finite is a gap. */
    std::vector<double> xs, ys;
    juce::Colour colour;
};

struct Options
{
    juce::String title, xLabel, yLabel;
    int width = 800, height = 400;
    /** The value axis reaches down (or up) to 0. */
    bool valuesFromZero = false;
    /** The series' names and colours above the plot. */
    bool legend = false;
    /** At most this many numbered marks on the x axis. */
    int maxXTicks = 10;
};

/** A line per series over a shared pair of axes. The ids and texts are escaped. */
juce::String lineChart (const juce::String& id, const Options& options, const std::vector<Series>& series);

struct Bar
{
    juce::String label;
    double value = 0.0;
};

/** One bar per entry, left to right, from 0; filled and outlined in the colours given. */
juce::String barChart (const juce::String& id, const Options& options, const std::vector<Bar>& bars, juce::Colour fill,
                       juce::Colour outline);

/** Round steps for an axis from low to high: about `wanted` marks, each a multiple of
    1, 2 or 5 times a power of ten, the first at or below low and the last at or above
    high. Exposed for tests. */
std::vector<double> axisMarks (double low, double high, int wanted);
} // namespace ReportChart
