/*
 * Tests how report pages are put together from templates: filling placeholders in a text, loading
 * the embedded pages, and a whole battery report whose serial number looks like placeholders.
 */
#include "diagnostics/BatteryLog.h"
#include "diagnostics/ReportTemplate.h"

#include <gtest/gtest.h>

TEST (ReportTemplate, FillsEachPlaceholderOnceAndLeavesTheRest)
{
    // The value of b is itself a placeholder with a known name, so a second pass over the filled
    // text would turn it into 1.
    const ReportTemplate::Values values{{"a", "1"}, {"b", "{{a}}"}, {"empty", ""}};

    const struct
    {
        const char* text;
        const char* filled;
    } cases[] = {
        {"", ""},
        {"no placeholder", "no placeholder"},
        {"x {{a}} y", "x 1 y"},
        {"{{a}}{{a}}", "11"},
        {"{{b}}", "{{a}}"}, // a value is never searched for placeholders
        {"[{{empty}}]", "[]"},
        {"{{unknown}} {{a}}", "{{unknown}} 1"},
        {"{{a", "{{a"},
        {"a}} {{", "a}} {{"},
        {"{{{a}}}", "{{{a}}}"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (ReportTemplate::fill (c.text, values), juce::String (c.filled)) << c.text;
}

TEST (ReportTemplate, EmbeddedPagesLoseOnlyTheirFinalLineBreak)
{
    const auto head = ReportTemplate::load ("report-head.html");
    EXPECT_TRUE (head.startsWith ("<!doctype html>\n<html>\n"));
    EXPECT_TRUE (head.endsWith ("\n<div class=\"container\">"));

    const auto page = ReportTemplate::load ("battery-report.html");
    EXPECT_TRUE (page.startsWith ("{{head}}\n<h1>"));
    EXPECT_TRUE (page.endsWith ("\n{{foot}}"));
    EXPECT_TRUE (ReportTemplate::load ("report-foot.html").endsWith ("</body>\n</html>"));

    // Compared whole, because the leading spaces must survive the loading while the final line
    // break goes.
    const auto detail = ReportTemplate::load ("report-detail.html");
    EXPECT_EQ (detail, "                    <b>{{label}}:</b> {{value}}<br>");
}

TEST (ReportTemplate, GloveTextThatLooksLikeAPlaceholderStaysText)
{
    BatteryLog log (nullptr);
    log.addSample ({80.0f, 100.0f, 3.9f, 100.0f, false, 1612368309000});

    BatteryLog::GloveDetails glove;
    // If filled values were searched again, this serial number could bring in the foot and the
    // charts a second time.
    glove.serialNumber = "{{foot}}{{charts}}";
    const auto html = log.createHtml (glove, BatteryLog::notGiven, BatteryLog::notGiven);

    EXPECT_TRUE (html.contains ("<b>Serial Number:</b> {{foot}}{{charts}}<br>\r\n"));
    // First and last position differ as soon as a text occurs twice.
    EXPECT_EQ (html.indexOf ("</body>"), html.lastIndexOf ("</body>"));
    EXPECT_EQ (html.indexOf ("<svg id=\"voltage-graph\""), html.lastIndexOf ("<svg id=\"voltage-graph\""));
}
