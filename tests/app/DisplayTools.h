#pragma once

#include "support/DesktopInput.h"

#include <juce_core/juce_core.h>

namespace zarvin::test
{
/** The gallery of screenshots the window tests write. */
inline juce::File galleryFolder()
{
    auto folder = juce::File (ZARVIN_GALLERY_DIR);
    folder.createDirectory();
    return folder;
}

using DesktopInput::runTool;

/** The X id of the visible window whose title matches the pattern (an
    extended regular expression), waiting up to timeoutMs; empty when none. */
inline juce::String findWindowMatching (const juce::String& pattern, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        const auto ids = runTool ({"xdotool", "search", "--onlyvisible", "--name", pattern});

        if (ids.isNotEmpty() || juce::Time::getMillisecondCounter() >= deadline)
            return juce::StringArray::fromLines (ids)[0];

        juce::Thread::sleep (100);
    }
}

/** The X id of the visible window with this exact title, waiting up to timeoutMs. */
inline juce::String findWindow (const juce::String& title, int timeoutMs = 20000)
{
    return findWindowMatching ("^" + title + "$", timeoutMs);
}
} // namespace zarvin::test
