// The application object's rules that need no running program: which
// project versions count as newer, and which command lines name a project.

#include "app/MainWindowHost.h"
#include "app/ZarvinApplication.h"
#include "core/ModelIds.h"

#include <gtest/gtest.h>

// Each row sets one version on a fresh tree and asks whether it is newer than the program's own.
// Going from 1.0.8 (false) to 1.0.9 (true) pins the boundary, and 1.0.10 shows that the parts
// compare as numbers, since as text it would sort before 1.0.9.
TEST (ProjectVersion, OnlyALaterVersionIsNewer)
{
    const struct
    {
        const char* version;
        bool newer;
    } cases[] = {
        {"0.9.9", false}, {"1.0.7", false}, {"1.0.8", false}, {"1.0.9", true},  {"1.1.0", true},
        {"2.0.0", true},  {"", false},      {"1.0", false},   {"x.y.z", false}, {"1.0.10", true},
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree (ModelIds::ZARVIN);

        // The empty row leaves the property off, so it stands for a tree without a version.
        if (*c.version != 0)
            tree.setProperty (ModelIds::version, c.version, nullptr);

        EXPECT_EQ (MainWindowHost::isProjectVersionNewer (tree), c.newer) << c.version;
    }

    EXPECT_FALSE (MainWindowHost::isProjectVersionNewer (juce::ValueTree (ModelIds::ZARVIN)));
}

TEST (CommandLineProjectFile, AbsoluteOrRelativeProjectPathsOnly)
{
    // The test creates none of these paths, so the expected results rest on the text of the
    // command line and this folder.
    const juce::File working ("/home/performer/shows");
    const struct
    {
        const char* commandLine;
        const char* file; // "" when nothing is opened
    } cases[] = {
        {"/home/performer/Song.zarvin", "/home/performer/Song.zarvin"},
        {"\"/home/performer/My Song.zarvin\"", "/home/performer/My Song.zarvin"},
        {"/home/performer/OLD.ZRV", "/home/performer/OLD.ZRV"},
        {"Song.zarvin", "/home/performer/shows/Song.zarvin"},
        {"set/Song.Zarvin", "/home/performer/shows/set/Song.Zarvin"},
        {"/home/performer/Song.txt", ""},
        {"/home/performer/Song.zarvin.bak", ""},
        {"", ""},
        {"\"\"", ""},
    };

    // A default juce::File has an empty path, which is how "nothing is opened" matches the empty
    // text.
    for (const auto& c : cases)
        EXPECT_EQ (ZarvinApplication::projectFileFromCommandLine (c.commandLine, working).getFullPathName(),
                   juce::String (c.file))
            << c.commandLine;
}
