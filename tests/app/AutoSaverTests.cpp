// Auto-save: when a copy is written and under which name, that it never
// becomes the project's file, the purge of old copies, the size text, and a
// failed write that leaves the earlier copy as it was.

#include "app/AutoSaver.h"
#include "core/ModelIds.h"
#include "model/ProjectFiles.h"
#include "outputs/PrivateTempFolder.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"
#include "support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test an unsaved project with no current file and a private auto-save folder. The
// ProjectFiles state is static and outlives a test, so both SetUp and TearDown put it back.
class AutoSaverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Just the parent is created. The auto-save folder itself starts out missing, so the first
        // copy also proves that the saver makes it.
        ASSERT_TRUE (autoSaveFolder.getParentDirectory().createDirectory());
        project.setProperty (ModelIds::version, "1.0.8", nullptr);
        project.setProperty (ModelIds::GlobalMute, false, nullptr);
        project.setProperty (ModelIds::PerformMode, false, nullptr);
        project.appendChild (juce::ValueTree (ModelIds::ARRANGEMENTMANAGER), nullptr);

        ProjectFiles::clearCurrentFile();
        ProjectFiles::setProjectSaved (false);
        ProjectFiles::setAutoSaveFolder (autoSaveFolder);
        host = std::make_unique<zarvin::test::EngineTestHost>();
        // Records what is reported as a recent file, so that tests can prove an auto-save reports
        // none.
        host->recentFileAdded = [this] (const juce::File& file) { recentFiles.add (file.getFullPathName()); };
    }

    void TearDown() override
    {
        host.reset();
        ProjectFiles::setAutoSaveFolder ({});
        ProjectFiles::clearCurrentFile();
        ProjectFiles::setProjectSaved (false);
    }

    // Lists files of any name directly in the folder, so a leftover temporary file would be
    // counted as well.
    juce::Array<juce::File> autoSaves() const
    {
        return autoSaveFolder.findChildFiles (juce::File::findFiles, false, "*");
    }

    zarvin::test::PrivateTempFolder temp;
    // Built from temp, which therefore has to be declared before it.
    juce::File autoSaveFolder = temp.get().getChildFile ("Zarvin").getChildFile ("AutoSave");
    juce::ValueTree project{ModelIds::ZARVIN};
    juce::StringArray recentFiles;
    std::unique_ptr<zarvin::test::EngineTestHost> host;
};
} // namespace

TEST_F (AutoSaverTest, AnUnsavedProjectIsCopiedOnEveryThreeHundredAndFirstTick)
{
    // Ticks are made by hand here, which keeps the counter exact. The timer test leaves the last
    // argument at its default instead.
    AutoSaver saver ([this] { return project; }, autoSaveFolder, false);

    for (int i = 0; i < AutoSaver::tickLimit; ++i)
        saver.tick();

    EXPECT_TRUE (autoSaves().isEmpty()) << "nothing during the first 300 ticks";
    saver.tick();
    ASSERT_EQ (autoSaves().size(), 1);
    // The tick that writes also starts the count again, so the period is tickLimit + 1 ticks.
    EXPECT_EQ (saver.getTickCounter(), 0);

    const auto copy = autoSaves()[0];
    EXPECT_TRUE (copy.getFileName().startsWith ("Untitled Project [Auto-saved on ")) << copy.getFileName();
    EXPECT_TRUE (copy.getFileName().endsWith ("].zarvin"));

    juce::ValueTree read;
    // The checks below also need this read to leave the saved flag and the current file alone.
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (copy, read, "*.arrangement"));
    EXPECT_TRUE (read.isEquivalentTo (project));

    // The copy is not the project's file: still unsaved, no current file, no recent file.
    EXPECT_FALSE (ProjectFiles::isProjectSaved());
    EXPECT_FALSE (ProjectFiles::hasCurrentProjectFile());
    EXPECT_TRUE (recentFiles.isEmpty()) << recentFiles.joinIntoString (", ");

    // The next check is 301 ticks later again.
    for (int i = 0; i < AutoSaver::tickLimit; ++i)
        saver.tick();

    // Still at the limit and not back at 0: the next check is one tick away.
    EXPECT_EQ (saver.getTickCounter(), AutoSaver::tickLimit);
}

