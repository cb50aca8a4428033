/*
 * Counts timer ticks and, at the end of each round, writes a copy of the project tree into the
 * auto-save folder. The tick leads to the check, which asks the source for the tree, builds a file
 * name from the project's name and the time, and hands both to ProjectFiles. Separate static
 * functions delete old copies and put the folder's size into words; they need no AutoSaver object.
 */
#include "app/AutoSaver.h"

#include "core/ModelIds.h"
#include "model/ProjectFiles.h"

namespace
{
const juce::String projectExtension{".zarvin"};
} // namespace

AutoSaver::AutoSaver (ProjectSource projectToSave, const juce::File& folderToUse, bool startTicking)
    : projectSource (std::move (projectToSave))
    , folder (folderToUse)
{
    if (startTicking)
        startTimer (tickIntervalMs);
}

AutoSaver::~AutoSaver()
{
    stopTimer();
}

juce::File AutoSaver::getAutoSaveFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Zarvin")
        .getChildFile ("AutoSave");
}

void AutoSaver::tick()
{
    // From 0, ticks 1 to 300 each raise the counter and return; tick 301 finds it at 300 and goes
    // on to the check.
    if (tickCounter < tickLimit)
    {
        ++tickCounter;
        return;
    }

    // Reset before the check, so a check that writes nothing also waits a full round.
    tickCounter = 0;
    saveIfNeeded();
}

juce::File AutoSaver::getFileFor (const juce::File& folderToUse, const juce::String& projectName, juce::Time time)
{
    auto name = projectName;

    if (name.endsWith (projectExtension))
        name = name.dropLastCharacters (projectExtension.length());

    // The name holds no seconds, so two copies made in the same minute share one file and the
    // later replaces the earlier.
    const auto wholeSeconds = juce::Time (time.toMilliseconds() / 1000 * 1000);
    const auto stamp = wholeSeconds.formatted ("Auto-saved on %Y-%m-%d at %H.%M");
    return juce::File (folderToUse.getFullPathName() + "/" + name + " [" + stamp + "]" + projectExtension);
}

juce::File AutoSaver::saveIfNeeded (juce::Time now)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (ProjectFiles::isProjectSaved() || projectSource == nullptr)
        return {};

    const auto project = projectSource();

    if (!project.isValid() || (bool) project.getProperty (ModelIds::PerformMode, false))
        return {};

    if (!folder.createDirectory())
        return {};

    const auto file = getFileFor (folder, ProjectFiles::getProjectName(), now);

    // Not a project save: the saved flag, the current file and the title stay.
    if (!ProjectFiles::saveTreeToFile (project, file, false))
        return {};

    return file;
}

void AutoSaver::purgeOldAutoSaves (const juce::File& folderToPurge, juce::Time now)
{
    if (!folderToPurge.isDirectory())
        return;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folderToPurge, false, "*" + projectExtension, juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto created = file.getCreationTime();

        // Without this, an unknown time of 0 would count as 1970 and the file would be deleted as
        // too old.
        if (created.toMilliseconds() <= 0)
            continue;

        // 2592000000 ms give exactly 30.0 days, which the strict comparison below still keeps.
        const auto ageDays = (double) (now.toMilliseconds() - created.toMilliseconds()) / 1000.0 / 86400.0;

        if (ageDays > maxAgeDays)
            file.deleteFile();
    }
}

juce::String AutoSaver::getAutoSaveFolderSizeText (const juce::File& folderToMeasure)
{
    juce::int64 total = 0;

    // Folders count as nothing: what Linux reports for a folder (a block, 4 KB)
    // is not space the copies take.
    if (folderToMeasure.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folderToMeasure, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::no))
            total += entry.getFileSize();

    return describeSize (total);
}

juce::String AutoSaver::describeSize (juce::int64 bytes)
{
    if (bytes < 1000)
        return juce::String (bytes) + " bytes";

    // MB begin at half a million: 499999 gives "500.0 KB", 500000 gives "0.5 MB".
    if (bytes < 500000)
        return juce::String ((double) bytes / 1000.0, 1) + " KB";

    if (bytes < 1000000000)
        return juce::String ((double) bytes / 1000000.0, 1) + " MB";

    return juce::String ((double) bytes / 1000000000.0, 1) + " GB";
}
