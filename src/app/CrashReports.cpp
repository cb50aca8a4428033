/*
 * Finds the crash logs that earlier runs left, asks the user what to do with them, and sends or
 * deletes them. checkForCrashReports collects the logs and opens the prompt; its buttons end the
 * dialog with a result, and the callback in showPrompt acts on it: sending runs as a job away from
 * the message thread, and a log is deleted once the server has confirmed it. A log's file name
 * carries its time and its text the uptime, and from both together the auto-saved copy of the
 * crashed run is worked out.
 */
#include "app/CrashReports.h"
#include "devices/ThreadJobs.h"

#include "app/AppServices.h"
#include "app/AutoSaver.h"
#include "app/CrashLog.h"
#include "app/WebCommunicationManager.h"
#include "app/WebService.h"
#include "core/DialogService.h"
#include "core/FolderEntries.h"
#include "core/Utf8Text.h"
#include "ui/ZarvinLookAndFeel.h"

#include <cstdlib>
#include <optional>

namespace CrashReports
{
namespace
{
/** The log's text; nothing when it is missing, too large or not UTF-8. */
std::optional<juce::String> readLog (const juce::File& log)
{
    // A link to a file also passes existsAsFile, so links are turned away separately, and the size
    // is checked before anything is loaded.
    if (!log.existsAsFile() || log.isSymbolicLink() || log.getSize() > maxLogBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;

    if (!log.loadFileAsData (bytes))
        return std::nullopt;

    return Utf8Text::decode (bytes.getData(), bytes.getSize());
}

/** The moment a stamp names as local time; nothing unless it has exactly five
    fields of digits, each within what a calendar time can hold (a name with
    huge numbers would overflow the conversion). */
std::optional<juce::Time> timeOfStamp (const juce::String& stamp)
{
    juce::StringArray fields;
    // Empty fields are kept, so "2024--03-05-13" also gives five, and the check for empty fields
    // below turns it away.
    fields.addTokens (stamp, "-", {});

    if (fields.size() != 5)
        return std::nullopt;

    // year, month, day, hour, minute
    const int lowest[] = {1, 1, 1, 0, 0}, highest[] = {9999, 12, 31, 23, 59};
    int values[5] = {};

    for (int i = 0; i < 5; ++i)
    {
        // containsOnly accepts an empty text, hence the first test; the length limit comes before
        // the conversion so the number fits an int.
        if (fields[i].isEmpty() || fields[i].length() > 4 || !fields[i].containsOnly ("0123456789"))
            return std::nullopt;

        values[i] = fields[i].getIntValue();

        if (values[i] < lowest[i] || values[i] > highest[i])
            return std::nullopt;
    }

    // juce::Time counts months from 0; the last argument reads the fields as local time, as the
    // log's name was stamped.
    return juce::Time (values[0], values[1] - 1, values[2], values[3], values[4], 0, 0, true);
}

juce::Image makePicture (int index)
{
    // Three friendly faces in the program's own colours.
    const juce::Colour colours[] = {juce::Colour (0xffc8a165), juce::Colour (0xff8d6e63), juce::Colour (0xffd2691e)};
    juce::Image image (juce::Image::ARGB, 150, 150, true);
    juce::Graphics g (image);
    const auto colour = colours[index % 3];
    g.setColour (colour.darker (0.3f));
    g.fillEllipse (15.0f, 15.0f, 40.0f, 40.0f);
    g.fillEllipse (95.0f, 15.0f, 40.0f, 40.0f);
    g.setColour (colour);
    g.fillEllipse (25.0f, 30.0f, 100.0f, 100.0f);
    g.setColour (juce::Colours::black);
    g.fillEllipse (52.0f, 65.0f, 10.0f, 12.0f);
    g.fillEllipse (88.0f, 65.0f, 10.0f, 12.0f);
    g.fillEllipse (68.0f, 90.0f, 14.0f, 9.0f);
    return image;
}

void showPrompt (const Found& found, const juce::File& autoSave)
{
    auto* prompt = new CrashReporterComponent (found.logs.size(), found.minutesSinceNewest, autoSave);
    // The window owns the prompt, so the callback must check that it still exists before it reads
    // the text.
    juce::Component::SafePointer<CrashReporterComponent> content (prompt);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (prompt);
    options.dialogTitle = "Crash Report";
    options.dialogBackgroundColour = juce::Colour (0xffd3d3d3);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;

    auto* window = options.create();
    window->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [found, content] (int result)
            {
                const auto text = content != nullptr ? content->getUserText().getText() : juce::String();

                if (result == CrashReporterComponent::send)
                {
                    // The text goes into the newest log alone, and before the job is added, so the
                    // upload reads the file with the text in it.
                    if (text.isNotEmpty() && found.newest.existsAsFile())
                        addUserReport (found.newest, text);

                    // Fetched here because the settings belong to the message thread; the job gets
                    // copies of the address and the list.
                    const auto endpoint = CrashLog::getCrashReportEndpoint();
                    const auto logs = found.logs;

                    WebCommunicationManager::getInstance()->addJob (
                        [logs, endpoint]
                        {
                            int failed = 0;

                            // A log that has gone meanwhile is passed over and does not count as
                            // failed.
                            for (const auto& log : logs)
                                if (log.existsAsFile() && !upload (log, endpoint))
                                    ++failed;

                            // One notice covers every failed log; it is posted because dialogs
                            // belong to the message thread.
                            if (failed > 0)
                                ThreadJobs::postToMessageThread (
                                    []
                                    {
                                        DialogService::showNotice (
                                            "Crash Report",
                                            "The crash report could not be sent. It is kept and offered again at "
                                            "the next start.",
                                            DialogService::Icon::NoIcon);
                                    });
                        });
                }
                else if (result == CrashReporterComponent::deleteReports)
                {
                    // Any other result, such as saving for later, touches no log, so the next
                    // search finds them again.
                    for (const auto& log : found.logs)
                        if (log.existsAsFile())
                            log.deleteFile();
                }
            }),
        true);
}
} // namespace

