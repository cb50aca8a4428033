// The crash logs of an earlier run as a user meets them at the next start:
// the prompt on a real window, answered with real clicks and typing, and the
// uploads to an HTTP server of the test's own on 127.0.0.1.

#include "HttpFixture.h"
#include "IsolatedServices.h"
#include "NoticeRecorder.h"
#include "app/AppServices.h"
#include "app/CrashReports.h"
#include "app/WebService.h"
#include "core/SettingsInterface.h"
#include "outputs/PrivateTempFolder.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
using zarvin::test::HttpFixture;
using Response = HttpFixture::Response;
namespace Input = zarvin::test::DesktopInput;

// Plants crash logs and auto-saved copies in a private temp folder, runs the start-up check on
// them and compares what the prompt says, what gets uploaded and which files remain. The name and
// uptime tests call the CrashReports functions directly with a fixed clock or text; the other
// tests go through check(), which returns the prompt's content, and then click its buttons. The
// fixture ties the parts together: the settings point uploads at the local server, and the notice
// recorder takes what the user would be told. Log names carry local time to the minute, so prompt
// tests build their stamps from the current clock.
juce::String stampMinutesAgo (int minutes)
{
    return (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (minutes)).formatted ("%Y-%m-%d-%H-%M");
}

class CrashReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services work inside the temp folder, and they are installed before the settings are
        // written and before a test runs its first check.
        services = std::make_unique<AppServices> (zarvin::test::isolatedServices (temp.get()));
        services->install();
        services->getSettings().setValue (SettingsIds::WebServiceAddress, server.getAddress());
        // From here on notices land in user.notices, where tests can wait for them and compare
        // their text.
        answerer = std::make_unique<DialogService::ScopedAnswerer> (user);
        folder.createDirectory();
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the answerer goes while the services it was set up
        // with are still installed.
        answerer.reset();
        services->uninstall();
    }

    // Puts the stamp into the name pattern that the check and logsLeft() look for. The stamp is
    // free text, so tests can pass words or impossible dates as well.
    juce::File writeLog (const juce::String& stamp, const juce::String& text)
    {
        auto log = folder.getChildFile ("Zarvin Crash Log - " + stamp + ".txt");
        EXPECT_TRUE (log.replaceWithText (text));
        return log;
    }

    // Returns the crash dialog while it is modal and showing, otherwise null. With no modal
    // component the cast gives null too, so this can be polled from the message loop.
    static juce::DialogWindow* prompt()
    {
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent()))
            if (dialog->getName() == "Crash Report" && dialog->isShowing())
                return dialog;

        return nullptr;
    }

    /** The start-up check, and the prompt it shows on the display. */
    CrashReporterComponent* check()
    {
        CrashReports::checkForCrashReports (folder, services->getAutoSaveFolder());

        // The prompt comes up through the message loop, so the check is followed by a wait. A null
        // result means it never showed, which callers must assert on before using the pointer.
        if (!zarvin::test::pumpUntil ([] { return prompt() != nullptr; }))
            return nullptr;

        // A fixed position with the dialog's own size puts the buttons at known places on the
        // display; the pause after it keeps the next click from pairing with an earlier one.
        Input::showWindow (*prompt(), {100, 100, prompt()->getWidth(), prompt()->getHeight()});
        Input::waitOutDoubleClick();
        return dynamic_cast<CrashReporterComponent*> (prompt()->getContentComponent());
    }

    // Matches on the name alone, not on a readable stamp, so a log stamped "word" is counted as
    // well. Subfolders are not searched.
    juce::Array<juce::File> logsLeft() const
    {
        return folder.findChildFiles (juce::File::findFiles, false, "Zarvin Crash Log - *.txt");
    }

    /** Clicks the button until the prompt is gone: a busy display can lose a
        click that comes soon after a window opens. The wait asks nothing of
        the display (isShowing would): a request to the display while events
        wait unread leaves them queued where the message loop never looks. */
    static bool answerWith (juce::Button& button)
    {
        // The button dies with its dialog, so the loop must look at this pointer before each
        // further click. It turns null when the dialog is deleted. Five attempts of up to 5 s each
        // bound the wait at about 25 s.
        juce::Component::SafePointer<juce::Component> dialog (button.findParentComponentOfClass<juce::DialogWindow>());

        for (int attempt = 0; attempt < 5 && dialog != nullptr; ++attempt)
        {
            Input::click (button);
            zarvin::test::pumpUntil ([&dialog] { return dialog == nullptr; }, 5000);
        }

        return dialog == nullptr;
    }

    /** A copy in the auto-save folder, last written at that time. */
    juce::File writeAutoSave (const juce::String& name, juce::Time written)
    {
        auto copy = services->getAutoSaveFolder().getChildFile (name);
        // The auto-save folder may not exist yet when the first copy is written.
        EXPECT_TRUE (copy.getParentDirectory().createDirectory());
        EXPECT_TRUE (copy.replaceWithText ("<ZARVIN/>"));
        // Set after the text, because writing the file would move its modification time back to
        // the present.
        EXPECT_TRUE (copy.setLastModificationTime (written));
        return copy;
    }

    // Declared first and so destroyed last: folder is a path inside it, and the services keep
    // their files there.
    zarvin::test::PrivateTempFolder temp;
    juce::File folder = temp.get().getChildFile ("Crash Reports");
    HttpFixture server;
    zarvin::test::NoticeRecorder user;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<DialogService::ScopedAnswerer> answerer;
};
} // namespace

