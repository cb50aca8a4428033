#include "platform/RuntimeEnvironment.h"

#include <cstdlib>
#include <cstring>

namespace zarvin::platform
{

bool isLoopbackOnly()
{
    // The static's initializer runs once even when several threads make the first call together;
    // values other than "1" count as unset.
    static const bool loopbackOnly = []
    {
        const char* value = std::getenv ("ZARVIN_LOOPBACK_ONLY");
        return value != nullptr && std::strcmp (value, "1") == 0;
    }();
    return loopbackOnly;
}

} // namespace zarvin::platform
