// The web job thread: jobs in order on their own thread, none lost at
// shut-down, a full queue, and the start-up step with its quiet version check
// against an HTTP server of the test's own on 127.0.0.1.

#include "HttpFixture.h"
#include "app/WebCommunicationManager.h"
#include "core/DialogService.h"
#include "core/SettingsInterface.h"
#include "outputs/PrivateTempFolder.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using zarvin::test::HttpFixture;

namespace
{
class WebCommunicationManagerTest : public ::testing::Test
{
protected:
    // Some tests delete the manager themselves, so this call also has to cope with there being
    // none. It gives the next test a new manager with an empty queue.
    void TearDown() override { WebCommunicationManager::deleteInstance(); }
};

struct NoticeRecorder : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 0; }
    void noticeShown (const juce::String& title, const juce::String&, DialogService::Icon) override
    {
        // Titles are enough here, since these tests ask whether a box was shown at all.
        notices.add (title);
    }

    juce::StringArray notices;
};

/** Settings in a private folder that point the web service at the given address. */
struct ScopedWebServiceAddress
{
    // The address is stored before the settings become the application's, so a job that looks it
    // up through the instance finds it there.
    explicit ScopedWebServiceAddress (const juce::String& address)
    {
        settings.setValue (SettingsIds::WebServiceAddress, address);
        SettingsInterface::setInstance (&settings);
    }

    // The instance is cleared first; the members are destroyed after this body, settings before
    // temp.
    ~ScopedWebServiceAddress() { SettingsInterface::setInstance (nullptr); }

    // Must stay above settings, whose initialiser uses the folder: members are built in the order
    // of their declaration.
    zarvin::test::PrivateTempFolder temp;
    SettingsInterface settings{temp.get()};
};

/** How often the thread has given up the processor of its own accord. */
long voluntarySwitches (long threadId)
{
    std::ifstream status ("/proc/self/task/" + std::to_string (threadId) + "/status");
    std::string line;

    // The name must stand at the very start of the line, which keeps "nonvoluntary_ctxt_switches:"
    // from matching. stol skips the blank space after the colon.
    while (std::getline (status, line))
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
            return std::stol (line.substr (line.find (':') + 1));

    // Reached if the thread no longer exists or the line is not found. The caller checks for it
    // before it compares two counts.
    return -1;
}
} // namespace

TEST_F (WebCommunicationManagerTest, JobsRunOneAtATimeInOrderOnTheManagersThread)
{
    auto* manager = WebCommunicationManager::getInstance();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (WebCommunicationManager::getInstance(), manager);

    std::mutex lock;
    std::vector<int> order;
    juce::StringArray threadNames;
    // fetch_add returns the count before the increment, so anything but 0 means that another job
    // was still between its start and its end.
    std::atomic<int> running{0}, overlaps{0};

    // i is captured by value, as the loop has moved on by the time a job runs.
    for (int i = 0; i < 50; ++i)
        manager->addJob (
            [&, i]
            {
                if (running.fetch_add (1) != 0)
                    ++overlaps;

                {
                    const std::lock_guard<std::mutex> guard (lock);
                    order.push_back (i);
                    threadNames.addIfNotAlreadyThere (juce::Thread::getCurrentThread()->getThreadName());
                }

                // Gives another thread the chance to start a job while this one still counts as
                // running, so an overlap is more likely to be noticed.
                std::this_thread::yield();
                --running;
            });

    ASSERT_TRUE (zarvin::test::pumpUntil (
        [&]
        {
            const std::lock_guard<std::mutex> guard (lock);
            return order.size() == 50;
        },
        20000));

    std::vector<int> expected (50);
    std::iota (expected.begin(), expected.end(), 0);
    EXPECT_EQ (order, expected);
    // Names are added once, so a list of one means that the 50 jobs shared a thread of that name.
    EXPECT_EQ (threadNames, juce::StringArray ("WebCommunicationManager"));
    EXPECT_EQ (overlaps.load(), 0);
}

TEST_F (WebCommunicationManagerTest, AnIdleManagerSleepsUntilAJobArrives)
{
    auto* manager = WebCommunicationManager::getInstance();
    std::atomic<long> threadId{0};
    // The kernel's own thread number is needed, because the folders under /proc/self/task are
    // named after it.
    manager->addJob ([&] { threadId = (long) syscall (SYS_gettid); });
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return threadId.load() != 0; }, 10000));

    // Lets the thread finish the job and go to sleep first, so that this switch is not counted in
    // the half second measured.
    juce::Thread::sleep (50);
    const auto before = voluntarySwitches (threadId);
    juce::Thread::sleep (500);
    const auto after = voluntarySwitches (threadId);

    // Waking up every millisecond to look at the queue would switch hundreds of times.
    ASSERT_GE (before, 0);
    EXPECT_LE (after - before, 5);

    std::atomic<bool> ran{false};
    manager->addJob ([&] { ran = true; });
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return ran.load(); }, 10000));
}

