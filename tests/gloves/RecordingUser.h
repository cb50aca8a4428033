#pragma once

#include "core/DialogService.h"

#include <vector>

namespace zarvin::test
{

/** Stands in for the user: records the notices shown ("title: message") and
    declines every question and list. */
struct RecordingUser : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 0; }
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon icon) override
    {
        notices.add (title + ": " + message);
        icons.push_back (icon);
    }

    juce::StringArray notices;
    std::vector<DialogService::Icon> icons;
};

} // namespace zarvin::test
