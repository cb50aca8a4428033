/*
 * Sends OSC messages over UDP on the loopback address to a running control and checks which scene
 * and arrangement switches follow. A request is first queued by the control and then applied when
 * the message loop runs. Tests that need a burst therefore hold back the pumping and poll the
 * number of pending requests, while the others pump until the effect shows. Further tests cover a
 * port that is already in use and requests sent by the external oscsend program.
 */
#include "core/ProgramNotices.h"
#include "devices/OscBundle.h"
#include "devices/OscUdpSender.h"
#include "model/SceneTestFixture.h"
#include "outputs/SwitchRecorder.h"
#include "outputs/ZarvinOscControl.h"
#include "support/CapturedOutput.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace zarvin::test;

namespace
{
// A message without any argument; the three builders below add exactly one, of the type they are
// named after, because the type decides whether a request counts.
OscMessage bare (const char* address)
{
    return OscMessage (address);
}

OscMessage withInt (const char* address, int32_t value)
{
    OscMessage message (address);
    message.addInt (value);
    return message;
}

OscMessage withFloat (const char* address, float value)
{
    OscMessage message (address);
    message.addFloat (value);
    return message;
}

OscMessage withString (const char* address, const char* text)
{
    OscMessage message (address);
    message.addString (text);
    return message;
}

struct ZarvinOscControlTests : SceneTest
{
    // From three arrangements on, next and previous lead to different places, so a mix-up shows.
    // The results worked out in the tests below depend on both counts.
    static constexpr int numArrangements = 3;
    static constexpr int numScenes = 4;

    /** Arrangements of four scenes each, the first scene of each current. */
    ArrangementManager& bindArrangements()
    {
        juce::ValueTree node (ModelIds::ARRANGEMENTMANAGER);

        for (int i = 0; i < numArrangements; ++i)
        {
            juce::ValueTree arrangement (ModelIds::ARRANGEMENT);
            // Each arrangement keeps its own current scene, which is what lets a test leave one
            // and find its scene unchanged later.
            arrangement.setProperty (ModelIds::CurrentScene, 0, nullptr);

            for (int s = 0; s < numScenes; ++s)
                arrangement.appendChild (makeSceneNode(), nullptr);

            node.appendChild (arrangement, nullptr);
        }

        return bindProject (node);
    }

    /** Makes the arrangement current, then its scene (-1: none). */
    static void setState (ArrangementManager& manager, int arrangement, int scene)
    {
        // The order matters: the tree fetched on the next line is that of the arrangement just
        // made current, so the scene is set there and not in the one before.
        manager.getTree().setProperty (ModelIds::CurrentArrangement, arrangement, nullptr);
        auto current = manager.getCurrentArrangementTree();
        current.setProperty (ModelIds::CurrentScene, scene, nullptr);
        // Lets whatever these changes set off run now, before a test attaches its recorder.
        pumpFor (5);
    }

    static int currentScene (ArrangementManager& manager)
    {
        return manager.getCurrentArrangementTree().getProperty (ModelIds::CurrentScene);
    }

    static int currentArrangement (ArrangementManager& manager)
    {
        return manager.getTree().getProperty (ModelIds::CurrentArrangement);
    }

    // True means that the datagram was sent, not that the control received it.
    bool send (const OscContent& message, int port) { return sender.send (message, "127.0.0.1", port); }

    /** Sends the message and waits until the control heard it and applied what it asked for. */
    bool sendAndApply (ZarvinOscControl& control, const OscContent& message, uint32_t numMessages = 1)
    {
        // Read before sending, so a message that is heard at once is still counted as new.
        const auto heard = control.getNumMessagesHeard() + numMessages;
        // Both conditions are needed. The queue is also empty before the message arrives, and a
        // message that has been heard may still wait to be applied. A message that asks for
        // nothing raises just the first count, so this works for ignored ones too.
        return send (message, control.getPort()) &&
               pumpUntil ([&]
                          { return control.getNumMessagesHeard() >= heard && control.getNumPendingRequests() == 0; });
    }