TEST_F (AutoSaverTest, NothingIsWrittenForASavedProjectInPerformModeOrWithoutAProject)
{
    struct Case
    {
        const char* name;
        bool saved, performMode, validProject;
    };

    // Each row gives one reason not to write and leaves the other two conditions as a write needs
    // them, so a failure points to the rule that broke.
    const Case cases[] = {
        {"saved", true, false, true}, {"perform mode", false, true, true}, {"no project yet", false, false, false}};

    for (const auto& c : cases)
    {
        ProjectFiles::setProjectSaved (c.saved);
        project.setProperty (ModelIds::PerformMode, c.performMode, nullptr);
        // A default ValueTree is invalid, which is what the saver gets before a project exists. A
        // new saver for each row starts the count afresh.
        AutoSaver saver ([&] { return c.validProject ? project : juce::ValueTree(); }, autoSaveFolder, false);

        // Three full periods of tickLimit + 1 ticks, so a write that is merely late would show
        // too.
        for (int i = 0; i < 3 * (AutoSaver::tickLimit + 1); ++i)
            saver.tick();

        EXPECT_TRUE (autoSaves().isEmpty()) << c.name;
    }
}

TEST_F (AutoSaverTest, TheCopyIsNamedAfterTheProjectFileAndTheTime)
{
    // The month argument counts from 0, so 2 is March. The seconds do not appear in the name.
    const auto time = juce::Time (2021, 2, 3, 21, 7, 42); // 3 March 2021, 21:07:42 local time

    struct Case
    {
        const char* projectName;
        const char* fileName;
    };

    // One trailing ".zarvin" is dropped and nothing else: "a.zarvin.zarvin" keeps its first one
    // and "Old.zrv" keeps its whole name. The time is written with a dot between hours and
    // minutes.
    const Case cases[] = {{"Show.zarvin", "Show [Auto-saved on 2021-03-03 at 21.07].zarvin"},
                          {"Untitled Project", "Untitled Project [Auto-saved on 2021-03-03 at 21.07].zarvin"},
                          {"Old.zrv", "Old.zrv [Auto-saved on 2021-03-03 at 21.07].zarvin"},
                          {"a.zarvin.zarvin", "a.zarvin [Auto-saved on 2021-03-03 at 21.07].zarvin"}};

    for (const auto& c : cases)
        EXPECT_EQ (AutoSaver::getFileFor (autoSaveFolder, c.projectName, time),
                   autoSaveFolder.getChildFile (c.fileName));

    // With a current project file, its name is used.
    const auto show = temp.get().getChildFile ("Show.zarvin");
    ASSERT_TRUE (ProjectFiles::saveTreeToFile (project, show, true));
    juce::ValueTree read;
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (show, read, "*.zarvin"));
    // saveIfNeeded() writes nothing for a saved project, so the flag has to be cleared after the
    // save and load. The recent files are emptied so that the last check sees just what the
    // auto-save adds.
    ProjectFiles::setProjectSaved (false);
    recentFiles.clear();

    AutoSaver saver ([this] { return project; }, autoSaveFolder, false);
    const auto written = saver.saveIfNeeded (time);
    EXPECT_EQ (written, autoSaveFolder.getChildFile ("Show [Auto-saved on 2021-03-03 at 21.07].zarvin"));
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (ProjectFiles::getCurrentProjectFile(), show);
    EXPECT_TRUE (recentFiles.isEmpty());
}

TEST_F (AutoSaverTest, AFailedAutoSaveLeavesTheEarlierCopyAsItWas)
{
    // One time for all three saves gives them the same file name, so the failing one is aimed at
    // the good copy.
    const auto time = juce::Time::getCurrentTime();
    AutoSaver saver ([this] { return project; }, autoSaveFolder, false);

    const auto first = saver.saveIfNeeded (time);
    ASSERT_TRUE (first.existsAsFile());
    const auto good = first.loadFileAsString();

    // A project far larger than the space left, saved in the same minute.
    for (int i = 0; i < 2000; ++i)
        project.appendChild (
            juce::ValueTree ("SCENE").setProperty ("Name", juce::String::repeatedString ("x", 100), nullptr), nullptr);

    {
        // The limit is 1024 more than the first copy's length, while 2000 scenes with names of 100
        // characters need over 200,000 bytes, so the write must break off. The limit ends with
        // this scope, which the last save depends on.
        zarvin::test::ScopedFileSizeLimit limit (good.length() + 1024);
        ASSERT_TRUE (limit.isActive());
        // An empty File is how the saver reports that no copy was written.
        EXPECT_EQ (saver.saveIfNeeded (time), juce::File());
    }

    EXPECT_EQ (first.loadFileAsString(), good);
    EXPECT_EQ (autoSaves(), juce::Array<juce::File> (first)) << "no temporary file is left behind";

    // Once there is room the same name gets the new content.
    EXPECT_EQ (saver.saveIfNeeded (time), first);
    EXPECT_GT (first.getSize(), (juce::int64) good.length());
}

