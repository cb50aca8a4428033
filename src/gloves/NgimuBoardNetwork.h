#pragma once

#include "devices/SerialPort.h"

namespace NgimuHelpers
{

/** The ports fixed by the board protocol, and where the serial port names come from.
    The defaults are the real ones; tests give free ports and a pty of their own. */
struct BoardNetwork
{
    int ahoyPort = 24936;        // the boards listen for "/ahoy" here
    int ahoyAnswerPort = 28537;  // and answer it here
    int retargetBasePort = 8000; // plus the board's last address byte

    SerialPort::PortLister listSerialPorts = SerialPort::listPorts;
};

} // namespace NgimuHelpers
