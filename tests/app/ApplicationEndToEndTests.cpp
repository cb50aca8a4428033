// The program as a performer uses it: the real Zarvin binary under Xvfb with a
// home folder of its own, the agreement accepted with a real click, a project
// opened from the command line whose x-OSC glove is a scripted board on
// 127.0.0.1, the glove's flex driving an OSC output that a UDP socket here
// receives with exact values, the glove's button silencing it through a
// global mute output, and the quit question asked with unsaved changes only.

#include "DisplayTools.h"
#include "GloveProject.h"
#include "HttpFixture.h"
#include "IsolatedServices.h"
#include "app/AppServices.h"
#include "app/EndUserLicenseAgreementComponent.h"
#include "app/WebService.h"
#include "core/ModelIds.h"
#include "core/SettingsInterface.h"
#include "devices/OscMessage.h"
#include "gloves/FakeXoscBoard.h"
#include "model/Arrangement.h"
#include "model/ArrangementManager.h"
#include "model/ProjectFiles.h"
#include "model/Scene.h"
#include "outputs/OutputIds.h"
#include "outputs/PrivateTempFolder.h"
#include "support/ProjectFixtures.h"
#include "ui/ZarvinLookAndFeel.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace
{
using namespace zarvin::test;

/** The OSC datagrams the program sends to one port of 127.0.0.1. */
class OscCatcher
{
public:
    OscCatcher() { socket.bindToPort (0, "127.0.0.1"); }

    int getPort() const { return socket.getBoundPort(); }

    /** The next message, waiting up to timeoutMs; nothing when none came. */
    std::optional<OscMessage> next (int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (socket.waitUntilReady (true, 50) != 1)
                continue;

            char buffer[1024];
            const int size = socket.read (buffer, (int) sizeof (buffer), false);
            OscMessage message;

            if (size > 0 && message.parse (buffer, (size_t) size) == OscContent::parsedOk)
                return message;
        }

        return std::nullopt;
    }

    /** The float value of the next "/flex" message. */
    std::optional<float> nextFlex (int timeoutMs)
    {
        const auto message = next (timeoutMs);

        if (!message || message->address != "/flex" || message->arguments.size() != 1)
            return std::nullopt;

        return message->arguments[0].getFloat();
    }

private:
    juce::DatagramSocket socket{false};
};

/** Writes a project whose x-OSC glove is the board: its flex sensor "Little"
    drives "/flex" (0..100) to the catcher and to oscdump, its button held
    down turns the global mute on. Made with the program's own model, as the editors would. */
void writeProject (const juce::File& file, const juce::File& scratch, int boardPort, int appPort, int catcherPort,
                   int oscdumpPort)
{
    AppServices services (isolatedServices (scratch));
    services.install();
    auto project = services.loadProject ({});

    GloveProject::addGlove (project, boardPort, appPort);
    auto scene = Arrangement::getCurrentSceneTree();

    juce::ValueTree osc (OutputIds::OSCOUTPUT);
    osc.setProperty (OutputIds::AddressPattern, "/flex", nullptr);
    osc.setProperty (OutputIds::IPAddress, "127.0.0.1", nullptr);
    osc.setProperty (OutputIds::SendPort, catcherPort, nullptr);
    auto flex = GloveProject::map (scene, "Little", InputType::movement, osc).first;

    juce::ValueTree toOscdump (OutputIds::OSCOUTPUT);
    toOscdump.setProperty (OutputIds::AddressPattern, "/flex", nullptr);
    toOscdump.setProperty (OutputIds::IPAddress, "127.0.0.1", nullptr);
    toOscdump.setProperty (OutputIds::SendPort, oscdumpPort, nullptr);
    auto oscdumpOutput = Scene::createMappingOutput (scene, nullptr);
    oscdumpOutput.appendChild (toOscdump, nullptr);
    Scene::connect (scene, flex[ModelIds::UniqueId], oscdumpOutput[ModelIds::UniqueId], 0, nullptr);
    flex.setProperty (ModelIds::OutputMin, 0.0, nullptr);
    flex.setProperty (ModelIds::OutputMax, 100.0, nullptr);

    GloveProject::addMuteButton (scene);

    ASSERT_TRUE (ProjectFiles::saveTreeToFile (project, file, true));
    services.uninstall();
    ProjectFiles::clearCurrentFile();
}

/** Writes a project of `scenes` scenes, each with `mappings` mapping inputs
    joined to mapping outputs, made with the program's own model. */
