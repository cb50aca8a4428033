#pragma once

#include "outputs/OutputDevice.h"

/** The output of a "GLOBALMUTEOUTPUT" node: a positive value sets the
    project's "GlobalMute", any other value clears it. It works while the
    global mute is on, and its own Mute and Solo never hold it back.
    sendValue posts the change to the message thread. */
class GlobalMuteOutputDevice : public OutputDevice
{
public:
    explicit GlobalMuteOutputDevice (const juce::ValueTree& node);

    void sendValue (float value) override;
    bool ignoresGlobalMute() const override { return true; }

protected:
    void rebuildFromTree() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalMuteOutputDevice)
};