    /** Waits, without running the message loop, until the control has queued this many requests. */
    static bool waitForQueued (const ZarvinOscControl& control, int count)
    {
        // Pumping here would drain the queue that is being watched, so this sleeps between looks
        // and gives up after 20 seconds of real time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (control.getNumPendingRequests() < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    OscUdpSender sender;
};
} // namespace

TEST_F (ZarvinOscControlTests, RequestsSwitchAsTheAddressTableSays)
{
    struct Row
    {
        const char* what;
        OscMessage message;
        int startArrangement, startScene;
        juce::StringArray expected; // the switches made, in order; empty: none
    };

    // Converting NaN, infinity or a float beyond the int range to an int is undefined in C++, so
    // the control has to refuse such values before it truncates.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    // An argument n stands for index n - 1, and the expected texts hold the index: 2.9f is cut to
    // 2 and gives "scene 1", while 0.9f is cut to 0 and gives nothing. Most refused values start
    // from scene 1, so that clamping to the first or last scene would show as a change. The lowest
    // int is there because taking 1 from it would overflow.
    const Row rows[] = {
        // "/scene": scene n - 1 of the current arrangement
        {"scene by int", withInt ("/scene", 3), 1, 0, {"scene 2"}},
        {"scene by float, truncated", withFloat ("/scene", 2.9f), 1, 0, {"scene 1"}},
        {"scene 1", withInt ("/scene", 1), 1, 3, {"scene 0"}},
        {"last scene", withInt ("/scene", numScenes), 1, 0, {"scene 3"}},
        {"scene 0", withInt ("/scene", 0), 1, 1, {}},
        {"scene above the count", withInt ("/scene", numScenes + 1), 1, 1, {}},
        {"negative scene", withInt ("/scene", -1), 1, 1, {}},
        {"lowest int", withInt ("/scene", std::numeric_limits<int32_t>::min()), 1, 1, {}},
        {"highest int", withInt ("/scene", std::numeric_limits<int32_t>::max()), 1, 1, {}},
        {"float below 1", withFloat ("/scene", 0.9f), 1, 1, {}},
        {"negative float", withFloat ("/scene", -1.5f), 1, 1, {}},
        {"NaN", withFloat ("/scene", nan), 1, 1, {}},
        {"infinity", withFloat ("/scene", infinity), 1, 1, {}},
        {"huge float", withFloat ("/scene", 1.0e20f), 1, 1, {}},
        {"string argument", withString ("/scene", "3"), 1, 1, {}},
        {"no argument", bare ("/scene"), 1, 1, {}},
        {"trailing slash", withInt ("/scene/", 3), 1, 0, {"scene 2"}},
        {"trailing slashes", withInt ("/scene//", 3), 1, 0, {"scene 2"}},
        {"letter case counts", withInt ("/Scene", 3), 1, 0, {}},
        {"no wildcards", withInt ("/sc*ne", 3), 1, 0, {}},
        {"longer address", withInt ("/scene/3", 3), 1, 0, {}},
        {"shorter address", withInt ("/scen", 3), 1, 0, {}},
        // "/scene/next" and "/scene/previous": arguments are ignored
        {"next scene", bare ("/scene/next"), 1, 1, {"scene 2"}},
        {"next scene with an argument", withString ("/scene/next", "x"), 1, 1, {"scene 2"}},
        {"next after the last wraps", bare ("/scene/next"), 1, 3, {"scene 0"}},
        {"next without a current scene", bare ("/scene/next"), 1, -1, {"scene 0"}},
        {"previous scene", bare ("/scene/previous"), 1, 2, {"scene 1"}},
        {"previous before the first wraps", bare ("/scene/previous"), 1, 0, {"scene 3"}},
        {"previous without a current scene", bare ("/scene/previous"), 1, -1, {"scene 3"}},
        {"next/", bare ("/scene/next/"), 1, 1, {"scene 2"}},
        // "/arrangement": arrangement n - 1
        {"arrangement by int", withInt ("/arrangement", 3), 1, 0, {"arrangement 2"}},
        {"arrangement by float", withFloat ("/arrangement", 1.0f), 1, 0, {"arrangement 0"}},
        {"the current arrangement", withInt ("/arrangement", 2), 1, 0, {}},
        {"arrangement above the count", withInt ("/arrangement", numArrangements + 1), 1, 0, {}},
        {"arrangement 0", withInt ("/arrangement", 0), 1, 0, {}},
        {"arrangement with a string", withString ("/arrangement", "1"), 1, 0, {}},
        {"arrangement without argument", bare ("/arrangement"), 1, 0, {}},
        // "/arrangement/next" and "/arrangement/previous"
        {"next arrangement", bare ("/arrangement/next"), 0, 0, {"arrangement 1"}},
        {"next after the last wraps", bare ("/arrangement/next"), 2, 0, {"arrangement 0"}},
        {"previous arrangement", bare ("/arrangement/previous"), 2, 0, {"arrangement 1"}},
        {"previous before the first wraps", bare ("/arrangement/previous"), 0, 0, {"arrangement 2"}},
        {"other addresses", withInt ("/arrangement/2", 1), 0, 0, {}},
    };

    auto& manager = bindArrangements();
    // With port 0 the system picks a free one, so the tests do not depend on the default port
    // being available.
    ZarvinOscControl control (0);
    ASSERT_TRUE (control.isListening());
    ASSERT_NE (control.getPort(), ZarvinOscControl::defaultPort);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        setState (manager, row.startArrangement, row.startScene);
        // Confirms the starting point, as a row that expects no switch would otherwise prove
        // little.
        ASSERT_EQ (currentArrangement (manager), row.startArrangement);
        ASSERT_EQ (currentScene (manager), row.startScene);

        // Made after the state is set, so the changes of the setup are not recorded; a new one for
        // each row keeps the rows apart.
        SwitchRecorder recorder (manager.getTree());
        // Waiting for the message to be heard matters most for rows that expect nothing: without
        // it they would pass before the control had looked at the message.
        ASSERT_TRUE (sendAndApply (control, row.message));
        EXPECT_EQ (recorder.changes.joinIntoString (", "), row.expected.joinIntoString (", "));
    }
}