TEST_F (CrashReportsTest, TheNewestReadableStampGivesTheAgeAndEveryLogCounts)
{
    // JUCE counts months from 0, so 11 is December: this is 17 December 2026, 12:00 local time,
    // the same month the stamps write as 12.
    const auto now = juce::Time (2026, 11, 17, 12, 0, 0, 0, true);
    writeLog ("2026-12-17-11-15", "a");
    const auto newest = writeLog ("2026-12-17-11-30", "b");
    writeLog ("oops", "c");
    // Numbers no calendar time holds: counted, no age (and no overflow).
    writeLog ("99999999999-99999999999-99999999999-99999999999-99999999999", "d");
    // Were month 13 to roll over into January 2027, this log would beat the 11:30 one as the
    // newest and the later check would fail.
    writeLog ("2026-13-17-11-45", "e");
    writeLog ("2026--12-17-11", "f");
    // A stamp far ahead (a clock set wrong) reads, with an age an int holds.
    const auto future = writeLog ("9999-12-31-23-59", "g");

    // A name that is not UTF-8, as any program could leave it: skipped, never
    // made into a text (JUCE would copy it past the end of its block).
    const auto rawName = folder.getFullPathName().toStdString() + "/Zarvin Crash Log - 2026\xd5\xd5\xd5-.txt";
    // Made with the system call because a juce::File path is a text and cannot carry these bytes:
    // 0xd5 opens a two-byte UTF-8 character and cannot be followed by another 0xd5. O_EXCL makes
    // the call fail if the name is already taken.
    const int raw = ::open (rawName.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE (raw, 0);
    ::close (raw);
    folder.getChildFile ("notes.txt").replaceWithText ("not a log");
    // This folder and the link below carry stamps 1 and 2 minutes before now. Taking either for a
    // log would spoil the count and also the 30 minutes expected further down.
    folder.getChildFile ("Zarvin Crash Log - 2026-12-17-11-59.txt").createDirectory();
    ASSERT_TRUE (juce::File ("/etc/hostname")
                     .createSymbolicLink (folder.getChildFile ("Zarvin Crash Log - 2026-12-17-11-58.txt"), false));

    const auto found = CrashReports::find (folder, now);
    // The seven are the logs "a" to "g", those with unreadable stamps included.
    EXPECT_EQ (found.logs.size(), 7) << "a word stamp counts; a folder, a link and other files do not";
    EXPECT_EQ (found.newest, future);
    // The year 9999 lies about 4.19 billion minutes ahead, beyond the 2.147 billion a 32-bit int
    // reaches. A count that wrapped round would come out near +100 million and fail this bound.
    EXPECT_LT (found.minutesSinceNewest, -3000000);

    ASSERT_TRUE (future.deleteFile());
    const auto withoutFuture = CrashReports::find (folder, now);
    EXPECT_EQ (withoutFuture.newest, newest);
    // With the far stamp gone, 11:30 is the newest that reads: 12:00 less 11:30 gives 30.
    EXPECT_EQ (withoutFuture.minutesSinceNewest, 30);

    EXPECT_EQ (CrashReports::stampOf ("Zarvin Crash Log - 2026-12-17-11-30.txt"), "2026-12-17-11-30");
    // A folder that does not exist gives an empty result, as on a first start.
    EXPECT_EQ (CrashReports::find (temp.get().getChildFile ("none"), now).logs.size(), 0);
}

TEST_F (CrashReportsTest, TheUptimeOfTheCrashedRunIsReadWithWhatItsWordingCutOff)
{
    struct Case
    {
        const char* line;
        double seconds; // < 0: does not read
    };

    // The wording shows at most two units and drops the rest, so the longest possible run is the
    // value plus one of its smallest unit: "2 hrs 5 mins" covers everything below 2 hrs 6 mins,
    // 7560 s. A missing unit, a third unit, a sign, a number in words or one too large must not
    // read at all.
    const Case cases[] = {{"2 hrs 5 mins", 2 * 3600 + 6 * 60},
                          {"1 week 2 days", 10 * 86400},
                          {"1 day 1 hr", 86400 + 2 * 3600},
                          {"45 secs", 46},
                          {"1 min 1 sec", 62},
                          {"312 ms", 0.313},
                          {"0", 0.001},
                          {"", -1},
                          {"-5 mins", -1},
                          {"five mins", -1},
                          {"2 hrs 5", -1},
                          {"1 week 2 days 3 hrs", -1},
                          {"99999999999 weeks", -1}};

    for (const auto& c : cases)
    {
        // The line sits among others with CRLF ends, as in a whole log, so the value has to be cut
        // out at its own line end.
        const auto text = juce::String ("Time: 10 Feb 2021 5:05:03pm\r\nZarvin Version: 1.0.8\r\n"
                                        "Time Since Zarvin Started: ") +
                          c.line + "\r\nOperating System: Linux\r\n\r\nframe 0\r\n";
        const auto uptime = CrashReports::longestUptime (text);

        if (c.seconds < 0)
        {
            EXPECT_FALSE (uptime.has_value()) << c.line;
            continue;
        }

        // Fatal, since the next line dereferences the optional.
        ASSERT_TRUE (uptime.has_value()) << c.line;
        EXPECT_NEAR (uptime->inSeconds(), c.seconds, 1e-6) << c.line;
    }

    EXPECT_FALSE (CrashReports::longestUptime ("frame 0\r\n").has_value());
}

TEST_F (CrashReportsTest, TheHeadlineNamesTheCopyAutoSavedDuringTheCrashedRunAndPromisesNoneWithout)
{
    // A crash 10 minutes ago, 25 minutes into its run.
    const auto now = juce::Time::getCurrentTime();
    // 25 mins reads as up to 26, so the run spans roughly 36 to 10 minutes ago. The copies from 30
    // and 15 minutes ago fall inside it and the later one wins; 180 minutes ago is before the run,
    // now is after the crash, and notes.txt is no project.
    const auto log = writeLog (stampMinutesAgo (10), "Time: then\r\nZarvin Version: 1.0.8\r\n"
                                                     "Time Since Zarvin Started: 25 mins\r\n"
                                                     "Operating System: Linux\r\n\r\nframe 0\r\n");
    const auto minutesAgo = [now] (int minutes) { return now - juce::RelativeTime::minutes (minutes); };
    writeAutoSave ("Show [Auto-saved on early].zarvin", minutesAgo (30));
    const auto copy = writeAutoSave ("Show [Auto-saved on later].zarvin", minutesAgo (15));
    writeAutoSave ("Rehearsal [Auto-saved on an earlier run].zarvin", minutesAgo (180));
    writeAutoSave ("Show [Auto-saved on this run].zarvin", now);
    writeAutoSave ("notes.txt", minutesAgo (15));

    EXPECT_EQ (CrashReports::autoSaveOfCrash (log, services->getAutoSaveFolder()), copy);

    auto* reporter = check();
    ASSERT_NE (reporter, nullptr);
    // The last line is cut off here and checked by its ending alone.
    EXPECT_EQ (reporter->getHeadline().getText().upToLastOccurrenceOf ("\n", false, false),
               "Oh no, Zarvin crashed!\nWe auto-saved your project (find it under File > Auto-Save)\n"
               "as \"Show [Auto-saved on later]\"");
    EXPECT_TRUE (reporter->getHeadline().getText().endsWith (" to make you feel better anyway"));
    Input::saveToGallery (*reporter, "crash-report-prompt-auto-saved", juce::File (ZARVIN_GALLERY_DIR));
    // Saving for later keeps the log on disk, which the second check below needs in order to
    // prompt again.
    ASSERT_TRUE (answerWith (reporter->getSaveButton()));

    // No copy from that run: nothing is promised.
    ASSERT_TRUE (copy.deleteFile());
    // The 30-minute copy has to go too: it also falls within the run and would be named next.
    ASSERT_TRUE (services->getAutoSaveFolder().getChildFile ("Show [Auto-saved on early].zarvin").deleteFile());
    // The earlier reporter was deleted with its dialog, so the pointer must be fetched anew.
    reporter = check();
    ASSERT_NE (reporter, nullptr);
    const auto headline = reporter->getHeadline().getText();
    EXPECT_FALSE (headline.containsIgnoreCase ("auto-save")) << headline;
    EXPECT_TRUE (headline.startsWith ("Oh no, Zarvin crashed!\n\nHere's a ")) << headline;
    Input::saveToGallery (*reporter, "crash-report-prompt-no-auto-save", juce::File (ZARVIN_GALLERY_DIR));
    ASSERT_TRUE (answerWith (reporter->getSaveButton()));

    // A log that does not say how long its run lasted promises nothing either.
    writeAutoSave ("Show [Auto-saved on later].zarvin", minutesAgo (15));
    // The name and its stamp stay the same and a copy from 15 minutes ago is back, so the missing
    // uptime line is the one reason left for an empty result.
    ASSERT_TRUE (log.replaceWithText ("frame 0\r\n"));
    EXPECT_EQ (CrashReports::autoSaveOfCrash (log, services->getAutoSaveFolder()), juce::File());
}

TEST_F (CrashReportsTest, ARecentCrashIsSentWithWhatTheUserTypedAndLeavesOnceReported)
{
    server.respondWith (Response::ok ("Crash reported"));
    const auto stamp = stampMinutesAgo (10);
    // The text holds &, = and +, which would split or change the form's fields if they were sent
    // unencoded.
    const auto log = writeLog (stamp, "Time: now & then = 1 + 1\r\nframe 0");

    auto* reporter = check();
    ASSERT_NE (reporter, nullptr);
    EXPECT_TRUE (reporter->getHeadline().getText().startsWith ("Oh no, Zarvin crashed!\n\n"));
    EXPECT_EQ (reporter->getQuestion().getText(),
               "Would you like to send the crash report to the Orbek team? This helps make Zarvin better!");
    ASSERT_TRUE (reporter->isUserTextShown());
    EXPECT_FALSE (reporter->getUserText().getBounds().isEmpty());

    Input::click (reporter->getUserText());
    // Keys go to whatever has the focus, so typing waits for the editor. A timeout here is not
    // checked; the comparison of the typed text below catches it.
    zarvin::test::pumpUntil ([&] { return reporter->getUserText().hasKeyboardFocus (true); }, 5000);
    Input::typeText ("Loading a big project");
    ASSERT_TRUE (
        zarvin::test::pumpUntil ([&] { return reporter->getUserText().getText() == "Loading a big project"; }));
    Input::saveToGallery (*reporter, "crash-report-prompt", juce::File (ZARVIN_GALLERY_DIR));

    Input::click (reporter->getSendButton());
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return server.getRequests().size() == 1; }));
    // A wait of its own: the request reaches the server before the reply is handled, and the log
    // is removed after the reply.
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return !log.exists(); })) << "a reported log leaves";

    const auto request = server.getRequests().front();
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.target, WebService::crashReportPath);
    EXPECT_EQ (request.header ("Content-Type"), "application/x-www-form-urlencoded");
    // The typed words come first under "User Report: ", then a blank line and the untouched log.
    // The timestamp is the stamp from the file name.
    EXPECT_EQ (request.body, ("report=" +
                              WebService::encodeFormValue (
                                  "User Report: Loading a big project\r\n\r\nTime: now & then = 1 + 1\r\nframe 0") +
                              "&timestamp=" + stamp)
                                 .toStdString());
    EXPECT_TRUE (user.notices.isEmpty());
}

