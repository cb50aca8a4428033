/*
 * Carries OSC packets over a serial port as SLIP frames. On the way out, send encodes the packet,
 * frames it and queues it under the last port name given to open. On the way in, received bytes
 * pass through the decoder, and dispatchFrame parses each frame and delivers its messages.
 */
#include "devices/OscSerial.h"

#include "devices/OscBundle.h"

#include <algorithm>

OscSerial::OscSerial (SerialPort::PortLister lister)
    : service (std::move (lister))
{
    service.addListener (this);
}

OscSerial::~OscSerial()
{
    // Unregistering first keeps the state changes of closeAll from calling into an object that is
    // being destroyed.
    service.removeListener (this);
    service.closeAll();
}

bool OscSerial::open (const OscConnectionSettings& settings)
{
    {
        // The name is stored before the port opens and stays even if opening fails, so later sends
        // go to this name.
        const std::lock_guard<std::mutex> lock (portNameLock);
        portName = settings.serialPortName;
    }

    SerialPortSettings request;
    request.portName = settings.serialPortName;
    request.access = SerialPortSettings::accessRead | SerialPortSettings::accessWrite;
    request.baudRate = 115200;
    request.byteSize = 8;
    request.stopBits = 0;
    request.parity = 0;
    return service.openPort (request);
}

void OscSerial::close()
{
    service.closeAll();
}

void OscSerial::send (const OscContent& content)
{
    if (!service.isRunning())
        return;

    std::vector<char> packet (content.getSize(), 0);
    content.encode (packet.data(), packet.size());

    std::vector<char> framed;
    SlipDecoder::encode (packet.data(), packet.size(), framed);

    std::string target;
    {
        // Copying the name keeps portNameLock from being held during the write.
        const std::lock_guard<std::mutex> lock (portNameLock);
        target = portName;
    }
    service.write (target, framed.data(), framed.size());
}

bool OscSerial::portExists (const juce::String& name)
{
    const auto ports = SerialPort::listPorts();
    return std::find (ports.begin(), ports.end(), name.toStdString()) != ports.end();
}

void OscSerial::serialDataReceived (const SerialPortSettings&, const char* data, unsigned long size)
{
    decoder.process (data, size, [this] (const char* frame, size_t frameSize) { dispatchFrame (frame, frameSize); });
}

void OscSerial::dispatchFrame (const char* frame, size_t size)
{
    if (frame[0] == '#')
    {
        if (bundle.parse (frame, size) == OscContent::parsedOk)
            bundle.forEachMessage ([this] (const OscMessage& element) { deliver (element); });
    }
    else if (frame[0] == '/')
    {
        // Some parse failures leave the message as it was, so it is emptied before reuse.
        message.clear();
        message.setTimeTag (0);
        if (message.parse (frame, size) == OscContent::parsedOk && message.isValid())
            deliver (message);
    }
}

void OscSerial::serialPortStateChanged (const SerialPortSettings&, bool isOpen, const std::string& text)
{
    notifyState (isOpen ? openOverSerial : closed, juce::String (text));
}
