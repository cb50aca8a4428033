/*
 * Checks how a connection pairs the messages it sends with the answers that come back, how it
 * retries and times out, and what it passes to its listeners. Most of the tests talk over loopback
 * UDP to a fake board whose answers can be silenced, delayed or limited in number, then compare
 * the reply, the elapsed time and the number of requests the board received. The waiting-list
 * tests need no board: they hand messages to the connection or to a single request directly. The
 * last test covers the comparison and text form of the settings.
 */
#include "FakeNgimuBoard.h"
#include "gloves/NgimuConnection.h"
#include "platform/RuntimeEnvironment.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zarvin::test;
using NgimuHelpers::Connection;
using NgimuHelpers::ConnectionSettings;

namespace
{

/** Records everything a connection passes on. */
struct RecordingListener : Connection::Listener
{
    void connectionStateChanged (int state, const juce::String& message) override
    {
        // Callbacks may come on another thread than the one that runs the test, so this lock
        // guards both vectors.
        const std::lock_guard<std::mutex> l (lock);
        states.push_back ({state, message});
    }

    void oscMessageReceived (const OscMessage& message) override
    {
        const std::lock_guard<std::mutex> l (lock);
        messages.push_back (message);
    }

    // Takes the lock itself, so it must not be called while the caller holds it: a std::mutex
    // cannot be locked twice by one thread. The whole address is compared, with case.
    size_t count (const std::string& address)
    {
        const std::lock_guard<std::mutex> l (lock);
        return (size_t) std::count_if (messages.begin(), messages.end(),
                                       [&] (auto& m) { return m.address == address; });
    }

    std::mutex lock;
    std::vector<std::pair<int, juce::String>> states;
    std::vector<OscMessage> messages;
};

/** A connection to a fake board on 127.0.0.37, open and listening. */
struct BoardLink : ::testing::Test, UdpBoardSetup
{
    BoardLink()
        : UdpBoardSetup ("NGIMU test")
    {
    }

    void SetUp() override
    {
        // Stops the test before a socket is opened if traffic could leave this machine.
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        connection = std::make_unique<Connection> (settings);
        // Added before opening, so that the listener also records the change to the open state,
        // which ListenersLearnTheStateAndMayBeRemoved counts on.
        connection->addListener (&listener);
        ASSERT_TRUE (openOnAnyPort (*connection));
    }

    void TearDown() override
    {
        // The connection goes first, while the board it talks to still exists.
        connection.reset();
        board.reset();
    }

    static double now() { return juce::Time::getMillisecondCounterHiRes(); }

    /** A wait never ends early; how late it ends depends on the machine's
        load, so the upper bound only tells a finished wait from a hung one. */
    static constexpr double hungMs = 30000.0;

    RecordingListener listener;
    std::unique_ptr<Connection> connection;
};

OscMessage stringMessage (const char* address, const char* text)
{
    return OscMessage (address, std::string (text));
}
} // namespace

TEST_F (BoardLink, ReplyIsTheBoardsAnswerToTheQuery)
{
    board->setAnswer ("/serialnumber", stringMessage ("/serialnumber", "0040-A1B2"));

    // One try, waiting as long as only a hang would: a loaded machine cannot make it retry.
    connection->setReplyWait ((int) hungMs);
    // The second argument is the number of retries after the first send, so 5 allows up to six
    // sends. The count of 1 below shows that an answer in time stops the rest.
    const auto reply = connection->sendAndWaitForReply (OscMessage ("/serialnumber"), 5);

    EXPECT_EQ (reply.address, "/serialnumber");
    ASSERT_EQ (reply.arguments.size(), 1u);
    EXPECT_EQ (reply.arguments[0].getString(), "0040-A1B2");
    EXPECT_EQ (board->countReceived ("/serialnumber"), 1u);
}

