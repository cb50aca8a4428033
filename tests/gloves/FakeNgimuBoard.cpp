/*
 * Plays the NGIMU board's side of the wire so that glove and connection code can be tested without
 * hardware, over loopback UDP or a pty. A reading thread per board takes in datagrams or SLIP
 * frames and hands each packet to the shared scripting code, which picks the answer, records the
 * packet and sends the answer back through the subclass's transport. Script and record are shared
 * with the test's thread under one mutex, while writes have a mutex of their own. Threads start
 * last in the constructors and are joined first in the destructors. The rest answers discovery
 * broadcasts, streams messages at a set rate, finds free ports and builds expected OSC bytes by
 * hand.
 */
#include "FakeNgimuBoard.h"

#include "devices/OscBundle.h"
#include "devices/OscSocket.h"

#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace zarvin::test
{

namespace
{
// Consulted last by answersTo(), so an answer configured for one of these addresses replaces the
// echo.
bool isEchoedSetting (const std::string& address)
{
    return address == "/wifi/send/ip" || address == "/wifi/send/port" || address == "/apply" || address == "/unmute" ||
           address == "/echo";
}
} // namespace

//==============================================================================
void FakeNgimuBoard::setAnswer (const std::string& address, const OscMessage& answer)
{
    const std::lock_guard<std::mutex> l (lock);
    answers[address] = answer;
}

// The count is used up request by request in answersTo(). Missed requests still appear in
// getReceived(), so a test can count the retries.
void FakeNgimuBoard::ignoreFirst (const std::string& address, int count)
{
    const std::lock_guard<std::mutex> l (lock);
    toIgnore[address] = count;
}

// Requests swallowed by ignoreFirst() do not use up this count, because answersTo() checks them
// earlier.
void FakeNgimuBoard::answerAtMost (const std::string& address, int count)
{
    const std::lock_guard<std::mutex> l (lock);
    answersLeft[address] = count;
}

void FakeNgimuBoard::setSilent (const std::string& address)
{
    const std::lock_guard<std::mutex> l (lock);
    silent.insert (address);
}

void FakeNgimuBoard::setAnswerDelay (const std::string& address, int milliseconds)
{
    const std::lock_guard<std::mutex> l (lock);
    delays[address] = milliseconds;
}

// The message goes out bare, not in a bundle; any framing is added by the subclass's
// sendBytesToComputer().
void FakeNgimuBoard::sendToComputer (const OscMessage& message)
{
    sendBytesToComputer (encode (message));
}

std::vector<ReceivedPacket> FakeNgimuBoard::getReceived() const
{
    const std::lock_guard<std::mutex> l (lock);
    return received;
}

std::vector<ReceivedPacket> FakeNgimuBoard::getReceived (const std::string& address) const
{
    std::vector<ReceivedPacket> result;

    // Filters a copy taken under the lock, so the reading thread can go on recording meanwhile.
    for (auto& packet : getReceived())
        if (packet.message.address == address)
            result.push_back (packet);

    return result;
}

// Counts over the whole record, including packets that came before the call. To wait for one more
// packet, pass the current count plus one. Returns false if the time runs out first.
bool FakeNgimuBoard::waitForReceived (const std::string& address, size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> l (lock);

    return arrived.wait_for (l, std::chrono::milliseconds (timeoutMs),
                             [&]
                             {
                                 size_t n = 0;

                                 for (auto& packet : received)
                                     n += packet.message.address == address ? 1 : 0;

                                 return n >= count;
                             });
}

// The order of the checks decides how the scripted rules combine: silence wins, then missed
// requests, then the answer limit, and only then is an answer looked up. With ignoreFirst 2 and
// answerAtMost 1, requests one and two are missed, the third is answered and the fourth gets
// nothing. delayMs is left untouched when no delay is set.
std::vector<OscMessage> FakeNgimuBoard::answersTo (const OscMessage& message, int& delayMs)
{
    const std::lock_guard<std::mutex> l (lock);
    const auto& address = message.address;

    if (silent.count (address) > 0)
        return {};

    if (auto ignored = toIgnore.find (address); ignored != toIgnore.end() && ignored->second > 0)
    {
        --ignored->second;
        return {};
    }

    // The test reads the count before lowering it: with a limit of 2 it sees 2, then 1, and lets
    // both through, then sees 0 and refuses.
    if (auto left = answersLeft.find (address); left != answersLeft.end() && left->second-- <= 0)
        return {};

    if (auto delay = delays.find (address); delay != delays.end())
        delayMs = delay->second;

    if (auto answer = answers.find (address); answer != answers.end())
        return {answer->second};

    if (isEchoedSetting (address))
        return {message};

    return {};
}

// Runs on the reading thread. The packet is recorded before its answer is sent, so a test that has
// seen the answer also finds the request in getReceived().
void FakeNgimuBoard::packetReceived (const char* data, size_t size)
{
    ReceivedPacket packet;
    packet.bytes.assign (data, data + size);
    packet.message.parse (data, size);
    packet.timeMs = juce::Time::getMillisecondCounterHiRes();

    int delayMs = 0;
    // answersTo() takes the same non-recursive mutex, so it has to be called outside the locked
    // block below.
    const auto toSend = answersTo (packet.message, delayMs);

    {
        const std::lock_guard<std::mutex> l (lock);
        received.push_back (packet);
    }
    arrived.notify_all();

    // Sleeps without the lock, so tests can still read the record. The reading thread is held up,
    // though, so later packets wait: two requests arriving together with a 100 ms delay are
    // answered after about 100 and 200 ms.
    if (delayMs > 0 && !toSend.empty())
        std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));

    for (auto& answer : toSend)
        sendToComputer (answer);
}

