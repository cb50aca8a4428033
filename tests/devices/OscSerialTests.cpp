/*
 * Drives the serial port service and the OSC connection built on it against a pseudo-terminal, so
 * no hardware is needed. Tests write raw or SLIP-framed bytes to the master end and the code under
 * test opens the slave by its path; data sent the other way is read back from the master.
 * Listeners record callbacks that may arrive on a worker thread, so they guard their records with
 * a mutex, and tests wait for a count before they look. Where a test reads the records without
 * waiting, it also checks that the call just made reports before it returns.
 */
#include "OscTestSupport.h"

#include "devices/OscBundle.h"
#include "devices/OscSerial.h"
#include "devices/SerialPort.h"
#include "devices/SlipDecoder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using zarvin::test::encodePacket;
using zarvin::test::RecordingOscListener;

namespace
{
/** A pty pair: the slave's path is the serial port, the master end is the
    fake glove board. */
class FakeBoard
{
public:
    FakeBoard()
    {
        char name[256] = {};
        if (::openpty (&master, &slave, name, nullptr, nullptr) != 0)
            ADD_FAILURE() << "openpty failed";
        // The slave's path is what lister() offers as the only port. The master is then made
        // non-blocking, so a read or write on it returns at once instead of hanging a test.
        path = name;
        ::fcntl (master, F_SETFL, ::fcntl (master, F_GETFL) | O_NONBLOCK);
    }

    ~FakeBoard()
    {
        ::close (master);
        ::close (slave);
    }

    SerialPort::PortLister lister() const
    {
        // The lambda holds its own copy of the path, so the lister does not depend on this
        // object's lifetime.
        return [p = path] { return std::vector<std::string>{p}; };
    }

    void write (const std::string& bytes) const
    {
        // ASSERT_EQ needs a function returning void and leaves only this function, so the calling
        // test runs on after a failure. A short write counts as a failure too.
        ASSERT_EQ (::write (master, bytes.data(), bytes.size()), ssize_t (bytes.size()));
    }

    // Encodes the content to OSC bytes, then lets SlipDecoder escape and terminate them, so the
    // port sees one complete frame.
    void writeFrame (const OscContent& content) const
    {
        const auto packet = encodePacket (content);
        std::vector<char> framed;
        SlipDecoder::encode (packet.data(), packet.size(), framed);
        write (std::string (framed.begin(), framed.end()));
    }

    /** Reads until count bytes came or the timeout passed. */
    std::string read (size_t count, int timeoutMs = 5000) const
    {
        // A timeout is not an error here: the caller gets the bytes that came so far, perhaps
        // none, and has to check the size.
        std::string result;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (result.size() < count && std::chrono::steady_clock::now() < deadline)
        {
            // Polling in slices of 20 ms lets the loop look at the deadline again even when
            // nothing arrives.
            pollfd descriptor{master, POLLIN, 0};
            if (::poll (&descriptor, 1, 20) > 0)
            {
                char buffer[4096];
                // The cap keeps the read from taking more than count bytes; later bytes stay
                // queued for the next call.
                const ssize_t n = ::read (master, buffer, std::min (sizeof buffer, count - result.size()));
                if (n > 0)
                    result.append (buffer, size_t (n));
            }
        }
        return result;
    }

    std::string path;
    // Both descriptors belong to this object and are closed in its destructor, so it must not be
    // copied.
    int master = -1;
    // Held open for the object's whole life, so the master does not see a hang-up when the code
    // under test closes its own descriptor.
    int slave = -1;
};

/** Records what a SerialPort reports. */
class RecordingSerialListener : public SerialPort::Listener
{
public:
    void serialDataReceived (const SerialPortSettings&, const char* data, unsigned long size) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Appending with an explicit size keeps zero bytes in the data.
        received.append (data, size);
    }

    void serialPortStateChanged (const SerialPortSettings& port, bool isOpen, const std::string& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // The thread id lets tests tell a report made by the caller's thread from one made by the
        // worker.
        states.push_back ({port.portName, isOpen, message, std::this_thread::get_id()});
    }

    struct State
    {
        std::string port;
        bool isOpen;
        std::string message;
        std::thread::id thread;
    };

    std::vector<State> getStates()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return states;
    }

    std::string getReceived()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

    // Checks the condition every millisecond without holding the mutex. Conditions call
    // getStates() or getReceived(), which lock it themselves; holding it here would deadlock, as
    // std::mutex is not recursive.
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