juce::String stampOf (const juce::String& fileName)
{
    // "Zarvin Crash Log - 2024-03-05-13-07.txt" gives "2024-03-05-13-07"; a name without the
    // prefix gives an empty text.
    auto stamp = fileName.fromFirstOccurrenceOf (CrashLog::fileNamePrefix, false, false);

    if (fileName.contains (".txt"))
        stamp = stamp.upToLastOccurrenceOf (".txt", false, false);

    return stamp;
}

Found find (const juce::File& folder, juce::Time now)
{
    Found found;

    if (!folder.isDirectory())
        return found;

    // Only the folder's own plain files count (a link could name any file of
    // the user's), and only names that are UTF-8 become texts.
    for (const auto& file : FolderEntries::listFiles (folder, CrashLog::fileNamePrefix + "*.txt"))
    {
        // Added before the stamp is read: a log with an unreadable stamp is still counted and
        // sent, but cannot become the newest.
        found.logs.add (file);

        if (const auto time = timeOfStamp (stampOf (file.getFileName())))
        {
            // A stamp far in the future (a clock set wrong) still gives an age an int holds.
            const auto age = juce::jlimit (-1.0e9, 1.0e9, (double) (now - *time).inMilliseconds() / 1000.0 / 60.0);

            // A smaller age is newer. Storing whole minutes does no harm, as different stamps lie
            // at least a minute apart: 5.7 is kept as 5, and another log at 4.7 still wins.
            if ((double) found.minutesSinceNewest > age)
            {
                found.minutesSinceNewest = (int) age;
                found.newest = file;
            }
        }
    }

    return found;
}

// Puts the user's words above the old log. A log that cannot be read is left as it is and gives
// false.
bool addUserReport (const juce::File& log, const juce::String& text)
{
    const auto old = readLog (log);

    if (!old)
        return false;

    // All line ends become "\n" first; otherwise a "\r\n" already there would turn into "\r\r\n".
    const auto content = ("User Report: " + text + "\n\n" + *old).replace ("\r\n", "\n").replace ("\n", "\r\n");
    return log.replaceWithText (content, false, false, "\r\n");
}

std::optional<juce::String> uploadBody (const juce::File& log)
{
    const auto text = readLog (log);

    if (!text)
        return std::nullopt;

    return WebService::formBody ({{"report", *text}, {"timestamp", stampOf (log.getFileName())}});
}

