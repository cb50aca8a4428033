/*
 * Callers and one worker thread meet in queues guarded by a single mutex, and the worker empties
 * them in a fixed pass: read, close, open, write. openPort sleeps on a condition variable until
 * its request id appears among the results, the time runs out or the worker ends. Closing and
 * writing return once queued; a close shows up as a listener callback, and a failed write makes
 * the worker close every open port. The worker alone touches the devices, and it closes what is
 * left before its thread ends.
 */
#include "devices/SerialPort.h"

#include "platform/SerialDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
// Opening a port takes a millisecond or two; the bound only matters when the
// worker is stuck, and keeps a loaded machine from reporting a false failure.
constexpr auto openTimeout = std::chrono::milliseconds (1000);

bool startsWith (const std::string& text, const char* prefix)
{
    // Starting at position 0, rfind can match only at the very beginning, so the rest of the name
    // is not searched.
    return text.rfind (prefix, 0) == 0;
}
} // namespace

struct SerialPort::OpenPort
{
    SerialPortSettings settings;
    // Owned here: erasing the entry from openPorts destroys the device with it.
    std::unique_ptr<zarvin::platform::SerialDevice> device;
    bool readFailing = false;
};

SerialPort::SerialPort (PortLister portLister)
    : lister (portLister ? std::move (portLister) : PortLister (listPorts))
    , readBuffer (readBufferSize)
    , worker ([this] { run(); })
{
}

// Listeners still registered are called while the worker winds down, so they must outlive this
// destructor or be removed before it.
SerialPort::~SerialPort()
{
    closeAll();
    stopRequested = true;
    if (worker.joinable())
        worker.join();
}

std::vector<std::string> SerialPort::listPorts()
{
    return zarvin::platform::listSerialDevices();
}

bool SerialPort::isUsbModem (const std::string& portName)
{
    return startsWith (portName, "/dev/ttyACM") || portName.find ("usbmodem") != std::string::npos;
}

// "/dev/ttyACM0" already passes the first test; the last one adds names such as
// "/dev/cu.usbmodem1", which match neither prefix.
bool SerialPort::isBoardCandidate (const std::string& portName)
{
    return startsWith (portName, "/dev/tty") || startsWith (portName, "COM") || isUsbModem (portName);
}

// The caller must hold the lock, which keeps the list from changing during the loop.
template <typename Callback>
void SerialPort::callListeners (Callback&& callback)
{
    for (size_t i = 0; i < listeners.size(); ++i)
        callback (*listeners[i]);
}

bool SerialPort::openPort (const SerialPortSettings& settings)
{
    // Called before the lock is taken, so a slow scan for devices holds up neither the worker nor
    // other callers.
    const auto names = lister();
    std::unique_lock<std::mutex> guard (lock);

    if (std::find (names.begin(), names.end(), settings.portName) == names.end())
    {
        callListeners (
            [&] (Listener& l) {
                l.serialPortStateChanged (settings, false,
                                          "Serial port error: Port does not exist: " + settings.portName);
            });
        return false;
    }

    // Several threads may wait at once, even for the same port, so a result is matched by id and
    // not by name.
    const uint64_t id = nextRequestId++;
    openRequests.push_back ({id, settings});

    const auto isServiced = [this, id]
    { return std::any_of (openResults.begin(), openResults.end(), [id] (const auto& r) { return r.first == id; }); };
    // Waiting releases the lock, which lets the worker in. If the worker has ended, the wait
    // succeeds without a result: the failure is then reported below, but no timeout is printed.
    const bool inTime = serviced.wait_for (guard, openTimeout, [&] { return isServiced() || finished.load(); });

    const auto result =
        std::find_if (openResults.begin(), openResults.end(), [id] (const auto& r) { return r.first == id; });
    if (result != openResults.end())
    {
        // The worker has told the listeners how the open went.
        const bool opened = result->second;
        // The one waiter takes its result out; left in, the list would grow with every open.
        openResults.erase (result);
        return opened;
    }

    // Never serviced: withdraw the request so that it cannot open later.
    openRequests.erase (
        std::remove_if (openRequests.begin(), openRequests.end(), [id] (const OpenRequest& r) { return r.id == id; }),
        openRequests.end());
    if (!inTime)
        std::printf ("Port open timeout - serial port open request not serviced within %d ms, there is a problem with "
                     "the serial port thread\n",
                     int (openTimeout.count()));

    callListeners (
        [&] (Listener& l) {
            l.serialPortStateChanged (settings, false, "Serial port error: failed to open port: " + settings.portName);
        });
    return false;
}

// Covers the ports open at this moment; an open request still in the queue is not affected.
// Calling it twice is harmless, as the second name finds no port.
void SerialPort::closeAll()
{
    const std::lock_guard<std::mutex> guard (lock);
    for (const auto& port : openPorts)
        closeRequests.push_back (port->settings.portName);
}

void SerialPort::write (const std::string& portName, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    const std::lock_guard<std::mutex> guard (lock);
    // A null pointer queues an empty job whatever the size says. The copy lets the caller reuse
    // its memory as soon as this returns.
    writeJobs.push_back ({portName, std::vector<char> (bytes, bytes + (bytes != nullptr ? size : 0))});
}

void SerialPort::addListener (Listener* listener)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

// Callbacks run under the same lock, so this waits for one in progress, and once it returns the
// listener is not called again.
void SerialPort::removeListener (Listener* listener)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = std::find (listeners.begin(), listeners.end(), listener);
    if (listener != nullptr && found != listeners.end())
        listeners.erase (found);
}