void writeBigProject (const juce::File& file, const juce::File& scratch, int scenes, int mappings)
{
    AppServices services (isolatedServices (scratch));
    services.install();
    auto project = services.loadProject ({});
    auto& arrangement = ArrangementManager::getInstance()->getArrangement();

    for (int s = 0; s < scenes; ++s)
    {
        auto scene =
            s == 0 ? Arrangement::getCurrentSceneTree() : arrangement.addScene ("Scene " + juce::String (s + 1));

        for (int m = 0; m < mappings; ++m)
            Scene::createConnectedMapping (scene, nullptr);
    }

    ASSERT_TRUE (ProjectFiles::saveTreeToFile (project, file, true));
    services.uninstall();
    ProjectFiles::clearCurrentFile();
}

/** liblo's oscdump listening on a port, its printed lines collected. */
class Oscdump : private juce::Thread
{
public:
    explicit Oscdump (int portToUse)
        : juce::Thread ("oscdump reader")
        , port (portToUse)
    {
        if (process.start ({"oscdump", "-L", juce::String (port)}, juce::ChildProcess::wantStdOut))
            startThread();
    }

    ~Oscdump() override
    {
        process.kill();
        stopThread (5000);
    }

    bool isRunning() const { return process.isRunning(); }

    /** Waits until a printed line contains the text. */
    bool waitForLineContaining (const juce::String& text, int timeoutMs = 20000) const
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            {
                const juce::ScopedLock sl (lock);

                if (printed.contains (text))
                    return true;
            }

            juce::Thread::sleep (50);
        }

        return false;
    }

private:
    void run() override
    {
        // One byte at a time: the read waits until it has all it asked for.
        char buffer[1];

        while (!threadShouldExit())
        {
            const int n = process.readProcessOutput (buffer, (int) sizeof (buffer));

            if (n <= 0)
                break;

            const juce::ScopedLock sl (lock);
            printed += juce::String (buffer, (size_t) n);
        }
    }

    const int port;
    juce::ChildProcess process;
    juce::CriticalSection lock;
    juce::String printed;
};

class ApplicationEndToEndTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (program.isRunning())
            program.kill();
    }

    /** Starts the real program with the private home folder and the arguments. */
    /** The program with its own home, runtime and temporary folders, so that
        neither its single-instance socket nor its files meet another run's. */
    juce::StringArray commandFor (const juce::StringArray& arguments, const juce::File& workingFolder = {}) const
    {
        juce::StringArray command{"env",
                                  "--chdir=" + (workingFolder == juce::File() ? home : workingFolder).getFullPathName(),
                                  "HOME=" + home.getFullPathName(),
                                  "XDG_RUNTIME_DIR=" + runtime.getFullPathName(),
                                  "TMPDIR=" + tmp.getFullPathName(),
                                  "ZARVIN_LOOPBACK_ONLY=1",
                                  ZARVIN_APP_BINARY};
        command.addArray (arguments);
        return command;
    }

    void start (const juce::StringArray& arguments = {}) { ASSERT_TRUE (program.start (commandFor (arguments), 0)); }

    void makeFolders()
    {
        for (const auto& folder : {home, runtime, tmp})
        {
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);
        }
    }

    /** The settings an earlier run left: the agreement accepted, and the web
        service at webServiceAddress when one is given. */
    void agreedInAnEarlierRun (const juce::String& webServiceAddress = {})
    {
        SettingsInterface settings (programFolder());
        settings.setValue (SettingsIds::AgreedToEULA, true);

        if (webServiceAddress.isNotEmpty())
            settings.setValue (SettingsIds::WebServiceAddress, webServiceAddress);

        ASSERT_TRUE (settings.saveIfNeeded());
    }

    juce::File programFolder() const { return home.getChildFile (".config").getChildFile ("Zarvin"); }

    /** This run's private folders of temporary files. */
    juce::Array<juce::File> runFolders() const
    {
        return tmp.findChildFiles (juce::File::findDirectories, false, "zarvin-run-*");
    }

    bool waitForExit (int timeoutMs = 30000) { return program.waitForProcessToFinish (timeoutMs); }

    /** Waits until no visible window has the title. */
    static bool waitUntilGone (const juce::String& title, int timeoutMs = 20000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (findWindow (title, 0).isNotEmpty())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            juce::Thread::sleep (100);
        }

        return true;
    }

    static void screenshot (const juce::String& windowId, const juce::String& name)
    {
        const auto file = galleryFolder().getChildFile (name);

        for (int attempt = 0; attempt < 50; ++attempt)
        {
            juce::Thread::sleep (200); // let the window paint
            runTool ({"import", "-window", windowId, file.getFullPathName()});

            if (juce::ImageFileFormat::loadFrom (file).isValid())
                return;
        }

        ADD_FAILURE() << "no screenshot of " << name;
    }

    /** A real key press into the window. */
    static void pressKey (const juce::String& windowId, const juce::String& keys)
    {
        runTool ({"xdotool", "windowfocus", "--sync", windowId});
        runTool ({"xdotool", "key", "--clearmodifiers", keys});
    }

    /** Ctrl+Q in the main window with nothing to save: the program ends
        without a "Quit" question. A key pressed before the window takes the
        focus is lost: pressed again until the program ends, as a user would. */
    void quitWithNothingToSave (const juce::String& windowId)
    {
        for (int attempt = 0; attempt < 10 && program.isRunning(); ++attempt)
        {
            pressKey (windowId, "ctrl+q");
            ASSERT_TRUE (findWindow ("Quit", 0).isEmpty()) << "quitting an unchanged project asked to save it";
            waitForExit (2000);
        }

        EXPECT_FALSE (program.isRunning()) << "quitting an unchanged project did not end the program";
        EXPECT_EQ (program.getExitCode(), 0u);
    }

    /** Clicks "Agree" at its place in the window's bottom right corner. */
    static void acceptAgreement (const juce::String& windowId)
    {
        const auto geometry =
            juce::StringArray::fromLines (runTool ({"xdotool", "getwindowgeometry", "--shell", windowId}));
        juce::NamedValueSet values;

        for (const auto& line : geometry)
            values.set (line.upToFirstOccurrenceOf ("=", false, false),
                        line.fromFirstOccurrenceOf ("=", false, false).getIntValue());

        // The button is 80 x 30, 30 pixels in from the content's right and bottom edges.
        const int x = (int) values["X"] + (int) values["WIDTH"] - 4 - 30 - 40;
        const int y = (int) values["Y"] + (int) values["HEIGHT"] - 4 - 30 - 15;
        runTool ({"xdotool", "mousemove", juce::String (x), juce::String (y), "click", "1"});
    }

    PrivateTempFolder temp;
    juce::File home = temp.get().getChildFile ("home");
    juce::File runtime = temp.get().getChildFile ("runtime");
    juce::File tmp = temp.get().getChildFile ("tmp");
    juce::ChildProcess program;
};
} // namespace

