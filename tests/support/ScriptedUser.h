#pragma once

#include "core/DialogService.h"

#include <deque>

namespace zarvin::test
{

/** Answers in the user's place, from queued replies, and remembers what was asked. */
struct ScriptedUser final : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question& question) override
    {
        asked.add (question.title);
        const auto answer = answers.empty() ? 0 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }

    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        asked.add (title);
        messages.add (message);
        notices.add (title + ": " + message);
    }

    void alertShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        asked.add (title);
        messages.add (message);
        alerts.add (title + ": " + message);
    }

    juce::File chooseFile (const DialogService::FileRequest& request) override
    {
        asked.add ("chooser " + request.patterns);
        const auto file = files.empty() ? juce::File() : files.front();
        if (!files.empty())
            files.pop_front();
        return file;
    }

    int chooseFromList (const DialogService::ListChoice& choice) override
    {
        asked.add (choice.title);
        listed = choice.items;
        return listChoice;
    }

    std::unique_ptr<DialogService::ProgressWindow>
    progressShown (const DialogService::ProgressRequest& request) override
    {
        asked.add (request.title);

        if (cancelProgress && request.cancel)
            request.cancel();

        return {};
    }

    /** Cancels every progress window as soon as it shows. */
    bool cancelProgress = false;
    std::deque<int> answers;
    std::deque<juce::File> files;
    int listChoice = -1;
    juce::StringArray listed;
    juce::StringArray asked;
    /** The messages of notices and alerts, in order. */
    juce::StringArray messages;
    /** Title and message of each notice (which does not block) and each alert (which does). */
    juce::StringArray notices, alerts;
};

} // namespace zarvin::test
