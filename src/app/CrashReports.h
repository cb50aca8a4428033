#pragma once

#include "ui/ZarvinTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The crash logs a crashed run left behind, found at the next start and
    offered to the user: send them to the maker's web service, keep them for
    later or delete them. Only files of the program's own listing of its crash
    report folder are read, sent or deleted. Message thread, apart from the
    uploads, which run on the web job thread. */
namespace CrashReports
{
/** Age of the newest log when no log has a readable stamp. */
constexpr int unknownAge = 1000000;

/** Logs larger than this are neither read nor sent (they stay in the folder). */
constexpr juce::int64 maxLogBytes = 4 * 1024 * 1024;

/** The reply text that confirms a report. */
inline const juce::String reportedReply{"Crash reported"};

struct Found
{
    /** The logs in the order the file system lists them. */
    juce::Array<juce::File> logs;
    juce::File newest;
    int minutesSinceNewest = unknownAge;
};

/** The stamp of a log's file name: what follows the first "Zarvin Crash Log - "
    up to the last ".txt". */
juce::String stampOf (const juce::String& fileName);

/** The logs of the folder (files, not hidden, not in sub-folders) and the age
    of the newest whose stamp reads as a local time, at the moment now. */
Found find (const juce::File& folder, juce::Time now = juce::Time::getCurrentTime());

/** Puts "User Report: ", the text and an empty line before the log's content,
    with "\r\n" line ends; false when the log could not be rewritten. */
bool addUserReport (const juce::File& log, const juce::String& text);

/** The form a log is sent as: "report=" its text "&timestamp=" its stamp;
    nothing when it cannot be read (missing, too large, not UTF-8). */
std::optional<juce::String> uploadBody (const juce::File& log);

/** Posts one log to the endpoint and deletes it when the service confirmed
    it; false when it stays. Blocks the calling thread for the request. */
bool upload (const juce::File& log, const juce::String& endpoint);

/** The longest the run that left the log can have lasted, read from its
    line "Time Since Zarvin Started: " (worded in at most two units, the
    smaller ones cut off, as the crash log writes it); nothing when the log
    has no such line or it does not read. */
std::optional<juce::RelativeTime> longestUptime (const juce::String& logText);

/** The newest copy the auto-saver wrote during the run that left the log: a
    "*.zarvin" file directly in the folder, last written between the run's
    earliest start (the log's stamp less its longest uptime) and the end of
    the stamp's minute. File() when there is none, or when the log's stamp or
    uptime do not read: then nothing says a copy was made. */
juce::File autoSaveOfCrash (const juce::File& log, const juce::File& autoSaveFolder);

/** The start-up check: when the folder holds logs, shows the prompt (naming
    the auto-saved copy of the newest crash, when there is one) and does what
    the user chose. */
void checkForCrashReports (const juce::File& folder, const juce::File& autoSaveFolder);

/** The same for the program's folders. */
void checkForCrashReports();
} // namespace CrashReports

/** The prompt shown when crash logs were found. */
class CrashReporterComponent final : public juce::Component, private juce::Button::Listener
{
public:
    enum Result
    {
        saveForLater = 0,
        send = 1,
        deleteReports = 3
    };

    /** autoSave: the copy the auto-saver made during the crashed run, named
        in the headline; File() when there is none (nothing then claims one). */
    CrashReporterComponent (int numberOfReports, int minutesSinceNewest, const juce::File& autoSave = {});
    ~CrashReporterComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    juce::Label& getHeadline() noexcept { return headline; }
    juce::Label& getQuestion() noexcept { return question; }
    juce::TextEditor& getUserText() noexcept { return userText; }
    juce::Button& getSendButton() noexcept { return sendButton; }
    juce::Button& getSaveButton() noexcept { return saveButton; }
    juce::Button& getDeleteButton() noexcept { return deleteButton; }

    /** Whether the text box has a place in the layout (the newest log is recent). */
    bool isUserTextShown() const noexcept { return minutesSinceNewest < 30; }

private:
    void buttonClicked (juce::Button* button) override;

    const int numberOfReports, minutesSinceNewest;
    ZarvinTextButton sendButton, saveButton, deleteButton;
    juce::Label headline, question;
    juce::ImageComponent picture;
    juce::TextEditor userText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrashReporterComponent)
};
