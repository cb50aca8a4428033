/*
 * Draws line and bar charts as SVG text. lineChart and barChart each build a Frame, give it the
 * range of their finite values, then append the opening, the value axis and the data; later
 * elements paint over earlier ones, so the data lies on top of the grid. Frame places values by
 * its marks, so setValueRange has to run before yOf or valueAxis for a chart to get its own scale.
 * Values that are not finite are skipped in the drawing but keep their place in the data-values
 * list.
 */
#include "diagnostics/ReportChart.h"

#include "diagnostics/HtmlText.h"

#include <algorithm>
#include <cmath>

namespace ReportChart
{
namespace
{
// Pixels kept free around the plot for the axis marks and labels. The space at the top depends on
// the title and the legend, so Frame works it out.
constexpr int leftMargin = 64, rightMargin = 16, bottomMargin = 46;
// Bounds the loop in axisMarks, so it ends even if rounding kept the marks from reaching the high
// end.
constexpr int maxMarks = 100;

/** 1, 2, 5 or 10 times the power of ten at or below the value, rounded or taken upwards. */
double niceNumber (double value, bool rounded)
{
    // The value must be above 0 for the logarithm to be finite. 14 splits into scale 10 and
    // fraction 1.4, which gives 10 when rounded and 20 when taken upwards.
    const auto exponent = std::floor (std::log10 (value));
    const auto scale = std::pow (10.0, exponent);
    const auto fraction = value / scale;
    double nice = 10.0;

    if (rounded)
        nice = fraction < 1.5 ? 1.0 : fraction < 3.0 ? 2.0 : fraction < 7.0 ? 5.0 : 10.0;
    else
        nice = fraction <= 1.0 ? 1.0 : fraction <= 2.0 ? 2.0 : fraction <= 5.0 ? 5.0 : 10.0;

    return nice * scale;
}

// A tenth of a pixel is fine enough for the drawing and keeps long point lists short.
juce::String coordinate (double value)
{
    return juce::String (value, 1);
}

juce::String colourText (juce::Colour colour)
{
    if (colour.isOpaque())
        return "rgb(" + juce::String (colour.getRed()) + ", " + juce::String (colour.getGreen()) + ", " +
               juce::String (colour.getBlue()) + ")";

    return "rgba(" + juce::String (colour.getRed()) + ", " + juce::String (colour.getGreen()) + ", " +
           juce::String (colour.getBlue()) + ", " + juce::String (colour.getFloatAlpha(), 2) + ")";
}

/** A mark's text: the value rounded to its step, so 0.1 + 0.2 reads 0.3. */
juce::String markText (double value, double step)
{
    const auto rounded = std::round (value / step) * step;
    // A result within a billionth of a step of 0 is written as plain 0, which also avoids "-0"
    // when a tiny negative value is rounded.
    return HtmlText::generalNumber (std::abs (rounded) < step * 1.0e-9 ? 0.0 : rounded);
}

// Keeps one entry per value, finite or not, so a position in the list still matches its sample.
juce::String valuesAttribute (const std::vector<double>& values)
{
    juce::StringArray texts;

    for (const auto value : values)
        texts.add (HtmlText::scriptNumber (value));

    return texts.joinIntoString (", ");
}

/** The smallest and largest finite value of all the lists; false when there is none. */
bool finiteRange (const std::vector<const std::vector<double>*>& lists, double& low, double& high)
{
    // low and high are written only once a finite value turns up, so the defaults a caller put
    // there survive when there is none.
    bool any = false;

    for (const auto* list : lists)
        for (const auto value : *list)
            if (std::isfinite (value))
            {
                low = any ? std::min (low, value) : value;
                high = any ? std::max (high, value) : value;
                any = true;
            }

    return any;
}

/** The frame every chart shares: the plot area inside the margins, the title, the
    axis labels, and the value axis with its marks and grid. */
struct Frame
{
    // The plot starts 40 pixels down with a title and 12 without, plus topExtra. At 800 by 400
    // with a title and no extra it spans x 64 to 784 and y 40 to 354. A chart smaller than its
    // margins still gets a plot one pixel wide and high, which keeps right above left and bottom
    // above top.
    Frame (const Options& o, int topExtra)
        : options (o)
        , top ((o.title.isNotEmpty() ? 40 : 12) + topExtra)
        , left (leftMargin)
        , right (juce::jmax (leftMargin + 1, o.width - rightMargin))
        , bottom (juce::jmax (top + 1, o.height - bottomMargin))
    {
    }