void SerialPort::run()
{
    running = true;

    while (!stopRequested.load())
    {
        readPorts();

        // Closes first: a caller that closes a port and opens it again (the next
        // probe of a port) must find it closed, or the port's lock refuses the open.
        serviceCloseRequests();

        // Woken after failed opens too, since their callers wait for the answer just the same.
        if (serviceOpenRequests())
            serviced.notify_all();

        if (!serviceWriteJobs())
        {
            std::puts ("Serial Port Write Error: SerialPortError: Writing to the Serial Port Failed");
            std::puts ("Closing serial port(s)");
            // closeAll takes the lock itself, so it can run only after serviceWriteJobs has
            // released it. The ports close on the next pass, or in the exit path below.
            closeAll();
        }
    }

    {
        const std::lock_guard<std::mutex> guard (lock);
        // Each call shortens the list, so index 0 is the next port until none is left.
        while (!openPorts.empty())
            closePort (0);
        finished = true;
        running = false;
    }
    serviced.notify_all();
}

void SerialPort::readPorts()
{
    // Only this thread changes the open ports, so reading needs no lock.
    bool anyData = false;
    bool reportError = false;

    for (size_t i = 0; i < openPorts.size(); ++i)
    {
        auto& port = *openPorts[i];
        // Done without the lock, so callers can queue requests during a read. The buffer is shared
        // by all ports.
        const long count = port.device->read (readBuffer.data(), readBuffer.size());

        if (count < 0)
        {
            // Reported once per run of failures, not on every pass.
            reportError = reportError || !port.readFailing;
            // The results fail, fail, success, fail set off two reports: the success clears the
            // flag, and the last failure counts as new.
            port.readFailing = true;
            continue;
        }
        port.readFailing = false;

        if (count > 0)
        {
            anyData = true;
            const std::lock_guard<std::mutex> guard (lock);
            // The data pointer is good only during the callback, because the next read overwrites
            // the buffer.
            callListeners ([&] (Listener& l)
                           { l.serialDataReceived (port.settings, readBuffer.data(), (unsigned long) count); });
        }
    }

    if (reportError)
    {
        std::fputs ("SerialPortError: Error reading from the serial input", stdout);
        std::fflush (stdout);
    }

    // Keeps an idle loop from spinning; queued requests wait out this pause, while a pass that
    // received data goes on at once.
    if (!anyData)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

bool SerialPort::serviceOpenRequests()
{
    const std::lock_guard<std::mutex> guard (lock);
    if (openRequests.empty())
        return false;

    // The most recently queued first.
    while (!openRequests.empty())
    {
        // Copied because pop_back destroys the entry. Requests queued as A, B, C are opened as C,
        // B, A.
        const OpenRequest request = openRequests.back();
        openRequests.pop_back();

        zarvin::platform::SerialDevice::Options options;
        options.read = (request.settings.access & SerialPortSettings::accessRead) != 0;
        options.write = (request.settings.access & SerialPortSettings::accessWrite) != 0;
        options.baudRate = request.settings.baudRate;
        options.dataBits = request.settings.byteSize;
        options.stopBits = request.settings.stopBits;
        options.parity = request.settings.parity;

        std::string error;
        auto device = zarvin::platform::SerialDevice::open (request.settings.portName, options, error);
        // Recorded for failures as well; without an entry the waiting caller would run into its
        // timeout.
        openResults.emplace_back (request.id, device != nullptr);

        if (device == nullptr)
        {
            const std::string message = "Serial error: failed to open port: " + request.settings.portName;
            callListeners ([&] (Listener& l) { l.serialPortStateChanged (request.settings, false, message); });
            std::fputs (message.c_str(), stdout);
            std::fflush (stdout);
            continue;
        }

        auto port = std::make_unique<OpenPort>();
        port->settings = request.settings;
        port->device = std::move (device);
        openPorts.push_back (std::move (port));
        callListeners ([&] (Listener& l) { l.serialPortStateChanged (request.settings, true, {}); });
    }
    return true;
}

void SerialPort::closePort (size_t index)
{
    // Copied first, since the erase destroys the OpenPort that holds the settings the listeners
    // are given.
    const SerialPortSettings settings = openPorts[index]->settings;
    openPorts.erase (openPorts.begin() + long (index));
    callListeners ([&] (Listener& l) { l.serialPortStateChanged (settings, false, {}); });
}

void SerialPort::serviceCloseRequests()
{
    const std::lock_guard<std::mutex> guard (lock);

    // The most recently queued first; names that are not open are dropped.
    while (!closeRequests.empty())
    {
        const std::string name = closeRequests.back();
        closeRequests.pop_back();

        const auto found = std::find_if (openPorts.begin(), openPorts.end(),
                                         [&name] (const auto& p) { return p->settings.portName == name; });
        if (found != openPorts.end())
            closePort (size_t (found - openPorts.begin()));
    }
}

// A failed write does not stop the loop: the remaining jobs are still tried, and the whole queue
// is then cleared, so nothing is retried.
bool SerialPort::serviceWriteJobs()
{
    const std::lock_guard<std::mutex> guard (lock);
    bool ok = true;

    for (const auto& job : writeJobs)
        for (const auto& port : openPorts)
            if (port->settings.portName == job.portName && !port->device->write (job.bytes.data(), job.bytes.size()))
                ok = false;

    writeJobs.clear();
    return ok;
}
