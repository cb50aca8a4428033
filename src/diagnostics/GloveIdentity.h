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

/** What a report says of the glove it is about, as the glove device gives it. */
struct GloveReportDetails
{
    bool rightHand = false;
    juce::String serialNumber;
    int connectionState = 0; // 1 Wi-Fi, 2 USB, anything else unknown
    GloveIdentity info;      // of the last connection; listed only when complete

    const char* handText() const noexcept { return rightHand ? "Right" : "Left"; }

    const char* connectionTypeText() const noexcept
    {
        return connectionState == 1 ? "WiFi" : connectionState == 2 ? "USB" : "Unknown";
    }
};