//==============================================================================
FakeUdpNgimuBoard::FakeUdpNgimuBoard (const juce::String& boardAddress, int port)
    : address (boardAddress)
    , computerPort (port)
{
    // Port 0 lets the system pick a free port, which is read back below for the computer to send
    // to.
    if (!socket.bindToPort (0, address))
        throw std::runtime_error ("fake board cannot bind to " + address.toStdString());

    boardPort = socket.getBoundPort();
    reader = std::thread ([this] { run(); });
}

// Joined here and not in the base class, because the thread uses this class's socket and its
// override of sendBytesToComputer().
FakeUdpNgimuBoard::~FakeUdpNgimuBoard()
{
    stopping = true;
    reader.join();
}

void FakeUdpNgimuBoard::run()
{
    std::vector<char> buffer (65536);

    while (!stopping)
    {
        // The 20 ms timeout bounds how long an idle thread takes to notice stopping.
        if (socket.waitUntilReady (true, 20) != 1)
            continue;

        const auto size = socket.read (buffer.data(), (int) buffer.size(), false);

        if (size > 0)
            packetReceived (buffer.data(), (size_t) size);
    }
}

void FakeUdpNgimuBoard::sendBytesToComputer (const std::vector<char>& packet)
{
    // Answers from the reading thread and messages from a test or a BoardStreamer can be sent at
    // the same time. The port is read anew for each datagram, so setComputerPort() takes effect
    // from the next one.
    const std::lock_guard<std::mutex> l (writeLock);
    socket.write ("127.0.0.1", computerPort, packet.data(), (int) packet.size());
}

//==============================================================================
UdpBoardSetup::UdpBoardSetup (const char* boardName)
    : computerPort (findFreeUdpPort())
    , board (std::make_unique<FakeUdpNgimuBoard> (boardAddress, computerPort))
{
    settings.type = 0;
    settings.ip = juce::IPAddress (boardAddress);
    // The ports are named from the computer's side: it sends to the board's port and receives on
    // the port the board sends to.
    settings.sendPort = board->getBoardPort();
    settings.receivePort = computerPort;
    settings.name = boardName;
}

// The real port is known only after opening, so it is then copied to all three places that hold
// it. Until the board is told, its answers still go to the earlier port. If opening fails, the
// board and this setup's settings stay as they were.
bool UdpBoardSetup::openOnAnyPort (NgimuHelpers::Connection& connection)
{
    connection.setReceivePort (0);

    if (!connection.open())
        return false;

    computerPort = dynamic_cast<OscSocket&> (connection.getTransport()).getReceivePort();
    settings.receivePort = computerPort;
    board->setComputerPort (computerPort);
    return true;
}

//==============================================================================
namespace
{
constexpr unsigned char slipEnd = 0xc0;
constexpr unsigned char slipEsc = 0xdb;
constexpr unsigned char slipEscEnd = 0xdc;
constexpr unsigned char slipEscEsc = 0xdd;
} // namespace

