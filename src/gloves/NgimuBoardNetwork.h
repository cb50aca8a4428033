#pragma once

#include "devices/SerialPort.h"

namespace NgimuHelpers
{

/** The ports fixed by the board protocol, where the serial port names come from and
    how long a request waits for a board's answer. The defaults are the real ones;
    tests give free ports and a pty of their own, and may wait longer for boards that
    answer (a loaded machine can delay an answer past a try). */
struct BoardNetwork
{
    int ahoyPort = 24936;        // the boards listen for "/ahoy" here
    int ahoyAnswerPort = 28537;  // and answer it here
    int retargetBasePort = 8000; // plus the board's last address byte
    int replyWaitMs = 200;       // each try of a request

    SerialPort::PortLister listSerialPorts = SerialPort::listPorts;
};

} // namespace NgimuHelpers
