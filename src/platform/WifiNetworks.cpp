/*
 * Lists the Wi-Fi networks around the computer by running a command-line scanner and turning its
 * text into names, signal strengths and channels. Constructing a NetworkList asks the source in
 * use, which is the system scanner unless a scoped replacement is in place. The system scan
 * refuses to run in loopback-only mode, takes nmcli where it is installed, and otherwise asks iw
 * for the adapters and scans them one after another. Lines the parsers do not recognise are
 * skipped without an error.
 */
#include "platform/WifiNetworks.h"

#include "platform/RuntimeEnvironment.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace zarvin::platform
{
namespace
{
std::atomic<WifiNetworkSource*> replacementSource{nullptr};

constexpr size_t maxSsidBytes = 32;
constexpr int scanTimeoutMs = 8000;
constexpr size_t maxOutputBytes = 1 << 20;

/** The first of the paths that is an executable file, or an empty text. */
juce::String findProgram (std::initializer_list<const char*> paths)
{
    for (const auto* path : paths)
    {
        const juce::File file (path);

        if (file.existsAsFile() && access (path, X_OK) == 0)
            return file.getFullPathName();
    }

    return {};
}

/** Runs the program (argument vector, absolute path) and returns its standard
    output; false when it did not start, failed or took too long. */
bool runProgram (const juce::StringArray& arguments, std::string& output)
{
    juce::ChildProcess process;

    if (!process.start (arguments, juce::ChildProcess::wantStdOut))
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) scanTimeoutMs;
    char buffer[4096];

    // A read that gives nothing is not yet the end: while the program runs and has time left, the
    // loop sleeps 20 ms and tries again.
    for (;;)
    {
        const auto read = process.readProcessOutput (buffer, (int) sizeof (buffer));

        if (read > 0)
        {
            if (output.size() + (size_t) read > maxOutputBytes)
                break;

            output.append (buffer, (size_t) read);
            continue;
        }

        if (!process.isRunning() || juce::Time::getMillisecondCounter() > deadline)
            break;

        juce::Thread::sleep (20);
    }

    if (process.isRunning())
    {
        process.kill();
        return false;
    }

    return process.getExitCode() == 0;
}

// Accepts a decimal number from -1000 to 1000 with nothing after it. On failure value stays as it
// was, so parseIwScan keeps the channel it had when a line cannot be read.
bool parseInt (const std::string& text, int& value)
{
    if (text.empty())
        return false;

    char* end = nullptr;
    const auto parsed = std::strtol (text.c_str(), &end, 10);

    if (end == text.c_str() || *end != '\0' || parsed < -1000 || parsed > 1000)
        return false;

    value = (int) parsed;
    return true;
}

std::string trim (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t\r");

    if (first == std::string::npos)
        return {};

    const auto last = text.find_last_not_of (" \t\r");
    return text.substr (first, last - first + 1);
}

bool startsWith (const std::string& text, const std::string& prefix)
{
    return text.compare (0, prefix.size(), prefix) == 0;
}

/** iw writes bytes it does not print as \xNN. */
std::string unescapeIw (const std::string& text)
{
    std::string result;

    for (size_t i = 0; i < text.size(); ++i)
    {
        // The bound i + 3 makes sure both digits are there: \xc3 becomes the single byte 195,
        // while a cut-off \xc stays as it is.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit ((unsigned char) text[i + 2]) && std::isxdigit ((unsigned char) text[i + 3]))
        {
            result.push_back ((char) std::strtol (text.substr (i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        }
        else
        {
            result.push_back (text[i]);
        }
    }

    return result;
}
} // namespace

std::string cutSsid (std::string ssid)
{
    if (ssid.size() <= maxSsidBytes)
        return ssid;

    // ssid[32] is the first byte that has to go. With 31 letters and a two-byte character it is a
    // continuation byte, so cut drops to 31 and the whole character goes.
    auto cut = maxSsidBytes;

    // Back up over continuation bytes to the start of the character that does not fit whole.
    while (cut > 0 && (static_cast<unsigned char> (ssid[cut]) & 0xc0) == 0x80)
        --cut;

    ssid.resize (cut);
    return ssid;
}

std::vector<WifiNetwork> SystemWifiNetworkSource::parseNmcli (const std::string& output)
{
    std::vector<WifiNetwork> networks;
    std::istringstream lines (output);
    std::string line;

    while (std::getline (lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        std::vector<std::string> fields (1);

        for (size_t i = 0; i < line.size(); ++i)
        {
            // A backslash takes the next character literally, so Cafe\:1:70:6 splits into Cafe:1,
            // 70 and 6.
            if (line[i] == '\\' && i + 1 < line.size())
                fields.back().push_back (line[++i]);
            else if (line[i] == ':')
                fields.emplace_back();
            else
                fields.back().push_back (line[i]);
        }

        int percent = 0, channel = 0;

        if (fields.size() != 3 || !parseInt (fields[1], percent) || !parseInt (fields[2], channel))
            continue;

        percent = juce::jlimit (0, 100, percent);
        // Maps percent to a figure from -100 to -50: 70 gives 35 - 100 = -65, and 71 gives the
        // same, as the division drops the half.
        networks.push_back ({cutSsid (fields[0]), percent / 2 - 100, channel});
    }

    return networks;
}

std::vector<WifiNetwork> SystemWifiNetworkSource::parseIwScan (const std::string& output)
{
    std::vector<WifiNetwork> networks;
    std::istringstream lines (output);
    std::string line;
    bool inBlock = false;

    while (std::getline (lines, line))
    {
        // Tested on the untrimmed line, so an indented line that starts with BSS stays part of the
        // current block.
        if (startsWith (line, "BSS "))
        {
            // A block without a signal, name or channel line keeps the defaults of WifiNetwork,
            // and the network is still listed.
            networks.emplace_back();
            inBlock = true;
            continue;
        }

        if (!inBlock)
            continue;

        auto& network = networks.back();
        const auto text = trim (line);

        // strtod skips the blank after the colon and stops at the unit, so "signal: -52.40 dBm" is
        // stored as -52.
        if (startsWith (text, "signal:"))
            network.signalDbm = (int) std::lround (std::strtod (text.c_str() + 7, nullptr));
        else if (startsWith (text, "SSID:"))
            network.ssid = cutSsid (unescapeIw (text.size() > 6 ? text.substr (6) : std::string()));
        else if (startsWith (text, "DS Parameter set: channel"))
            parseInt (trim (text.substr (25)), network.channel);
        else if (startsWith (text, "* primary channel:"))
            parseInt (trim (text.substr (18)), network.channel);
    }

    return networks;
}

std::vector<std::string> SystemWifiNetworkSource::parseIwInterfaces (const std::string& output)
{
    std::vector<std::string> names;
    std::istringstream lines (output);
    std::string line;

    while (std::getline (lines, line))
    {
        const auto text = trim (line);

        if (startsWith (text, "Interface "))
        {
            const auto name = trim (text.substr (10));

            // Only a plain interface name becomes an argument.
            const auto plain =
                name.find_first_not_of ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-");

            // At most 15 characters, and no leading dash, which iw could take for an option.
            if (!name.empty() && name.size() < 16 && name.front() != '-' && plain == std::string::npos)
                names.push_back (name);
        }
    }

    return names;
}

std::vector<WifiNetwork> SystemWifiNetworkSource::scan (WifiScanProblem& problem)
{
    // Clears what an earlier scan left. message is part of problem, so a return that sets only the
    // text leaves nothingHeard false.
    problem = {};
    auto& message = problem.message;

    // A scan makes the Wi-Fi adapter send probe requests: not while the program
    // is kept to this computer.
    if (isLoopbackOnly())
    {
        message = "Wi-Fi scanning is off while the program is kept to this computer";
        return {};
    }

    const auto nmcli = findProgram ({"/usr/bin/nmcli", "/bin/nmcli"});

    if (nmcli.isNotEmpty())
    {
        std::string output;

        // A failure here ends the scan; iw is tried only where nmcli was not found.
        if (!runProgram ({nmcli, "-t", "-f", "SSID,SIGNAL,CHAN", "device", "wifi", "list"}, output))
        {
            message = "NetworkManager could not list the Wi-Fi networks";
            return {};
        }

        auto networks = parseNmcli (output);

        if (networks.empty())
            problem = {"No Wi-Fi networks found", true};

        return networks;
    }

    const auto iw = findProgram ({"/usr/sbin/iw", "/sbin/iw", "/usr/bin/iw"});

    if (iw.isEmpty())
    {
        message = "No Wi-Fi scanner on this computer (nmcli or iw)";
        return {};
    }

    std::string interfaces;

    if (!runProgram ({iw, "dev"}, interfaces))
    {
        message = "iw could not list the Wi-Fi adapters";
        return {};
    }

    std::vector<WifiNetwork> networks;

    for (const auto& name : parseIwInterfaces (interfaces))
    {
        std::string output;

        // An adapter whose scan fails is passed over, so the others still count. Lists are joined
        // as they are, and a network heard by two adapters appears twice.
        if (runProgram ({iw, "dev", juce::String (name), "scan"}, output))
        {
            const auto found = parseIwScan (output);
            networks.insert (networks.end(), found.begin(), found.end());
        }
    }

    if (networks.empty())
        problem = {"No Wi-Fi networks found (iw may need more rights to scan)", true};

    return networks;
}

WifiNetworkSource& getWifiNetworkSource()
{
    if (auto* replacement = replacementSource.load())
        return *replacement;

    static SystemWifiNetworkSource system;
    return system;
}

ScopedWifiNetworkSource::ScopedWifiNetworkSource (WifiNetworkSource& replacement)
    : previous (replacementSource.exchange (&replacement))
{
}

ScopedWifiNetworkSource::~ScopedWifiNetworkSource()
{
    // Puts back what was there before, so nested replacements must end in reverse order, and each
    // source has to outlive its scope.
    replacementSource.store (previous);
}

NetworkList::NetworkList()
{
    networks = getWifiNetworkSource().scan (problem);

    // A replacement source may return longer names, so the 32-byte limit is applied here whatever
    // the source; names already cut pass unchanged.
    for (auto& network : networks)
        network.ssid = cutSsid (std::move (network.ssid));
}

} // namespace zarvin::platform
