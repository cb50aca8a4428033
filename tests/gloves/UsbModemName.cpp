/*
 * Puts a link with a USB modem's name to a fake board's pty into a new temporary folder, and
 * removes that folder again on destruction. PluggedUsbBoards builds on this: a board gets its
 * answer and its link before its path is published, so a reader of the list finds it ready to
 * probe.
 */
#include "UsbModemName.h"

#include <stdexcept>

#include <stdlib.h>
#include <unistd.h>

namespace zarvin::test
{

UsbModemName::UsbModemName (const std::string& ptyPath, const std::string& linkName)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("ngimu-serial-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    // mkdtemp replaces the X characters in place, so pattern names the real folder from here on.
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("mkdtemp failed");

    folder = juce::File (pattern);
    path = folder.getChildFile (linkName).getFullPathName().toStdString();

    if (symlink (ptyPath.c_str(), path.c_str()) != 0)
        throw std::runtime_error ("symlink failed");
}

UsbModemName::~UsbModemName()
{
    folder.deleteRecursively();
}

FakeSerialNgimuBoard& PluggedUsbBoards::plugIn (const std::string& boardName)
{
    boards.push_back (std::make_unique<FakeSerialNgimuBoard>());
    auto& board = *boards.back();
    board.setAnswer ("/ahoy", OscMessage ("/ahoy", boardName));
    names.push_back (
        std::make_unique<UsbModemName> (board.getPortPath(), "cu.usbmodem" + std::to_string (names.size())));
    // The lock covers only the port list; boards and names are changed outside it, so plugIn
    // belongs to one thread.
    const std::lock_guard<std::mutex> l (lock);
    ports.push_back (names.back()->path);
    return board;
}

void PluggedUsbBoards::unplugAll()
{
    const std::lock_guard<std::mutex> l (lock);
    ports.clear();
}

std::vector<std::string> PluggedUsbBoards::listPorts() const
{
    const std::lock_guard<std::mutex> l (lock);
    return ports;
}

} // namespace zarvin::test
