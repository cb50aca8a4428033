#pragma once

#include <csignal>
#include <sys/resource.h>

namespace zarvin::test
{

/** Makes every write of this process that would grow a file beyond the given
    size fail (EFBIG), for as long as the object lives: a disk that fills up
    half way through a save, which works even for root, unlike a read-only
    folder. SIGXFSZ, which such a write raises, is ignored meanwhile. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = maxBytes;
        active = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    /** False when the limit could not be set. */
    bool isActive() const noexcept { return active; }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler) (int) = nullptr;
    bool active = false;
};

} // namespace zarvin::test
