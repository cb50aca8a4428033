/*
 * Tests the shared parts of the saved reports: the page head and foot must form a page without
 * outside references, axis marks must be round and enclose the data, and text given to a chart
 * must come out escaped.
 */
#include "ReportPageSupport.h"
#include "diagnostics/ReportAssets.h"
#include "diagnostics/ReportChart.h"

#include <gtest/gtest.h>

#include <limits>

TEST (ReportAssets, APageLoadsNothingFromElsewhere)
{
    const auto page = ReportAssets::pageHead ("Glove Battery Health Report") + ReportAssets::pageFoot();

    EXPECT_TRUE (page.contains ("<title>Orbek | Glove Battery Health Report</title>"));
    EXPECT_TRUE (page.contains ("<style>"));
    EXPECT_TRUE (page.endsWith ("</div>\n</body>\n</html>"));

    for (const auto* reference : {"http", "<link", "<script", "src=", "@import", "url("})
        EXPECT_FALSE (page.contains (reference)) << reference;
}

TEST (ReportChart, AxisMarksAreRoundAndCoverTheValues)
{
    struct Case
    {
        double low, high;
        int wanted;
        std::vector<double> marks;
    };

    // The wanted count is a guide, not an exact number: 0 to 59 with 20 wanted gives 13 marks in
    // steps of 5. The outer marks round outwards, so 3.62 to 4.18 runs from 3.6 to 4.2.
    const Case cases[] = {
        {0.0, 1.0, 6, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {0.0, 59.0, 20, {0.0, 5.0, 10.0, 15.0, 20.0, 25.0, 30.0, 35.0, 40.0, 45.0, 50.0, 55.0, 60.0}},
        {3.62, 4.18, 6, {3.6, 3.8, 4.0, 4.2}},
        {-150.0, 40.0, 6, {-150.0, -100.0, -50.0, 0.0, 50.0}},
        {0.5, 0.5, 6, {0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8}}, // a flat line gets room around it
        {0.0, 0.0, 6, {-1.0, -0.5, 0.0, 0.5, 1.0}},
    };

    for (const auto& c : cases)
    {
        const auto marks = ReportChart::axisMarks (c.low, c.high, c.wanted);
        // Stops the test on a different count, since the loop below indexes both lists together.
        ASSERT_EQ (marks.size(), c.marks.size()) << c.low << ".." << c.high;

        for (size_t i = 0; i < marks.size(); ++i)
            EXPECT_NEAR (marks[i], c.marks[i], 1.0e-9) << c.low << ".." << c.high << " mark " << i;
    }

    // A bound that is not a number falls back to the marks 0 and 1.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (ReportChart::axisMarks (nan, 1.0, 6), (std::vector<double>{0.0, 1.0}));
}

TEST (ReportChart, NamesAndTitlesCannotAddMarkup)
{
    ReportChart::Options options;
    options.title = "<script>alert(1)</script>";
    options.legend = true;
    const auto chart =
        ReportChart::lineChart ("id\"><img", options, {{"\"><img src=x>", {0.0, 1.0}, {1.0, 2.0}, juce::Colours::red}});

    EXPECT_FALSE (chart.contains ("<script"));
    EXPECT_FALSE (chart.contains ("<img"));
    // The text must survive in escaped form, so a chart that merely dropped it would fail too. In
    // the id the quote is escaped as well, as it would otherwise end the attribute.
    EXPECT_TRUE (chart.contains ("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE (chart.startsWith ("<svg id=\"id&quot;&gt;&lt;img\""));
}
