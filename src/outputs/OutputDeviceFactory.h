#pragma once

#include "outputs/OutputDevice.h"

/** Makes the output for one child node of a "MAPPINGOUTPUT" node as its
    kind (OutputKind) says, bound to the node; null for a type of no kind.
    Message thread. */
std::shared_ptr<OutputDevice> createOutputDevice (const juce::ValueTree& outputNode);
