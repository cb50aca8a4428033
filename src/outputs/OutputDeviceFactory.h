#pragma once

#include "outputs/OutputDevice.h"

/** Makes the output for one child node of a "MAPPINGOUTPUT" node by its type
    ("MIDIOUTPUT", "OSCOUTPUT", "SCENESWITCHOUTPUT", "DEVICEFEEDBACKOUTPUT",
    "GLOBALMUTEOUTPUT", "SPEECHOUTPUT", "SYSTEMCONTROLOUTPUT"), bound to the
    node; null for any other type. Message thread. */
std::shared_ptr<OutputDevice> createOutputDevice (const juce::ValueTree& outputNode);