// True only when the server confirmed the report and the log is gone from the disk. Without a
// confirmation the log stays for another try. It waits for the reply, so showPrompt calls it from
// a job.
bool upload (const juce::File& log, const juce::String& endpoint)
{
    const auto body = uploadBody (log);

    if (!body || !WebService::postForm (endpoint, *body).confirms (reportedReply))
        return false;

    return !log.existsAsFile() || log.deleteFile();
}

// An upper bound for the uptime. The log words at most two units and cuts off the rest, so one
// more of the smallest unit is added: "1 day 1 hr" gives 86400 + 3600 + 3600 = 93600 s, while the
// true uptime may have been 90061 s.
std::optional<juce::RelativeTime> longestUptime (const juce::String& logText)
{
    static const juce::String label ("Time Since Zarvin Started: ");
    // The line end before the label makes it match only at the start of a line; trimEnd takes off
    // the "\r".
    const auto line =
        logText.fromFirstOccurrenceOf ("\n" + label, false, false).upToFirstOccurrenceOf ("\n", false, false).trimEnd();

    if (line == "0")
        return juce::RelativeTime::milliseconds (1);

    // Each field is a number and its unit; the smallest unit written says how
    // much may have been cut off.
    static const std::pair<const char*, double> units[] = {
        {"week", 604800.0}, {"weeks", 604800.0}, {"day", 86400.0}, {"days", 86400.0}, {"hr", 3600.0}, {"hrs", 3600.0},
        {"min", 60.0},      {"mins", 60.0},      {"sec", 1.0},     {"secs", 1.0},     {"ms", 0.001}};

    juce::StringArray words;
    words.addTokens (line, " ", {});

    // Two units make four words. A missing line gives no words, and a negative uptime fails the
    // digit test below.
    if (words.isEmpty() || words.size() % 2 != 0 || words.size() > 4)
        return std::nullopt;

    double seconds = 0, smallestUnit = 0;

    for (int i = 0; i < words.size(); i += 2)
    {
        const auto& number = words[i];

        if (number.isEmpty() || number.length() > 9 || !number.containsOnly ("0123456789"))
            return std::nullopt;

        double unit = 0;

        for (const auto& [name, length] : units)
            if (words[i + 1] == name)
                unit = length;

        if (unit == 0)
            return std::nullopt;

        seconds += number.getLargeIntValue() * unit;
        // Units are written from large to small, so the last one read is the smallest.
        smallestUnit = unit;
    }

    return juce::RelativeTime (seconds + smallestUnit);
}

// Looks for the newest copy written while the crashed run was alive; gives a default File when the
// stamp, the uptime or the folder is missing.
juce::File autoSaveOfCrash (const juce::File& log, const juce::File& autoSaveFolder)
{
    const auto stampTime = timeOfStamp (stampOf (log.getFileName()));
    const auto text = readLog (log);
    const auto uptime = text ? longestUptime (*text) : std::nullopt;

    if (!stampTime || !uptime || !autoSaveFolder.isDirectory())
        return {};

    // The file system's clock may round a little either way.
    const auto slack = juce::RelativeTime::seconds (2);
    const auto earliestStart = *stampTime - *uptime - slack;
    // The stamp drops the seconds, so the crash may lie up to a minute later. For 13:07 and "5
    // mins" the window runs from 13:00:58 to 13:08:02.
    const auto crash = *stampTime + juce::RelativeTime::minutes (1) + slack;
    juce::File newest;

    for (const auto& copy : FolderEntries::listFiles (autoSaveFolder, "*.zarvin"))
    {
        const auto written = copy.getLastModificationTime();

        if (written >= earliestStart && written <= crash &&
            (newest == juce::File() || written > newest.getLastModificationTime()))
            newest = copy;
    }

    return newest;
}

void checkForCrashReports (const juce::File& folder, const juce::File& autoSaveFolder)
{
    const auto found = find (folder);

    if (!found.logs.isEmpty())
        showPrompt (found, found.newest.existsAsFile() ? autoSaveOfCrash (found.newest, autoSaveFolder) : juce::File());
}

void checkForCrashReports()
{
    const auto* services = AppServices::getInstance();
    checkForCrashReports (CrashLog::getDefaultFolder(),
                          services != nullptr ? services->getAutoSaveFolder() : AutoSaver::getAutoSaveFolder());
}
} // namespace CrashReports

