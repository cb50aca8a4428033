#pragma once

#include "devices/DeviceManager.h"
#include "support/MessageLoop.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

// The project files of tests/fixtures/projects, saved by the program (one per
// device family, two arrangements of which one is empty, an unknown device
// type before a known one) or by an older version ("older-format.zrv"). A
// suite that uses them defines ZARVIN_PROJECT_FIXTURES as that folder.
namespace zarvin::test::ProjectFixtures
{
/** The fixture file itself; tests read it, never write it. */
inline juce::File file (const juce::String& name)
{
    return juce::File (ZARVIN_PROJECT_FIXTURES).getChildFile (name);
}

/** A copy of the fixture in the folder, under the same name, to open and save. */
inline juce::File copyInto (const juce::File& folder, const juce::String& name)
{
    const auto copy = folder.getChildFile (name);
    return file (name).copyFileTo (copy) ? copy : juce::File();
}

/** Runs the message loop until every job posted to the "DeviceManager" thread
    so far has run, and what those jobs posted back to the message thread,
    twice over (a job's job included). */
inline bool settle()
{
    for (int round = 0; round < 2; ++round)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        DeviceManager::getInstance()->callOnDeviceThreadWithoutDropping (
            [done] { juce::MessageManager::callAsync ([done] { *done = true; }); });

        if (!pumpUntil ([done] { return done->load(); }))
            return false;
    }

    return true;
}
} // namespace zarvin::test::ProjectFixtures
