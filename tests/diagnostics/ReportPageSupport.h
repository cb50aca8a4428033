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

/** The script of one chart of a report page, from its getElementById(<canvasId> to its
    "});"; the id is given with its quotes, as the page writes it. */
inline juce::String chartOf (const juce::String& page, const juce::String& canvasId)
{
    return page.fromFirstOccurrenceOf ("getElementById(" + canvasId, true, false)
        .upToFirstOccurrenceOf ("});", true, false);
}

/** The values of a chart's first "data: [...]" list. */
inline std::vector<juce::String> chartData (const juce::String& page, const juce::String& canvasId)
{
    const auto list = chartOf (page, canvasId)
                          .fromFirstOccurrenceOf ("data: [", false, false)
                          .upToFirstOccurrenceOf ("]", false, false);
    juce::StringArray values;
    values.addTokens (list, ",", {});
    values.trim();
    values.removeEmptyStrings();
    return {values.begin(), values.end()};
}

} // namespace zarvin::test