    /** Sets the value axis to cover the range (and 0 when asked). */
    void setValueRange (double low, double high)
    {
        if (options.valuesFromZero)
        {
            low = std::min (low, 0.0);
            high = std::max (high, 0.0);
        }

        // The axis runs from the first mark to the last, so it can reach beyond the data: a range
        // of 0 to 7.3 gives marks at 0, 2, 4, 6 and 8.
        valueMarks = axisMarks (low, high, 6);
        valueStep = valueMarks.size() > 1 ? valueMarks[1] - valueMarks[0] : 1.0;
    }

    double yOf (double value) const
    {
        // SVG's y grows downwards, so the height is subtracted from bottom: the first mark lands
        // on bottom and the last on top. axisMarks returns at least two marks, so front and back
        // are different entries.
        const auto low = valueMarks.front(), high = valueMarks.back();
        return bottom - (value - low) / (high - low) * (bottom - top);
    }

    // Leaves the svg element open; the chart function appends its content and closes it. The white
    // rectangle comes first so that everything else paints over it.
    juce::String open (const juce::String& id) const
    {
        const auto w = juce::String (options.width), h = juce::String (options.height);
        juce::String svg;
        svg << "<svg id=\"" << HtmlText::escape (id) << "\" class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" "
            << "viewBox=\"0 0 " << w << " " << h << "\" width=\"" << w << "\" height=\"" << h << "\" role=\"img\" "
            << "aria-label=\"" << HtmlText::escape (options.title)
            << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
            << "<rect width=\"" << w << "\" height=\"" << h << "\" fill=\"white\"/>\n";

        if (options.title.isNotEmpty())
            svg << "<text x=\"" << coordinate (options.width / 2.0) << "\" y=\"28\" text-anchor=\"middle\" "
                << "font-size=\"20\" fill=\"#555\">" << HtmlText::escape (options.title) << "</text>\n";

        return svg;
    }

    juce::String valueAxis() const
    {
        juce::String svg ("<g class=\"value-axis\">\n");

        for (const auto mark : valueMarks)
        {
            const auto y = coordinate (yOf (mark));
            svg << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << right << "\" y2=\"" << y
                << "\" stroke=\"#e4e4e4\"/>"
                << "<text x=\"" << (left - 6) << "\" y=\"" << y << "\" dy=\"0.35em\" text-anchor=\"end\" "
                << "fill=\"#666\">" << markText (mark, valueStep) << "</text>\n";
        }

        svg << "<line x1=\"" << left << "\" y1=\"" << top << "\" x2=\"" << left << "\" y2=\"" << bottom
            << "\" stroke=\"#999\"/>\n";

        if (options.yLabel.isNotEmpty())
        {
            // The text is anchored at the point it is rotated about, so it stays centred on the
            // middle of the axis and reads upwards.
            const auto x = coordinate (14.0), y = coordinate ((top + bottom) / 2.0);
            svg << "<text x=\"" << x << "\" y=\"" << y << "\" transform=\"rotate(-90 " << x << " " << y
                << ")\" dy=\"0.35em\" text-anchor=\"middle\" fill=\"#666\">" << HtmlText::escape (options.yLabel)
                << "</text>\n";
        }

        return svg + "</g>\n";
    }

    juce::String bottomAxis() const
    {
        juce::String svg;
        svg << "<line x1=\"" << left << "\" y1=\"" << bottom << "\" x2=\"" << right << "\" y2=\"" << bottom
            << "\" stroke=\"#999\"/>\n";

        if (options.xLabel.isNotEmpty())
            svg << "<text x=\"" << coordinate ((left + right) / 2.0) << "\" y=\"" << (options.height - 8)
                << "\" text-anchor=\"middle\" fill=\"#666\">" << HtmlText::escape (options.xLabel) << "</text>\n";

        return svg;
    }