private:
    std::mutex mutex;
    std::string received;
    std::vector<State> states;
};

SerialPortSettings portSettings (const std::string& name)
{
    SerialPortSettings settings;
    settings.portName = name;
    return settings;
}

OscConnectionSettings serialSettings (const std::string& name)
{
    OscConnectionSettings settings;
    settings.serialPortName = name;
    return settings;
}
} // namespace

TEST (SerialPort, UnlistedPortIsReportedAndNotQueued)
{
    // With an empty list every name is unknown, so openPort refuses it before any device is
    // touched.
    SerialPort service ([] { return std::vector<std::string>{}; });
    RecordingSerialListener listener;
    service.addListener (&listener);

    EXPECT_FALSE (service.openPort (portSettings ("/dev/ttyUSB9")));
    // No wait is needed: the refusal is reported on the calling thread, as the thread check below
    // confirms.
    const auto states = listener.getStates();
    ASSERT_EQ (states.size(), 1u);
    EXPECT_FALSE (states[0].isOpen);
    EXPECT_EQ (states[0].message, "Serial port error: Port does not exist: /dev/ttyUSB9");
    EXPECT_EQ (states[0].thread, std::this_thread::get_id());
    service.removeListener (&listener);
}

// A listed port that cannot be opened is a failure, never reported as open.
TEST (SerialPort, FailedOpenIsReportedAsFailure)
{
    const std::string missing = "/dev/zarvin-no-such-port";
    // Listing the missing path gets it past the existence check, so the failure comes from the
    // open itself and carries a different message.
    SerialPort service ([missing] { return std::vector<std::string>{missing}; });
    RecordingSerialListener listener;
    service.addListener (&listener);

    testing::internal::CaptureStdout();
    EXPECT_FALSE (service.openPort (portSettings (missing)));
    const std::string output = testing::internal::GetCapturedStdout();

    // openPort returns only after the worker has reported the result, so the state can be read at
    // once.
    const auto states = listener.getStates();
    ASSERT_EQ (states.size(), 1u);
    EXPECT_FALSE (states[0].isOpen);
    EXPECT_EQ (states[0].message, "Serial error: failed to open port: " + missing);
    EXPECT_NE (states[0].thread, std::this_thread::get_id()); // from the worker
    EXPECT_EQ (output, "Serial error: failed to open port: " + missing);
    service.removeListener (&listener);
}

TEST (SerialPort, OpenReadWriteAndClose)
{
    FakeBoard board;
    RecordingSerialListener listener;
    {
        SerialPort service (board.lister());
        service.addListener (&listener);

        ASSERT_TRUE (service.openPort (portSettings (board.path)));
        auto states = listener.getStates();
        ASSERT_EQ (states.size(), 1u);
        EXPECT_TRUE (states[0].isOpen);
        EXPECT_TRUE (states[0].message.empty());

        // The length is explicit because the text holds a zero byte: 10 characters, then 0x00 and
        // 0xff, make 12. Both values must pass through the port unchanged.
        board.write (std::string ("from board\0\xff", 12));
        EXPECT_TRUE (listener.waitFor ([&] { return listener.getReceived().size() >= 12; }));
        EXPECT_EQ (listener.getReceived(), std::string ("from board\0\xff", 12));

        // Only the first write names an open port; the second must not disturb it.
        service.write (board.path, "to board", 8);
        service.write ("/dev/not-open", "dropped", 7);
        EXPECT_EQ (board.read (8), "to board");

        // The same port again: exclusive access makes the second open fail.
        testing::internal::CaptureStdout();
        EXPECT_FALSE (service.openPort (portSettings (board.path)));
        testing::internal::GetCapturedStdout();

        service.closeAll();
        // closeAll() does not wait for the worker. The close is the third state, after the
        // successful open and the refused second open, hence index 2 below.
        EXPECT_TRUE (listener.waitFor ([&] { return listener.getStates().size() >= 3; }));
        states = listener.getStates();
        EXPECT_FALSE (states[2].isOpen);
        EXPECT_EQ (states[2].port, board.path);
        service.removeListener (&listener);
    }
}

