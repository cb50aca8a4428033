#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace zarvin::platform
{

/** Replaces a file's contents so that, however the program ends (a crash,
    kill -9, a power cut), the file holds either its old contents or all of
    the new ones: the bytes go into a new file beside it,
    "<name>.tmp-XXXXXX" (mkstemp), which is flushed to the disk (fsync) and
    renamed over the file; then the folder is flushed, so that the rename
    itself lasts. A link in the file's place is followed: its target is
    replaced and the link stays. The file keeps its mode; a new one gets
    newFileMode. Temporaries of this file that a killed write left, older than
    a minute, are removed first. False, with the file untouched and the
    reason in error, when any step fails.

    Any thread; writes to one file must not overlap. */
bool replaceFileAtomically (const std::string& path, const void* data, size_t size, mode_t newFileMode = 0600,
                            std::string* error = nullptr);

/** Writes every byte to the descriptor, going on after an interruption;
    false on an error. Safe in a signal handler. */
bool writeAll (int fd, const void* data, size_t size) noexcept;

/** The suffix of the temporaries, before mkstemp's six characters. */
inline constexpr const char* atomicFileTemporarySuffix = ".tmp-";

} // namespace zarvin::platform
