#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace zarvin::test
{

/** A folder only this user can enter (mkdtemp, mode 0700), deleted with its contents at the end. */
class PrivateTempFolder
{
public:
    PrivateTempFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("zarvin-test-XXXXXX")
                           .getFullPathName()
                           .toStdString();

        if (::mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
    }

    ~PrivateTempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (PrivateTempFolder)
};

} // namespace zarvin::test
