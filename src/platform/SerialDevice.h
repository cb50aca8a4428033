#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarvin::platform
{

/** One open serial port (termios): raw 8-bit data, non-blocking reads,
    held exclusively (a second open of the same port fails). Not thread-safe:
    one thread owns it. */
class SerialDevice
{
public:
    struct Options
    {
        bool read = true;
        bool write = true;
        uint32_t baudRate = 115200;
        int dataBits = 8;
        int stopBits = 0; // 0 one, 1 one and a half (taken as two), 2 two
        int parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    };

    /** Opens and configures the port; null (and a reason in error) on failure. */
    static std::unique_ptr<SerialDevice> open (const std::string& path, const Options& options, std::string& error);

    ~SerialDevice();

    SerialDevice (const SerialDevice&) = delete;
    SerialDevice& operator= (const SerialDevice&) = delete;

    /** What has arrived, at most maxBytes, without waiting: the count, -1 on an error. */
    long read (void* buffer, size_t maxBytes);

    /** Writes every byte, waiting at most timeoutMs in all; false when that failed. */
    bool write (const void* data, size_t size, int timeoutMs = 1000);

    int getHandle() const noexcept { return handle; }

private:
    explicit SerialDevice (int fileHandle)
        : handle (fileHandle)
    {
    }

    int handle;
};

/** The serial devices of this machine: /dev/ttyUSB*, /dev/ttyACM* and the
    /dev/ttyS* that have a UART behind them, in natural order. */
std::vector<std::string> listSerialDevices();

} // namespace zarvin::platform
