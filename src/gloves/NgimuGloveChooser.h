#pragma once

#include "gloves/NgimuGloveInfo.h"

#include <vector>

namespace NgimuGloveHelpers
{

/** The glove to connect to among those a scan offered: none gives an empty record,
    one is taken as it is, and among several the user chooses ("Scanning for
    gloves..."). An empty (incomplete) record when the user chooses none. Message
    thread; never call it with a lock held, as the choice runs a modal loop. */
GloveInfo chooseGlove (const std::vector<GloveInfo>& gloves);

/** A glove as the chooser lists it: name + " - " + serial number. */
juce::String describeForChooser (const GloveInfo& glove);

} // namespace NgimuGloveHelpers
