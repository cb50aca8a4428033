/*
 * Turns each value into a bool and posts it to the message thread, where the job looks up the
 * project root and does nothing if there is none.
 */
#include "outputs/GlobalMuteOutputDevice.h"
#include "devices/ThreadJobs.h"

#include "outputs/OutputIds.h"

#include <juce_events/juce_events.h>

GlobalMuteOutputDevice::GlobalMuteOutputDevice (const juce::ValueTree& node)
    : OutputDevice (OutputIds::GLOBALMUTEOUTPUT)
{
    setTree (node);
}

void GlobalMuteOutputDevice::sendValue (float value)
{
    const bool mute = value > 0.0f;

    ThreadJobs::postToMessageThread (
        [mute]
        {
            auto root = getProjectRoot();

            if (root.isValid())
                root.setProperty (OutputIds::GlobalMute, mute, nullptr);
        });
}