    // Held by reference, so the options must outlive the frame.
    const Options& options;
    // bottom is worked out from top, and members are initialised in the order declared here, so
    // top has to stay before bottom.
    const int top, left, right, bottom;
    // An axis from 0 to 1 until setValueRange replaces it, so yOf never reads an empty list.
    std::vector<double> valueMarks{0.0, 1.0};
    double valueStep = 1.0;
};
} // namespace

std::vector<double> axisMarks (double low, double high, int wanted)
{
    // Checked first, because no step can be worked out from infinity or NaN.
    if (!std::isfinite (low) || !std::isfinite (high))
        return {0.0, 1.0};

    if (high < low)
        std::swap (low, high);

    // A flat line gets room above and below it.
    if (high - low <= std::abs (high) * 1.0e-12)
    {
        // Half the value on either side: a constant 4 becomes 2 to 6, and a constant 0 becomes -1
        // to 1. Without this room niceNumber would take the logarithm of 0.
        const auto room = low != 0.0 ? std::abs (low) * 0.5 : 1.0;
        low -= room;
        high += room;
    }

    // The range is widened to a nice number, then split into one step fewer than the marks wanted.
    // For 3 to 47 with 6 wanted, 44 becomes 50, a fifth of it is 10, and the marks run from 0 to
    // 50.
    const auto step = niceNumber (niceNumber (high - low, false) / juce::jmax (1, wanted - 1), true);
    // The small addition helps a low that is already a multiple of the step: 0.3 / 0.1 comes out
    // just under 3 and would otherwise start the axis one mark too early.
    const auto first = std::floor (low / step + 1.0e-9) * step;
    std::vector<double> marks;

    for (int i = 0; i < maxMarks; ++i)
    {
        // Multiplying by i instead of adding step repeatedly keeps rounding errors from building
        // up.
        marks.push_back (first + i * step);

        // The tolerance accepts a mark that misses high by rounding alone, which would otherwise
        // add one mark too many.
        if (marks.back() >= high - step * 1.0e-9 && marks.size() > 1)
            break;
    }

    return marks;
}

juce::String lineChart (const juce::String& id, const Options& options, const std::vector<Series>& series)
{
    // The 22 extra pixels make room for the legend row, which is placed relative to frame.top
    // further down.
    Frame frame (options, options.legend ? 22 : 0);

    std::vector<const std::vector<double>*> xLists, yLists;

    for (const auto& s : series)
    {
        xLists.push_back (&s.xs);
        yLists.push_back (&s.ys);
    }

    // Without a finite value in the lists these defaults stay, and the chart shows empty axes from
    // 0 to 1.
    double xLow = 0.0, xHigh = 1.0, yLow = 0.0, yHigh = 1.0;
    finiteRange (xLists, xLow, xHigh);
    finiteRange (yLists, yLow, yHigh);
    frame.setValueRange (yLow, yHigh);

    // The time axis starts at the first sample and ends at the last.
    if (xHigh <= xLow)
        xHigh = xLow + 1.0;

    // Unlike the value axis, x is scaled to the data and not to the marks, so the smallest x lies
    // on the left edge and the largest on the right. With x from 0 to 20 and a width of 800, 5
    // falls at pixel 244. The range is above 0 because a single x was widened to one unit.
    const auto xOf = [&] (double x) { return frame.left + (x - xLow) / (xHigh - xLow) * (frame.right - frame.left); };

    auto svg = frame.open (id) + frame.valueAxis();

    const auto xMarks = axisMarks (xLow, xHigh, juce::jmax (2, options.maxXTicks));
    const auto xStep = xMarks.size() > 1 ? xMarks[1] - xMarks[0] : 1.0;
    svg << "<g class=\"time-axis\">\n";

    for (const auto mark : xMarks)
    {
        // The outer marks may lie beyond the data and so outside the plot. For 3 to 47 with 10
        // wanted they run from 0 to 50 in fives, and 0 and 50 are dropped.
        if (mark < xLow - xStep * 1.0e-9 || mark > xHigh + xStep * 1.0e-9)
            continue;

        const auto x = coordinate (xOf (mark));
        svg << "<line x1=\"" << x << "\" y1=\"" << frame.bottom << "\" x2=\"" << x << "\" y2=\"" << (frame.bottom + 4)
            << "\" stroke=\"#999\"/><text x=\"" << x << "\" y=\"" << (frame.bottom + 18)
            << "\" text-anchor=\"middle\" fill=\"#666\">" << markText (mark, xStep) << "</text>\n";
    }

    svg << frame.bottomAxis() << "</g>\n";

    for (const auto& s : series)
    {
        const auto stroke = colourText (s.colour);
        svg << "<g class=\"series\" data-name=\"" << HtmlText::escape (s.name) << "\" data-values=\""
            << valuesAttribute (s.ys) << "\" stroke=\"" << stroke << "\" fill=\"none\" stroke-width=\"2\" "
            << "stroke-linejoin=\"round\">\n";

        // Each unbroken run of finite points is one line; a lone point is a dot.
        juce::StringArray run;
        juce::String lastPoint;

        // Writes the points gathered so far and empties the run, so a call with nothing gathered,
        // as after two gaps in a row, writes nothing. The values 1, 2, NaN, 3 give one line of two
        // points and one dot.
        const auto endRun = [&]
        {
            if (run.size() > 1)
                svg << "<polyline points=\"" << run.joinIntoString (" ") << "\"/>\n";
            else if (run.size() == 1)
                svg << "<circle cx=\"" << run[0].upToFirstOccurrenceOf (",", false, false) << "\" cy=\""
                    << run[0].fromFirstOccurrenceOf (",", false, false) << "\" r=\"2\" fill=\"" << stroke << "\"/>\n";

            run.clear();
        };

        // The shorter list sets the end, so a surplus x or y is not drawn, though each y is still
        // listed in data-values.
        for (size_t i = 0; i < std::min (s.xs.size(), s.ys.size()); ++i)
        {
            if (std::isfinite (s.xs[i]) && std::isfinite (s.ys[i]))
                run.add (coordinate (xOf (s.xs[i])) + "," + coordinate (frame.yOf (s.ys[i])));
            else
                endRun();
        }

        // The last run has no gap after it to end it, so it is written here.
        endRun();
        svg << "</g>\n";
    }

    if (options.legend)
    {
        svg << "<g class=\"legend\">\n";
        int x = frame.left;

        for (const auto& s : series)
        {
            svg << "<rect x=\"" << x << "\" y=\"" << (frame.top - 26) << "\" width=\"30\" height=\"10\" fill=\""
                << colourText (s.colour) << "\"/><text x=\"" << (x + 36) << "\" y=\"" << (frame.top - 17)
                << "\" fill=\"#666\">" << HtmlText::escape (s.name) << "</text>\n";
            // The name's width is estimated at seven pixels a character, not measured: ten
            // characters move the next entry 116 pixels to the right.
            x += 46 + juce::roundToInt (s.name.length() * 7.0);
        }

        svg << "</g>\n";
    }

    return svg + "</svg>";
}

juce::String barChart (const juce::String& id, const Options& options, const std::vector<Bar>& bars, juce::Colour fill,
                       juce::Colour outline)
{
    // No extra room at the top, since a bar chart draws no legend whatever the options say.
    Frame frame (options, 0);

    std::vector<double> values;

    for (const auto& bar : bars)
        values.push_back (bar.value);

    double low = 0.0, high = 1.0;
    finiteRange ({&values}, low, high);
    frame.setValueRange (low, high);

    auto svg = frame.open (id) + frame.valueAxis();
    // An empty list counts as one band, which avoids dividing by 0.
    const auto band = (double) (frame.right - frame.left) / (double) juce::jmax ((size_t) 1, bars.size());
    // Bars start at 0 if the axis covers it, otherwise at the end of the axis nearest to 0: with
    // marks from 20 to 50 they rise from the bottom edge.
    const auto base = frame.yOf (juce::jlimit (frame.valueMarks.front(), frame.valueMarks.back(), 0.0));

    svg << "<g class=\"bars\" data-values=\"" << valuesAttribute (values) << "\" fill=\"" << colourText (fill)
        << "\" stroke=\"" << colourText (outline) << "\" stroke-width=\"1\">\n";

    for (size_t i = 0; i < bars.size(); ++i)
    {
        // A tenth of the band stays free on each side, so the bar takes the middle 80 percent.
        const auto x = frame.left + band * (double) i + band * 0.1;
        const auto label = HtmlText::escape (bars[i].label);

        if (std::isfinite (bars[i].value))
        {
            const auto y = frame.yOf (bars[i].value);
            // A rectangle is placed by its upper edge and needs a height that is not negative, so
            // a bar below 0 starts at base and hangs down.
            svg << "<rect x=\"" << coordinate (x) << "\" y=\"" << coordinate (std::min (y, base)) << "\" width=\""
                << coordinate (band * 0.8) << "\" height=\"" << coordinate (std::abs (base - y)) << "\"><title>"
                << label << ": " << HtmlText::generalNumber (bars[i].value) << "</title></rect>\n";
        }

        // The label is written even when the bar is left out, so the gap can still be named. It
        // switches off the outline it would inherit from the group.
        svg << "<text x=\"" << coordinate (x + band * 0.4) << "\" y=\"" << (frame.bottom + 18)
            << "\" text-anchor=\"middle\" font-size=\"11\" fill=\"#666\" stroke=\"none\">" << label << "</text>\n";
    }

    svg << "</g>\n" << frame.bottomAxis();
    return svg + "</svg>";
}
} // namespace ReportChart
