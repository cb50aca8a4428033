/*
 * Hands out the set of standard folders, either a stored override or the Linux paths built anew on
 * each call, by value, so a later override leaves earlier copies unchanged.
 */
#include "platform/SystemFolders.h"

#include <optional>

namespace zarvin::platform
{
namespace
{
std::optional<SystemFolders>& overrideFolders()
{
    // Empty until setOverride fills it; created on first use, so it needs no start-up order.
    static std::optional<SystemFolders> folders;
    return folders;
}
} // namespace

SystemFolders SystemFolders::system()
{
    SystemFolders folders;
    folders.programFiles = juce::File ("/opt");
    folders.programFilesX86 = folders.programFiles;
    folders.programData = juce::File ("/var/lib");
    folders.userApplicationData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return folders;
}

SystemFolders SystemFolders::get()
{
    return overrideFolders().has_value() ? *overrideFolders() : system();
}

void SystemFolders::setOverride (const SystemFolders& folders)
{
    overrideFolders() = folders;
}

void SystemFolders::clearOverride()
{
    overrideFolders().reset();
}

} // namespace zarvin::platform
