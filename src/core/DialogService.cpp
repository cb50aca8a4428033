#include "core/DialogService.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
DialogService::Answerer* currentAnswerer = nullptr;
}

void DialogService::setAnswerer (Answerer* answerer) noexcept
{
    currentAnswerer = answerer;
}

DialogService::Answerer* DialogService::getAnswerer() noexcept
{
    return currentAnswerer;
}

int DialogService::resultForButton (int index, int count) noexcept
{
    return index == count - 1 ? 0 : index + 1;
}

juce::String DialogService::quote (const juce::String& text, int maxLength)
{
    juce::String shown;

    for (auto p = text.getCharPointer(); !p.isEmpty() && shown.length() <= maxLength;)
    {
        const auto c = p.getAndAdvance();
        shown << (c < 0x20 || c == 0x7f ? juce::juce_wchar (' ') : c);
    }

    if (shown.length() > maxLength)
        shown = shown.substring (0, maxLength) + "...";

    return "\"" + shown + "\"";
}

void DialogService::reportUnanswered (const juce::String& kind, const juce::String& title)
{
    std::cerr << "Zarvin: no dialog presenter is installed; " << kind << " \"" << title << "\" is treated as cancelled"
              << std::endl;
}

int DialogService::askQuestion (const Question& question)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        return currentAnswerer->answerQuestion (question);

    reportUnanswered ("question", question.title);
    return 0;
}

void DialogService::showAlert (const juce::String& title, const juce::String& message, Icon icon)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        currentAnswerer->alertShown (title, message, icon);
    else
        reportUnanswered ("alert", title + ": " + message);
}

void DialogService::showNotice (const juce::String& title, const juce::String& message, Icon icon)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        currentAnswerer->noticeShown (title, message, icon);
    else
        reportUnanswered ("notice", title + ": " + message);
}

std::unique_ptr<DialogService::ProgressWindow> DialogService::showProgress (const ProgressRequest& request)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        return currentAnswerer->progressShown (request);

    return {};
}

juce::File DialogService::chooseFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                            const juce::String& patterns)
{
    return chooseFile ({title, initialLocation, patterns, false});
}

juce::File DialogService::chooseFileToSave (const juce::String& title, const juce::File& initialLocation,
                                            const juce::String& patterns)
{
    return chooseFile ({title, initialLocation, patterns, true});
}

juce::File DialogService::chooseFolder (const juce::String& title, const juce::File& initialLocation)
{
    return chooseFile ({title, initialLocation, {}, false, true});
}

juce::File DialogService::chooseFile (const FileRequest& request)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        return currentAnswerer->chooseFile (request);

    reportUnanswered ("file chooser", request.title);
    return {};
}

int DialogService::chooseFromList (const ListChoice& choice)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (currentAnswerer != nullptr)
        return currentAnswerer->chooseFromList (choice);

    reportUnanswered ("list", choice.title);
    return -1;
}
