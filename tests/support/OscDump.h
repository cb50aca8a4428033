/*
 * Captures OSC traffic with one command-line tool, sends it with another, and decodes the float
 * messages captured. A capture process lives as long as its object and writes its standard output
 * to a file. That file can be read while the process still runs, and the bytes then go to the
 * decoder, which expects messages of one address back to back.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace zarvin::test
{

/** oscdump from liblo-tools, writing the raw bytes of what it receives into a file. */
class OscDump
{
public:
    static constexpr const char* path = "/usr/bin/oscdump";

    OscDump (int port, const juce::File& output)
        : file (output)
    {
        const auto portText = std::to_string (port);
        const auto outputPath = output.getFullPathName().toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // Descriptor 1 is the child's standard output, so the file is emptied at each start.
        posix_spawn_file_actions_addopen (&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* const argv[] = {const_cast<char*> ("oscdump"), const_cast<char*> ("-r"),
                              const_cast<char*> (portText.c_str()), nullptr};
        started = posix_spawn (&pid, path, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~OscDump()
    {
        // After a failed spawn there is no child to stop, and kill with a pid of 0 would signal
        // the test's own process group.
        if (started)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    std::vector<uint8_t> received() const
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return std::vector<uint8_t> ((const uint8_t*) block.getData(),
                                     (const uint8_t*) block.getData() + block.getSize());
    }

    bool started = false;

private:
    pid_t pid = 0;
    juce::File file;
};

/** oscsend from liblo-tools. */
constexpr const char* oscsendPath = "/usr/bin/oscsend";

/** Runs oscsend once with the given arguments and waits for it. */
inline bool oscsend (const juce::StringArray& arguments)
{
    juce::StringArray command (oscsendPath);
    command.addArray (arguments);
    juce::ChildProcess process;
    return process.start (command, 0) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}

/** The float argument of every "<address> f" message in oscdump's raw output. */
inline std::vector<float> floatsSentTo (const std::vector<uint8_t>& bytes, const std::string& address = "/out")
{
    std::vector<uint8_t> head (address.begin(), address.end());
    // OSC ends a string with at least one zero and pads it to a multiple of four: "/out" (4
    // characters) takes (4 / 4 + 1) * 4 = 8 bytes.
    head.resize ((address.size() / 4 + 1) * 4, 0);
    head.insert (head.end(), {',', 'f', 0, 0});
    std::vector<float> values;

    // With "/out" the head is 12 bytes and each message 16; an incomplete one at the end is left
    // out.
    for (size_t at = 0; at + head.size() + 4 <= bytes.size(); at += head.size() + 4)
    {
        if (!std::equal (head.begin(), head.end(), bytes.begin() + (long) at))
            break;

        const auto* p = bytes.data() + at + head.size();
        // OSC floats are big-endian: 3F 80 00 00 gives 1.0.
        const uint32_t bits = (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | p[3];
        float value;
        std::memcpy (&value, &bits, sizeof value);
        values.push_back (value);
    }

    return values;
}

} // namespace zarvin::test
