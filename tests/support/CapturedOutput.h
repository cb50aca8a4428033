#pragma once

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace zarvin::test
{

/** What this process writes to one of its standard streams (1 or 2) while
    the object lives, taken at the stream's file descriptor: C++ streams,
    printf and the messages libraries print alike. The stream is given back
    when the object goes; read text() before checking anything, since a
    failed check prints to the captured stream. */
class CapturedOutput
{
public:
    explicit CapturedOutput (int descriptor)
        : fd (descriptor)
    {
        flushAll();
        file = std::tmpfile();
        saved = ::dup (fd);

        if (file != nullptr && saved >= 0)
            ::dup2 (::fileno (file), fd);
    }

    ~CapturedOutput()
    {
        flushAll();

        if (saved >= 0)
        {
            ::dup2 (saved, fd);
            ::close (saved);
        }

        if (file != nullptr)
            std::fclose (file);
    }

    CapturedOutput (const CapturedOutput&) = delete;
    CapturedOutput& operator= (const CapturedOutput&) = delete;

    /** Everything written so far. */
    std::string text()
    {
        flushAll();
        std::string result;

        if (file == nullptr)
            return result;

        char buffer[4096];
        for (off_t offset = 0;;)
        {
            const auto n = ::pread (::fileno (file), buffer, sizeof (buffer), offset);
            if (n <= 0)
                break;
            result.append (buffer, (size_t) n);
            offset += n;
        }

        return result;
    }

    /** How often the text holds the part. */
    static int count (const std::string& text, const std::string& part)
    {
        int n = 0;
        for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
            ++n;
        return n;
    }

private:
    static void flushAll()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush (stdout);
        std::fflush (stderr);
    }

    const int fd;
    std::FILE* file = nullptr;
    int saved = -1;
};

} // namespace zarvin::test