TEST_F (ZarvinOscControlTests, ABurstIsOneSwitchToWhereItsLastRequestLeads)
{
    // Traced from arrangement 0, scene 0: three nexts lead to scene 3, previous wraps to
    // arrangement 2, "/scene" 2 picks scene 1 there, and the last previous leads to arrangement 1.
    auto& manager = bindArrangements();
    ZarvinOscControl control (0);
    ASSERT_TRUE (control.isListening());
    setState (manager, 0, 0);
    SwitchRecorder recorder (manager.getTree());

    // All arrive while the message thread is busy; each starts from where the one before led.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (send (bare ("/scene/next"), control.getPort()));
    ASSERT_TRUE (send (bare ("/arrangement/previous"), control.getPort()));
    ASSERT_TRUE (send (withInt ("/scene", 2), control.getPort()));
    ASSERT_TRUE (send (bare ("/arrangement/previous"), control.getPort()));
    // The loop is not pumped until the six requests are queued, so they are applied together.
    ASSERT_TRUE (waitForQueued (control, 6));

    EXPECT_TRUE (pumpUntil ([&] { return currentArrangement (manager) == 1; }));
    // Gives a second, unwanted switch time to happen before the changes are compared.
    pumpFor (50);
    EXPECT_EQ (currentArrangement (manager), 1);
    EXPECT_EQ ((int) manager.getTree().getChild (0).getProperty (ModelIds::CurrentScene), 3);
    EXPECT_EQ ((int) manager.getTree().getChild (2).getProperty (ModelIds::CurrentScene), 1);

    // Each scene written once, the arrangement once: one rebuild for the burst.
    EXPECT_EQ (recorder.changes.joinIntoString (", "), "scene 3, scene 1, arrangement 1");
}

// A burst of exactly as many requests as the queue holds loses none: an odd
// number of "/arrangement/next" on two arrangements ends on the other one.
TEST_F (ZarvinOscControlTests, TheQueueHoldsAllItsRequestsWhileTheMessageThreadIsBusy)
{
    auto& manager = bindArrangements();
    ZarvinOscControl control (0);
    ASSERT_TRUE (control.isListening());
    setState (manager, 0, 0);

    // A lost request would show: 62 nexts instead of 63 end on arrangement 2, as 62 % 3 is 2. The
    // scene request sent afterwards takes the last free place, so losing that one would leave the
    // scene at 0.
    for (int i = 0; i < ZarvinOscControl::maxPendingRequests - 1; ++i)
        ASSERT_TRUE (send (bare ("/arrangement/next"), control.getPort()));
    ASSERT_TRUE (send (bare ("/scene/next"), control.getPort()));
    // Reaching the full count before any pumping shows that the queue really held them at the same
    // time.
    ASSERT_TRUE (waitForQueued (control, ZarvinOscControl::maxPendingRequests));

    // 63 nexts on three arrangements: back to the first, on its second scene.
    EXPECT_TRUE (pumpUntil ([&] { return control.getNumPendingRequests() == 0; }));
    pumpFor (50);
    EXPECT_EQ (currentArrangement (manager), 0);
    EXPECT_EQ (currentScene (manager), 1);
}