// Example: 01 c0 db becomes 01 db dc db dd c0. The END value thus appears only as the frame's last
// byte.
std::vector<unsigned char> slipEncode (const std::vector<char>& packet)
{
    std::vector<unsigned char> bytes;

    for (auto c : packet)
    {
        // Where char is signed, 0xc0 would be negative and never equal slipEnd, hence the
        // conversion.
        const auto b = (unsigned char) c;

        if (b == slipEnd)
            bytes.insert (bytes.end(), {slipEsc, slipEscEnd});
        else if (b == slipEsc)
            bytes.insert (bytes.end(), {slipEsc, slipEscEsc});
        else
            bytes.push_back (b);
    }

    bytes.push_back (slipEnd);
    return bytes;
}

FakeSerialNgimuBoard::FakeSerialNgimuBoard()
{
    char name[256] = {};

    if (openpty (&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error ("openpty failed");

    // Raw mode stops the terminal layer from echoing, translating line ends or holding input back
    // until a newline, all of which would corrupt binary frames.
    termios settings{};
    tcgetattr (slave, &settings);
    cfmakeraw (&settings);
    tcsetattr (slave, TCSANOW, &settings);

    portPath = name;
    reader = std::thread ([this] { run(); });
}

FakeSerialNgimuBoard::~FakeSerialNgimuBoard()
{
    // The thread is joined before the descriptors are closed, so it never polls or reads a closed
    // one.
    stopping = true;
    reader.join();
    close (master);
    close (slave);
}

void FakeSerialNgimuBoard::run()
{
    unsigned char buffer[4096];

    while (!stopping)
    {
        pollfd fd{master, POLLIN, 0};

        if (poll (&fd, 1, 20) <= 0 || (fd.revents & POLLIN) == 0)
            continue;

        // A read can end in the middle of a frame or hold several, so the bytes are decoded one at
        // a time with the state kept in members.
        const auto size = read (master, buffer, sizeof (buffer));

        if (size <= 0)
            continue;

        {
            // Stored before decoding, so once waitForReceived() reports a packet, getRawBytes()
            // already holds its bytes.
            const std::lock_guard<std::mutex> l (rawLock);
            rawBytes.insert (rawBytes.end(), buffer, buffer + size);
        }

        for (ssize_t i = 0; i < size; ++i)
            byteReceived (buffer[i]);
    }
}

// Undoes slipEncode() one byte at a time: db sets escaped, and a following dc adds c0 to the
// frame. Only the reading thread touches frame and escaped, so they need no lock.
void FakeSerialNgimuBoard::byteReceived (unsigned char byte)
{
    if (escaped)
    {
        escaped = false;
        // An escaped byte that is neither of the two known codes is kept as it is.
        frame.push_back ((char) (byte == slipEscEnd ? slipEnd : byte == slipEscEsc ? slipEsc : byte));
        return;
    }

    if (byte == slipEsc)
    {
        escaped = true;
        return;
    }

    if (byte != slipEnd)
    {
        frame.push_back ((char) byte);
        return;
    }

    // An END with nothing before it, such as one sent to open a frame, yields no packet.
    if (!frame.empty())
        packetReceived (frame.data(), frame.size());

    frame.clear();
}

void FakeSerialNgimuBoard::sendBytesToComputer (const std::vector<char>& packet)
{
    sendRawToComputer (slipEncode (packet));
}

// One write may take only part of the bytes, so the loop continues from where it stopped. The lock
// spans the whole loop to keep frames from different threads from mixing.
void FakeSerialNgimuBoard::sendRawToComputer (const std::vector<unsigned char>& bytes)
{
    const std::lock_guard<std::mutex> l (writeLock);
    size_t written = 0;

    while (written < bytes.size())
    {
        const auto n = write (master, bytes.data() + written, bytes.size() - written);

        if (n <= 0)
            break;

        written += (size_t) n;
    }
}

std::vector<unsigned char> FakeSerialNgimuBoard::getRawBytes() const
{
    const std::lock_guard<std::mutex> l (rawLock);
    return rawBytes;
}

//==============================================================================
ScopedAdapters::ScopedAdapters (std::vector<std::string> ipv4Addresses)
    : addresses (std::move (ipv4Addresses))
{
}

bool ScopedAdapters::listAddresses (std::vector<zarvin::platform::AdapterAddress>& result)
{
    for (auto& text : addresses)
    {
        const juce::IPAddress ip (text);
        zarvin::platform::AdapterAddress entry;
        // Numbered by the entries already in the list, so into an empty list they go as test0,
        // test1 and so on.
        entry.adapterName = "test" + std::to_string (result.size());
        entry.ipv4 = {ip.address[0], ip.address[1], ip.address[2], ip.address[3]};
        entry.isUp = true;
        entry.isLoopback = ip.address[0] == 127;
        result.push_back (entry);
    }

    return true;
}

//==============================================================================
int findFreeUdpPort()
{
    // The probing socket is closed on return, so the port was free but is not reserved.
    return findFreeUdpPorts (1).front();
}

// Example: for bytes 37 to 39 and a free port 40037, the base is 40000 and ports 40038 and 40039
// are probed. If one is taken, the search starts over with a new port, up to 100 times.
int findRetargetBase (int firstByte, int lastByte)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const int base = findFreeUdpPort() - firstByte;
        bool allFree = true;

        for (int b = firstByte + 1; b <= lastByte && allFree; ++b)
        {
            juce::DatagramSocket probe (false);
            allFree = probe.bindToPort (base + b);
        }

        if (allFree)
            return base;
    }

    throw std::runtime_error ("no free retarget ports");
}

