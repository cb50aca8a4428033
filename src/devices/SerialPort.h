#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvin::platform
{
class SerialDevice;
}

/** One open request for a serial port, and the settings of an open port. */
struct SerialPortSettings
{
    static constexpr uint32_t accessRead = 1;
    static constexpr uint32_t accessWrite = 2;

    std::string portName; // a device path as SerialPort::listPorts gives it
    uint32_t access = accessRead | accessWrite;
    uint32_t baudRate = 115200;
    int byteSize = 8;
    int stopBits = 0; // 0 one, 1 one and a half, 2 two
    int parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
};

/** A serial port service: one worker thread opens, reads, writes and closes
    ports on behalf of its callers and reports received bytes and port state
    to its listeners. Callers only queue requests.

    Threads: openPort, closeAll, write and the listener list from any thread
    but the worker. Listeners are called in registration order with the
    service's lock held (a std::mutex): on the worker for data, open results
    and closes; on the caller's thread for openPort's own failure reports.
    A listener never calls into the same service from a callback. */
class SerialPort
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void serialDataReceived (const SerialPortSettings& port, const char* data, unsigned long size) = 0;
        virtual void serialPortStateChanged (const SerialPortSettings& port, bool isOpen,
                                             const std::string& message) = 0;
        /** Never sent. */
        virtual void serialPortNotification() {}
    };

    /** Where the names of the ports that may be opened come from. */
    using PortLister = std::function<std::vector<std::string>()>;

    /** Starts the worker. Tests pass their own lister (a pty's path). */
    explicit SerialPort (PortLister lister = listPorts);
    /** Closes every open port (its listeners told) and joins the worker.
        Never on the worker thread. */
    ~SerialPort();

    /** Queues the open and waits (at most about a second) for the worker:
        true only when the port opened. A port that fails to open is
        reported to the listeners by the worker and gives false. */
    bool openPort (const SerialPortSettings& settings);

    /** Every open port closes on the worker's next pass. */
    void closeAll();

    /** Queues a copy of the bytes for the port; dropped when it is not open. */
    void write (const std::string& portName, const void* data, size_t size);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    bool isRunning() const noexcept { return running.load(); }

    /** The serial devices of this machine (device paths). */
    static std::vector<std::string> listPorts();

    /** Whether discovery should probe a port: any listed serial device (the
        "COM" ports of other systems) or a USB modem ("usbmodem"). */
    static bool isBoardCandidate (const std::string& portName);
    /** A USB communications-class device: /dev/ttyACM*, or a name holding "usbmodem". */
    static bool isUsbModem (const std::string& portName);

    static constexpr size_t readBufferSize = 4096;

private:
    struct OpenPort;
    struct OpenRequest
    {
        uint64_t id;
        SerialPortSettings settings;
    };
    struct WriteJob
    {
        std::string portName;
        std::vector<char> bytes;
    };

    void run();
    void readPorts();
    bool serviceOpenRequests();
    void serviceCloseRequests();
    bool serviceWriteJobs();
    void closePort (size_t index);
    template <typename Callback>
    void callListeners (Callback&& callback);

    PortLister lister;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};

    std::mutex lock;
    std::condition_variable serviced;
    std::vector<std::unique_ptr<OpenPort>> openPorts; // changed by the worker only, under the lock
    std::vector<OpenRequest> openRequests;
    std::vector<std::pair<uint64_t, bool>> openResults;
    std::vector<std::string> closeRequests;
    std::vector<WriteJob> writeJobs;
    std::vector<Listener*> listeners;
    uint64_t nextRequestId = 1;

    std::vector<char> readBuffer;
    std::thread worker; // last: started once everything above exists
};
