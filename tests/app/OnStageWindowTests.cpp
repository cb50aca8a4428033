// The whole program with its main window, as a performer meets it on stage:
// a service that is off is told in the Info panel and the log, once, and a
// flood of remote-control switches leaves the window answering.

#include "ProgramWindowFixture.h"
#include "core/ProgramNotices.h"
#include "devices/OscUdpSender.h"
#include "editors/canvas/ArrangementComponent.h"
#include "editors/canvas/SceneComponent.h"
#include "editors/sidebar/DynamicSidebarComponent.h"
#include "editors/sidebar/SidebarIds.h"
#include "editors/sidebar/TooltipDisplayComponent.h"
#include "outputs/SwitchRecorder.h"
#include "outputs/WindowsMidiPort.h"
#include "outputs/ZarvinOscControl.h"
#include "platform/MidiSequencer.h"
#include "platform/UdpSocket.h"
#include "support/CapturedOutput.h"
#include "support/ProjectFixtures.h"

namespace
{
using namespace zarvin::test;

/** The program started while another program holds the remote control's port. */
class TakenPortProgram : public ProgramWindowTest
{
protected:
    AppServices::Options makeOptions() override
    {
        EXPECT_TRUE (occupier->bindToPort (0));
        auto options = ProgramWindowTest::makeOptions();
        options.oscControlPort = occupier->getBoundPort();
        return options;
    }

    // The log (the error stream) is read for the whole test; what the start
    // printed on the standard output, where the test's own failures go too, only for the start.
    void SetUp() override
    {
        errors = std::make_unique<CapturedOutput> (2);
        CapturedOutput output (1);
        ProgramWindowTest::SetUp();
        services->startServices();
        printedAtStart = output.text();
    }

    void TearDown() override
    {
        ProgramWindowTest::TearDown();
        errors.reset();
    }

    TooltipDisplayComponent& infoPanel()
    {
        auto& sidebar = dynamic_cast<DynamicSidebarComponent&> (component->getSidebar());
        return dynamic_cast<TooltipDisplayComponent&> (
            *sidebar.getPanelList().findPanel (SidebarIds::infoPanel)->getContent());
    }

    std::unique_ptr<zarvin::platform::UdpSocket> occupier = std::make_unique<zarvin::platform::UdpSocket>();
    std::unique_ptr<CapturedOutput> errors;
    std::string printedAtStart;
};
} // namespace

TEST_F (TakenPortProgram, TheInfoPanelAndTheLogTellOnceOfEveryServiceThatIsOff)
{
    const int port = occupier->getBoundPort();
    const int sequencerError = zarvin::platform::midiSequencerError();
    showMainWindow();
    ASSERT_FALSE (services->getOscControl()->isListening());

    juce::StringArray expected{"OSC remote control off: UDP port " + juce::String (port) +
                               " is taken by another program. Trying again every 2 seconds."};
    if (sequencerError != 0)
        expected.add (WindowsMidiPort::describeMissingPort ("Zarvin", true, sequencerError));

    EXPECT_EQ (infoPanel().getNoticeTexts().joinIntoString ("\n"), expected.joinIntoString ("\n"));
    pumpFor (300);
    EXPECT_TRUE (DesktopInput::saveToGallery (infoPanel(), "info-panel-services-off", gallery()).existsAsFile());
    EXPECT_TRUE (DesktopInput::saveToGallery (*component, "main-window-services-off", gallery()).existsAsFile());

    // The remote control tries again at its own pace without telling again.
    pumpFor (2 * ZarvinOscControl::retryIntervalMs + 500);
    occupier.reset();
    ASSERT_TRUE (pumpUntil ([&] { return services->getOscControl()->isListening(); }));
    EXPECT_EQ (services->getOscControl()->getPort(), port);
    pumpFor (100);
    expected.remove (0);
    EXPECT_EQ (infoPanel().getNoticeTexts().joinIntoString ("\n"), expected.joinIntoString ("\n"));

    const auto log = errors->text();
    EXPECT_EQ (CapturedOutput::count (log, "UDP port " + std::to_string (port) + " is taken"), 1) << log;
    EXPECT_EQ (CapturedOutput::count (log, "listens on UDP port " + std::to_string (port) + " now"), 1) << log;
    EXPECT_EQ (CapturedOutput::count (log, "needs the ALSA sequencer"), sequencerError != 0 ? 1 : 0) << log;
    EXPECT_EQ (CapturedOutput::count (printedAtStart, "could not create port: " + std::to_string (sequencerError)),
               sequencerError != 0 ? 1 : 0)
        << printedAtStart;
}

