#pragma once

#include "core/DialogService.h"
#include "diagnostics/GloveIdentity.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace zarvin::test
{

/** Stands in for the user saving a report: answers every question alike, records
    the notices shown ("title: message") and the file requests, and chooses `answer`
    (no file, as if cancelled, until a test sets one). */
struct ReportSavingUser : DialogService::Answerer
{
    explicit ReportSavingUser (int answerToQuestions = 0)
        : questionAnswer (answerToQuestions)
    {
    }

    int answerQuestion (const DialogService::Question&) override { return questionAnswer; }
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        notices.add (title + ": " + message);
    }
    juce::File chooseFile (const DialogService::FileRequest& request) override
    {
        requests.push_back (request);
        return answer;
    }

    juce::StringArray requestTitles() const
    {
        juce::StringArray titles;
        for (const auto& request : requests)
            titles.add (request.title);
        return titles;
    }

    const int questionAnswer;
    juce::File answer;
    juce::StringArray notices;
    std::vector<DialogService::FileRequest> requests;
};

/** Fills in every text the board of a right glove tells, the serial number and name as given. */
inline void describeRightGlove (GloveIdentity& info, const juce::String& serialNumber, const juce::String& name)
{
    info.name = name;
    info.serialNumber = serialNumber;
    info.firmware = "v1.8";
    info.hardware = "v2.1";
    info.bootloader = "v1.0";
    info.wifiFirmware = "v1.3";
    info.gloveFirmware = "g0.9";
    info.hand = "right";
}

/** One chart of a report page: its <svg id="..."> element, whole. */
inline juce::String chartOf (const juce::String& page, const juce::String& chartId)
{
    return page.fromFirstOccurrenceOf ("<svg id=\"" + chartId + "\"", true, false)
        .upToFirstOccurrenceOf ("</svg>", true, false);
}

/** The values a chart's first data group lists (its first line, or its bars). */
inline std::vector<juce::String> chartData (const juce::String& page, const juce::String& chartId)
{
    const auto list = chartOf (page, chartId)
                          .fromFirstOccurrenceOf ("data-values=\"", false, false)
                          .upToFirstOccurrenceOf ("\"", false, false);
    juce::StringArray values;
    values.addTokens (list, ",", {});
    values.trim();
    values.removeEmptyStrings();
    return {values.begin(), values.end()};
}

/** How many times the text occurs in the page. */
inline int occurrences (const juce::String& page, const juce::String& text)
{
    int count = 0;

    for (int at = page.indexOf (text); at >= 0; at = page.indexOf (at + 1, text))
        ++count;

    return count;
}

} // namespace zarvin::test
