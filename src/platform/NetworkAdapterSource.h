#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zarvin::platform
{

/** One IPv4 address of one network adapter. */
struct AdapterAddress
{
    std::string adapterName;
    std::array<uint8_t, 4> ipv4{};
    bool isUp = false;
    bool isLoopback = false;
};

/** Where the adapter list comes from: the system (getifaddrs) unless a test
    puts its own list in place with ScopedNetworkAdapterSource. */
class NetworkAdapterSource
{
public:
    virtual ~NetworkAdapterSource() = default;

    /** Every IPv4 address of every adapter, in the system's order; false
        when the list cannot be read. */
    virtual bool listAddresses (std::vector<AdapterAddress>& addresses) = 0;
};

/** The system's adapters through getifaddrs. With ZARVIN_LOOPBACK_ONLY=1 it
    lists the loopback adapter only. */
class SystemNetworkAdapterSource : public NetworkAdapterSource
{
public:
    bool listAddresses (std::vector<AdapterAddress>& addresses) override;
};

/** The source in use (the system's unless replaced). Any thread. */
NetworkAdapterSource& getNetworkAdapterSource();

/** Replaces the adapter source for its lifetime (tests). Not nestable across threads. */
class ScopedNetworkAdapterSource
{
public:
    explicit ScopedNetworkAdapterSource (NetworkAdapterSource& replacement);
    ~ScopedNetworkAdapterSource();

    ScopedNetworkAdapterSource (const ScopedNetworkAdapterSource&) = delete;
    ScopedNetworkAdapterSource& operator= (const ScopedNetworkAdapterSource&) = delete;

private:
    NetworkAdapterSource* previous;
};

} // namespace zarvin::platform
