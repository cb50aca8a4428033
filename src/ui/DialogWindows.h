#pragma once

#include "core/DialogService.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The dialog service's answers given by the user in real windows: modal
    alert windows, file choosers and a list in an alert window. Installed by
    the program's composition root. Message thread only. */
class DialogWindows final : public DialogService::Answerer
{
public:
    int answerQuestion (const DialogService::Question& question) override;
    void alertShown (const juce::String& title, const juce::String& message, DialogService::Icon icon) override;
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon icon) override;
    juce::File chooseFile (const DialogService::FileRequest& request) override;
    int chooseFromList (const DialogService::ListChoice& choice) override;
    std::unique_ptr<DialogService::ProgressWindow>
    progressShown (const DialogService::ProgressRequest& request) override;

    static juce::MessageBoxIconType toJuceIcon (DialogService::Icon icon) noexcept;
};
