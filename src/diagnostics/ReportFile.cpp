/*
 * Writes report files through a temporary file and makes the texts for their names, dates and
 * version. replaceWithText hands its bytes to replaceWith, which puts them under the target's name
 * only in its last step. Neither changes line ends, so a caller who wants CR LF applies withCrLf
 * first.
 */
#include "diagnostics/ReportFile.h"

#include "core/ProgramVersion.h"

namespace ReportFile
{

bool replaceWith (const juce::File& target, const void* data, size_t size)
{
    if (target == juce::File() || target.isDirectory() || !target.getParentDirectory().createDirectory())
        return false;

    // Its destructor deletes the temporary file when one of the returns below gives up.
    juce::TemporaryFile temporary (target);

    {
        // The inner scope closes the stream before the rename, since Windows does not replace a
        // file from one still open for writing.
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (!out.openedOk() || !out.write (data, size))
            return false;

        // Buffered bytes can fail as late as the flush, so the status is read after it.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

bool replaceWithText (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating zero, which must not reach the file.
    return replaceWith (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

namespace
{
// Indexed by getMonth, which counts from 0 for January.
const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

juce::String formatTimeForFileName (juce::Time time)
{

    return juce::String (time.getDayOfMonth()).paddedLeft ('0', 2) + "-" + months[time.getMonth()] + "-" +
           juce::String (time.getYear()) + " " + juce::String (time.getHours()).paddedLeft ('0', 2) + "-" +
           juce::String (time.getMinutes()).paddedLeft ('0', 2) + "-" +
           juce::String (time.getSeconds()).paddedLeft ('0', 2);
}

juce::String withCrLf (const juce::String& text)
{
    return text.replace ("\n", "\r\n");
}

juce::String applicationVersion()
{
    return ProgramVersion::text;
}

juce::String formatClockText (juce::Time time)
{
    return juce::String (time.getDayOfMonth()) + " " + months[time.getMonth()] + " " + juce::String (time.getYear()) +
           " " + juce::String (time.getHoursInAmPmFormat()) + ":" +
           juce::String (time.getMinutes()).paddedLeft ('0', 2) + ":" +
           juce::String (time.getSeconds()).paddedLeft ('0', 2) + (time.isAfternoon() ? "pm" : "am");
}

} // namespace ReportFile
