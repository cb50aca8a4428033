#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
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
        posix_spawn_file_actions_addopen (&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* const argv[] = {const_cast<char*> ("oscdump"), const_cast<char*> ("-r"),
                              const_cast<char*> (portText.c_str()), nullptr};
        started = posix_spawn (&pid, path, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~OscDump()
    {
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

} // namespace zarvin::test
