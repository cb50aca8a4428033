/*
 * Checks how the system's adapter list is filtered and searched. Most tests put a fixed list in
 * place of the system's through a scoped source, so their answers don't depend on the machine; one
 * asks the real source, which is limited to loopback in tests. The last test needs no list and
 * tries address texts.
 */
#include "platform/NetworkAdapterSource.h"
#include "platform/NetworkAdapters.h"
#include "platform/RuntimeEnvironment.h"

#include <gtest/gtest.h>

using zarvin::platform::AdapterAddress;

namespace
{
/** A fixed adapter list in place of the system's. */
class FakeAdapters : public zarvin::platform::NetworkAdapterSource
{
public:
    // Appends to what the caller holds and, on failure, returns before touching it.
    bool listAddresses (std::vector<AdapterAddress>& addresses) override
    {
        if (failing)
            return false;
        addresses.insert (addresses.end(), list.begin(), list.end());
        return true;
    }

    void add (const char* name, std::array<uint8_t, 4> ipv4, bool up = true, bool loopback = false)
    {
        list.push_back ({name, ipv4, up, loopback});
    }

    std::vector<AdapterAddress> list;
    bool failing = false;
};

class NetworkAdaptersTest : public ::testing::Test
{
protected:
    // The five entries cover the cases to filter: loopback, a disabled adapter and a repeated
    // address, next to two plain ones.
    NetworkAdaptersTest()
    {
        fake.add ("lo", {127, 0, 0, 1}, true, true);
        fake.add ("eth0", {10, 0, 0, 5});
        fake.add ("wlan0", {192, 168, 1, 20});
        fake.add ("eth1", {172, 16, 0, 9}, false); // down
        fake.add ("wlan0", {192, 168, 1, 20});     // listed twice
    }

    // Declared before the scope that uses it: members are destroyed in reverse order, so the fake
    // outlives its registration.
    FakeAdapters fake;
    zarvin::platform::ScopedNetworkAdapterSource scope{fake};
};

std::vector<juce::String> texts (const juce::Array<juce::IPAddress>& addresses)
{
    std::vector<juce::String> result;
    for (const auto& a : addresses)
        result.push_back (a.toString());
    return result;
}
} // namespace

TEST_F (NetworkAdaptersTest, ListsUpAdaptersOnceInOrder)
{
    juce::Array<juce::IPAddress> addresses;
    addresses.add (juce::IPAddress ("10.0.0.5")); // already held: not added again
    getNetworkAdapters (addresses);
    EXPECT_EQ (texts (addresses), (std::vector<juce::String>{"10.0.0.5", "127.0.0.1", "192.168.1.20"}));
}

TEST_F (NetworkAdaptersTest, SubnetQueries)
{
    EXPECT_EQ (findAdapterInSameSubnet (juce::IPAddress ("192.168.1.77")).toString(), "192.168.1.20");
    EXPECT_EQ (findAdapterInSameSubnet (juce::IPAddress ("192.168.2.77")).toString(), "0.0.0.0");
    EXPECT_EQ (findAdapterInSameSubnet (juce::IPAddress ("172.16.0.1")).toString(), "0.0.0.0"); // that adapter is down

    const auto nonLoopback = getNonLoopbackAdapters();
    ASSERT_EQ (nonLoopback.size(), 2u);
    EXPECT_EQ (nonLoopback[0].toString(), "10.0.0.5");
    EXPECT_EQ (nonLoopback[1].toString(), "192.168.1.20");

    EXPECT_TRUE (isSameSubnet (juce::IPAddress ("1.2.3.4"), juce::IPAddress ("1.2.3.200")));
    EXPECT_FALSE (isSameSubnet (juce::IPAddress ("1.2.3.4"), juce::IPAddress ("1.2.4.4")));
}

TEST_F (NetworkAdaptersTest, FailedQueryLeavesTheListAlone)
{
    fake.failing = true;
    juce::Array<juce::IPAddress> addresses;
    addresses.add (juce::IPAddress ("1.1.1.1"));
    getNetworkAdapters (addresses);
    EXPECT_EQ (addresses.size(), 1);
    EXPECT_EQ (findAdapterInSameSubnet (juce::IPAddress ("10.0.0.1")).toString(), "0.0.0.0");
    EXPECT_TRUE (getNonLoopbackAdapters().empty());
}

TEST (NetworkAdapters, SystemListIsLoopbackOnlyInTests)
{
    ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
    juce::Array<juce::IPAddress> addresses;
    getNetworkAdapters (addresses);
    // An empty list passes too; the rule is only that no address outside 127.x.x.x is listed.
    for (const auto& address : addresses)
        EXPECT_EQ (address.address[0], 127) << address.toString();
    EXPECT_TRUE (getNonLoopbackAdapters().empty());
}

TEST (NetworkAdapters, ValidIPv4Texts)
{
    // Leading zeros are accepted, as "001" shows.
    for (const char* valid : {"192.168.1.1", "0.0.0.0", "255.255.255.255", "001.2.3.4"})
        EXPECT_TRUE (isValidIPv4Address (valid)) << valid;

    // 4294967296 is 2 to the power of 32 and would wrap to 0 in a 32-bit number, so a range check
    // made after such a wrap would let it through.
    for (const char* invalid : {"256.1.1.1", "1.2.3", "1.2.3.4.5", "1..2.3", "a.b.c.d", "", "1.2.3.4 ", "1.2.3.",
                                ".1.2.3", "1.2.3.4294967296", "-1.2.3.4"})
        EXPECT_FALSE (isValidIPv4Address (invalid)) << invalid;
}