TEST_F (BoardLink, NoRetriesMeansOneSendAndOneWait)
{
    board->setSilent ("/serialnumber");

    const auto start = now();
    const auto reply = connection->sendAndWaitForReply (OscMessage ("/serialnumber"), 0);
    const auto elapsed = now() - start;

    EXPECT_TRUE (reply.isEmpty());
    // The default wait is 200 ms; 20 ms are allowed for the coarseness of the clocks and timers.
    EXPECT_GE (elapsed, 180.0);
    EXPECT_LT (elapsed, hungMs);
    EXPECT_EQ (board->countReceived ("/serialnumber"), 1u);
}

TEST_F (BoardLink, AnswerToTheThirdTryIsReturnedAfterTwoTimeOuts)
{
    // The board drops tries one and two and answers the third, so two full waits must pass before
    // the reply.
    board->ignoreFirst ("/firmware", 2);
    board->setAnswer ("/firmware", stringMessage ("/firmware", "v1.7"));

    // Tries of two seconds: the answer to the third comes within its try however
    // loaded the machine, so no fourth is sent.
    constexpr int tryMs = 2000;
    connection->setReplyWait (tryMs);
    const auto start = now();
    const auto reply = connection->sendAndWaitForReply (OscMessage ("/firmware"), 5);
    const auto elapsed = now() - start;

    ASSERT_EQ (reply.arguments.size(), 1u);
    EXPECT_EQ (reply.arguments[0].getString(), "v1.7");
    EXPECT_EQ (board->countReceived ("/firmware"), 3u);
    // Two time-outs of 2000 ms less the 20 ms tolerance: at least 3980 ms.
    EXPECT_GE (elapsed, 2 * tryMs - 20.0);
    EXPECT_LT (elapsed, hungMs);
}

TEST_F (BoardLink, AllTriesTimeOutWithAnEmptyMessage)
{
    board->setSilent ("/name");

    const auto start = now();
    // Two retries make three tries, so the call lasts about 3 x 200 = 600 ms, and 580 with the
    // tolerance.
    const auto reply = connection->sendAndWaitForReply (OscMessage ("/name"), 2);
    const auto elapsed = now() - start;

    EXPECT_TRUE (reply.isEmpty());
    // The board takes in datagrams in its own time, so the last try may not be counted yet when
    // the call returns. Waiting first makes the exact count below reliable.
    EXPECT_TRUE (board->waitForReceived ("/name", 3));
    EXPECT_EQ (board->countReceived ("/name"), 3u);
    EXPECT_GE (elapsed, 580.0);
    EXPECT_LT (elapsed, hungMs);
}

TEST_F (BoardLink, AcknowledgementIsTheBoardsEcho)
{
    OscMessage sendPort ("/wifi/send/port");
    sendPort.addInt (8037);

    // No answer is set for this address, so the fake board sends back the message itself, and that
    // counts as the acknowledgement.
    EXPECT_TRUE (connection->sendAndWaitForAcknowledgement (sendPort, 5));

    board->setSilent ("/wifi/send/ip");
    // One retry, hence the two sends counted below.
    EXPECT_FALSE (connection->sendAndWaitForAcknowledgement (stringMessage ("/wifi/send/ip", "127.0.0.1"), 1));
    EXPECT_TRUE (board->waitForReceived ("/wifi/send/ip", 2));
    EXPECT_EQ (board->countReceived ("/wifi/send/ip"), 2u);
}

TEST_F (BoardLink, LateAnswerAnswersTheRetryWithTheSameAddress)
{
    // The board answers the first try only, and too late for it.
    board->setAnswer ("/hardware", stringMessage ("/hardware", "rev 3"));
    board->setAnswerDelay ("/hardware", 300);
    // The first try gives up at 200 ms and the retry goes out; the answer to the first arrives at
    // about 300 ms. Requests are matched by address and not by try, so it settles the retry. The
    // lower bound of 280 ms shows that the reply is the delayed one.
    board->answerAtMost ("/hardware", 1);

    const auto start = now();
    const auto reply = connection->sendAndWaitForReply (OscMessage ("/hardware"), 5);
    const auto elapsed = now() - start;

    ASSERT_EQ (reply.arguments.size(), 1u);
    EXPECT_EQ (reply.arguments[0].getString(), "rev 3");
    EXPECT_TRUE (board->waitForReceived ("/hardware", 2)); // the retry that the late answer answered
    EXPECT_GE (elapsed, 280.0);
}