TEST_F (ZarvinOscControlTests, MessagesInsideBundlesAreRequestsToo)
{
    auto& manager = bindArrangements();
    ZarvinOscControl control (0);
    ASSERT_TRUE (control.isListening());
    setState (manager, 0, 0);

    // The three go out in one datagram. The string argument in the middle is ignored and must not
    // keep the request after it from being applied.
    OscBundle bundle;
    bundle.elements.push_back (std::make_unique<OscMessage> (withInt ("/scene", 3)));
    bundle.elements.push_back (std::make_unique<OscMessage> (withString ("/scene", "4")));
    bundle.elements.push_back (std::make_unique<OscMessage> (bare ("/arrangement/next")));
    ASSERT_TRUE (send (bundle, control.getPort()));

    EXPECT_TRUE (pumpUntil ([&] { return currentArrangement (manager) == 1; }));
    // Index 2 in the first arrangement shows that the scene request was applied before the
    // arrangement changed; the other way round, it would have landed in the second.
    EXPECT_EQ ((int) manager.getTree().getChild (0).getProperty (ModelIds::CurrentScene), 2);
}

TEST_F (ZarvinOscControlTests, AFloodIsBoundedAndTheControlKeepsWorking)
{
    auto& manager = bindArrangements();
    ZarvinOscControl control (0);
    ASSERT_TRUE (control.isListening());
    setState (manager, 0, 0);

    // The message thread does not run while the flood arrives: the queue
    // fills, and what comes after is dropped.
    for (int i = 0; i < 20 * ZarvinOscControl::maxPendingRequests; ++i)
        send (bare ("/scene/next"), control.getPort());
    ASSERT_TRUE (waitForQueued (control, ZarvinOscControl::maxPendingRequests));
    // Gives the rest of the flood time to arrive, so that a queue without a bound would be seen to
    // grow past the limit.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_EQ (control.getNumPendingRequests(), ZarvinOscControl::maxPendingRequests);

    // The queued ones are applied, one after the other, as one switch.
    EXPECT_TRUE (pumpUntil ([&] { return control.getNumPendingRequests() == 0; }));
    pumpFor (100);
    // Each applied next moves on by one from scene 0, so the remainder is where exactly a full
    // queue leads; with 64 requests and four scenes that is 0, and one request more would end on
    // scene 1.
    EXPECT_EQ (currentScene (manager), ZarvinOscControl::maxPendingRequests % numScenes);

    // Once the queue has been drained, a new request has to find room again.
    ASSERT_TRUE (send (withInt ("/arrangement", 3), control.getPort()));
    EXPECT_TRUE (pumpUntil ([&] { return currentArrangement (manager) == 2; }));
}

TEST_F (ZarvinOscControlTests, WithoutAProjectRequestsDoNothing)
{
    ZarvinOscControl control (0);
    ASSERT_TRUE (control.isListening());
    ASSERT_TRUE (send (withInt ("/scene", 1), control.getPort()));
    ASSERT_TRUE (send (bare ("/arrangement/next"), control.getPort()));
    // Nothing is expected to happen, so there is no condition to wait for and a fixed time has to
    // do.
    pumpFor (100);
    EXPECT_EQ (ArrangementManager::getInstanceWithoutCreating(), nullptr);
}

