#pragma once

#include <juce_core/juce_core.h>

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

} // namespace zarvin::test