TEST_F (BoardLink, AddressDifferingInCaseAnswersNothing)
{
    board->setAnswer ("/name", stringMessage ("/Name", "glove"));

    EXPECT_TRUE (connection->sendAndWaitForReply (OscMessage ("/name"), 0).isEmpty());
    // Though it settled no request, the message must still reach the listeners.
    EXPECT_TRUE (pumpUntil ([&] { return listener.count ("/Name") == 1; }, 20000));
}

TEST_F (BoardLink, EveryMessageReachesTheListenersOnceAnswerOrNot)
{
    board->setAnswer ("/name", stringMessage ("/name", "glove"));
    board->answerAtMost ("/name", 1);

    EXPECT_FALSE (connection->sendAndWaitForReply (OscMessage ("/name"), 5).isEmpty());
    // No request is waiting by now, so this second /name is a plain message. With the reply before
    // it, the listener must have counted two.
    board->sendToComputer (stringMessage ("/name", "unasked"));
    board->sendToComputer (OscMessage ("/glove/button", true));

    // The button message was sent last, so once it is here the /name messages before it have had
    // their turn and the count can be final.
    ASSERT_TRUE (pumpUntil ([&] { return listener.count ("/glove/button") == 1; }, 20000));
    EXPECT_EQ (listener.count ("/name"), 2u);
}

TEST_F (BoardLink, ListenersLearnTheStateAndMayBeRemoved)
{
    // The fixture's open gave state 1, and closing adds state 0. The inner block releases the lock
    // before the connection is used again; a callback would otherwise block on it, and the second
    // lock_guard below would lock the same mutex twice.
    connection->close();
    {
        const std::lock_guard<std::mutex> l (listener.lock);
        ASSERT_EQ (listener.states.size(), 2u);
        EXPECT_EQ (listener.states[0].first, 1);
        EXPECT_EQ (listener.states[1].first, 0);
    }

    connection->removeListener (&listener);
    ASSERT_TRUE (connection->open());
    const std::lock_guard<std::mutex> l (listener.lock);
    // Still two: reopening after removal must add nothing.
    EXPECT_EQ (listener.states.size(), 2u);
}

// Any host on the network could otherwise answer requests or feed glove data.
TEST_F (BoardLink, DatagramsFromAnotherAddressAreIgnored)
{
    board->setAnswerDelay ("/serialnumber", 100);
    board->setAnswer ("/serialnumber", stringMessage ("/serialnumber", "genuine"));

    // The forged reply goes out about 20 ms in, while the request is waiting and before the
    // genuine answer's 100 ms are up. It has the right address and port, so the sender's IP
    // address is what gives it away.
    std::thread spoofer (
        [this]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            sendDatagramFrom ("127.0.0.99", encode (stringMessage ("/serialnumber", "forged")), computerPort);
            sendDatagramFrom ("127.0.0.99", encode (OscMessage ("/glove/button", true)), computerPort);
        });

    connection->setReplyWait ((int) hungMs); // the genuine answer comes 100 ms late, or later on a loaded machine
    const auto reply = connection->sendAndWaitForReply (OscMessage ("/serialnumber"), 0);
    spoofer.join();

    ASSERT_EQ (reply.arguments.size(), 1u);
    EXPECT_EQ (reply.arguments[0].getString(), "genuine");
    // Gives a wrongly accepted button message time to show up before its absence is checked.
    pumpFor (100);
    EXPECT_EQ (listener.count ("/glove/button"), 0u);
    EXPECT_EQ (listener.count ("/serialnumber"), 1u);
}

