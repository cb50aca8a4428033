/*
 * Reads the machine's IPv4 addresses through getifaddrs and holds one process-wide pointer to the
 * source that answers for them. Callers go through getNetworkAdapterSource(), which follows that
 * pointer; ScopedNetworkAdapterSource exchanges it in its constructor and puts the old value back
 * in its destructor. The pointer is atomic but owns nothing, so a replacement must outlive its
 * scope, and nested scopes must end in reverse order.
 */
#include "platform/NetworkAdapterSource.h"

#include "platform/RuntimeEnvironment.h"

#include <atomic>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace zarvin::platform
{

namespace
{
SystemNetworkAdapterSource systemSource;
std::atomic<NetworkAdapterSource*> currentSource{&systemSource};
} // namespace

bool SystemNetworkAdapterSource::listAddresses (std::vector<AdapterAddress>& addresses)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs (&list) != 0)
        return false;

    const bool loopbackOnly = isLoopbackOnly();
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        // An interface without an address has a null ifa_addr, so that is tested before the family
        // is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;

        AdapterAddress address;
        address.adapterName = entry->ifa_name != nullptr ? entry->ifa_name : "";
        address.isUp = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
        address.isLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;

        const auto* ipv4 = reinterpret_cast<const sockaddr_in*> (entry->ifa_addr);
        const auto* bytes = reinterpret_cast<const uint8_t*> (&ipv4->sin_addr.s_addr); // network order
        address.ipv4 = {bytes[0], bytes[1], bytes[2], bytes[3]};

        if (loopbackOnly && !(address.isLoopback && address.ipv4[0] == 127))
            continue;

        addresses.push_back (address);
    }

    ::freeifaddrs (list);
    return true;
}

NetworkAdapterSource& getNetworkAdapterSource()
{
    return *currentSource.load();
}

ScopedNetworkAdapterSource::ScopedNetworkAdapterSource (NetworkAdapterSource& replacement)
    : previous (currentSource.exchange (&replacement))
{
}

ScopedNetworkAdapterSource::~ScopedNetworkAdapterSource()
{
    currentSource = previous;
}

} // namespace zarvin::platform
