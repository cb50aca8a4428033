#pragma once

#include <juce_core/juce_core.h>

/** What a glove's board says it is, as the diagnostics reports list it. */
struct GloveIdentity
{
    juce::String name;          // "/name"
    juce::String serialNumber;  // "/serialnumber"
    juce::String firmware;      // "/firmware"
    juce::String hardware;      // "/hardware"
    juce::String bootloader;    // "/bootloader"
    juce::String wifiFirmware;  // "/wifi/firmware"
    juce::String gloveFirmware; // "/glove/firmware": the flex sensor board's
    juce::String hand;          // "left", "right", or empty when unknown

    /** All eight texts are known. */
    bool isComplete() const
    {
        return name.isNotEmpty() && serialNumber.isNotEmpty() && firmware.isNotEmpty() && hardware.isNotEmpty() &&
               bootloader.isNotEmpty() && wifiFirmware.isNotEmpty() && gloveFirmware.isNotEmpty() && hand.isNotEmpty();
    }
};
