/*
 * Asks glibc's malloc to return free heap memory; elsewhere does nothing.
 */
#include "platform/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zarvin::platform
{

void releaseFreedMemory() noexcept
{
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
}

} // namespace zarvin::platform
