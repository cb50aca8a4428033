/*
 * Turns the settings of one board into a short text and compares two sets of them field by field.
 */
#include "gloves/NgimuConnectionSettings.h"

namespace NgimuHelpers
{

juce::String ConnectionSettings::toString() const
{
    juce::String text = name + "\n";

    if (isUdp())
        return text + ip.toString() + "\n" + juce::String (sendPort) + "\n" + juce::String (receivePort);

    return text + juce::String (serialPortName);
}

bool ConnectionSettings::operator== (const ConnectionSettings& other) const
{
    // The unused fields of the other transport count too.
    return ip == other.ip && sendPort == other.sendPort && receivePort == other.receivePort &&
           serialPortName == other.serialPortName && name == other.name;
}

} // namespace NgimuHelpers