namespace
{
/** The longest time the message thread went without running a 10 ms timer. */
struct Heartbeat : juce::Timer
{
    Heartbeat() { startTimer (10); }
    ~Heartbeat() override { stopTimer(); }

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestGapMs = juce::jmax (longestGapMs, now - last);
        last = now;
    }

    double last = juce::Time::getMillisecondCounterHiRes();
    double longestGapMs = 0.0;
};

/** The canvases of the arrangement area that have made their node components. */
int canvasesWithNodes (const ArrangementComponent& area)
{
    int built = 0;
    for (int i = 0; i < area.getNumSceneComponents(); ++i)
        if (area.getSceneComponent (i)->hasNodeComponents())
            ++built;
    return built;
}

using RemoteControlFlood = ProgramWindowTest;
} // namespace

TEST_F (RemoteControlFlood, SixtyFourArrangementSwitchesLeaveTheWindowAnswering)
{
    // Two arrangements of twenty scenes, each scene with ten mappings (input,
    // MIDI output and the cord between them).
    const auto file = ProjectFixtures::file ("two-sets-of-twenty-scenes.zarvin");
    juce::ValueTree loaded;
    ASSERT_TRUE (ProjectFiles::loadTreeFromFile (file, loaded, "*.zarvin"));
    project = services->loadProject (loaded);
    showMainWindow();
    auto& area = dynamic_cast<ArrangementComponent&> (component->getArrangementArea());
    ASSERT_TRUE (pumpUntil ([&] { return area.getCurrentSceneComponent() != nullptr; }));
    pumpFor (200);

    ASSERT_EQ (area.getNumSceneComponents(), 20);
    EXPECT_EQ (canvasesWithNodes (area), 1); // the shown scene's alone

    // 64 "/arrangement/next" at once, as a flooding sender does (1,536 bytes).
    auto& control = *services->getOscControl();
    SwitchRecorder switches (arrangements());
    Heartbeat heartbeat;
    OscUdpSender sender;
    const auto heard = control.getNumMessagesHeard();
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (sender.send (OscMessage ("/arrangement/next"), "127.0.0.1", control.getPort()));

    ASSERT_TRUE (pumpUntil (
        [&] { return control.getNumMessagesHeard() >= heard + 64 && control.getNumPendingRequests() == 0; }));
    pumpFor (300);

    // Those that queued up while a switch was made are one switch; each
    // switch builds the one canvas on show. Where they lead: back to the first.
    EXPECT_LE (switches.arrangementChanges().size(), 4) << switches.changes.joinIntoString (", ");
    EXPECT_EQ ((int) arrangements()[ModelIds::CurrentArrangement], 0);
    ASSERT_EQ (area.getArrangement(), arrangements().getChild (0));
    EXPECT_EQ (canvasesWithNodes (area), 1);
    ASSERT_NE (area.getCurrentSceneComponent(), nullptr);
    EXPECT_EQ (area.getCurrentSceneComponent()->getNumInputNodes(), 10);

    // One more: the other arrangement, its current scene's canvas alone built.
    ASSERT_TRUE (sender.send (OscMessage ("/arrangement/next"), "127.0.0.1", control.getPort()));
    ASSERT_TRUE (pumpUntil ([&] { return area.getArrangement() == arrangements().getChild (1); }));
    pumpFor (200);
    EXPECT_EQ (canvasesWithNodes (area), 1);

    // Bound only a hang reaches: one switch at a time took 64 switches' rebuilds of every canvas.
    EXPECT_LT (heartbeat.longestGapMs, 10000.0);
    RecordProperty ("LongestStallMs", juce::String (juce::roundToInt (heartbeat.longestGapMs)).toStdString());
    EXPECT_TRUE (DesktopInput::saveToGallery (*component, "main-window-after-switch-flood", gallery()).existsAsFile());
}