std::vector<int> findFreeUdpPorts (size_t n)
{
    // Held until all are found, so that no port is handed out twice.
    std::vector<std::unique_ptr<juce::DatagramSocket>> probes;
    std::vector<int> ports;

    while (ports.size() < n)
    {
        probes.push_back (std::make_unique<juce::DatagramSocket> (false));
        probes.back()->bindToPort (0);
        ports.push_back (probes.back()->getBoundPort());
    }

    return ports;
}

// Binding to fromAddress makes the receiver see that address as the sender; the source port is
// whatever the system gives.
void sendDatagramFrom (const juce::String& fromAddress, const std::vector<char>& bytes, int toPort)
{
    juce::DatagramSocket sender (false);
    sender.bindToPort (0, fromAddress);
    sender.write ("127.0.0.1", toPort, bytes.data(), (int) bytes.size());
}

//==============================================================================
FakeBoardNetwork::FakeBoardNetwork (int ahoyPort, int answerPortToUse)
    : answerPort (answerPortToUse)
{
    if (!listener.bindToPort (ahoyPort, "127.0.0.1"))
        throw std::runtime_error ("cannot bind the ahoy port");

    reader = std::thread ([this] { run(); });
}

FakeBoardNetwork::~FakeBoardNetwork()
{
    stopping = true;
    reader.join();
}

// The address serves twice, as the answer's first argument and as the datagram's source. Use
// addAnswer() directly for an answer where the two differ or the content is unusual.
void FakeBoardNetwork::addBoard (const juce::String& address, int sendsTo, int listensOn, const std::string& name)
{
    OscMessage answer ("/ahoy", address.toStdString());
    answer.addInt (sendsTo);
    answer.addInt (listensOn);
    answer.addString (name);
    addAnswer (address, answer);
}

void FakeBoardNetwork::addAnswer (const juce::String& from, const OscMessage& answer)
{
    const std::lock_guard<std::mutex> l (lock);
    boards.push_back ({from, encode (answer)});
}

std::vector<OscMessage> FakeBoardNetwork::getAhoys() const
{
    const std::lock_guard<std::mutex> l (lock);
    return ahoys;
}

std::vector<double> FakeBoardNetwork::getAhoyTimes() const
{
    const std::lock_guard<std::mutex> l (lock);
    return ahoyTimes;
}

void FakeBoardNetwork::run()
{
    std::vector<char> buffer (65536);

    while (!stopping)
    {
        if (listener.waitUntilReady (true, 20) != 1)
            continue;

        const auto size = listener.read (buffer.data(), (int) buffer.size(), false);

        if (size <= 0)
            continue;

        // Any datagram counts as an ahoy; its address is not checked. It is recorded before the
        // answers leave, one from each board in the order added, and ahoyTimes stays in step with
        // ahoys index by index.
        const std::lock_guard<std::mutex> l (lock);
        ahoys.emplace_back (buffer.data(), (size_t) size);
        ahoyTimes.push_back (juce::Time::getMillisecondCounterHiRes());

        for (auto& board : boards)
            sendDatagramFrom (board.address, board.answer, answerPort);
    }
}