TEST_F (ApplicationEndToEndTest, AGloveDrivesTheProjectsOscOutputUntilTheGlobalMuteSilencesIt)
{
    makeFolders();
    FakeXoscBoard board (0);
    ASSERT_TRUE (board.isBound());
    const int appPort = findFreePort();
    board.answerPings (appPort, "127.0.0.1");
    OscCatcher catcher;

    const auto projectFile = temp.get().getChildFile ("Glove Song.zarvin");
    const int oscdumpPort = findFreePort();
    Oscdump oscdump (oscdumpPort);
    ASSERT_TRUE (oscdump.isRunning());
    writeProject (projectFile, temp.get().getChildFile ("builder"), board.getPort(), appPort, catcher.getPort(),
                  oscdumpPort);
    const auto writtenAt = projectFile.getLastModificationTime();

    // First start: the agreement, then the main window with a new project.
    start();
    const auto agreement = findWindow (EndUserLicenseAgreementComponent::windowTitle);
    ASSERT_TRUE (agreement.isNotEmpty());
    screenshot (agreement, "app-agreement-window.png");
    // A click that comes before the window takes input is lost: click until it goes.
    for (int attempt = 0; attempt < 20 && findWindow (EndUserLicenseAgreementComponent::windowTitle, 0).isNotEmpty();
         ++attempt)
    {
        acceptAgreement (agreement);
        waitUntilGone (EndUserLicenseAgreementComponent::windowTitle, 1000);
    }
    ASSERT_TRUE (findWindow ("Zarvin").isNotEmpty());
    ASSERT_EQ (runFolders().size(), 1);

    // A second start hands the project, named relative to its own working
    // folder, to the running program and ends; the running one opens it.
    juce::ChildProcess secondStart;
    ASSERT_TRUE (secondStart.start (commandFor ({projectFile.getFileName()}, projectFile.getParentDirectory()),
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    ASSERT_TRUE (secondStart.waitForProcessToFinish (30000));
    // What it printed (a few lines at most, well inside the pipe) tells why it failed.
    EXPECT_EQ (secondStart.getExitCode(), 0u) << secondStart.readAllProcessOutput();
    EXPECT_TRUE (program.isRunning());

    // The glove connects to the board; the first flex values travel through
    // the mapping to the catcher, exactly.
    // The program opens the project and connects the glove on its own time: on a loaded
    // machine that can take most of a minute.
    std::optional<float> value;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 120000;

    while (!value && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        board.sendAnalogue (GloveProject::flexAt (0.25f), appPort);
        value = catcher.nextFlex (200);
    }

    ASSERT_TRUE (value.has_value()) << "no OSC output from the glove's mapping";
    EXPECT_EQ (*value, 25.0f);

    for (const float flex : {0.5f, 0.75f, 0.125f})
    {
        board.sendAnalogue (GloveProject::flexAt (flex), appPort);
        value = catcher.nextFlex (10000);
        ASSERT_TRUE (value.has_value());
        EXPECT_EQ (*value, flex * 100.0f);
    }

    // liblo's oscdump, a peer of another make, reads the same messages.
    for (const auto* printed : {"/flex f 50.000000", "/flex f 75.000000", "/flex f 12.500000"})
        EXPECT_TRUE (oscdump.waitForLineContaining (printed)) << printed;

    const auto mainWindow = findWindowMatching ("^(Zarvin|\\[.*)$");
    ASSERT_TRUE (mainWindow.isNotEmpty());
    screenshot (mainWindow, "app-main-window.png");

    // The button held down mutes every output: once the values stop, none
    // gets through while it is held.
    board.sendDigital (GloveProject::button (true), appPort);
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    int quietMs = 0;

    for (int i = 0; quietMs < 1000; ++i)
    {
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the global mute never silenced the output";
        board.sendAnalogue (GloveProject::flexAt (i % 2 == 0 ? 0.3f : 0.35f), appPort);
        quietMs = catcher.next (100) ? 0 : quietMs + 100;
    }

    for (int i = 0; i < 10; ++i)
    {
        board.sendAnalogue (GloveProject::flexAt (i % 2 == 0 ? 0.4f : 0.45f), appPort);
        EXPECT_FALSE (catcher.next (100).has_value()) << "a value got through the global mute";
    }

    // Released, the values flow again.
    board.sendDigital (GloveProject::button (false), appPort);
    value.reset();

    for (int attempt = 0; attempt < 100 && !value; ++attempt)
    {
        board.sendAnalogue (GloveProject::flexAt (attempt % 2 == 0 ? 0.625f : 0.875f), appPort);
        value = catcher.nextFlex (200);
    }

    ASSERT_TRUE (value.has_value()) << "the output stayed silent after the mute ended";
    EXPECT_TRUE (*value == 62.5f || *value == 87.5f) << *value;

    // The project changed: quitting asks. Cancel keeps the program running.
    pressKey (mainWindow, "ctrl+q");
    auto question = findWindow ("Quit");
    ASSERT_TRUE (question.isNotEmpty()) << "quitting with unsaved changes asked nothing";
    screenshot (question, "app-quit-question.png");
    // A key pressed before the question takes the focus is lost: press again until it goes.
    for (int attempt = 0; attempt < 10 && findWindow ("Quit", 0).isNotEmpty(); ++attempt)
    {
        pressKey (question, "Escape");
        waitUntilGone ("Quit", 2000);
    }
    ASSERT_TRUE (findWindow ("Quit", 0).isEmpty()) << "Escape did not dismiss the quit question";
    EXPECT_TRUE (program.isRunning());

    // "Save" (Return) writes the project to its file, then the program ends.
    pressKey (mainWindow, "ctrl+q");
    question = findWindow ("Quit");
    ASSERT_TRUE (question.isNotEmpty());
    for (int attempt = 0; attempt < 10 && program.isRunning(); ++attempt)
    {
        pressKey (question, "Return");
        waitForExit (2000);
    }
    ASSERT_FALSE (program.isRunning()) << "saving from the quit question did not end the program";
    EXPECT_EQ (program.getExitCode(), 0u);
    EXPECT_GT (projectFile.getLastModificationTime(), writtenAt);
    EXPECT_TRUE (runFolders().isEmpty()) << "the run's temporary files stayed";

    // Second start: no agreement, a new project, and nothing to ask when quitting.
    start();
    const auto second = findWindow ("Zarvin");
    ASSERT_TRUE (second.isNotEmpty());
    EXPECT_TRUE (findWindow (EndUserLicenseAgreementComponent::windowTitle, 0).isEmpty());
    quitWithNothingToSave (second);
}

TEST_F (ApplicationEndToEndTest, AProjectOpenedFromDiskAndLeftAloneStaysSaved)
{
    makeFolders();
    agreedInAnEarlierRun();
    const auto file = ProjectFixtures::copyInto (temp.get(), "arduino.zarvin");
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    // Opened from the command line as a file manager opens it, then not touched.
    start ({file.getFullPathName()});
    const auto window = findWindow ("\\[arduino\\]");
    ASSERT_TRUE (window.isNotEmpty()) << "the project's window never showed its name without a star";
    screenshot (window, "app-project-opened-from-disk.png");
    EXPECT_TRUE (findWindowMatching ("^\\[arduino\\] \\*$", 0).isEmpty()) << "opening the project marked it unsaved";

    quitWithNothingToSave (window);
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (after == before) << "the untouched project's file changed";
}

TEST_F (ApplicationEndToEndTest, ACrashLeavesALogThatTheNextStartOffersAndSends)
{
    makeFolders();
    zarvin::test::HttpFixture server;
    server.respondWith (zarvin::test::HttpFixture::Response::ok ("Crash reported"));

    // An earlier run agreed, and the web service is the test's own.
    agreedInAnEarlierRun (server.getAddress());

    // A run that crashes for real, with the sanitizers' own crash handling off.
    juce::ChildProcess crashing;
    ASSERT_TRUE (crashing.start ({"env", "HOME=" + home.getFullPathName(),
                                  "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0:detect_leaks=0",
                                  "UBSAN_OPTIONS=halt_on_error=0", ZARVIN_CRASH_HELPER, "default", "5", "segv"},
                                 0));
    ASSERT_TRUE (crashing.waitForProcessToFinish (30000));
    const auto logs = programFolder()
                          .getChildFile ("Crash Reports")
                          .findChildFiles (juce::File::findFiles, false, "Zarvin Crash Log - *.txt");
    ASSERT_EQ (logs.size(), 1);
    const auto logText = logs[0].loadFileAsString();

    // The next start offers it; "Send anonymously" sends it and it leaves.
    start();
    const auto prompt = findWindow ("Crash Report", 60000);
    ASSERT_TRUE (prompt.isNotEmpty());
    screenshot (prompt, "crash-report-at-start.png");

    const auto geometry = juce::StringArray::fromLines (runTool ({"xdotool", "getwindowgeometry", "--shell", prompt}));
    juce::NamedValueSet values;

    for (const auto& line : geometry)
        values.set (line.upToFirstOccurrenceOf ("=", false, false),
                    line.fromFirstOccurrenceOf ("=", false, false).getIntValue());

    // "Send anonymously" sits in the middle of the 40 px button row, 20 px above the content's bottom edge.
    const int x = (int) values["X"] + (int) values["WIDTH"] / 2;
    const int y = (int) values["Y"] + (int) values["HEIGHT"] - 4 - 20 - 20;
    runTool ({"xdotool", "mousemove", juce::String (x), juce::String (y), "click", "1"});

    // The quiet version check asks the same service; the report is the other request.
    std::optional<zarvin::test::HttpFixture::Request> report;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (!report && juce::Time::getMillisecondCounter() < deadline)
    {
        for (const auto& request : server.getRequests())
            if (request.target == WebService::crashReportPath)
                report = request;

        juce::Thread::sleep (100);
    }

    ASSERT_TRUE (report.has_value());
    const auto& request = *report;
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.body, ("report=" + WebService::encodeFormValue (logText) + "&timestamp=" +
                              logs[0].getFileNameWithoutExtension().fromFirstOccurrenceOf ("Log - ", false, false))
                                 .toStdString());

    while (logs[0].exists() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (100);

    EXPECT_FALSE (logs[0].exists());
}

TEST_F (ApplicationEndToEndTest, ABigProjectShowsHowFarItsLoadHasComeInsteadOfAnEmptyWindow)
{
    makeFolders();
    agreedInAnEarlierRun();

    const auto projectFile = temp.get().getChildFile ("Big Show.zarvin");
    ASSERT_NO_FATAL_FAILURE (writeBigProject (projectFile, temp.get().getChildFile ("builder"), 40, 40));
    ASSERT_TRUE (projectFile.existsAsFile());
    start ({projectFile.getFullPathName()});

    // Pictures of the main window while the program starts and loads: the loading
    // view is the window filled with the panels' grey, the bar in orange.
    ZarvinLookAndFeel lookAndFeel;
    const auto grey = lookAndFeel.findColour (ZarvinLookAndFeel::grey1ColourId);
    const auto picture = temp.get().getChildFile ("loading.png");
    juce::Array<int> barLengths;
    bool loaded = false;
    const auto deadline = juce::Time::getMillisecondCounter() + 240000;

    while (!loaded && juce::Time::getMillisecondCounter() < deadline)
    {
        const auto window = findWindowMatching ("^(Zarvin|\\[.*)$", 0);

        if (window.isEmpty())
            continue;

        // A picture taken as the window goes may never finish: each gets a bounded time.
        picture.deleteFile();
        juce::ChildProcess import;

        if (!import.start (juce::StringArray{"import", "-window", window, picture.getFullPathName()}, 0))
            continue;

        if (!import.waitForProcessToFinish (20000))
        {
            import.kill();
            continue;
        }

        const auto image = juce::ImageFileFormat::loadFrom (picture);

        if (!image.isValid())
            continue;

        int greyPixels = 0, orangePixels = 0;

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y).withAlpha (1.0f);
                greyPixels += pixel == grey ? 1 : 0;
                orangePixels += pixel == juce::Colour (0xffffa500) ? 1 : 0;
            }

        // The empty project the program starts with loads at once: a bar part
        // filled is the big project's load on its way (the full bar is 400 x 12,
        // every second row counted).
        const bool loadingView = greyPixels > image.getWidth() * image.getHeight() / 2 * 9 / 10;

        if (loadingView && orangePixels > 0 && orangePixels < 400 * 6)
        {
            barLengths.addIfNotAlreadyThere (orangePixels);

            if (barLengths.size() == 2)
                picture.copyFileTo (galleryFolder().getChildFile ("app-loading-big-project.png"));
        }
        else if (!loadingView && !barLengths.isEmpty())
        {
            loaded = true; // the project's window replaced the loading view
            picture.copyFileTo (galleryFolder().getChildFile ("app-big-project-loaded.png"));
        }
    }

    EXPECT_TRUE (loaded) << "the project never showed";
    // The bar was seen standing at two lengths on the way: the load showed its progress.
    EXPECT_GE (barLengths.size(), 2) << "bar lengths seen: " << barLengths.size();
    program.kill();
}