TEST (SerialPort, DestructionClosesOpenPortsAndEndsPromptly)
{
    FakeBoard board;
    RecordingSerialListener listener;
    const auto started = std::chrono::steady_clock::now();
    {
        SerialPort immediate; // destroyed at once: the stop request is never lost
    }
    {
        SerialPort service (board.lister());
        service.addListener (&listener);
        // The listener stays registered on purpose, so that it hears the close made by the
        // destructor.
        ASSERT_TRUE (service.openPort (portSettings (board.path)));
    }
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
    // Read without waiting: the destructor must have reported the close before it returned.
    const auto states = listener.getStates();
    ASSERT_EQ (states.size(), 2u);
    EXPECT_FALSE (states[1].isOpen);

    // The port is free again.
    SerialPort again (board.lister());
    EXPECT_TRUE (again.openPort (portSettings (board.path)));
}

// Discovery probes a port, closes it and probes it again: the close asked for
// first is done first, or the port's own lock refuses the second open.
TEST (SerialPort, APortClosedAndOpenedAgainAtOnceOpens)
{
    FakeBoard board;
    SerialPort service (board.lister());

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        // In the first round nothing is open yet; from the second on, the close is still pending
        // when openPort is called.
        service.closeAll();
        testing::internal::CaptureStdout();
        const bool opened = service.openPort (portSettings (board.path));
        const auto output = testing::internal::GetCapturedStdout();
        ASSERT_TRUE (opened) << output;
    }
}

TEST (SerialPort, ListsOnlySerialDevicePaths)
{
    // Looks at the real machine. With no serial devices the loop does nothing and only the fixed
    // names below are checked.
    for (const auto& name : SerialPort::listPorts())
    {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_TRUE (name.rfind ("/dev/ttyUSB", 0) == 0 || name.rfind ("/dev/ttyACM", 0) == 0 ||
                     name.rfind ("/dev/ttyS", 0) == 0)
            << name;
        EXPECT_EQ (::access (name.c_str(), F_OK), 0) << name;
        EXPECT_TRUE (SerialPort::isBoardCandidate (name));
    }

    EXPECT_TRUE (SerialPort::isUsbModem ("/dev/ttyACM0"));
    EXPECT_TRUE (SerialPort::isUsbModem ("/dev/cu.usbmodem14101"));
    EXPECT_FALSE (SerialPort::isUsbModem ("/dev/ttyUSB0"));
    // The decision rests on the name alone: COM3 is accepted although no such device exists here.
    EXPECT_TRUE (SerialPort::isBoardCandidate ("COM3"));
    EXPECT_FALSE (SerialPort::isBoardCandidate ("/dev/null"));
}

namespace
{
class OscSerialTest : public ::testing::Test
{
protected:
    void SetUp() override { connection.addListener (&listener); }
    void TearDown() override { connection.removeListener (&listener); }

    // Order matters: connection's initializer calls board.lister(), so board must be declared
    // first. Destruction runs in reverse, so the connection goes before the board and the
    // listener.
    FakeBoard board;
    RecordingOscListener listener;
    OscSerial connection{board.lister()};
};
} // namespace

TEST_F (OscSerialTest, OpenReportsSerialState)
{
    ASSERT_TRUE (connection.open (serialSettings (board.path)));
    const auto states = listener.getStates();
    ASSERT_EQ (states.size(), 1u);
    // State 2 stands for open over serial and 0, below, for closed; an empty message means no
    // error.
    EXPECT_EQ (states[0], std::make_pair (2, std::string()));

    connection.close();
    ASSERT_TRUE (listener.waitForStates (2));
    EXPECT_EQ (listener.getStates()[1], std::make_pair (0, std::string()));
}

// A port that fails to open leaves the connection closed, not "connected over USB".
TEST_F (OscSerialTest, FailedOpenLeavesTheConnectionClosed)
{
    FakeBoard busy;
    OscSerial other{busy.lister()};
    // Holds the port for the rest of the test, so that the next open of the same path is refused.
    ASSERT_TRUE (other.open (serialSettings (busy.path)));

    OscSerial second{busy.lister()};
    RecordingOscListener secondListener;
    second.addListener (&secondListener);
    testing::internal::CaptureStdout();
    EXPECT_FALSE (second.open (serialSettings (busy.path)));
    testing::internal::GetCapturedStdout();
    second.removeListener (&secondListener);

    const auto states = secondListener.getStates();
    ASSERT_EQ (states.size(), 1u);
    EXPECT_EQ (states[0], std::make_pair (0, "Serial error: failed to open port: " + busy.path));

    // This name is not in the lister's list, so the message comes from the existence check rather
    // than from a failed open.
    EXPECT_FALSE (connection.open (serialSettings ("/dev/ttyUSB77")));
    ASSERT_EQ (listener.getStates().size(), 1u);
    EXPECT_EQ (listener.getStates()[0],
               std::make_pair (0, std::string ("Serial port error: Port does not exist: /dev/ttyUSB77")));
}