//==============================================================================
// The waiting list, driven directly as the receiving thread would drive it.
TEST (NgimuConnectionWaitingList, OlderRequestWithTheSameAddressIsAnsweredFirst)
{
    ConnectionSettings settings; // a serial link never opened: requests go nowhere
    settings.type = 1;
    settings.serialPortName = "COM99";

    // Each try waits as long as only a hang would: both requests are surely still
    // waiting when the answers come, however loaded the machine.
    Connection connection (settings);
    connection.setReplyWait (60000);
    OscMessage first, second;

    // Starts a request on its own thread and returns once the queue has grown past queuedBefore.
    // This fixes the order: the older request is queued before the newer one starts. The thread
    // writes its reply through a reference, so answer must outlive the join.
    const auto ask = [&connection] (OscMessage& answer, int queuedBefore)
    {
        std::thread requester ([&] { answer = connection.sendAndWaitForReply (OscMessage ("/name"), 0); });
        EXPECT_TRUE (pumpUntil ([&] { return connection.getNumQueuedRequests() > queuedBefore; }));
        return requester;
    };

    auto older = ask (first, 0);
    auto newer = ask (second, 1);
    // Both requests have the same address, so their place in the queue alone decides: "one" goes
    // to the older and "two" to the newer.
    connection.oscMessageReceived (stringMessage ("/name", "one"));
    connection.oscMessageReceived (stringMessage ("/name", "two"));
    older.join();
    newer.join();

    ASSERT_EQ (first.arguments.size(), 1u);
    EXPECT_EQ (first.arguments[0].getString(), "one");
    ASSERT_EQ (second.arguments.size(), 1u);
    EXPECT_EQ (second.arguments[0].getString(), "two");
}

TEST (NgimuConnectionWaitingList, AnsweredRequestHandsOverTheReplyAcrossThreads)
{
    for (bool expectsReply : {true, false})
    {
        // Shared, because the receiving thread holds its own copy of the pointer while this one
        // waits.
        auto request = std::make_shared<Connection::AcknowledgedMessage> (OscMessage ("/name"), expectsReply);

        // A shorter address and one with a trailing slash must both fail, and neither may mark the
        // request as answered.
        EXPECT_FALSE (request->matches (stringMessage ("/nam", "x")));
        EXPECT_FALSE (request->matches (stringMessage ("/name/", "x")));

        std::thread receiver ([request] { EXPECT_TRUE (request->matches (stringMessage ("/name", "glove"))); });

        // A request is waited for in one of two ways: for the reply message itself or just for the
        // fact that an answer came.
        if (expectsReply)
            EXPECT_EQ (request->waitForReply().arguments.at (0).getString(), "glove");
        else
            EXPECT_TRUE (request->waitForAcknowledgement());

        receiver.join();
        EXPECT_FALSE (request->isTimedOut());
    }
}

TEST (NgimuConnectionWaitingList, UnansweredRequestTimesOutAfterItsWait)
{
    Connection::AcknowledgedMessage request (OscMessage ("/name"), false);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (request.waitForAcknowledgement());
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 180.0);
    EXPECT_TRUE (request.isTimedOut());
}

TEST (NgimuConnectionSettings, EqualityIgnoresTheTypeAndTextFormNamesTheRoute)
{
    ConnectionSettings udp;
    udp.ip = juce::IPAddress ("192.168.1.37");
    udp.sendPort = 9000;
    udp.receivePort = 8037;
    udp.name = "NGIMU 1";

    // Differs from udp in type alone and must still compare equal; a different receive port then
    // makes them unequal.
    auto other = udp;
    other.type = 1;
    EXPECT_EQ (udp, other);
    other.receivePort = 8000;
    EXPECT_NE (udp, other);

    // The send port comes before the receive port. The serial form below leaves out the IP address
    // and the UDP ports.
    EXPECT_EQ (udp.toString(), "NGIMU 1\n192.168.1.37\n9000\n8037");

    ConnectionSettings serial;
    serial.type = 1;
    serial.serialPortName = "COM3";
    serial.name = "NGIMU 2";
    EXPECT_EQ (serial.toString(), "NGIMU 2\nCOM3");
}
