#pragma once

#include "FakeNgimuBoard.h"
#include "devices/SerialPort.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

#include <string>

namespace zarvin::test
{

/** A private folder holding a link with a USB modem's name to a fake board's pty,
    so that discovery takes it for a board's port. */
struct UsbModemName
{
    explicit UsbModemName (const std::string& ptyPath, const std::string& linkName = "cu.usbmodem1411");
    ~UsbModemName();

    juce::File folder;
    std::string path;
};

/** Fake boards plugged in by USB: each the far end of a pty pair listed under a USB
    modem's name, answering the discovery probe with its board name. The list of
    ports is what a discoverer reads through listPorts (any thread). */
class PluggedUsbBoards
{
public:
    FakeSerialNgimuBoard& plugIn (const std::string& boardName);
    /** The ports leave the list; the boards stay until this goes. */
    void unplugAll();
    std::vector<std::string> listPorts() const;
    SerialPort::PortLister lister()
    {
        return [this] { return listPorts(); };
    }

private:
    std::vector<std::unique_ptr<FakeSerialNgimuBoard>> boards;
    std::vector<std::unique_ptr<UsbModemName>> names;
    mutable std::mutex lock;
    std::vector<std::string> ports;
};

} // namespace zarvin::test
