#include "inputdevices/MicrobitHexFile.h"

#include "core/DialogService.h"

bool saveMicrobitHexFile (const juce::String& sourcePath)
{
    // The name after the last separator of either kind.
    const auto name = sourcePath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    const juce::File source (sourcePath);

    // Said before the user picks a place, which would otherwise stay empty without a word.
    if (!source.existsAsFile())
    {
        DialogService::showNotice ("Hex File Not Installed",
                                   "The micro:bit hex file \"" + name +
                                       "\" is not installed with this copy of Zarvin, so there is nothing to save. "
                                       "It was looked for at " +
                                       sourcePath + ".",
                                   DialogService::Icon::WarningIcon);
        return false;
    }

    const auto initial = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (name);

    const auto target = DialogService::chooseFileToSave ("Choose where to save micro:bit hex file", initial, "*.hex");

    if (target == juce::File())
        return false;

    // Written beside the target and moved over it, so the chosen place holds
    // either the whole copy or what it held before.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    if (source.copyFileTo (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary())
        return true;

    DialogService::showNotice ("Hex File Not Saved",
                               "The micro:bit hex file could not be written to " + target.getFullPathName() + ".",
                               DialogService::Icon::WarningIcon);
    return false;
}

juce::String MicrobitHexFiles::pathOf (const char* relativePath)
{
    return juce::File::getSpecialLocation (juce::File::currentApplicationFile)
        .getChildFile (relativePath)
        .getFullPathName();
}
