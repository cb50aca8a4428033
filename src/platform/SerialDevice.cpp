/*
 * Opens, sets up and drives serial ports through termios, and finds the ones this machine has.
 * SerialDevice::open() goes through file, lock, terminal check, settings and flush in that order
 * and closes the handle itself when a step fails; only a port that passed them becomes an object,
 * whose destructor then closes it. The handle is non-blocking for its whole life, so read()
 * returns at once and write() does its own waiting with poll. Finding ports is separate and opens
 * none of them.
 */
#include "platform/SerialDevice.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zarvin::platform
{

namespace
{
// B0 doubles as the answer for a rate outside the table, which configure() turns into an error:
// 250000 is refused, not rounded.
speed_t toSpeed (uint32_t baudRate)
{
    switch (baudRate)
    {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return B0;
    }
}

bool configure (int handle, const SerialDevice::Options& options, std::string& error)
{
    termios settings{};
    if (::tcgetattr (handle, &settings) != 0)
    {
        error = std::strerror (errno);
        return false;
    }

    const speed_t speed = toSpeed (options.baudRate);
    if (speed == B0 || options.dataBits < 5 || options.dataBits > 8 || options.parity < 0 || options.parity > 4)
    {
        error = "unsupported port settings";
        return false;
    }

    ::cfmakeraw (&settings);
    ::cfsetispeed (&settings, speed);
    ::cfsetospeed (&settings, speed);

    // cfmakeraw leaves CS8 set, and CSTOPB or CRTSCTS may linger from the port's earlier use, so
    // the frame bits are cleared before the chosen ones are added.
    settings.c_cflag &= tcflag_t (~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS));
    // CLOCAL ignores the modem status lines, so a cable without a carrier signal still works.
    settings.c_cflag |= CLOCAL | (options.read ? CREAD : 0);
    settings.c_cflag |= options.dataBits == 5 ? CS5 : options.dataBits == 6 ? CS6 : options.dataBits == 7 ? CS7 : CS8;
    if (options.stopBits != 0)
        settings.c_cflag |= CSTOPB;
    if (options.parity != 0)
        settings.c_cflag |= PARENB;
    // CMSPAR fixes the parity bit, and PARODD then picks its value: mark (3) sets both for a
    // constant 1, space (4) sets CMSPAR alone for a constant 0.
    if (options.parity == 1 || options.parity == 3)
        settings.c_cflag |= PARODD;
    if (options.parity >= 3)
        settings.c_cflag |= CMSPAR;
    // With both at zero, a read waits neither for a byte count nor for a timer.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;

    if (::tcsetattr (handle, TCSANOW, &settings) != 0)
    {
        error = std::strerror (errno);
        return false;
    }
    return true;
}

/** Splits "ttyUSB10" into its stem and number, so that ttyUSB2 sorts before ttyUSB10. */
std::pair<std::string, long> naturalKey (const std::string& name)
{
    size_t digits = name.size();
    while (digits > 0 && std::isdigit (static_cast<unsigned char> (name[digits - 1])) != 0)
        --digits;
    // A name without digits gets -1 and so sorts before the same stem with 0. Pairs compare the
    // stem first, then the number.
    const long number = digits < name.size() ? std::strtol (name.c_str() + digits, nullptr, 10) : -1;
    return {name.substr (0, digits), number};
}

bool hasUart (const std::string& name)
{
    // The serial core reports type 0 (PORT_UNKNOWN) for ttyS entries without hardware.
    std::ifstream type ("/sys/class/tty/" + name + "/type");
    int value = 0;
    // A missing or unreadable type file fails the extraction and counts as no hardware.
    return (type >> value) && value != 0;
}
} // namespace

std::unique_ptr<SerialDevice> SerialDevice::open (const std::string& path, const Options& options, std::string& error)
{
    const int access = options.read && options.write ? O_RDWR : options.write ? O_WRONLY : O_RDONLY;
    // O_NONBLOCK also keeps the open itself from waiting for a carrier, and O_NOCTTY keeps the
    // port from becoming the process's controlling terminal.
    const int handle = ::open (path.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
    {
        error = std::strerror (errno);
        return nullptr;
    }

    // Exclusive use: a second open, by us or by another program, fails here.
    if (::flock (handle, LOCK_EX | LOCK_NB) != 0)
    {
        error = errno == EWOULDBLOCK ? "port in use" : std::strerror (errno);
        ::close (handle);
        return nullptr;
    }

    if (!::isatty (handle))
    {
        error = "not a serial port";
        ::close (handle);
        return nullptr;
    }

    if (!configure (handle, options, error))
    {
        ::close (handle);
        return nullptr;
    }

    ::tcflush (handle, TCIOFLUSH);
    return std::unique_ptr<SerialDevice> (new SerialDevice (handle));
}

SerialDevice::~SerialDevice()
{
    ::close (handle); // also releases the lock
}

long SerialDevice::read (void* buffer, size_t maxBytes)
{
    const ssize_t result = ::read (handle, buffer, maxBytes);
    // No data yet and an interrupted call both count as zero bytes, which leaves -1 for other
    // errors.
    if (result < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    return long (result);
}

bool SerialDevice::write (const void* data, size_t size, int timeoutMs)
{
    // One deadline covers the whole buffer, so a port that takes a few bytes at a time cannot
    // stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const ssize_t written = ::write (handle, bytes, size);
        if (written > 0)
        {
            bytes += written;
            size -= size_t (written);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;

        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        // Checked after a write attempt, so a timeout of 0 still tries once. With 1000 ms given
        // and 400 used, poll waits at most 600; its result is not needed, as the loop just writes
        // again. On false, part of the data may already have gone out.
        if (left.count() <= 0)
            return false;
        pollfd descriptor{handle, POLLOUT, 0};
        ::poll (&descriptor, 1, int (left.count()));
    }
    return true;
}

std::vector<std::string> listSerialDevices()
{
    std::vector<std::string> names;

    if (DIR* directory = ::opendir ("/dev"))
    {
        while (const dirent* entry = ::readdir (directory))
        {
            const std::string name = entry->d_name;
            // The size test asks for something after the prefix, so a bare "ttyS" does not match.
            const auto startsWith = [&name] (const char* prefix)
            { return name.rfind (prefix, 0) == 0 && name.size() > std::strlen (prefix); };

            if (startsWith ("ttyUSB") || startsWith ("ttyACM") || (startsWith ("ttyS") && hasUart (name)))
                names.push_back (name);
        }
        ::closedir (directory);
    }

    std::sort (names.begin(), names.end(),
               [] (const std::string& a, const std::string& b) { return naturalKey (a) < naturalKey (b); });

    for (auto& name : names)
        name = "/dev/" + name;
    return names;
}

} // namespace zarvin::platform