TEST_F (AutoSaverTest, CopiesCreatedMoreThanThirtyDaysAgoAreDeleted)
{
    ASSERT_TRUE (autoSaveFolder.createDirectory());
    // The date in the name plays no part: the copy outlives the look from 29 days later, so its
    // age is taken from the file's creation time.
    const auto copy = autoSaveFolder.getChildFile ("Show [Auto-saved on 2021-03-03 at 21.07].zarvin");
    const auto other = autoSaveFolder.getChildFile ("notes.txt");
    const auto folderNamedLikeACopy = autoSaveFolder.getChildFile ("Folder.zarvin");
    ASSERT_TRUE (copy.replaceWithText ("<ZARVIN/>"));
    ASSERT_TRUE (other.replaceWithText ("keep"));
    ASSERT_TRUE (folderNamedLikeACopy.createDirectory());

    // The purge is given its "now", so ages can be tested without waiting. The other entries are
    // created within moments of this one, and 31 days puts them past the limit too.
    const auto created = copy.getCreationTime();
    const auto days = [] (double n) { return juce::RelativeTime::days (n); };

    // The files were created now: look at them from 29 and 31 days later.
    AutoSaver::purgeOldAutoSaves (autoSaveFolder, created + days (29));
    EXPECT_TRUE (copy.existsAsFile());

    AutoSaver::purgeOldAutoSaves (autoSaveFolder, created + days (31));
    EXPECT_FALSE (copy.exists());
    EXPECT_TRUE (other.existsAsFile()) << "other extensions stay";
    EXPECT_TRUE (folderNamedLikeACopy.isDirectory()) << "folders stay";

    // A missing folder is nothing to do.
    AutoSaver::purgeOldAutoSaves (temp.get().getChildFile ("missing"), created + days (31));
}

TEST_F (AutoSaverTest, TheSizeTextCountsEverythingBelowTheFolder)
{
    struct Case
    {
        juce::int64 bytes;
        const char* text;
    };

    // Units are decimal with one rounded digit: 1536 / 1000 gives "1.5 KB". MB starts at half a
    // million bytes, so 499999 is "500.0 KB" and 500000 is "0.5 MB", while 999999999 rounds to
    // "1000.0 MB" before GB begins.
    const Case cases[] = {{0, "0 bytes"},         {999, "999 bytes"},    {1000, "1.0 KB"},    {1536, "1.5 KB"},
                          {499999, "500.0 KB"},   {500000, "0.5 MB"},    {2500000, "2.5 MB"}, {999999999, "1000.0 MB"},
                          {1000000000, "1.0 GB"}, {2500000000, "2.5 GB"}};

    for (const auto& c : cases)
        EXPECT_EQ (AutoSaver::describeSize (c.bytes), c.text) << c.bytes;

    EXPECT_EQ (AutoSaver::getAutoSaveFolderSizeText (autoSaveFolder), "0 bytes") << "missing folder";
    ASSERT_TRUE (autoSaveFolder.createDirectory());
    EXPECT_EQ (AutoSaver::getAutoSaveFolderSizeText (autoSaveFolder), "0 bytes") << "empty";
    ASSERT_TRUE (autoSaveFolder.getChildFile ("sub").createDirectory());
    EXPECT_EQ (AutoSaver::getAutoSaveFolderSizeText (autoSaveFolder), "0 bytes") << "folders take no room";

    juce::MemoryBlock block (1000, true);
    ASSERT_TRUE (autoSaveFolder.getChildFile ("a.zarvin").replaceWithData (block.getData(), 1000));
    ASSERT_TRUE (autoSaveFolder.getChildFile ("sub/b.zarvin").replaceWithData (block.getData(), 536));
    // A link back up must not be followed round and round.
    ASSERT_TRUE (autoSaveFolder.createSymbolicLink (autoSaveFolder.getChildFile ("sub/loop"), true));
    // 1000 + 536 = 1536 bytes. Following the link even once would count both files again and give
    // 3072 bytes, or "3.1 KB".
    EXPECT_EQ (AutoSaver::getAutoSaveFolderSizeText (autoSaveFolder), "1.5 KB");
}

TEST_F (AutoSaverTest, TheTimerTicksOnceASecond)
{
    AutoSaver saver ([this] { return project; }, autoSaveFolder);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Needs a running message loop, as juce::Timer calls back from it. The 15 seconds are just a
    // ceiling for a busy machine.
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return saver.getTickCounter() >= 2; }, 15000));
    // Two ticks take at least two intervals, less 100 ms of slack for the timer's rounding.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 2.0 * AutoSaver::tickIntervalMs - 100);
}

TEST (AutoSaverFolder, IsAutoSaveBesideTheSettings)
{
    // Compares paths alone and creates nothing in the user's real settings folder.
    EXPECT_EQ (AutoSaver::getAutoSaveFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                                   .getChildFile ("Zarvin")
                                                   .getChildFile ("AutoSave"));
}
