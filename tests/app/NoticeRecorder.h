#pragma once

#include "core/DialogService.h"

namespace zarvin::test
{
/** Answers every question with 0 and remembers the message boxes shown, as
    "title|message", with their icons. */
struct NoticeRecorder : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 0; }
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon icon) override
    {
        notices.add (title + "|" + message);
        icons.add ((int) icon);
    }

    juce::StringArray notices;
    juce::Array<int> icons;
};
} // namespace zarvin::test
