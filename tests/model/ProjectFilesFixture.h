#pragma once

#include "core/DialogService.h"
#include "model/ProjectFiles.h"
#include "support/EngineTestHost.h"

#include <gtest/gtest.h>

namespace zarvin::test
{
/** A private temporary folder, a recent-files list and scripted dialogs for
    the program-wide project file state, reset around every test. */
class ProjectFilesTest : public ::testing::Test, private DialogService::Answerer
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File folder;
    juce::Array<juce::File> recentFiles; // most recent first

    // Scripted answers (the button pressed, by its text) and what was asked.
    juce::String loadProjectAnswer = "Cancel";
    juce::String oldProjectAnswer = "Cancel";
    juce::File fileToChoose;
    juce::StringArray questionsAsked;
    DialogService::Question lastQuestion;
    juce::StringArray choosersOpened; // title + " " + wildcard
    juce::StringArray noticesShown;
    juce::StringArray noticeMessages;
    std::unique_ptr<EngineTestHost> host;

private:
    int answerQuestion (const DialogService::Question& question) override;
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon icon) override;
    juce::File chooseFile (const DialogService::FileRequest& request) override;

    std::unique_ptr<DialogService::ScopedAnswerer> answerer;
};

/** Every property as text (blocks of bytes stay blocks), with the same
    children in the same order; reports the first difference. */
::testing::AssertionResult treesMatchAsText (const juce::ValueTree& expected, const juce::ValueTree& actual);

juce::MemoryBlock readBytes (const juce::File& file);
} // namespace zarvin::test
