#pragma once

namespace zarvin::platform
{

/** True when ZARVIN_LOOPBACK_ONLY=1 is set: the program then sees only the
    loopback adapter and sends every broadcast to 127.0.0.1, so that test and
    benchmark runs never reach another host. Read once, then cached. */
bool isLoopbackOnly();

} // namespace zarvin::platform