TEST_F (ApplicationEndToEndTest, TheRecentFilesSurviveAProgramKilledWithoutWarning)
{
    makeFolders();
    const auto programFolder = home.getChildFile (".config").getChildFile ("Zarvin");
    {
        SettingsInterface settings (programFolder);
        settings.setValue (SettingsIds::AgreedToEULA, true);
    }

    // A project opened from the command line joins the recent files.
    const auto projectFile = temp.get().getChildFile ("Kept.zarvin");
    {
        AppServices services (isolatedServices (temp.get().getChildFile ("builder")));
        services.install();
        ASSERT_TRUE (ProjectFiles::saveTreeToFile (services.loadProject ({}), projectFile, true));
        services.uninstall();
        ProjectFiles::clearCurrentFile();
    }

    start ({projectFile.getFullPathName()});

    // On the disk while the program runs: read as the next start reads it.
    const auto settingsFile = programFolder.getChildFile ("Zarvin.settings");
    const auto recentOnDisk = [&]
    {
        if (const auto xml = juce::parseXML (settingsFile))
            if (const auto* value = xml->getChildByAttribute ("name", SettingsIds::RecentFiles.toString()))
                return value->getStringAttribute ("val");

        return juce::String();
    };

    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (recentOnDisk() != projectFile.getFullPathName() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (50);

    ASSERT_TRUE (program.isRunning());

    // SIGKILL: nothing of the program runs after it.
    ASSERT_TRUE (program.kill());
    ASSERT_TRUE (waitForExit());
    EXPECT_EQ (recentOnDisk(), projectFile.getFullPathName());

    SettingsInterface next (programFolder);
    ASSERT_EQ (next.getRecentFiles().size(), 1);
    EXPECT_EQ (next.getRecentFiles()[0], projectFile.getFullPathName());
    EXPECT_TRUE (programFolder.findChildFiles (juce::File::findFiles, false, "*.tmp-*").isEmpty())
        << "no half-written settings file is left";
}
