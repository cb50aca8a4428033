#pragma once

#include "devices/OscConnection.h"

#include <juce_core/juce_core.h>

namespace NgimuHelpers
{

/** How to reach one NGIMU board: over UDP (type 0) or a serial port (any other type).
    The transports read the fields of the base; ip and ports are for UDP only, the
    serial port name for serial only. */
struct ConnectionSettings : OscConnectionSettings
{
    int type = 0;
    juce::String name; // as the board reported it during discovery

    bool isUdp() const noexcept { return type == 0; }

    /** The text used in error messages: the name, then the address and both ports
        (UDP) or the serial port name, one per line. */
    juce::String toString() const;

    /** Compares everything but the type. */
    bool operator== (const ConnectionSettings& other) const;
    bool operator!= (const ConnectionSettings& other) const { return !operator== (other); }
};

} // namespace NgimuHelpers