//==============================================================================
namespace GloveMessages
{
namespace
{
template <size_t n>
OscMessage floats (const char* address, const std::array<float, n>& values)
{
    OscMessage message (address);
    for (auto v : values)
        message.addFloat (v);
    return message;
}
} // namespace

OscMessage quaternion (float w, float x, float y, float z)
{
    // The size is spelled out because it cannot be deduced from a braced list.
    return floats<4> ("/quaternion", {w, x, y, z});
}

OscMessage sensors (const std::array<float, 9>& values)
{
    return floats ("/sensors", values);
}

OscMessage bend (const std::array<float, 8>& boardOrder)
{
    return floats ("/glove/bend", boardOrder);
}

OscMessage button (bool pressed)
{
    return OscMessage ("/glove/button", pressed);
}

OscMessage battery (float percentage, float minutesRemaining, float voltage, float current, bool charging)
{
    OscMessage message ("/battery");
    message.addFloat (percentage);
    message.addFloat (minutesRemaining);
    message.addFloat (voltage);
    message.addFloat (current);
    message.addString (charging ? "Charging" : "Discharging");
    return message;
}
} // namespace GloveMessages

//==============================================================================
BoardStreamer::BoardStreamer (FakeNgimuBoard& boardToUse, std::vector<OscMessage> messagesToSend,
                              double messagesPerSecond, std::function<void (size_t)> onSendToUse)
    : board (boardToUse)
    , messages (std::move (messagesToSend))
    , onSend (std::move (onSendToUse))
{
    // Sending begins at once, on the new thread. The board is held by reference and must outlive
    // the streamer.
    sender = std::thread ([this, messagesPerSecond] { run (messagesPerSecond); });
}

// Messages not yet due are dropped, but the thread first finishes its current wait, which can last
// up to one period.
BoardStreamer::~BoardStreamer()
{
    stopping = true;
    sender.join();
}

// sent is raised after each datagram is handed over, so true means the last one has left the
// streamer, not that the computer has processed it. An empty list is done at once.
bool BoardStreamer::waitUntilDone (int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (sent.load() < messages.size())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}

void BoardStreamer::run (double messagesPerSecond)
{
    using clock = std::chrono::steady_clock;
    // At 100 messages per second this is 10 ms.
    const auto period =
        std::chrono::duration_cast<clock::duration> (std::chrono::duration<double> (1.0 / messagesPerSecond));
    auto next = clock::now();

    for (size_t i = 0; i < messages.size() && !stopping; ++i)
    {
        std::this_thread::sleep_until (next);
        // Advanced from the schedule and not from the current time, so late wake-ups do not add
        // up. After a stall, the overdue messages go out back to back until the schedule is met.
        next += period;

        OscBundle bundle;
        // Tags start at 1, so the message onSend knows as index 0 carries tag 1.
        bundle.setTimeTag (i + 1);
        bundle.elements.push_back (std::make_unique<OscMessage> (messages[i]));
        const auto bytes = encode (bundle);

        // Runs on the streamer's thread before the send, so a time noted here precedes the
        // arrival.
        if (onSend)
            onSend (i);

        board.sendBytesToComputer (bytes);
        ++sent;
    }
}

std::vector<char> encode (const OscContent& content)
{
    std::vector<char> bytes (content.getSize(), 0);
    content.encode (bytes.data(), bytes.size());
    return bytes;
}

//==============================================================================
OscBytes& OscBytes::string (const std::string& text)
{
    bytes.insert (bytes.end(), text.begin(), text.end());

    // At least one zero is always written, as OSC strings need a terminator: "abc" takes 4 bytes
    // and "abcd" takes 8. The padding is measured on the whole buffer, which works because each
    // method here appends a multiple of four.
    do
        bytes.push_back (0);
    while (bytes.size() % 4 != 0);

    return *this;
}

OscBytes& OscBytes::int32 (int32_t value)
{
    const auto bits = (uint32_t) value;

    // Most significant byte first, as OSC requires: 258 gives 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back ((char) ((bits >> shift) & 255));

    return *this;
}

OscBytes& OscBytes::float32 (float value)
{
    uint32_t bits;
    // Copies the bit pattern instead of converting the value: 1.0f gives 3f 80 00 00.
    std::memcpy (&bits, &value, sizeof (bits));
    return int32 ((int32_t) bits);
}

OscBytes& OscBytes::float64 (double value)
{
    uint64_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    // The high half goes first to keep the eight bytes big-endian: 1.0 gives 3f f0 and six zero
    // bytes.
    int32 ((int32_t) (bits >> 32));
    return int32 ((int32_t) (bits & 0xffffffffu));
}

} // namespace zarvin::test
