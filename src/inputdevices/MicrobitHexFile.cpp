#include "inputdevices/MicrobitHexFile.h"

#include "core/DialogService.h"

bool saveMicrobitHexFile (const juce::String& sourcePath)
{
    // The name after the last separator of either kind.
    const auto name = sourcePath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    const auto initial = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (name);

    const auto target = DialogService::chooseFileToSave ("Choose where to save micro:bit hex file", initial, "*.hex");

    if (target == juce::File())
        return false;

    const juce::File source (sourcePath);

    if (!source.existsAsFile())
        return false;

    // Written beside the target and moved over it, so the chosen place holds
    // either the whole copy or what it held before.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    if (!source.copyFileTo (temporary.getFile()))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

juce::String MicrobitHexFiles::pathOf (const char* relativePath)
{
    return juce::File::getSpecialLocation (juce::File::currentApplicationFile)
        .getChildFile (relativePath)
        .getFullPathName();
}
