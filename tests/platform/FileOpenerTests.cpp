/*
 * Checks that opening a file hands its path to another program as one untouched argument, with no
 * shell in between. The first test swaps the launcher for one that only records the argument
 * vector; the second starts a real script in a temporary folder and compares what it wrote with
 * what was sent.
 */
#include "platform/FileOpener.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using zarvin::platform::FileOpener;

namespace
{
// launch captures this, so the recorder has to stay where it was made; a copy would still record
// into the first object.
struct RecordingLauncher
{
    std::vector<std::vector<std::string>> calls;
    FileOpener::Launcher launch = [this] (const std::vector<std::string>& arguments)
    {
        calls.push_back (arguments);
        return true;
    };
};
} // namespace

TEST (FileOpener, PassesThePathAsOneArgumentOfXdgOpen)
{
    RecordingLauncher launcher;
    const std::string awkward = "/tmp/a b; rm -rf x $(reboot) `id` 'q\".txt";

    EXPECT_TRUE (FileOpener::openWithDefaultProgram (awkward, launcher.launch));
    ASSERT_EQ (launcher.calls.size(), 1u);
    EXPECT_EQ (launcher.calls[0], (std::vector<std::string>{"xdg-open", awkward}));

    // An empty path is refused before the launcher is reached, so the count stays at 1.
    EXPECT_FALSE (FileOpener::openWithDefaultProgram ("", launcher.launch));
    EXPECT_EQ (launcher.calls.size(), 1u);
}

// The real launcher starts a recording script of our own, never an opener:
// shell characters in an argument arrive unchanged and run nothing.
TEST (FileOpener, SpawnsFromAnArgumentVectorWithoutAShell)
{
    const auto folder = juce::File::createTempFile ("opener");
    ASSERT_TRUE (folder.createDirectory());
    const auto script = folder.getChildFile ("record.sh");
    const auto output = folder.getChildFile ("arguments.txt");
    const auto canary = folder.getChildFile ("canary");

    // The script writes to a ".part" file and then renames it, so the output appears only when
    // complete. Otherwise the wait below could read half a line.
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + output.getFullPathName() + ".part\"\nmv \"" +
                                output.getFullPathName() + ".part\" \"" + output.getFullPathName() + "\"\n",
                            false, false, "\n");
    ASSERT_TRUE (script.setExecutePermission (true));

    // A shell would run one touch after the semicolon and the other inside $( ), and either would
    // create the canary.
    const std::string argument = "x; touch " + canary.getFullPathName().toStdString() + " $(touch " +
                                 canary.getFullPathName().toStdString() + ")";

    ASSERT_TRUE (FileOpener::spawnDetached ({script.getFullPathName().toStdString(), argument}));

    // The spawn does not wait for the script, so the test polls, for at most 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (!output.existsAsFile() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    ASSERT_TRUE (output.existsAsFile());
    EXPECT_EQ (output.loadFileAsString(), juce::String (argument) + "\n");
    EXPECT_FALSE (canary.exists());

    // A program that cannot be started is reported to the caller, even though the process is
    // detached.
    EXPECT_FALSE (FileOpener::spawnDetached ({folder.getChildFile ("missing").getFullPathName().toStdString()}));
    EXPECT_FALSE (FileOpener::spawnDetached ({}));
    folder.deleteRecursively();
}
