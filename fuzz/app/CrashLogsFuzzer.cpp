// Any crash log read back at the next start: the bytes up to the first line
// feed complete the log's file name after "Zarvin Crash Log - ", the rest is
// its text. The real start-up check lists the folder, reads the stamp and the
// age, looks for the copy auto-saved during the crashed run, puts what the
// user typed before the text and forms the upload, as the prompt's "Send
// anonymously" does. Nothing may read or write outside its
// memory, convert into undefined values, or touch a file outside the folder.

#include "FuzzSupport.h"
#include "app/CrashLog.h"
#include "app/CrashReports.h"
#include "core/Utf8Text.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
struct Folders
{
    Folders()
    {
        base.createDirectory();
        crashReports.createDirectory();
        autoSaves.createDirectory();

        // Copies written at several times before the seeds' crashes, as runs
        // of several lengths would leave them.
        for (const int minutes : {0, 5, 90, 60 * 24 * 40})
        {
            const auto copy = autoSaves.getChildFile ("Show " + juce::String (minutes) + ".zarvin");
            copy.replaceWithText ("<ZARVIN/>");
            copy.setLastModificationTime (crashTime - juce::RelativeTime::minutes (minutes));
        }
    }

    ~Folders() { base.deleteRecursively(); }

    const juce::File base = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("zarvin-fuzz-crash-logs-" + juce::String ((int) ::getpid()));
    /** About when the seeds' logs say their runs crashed. */
    static inline const juce::Time crashTime{2026, 2, 10, 17, 5, 0, 0, true};

    const juce::File crashReports = base.getChildFile ("Crash Reports");
    const juce::File autoSaves = base.getChildFile ("AutoSave");
};

Folders* folders = nullptr;

/** Writes the log under its raw name, as any program of the user's could. */
bool writeRaw (const std::string& path, const uint8_t* data, size_t size)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
        return false;

    const auto written = ::write (fd, data, size);
    ::close (fd);
    return written == (ssize_t) size;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    folders = new Folders();
    std::atexit ([] { delete folders; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using FuzzSupport::check;

    const auto* lineEnd = static_cast<const uint8_t*> (std::memchr (data, '\n', size));
    const auto nameSize = lineEnd != nullptr ? (size_t) (lineEnd - data) : size;
    const std::string stamp (reinterpret_cast<const char*> (data), nameSize);
    const auto* text = data + (lineEnd != nullptr ? nameSize + 1 : size);
    const auto textSize = (size_t) (data + size - text);

    // What no file name can hold.
    if (stamp.find ('/') != std::string::npos || stamp.find ('\0') != std::string::npos || stamp.size() > 200)
        return 0;

    const std::string path = folders->crashReports.getFullPathName().toStdString() + "/" +
                             CrashLog::fileNamePrefix.toStdString() + stamp + ".txt";

    if (!writeRaw (path, text, textSize))
        return 0;

    const auto found = CrashReports::find (folders->crashReports, Folders::crashTime);
    check (found.logs.size() <= 1);
    check (found.minutesSinceNewest == CrashReports::unknownAge || found.newest.existsAsFile());

    for (const auto& log : found.logs)
    {
        check (log.getParentDirectory() == folders->crashReports);
        CrashReports::stampOf (log.getFileName());

        const auto copy = CrashReports::autoSaveOfCrash (log, folders->autoSaves);
        check (copy == juce::File() || copy.getParentDirectory() == folders->autoSaves);

        if (const auto logText = Utf8Text::decode (text, textSize))
            if (const auto uptime = CrashReports::longestUptime (*logText))
                check (uptime->inSeconds() > 0);

        if (const auto body = CrashReports::uploadBody (log))
        {
            check (body->startsWith ("report="));

            if (CrashReports::addUserReport (log, "Loading a big project & 1 + 1 = 2"))
            {
                const auto withReport = CrashReports::uploadBody (log);
                check (withReport && withReport->startsWith ("report=User%20Report%3A%20Loading"));
            }
        }
    }

    ::unlink (path.c_str());
    return 0;
}
