#pragma once

#include "model/ProjectFiles.h"

#include <gtest/gtest.h>

namespace zarvin::test
{
/** A private temporary folder, a recent-files list and scripted dialogs for
    the program-wide project file state, reset around every test. */
class ProjectFilesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File folder;
    juce::Array<juce::File> recentFiles; // most recent first

    // Scripted answers and what was asked.
    int loadProjectAnswer = 0;
    bool oldProjectAnswer = false;
    juce::File fileToChoose;
    juce::StringArray questionsAsked;
    juce::StringArray choosersOpened; // title + " " + wildcard
    juce::StringArray noticesShown;
};

/** Every property as text (blocks of bytes stay blocks), with the same
    children in the same order; reports the first difference. */
::testing::AssertionResult treesMatchAsText (const juce::ValueTree& expected, const juce::ValueTree& actual);

juce::MemoryBlock readBytes (const juce::File& file);
} // namespace zarvin::test