TEST_F (ZarvinOscControlTests, APortInUseIsToldOnceWithItsNumberAndTakenWhenItIsFreed)
{
    // Takes a free port and holds it, playing the part of another program for the second control.
    auto first = std::make_unique<ZarvinOscControl> (0);
    ASSERT_TRUE (first->isListening());
    const int port = first->getPort();

    std::string log;
    juce::StringArray toldWhileTaken;
    std::unique_ptr<ZarvinOscControl> second;
    {
        CapturedOutput errors (2);
        second = std::make_unique<ZarvinOscControl> (port);
        // Copied right after construction: the notice has to be there at once, not after the first
        // retry.
        toldWhileTaken = ProgramNotices::getTexts();
        pumpFor (2 * ZarvinOscControl::retryIntervalMs + 500); // retries, told no more

        first.reset();
        // The result is left aside here and asserted below, after the capture has ended, so that a
        // failure report does not end up in the captured text.
        pumpUntil ([&] { return second->isListening(); });
        log = errors.text();
    }

    // Counted over the first attempt and the retries together, so a line for each retry would fail
    // this.
    EXPECT_EQ (CapturedOutput::count (log, "UDP port " + std::to_string (port) + " is taken"), 1) << log;
    ASSERT_EQ (toldWhileTaken.size(), 1);
    // The blank after the number keeps a longer port number with the same leading digits from
    // matching.
    EXPECT_TRUE (toldWhileTaken[0].startsWith ("OSC remote control off: UDP port " + juce::String (port) + " "));

    // Bound at its own pace once the other program let go; the notice is gone.
    ASSERT_TRUE (second->isListening());
    EXPECT_EQ (second->getPort(), port);
    EXPECT_TRUE (ProgramNotices::getTexts().isEmpty());
    EXPECT_EQ (CapturedOutput::count (log, "listens on UDP port " + std::to_string (port) + " now"), 1) << log;

    auto& manager = bindArrangements();
    setState (manager, 0, 0);
    // Being bound is not enough: the late control also has to receive and apply a request.
    ASSERT_TRUE (sendAndApply (*second, withInt ("/arrangement", 2)));
    EXPECT_EQ (currentArrangement (manager), 1);
}

namespace
{
/** The full path of a program on the PATH; empty when there is none. */
juce::String findProgram (const juce::String& name)
{
    // Goes through the PATH in order and takes the first match. An absolute entry replaces the
    // working directory it is resolved against, while a relative one is looked up below it.
    for (const auto& folder :
         juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (name);
        if (file.existsAsFile())
            return file.getFullPathName();
    }

    return {};
}

/** Runs the program with the arguments (no shell); true when it exits with 0. */
bool run (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    // The flags of 0 ask for none of the program's output. One that cannot be started or still
    // runs after ten seconds counts as failed, and the exit code is not asked for then.
    return process.start (arguments, 0) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}
} // namespace

TEST_F (ZarvinOscControlTests, OscsendSwitchesScenesAndArrangements)
{
    // The program listens on the default port; the control is the same on any.
    static_assert (ZarvinOscControl::defaultPort == 8888);
    const auto oscsend = findProgram ("oscsend");
    // Without the program the test fails instead of being skipped.
    ASSERT_TRUE (oscsend.isNotEmpty()) << "oscsend (liblo-tools) is not installed";

    auto& manager = bindArrangements();
    setState (manager, 0, 0);
    ZarvinOscControl control (0);
    ASSERT_TRUE (control.isListening());

    struct Step
    {
        juce::StringArray message; // address, then types and values
        // Indices from 0, while the numbers in the messages count from 1.
        int arrangement, scene;    // the state after it
    };

    // The steps build on one another, with no reset in between. "f" 1.7 is cut to 1 and gives
    // scene 0. The last two show that an arrangement keeps its scene: next wraps from 2 to
    // arrangement 0, still on scene 0, and previous returns to arrangement 2, still on scene 1.
    const Step steps[] = {
        {{"/scene", "i", "3"}, 0, 2}, {{"/scene/next"}, 0, 3},        {{"/scene/next"}, 0, 0},
        {{"/scene/previous"}, 0, 3},  {{"/scene", "f", "1.7"}, 0, 0}, {{"/arrangement", "i", "3"}, 2, 0},
        {{"/scene", "i", "2"}, 2, 1}, {{"/arrangement/next"}, 0, 0},  {{"/arrangement/previous"}, 2, 1},
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.message.joinIntoString (" "));
        // Passed as separate words: host, port, address, then the type letters and values if there
        // are any.
        juce::StringArray arguments{oscsend, "127.0.0.1", juce::String (control.getPort())};
        arguments.addArray (step.message);
        ASSERT_TRUE (run (arguments));
        // The program exits once it has sent its message, which says nothing about its being
        // applied, so the state is waited for.
        EXPECT_TRUE (pumpUntil (
            [&] { return currentArrangement (manager) == step.arrangement && currentScene (manager) == step.scene; }))
            << currentArrangement (manager) << " " << currentScene (manager);
    }
}