TEST_F (CrashReportsTest, OlderCrashesAreKeptWhenNotConfirmedUntilTheUserDeletesThem)
{
    // The body contains the confirming words, so the error status alone has to keep the logs.
    server.respondWith (Response::withStatus (500, "Internal Server Error", "Crash reported?"));
    writeLog (stampMinutesAgo (45), "one");
    writeLog (stampMinutesAgo (60), "two");
    // A stamp that does not read still adds to the number in the headline.
    writeLog ("word", "three");

    auto* reporter = check();
    ASSERT_NE (reporter, nullptr);
    EXPECT_TRUE (reporter->getHeadline().getText().startsWith ("Zarvin has 3 unreported crash reports\n\n"));
    EXPECT_TRUE (reporter->getQuestion().getText().startsWith ("Would you like to send the crash reports"));
    EXPECT_FALSE (reporter->isUserTextShown());
    EXPECT_TRUE (reporter->getUserText().getBounds().isEmpty());
    Input::saveToGallery (*reporter, "crash-report-prompt-several", juce::File (ZARVIN_GALLERY_DIR));

    // Refused with an error status: all stay, and the user is told.
    Input::click (reporter->getSendButton());
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return !user.notices.isEmpty(); }, 60000));
    // One request for each log: the first refusal does not stop the rest.
    EXPECT_EQ (server.getRequests().size(), 3u);
    EXPECT_TRUE (user.notices[0].startsWith ("Crash Report|The crash report could not be sent."));
    EXPECT_EQ (logsLeft().size(), 3);

    // "Save for later" keeps them; "Delete Crash Report(s)" removes them.
    reporter = check();
    ASSERT_NE (reporter, nullptr);
    Input::click (reporter->getSaveButton());
    // Plain pumping lets the click be handled before prompt() asks the display whether the dialog
    // is showing.
    zarvin::test::pumpFor (500);
    ASSERT_TRUE (zarvin::test::pumpUntil ([] { return prompt() == nullptr; }));
    EXPECT_EQ (logsLeft().size(), 3);

    reporter = check();
    ASSERT_NE (reporter, nullptr);
    Input::click (reporter->getDeleteButton());
    ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return logsLeft().isEmpty(); }));
    // Still the three from the first prompt: neither saving nor deleting sends anything.
    EXPECT_EQ (server.getRequests().size(), 3u);
}
