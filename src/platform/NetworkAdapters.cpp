/*
 * Answers questions about this computer's IPv4 addresses from a list read afresh from the current
 * adapter source on each call. getNetworkAdapters() filters that list and both lookups build on
 * it, so a failed read reaches them as an empty array and looks the same as having no adapter. The
 * text check stands apart and touches no adapter.
 */
#include "platform/NetworkAdapters.h"

#include "platform/NetworkAdapterSource.h"

void getNetworkAdapters (juce::Array<juce::IPAddress>& addresses)
{
    std::vector<zarvin::platform::AdapterAddress> listed;
    if (!zarvin::platform::getNetworkAdapterSource().listAddresses (listed))
        return;

    for (const auto& entry : listed)
        if (entry.isUp)
            addresses.addIfNotAlreadyThere (
                juce::IPAddress (entry.ipv4[0], entry.ipv4[1], entry.ipv4[2], entry.ipv4[3]));
}

bool isSameSubnet (const juce::IPAddress& a, const juce::IPAddress& b)
{
    return a.address[0] == b.address[0] && a.address[1] == b.address[1] && a.address[2] == b.address[2];
}

juce::IPAddress findAdapterInSameSubnet (const juce::IPAddress& boardAddress)
{
    juce::Array<juce::IPAddress> adapters;
    getNetworkAdapters (adapters);

    for (const auto& adapter : adapters)
        if (isSameSubnet (adapter, boardAddress))
            return adapter;

    return juce::IPAddress (0, 0, 0, 0);
}

std::vector<juce::IPAddress> getNonLoopbackAdapters()
{
    juce::Array<juce::IPAddress> adapters;
    getNetworkAdapters (adapters);

    const juce::IPAddress loopback (127, 0, 0, 1);
    std::vector<juce::IPAddress> result;
    for (const auto& adapter : adapters)
        if (adapter != loopback)
            result.push_back (adapter);
    return result;
}

bool isValidIPv4Address (const juce::String& text)
{
    if (!text.containsOnly ("0123456789."))
        return false;

    // Empty tokens are kept, so "1..2.3" also gives four parts and is turned down by the isEmpty()
    // test below.
    const auto parts = juce::StringArray::fromTokens (text, ".", "");
    if (parts.size() != 4)
        return false;

    for (const auto& part : parts)
    {
        if (part.isEmpty() || !part.containsOnly ("0123456789"))
            return false;

        // Digit by digit, so that a long run cannot wrap around into range.
        int value = 0;
        // "256" runs 2, 25, then 25 * 10 + 6 = 256 and fails; leading zeros add nothing, so "007"
        // passes.
        for (const auto character : part)
            if ((value = value * 10 + int (character - '0')) >= 256)
                return false;
    }
    return true;
}
