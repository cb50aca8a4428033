#pragma once

namespace zarvin::platform
{

/** Hands the free pages of the heap back to the system. Worth it after work
    that freed much at once, such as a project replaced by another: the heap
    otherwise keeps them for the life of the program. Any thread. */
void releaseFreedMemory() noexcept;

} // namespace zarvin::platform