TEST_F (OscSerialTest, SendFramesWithEscapes)
{
    ASSERT_TRUE (connection.open (serialSettings (board.path)));

    OscMessage message ("/a");
    message.addInt (int32_t (0x00c0db00)); // one END and one ESC byte in the packet
    const auto packet = encodePacket (message);

    connection.send (message);
    // Three bytes more than the packet: one for each of the two escapes and one for the closing
    // END.
    const std::string written = board.read (packet.size() + 3);
    ASSERT_EQ (written.size(), packet.size() + 3);

    // The packet is 12 bytes: "/a" padded to 4, ",i" padded to 4 and the integer. The first 8 go
    // out unchanged; the integer 00 c0 db 00 becomes 00, db dc, db dd, 00, and c0 ends the frame,
    // 15 bytes in all.
    std::string expected (packet.begin(), packet.end() - 4);
    expected += std::string ("\x00\xdb\xdc\xdb\xdd\x00\xc0", 7);
    EXPECT_EQ (written, expected);
}

TEST_F (OscSerialTest, ReceivesFramesSplitAnyhowAndDropsBadOnes)
{
    ASSERT_TRUE (connection.open (serialSettings (board.path)));

    OscMessage tricky ("/tricky");
    // Each of the four bytes of this integer is an END or ESC, so each one has to be escaped.
    tricky.addInt (int32_t (0xc0dbc0db));
    const auto packet = encodePacket (tricky);
    std::vector<char> framed;
    SlipDecoder::encode (packet.data(), packet.size(), framed);

    // One byte per write: the worker sees the stream in arbitrary chunks.
    for (char c : framed)
        board.write (std::string (1, c));

    board.write (std::string ("\xc0\xc0", 2));                     // empty frames
    board.write (std::string ("/bad\xdb\x41\0\0,\0\0\0\xc0", 13)); // bad escape: dropped
    board.write (std::string ("xyz\0\xc0", 5));                    // not OSC: dropped
    board.writeFrame (OscMessage ("/after", true));

    // "/after" is sent last, so a bad frame that got through would be recorded before it and break
    // the size or the order checked below.
    ASSERT_TRUE (listener.waitForMessages (2));
    const auto messages = listener.getMessages();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].address, "/tricky");
    EXPECT_EQ (uint32_t (messages[0].arguments[0].getInt()), 0xc0dbc0dbu);
    EXPECT_EQ (messages[1].address, "/after");
}

TEST_F (OscSerialTest, BundlesDeliverValidContentOnly)
{
    ASSERT_TRUE (connection.open (serialSettings (board.path)));

    OscBundle inner;
    inner.elements.push_back (std::make_unique<OscMessage> ("/inner"));
    OscBundle good;
    good.elements.push_back (std::make_unique<OscMessage> ("/one"));
    // The nested bundle has to be moved, since its elements are held by unique_ptr.
    good.elements.push_back (std::make_unique<OscBundle> (std::move (inner)));
    good.elements.push_back (std::make_unique<OscMessage> ("/two"));

    OscBundle bad; // an invalid element fails the whole bundle
    bad.elements.push_back (std::make_unique<OscMessage> ("/valid"));
    bad.elements.push_back (std::make_unique<OscMessage> ("/empty-string", std::string()));

    // The bad bundle goes first, so a leaked "/valid" would show up ahead of "/one".
    board.writeFrame (bad);
    board.writeFrame (good);
    board.writeFrame (OscMessage ("/end"));

    ASSERT_TRUE (listener.waitForMessages (4));
    // Nested content is delivered in place, depth first: "/inner" comes between its neighbours.
    EXPECT_EQ (listener.getAddresses(), (std::vector<std::string>{"/one", "/inner", "/two", "/end"}));
}

TEST_F (OscSerialTest, SendWithoutAnOpenPortIsDropped)
{
    connection.send (OscMessage ("/nowhere"));
    // Nothing is expected, so the test always waits out the timeout; 100 ms keeps that short.
    EXPECT_TRUE (board.read (1, 100).empty());
}
