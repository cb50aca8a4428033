#pragma once

#include "devices/OscBundle.h"
#include "devices/OscConnection.h"
#include "devices/SerialPort.h"
#include "devices/SlipDecoder.h"

/** OSC over a SLIP-framed serial port (115200 baud, 8N1), the USB link of
    the glove board. Owns one SerialPort service and its worker thread.
    Unlike OscSocket it delivers only messages that parse and are valid.

    Threads: open, close and send from any thread but the worker. Messages
    and state changes reach the listeners on the worker with the service's
    lock held (a listener must not send, open or close from a callback);
    openPort's own failure reports come on the thread that called open. */
class OscSerial : public OscConnection, private SerialPort::Listener
{
public:
    /** Tests pass their own port lister (a pty's path). */
    explicit OscSerial (SerialPort::PortLister lister = SerialPort::listPorts);
    ~OscSerial() override;

    /** Opens settings.serialPortName; true only when the port opened
        (state 2), else state 0 with the reason. Another open adds a port
        (the earlier one stays open until close); sends go to the last. */
    bool open (const OscConnectionSettings& settings) override;
    /** Closes every port of this connection. */
    void close() override;
    /** Queues the SLIP-framed packet for the port named last; dropped when
        the worker is not running. */
    void send (const OscContent& content) override;

    static bool portExists (const juce::String& name);

private:
    void serialDataReceived (const SerialPortSettings& port, const char* data, unsigned long size) override;
    void serialPortStateChanged (const SerialPortSettings& port, bool isOpen, const std::string& message) override;
    void dispatchFrame (const char* frame, size_t size);

    SerialPort service;
    std::mutex portNameLock;
    std::string portName;

    // Touched by the worker only.
    SlipDecoder decoder;
    OscMessage message;
    OscBundle bundle;
};
