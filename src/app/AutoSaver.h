#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

/** Writes a copy of the open project into the auto-save folder about every
    five minutes while the project has unsaved changes and perform mode is
    off. The copies never become the current project file and never enter
    the recent files (the composition root tells ProjectFiles the folder).

    The timer ticks every tickIntervalMs; the tick that finds the counter at
    tickLimit resets it and checks, so checks come every tickLimit + 1 ticks.
    A copy is written like any tree file: into a temporary file beside it,
    renamed over it only when complete, so a failed auto-save leaves every
    earlier copy as it was.

    Message thread only. */
class AutoSaver final : private juce::Timer
{
public:
    static constexpr int tickIntervalMs = 1000;
    static constexpr int tickLimit = 300;
    /** Auto-saved projects whose files were created longer ago than this are deleted at start-up. */
    static constexpr double maxAgeDays = 30.0;

    /** The project to save: the application's project tree at the moment of the check. */
    using ProjectSource = std::function<juce::ValueTree()>;

    /** Starts the timer unless told not to (tests then call tick themselves). */
    explicit AutoSaver (ProjectSource projectToSave, const juce::File& folder = getAutoSaveFolder(),
                        bool startTicking = true);
    ~AutoSaver() override;

    /** The folder "AutoSave" inside the folder "Zarvin" of the user's application-data folder (not created). */
    static juce::File getAutoSaveFolder();

    /** Deletes every "*.zarvin" file directly inside the folder whose file was
        created more than maxAgeDays before now. Failures are ignored; a file
        whose creation time cannot be read stays. */
    static void purgeOldAutoSaves (const juce::File& folder = getAutoSaveFolder(),
                                   juce::Time now = juce::Time::getCurrentTime());

    /** The size of everything below the folder, as the File menu shows it
        ("0 bytes", "1.5 KB", "2.5 MB", ...). */
    static juce::String getAutoSaveFolderSizeText (const juce::File& folder = getAutoSaveFolder());
    static juce::String describeSize (juce::int64 bytes);

    /** The file a save at that local time writes: the project name (without a
        trailing ".zarvin"), a blank, the bracketed time stamp, ".zarvin". */
    static juce::File getFileFor (const juce::File& folder, const juce::String& projectName, juce::Time time);

    /** One tick of the timer. */
    void tick();

    /** The check a tick makes every tickLimit + 1 ticks: saves when the project
        is not saved and not in perform mode. The written file, or a default
        File when nothing was written. */
    juce::File saveIfNeeded (juce::Time now = juce::Time::getCurrentTime());

    int getTickCounter() const noexcept { return tickCounter; }

private:
    void timerCallback() override { tick(); }

    ProjectSource projectSource;
    juce::File folder;
    int tickCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSaver)
};