//==============================================================================
CrashReporterComponent::CrashReporterComponent (int numberOfReportsFound, int minutesSinceNewestLog,
                                                const juce::File& autoSave)
    : numberOfReports (numberOfReportsFound)
    , minutesSinceNewest (minutesSinceNewestLog)
{
    const auto single = numberOfReports == 1;
    auto headlineText = single ? juce::String ("Oh no, Zarvin crashed!")
                               : "Zarvin has " + juce::String (numberOfReports) + " unreported crash reports";

    // One index serves both the word and the picture, so this list and the colours in makePicture
    // must keep the same length and order.
    const auto pictureIndex = std::rand() % 3;
    const char* const animals[] = {"a puppy", "a monkey", "a red panda"};

    // Only a copy that exists is promised, by its name; four lines fit.
    if (autoSave != juce::File())
        headlineText << "\nWe auto-saved your project (find it under File > Auto-Save)\nas \""
                     << autoSave.getFileNameWithoutExtension() << "\"\nbut here's " << animals[pictureIndex]
                     << " to make you feel better anyway";
    else
        headlineText << "\n\nHere's " << animals[pictureIndex] << " to make you feel better";
    picture.setImage (CrashReports::makePicture (pictureIndex), juce::RectanglePlacement::centred);

    question.setText (juce::String ("Would you like to send the crash ") + (single ? "report" : "reports") +
                          " to the Orbek team? This helps make Zarvin better!",
                      juce::dontSendNotification);
    headline.setText (headlineText, juce::dontSendNotification);

    for (auto* label : {&headline, &question})
    {
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setFont (juce::Font (14.0f));
        // Clicks on the labels and the picture pass through to this component, whose mouseDown
        // takes the focus out of the text box.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    picture.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (picture);

    sendButton.setButtonText ("Send anonymously");
    sendButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffa500));
    saveButton.setButtonText ("Save for later");
    deleteButton.setButtonText ("Delete Crash Report(s)");

    for (auto* button : {&sendButton, &saveButton, &deleteButton})
    {
        button->setClickingTogglesState (false);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    userText.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x12));
    userText.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    userText.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    userText.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffffa500));
    userText.setTextToShowWhenEmpty ("What were you doing when Zarvin crashed? Tell us here...",
                                     findColour (ZarvinLookAndFeel::grey5ColourId));
    addAndMakeVisible (userText);

    setWantsKeyboardFocus (true);
    // Comes last, since it calls resized, which places the children added above.
    setSize (600, 400);
}

CrashReporterComponent::~CrashReporterComponent() = default;

void CrashReporterComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
}

void CrashReporterComponent::resized()
{
    auto area = getLocalBounds().reduced (20);
    auto buttonRow = area.removeFromBottom (40);
    area.removeFromBottom (10);

    headline.setBounds (area.removeFromTop (70));
    area.removeFromTop (8);
    picture.setBounds (area.removeFromTop (150));
    area.removeFromTop (20);

    // Both branches use up 30 pixels, so the question stays in the same place with or without the
    // text box.
    if (isUserTextShown())
    {
        userText.setBounds (area.removeFromTop (20).reduced (50, 0));
        area.removeFromTop (10);
    }
    else
    {
        area.removeFromTop (30);
        userText.setBounds ({});
    }

    question.setBounds (area.removeFromTop (40));

    buttonRow = buttonRow.reduced (50, 0);
    saveButton.setBounds (buttonRow.removeFromLeft (120));
    deleteButton.setBounds (buttonRow.removeFromRight (120));
    // At 600 wide the row is 460, the outer buttons take 240 and this one sits 120 wide in the
    // remaining 220.
    sendButton.setBounds (
        buttonRow.withSizeKeepingCentre (juce::jmin (120, buttonRow.getWidth()), buttonRow.getHeight()));
}

void CrashReporterComponent::mouseDown (const juce::MouseEvent&)
{
    if (isUserTextShown())
        grabKeyboardFocus();
}

void CrashReporterComponent::buttonClicked (juce::Button* button)
{
    // Any button but the first two means keeping the logs. The result goes to the callback in
    // showPrompt.
    const auto result = button == &sendButton ? send : button == &deleteButton ? deleteReports : saveForLater;

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}