TEST_F (WebCommunicationManagerTest, JobsStillQueuedAtShutDownRunBeforeTheManagerIsGone)
{
    auto* manager = WebCommunicationManager::getInstance();
    juce::WaitableEvent started, release;
    std::mutex lock;
    std::vector<int> ran;

    // This job holds the manager's thread until release is signalled, so the 100 jobs added below
    // are still queued when shut-down begins.
    manager->addJob (
        [&]
        {
            started.signal();
            release.wait();
            const std::lock_guard<std::mutex> guard (lock);
            ran.push_back (-1);
        });

    ASSERT_TRUE (started.wait (10000));

    for (int i = 0; i < 100; ++i)
        manager->addJob (
            [&, i]
            {
                const std::lock_guard<std::mutex> guard (lock);
                ran.push_back (i);
            });

    // The signal has to come from another thread, because deleteInstance does not return until the
    // queue has been worked off, and that waits for this signal.
    std::thread releaser (
        [&]
        {
            juce::Thread::sleep (100);
            release.signal();
        });

    WebCommunicationManager::deleteInstance();
    releaser.join();

    // Read without the lock: the manager's thread has ended by now. 101 is the blocking job plus
    // the 100 queued ones.
    ASSERT_EQ (ran.size(), 101u);
    EXPECT_EQ (ran.front(), -1);

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (ran[(size_t) i + 1], i);
}

TEST_F (WebCommunicationManagerTest, AFullQueueDropsFurtherJobsWithoutRunningThem)
{
    auto* manager = WebCommunicationManager::getInstance();
    juce::WaitableEvent started, release;
    std::atomic<int> ran{0};

    manager->addJob (
        [&]
        {
            started.signal();
            release.wait();
        });

    // Once the first job has started it no longer takes up a place in the queue, which the exact
    // count below relies on.
    ASSERT_TRUE (started.wait (10000));

    for (int i = 0; i < WebCommunicationManager::queueSize + 100; ++i)
        manager->addJob ([&] { ++ran; });

    // The queue holds one job less than queueSize. Of the queueSize + 100 jobs offered, 101 are
    // therefore dropped.
    EXPECT_EQ (manager->getNumWaitingJobs(), WebCommunicationManager::queueSize - 1);
    // Must come before deleteInstance, which would otherwise wait for the blocked job for ever.
    release.signal();
    WebCommunicationManager::deleteInstance();
    EXPECT_EQ (ran.load(), WebCommunicationManager::queueSize - 1);
}

TEST_F (WebCommunicationManagerTest, StartUpRunsTheContinuationThenChecksForANewerVersionThreeSecondsLater)
{
    HttpFixture server;
    server.respondWith (HttpFixture::Response::ok ("1.0.9"));
    ScopedWebServiceAddress address (server.getAddress());
    NoticeRecorder user;
    DialogService::ScopedAnswerer answering (user);

    juce::Value newVersionAvailable (false);
    double continuationRanAt = 0;
    // inStartUp is cleared as soon as startUp returns. A continuation called directly from within
    // it would still see true.
    bool ranInsideStartUp = false, inStartUp = true;

    WebCommunicationManager::getInstance()->startUp (
        [&]
        {
            ranInsideStartUp = inStartUp;
            continuationRanAt = juce::Time::getMillisecondCounterHiRes();
        },
        newVersionAvailable);
    inStartUp = false;

    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return continuationRanAt > 0; }));
    EXPECT_FALSE (ranInsideStartUp) << "the continuation is posted to the message thread";

    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return (bool) newVersionAvailable.getValue(); }, 20000));
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].target, "/api/zarvin_version/");
    // A lower limit only, with 100 ms of slack for timing. The time also includes the request
    // itself and the pumping until the flag changed.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - continuationRanAt,
               WebCommunicationManager::startUpCheckDelayMs - 100.0);
    EXPECT_TRUE (user.notices.isEmpty()) << "the start-up check is quiet";
}

TEST_F (WebCommunicationManagerTest, TheStartUpCheckLeavesTheFlagAloneWhenUpToDateOrUnreachable)
{
    struct Case
    {
        const char* name;
        HttpFixture::Response response;
    };

    // The error reply carries 9.9.9, so the flag would turn true if the body were read in spite of
    // the status.
    const Case cases[] = {{"up to date", HttpFixture::Response::ok ("1.0.8")},
                          {"error status", HttpFixture::Response::withStatus (500, "Internal Server Error", "9.9.9")},
                          {"closed", HttpFixture::Response::closed()}};

    for (const auto& c : cases)
    {
        HttpFixture server;
        server.respondWith (c.response);
        ScopedWebServiceAddress address (server.getAddress());
        NoticeRecorder user;
        DialogService::ScopedAnswerer answering (user);
        juce::Value newVersionAvailable (false);

        // The continuation may be empty.
        WebCommunicationManager::getInstance()->startUp ({}, newVersionAvailable);
        // Waiting for the request proves that the check took place. Without it the flag would be
        // false merely because the delay had not passed yet.
        ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return !server.getRequests().empty(); }, 20000)) << c.name;

        // Once the job has ended, an outcome it posted would be waiting in the message queue.
        WebCommunicationManager::deleteInstance();
        // Runs the message loop while the flag and the recorder still exist, so an outcome posted
        // late would show in the checks below.
        zarvin::test::pumpFor (300);
        EXPECT_FALSE ((bool) newVersionAvailable.getValue()) << c.name;
        EXPECT_TRUE (user.notices.isEmpty()) << c.name;
    }
}
