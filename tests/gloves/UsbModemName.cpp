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

} // namespace zarvin::test
